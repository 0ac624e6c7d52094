/*
 * Holds the sales documents' shared helpers that need no document type. Some write an element or
 * decide whether one is written; the others walk a document's item lines, to validate and trim
 * them or to look for an item the tax object already contains.
 */
#include "Pavimo60/sales/txnSalesBodies.h"

#include "Pavimo60/company/Company.h"
#include "Pavimo60/company/Preferences.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/pvErrors.h"
#include "Pavimo60/session/pvItemTax.h"
#include "platform/runtime/Text.h"

namespace Pavimo60::salesbodies {

void WriteUserDataText(const Record& r, xmlBldr& b) {
  const auto& v = static_cast<const TxnRecord&>(r).UserData();
  if (v.IsEmpty() || v.IsNull() || v.IsObject() || v.IsMissing()) return;
  b.CreateElement("UserData", v.ToString());
}

bool CompanyTaxItem(const Record&) {
  const auto& s = SessionState::Current();
  return s.Company && !s.Company->Preferences()->DefaultItemSalesTax().empty();
}

bool USCompanyTaxItem(const Record& r) { return TxnRecord::IsUS(r) && CompanyTaxItem(r); }

std::size_t CheckItemLines(txnItemLines& lines, pvErrors& errors, bool (*keep)(const txnItemLine&)) {
  std::size_t walked = 0, lastUsed = 0;
  for (const auto& l : lines) {
    ++walked;
    auto& line = static_cast<txnItemLine&>(*l);
    bool failed = !line.ValidateLine();
    if (failed) errors.Add(err::kValidateFailed, platform::IntToText(std::int64_t(walked)), msg::kValidateFailed);
    if (failed || keep(line)) lastUsed = walked;
  }
  // Trailing empty lines never reach QuickBooks.
  while (lines.Count() > lastUsed) lines.RecordLines::Remove(lines.Count());
  return walked;
}

bool TaxItemInLines(pvItemTax& tax, const txnItemLines& lines) {
  for (const auto& l : lines) {
    auto& line = static_cast<txnItemLine&>(*l);
    auto type = line.ItemType();
    if (type == qbItemSalesTax || type == qbItemSalesTaxGroup) {
      if (tax.ContainsTax(line.Item())) return true;
    } else if (type == qbItemGroup) {
      // The group line's own item is not compared, only those of its members, whatever their type
      // unless empty.
      for (const auto& m : line.Members()) {
        auto& member = static_cast<txnItemLine&>(*m);
        if (member.ItemType() != qbItemEmpty && tax.ContainsTax(member.Item())) return true;
      }
    }
  }
  return false;
}

}  // namespace Pavimo60::salesbodies
