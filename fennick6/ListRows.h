#pragma once
// The rows of the list pickers, as texts of TAB-separated fields: column 0
// always holds the entry's full name (hidden; the key by which a picker
// finds an entry again), the others depend on the list. Also the columns of
// each list, the account filters, the text search of the drop-down and the
// highlight of a completed entry. Qt-free: the pickers only show these.
//
// Customers and jobs carry the same type words in both modes of the picker:
// "Customer:Job" for a top-level customer, "Job" for a job.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Pavimo60 {
class Account;
class pvListObject;
}  // namespace Pavimo60

namespace Fennick6 {

inline constexpr const char* kAddNewText = "< Add New >";

enum uxEnumListFilters : std::int32_t {
  uxListFilterNone = 0,
  uxListFilterItemSalesTax = 1,
  uxListFilterInventory = 2,
};

enum uxEnumAccountFilters : std::int32_t {
  uxAccountAll = 0,
  uxAccountBank = 1,
  uxAccountAR = 2,
  uxAccountDepositTo = 3,
  uxAccountCreditCard = 4,
  uxAccountAP = 5,
  uxAccountOtherCurrentAsset = 6,
  uxAccountIncome = 7,
};

// Widths of the columns as fractions of the list width (0 hides one).
std::vector<float> ListColumnFractions(std::int32_t listType);
inline const std::vector<float>& AccountColumnFractions() {
  static const std::vector<float> f{0, 0.6f, 0, 0, 0.4f};
  return f;
}

std::string JoinFields(const std::vector<std::string>& fields);
// "< Add New >" in `fields` fields, then the separator row: an empty field
// and `fields` - 1 fields of `dashes` "-".
std::vector<std::string> AddNewRows(int fields, int dashes);

// The row of a list entry by its object type.
std::string ObjectRow(Pavimo60::pvListObject& entry);
// The row of a raw entry (full name F, its second field) of the item (4) or
// customer (5) list; empty for another list.
std::string RawRow(std::int32_t listType, const std::string& fullName, const std::string& second);
// True when the object type passes the item filter (object mode).
bool ItemFilterKeeps(std::int32_t filter, std::int32_t objectType);
// True when the raw item type ("SalesTax", "SalesTaxGroup", ...) passes the
// sales-tax filter; the inventory filter keeps all in raw mode.
bool RawItemFilterKeeps(std::int32_t filter, std::string_view itemType);

std::string AccountRow(const Pavimo60::Account& account);
bool AccountFilterKeeps(std::int32_t filter, std::int32_t accountType);

// The drop-down's text search: the first row from `startRow` on (the top
// for -1) whose cell in `column` begins with `text`, letter case ignored;
// -1 when none.
std::int32_t SearchRows(const std::vector<std::vector<std::string>>& cells, std::string_view text,
                        std::int32_t column, std::int32_t startRow);

// The highlight that follows the typed text in the completed text: the
// typed text's first occurrence that starts the text or follows a blank or
// ":" (letter case ignored). Start and length count characters; no
// occurrence gives start and length that select nothing past the text.
struct Highlight {
  std::int32_t start = 0, length = 0;
};
Highlight HighlightAfter(std::string_view typed, std::string_view text);

}  // namespace Fennick6
