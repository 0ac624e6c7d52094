// Record-to-row mapping: which column each element of a record goes to, the
// flattened aggregates (addresses, references, card and unit parts), the
// detail rows of lines, groups and payroll aggregates, and the numbered
// custom-field columns.
#include <algorithm>

#include "Pavimo60/PavimoDB60/SchemaDialect.h"
#include "Pavimo60/dbwriter/TableLayout.h"
#include "Pavimo60/dbwriter/WriterState.h"
#include "Pavimo60/dbwriter/modAccess.h"
#include "Pavimo60/enums/EnumTypes.h"
#include "Pavimo60/records/RecordTypeCatalogue.h"
#include "Pavimo60/session/ModConvertDtypes.h"
#include "Pavimo60/session/QBConnection.h"
#include "Pavimo60/session/QbxmlRules.h"
#include "Pavimo60/session/SessionState.h"
#include "platform/runtime/Text.h"
#include "qbxml_templates/QbxmlTemplates.h"

namespace Pavimo60::modAccess::detail {

using platform::Variant;
namespace ado = platform::ado;

std::string IndexTableFor(std::string_view type);

namespace {

std::string Lower(std::string_view s) { return platform::ToLower(s); }
bool EndsWith(std::string_view s, std::string_view t) { return s.size() >= t.size() && s.ends_with(t); }

// Secrets are stored masked: card and identity numbers by their last four
// digits (as QuickBooks itself shows them), a card's security code or a
// credential not at all.
bool IsSecretElement(std::string_view name) { return SecretKindOf(name) != SecretKind::None; }

// The text that may be stored for an element.
std::string Storable(std::string_view name, std::string text) {
  switch (SecretKindOf(name)) {
    case SecretKind::None: return text;
    case SecretKind::CardNumber:
    case SecretKind::IdentityNumber: return MaskCardNumber(text);
    case SecretKind::CardCode:
    case SecretKind::Credential: break;
  }
  return MaskCardNumber(text, 0);
}

// An element's text as the document object gives it: a leaf's own text, an
// aggregate's descendant texts joined with single blanks. A card or identity
// number inside an aggregate (a payment's or a line's CreditCardTxnInfo) is
// masked as it would be in a column of its own.
std::string ElementText(pugi::xml_node e) {
  bool hasElements = false;
  for (auto c = e.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element) {
      hasElements = true;
      break;
    }
  if (!hasElements) return e.text().get();
  std::string out;
  for (auto n : e.select_nodes(".//text()")) {
    if (!out.empty()) out += ' ';
    out += Storable(n.node().parent().name(), n.node().value());
  }
  return out;
}

// The text an element stores: a leaf's own text as the document holds it (no
// copy), or what ElementText and Storable make of it, kept in `scratch`.
std::string_view StorableText(pugi::xml_node e, std::string& scratch) {
  std::string_view name = e.name();
  bool leaf = true;
  for (auto c = e.first_child(); c && leaf; c = c.next_sibling()) leaf = c.type() != pugi::node_element;
  if (leaf && !IsSecretElement(name)) return e.text().get();
  scratch = Storable(name, ElementText(e));
  return scratch;
}

// Desc is a reserved word to some kinds: the column has the name the
// database was created with. The non-US tables keep one identity-number
// column, SIN, which a UK employee's NiNumber goes to (as a UK address's
// County goes to its Province column).
std::string ColumnName(const WriterState& st, std::string_view name) {
  if (name == "Desc") return PavimoDB60::FieldName(st.dialect->descColumn);
  return std::string(name);
}

void SetIdKey(WriterState& st, Recordset& row, const std::string& key, std::string_view table) {
  if (!key.empty()) SetColumnValue(st, row, "IDKEY", Variant(key), table);
}

void SetDate(WriterState& st, Recordset& row, std::string_view column, std::string_view text, std::string_view table) {
  auto t = platform::Trim(text);
  if (t.empty() || t == "None") {
    SetColumnValue(st, row, column, Variant::Null(), table);
    return;
  }
  platform::OleDate d;
  try {
    d = ModConvertDtypes::TextToDate(t);
  } catch (platform::ComponentError&) {
    // Not a date after all: stored as its text, which the column may take.
    SetColumn(st, row, column, t, false, table);
    return;
  }
  SetColumnValue(st, row, column, d.IsNone() ? Variant::Null() : Variant(d), table);
}

// Reference columns by the reference's child names (ListID, FullName), never
// by splitting its text at blanks, so a FullName with blanks stays whole and a
// reference without a FullName writes its ListID alone.
void WriteRefColumns(WriterState& st, pugi::xml_node ref, Recordset& row, std::string_view table,
                     std::size_t maxPrefix) {
  std::string column = ShortenOracleName(st, ref.name(), maxPrefix);
  const std::size_t prefix = column.size();
  for (auto c = ref.first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element) continue;
    std::string_view cn = c.name();
    const char* suffix = EndsWith(cn, "ID") ? "_ListID" : EndsWith(cn, "FullName") ? "_FullName" : nullptr;
    if (!suffix) continue;
    column.resize(prefix);
    column += suffix;
    SetColumn(st, row, column, platform::Trim(c.text().get()), false, table);
  }
}

void WriteAddressColumns(WriterState& st, pugi::xml_node addr, Recordset& row, std::string_view table) {
  std::string column = addr.name();
  column += '_';
  const std::size_t prefix = column.size();
  for (auto c = addr.first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element) continue;
    std::string_view cn = c.name();
    column.resize(prefix);
    column += cn == "County" ? std::string_view("Province") : cn;
    SetColumn(st, row, column, c.text().get(), true, table);
  }
}

