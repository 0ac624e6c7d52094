/*
 * Builds the TAB-separated rows that the list pickers show and decides which entries pass a
 * filter. Rows come from typed objects (ObjectRow, AccountRow) or from raw full names (RawRow);
 * the full name goes first, and names in a hierarchy are indented by their depth. SearchRows and
 * HighlightAfter serve typing in the drop-down: one finds the row, the other works out which part
 * of the completed text to select. The functions keep no state between calls.
 */
#include "fennick6/ListRows.h"

#include "Pavimo60/accounts/Account.h"
#include "Pavimo60/accounts/TaxCode.h"
#include "Pavimo60/enums/EnumTypes.h"
#include "Pavimo60/namelists/SalesRep.h"
#include "Pavimo60/catalogue/RecordTypeCatalogue.h"
#include "Pavimo60/session/PavimoGlobals.h"
#include "Pavimo60/session/pvItem.h"
#include "platform/runtime/Text.h"

namespace Fennick6 {

using namespace Pavimo60;

namespace {

// Three blanks a level, so level 2 gives 6. A negative level counts as 0, since the cast to size_t
// would otherwise ask for a huge string.
std::string Indent(int sublevel) { return std::string(std::size_t(3 * std::max(sublevel, 0)), ' '); }

const char* CustomerWord(int depth) { return depth == 0 ? "Customer:Job" : "Job"; }

}  // namespace

std::vector<float> ListColumnFractions(std::int32_t listType) {
  switch (listType) {
    // The hidden first column is 0 in every list, and the visible widths add up to 1.
    case voListAccounts: return {0, 0.6f, 0.4f};
    case 2:
    case 16: return {0, 0.2f, 0.8f};
    case 6:
    case 9:
    case 10:
    case 15:
    case 20: return {0, 0, 1.0f};
    default: return {0, 0, 0.6f, 0.4f};
  }
}

std::string JoinFields(const std::vector<std::string>& fields) {
  std::string out;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i) out += '\t';
    out += fields[i];
  }
  return out;
}

// With 3 fields and 5 dashes the second row is an empty field followed by two fields of five
// dashes. The count must be at least 1, because the separator's first field is always cleared.
std::vector<std::string> AddNewRows(int fields, int dashes) {
  std::vector<std::string> add(std::size_t(fields), kAddNewText);
  std::vector<std::string> sep(std::size_t(fields), std::string(std::size_t(dashes), '-'));
  sep[0].clear();
  return {JoinFields(add), JoinFields(sep)};
}

// The type code picks the layout and the cast only supplies the extra fields. When a cast fails, a
// sales rep falls to the general row at the end, while tax codes and items keep their layout with
// an empty description.
std::string ObjectRow(pvListObject& e) {
  const std::int32_t type = e.ObjectType();
  const std::string indentName = Indent(e.Sublevel()) + e.Name();
  if (type == voObjectTypeAccount) {
    if (auto* a = dynamic_cast<Account*>(&e))
      return JoinFields({e.FullName(), Indent(e.Sublevel()) + a->NameWithNumber(),
                         PavimoGlobals::EStr(a->AccountType(), voeAccountType)});
  }
  if (type == voObjectTypeSalesTaxCode) {
    auto* c = dynamic_cast<SalesTaxCode*>(&e);
    return JoinFields({e.FullName(), indentName, c ? c->Description() : std::string()});
  }
  if (IsItemKindObjectType(type)) {
    auto* i = dynamic_cast<pvItem*>(&e);
    return JoinFields({e.FullName(), e.Name(), indentName, i ? i->SalesDescription() : std::string()});
  }
  switch (type) {
    case voObjectTypeCustomer: return JoinFields({e.FullName(), e.Name(), indentName, CustomerWord(e.Sublevel())});
    case 16:
    case 19:
    case 24:
    case 25:
    case 30: return JoinFields({e.FullName(), e.Name(), indentName});
    case 28:
      if (auto* r = dynamic_cast<SalesRep*>(&e)) return JoinFields({r->FullName(), r->Initial(), r->Entity()});
      break;
    default: break;
  }
  return JoinFields({e.FullName(), e.Name(), indentName, PavimoGlobals::EStr(type, voeObjectType)});
}

