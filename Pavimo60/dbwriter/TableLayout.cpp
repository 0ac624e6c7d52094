#include "Pavimo60/dbwriter/TableLayout.h"

#include <algorithm>
#include <deque>
#include <map>

#include "Pavimo60/dbwriter/SchemaDialect.h"
#include "Pavimo60/dbwriter/WriterState.h"
#include "platform/runtime/Text.h"
#include "qbxml_templates/QbxmlTemplates.h"

namespace Pavimo60::modAccess::detail {

namespace {

struct TableInfo {
  std::string response;
  std::string key;
  std::vector<std::string> details;
  // Those every edition that has the table gives it: a database of either
  // holding the table holds these.
  std::vector<std::string> everyEdition;
  int editions = 0;
};

struct Layout {
  std::map<std::string, TableInfo> tables;
  std::map<std::string, std::vector<std::string>> owners;
};

void AddDetail(Layout& l, TableInfo& info, const std::string& table, std::string detail) {
  for (auto& d : info.details)
    if (d == detail) return;
  info.details.push_back(detail);
  auto& o = l.owners[detail];
  for (auto& t : o)
    if (t == table) return;
  o.push_back(table);
}

// Both editions: a name only one of them has simply finds no table elsewhere.
const Layout& TheLayout() {
  static const Layout layout = [] {
    using namespace QbxmlTemplates;
    Layout l;
    for (auto edition : {TemplateEdition::US, TemplateEdition::Canada}) {
      const auto& tmpl = QbxmlTemplate::Get(edition);
      std::map<std::string, std::vector<std::string>> ofEdition;
      for (const auto& r : tmpl.Responses()) {
        if (ResponseGivesNoTable(r) || r.records.empty()) continue;
        const auto& rec = r.records.front();
        if (rec.name.size() <= 3) continue;
        std::string table = platform::ToLower(rec.name.substr(0, rec.name.size() - 3));
        auto [it, fresh] = l.tables.try_emplace(table);
        auto& info = it->second;
        if (fresh) {
          info.response = r.name;
          if (!rec.children.empty() && (rec.children.front().name == "ListID" || rec.children.front().name == "TxnID"))
            info.key = rec.children.front().name;
        }
        for (const auto& f : rec.children) {
          // The writer's own rule for the children it writes as detail rows:
          // a sales order's or an item receipt's LinkedTxn carries no "Ret",
          // and its rows left out here would outlive every reload and
          // refresh of the record, one more copy each time.
          if (ClassifyField(f) != FieldKind::LineRecord && !IsDetailAggregate(f.name, Path::Main)) continue;
          std::string detail = platform::ToLower(DetailBaseFor(r.name, f.name, table)) + "detail";
          AddDetail(l, info, table, detail);
          ofEdition[table].push_back(detail);
          if (detail == "employeepayrollinfodetail")
            for (const auto& sub : f.children)
              if (ClassifyField(sub) == FieldKind::LineRecord) {
                std::string nested = platform::ToLower(sub.name.substr(0, sub.name.size() - 3)) + "detail";
                AddDetail(l, info, table, nested);
                ofEdition[table].push_back(nested);
              }
        }
      }
      for (auto& [table, details] : ofEdition) {
        auto& info = l.tables[table];
        if (info.editions++ == 0) {
          info.everyEdition = details;
        } else {
          std::erase_if(info.everyEdition, [&](const std::string& d) {
            return std::find(details.begin(), details.end(), d) == details.end();
          });
        }
      }
    }
    return l;
  }();
  return layout;
}

}  // namespace

// What was read of a connection's tables: their names, the detail tables
// of each and each one's columns, kept while the connection is the same and
// no table changed (Connection::SchemaGeneration). One for each connection
// the thread writes through: a populate's tables go through the loader's
// connection or the database library's, one table the one and the next the
// other, and each would read everything again. Made when the thread first
// looks, ended with its session.
//
// What it hands out are references, which callers keep while they call on
// (a walk of a table's detail tables asks whether others exist). The
// generation is the process's: another thread's change of any table makes
// the next look read everything again, in the middle of such a walk. So an
// entry is never changed once read: a new one takes its place, and the last
// few replaced stay alive, so a reference taken before stays good.
struct TablesRead {
  struct Entry {
    std::weak_ptr<Connection> conn;
    std::uint64_t generation = 0;
    std::set<std::string> tables;
    std::map<std::string, std::vector<std::string>> details;
    std::map<std::string, std::vector<platform::ado::ColumnInfo>> columns;
  };
  std::map<const Connection*, std::unique_ptr<Entry>> byConnection;
  static constexpr std::size_t kReplacedKept = 8;
  std::deque<std::unique_ptr<Entry>> replaced;
};

namespace {

// The connection's entry, read again when it is another connection's (one
// gone, whose address a new one took) or a table changed since.
TablesRead::Entry& TablesReadOf(WriterState& st, platform::ado::Connection& conn) {
  if (!st.tablesRead) st.tablesRead = std::make_shared<TablesRead>();
  auto& read = *st.tablesRead;
  auto& all = read.byConnection;
  auto generation = platform::ado::Connection::SchemaGeneration();
  auto& slot = all[&conn];
  if (!slot || slot->conn.lock().get() != &conn || slot->generation != generation) {
    auto fresh = std::make_unique<TablesRead::Entry>();
    for (auto& t : conn.TableNames()) fresh->tables.insert(platform::ToLower(t));
    fresh->conn = conn.shared_from_this();
    fresh->generation = generation;
    if (slot) read.replaced.push_back(std::move(slot));
    if (read.replaced.size() > TablesRead::kReplacedKept) read.replaced.pop_front();
    slot = std::move(fresh);
    for (auto it = all.begin(); it != all.end();) {
      if (it->second != slot && (!it->second || it->second->conn.expired())) {
        if (it->second) read.replaced.push_back(std::move(it->second));
        it = all.erase(it);
      } else {
        ++it;
      }
    }
    while (read.replaced.size() > TablesRead::kReplacedKept) read.replaced.pop_front();
  }
  return *slot;
}

}  // namespace

const std::set<std::string>& TablesOf(WriterState& st, platform::ado::Connection& conn) { return TablesReadOf(st, conn).tables; }

const std::vector<std::string>& DetailTablesOf(WriterState& st, platform::ado::Connection& conn, const std::string& table) {
  auto& r = TablesReadOf(st, conn);
  auto it = r.details.find(table);
  if (it != r.details.end()) return it->second;
  std::vector<std::string> out;
  const auto& l = TheLayout();
  auto t = l.tables.find(table == "[check]" || table == "`check`" ? "check" : table);
  if (t != l.tables.end())
    for (auto& d : t->second.details)
      if (r.tables.count(d)) out.push_back(d);
  return r.details.emplace(table, std::move(out)).first->second;
}

const std::vector<platform::ado::ColumnInfo>& ColumnsOf(WriterState& st, platform::ado::Connection& conn, const std::string& table) {
  auto& r = TablesReadOf(st, conn);
  auto it = r.columns.find(table);
  if (it != r.columns.end()) return it->second;
  return r.columns.emplace(table, conn.Columns(table)).first->second;
}

const std::vector<std::string>& DetailsEveryEditionGives(std::string_view table) {
  static const std::vector<std::string> none;
  const auto& l = TheLayout();
  auto it = l.tables.find(std::string(table == "[check]" || table == "`check`" ? "check" : table));
  return it == l.tables.end() ? none : it->second.everyEdition;
}

bool IsSharedDetail(std::string_view detailTable) {
  const auto& l = TheLayout();
  auto it = l.owners.find(std::string(detailTable));
  return it != l.owners.end() && it->second.size() > 1;
}

bool IsLayoutTable(std::string_view table) {
  const auto& l = TheLayout();
  std::string t(table);
  return l.tables.count(t) > 0 || l.owners.count(t) > 0;
}

std::vector<std::string> OwnersOfDetail(std::string_view detailTable) {
  const auto& l = TheLayout();
  auto it = l.owners.find(std::string(detailTable));
  return it == l.owners.end() ? std::vector<std::string>{} : it->second;
}

bool IsDateElement(std::string_view n) {
  return n == "TimeCreated" || n == "TimeModified" || n == "DueDate" || n == "TxnDate" || n == "ShipDate" ||
         n == "SuggestedDiscountDate" || n == "BirthDate" || n == "HiredDate" || n.ends_with("Date");
}

bool IsDetailAggregate(std::string_view n, Path path) {
  if (n.ends_with("Ret") || n.ends_with("Line")) return true;
  if (n == "SalesOrPurchase" || n == "SalesAndPurchase" || n == "LinkedTxn" || n == "EmployeePayrollInfo" ||
      n == "FixedAssetSalesInfo")
    return true;
  if (path != Path::Index && (n == "RelatedUnit" || n == "DefaultUnit")) return true;
  return false;
}

std::string DetailBaseFor(std::string_view responseName, std::string_view agg, std::string_view tableName) {
  std::string ret(agg);
  if (!ret.ends_with("Ret")) ret += "Ret";
  std::string response(responseName);
  if (platform::ToLower(tableName) == "itemgroup") response = "ItemGroupQueryRs";
  return QbxmlTemplates::DetailTableBase(response, ret);
}

std::string ShortenOracleName(const WriterState& st, std::string_view name, std::size_t maxLength) {
  // The schema's own rule (a reference keeps room for its "_FullName"
  // column), so the writer names exactly the columns that database creation made.
  auto max = std::int16_t(maxLength > 0x7fff ? 0x7fff : maxLength);
  return PavimoDB60::ShortenColumnName(st.dialect->kind, name, max);
}

std::string KeyColumnOf(std::string_view table) {
  const auto& l = TheLayout();
  auto it = l.tables.find(platform::ToLower(table));
  return it == l.tables.end() ? std::string() : it->second.key;
}

std::string ResponseNameOf(std::string_view table) {
  const auto& l = TheLayout();
  auto it = l.tables.find(platform::ToLower(table));
  return it == l.tables.end() ? std::string() : it->second.response;
}

}  // namespace Pavimo60::modAccess::detail