// The owner kind's list of custom-field names for the caller's table.
const std::vector<std::string>* CustomFieldList(WriterState& st, bool& items) {
  items = false;
  const RecordType* type = FindRecordType(st.lastTable);
  switch (type ? type->customFieldOwner : 0) {
    case voObjectTypeItem:
      items = true;
      return &st.cfItems;
    case voObjectTypeCustomer: return &st.cfCustomers;
    case voObjectTypeVendor: return &st.cfVendors;
    case voObjectTypeEmployee: return &st.cfEmployees;
    default: return nullptr;
  }
}

void WriteCustomFieldByName(WriterState& st, const std::vector<std::string>& names, pugi::xml_node dataExt,
                            Recordset& row, std::string_view table, bool items) {
  auto owner = dataExt.child("OwnerID");
  if (owner && std::string_view(owner.text().get()) != "0") return;  // another application's field
  std::string name = dataExt.child("DataExtName").text().get();
  if (name == "Other1" || name == "Other2" || (!items && name == "Other")) return;
  auto value = dataExt.child("DataExtValue");
  if (!value) return;
  auto it = std::find(names.begin(), names.end(), name);
  if (it == names.end()) return;
  std::string column = "CustomField" + platform::IntToText(std::int64_t(it - names.begin()) + 1);
  SetColumn(st, row, column, value.text().get(), false, table);
}

void WriteRecordCustomField(WriterState& st, pugi::xml_node dataExt, Recordset& row, std::string_view table) {
  bool items = false;
  const auto* names = CustomFieldList(st, items);
  if (names) WriteCustomFieldByName(st, *names, dataExt, row, table, items);
}

void WriteLineCustomField(WriterState& st, pugi::xml_node dataExt, Recordset& row, std::string_view table) {
  WriteCustomFieldByName(st, st.cfItems, dataExt, row, table, true);
}

// A plain or date child of a detail row.
void WriteDetailValue(WriterState& st, pugi::xml_node e, Recordset& row, std::string_view table, bool clean) {
  std::string_view name = e.name();
  st.curElement.assign(name);
  if (IsDateElement(name)) {
    SetDate(st, row, name, e.text().get(), table);
    return;
  }
  std::string scratch;
  std::string_view v = StorableText(e, scratch);
  st.curValue.assign(v);
  std::string_view text = clean ? v : platform::Trim(v);
  if (name == "Desc")
    SetColumn(st, row, ColumnName(st, name), text, clean, table);
  else
    SetColumn(st, row, name, text, clean, table);
}

// A payroll aggregate (Earnings, SickHours, VacationHours) with two or more
// children: one row of its own table.
void WritePayrollRow(WriterState& st, pugi::xml_node e, const std::string& key) {
  int children = 0;
  for (auto c = e.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element) ++children;
  if (children < 2) return;
  std::string table = Lower(e.name());
  if (EndsWith(table, "ret")) table.resize(table.size() - 3);
  table += "detail";
  Recordset* rs = DetailSet(st, table);
  if (!rs) return;
  rs->AddNew();
  SetIdKey(st, *rs, key, table);
  for (auto c = e.first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element) continue;
    if (EndsWith(c.name(), "Ref"))
      WriteRefColumns(st, c, *rs, table, 30);
    else
      WriteDetailValue(st, c, *rs, table, false);
  }
}