std::string RawRow(std::int32_t listType, const std::string& fullName, const std::string& second) {
  auto parts = platform::Split(fullName, ":");
  // "A:B:C" splits into three parts, so the depth is 2 and the third column holds C after six
  // blanks.
  int depth = int(parts.size()) - 1;
  const std::string& last = parts.back();
  if (listType == voListItems) return JoinFields({fullName, last, Indent(depth) + last, second});
  if (listType == voListCustomers) return JoinFields({fullName, last, Indent(depth) + last, CustomerWord(depth)});
  return {};
}

bool ItemFilterKeeps(std::int32_t filter, std::int32_t t) {
  if (!IsItemKindObjectType(t)) return true;
  if (filter == uxListFilterItemSalesTax) return t == voObjectTypeItemSalesTax || t == voObjectTypeItemSalesTaxGroup;
  if (filter == uxListFilterInventory) return t == voObjectTypeItemInventory || t == voObjectTypeItemAssembly;
  return true;
}

bool RawItemFilterKeeps(std::int32_t filter, std::string_view itemType) {
  if (filter != uxListFilterItemSalesTax) return true;
  return itemType == "SalesTax" || itemType == "SalesTaxGroup";
}

std::string AccountRow(const Account& a) {
  // One blank more than Indent gives, so even a top-level account starts one blank in; level 1
  // gets 4.
  return JoinFields({a.FullName(), std::string(std::size_t(3 * a.Sublevel() + 1), ' ') + a.NameWithNumber(), a.Number(),
                     a.Name(), PavimoGlobals::EStr(a.AccountType(), voeAccountType)});
}

bool AccountFilterKeeps(std::int32_t filter, std::int32_t t) {
  switch (filter) {
    case uxAccountBank: return t == qbBank;
    case uxAccountAR: return t == qbAccountsReceivable;
    case uxAccountDepositTo: return t == qbAccountsReceivable || t == qbBank || t == qbOtherCurrentAsset;
    case uxAccountCreditCard: return t == qbCreditCard;
    case uxAccountAP: return t == qbAccountsPayable;
    case uxAccountOtherCurrentAsset: return t == qbOtherCurrentAsset;
    case uxAccountIncome: return t == qbIncome;
    default: return true;
  }
}

std::int32_t SearchRows(const std::vector<std::vector<std::string>>& cells, std::string_view text,
                        std::int32_t column, std::int32_t startRow) {
  // Each text begins with an empty one, so without this test the search would match at once.
  if (text.empty()) return -1;
  for (std::size_t r = std::size_t(std::max(startRow, 0)); r < cells.size(); ++r) {
    const auto& row = cells[r];
    if (column >= 0 && std::size_t(column) < row.size() && platform::IStartsWith(row[std::size_t(column)], text))
      return std::int32_t(r);
  }
  return -1;
}

Highlight HighlightAfter(std::string_view typed, std::string_view text) {
  // Both texts become upper-case code points, so the search ignores letter case and positions
  // count characters, not UTF-8 bytes.
  std::u32string t = platform::Utf8Decode(platform::ToUpper(text));
  std::u32string k = platform::Utf8Decode(platform::ToUpper(typed));
  // p counts from 1; 0 when there is no occurrence.
  std::size_t p = 0;
  auto at = t.find(k);
  if (at != std::u32string::npos) {
    p = at + 1;
    if (p > 1 && t[p - 2] != U' ' && t[p - 2] != U':') {
      auto next = t.find(k, p);
      p = next == std::u32string::npos ? 0 : next + 1;
    }
  }
  Highlight h;
  // For "jo" in "Bob:Jones" p is 5, as the match follows the colon: start is 5 + 2 - 1 = 6,
  // counted from 0, and length is 9 - 7 + 1 = 3, which selects "nes".
  h.start = std::int32_t(p + k.size()) - 1;
  h.length = std::int32_t(t.size()) - std::int32_t(k.size() + p) + 1;
  return h;
}

}  // namespace Fennick6
