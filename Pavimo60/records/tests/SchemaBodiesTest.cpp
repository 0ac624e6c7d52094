// Every field a client can set must reach QuickBooks: a settable field (one
// with a public setter) that neither the Add nor the Mod body of its schema
// writes would be taken and silently never sent. The walk covers the record
// type of every catalogue row with a collection, and the parts (addresses,
// lines, group lines) their schemas hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "Pavimo60/catalogue/RecordTypeCatalogue.h"
#include "Pavimo60/company/Company.h"
#include "Pavimo60/enums/LibraryStartup.h"
#include "Pavimo60/namelists/ListCollection.h"
#include "Pavimo60/records/Record.h"
#include "Pavimo60/records/RecordLines.h"
#include "Pavimo60/records/RecordSchema.h"
#include "Pavimo60/records/TxnCollection.h"

namespace Pavimo60 {
namespace {

using namespace schema;

// Settable fields that no body entry names, by record type. Two reasons
// only: a hook of the body writes it (under another element name, inside an
// aggregate of its own, or only on some editions and versions), or the type
// keeps it and never sends it.
const char* const kByHook[] = {
    // the tax-included flag of the UK and Australian editions (IsTaxIncluded or AmountIncludesVAT)
    "Bill.AmountIncludesVAT", "Check.AmountIncludesVAT", "Invoice.AmountIncludesVAT",
    "PurchaseOrder.AmountIncludesVAT", "SalesReceipt.AmountIncludesVAT", "VendorCredit.AmountIncludesVAT",
    // the exchange rate of a multi-currency company, from qbXML 8.0
    "Bill.ExchangeRate", "BillPayment.ExchangeRate", "Check.ExchangeRate", "CreditMemo.ExchangeRate",
    "Estimate.ExchangeRate", "Invoice.ExchangeRate", "ItemReceipt.ExchangeRate", "ReceivePayment.ExchangeRate",
    "SalesOrder.ExchangeRate", "SalesReceipt.ExchangeRate", "VendorCredit.ExchangeRate",
    // written with the value they go with, or under another name
    "Account.OpeningBalanceDate",   // OpenBalanceDate after OpenBalance
    "Employee.PayFrequency",        // PayPeriod in the payroll element
    "Employee.UseTimeDataForPaychecks",  // by the session's version, in the payroll element
    "ItemFixedAsset.AcquiredAsNew",  // AcquiredAs
    "ItemFixedAsset.SalesDate", "ItemFixedAsset.SalesDesc", "ItemFixedAsset.SalesExpense",
    "ItemFixedAsset.SalesPrice",     // the FixedAssetSalesInfo aggregate
    "ItemSalesTax.Rate",             // TaxRate
    "PayrollItemWage.WageType",
    "PriceLevel.PriceLevelFixedPercentage",
    "TimeTracking.Hours", "TimeTracking.Minutes",  // the Duration
    "itemGroupLine.Item",            // the line's ItemRef
    "uomRelatedUnit.Name", "uomRelatedUnit.Abbreviation", "uomRelatedUnit.ConversionRatio",
};
const char* const kNeverSent[] = {
    "Account.LastCheckNumber",
    "Charge.IsPaid",
    "Check.Amount", "CreditCardCharge.Amount", "CreditCardCredit.Amount",  // the lines' sum
    "Employee.Fax",
    "Estimate.IsToBePrinted",        // in the echo only
    "PriceLevel.PriceLevelType",
    "PurchaseOrder.IsFullyReceived",
    "SalesOrder.IsFullyInvoiced",    // in the echo only
    "TimeTracking.Rate",
    "Vendor.AppendNotes", "Vendor.Balance",
    // a sales-tax payment check is read only: its add and modify bodies are empty
    "SalesTaxPaymentCheck.Account", "SalesTaxPaymentCheck.Amount", "SalesTaxPaymentCheck.IsToBePrinted",
    "SalesTaxPaymentCheck.Memo", "SalesTaxPaymentCheck.PayeeEntity",
};

bool Exempt(const std::string& name) {
  auto in = [&](const auto& list) { return std::find(std::begin(list), std::end(list), name) != std::end(list); };
  return in(kByHook) || in(kNeverSent);
}

// A new record of each catalogue row that has a collection.
std::vector<std::shared_ptr<Record>> RecordsOfTheCatalogue() {
  std::vector<std::shared_ptr<Record>> out;
  for (const RecordType& row : RecordTypes()) {
    if (row.collection == CollectionSlot::None) continue;
    auto coll = Company::NewCollection(row.collection);
    if (auto list = std::dynamic_pointer_cast<ListCollection>(coll)) {
      pugi::xml_document d;
      auto ret = d.append_child((std::string(row.RequestTable()) + "Ret").c_str());
      // A group row (terms, items) makes no member of its own: its member rows do.
      std::shared_ptr<ListObject> m;
      try {
        m = list->NewMemberFor(ret);
        if (!m) m = list->NewMember();
      } catch (const platform::ComponentError&) {
        if (!row.Has(kAggregateRow)) throw;
      }
      if (m) out.push_back(m);
    } else if (auto txn = std::dynamic_pointer_cast<TxnCollection>(coll)) {
      if (auto m = txn->Profile().newMember()) out.push_back(m);
    }
  }
  return out;
}

// Whether `body` (or a part list of the same kind below it) names `f`.
bool Writes(const ElementList& body, const Field* f) {
  for (const Element& e : body.elements)
    if (e.field == f) return true;
  return false;
}

// The settable fields of `record`'s schema, and of its parts' schemas, that
// neither its Add nor its Mod body writes: "Class.Field".
void Unsent(Record& record, std::set<const RecordSchema*>& seen, std::vector<std::string>& out) {
  const RecordSchema& s = record.Schema();
  if (!seen.insert(&s).second) return;
  std::vector<const Field*> fields;
  for (const Field& f : s.fields) fields.push_back(&f);
  for (const Field* f : s.read) fields.push_back(f);
  for (const Field* f : fields) {
    if (f->kind == Kind::Aggregate && f->part) {
      if (Record* part = f->part(record)) Unsent(*part, seen, out);
    }
    if (f->kind == Kind::Lines && f->lines) {
      if (RecordLines* lines = f->lines(record)) {
        const LinesSpec& spec = lines->Spec();
        for (const RecordSchema* ls : {spec.line, spec.group})
          if (ls && ls->make) {
            auto line = ls->make();
            Unsent(*line, seen, out);
          }
      }
    }
    if (f->setter == Setter::None) continue;
    if (Writes(s.add, f) || Writes(s.mod, f)) continue;
    const std::string name = std::string(s.className) + "." + f->name;
    if (!Exempt(name) && std::find(out.begin(), out.end(), name) == out.end()) out.push_back(name);
  }
}

TEST(SchemaBodies, EverySettableFieldIsWrittenByItsAddOrModBody) {
  EnsureLibraryStarted();
  auto records = RecordsOfTheCatalogue();
  ASSERT_FALSE(records.empty());
  std::set<const RecordSchema*> seen;
  std::vector<std::string> unsent;
  for (const auto& r : records) Unsent(*r, seen, unsent);
  EXPECT_EQ(unsent, std::vector<std::string>{});
  // Transactions and lists both walked: an invoice's lines and an address among them.
  std::set<std::string> names;
  for (const RecordSchema* s : seen) names.insert(s->className);
  for (const char* n : {"Invoice", "ShipMethod", "Customer"}) EXPECT_TRUE(names.count(n)) << n;
}

}  // namespace
}  // namespace Pavimo60