void WriteGroupLines(WriterState& st, pugi::xml_node firstLine, const std::string& key, const std::string& groupKey,
                     Recordset& groupRow, const std::string& groupTable, Path path) {
  std::string base = firstLine.name();
  base = base.substr(0, base.size() - 3);
  if (base == "ItemLine") base = "TxnItemLine";
  std::string lineTable = Lower(base) + "detail";
  Recordset* rs = DetailSet(st, lineTable);
  const std::string owner = Lower(base);
  for (auto e = firstLine; e; e = e.next_sibling()) {
    if (e.type() != pugi::node_element) continue;
    std::string_view en = e.name();
    if (!EndsWith(en, "LineRet")) {
      // The group's own elements after its lines stay with the group row.
      WriteDetailValue(st, e, groupRow, groupTable, path != Path::Index);
      continue;
    }
    if (!rs) continue;
    rs->AddNew();
    SetIdKey(st, *rs, key, lineTable);
    if (!groupKey.empty()) SetColumnValue(st, *rs, "GroupIDKEY", Variant(groupKey), lineTable);
    for (auto c = e.first_child(); c; c = c.next_sibling()) {
      if (c.type() != pugi::node_element) continue;
      std::string_view cn = c.name();
      if (cn == "DataExtRet" || cn == "DataExt")
        WriteLineCustomField(st, c, *rs, lineTable);
      else if (EndsWith(cn, "Ref")) {
        WriteRefColumns(st, c, *rs, lineTable, 30);
        RememberReference(st, owner, c);
      } else
        WriteDetailValue(st, c, *rs, lineTable, path != Path::Index);
    }
  }
}

// Custom-field rows of dataextdetail come with the index path of the item
// load, and with an item's update, which replaces the record and its detail
// rows: without its row a refreshed item would differ from a fresh load.
bool WritesCustomFieldRows(std::string_view tableName, Path path) {
  return path == Path::Index || (path == Path::Update && IndexTableFor(tableName) == "items");
}

// One row of a detail table for one aggregate occurrence (and the rows of a
// group's lines and of payroll aggregates inside it).
void WriteDetailRow(WriterState& st, pugi::xml_node agg, const std::string& detailBase, const std::string& key,
                    const std::string& tableName, Path path) {
  std::string aggLower = Lower(detailBase);
  std::string table =
      (path == Path::Index ? Lower(ShortenOracleName(st, aggLower, PavimoDB60::kDetailBaseLimit)) : aggLower) +
      "detail";
  bool dataExt = aggLower == "dataext";
  if (dataExt && !WritesCustomFieldRows(tableName, path)) return;  // its value went to the record's CustomField column
  Recordset* rs = DetailSet(st, table);
  if (!rs) return;
  rs->AddNew();
  SetIdKey(st, *rs, key, table);
  if (dataExt) SetColumnValue(st, *rs, "OwnerType", Variant(tableName), table);
  bool group = EndsWith(aggLower, "linegroup") || EndsWith(aggLower, "groupline");
  std::string groupKey;
  for (auto e = agg.first_child(); e; e = e.next_sibling()) {
    if (e.type() != pugi::node_element) continue;
    std::string_view n = e.name();
    if (EndsWith(n, "Ref")) {
      WriteRefColumns(st, e, *rs, table, 30);
      if (path != Path::Index) RememberReference(st, aggLower, e);
    } else if (n == "DataExtRet" || n == "DataExt") {
      WriteLineCustomField(st, e, *rs, table);
    } else if (platform::IEquals(n, "Earnings") || platform::IEquals(n, "SickHours") ||
               platform::IEquals(n, "VacationHours") || platform::IEquals(n, "EarningsRet") ||
               platform::IEquals(n, "SickHoursRet") || platform::IEquals(n, "VacationHoursRet")) {
      WritePayrollRow(st, e, key);
    } else if (group && EndsWith(n, "LineRet")) {
      WriteGroupLines(st, e, key, groupKey, *rs, table, path);
      break;
    } else {
      if (platform::IEquals(aggLower, "linkedtxn") && n == "TxnID")
        RememberLinkedOrder(st, e.text().get(), e.next_sibling().text().get());
      if (group && n == "TxnLineID") groupKey = e.text().get();
      if (aggLower == "appliedtotxn" && n == "TxnID") RememberAppliedToTxn(st, tableName, agg);
      WriteDetailValue(st, e, *rs, table, path != Path::Index);
    }
  }
}

// An item sales-tax group's tax items: one row each.
void WriteSalesTaxGroupLine(WriterState& st, pugi::xml_node ref, const std::string& key) {
  const std::string table = "itemsalestaxgrouplinedetail";
  Recordset* rs = DetailSet(st, table);
  if (!rs) return;
  rs->AddNew();
  SetIdKey(st, *rs, key, table);
  WriteRefColumns(st, ref, *rs, table, 30);
}

}  // namespace

