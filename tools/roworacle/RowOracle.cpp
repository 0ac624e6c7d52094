#include "tools/roworacle/RowOracle.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>

#include <unistd.h>

#include "platform/ado/Ado.h"
#include "qbsim/QbSim.h"
#include "platform/runtime/Currency.h"
#include "platform/runtime/OleDate.h"
#include "platform/runtime/Text.h"
#include "PavimoDB60/AccessSchema.h"
#include "platform/xml/Xml.h"
#include "qbxml_templates/QbxmlTemplates.h"

namespace roworacle {

namespace xml = platform::xml;

long TableCount::Total() const {
  long n = 0;
  for (const auto& [k, c] : byKey) n += c;
  return n;
}

namespace {

bool EndsWith(std::string_view s, std::string_view t) { return s.size() >= t.size() && s.substr(s.size() - t.size()) == t; }

// The detail table an aggregate of a record of `type` lands in.
std::string DetailTable(std::string name, std::string_view type) {
  if (EndsWith(name, "Ret")) name.resize(name.size() - 3);
  if (name == "ItemSalesTax") name = "ItemSalesTaxGroupLine";
  if (name == "ItemLine" || name == "ExpenseLine") name = "Txn" + name;
  if (name == "ItemGroupLine" && type != "ItemGroup") name = "TxnItemGroupLine";
  return platform::ToLower(name) + "detail";
}

bool IsItemType(std::string_view type) {
  return type.starts_with("Item") && type != "ItemReceipt" && type != "ItemSites";
}

// Aggregates that become rows of a detail table rather than columns of the
// record's row. Items and terms are written through their index, where the
// custom-field aggregate and the fixed-asset sales block are rows too.
bool IsDetail(std::string_view n, bool indexPath) {
  if (n == "TaxLineInfoRet") return indexPath;
  if (n == "DataExtRet") return indexPath;
  if (n == "FixedAssetSalesInfo") return indexPath;
  if (n == "RelatedUnit" || n == "DefaultUnit") return !indexPath;
  return EndsWith(n, "Ret") || EndsWith(n, "Line") || n == "LinkedTxn" || n == "SalesOrPurchase" ||
         n == "SalesAndPurchase" || n == "EmployeePayrollInfo";
}

int ElementCount(pugi::xml_node n) { return int(xml::ChildElements(n).size()); }

// An element of a record as the layouts of both editions describe it (either
// may lack it): what tells how long a text QuickBooks takes there.
class Layout {
 public:
  static Layout Of(std::string_view retName) {
    using QbxmlTemplates::QbxmlTemplate;
    using QbxmlTemplates::TemplateEdition;
    return Layout(QbxmlTemplate::Get(TemplateEdition::US).Record(retName),
                  QbxmlTemplate::Get(TemplateEdition::Canada).Record(retName));
  }
  Layout Child(std::string_view name) const {
    // The UK and Australian editions write a province as County.
    if (name == "County") name = "Province";
    return Layout(us_ ? us_->Child(name) : nullptr, ca_ ? ca_->Child(name) : nullptr);
  }
  // The longest text any edition, desktop or online, takes in the element.
  std::optional<int> Limit() const {
    std::optional<int> out;
    for (const auto* f : {us_, ca_})
      if (auto n = f ? f->WidestLength() : std::nullopt; n && (!out || *n > *out)) out = n;
    return out;
  }

