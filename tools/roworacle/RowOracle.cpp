#include "tools/roworacle/RowOracle.h"

#include <algorithm>

#include "platform/ado/Ado.h"
#include "qbsim/QbSim.h"
#include "platform/runtime/Text.h"
#include "platform/xml/Xml.h"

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

std::string Keys(const std::vector<std::string>& keys) {
  std::string out;
  for (const auto& k : keys) out += (out.empty() ? "" : ", ") + k;
  return out;
}

}  // namespace

Expected FromDump(const std::string& dumpXml) {
  pugi::xml_document d;
  auto parsed = xml::Parse(d, dumpXml);
  (void)parsed;
  Expected e;
  auto msgs = d.document_element().first_child();
  for (auto rs : xml::ChildElements(msgs))
    for (auto rec : xml::ChildElements(rs)) Record(e, rec);
  return e;
}

Expected FromCompany(const std::string& companyPath) { return FromDump(QbSim::Dump(companyPath)); }

std::vector<std::string> Compare(const Expected& expected, platform::ado::Connection& db, const Options& o) {
  std::vector<std::string> out;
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
    if (o.skip.count(table)) continue;
    const bool detail = whole.keyColumn == "IDKEY";
    if (!o.loaded.empty() && !o.loaded.count(table) && !detail) continue;
    TableCount want = whole;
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
  return out;
}

}  // namespace roworacle