bool IsDateElement(std::string_view n) {
  return n == "TimeCreated" || n == "TimeModified" || n == "DueDate" || n == "TxnDate" || n == "ShipDate" ||
         n == "SuggestedDiscountDate" || n == "BirthDate" || n == "HiredDate" || EndsWith(n, "Date");
}

bool IsDetailAggregate(std::string_view n, Path path) {
  if (EndsWith(n, "Ret") || EndsWith(n, "Line")) return true;
  if (n == "SalesOrPurchase" || n == "SalesAndPurchase" || n == "LinkedTxn" || n == "EmployeePayrollInfo" ||
      n == "FixedAssetSalesInfo")
    return true;
  if (path != Path::Index && (n == "RelatedUnit" || n == "DefaultUnit")) return true;
  return false;
}

std::string DetailBaseFor(std::string_view responseName, std::string_view agg, std::string_view tableName) {
  std::string ret(agg);
  if (!EndsWith(ret, "Ret")) ret += "Ret";
  std::string response(responseName);
  if (Lower(tableName) == "itemgroup") response = "ItemGroupQueryRs";
  return PavimoDB60::DetailTableBase(response, ret);
}

std::string ShortenOracleName(const WriterState& st, std::string_view name, std::size_t maxLength) {
  // The schema's own rule (a reference keeps room for its "_FullName"
  // column), so the writer names exactly the columns that database creation made.
  auto max = std::int16_t(maxLength > 0x7fff ? 0x7fff : maxLength);
  return PavimoDB60::ShortenColumnName(st.dialect->kind, name, max);
}

std::string CleanText(std::string text) {
  // Quote look-alikes (U+0090, U+2018, U+00B4) become apostrophes, as users'
  // queries expect. Every other character is kept: the sync database holds
  // UTF-8, so a Greek or CJK name is stored as QuickBooks gave it instead of
  // being blanked out for a single-byte code page.
  bool plainAscii = true;
  for (unsigned char c : text)
    if (c >= 0x80) {
      plainAscii = false;
      break;
    }
  if (plainAscii) return text;
  std::u32string cps = platform::Utf8Decode(text);
  for (auto& cp : cps)
    if (cp == 0x90 || cp == 0x2018 || cp == 0xB4) cp = U'\'';
  return platform::Utf8Encode(cps);
}

namespace {

// A column the table lacks: logged once per call, and the element is passed over.
void NoteMissingColumn(WriterState& st, std::string_view table, std::string_view column) {
  std::string key = std::string(table) + "." + std::string(column);
  if (st.loggedMissing.insert(key).second)
    LogErrorLine(ado::err::kItemNotFound,
                 "Item cannot be found in the collection corresponding to the requested name or ordinal.",
                 "GenMakeDBRecs", table, column, "", st.curRecordId);
}

// A value the column refuses (0x80040E21) is logged and passed over.
void LogRejectedValue(WriterState& st, const platform::ComponentError& e, std::string_view table,
                      std::string_view column, std::string_view text) {
  LogErrorLine(e.Number, e.Description, "GenMakeDBRecs", table, column, text, st.curRecordId);
}

bool IsPlainAscii(std::string_view text) {
  for (unsigned char c : text)
    if (c >= 0x80) return false;
  return true;
}

}  // namespace

void SetColumnValue(WriterState& st, Recordset& row, std::string_view column, const Variant& value,
                    std::string_view table) {
  ado::Field* f = row.Fields().Find(column);
  if (!f) return NoteMissingColumn(st, table, column);
  try {
    f->SetValue(value);
  } catch (platform::ComponentError& e) {
    if (e.Number != ado::err::kValueRejected) throw;
    LogRejectedValue(st, e, table, column, value.IsString() ? value.ToString() : std::string());
  }
}

void SetColumn(WriterState& st, Recordset& row, std::string_view column, std::string_view text, bool clean,
               std::string_view table) {
  ado::Field* f = row.Fields().Find(column);
  if (!f) return NoteMissingColumn(st, table, column);
  std::string owned;
  // A text has at most as many characters as bytes: only a longer one is counted.
  if (f->Class() == ado::TypeClass::Text && f->DefinedSize() > 0 && text.size() > std::size_t(f->DefinedSize()) &&
      platform::Utf8Length(text) > std::size_t(f->DefinedSize())) {
    owned = platform::Utf8Left(text, std::size_t(f->DefinedSize()));
    text = owned;
    std::string key = std::string(table) + "." + std::string(column);
    if (st.loggedCut.insert(key).second)
      LogErrorLine(0, "Text longer than its column was cut to " + platform::IntToText(f->DefinedSize()) +
                          " characters", "GenMakeDBRecs", table, column, "", st.curRecordId);
  }
  if (clean && !IsPlainAscii(text)) {
    owned = CleanText(std::string(text));
    text = owned;
  }
  try {
    f->SetText(text);
  } catch (platform::ComponentError& e) {
    if (e.Number != ado::err::kValueRejected) throw;
    LogRejectedValue(st, e, table, column, text);
  }
}