 private:
  Layout(const QbxmlTemplates::LayoutField* us, const QbxmlTemplates::LayoutField* ca) : us_(us), ca_(ca) {}
  const QbxmlTemplates::LayoutField* us_;
  const QbxmlTemplates::LayoutField* ca_;
};

// Whether the database's text `have` is the company file's `want` as a
// column of `columnSize` characters rightly keeps it. Only a text longer than
// QuickBooks itself takes in the element (`limit`) may stand cut: a company
// file can hold one from before the limit, and no column need be wider than
// QuickBooks' own. A column narrower than that lost a part of the user's text.
bool StandsCut(std::string_view want, std::string_view have, long columnSize, std::optional<int> limit) {
  if (columnSize <= 0 || !limit) return false;
  const std::size_t n = platform::Utf8Length(want);
  if (n <= std::size_t(*limit) || n <= std::size_t(columnSize)) return false;
  return platform::Trim(platform::Utf8Left(want, std::size_t(columnSize))) == platform::Trim(have);
}

// A value as a line shows it: a long one by its head and tail and its length.
std::string Shown(const std::string& s) {
  const std::size_t n = platform::Utf8Length(s);
  if (n <= 80) return "\"" + s + "\"";
  return "\"" + platform::Utf8Left(s, 40) + "..." + platform::Utf8Mid(s, n - 30) + "\" (" + std::to_string(n) +
         " characters)";
}

// What the database holds against the company file's text; a text cut short
// is told by both lengths.
std::string Against(const std::string& have, const std::string& want) {
  const std::size_t h = platform::Utf8Length(have), w = platform::Utf8Length(want);
  if (!have.empty() && h < w && want.starts_with(have))
    return "the database holds " + std::to_string(h) + " characters of the company file's " + std::to_string(w) +
           ", cut: " + Shown(want);
  return "the database holds " + Shown(have) + ", the company file " + Shown(want);
}

void Add(Expected& e, const std::string& table, const char* keyColumn, const std::string& key) {
  auto& t = e[table];
  if (t.keyColumn.empty()) t.keyColumn = keyColumn;
  ++t.byKey[key];
}

void Record(Expected& e, pugi::xml_node rec) {
  std::string type(rec.name());
  if (!EndsWith(type, "Ret")) return;
  type.resize(type.size() - 3);
  // Custom-field definitions are rows of their own, known by their names.
  if (type == "DataExtDef") {
    Add(e, "dataextdef", "DataExtName", xml::ChildText(rec, "DataExtName"));
    return;
  }
  std::string listId = xml::ChildText(rec, "ListID"), txnId = xml::ChildText(rec, "TxnID");
  const bool list = !listId.empty();
  const std::string key = list ? listId : txnId;
  if (key.empty()) return;
  const char* keyColumn = list ? "ListID" : "TxnID";
  Add(e, platform::ToLower(type), keyColumn, key);
  const bool item = IsItemType(type);
  const bool terms = type == "StandardTerms" || type == "DateDrivenTerms";
  if (item) Add(e, "items", "ListID", key);
  if (terms) Add(e, "terms", "ListID", key);
  if (type == "Customer" || type == "Vendor" || type == "Employee" || type == "OtherName") Add(e, "entity", "ListID", key);
  if (!list) Add(e, "transaction", "TxnID", key);
  const bool indexPath = item || terms;
  for (auto c : xml::ChildElements(rec)) {
    std::string_view n = c.name();
    if (type == "ItemSalesTaxGroup" && n == "ItemSalesTaxRef") {
      if (!platform::Trim(xml::Text(c)).empty()) Add(e, "itemsalestaxgrouplinedetail", "IDKEY", key);
      continue;
    }
    if (!IsDetail(n, indexPath)) continue;
    const std::string table = DetailTable(std::string(n), type);
    // A custom-field aggregate of the main path begins with its owner and
    // gives no row; only the index path writes custom-field rows.
    Add(e, table, "IDKEY", key);
    const bool group = EndsWith(n, "LineGroupRet") || EndsWith(n, "GroupLineRet") || n == "ItemGroupLineRet";
    for (auto l : xml::ChildElements(c)) {
      std::string_view ln = l.name();
      if (group && type != "ItemGroup" && EndsWith(ln, "LineRet")) Add(e, DetailTable(std::string(ln), type), "IDKEY", key);
      // Payroll blocks of more than one element are rows of their own.
      std::string upper = platform::ToUpper(ln);
      if ((upper == "EARNINGS" || upper == "SICKHOURS" || upper == "VACATIONHOURS") && ElementCount(l) >= 2)
        Add(e, platform::ToLower(ln) + "detail", "IDKEY", key);
    }
  }
}

std::string Keys(const std::vector<std::string>& keys, const char* between = ", ") {
  std::string out;
  for (const auto& k : keys) out += (out.empty() ? "" : between) + k;
  return out;
}

// Every record of a dump, in its order.
template <class F>
void EachRecord(const pugi::xml_document& d, F&& f) {
  for (auto rs : xml::ChildElements(d.document_element().first_child()))
    for (auto rec : xml::ChildElements(rs)) f(rec);
}
template <class F>
void EachRecord(const std::string& dumpXml, F&& f) {
  pugi::xml_document d;
  auto parsed = xml::Parse(d, dumpXml);
  (void)parsed;
  EachRecord(d, f);
}

}  // namespace

Expected FromDump(const std::string& dumpXml) {
  Expected e;
  EachRecord(dumpXml, [&](pugi::xml_node rec) { Record(e, rec); });
  return e;
}

Expected FromCompany(const std::string& companyPath) { return FromDump(QbSim::Dump(companyPath)); }

Edition EditionOf(const std::string& companyPath) {
  const QbSim::HostInfo host = QbSim::GetHost(companyPath);
  const auto versions = host.supportedVersions.empty() ? QbSim::DefaultVersions(host.country) : host.supportedVersions;
  return {host.country, versions.empty() ? std::string() : versions.back()};
}

namespace {

// What the program rightly leaves unfetched from the company's QuickBooks,
// by its edition and the version text it takes: record tables, whose records
// give no row anywhere; tables left out alone (an index or a detail table
// whose keys are other tables' records); and a record table's rows of one
// detail table.
struct Unfetched {
  std::set<std::string> tables;
  std::set<std::string> alone;
  std::set<std::pair<std::string, std::string>> details;  // (record table, detail table)
};

// The record tables whose query came with a later qbXML version than the
// first: a QuickBooks that stops before it cannot be asked for them, and the
// program passes over them there, although its company file keeps such
// records (payments, deposits and stock adjustments, price levels, builds).
struct FetchedFrom {
  const char* table;
  double version;
};
constexpr FetchedFrom kFetchedFrom[] = {
    {"receivepayment", 2.0}, {"deposit", 2.0}, {"billpaymentcheck", 2.0}, {"billpaymentcreditcard", 2.0},
    {"charge", 2.0}, {"dataextdef", 2.0}, {"inventoryadjustment", 2.0},
    {"itemreceipt", 3.0}, {"template", 3.0}, {"payrollitemnonwage", 3.0}, {"salestaxpaymentcheck", 3.0},
    {"pricelevel", 4.0},
    {"arrefundcreditcard", 5.0}, {"buildassembly", 5.0},
    {"billingrate", 6.0}, {"vehicle", 6.0}, {"vehiclemileage", 6.0},
};

Unfetched UnfetchedFrom(const Edition& e) {
  Unfetched out;
  // The index of transactions is the transaction query's, which an edition
  // whose layouts hold none does not answer (those outside the US): their
  // databases have no such table.
  if (!QbSim::EditionKeeps(e.country, "Transaction")) out.alone.insert("transaction");
  if (e.version.empty()) return out;
  const std::string region = platform::ToUpper(e.version.substr(0, 2));
  std::string_view number = e.version;
  while (!number.empty() && platform::IsAsciiAlpha(number.front())) number.remove_prefix(1);
  const double version = platform::ParseDouble(number).value_or(0);
  for (const auto& f : kFetchedFrom)
    if (version < f.version) out.tables.insert(f.table);
  // The main program counts a UK or Australian QuickBooks as one of qbXML
  // 2.0 whatever it lists: it passes over item receipts and templates there.
  if (region == "UK" || region == "OZ" || region == "AU") out.tables.insert({"itemreceipt", "template"});
  // The transaction query came with 4.0.
  if (version < 4.0) out.alone.insert("transaction");
  // Asking for a purchase order's linked transactions needs qbXML 3.0.
  if (version < 3.0) out.details.insert({"purchaseorder", "linkedtxndetail"});
  if (version < 2.0) {
    // Custom fields came with 2.0. A populate asks for no record's links
    // before it, a refresh of the same records for their links: which rows
    // the table holds depends on what was fetched again since.
    out.alone.insert({"dataextdetail", "linkedtxndetail"});
  }
  return out;
}

}  // namespace

namespace {
// The columns of every table of the layout made for the edition (below).
const std::map<std::string, std::set<std::string>>& ColumnsAsMade(const Edition& edition);
}  // namespace

std::vector<std::string> Compare(const Expected& expected, platform::ado::Connection& db, const Options& o) {
  std::vector<std::string> out;
  // The records the program does not fetch from this QuickBooks give no row
  // anywhere (an unfetched index, which names other tables' records, only
  // its own), nor the detail rows it does not ask of the records it fetches.
  const Unfetched unfetched = UnfetchedFrom(o.edition);
  auto keysOf = [&](const std::string& table, std::set<std::string>& into) {
    if (auto it = expected.find(table); it != expected.end())
      for (const auto& [k, n] : it->second.byKey) into.insert(k);
  };
  std::set<std::string> unfetchedKeys;
  for (const auto& t : unfetched.tables) keysOf(t, unfetchedKeys);
  std::map<std::string, std::set<std::string>> unaskedKeys;  // by detail table
  for (const auto& [records, detail] : unfetched.details) keysOf(records, unaskedKeys[detail]);
  // Of a partial load, the keys of the records it loaded.
  std::set<std::string> keys;
  for (const auto& t : o.loaded)
    if (auto it = expected.find(t); it != expected.end())
      for (const auto& [k, n] : it->second.byKey) keys.insert(k);
  // The database's own spelling of each table, by lower-case name (read once).
  std::map<std::string, std::string> present;
  for (const auto& t : db.TableNames()) present.emplace(platform::ToLower(t), t);
  auto dbTable = [&](const std::string& lower) { return present.at(lower); };
  for (const auto& [table, whole] : expected) {
    if (o.skip.count(table) || unfetched.tables.count(table) || unfetched.alone.count(table)) continue;
    const bool detail = whole.keyColumn == "IDKEY";
    if (!o.loaded.empty() && !o.loaded.count(table) && !detail) continue;
    TableCount want = whole;
    const std::set<std::string>& unasked = unaskedKeys[table];
    std::erase_if(want.byKey, [&](const auto& kv) { return unfetchedKeys.count(kv.first) || unasked.count(kv.first); });
    if (!o.loaded.empty() && detail) std::erase_if(want.byKey, [&](const auto& kv) { return !keys.count(kv.first); });
    if (!o.loaded.empty() && detail && want.byKey.empty() && !present.count(table)) continue;
    if (!present.count(table)) {
      if (!o.onlyTablesPresent) out.push_back(table + ": the database has no such table, the company file gives " +
                                              std::to_string(want.Total()) + " rows");
      continue;
    }
    bool hasKey = false;
    for (const auto& c : db.Columns(dbTable(table))) hasKey = hasKey || platform::IEquals(c.name, want.keyColumn);
    if (!hasKey) {
      out.push_back(table + ": the table has no column " + want.keyColumn + " for its " +
                    std::to_string(want.Total()) + " rows");
      continue;
    }
    std::map<std::string, long> have;
    auto rs = platform::ado::Recordset::Create();
    const std::string col = db.QuoteIdentifier(want.keyColumn);
    rs->Open("SELECT " + col + ", count(*) FROM " + db.QuoteIdentifier(dbTable(table)) + " GROUP BY " + col,
             db.shared_from_this());
    for (; !rs->Eof(); rs->MoveNext()) {
      platform::Variant k = rs->Fields().Item(0L).Value();
      std::string key = k.IsNull() ? std::string("<null>") : k.ToString();
      // A detail table shared with records the load was not asked for.
      if (!o.loaded.empty() && detail && !keys.count(key) && whole.byKey.count(key)) continue;
      have[key] = long(rs->Fields().Item(1L).Value().ToLong());
    }
    rs->Close();
    const bool none = o.empty.count(table) > 0;
    std::vector<std::string> wrong;
    long haveTotal = 0, wantTotal = none ? 0 : want.Total();
    for (const auto& [k, n] : have) {
      haveTotal += n;
      auto w = want.byKey.find(k);
      long expectedN = none || w == want.byKey.end() ? 0 : w->second;
      if (n != expectedN && wrong.size() < o.keysNamed) wrong.push_back(k + " " + std::to_string(n) + "/" + std::to_string(expectedN));
    }
    if (!none)
      for (const auto& [k, n] : want.byKey)
        if (!have.count(k) && wrong.size() < o.keysNamed) wrong.push_back(k + " 0/" + std::to_string(n));
    if (haveTotal != wantTotal || !wrong.empty())
      out.push_back(table + ": the database holds " + std::to_string(haveTotal) + " rows, the company file gives " +
                    std::to_string(wantTotal) + (wrong.empty() ? "" : " (key rows/expected: " + Keys(wrong) + ")"));
  }
  // A record or detail table of which the company file gives no row holds
  // none either: rows another company file's load left there are no less a
  // difference for the company file having none of that kind. (The payments
  // waiting for deposit are an answer QuickBooks works out from the
  // payments, which a dump does not list.) A table of another program's is
  // none of the comparison's business.
  const auto& layout = ColumnsAsMade(o.edition);
  for (const auto& [table, spelt] : present) {
    if (expected.count(table) || !layout.count(table) || o.skip.count(table) || unfetched.tables.count(table) ||
        unfetched.alone.count(table) || table == "receivepaymenttodeposit")
      continue;
    std::string keyColumn;
    for (const auto& c : db.Columns(spelt))
      for (const char* k : {"IDKEY", "TxnID", "ListID"})
        if (platform::IEquals(c.name, k) && (keyColumn.empty() || std::string_view(k) == "IDKEY")) keyColumn = k;
    if (keyColumn.empty()) continue;
    const bool detail = keyColumn == "IDKEY";
    if (!o.loaded.empty() && !o.loaded.count(table) && !detail) continue;
    long n = 0;
    std::vector<std::string> wrong;
    auto rs = platform::ado::Recordset::Create();
    const std::string col = db.QuoteIdentifier(keyColumn);
    rs->Open("SELECT " + col + ", count(*) FROM " + db.QuoteIdentifier(spelt) + " GROUP BY " + col,
             db.shared_from_this());
    for (; !rs->Eof(); rs->MoveNext()) {
      platform::Variant k = rs->Fields().Item(0L).Value();
      std::string key = k.IsNull() ? std::string("<null>") : k.ToString();
      // Of a partial load, the rows of the records it loaded alone.
      if (!o.loaded.empty() && detail && !keys.count(key)) continue;
      const long rows = long(rs->Fields().Item(1L).Value().ToLong());
      n += rows;
      if (wrong.size() < o.keysNamed) wrong.push_back(key + " " + std::to_string(rows) + "/0");
    }
    rs->Close();
    if (n > 0)
      out.push_back(table + ": the database holds " + std::to_string(n) +
                    " rows, the company file gives 0 (key rows/expected: " + Keys(wrong) + ")");
  }
  return out;
}

namespace {

bool IsDateName(std::string_view n) {
  return EndsWith(n, "Date") || n == "TimeCreated" || n == "TimeModified";
}

using Row = ExpectedValues::Row;

void Put(Row& row, std::string column, pugi::xml_node e, const Layout& layout) {
  row.values.push_back({std::move(column), xml::Text(e), layout.Limit()});
}

// A reference's ListID and FullName, an address's parts and every leaf, in
// the columns the writer gives them. `line`: a line's children, whose
// references are written child by child.
void Fill(Row& row, pugi::xml_node parent, const Layout& layout, bool main) {
  for (auto c : xml::ChildElements(parent)) {
    std::string n = c.name();
    if (main && (n == "TimeCreated" || n == "TimeModified")) continue;
    const Layout field = layout.Child(n);
    if (EndsWith(n, "Ref")) {
      for (auto r : xml::ChildElements(c)) {
        std::string rn = r.name();
        if (rn == "ListID" || rn == "FullName") Put(row, n + "_" + rn, r, field.Child(rn));
      }
      continue;
    }
    if (main && EndsWith(platform::ToUpper(n), "ADDRESS")) {
      for (auto a : xml::ChildElements(c)) {
        std::string an = a.name();
        Put(row, n + "_" + (an == "County" ? std::string("Province") : an), a, field.Child(an));
      }
      continue;
    }
    if (xml::ChildElements(c).empty()) Put(row, n, c, field);
  }
}

// The company's own custom fields (owner "0") by the kind they are
// assigned to, in the order QuickBooks lists their definitions: the k-th of
// a kind stands in the column CustomFieldk of that kind's rows.
using CustomFieldNames = std::map<std::string, std::vector<std::string>>;

CustomFieldNames CustomFieldsOf(const pugi::xml_document& dump) {
  CustomFieldNames out;
  EachRecord(dump, [&](pugi::xml_node rec) {
    if (std::string_view(rec.name()) != "DataExtDefRet" || xml::ChildText(rec, "OwnerID") != "0") return;
    for (auto a : rec.children("AssignToObject")) out[xml::Text(a)].push_back(xml::ChildText(rec, "DataExtName"));
  });
  return out;
}

// The custom-field values of a record or a line of `kind` ("Customer",
// "Item", ...) in their columns.
void CustomFieldValues(Row& row, pugi::xml_node parent, const CustomFieldNames& names, const std::string& kind) {
  auto it = names.find(kind);
  if (it == names.end()) return;
  for (auto d : parent.children("DataExtRet")) {
    if (xml::ChildText(d, "OwnerID") != "0") continue;
    const std::string name = xml::ChildText(d, "DataExtName");
    if (name == "Other1" || name == "Other2" || (kind != "Item" && name == "Other")) continue;
    auto at = std::find(it->second.begin(), it->second.end(), name);
    if (at == it->second.end() || !d.child("DataExtValue")) continue;
    row.values.push_back({"CustomField" + std::to_string(at - it->second.begin() + 1),
                          xml::ChildText(d, "DataExtValue"), std::nullopt});  // the layouts state no limit
  }
}

void Values(ExpectedValues& e, pugi::xml_node rec, const CustomFieldNames& customFields) {
  std::string type(rec.name());
  if (!EndsWith(type, "Ret")) return;
  type.resize(type.size() - 3);
  if (type == "DataExtDef") return;
  std::string listId = xml::ChildText(rec, "ListID"), txnId = xml::ChildText(rec, "TxnID");
  const std::string key = listId.empty() ? txnId : listId;
  if (key.empty()) return;
  const bool item = IsItemType(type);
  const bool terms = type == "StandardTerms" || type == "DateDrivenTerms";
  const bool indexPath = item || terms;
  Row& row = e.tables[platform::ToLower(type)][key];
  const Layout layout = Layout::Of(rec.name());
  Fill(row, rec, layout, true);
  if (type == "Customer" || type == "Vendor" || type == "Employee") CustomFieldValues(row, rec, customFields, type);
  if (item) CustomFieldValues(row, rec, customFields, "Item");
  if (type == "ItemSalesTaxGroup")
    std::erase_if(row.values, [](const auto& v) { return v.column.starts_with("ItemSalesTaxRef_"); });
  const char* nameElement = "FullName";
  std::string fullName = xml::ChildText(rec, nameElement);
  if (fullName.empty()) fullName = xml::ChildText(rec, nameElement = "Name");
  const char* index = item ? "items" : terms ? "terms"
                      : (type == "Customer" || type == "Vendor" || type == "Employee" || type == "OtherName")
                          ? "entity"
                          : nullptr;
  if (index) {
    // The index row names the table that holds the record's own row: after
    // an item changed its type, its new type's.
    auto& values = e.tables[index][key].values;
    values.push_back({"FullName", fullName, layout.Child(nameElement).Limit()});
    values.push_back({"TableName", platform::ToLower(type), std::nullopt});
  }
  if (indexPath) return;
  // Lines by their own IDs; linked and applied-to transactions by theirs.
  auto line = [&](pugi::xml_node l, const Layout& lineLayout, const std::string& table) {
    std::string id = xml::ChildText(l, "TxnLineID");
    if (id.empty() && (EndsWith(l.name(), "LinkedTxn") || std::string_view(l.name()) == "LinkedTxnRet" ||
                       std::string_view(l.name()) == "AppliedToTxnRet"))
      id = xml::ChildText(l, "TxnID");
    if (id.empty()) return;
    Row& lineRow = e.tables[table][key + "/" + id];
    Fill(lineRow, l, lineLayout, false);
    // A line's custom fields are the item fields.
    if (!xml::ChildText(l, "TxnLineID").empty()) CustomFieldValues(lineRow, l, customFields, "Item");
  };
  for (auto c : xml::ChildElements(rec)) {
    std::string_view n = c.name();
    if (!IsDetail(n, false) || n == "DataExtRet") continue;
    if (!EndsWith(n, "Ret") && n != "LinkedTxn") continue;
    const std::string table = DetailTable(std::string(n), type);
    const Layout lineLayout = layout.Child(n);
    line(c, lineLayout, table);
    const bool group = EndsWith(n, "LineGroupRet") || EndsWith(n, "GroupLineRet");
    if (group)
      for (auto l : xml::ChildElements(c))
        if (EndsWith(l.name(), "LineRet")) line(l, lineLayout.Child(l.name()), DetailTable(l.name(), type));
  }
}

// The database's value in the form the company file writes it, or nothing
// when the two agree in the column's own terms.
std::optional<std::string> Differs(const std::string& want, std::optional<int> limit, const platform::Variant& v,
                                   const platform::ado::ColumnInfo& col, std::string_view element) {
  using platform::VarType;
  const std::string w(platform::Trim(want));
  if (v.IsNull() || v.IsEmpty()) {
    if (w.empty()) return std::nullopt;
    return std::string("<null>");
  }
  switch (v.Type()) {
    case VarType::Bool: {
      const char* have = v.ToBool() ? "true" : "false";
      if (platform::IEquals(w, have) || w == (v.ToBool() ? "1" : "0")) return std::nullopt;
      return std::string(have);
    }
    case VarType::Date: {
      if (w.size() < 10 || w[4] != '-') {
        if ((w.empty() || w == "None") && v.ToDate().Value() == 0) return std::nullopt;
        return v.ToDate().ToIsoDate();
      }
      if (v.ToDate().ToIsoDate() == w.substr(0, 10)) return std::nullopt;
      return v.ToDate().ToIsoDate();
    }
    case VarType::Int16: case VarType::Int32: case VarType::Single: case VarType::Double: case VarType::Currency: {
      auto want = platform::Currency::Parse(w);
      std::optional<platform::Currency> have;
      try {
        have = v.Type() == VarType::Currency ? v.ToCurrency() : platform::Currency::FromDouble(v.ToDouble());
      } catch (...) {
      }
      if (want && have && *want == *have) return std::nullopt;
      if (!want && w.empty() && have && *have == platform::Currency()) return std::nullopt;
      return have ? have->ToText() : v.ToString();
    }
    default:
      break;
  }
  std::string have(platform::Trim(v.ToString()));
  if (have == w) return std::nullopt;
  // qbXML's booleans are true and false, or 1 and 0.
  if ((w == "1" && have == "true") || (w == "0" && have == "false")) return std::nullopt;
  // A secret (a card or identity number) stands masked, letter for letter.
  if (have.size() == w.size() && have.find('x') != std::string::npos) {
    bool masked = true;
    for (std::size_t i = 0; i < w.size() && masked; ++i) masked = have[i] == w[i] || have[i] == 'x';
    if (masked) return std::nullopt;
  }
  // Dates written into text columns keep the writer's own form.
  if (IsDateName(element)) return std::nullopt;
  if (StandsCut(w, have, col.definedSize, limit)) return std::nullopt;
  return have;
}

}  // namespace

ExpectedValues ValuesFromDump(const std::string& dumpXml) {
  ExpectedValues e;
  pugi::xml_document d;
  auto parsed = xml::Parse(d, dumpXml);
  (void)parsed;
  // The definitions first: the dump may list them after their owners.
  const CustomFieldNames customFields = CustomFieldsOf(d);
  EachRecord(d, [&](pugi::xml_node rec) { Values(e, rec, customFields); });
  return e;
}

namespace {

// The layout database creation makes for a company of `edition`: the
// Canadian one (provinces, two tax totals, identity numbers) for a
// QuickBooks that speaks a CA, UK or Australian qbXML, the US one otherwise.
bool MadeCanadian(const Edition& edition) {
  std::string head = platform::ToUpper(edition.version.substr(0, 2));
  if (edition.version.empty()) return !platform::IEquals(edition.country, "US");
  return head == "CA" || head == "UK" || head == "OZ" || head == "AU";
}

// The columns of every table of that layout (lower case).
const std::map<std::string, std::set<std::string>>& ColumnsAsMade(const Edition& edition) {
  static std::mutex m;
  static std::map<bool, std::map<std::string, std::set<std::string>>> layouts;
  const bool canadian = MadeCanadian(edition);
  std::lock_guard lock(m);
  if (auto l = layouts.find(canadian); l != layouts.end()) return l->second;
  auto& columns = layouts[canadian];
  const int id = PavimoDB60::TemplateDatabaseId(canadian ? PavimoDB60::CanadianVersion : PavimoDB60::USVersion);
  const auto bytes = PavimoDB60::TemplateDatabaseBytes(id);
  const auto path = std::filesystem::temp_directory_path() /
                    ("roworacle-template-" + std::to_string(::getpid()) + "-" + std::to_string(id) + ".mdb");
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
  {
    auto c = platform::ado::Connection::Create();
    c->Open("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + platform::ado::QuoteConnectionValue(path.string()));
    for (const auto& t : c->TableNames())
      for (const auto& col : c->Columns(t)) columns[platform::ToLower(t)].insert(platform::ToLower(col.name));
    c->Close();
  }
  std::error_code ec;
  std::filesystem::remove(path, ec);
  return columns;
}

}  // namespace

std::vector<std::string> CompareValues(const ExpectedValues& expected, platform::ado::Connection& db,
                                       const Options& o) {
  std::vector<std::string> out;
  std::map<std::string, std::string> present;
  for (const auto& t : db.TableNames()) present.emplace(platform::ToLower(t), t);
  // Where the program takes no custom fields, it gives their columns no value.
  const Unfetched unfetched = UnfetchedFrom(o.edition);
  const bool customFields = !unfetched.tables.count("dataextdef");
  for (const auto& [table, rows] : expected.tables) {
    if (o.skip.count(table) || o.empty.count(table) || !present.count(table)) continue;
    if (unfetched.tables.count(table) || unfetched.alone.count(table)) continue;
    if (!o.loaded.empty() && !o.loaded.count(table)) continue;
    auto rs = platform::ado::Recordset::Create();
    rs->Open("SELECT * FROM " + db.QuoteIdentifier(present.at(table)), db.shared_from_this());
    auto& fields = rs->Fields();
    // Columns by lower-case name; the MySQL kind writes Desc as Description.
    std::map<std::string, long> at;
    for (long i = 0; i < fields.Count(); ++i) at.emplace(platform::ToLower(fields.Item(i).Name()), i);
    if (!at.count("desc") && at.count("description")) at["desc"] = at["description"];
    auto column = [&](const char* n) { auto it = at.find(n); return it == at.end() ? -1L : it->second; };
    const long idKey = column("idkey"), lineId = column("txnlineid"), txnId = column("txnid"),
               listId = column("listid");
    const bool detail = idKey >= 0;
    if ((detail && lineId < 0 && txnId < 0) || (!detail && txnId < 0 && listId < 0)) continue;
    std::vector<platform::ado::ColumnInfo> infos;
    for (long i = 0; i < fields.Count(); ++i) {
      platform::ado::ColumnInfo c;
      c.name = fields.Item(i).Name();
      c.definedSize = fields.Item(i).DefinedSize();
      infos.push_back(c);
    }
    std::map<std::string, std::vector<platform::Variant>> have;
    for (; !rs->Eof(); rs->MoveNext()) {
      auto text = [&](long i) { return i < 0 ? std::string() : fields.Item(i).Value().ToString(); };
      std::string key;
      if (detail) {
        std::string id = text(lineId);
        if (id.empty()) id = text(txnId);
        key = text(idKey) + "/" + id;
      } else {
        key = text(txnId);
        if (key.empty()) key = text(listId);
      }
      std::vector<platform::Variant> row;
      for (long i = 0; i < fields.Count(); ++i) row.push_back(fields.Item(i).Value());
      have.emplace(std::move(key), std::move(row));
    }
    rs->Close();
    std::size_t wrong = 0;
    // A column the table lacks holds none of the values the company gives for it.
    std::map<std::string, long> lacking;
    for (const auto& [key, want] : rows) {
      auto h = have.find(key);
      if (h == have.end()) continue;
      for (const auto& [col, text, limit] : want.values) {
        auto c = at.find(platform::ToLower(col));
        if (!customFields && col.starts_with("CustomField")) continue;
        if (c == at.end()) {
          if (o.columnsAsMade && !platform::Trim(text).empty()) {
            const auto& made = ColumnsAsMade(o.edition);
            auto t = made.find(table);
            std::string lower = platform::ToLower(col);
            if (lower == "desc" && t != made.end() && !t->second.count(lower)) lower = "description";
            if (t != made.end() && t->second.count(lower)) ++lacking[col];
          }
          continue;
        }
        auto d = Differs(text, limit, h->second[std::size_t(c->second)], infos[std::size_t(c->second)], col);
        if (!d) continue;
        if (wrong++ < o.keysNamed)
          out.push_back(table + " " + key + " " + col + ": " + Against(*d, std::string(platform::Trim(text))));
      }
    }
    if (wrong > o.keysNamed)
      out.push_back(table + ": " + std::to_string(wrong - o.keysNamed) + " more values differ");
    for (const auto& [col, count] : lacking)
      out.push_back(table + ": the table has no column " + col + " for the " + std::to_string(count) +
                    " values the company file gives it");
  }
  return out;
}

ExpectedNames NamesFromDump(const std::string& dumpXml) {
  ExpectedNames out;
  EachRecord(dumpXml, [&](pugi::xml_node rec) {
    std::string id = xml::ChildText(rec, "ListID");
    if (id.empty()) return;
    ListName n;
    n.fullName = xml::ChildText(rec, "FullName");
    n.name = n.fullName;
    const char* element = "FullName";
    for (const char* e : {"Name", "Initial"})
      if (n.name.empty()) n.name = xml::ChildText(rec, element = e);
    n.limit = Layout::Of(rec.name()).Child(element).Limit();
    if (auto s = platform::ParseInt(platform::Trim(xml::ChildText(rec, "Sublevel"))); s && rec.child("Sublevel"))
      n.sublevel = int(*s);
    out[id] = std::move(n);
  });
  return out;
}

ExpectedNames NamesFromCompany(const std::string& companyPath) { return NamesFromDump(QbSim::Dump(companyPath)); }

namespace {

// The quote look-alikes a record's own row holds as apostrophes.
std::string AsRowText(const std::string& text) {
  std::u32string cps = platform::Utf8Decode(text);
  for (auto& c : cps)
    if (c == 0x90 || c == 0x2018 || c == 0xB4) c = U'\'';
  return platform::Utf8Encode(cps);
}

std::string Value(const platform::Variant& v) { return v.IsNull() || v.IsEmpty() ? std::string() : v.ToString(); }

}  // namespace

std::vector<std::string> CompareNames(const ExpectedNames& expected, platform::ado::Connection& db,
                                      const Options& o) {
  std::vector<std::string> out;
  auto names = db.TableNames();
  std::sort(names.begin(), names.end());
  for (const auto& table : names) {
    std::string lower = platform::ToLower(table);
    if (o.skip.count(lower) || lower == "history" || lower == "error_table" || lower == "userconfig") continue;
    std::map<std::string, long, platform::ILess> columns;
    for (const auto& c : db.Columns(table)) columns.emplace(c.name, c.cls == platform::ado::TypeClass::Text ? c.definedSize : 0);
    const bool index = lower == "entity" || lower == "items" || lower == "terms";
    // (id column, name column, what the name must be, compared as a row's own text)
    struct Check {
      std::string id, name;
      bool own;
    };
    std::vector<Check> checks;
    for (const auto& [c, size] : columns)
      if (c.size() > 7 && platform::IEndsWith(c, "_ListID") && columns.count(c.substr(0, c.size() - 7) + "_FullName"))
        checks.push_back({c, c.substr(0, c.size() - 7) + "_FullName", false});
    if (columns.count("ListID") && columns.count("FullName")) checks.push_back({"ListID", "FullName", true});
    for (const auto& ch : checks) {
      const long size = columns.at(ch.name);
      auto rs = platform::ado::Recordset::Create();
      std::string sql = "SELECT " + db.QuoteIdentifier(ch.id) + ", " + db.QuoteIdentifier(ch.name);
      const bool level = ch.own && columns.count("Sublevel");
      if (level) sql += ", " + db.QuoteIdentifier("Sublevel");
      rs->Open(sql + " FROM " + db.QuoteIdentifier(table), db.shared_from_this());
      std::vector<std::string> wrong;
      long bad = 0;
      for (; !rs->Eof(); rs->MoveNext()) {
        auto it = expected.find(Value(rs->Fields().Item(0L).Value()));
        if (it == expected.end()) continue;  // no list record's ID (a transaction, a deleted record)
        const ListName& n = it->second;
        std::string want = ch.own ? n.fullName : n.name;
        if (ch.own && want.empty()) continue;  // a record without a full name of its own
        if (ch.own && !index) want = AsRowText(want);
        want = std::string(platform::Trim(want));
        const std::string have(platform::Trim(Value(rs->Fields().Item(1L).Value())));
        std::string problem;
        if (have != want && !StandsCut(want, have, size, n.limit)) problem = Against(have, want);
        if (level && n.sublevel) {
          auto l = platform::ParseInt(Value(rs->Fields().Item(2L).Value()));
          if (!l || int(*l) != *n.sublevel)
            problem += (problem.empty() ? "" : "; ") + std::string("level ") + Value(rs->Fields().Item(2L).Value()) +
                       " for " + std::to_string(*n.sublevel);
        }
        if (problem.empty()) continue;
        ++bad;
        if (wrong.size() < o.keysNamed) wrong.push_back(it->first + ": " + problem);
      }
      rs->Close();
      if (bad)
        out.push_back(lower + "." + ch.name + ": " + std::to_string(bad) + " rows name a list record otherwise than the company file (" +
                      Keys(wrong, "; ") + ")");
    }
  }
  return out;
}

}  // namespace roworacle