void WriteElement(WriterState& st, pugi::xml_node e, Recordset& row, const std::string& tableName, Path path) {
  std::string_view n = e.name();
  st.curElement.assign(n);
  const std::string& key = st.curRecordId;

  if (n == "TaxLineInfoRet" && path != Path::Index) {
    for (auto c = e.first_child(); c; c = c.next_sibling()) {
      if (c.type() != pugi::node_element) continue;
      std::string col = c.name();
      if (col == "TaxLineName") col = "TaxLineInfo";
      SetColumn(st, row, col, CleanText(c.text().get()), false, tableName);
    }
    return;
  }
  if (n == "DataExtRet" || n == "DataExt") {
    if (st.customFieldColumns || path == Path::Update) WriteRecordCustomField(st, e, row, tableName);
    if (WritesCustomFieldRows(tableName, path)) WriteDetailRow(st, e, "DataExt", key, tableName, path);
    return;
  }
  if (n == "CreditCardTxnInfo") return;  // card data of a payment stays out of the database
  if (IsDetailAggregate(n, path)) {
    // The detail table of an aggregate, worked out once per table and name.
    std::string cacheKey = tableName + "|" + std::string(n);
    auto it = st.detailNames.find(cacheKey);
    if (it == st.detailNames.end())
      it = st.detailNames.emplace(cacheKey, DetailBaseFor(ResponseNameOf(tableName), n, tableName)).first;
    WriteDetailRow(st, e, it->second, key, tableName, path);
    return;
  }
  if (EndsWith(n, "Ref")) {
    if (n == "ItemSalesTaxRef" && platform::IEquals(tableName, "itemsalestaxgroup")) {
      WriteSalesTaxGroupLine(st, e, key);
      return;
    }
    WriteRefColumns(st, e, row, tableName, 30);
    if (path != Path::Index) RememberReference(st, tableName, e);
    return;
  }
  if (platform::IEndsWith(n, "AddressBlock")) return;
  if (platform::IEndsWith(n, "Address")) {
    WriteAddressColumns(st, e, row, tableName);
    return;
  }
  bool baseUnit = platform::IEquals(n, "BaseUnit");
  if (baseUnit || platform::IEquals(n, "CreditCardInfo") || platform::IEquals(n, "CurrencyFormat")) {
    std::string prefix = baseUnit ? "Baseunit" : "";
    for (auto c = e.first_child(); c; c = c.next_sibling()) {
      if (c.type() != pugi::node_element) continue;
      SetColumn(st, row, prefix + c.name(), Storable(c.name(), c.text().get()), false, tableName);
    }
    return;
  }
  if (IsDateElement(n)) {
    SetDate(st, row, n, e.text().get(), tableName);
    return;
  }
  std::string scratch;
  std::string_view v = StorableText(e, scratch);
  if (path == Path::Main) v = platform::Trim(v);
  st.curValue.assign(v);
  if (n == "ListID" && path == Path::Update) {
    SetColumnValue(st, row, "ListID", Variant(std::string(v)), tableName);
    return;
  }
  if (n == "Desc")
    SetColumn(st, row, ColumnName(st, n), v, true, tableName);
  else
    SetColumn(st, row, n == "NiNumber" ? std::string_view("SIN") : n, v, true, tableName);
}

void FillEmptyLongText(const WriterState& st, Recordset& row) {
  if (!st.isMySQL) return;
  for (auto& f : row.Fields()) {
    if (f.Class() != ado::TypeClass::LongText) continue;
    Variant v = f.Value();
    if (v.IsNull() || v.IsEmpty()) f.SetValue(Variant(std::string()));
  }
}

void WriteCustomFieldDefinition(WriterState& st, pugi::xml_node record, Recordset& row) {
  std::string assigned;
  for (auto c = record.first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element) continue;
    std::string_view n = c.name();
    if (n == "AssignToObject") {
      if (!assigned.empty()) assigned += ", ";
      assigned += c.text().get();
      continue;
    }
    SetColumn(st, row, n, ElementText(c), true, "dataextdef");
  }
  if (!assigned.empty()) SetColumn(st, row, "AssignToObject", assigned, false, "dataextdef");
}

}  // namespace Pavimo60::modAccess::detail
