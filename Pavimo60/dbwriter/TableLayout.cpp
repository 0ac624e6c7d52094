#include "Pavimo60/dbwriter/TableLayout.h"

#include <algorithm>
#include <array>
#include <deque>
#include <map>
#include <mutex>

#include "Pavimo60/dbwriter/SchemaDialect.h"
#include "Pavimo60/dbwriter/WriterState.h"
#include "Pavimo60/dbwriter/modAccess.h"
#include "platform/runtime/Text.h"
#include "qbxml_templates/QbxmlTemplates.h"

namespace Pavimo60::modAccess {

namespace {
std::mutex g_madeMu;
std::function<const MadeColumnNames*(std::int32_t)> g_madeSource;
}  // namespace

void SetMadeColumnsSource(std::function<const MadeColumnNames*(std::int32_t kind)> source) {
  std::lock_guard<std::mutex> lock(g_madeMu);
  g_madeSource = std::move(source);
}

}  // namespace Pavimo60::modAccess

namespace Pavimo60::modAccess::detail {

std::string IndexTableFor(std::string_view type);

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

// A leaf element of a table's records or lines, whose column database
// creation types by its placeholder.
struct Leaf {
  const QbxmlTemplates::LayoutField* field;
  PavimoDB60::LeafRole role;
};

struct Layout {
  std::map<std::string, TableInfo> tables;
  std::map<std::string, std::vector<std::string>> owners;
  std::map<std::string, std::vector<Leaf>> leaves;  // by table, both editions' in turn
};

// A leaf as database creation makes its column: no children, and no
// reference or line record (which give columns of their own kinds).
bool IsLeaf(const QbxmlTemplates::LayoutField& f) {
  return !f.name.empty() && f.children.empty() && !f.name.ends_with("Ref") && !f.name.ends_with("Ret");
}

void AddLeaves(Layout& l, const std::string& table, const QbxmlTemplates::LayoutField& parent,
               PavimoDB60::LeafRole role) {
  auto& leaves = l.leaves[table];
  for (const auto& c : parent.children)
    if (IsLeaf(c)) leaves.push_back({&c, role});
}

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
        for (const auto& f : rec.children)
          if (ClassifyField(f) == FieldKind::Plain && IsLeaf(f))
            l.leaves[table].push_back({&f, PavimoDB60::LeafRole::Record});
        for (const auto& f : rec.children) {
          // The writer's own rule for the children it writes as detail rows:
          // a sales order's or an item receipt's LinkedTxn carries no "Ret",
          // and its rows left out here would outlive every reload and
          // refresh of the record, one more copy each time.
          if (ClassifyField(f) != FieldKind::LineRecord && !IsDetailAggregate(f.name, Path::Main)) continue;
          std::string detail = platform::ToLower(DetailBaseFor(r.name, f.name, table)) + "detail";
          AddDetail(l, info, table, detail);
          ofEdition[table].push_back(detail);
          AddLeaves(l, detail, f, PavimoDB60::LeafRole::Line);
          if (detail == "employeepayrollinfodetail")
            for (const auto& sub : f.children)
              if (ClassifyField(sub) == FieldKind::LineRecord) {
                std::string nested = platform::ToLower(sub.name.substr(0, sub.name.size() - 3)) + "detail";
                AddDetail(l, info, table, nested);
                ofEdition[table].push_back(nested);
                AddLeaves(l, nested, sub, PavimoDB60::LeafRole::NestedLine);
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

namespace {

// What database creation makes of a column, by table and lower-case column,
// on one kind: its type, or none where the editions make it of different
// kinds of type.
using MadeColumns = std::map<std::string, std::map<std::string, std::optional<std::string>>>;

// A declared type as the access layer reads it ("[bit] " is SQL Server's bit).
platform::ado::ColumnInfo MadeInfo(std::string_view type) {
  return platform::ado::ColumnFromDeclaredType("", PavimoDB60::FieldName(platform::Trim(type)));
}

MadeColumns BuildMadeColumns(const PavimoDB60::SchemaDialect& d) {
  using PavimoDB60::LeafRole;
  MadeColumns out;
  for (const auto& [table, leaves] : TheLayout().leaves) {
    std::string name = table;
    // Oracle's detail tables are named shorter, as the creator names them.
    if (d.identifierLimit && name.ends_with("detail"))
      name = platform::ToLower(
                 PavimoDB60::ShortenName(d, name.substr(0, name.size() - 6), PavimoDB60::kDetailBaseLimit)) +
             "detail";
    auto& columns = out[name];
    for (const Leaf& leaf : leaves) {
      const auto& f = *leaf.field;
      std::string column = PavimoDB60::FieldName(leaf.role == LeafRole::Record
                                                     ? PavimoDB60::MainColumnName(d, f.name)
                                                     : PavimoDB60::DetailColumnName(d, f.name));
      std::string type = PavimoDB60::LeafColumnType(d, f.name, f.placeholder, leaf.role);
      if (leaf.role == LeafRole::Record && platform::IEquals(f.name, "Notes")) type = d.notesType;
      else if (type == d.textType && d.kind != PavimoDB60::Access2000)
        type = PavimoDB60::TextTypeFor(d, std::size_t(f.WidestLength().value_or(0)));
      auto [it, fresh] = columns.try_emplace(platform::ToLower(column), type);
      if (fresh || !it->second) continue;
      const auto was = MadeInfo(*it->second), now = MadeInfo(type);
      if (was.cls != now.cls || was.scale != now.scale || was.type != now.type) it->second.reset();
    }
  }
  return out;
}

const MadeColumns& MadeColumnsOf(const PavimoDB60::SchemaDialect& d) {
  static const std::array<MadeColumns, 4> all = [] {
    std::array<MadeColumns, 4> a;
    for (int k = 0; k < 4; ++k)
      a[std::size_t(k)] = BuildMadeColumns(PavimoDB60::DialectFor(PavimoDB60::DatabaseType(k)));
    return a;
  }();
  return all[std::size_t(PavimoDB60::DialectFor(d.kind).kind)];
}

// A table's plain lower-case name: the reserved forms without their quotes.
std::string PlainTable(std::string_view table) { return platform::ToLower(PavimoDB60::FieldName(table)); }

enum class Made { Known, Other, Differs };
// What creation makes of a column the layout knows; Other for a column it
// makes no leaf of (or a table outside the layout).
Made MadeOf(const std::map<std::string, std::optional<std::string>>& columns, std::string_view column,
            std::string& type) {
  auto it = columns.find(platform::ToLower(column));
  if (it == columns.end()) return Made::Other;
  if (!it->second) return Made::Differs;
  type = *it->second;
  return Made::Known;
}

}  // namespace

const std::set<std::string>* ColumnsCreationMakes(const PavimoDB60::SchemaDialect& d, std::string_view table) {
  std::function<const MadeColumnNames*(std::int32_t)> source;
  {
    std::lock_guard<std::mutex> lock(g_madeMu);
    source = g_madeSource;
  }
  const MadeColumnNames* made = source ? source(d.kind) : nullptr;
  if (!made) return nullptr;
  auto t = made->find(PlainTable(table));
  return t == made->end() ? nullptr : &t->second;
}

bool MadeByCreation(const std::set<std::string>* made, std::string_view column) {
  return made && made->count(platform::ToLower(column)) > 0;
}

std::optional<std::string> MadeColumnType(const PavimoDB60::SchemaDialect& d, std::string_view table,
                                          std::string_view column) {
  const auto& made = MadeColumnsOf(d);
  auto t = made.find(PlainTable(table));
  if (t == made.end()) return std::nullopt;
  std::string type;
  switch (MadeOf(t->second, column, type)) {
    case Made::Known: return type;
    case Made::Other: return std::string(d.textType);
    case Made::Differs: break;
  }
  return std::nullopt;
}

namespace {

// What a column of the table does with the values its made type takes,
// where that is not what the made column does. A date element the writer
// turns into a date goes into a date column alike, whatever the layout made.
struct Changed {
  ChangedColumn column;
  bool changes;
};
std::optional<Changed> ChangeOf(const platform::ado::ColumnInfo& have, const std::string& made) {
  if (have.cls == platform::ado::TypeClass::Date && IsDateElement(have.name)) return std::nullopt;
  platform::ado::TypeChange change = platform::ado::TypeChangeOf(have, MadeInfo(made));
  if (change.why.empty()) return std::nullopt;
  return Changed{{have.name, have.declaredType.empty() ? std::string("of another type") : have.declaredType,
                  PavimoDB60::FieldName(platform::Trim(made)), std::move(change.why)},
                 change.changes};
}

// The table's columns the layout types that differ from what it makes:
// those that would store values changed, and those that keep them as texts.
void ChangesOf(const PavimoDB60::SchemaDialect& d, std::string_view table,
               const std::vector<platform::ado::ColumnInfo>& have, ChangedColumns& changing, ChangedColumns& texts) {
  const auto& made = MadeColumnsOf(d);
  auto t = made.find(PlainTable(table));
  if (t == made.end()) return;
  for (const auto& c : have) {
    std::string type;
    if (MadeOf(t->second, c.name, type) != Made::Known) continue;
    if (auto changed = ChangeOf(c, type))
      (changed->changes ? changing : texts).columns.push_back(std::move(changed->column));
  }
}

// The tables a call of the table may write, as the database names them: the
// table, its detail tables, the member tables of an index table that writes
// their rows and theirs; with `indexAndHistory` the index table of its
// records and the history too.
std::vector<std::string> WriteScope(WriterState& st, Connection& conn, const std::string& table,
                                    bool indexAndHistory) {
  const std::string plain = PlainTable(table);
  std::vector<std::string> scope;
  auto add = [&](const std::string& t) {
    if (std::find(scope.begin(), scope.end(), t) == scope.end()) scope.push_back(t);
  };
  add(plain);
  for (const auto& d : DetailTablesOf(st, conn, plain)) add(d);
  if (IsIndexTable(plain)) {
    if (IndexWritesTypeRows(plain))
      for (const auto& m : IndexedTablesOf(plain)) {
        add(m);
        for (const auto& d : DetailTablesOf(st, conn, m)) add(d);
      }
  } else if (std::string index = IndexTableFor(plain); indexAndHistory && !index.empty()) {
    add(index);
  }
  if (indexAndHistory) add("history");
  const auto& tables = TablesOf(st, conn);
  std::erase_if(scope, [&](const std::string& t) { return !tables.count(t); });
  return scope;
}

// The kinds whose column types are read as tried here: SQLite's declared
// types and MySQL's catalogue. The other kinds' drivers are untried: one that
// describes a column the program made as another type would fail a table
// for nothing.
bool ChecksTypes(const PavimoDB60::SchemaDialect& d) {
  return d.kind == PavimoDB60::Access2000 || d.kind == PavimoDB60::MySQL;
}

}  // namespace

void CheckTablesKeepValues(WriterState& st, Connection& conn, const std::string& table) {
  if (!ChecksTypes(*st.dialect)) return;
  std::vector<ChangedColumns> changing;
  std::vector<NeedingColumns> needing;
  const std::vector<std::string> typed = WriteScope(st, conn, table, false);
  // Every table the call puts rows into, the index table and the history
  // too: a column there that must be given a value refuses each row.
  for (const auto& t : WriteScope(st, conn, table, true)) {
    // Read without opening the table: a refresh that writes nothing to a
    // table another program holds must not wait for it. A table gone since
    // the tables were read has no columns here; the write that needs it says so.
    const auto columns = conn.CatalogueColumns(TableInDatabase(st, t));
    // A column the program makes is named in every row it writes: made NOT
    // NULL (a primary key on ListID), it takes every record that has a value
    // for it, and the database itself refuses a record without one.
    const std::set<std::string>* creation = ColumnsCreationMakes(*st.dialect, t);
    NeedingColumns needs{t, {}};
    for (const auto& c : columns)
      if (c.needsValue && !MadeByCreation(creation, c.name)) needs.columns.emplace_back(c.name, c.catalogueType);
    if (!needs.columns.empty()) needing.push_back(std::move(needs));
    if (std::find(typed.begin(), typed.end(), t) == typed.end()) continue;
    ChangedColumns changes{t, {}}, texts{t, {}};
    ChangesOf(*st.dialect, t, columns, changes, texts);
    if (!changes.columns.empty()) changing.push_back(std::move(changes));
    if (!texts.columns.empty()) NoteTextColumns(st.dialect->kind, texts);
  }
  if (changing.empty() && needing.empty()) return;
  std::string words;
  if (!changing.empty()) words = ColumnTypesNote(st.dialect->kind, changing);
  if (!needing.empty()) words += (words.empty() ? "" : " ") + NeedsValueNote(st.dialect->kind, needing);
  platform::Raise(kErrColumnType, "Pavimo:ModAccess", words);
}

void CheckColumnKeepsValues(WriterState& st, std::string_view table, const RowInserter& row, int column) {
  const PavimoDB60::SchemaDialect& d = *st.dialect;
  if (!ChecksTypes(d)) return;
  const auto made = MadeColumnType(d, table, row.Column(column).name);
  if (!made) return;
  // A column the layout types was looked at before the call wrote anything.
  auto changed = ChangeOf(row.Column(column), *made);
  if (!changed || !changed->changes) return;
  platform::Raise(kErrColumnType, "Pavimo:ModAccess",
                  ColumnTypesNote(d.kind, {{PlainTable(table), {std::move(changed->column)}}}));
}

namespace {
// The column a refusal of a NULL names, and its table where the words give
// it: MySQL's "Column 'c' cannot be null", SQLite's "NOT NULL constraint
// failed: t.c".
std::pair<std::string, std::string> NullRefusedColumn(const std::string& description) {
  if (auto at = description.find("Column '"); at != std::string::npos) {
    at += 8;
    if (auto end = description.find("' cannot be null", at); end != std::string::npos)
      return {std::string(), description.substr(at, end - at)};
  }
  static constexpr std::string_view kSqlite = "NOT NULL constraint failed: ";
  if (auto at = description.find(kSqlite); at != std::string::npos) {
    at += kSqlite.size();
    auto end = description.find_first_of(" (:", at);
    const std::string named = description.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (auto dot = named.find('.'); dot != std::string::npos) return {named.substr(0, dot), named.substr(dot + 1)};
  }
  return {};
}
}  // namespace

std::string NotNullRefusal(WriterState& st, Connection& conn, const std::string& table,
                           const std::string& description) {
  const auto [named, column] = NullRefusedColumn(description);
  if (column.empty()) return {};
  try {
    for (const auto& t : WriteScope(st, conn, table, true)) {
      if (!named.empty() && !platform::IEquals(named, TableInDatabase(st, t))) continue;
      // MySQL's words name no table: the one whose column of that name is
      // NOT NULL (a record's and its lines' tables share names like TxnID).
      for (const auto& c : conn.CatalogueColumns(TableInDatabase(st, t)))
        if (platform::IEquals(c.name, column) && (!named.empty() || c.ownDefault))
          return EmptyInNotNullNote(st.dialect->kind, {t, {{c.name, c.catalogueType}}});
    }
  } catch (const platform::ComponentError&) {
    // The refusal is told in the database's own words.
  }
  return {};
}

void CheckTablesKeepTransactions(WriterState& st, Connection& conn, const std::string& table) {
  if (conn.Kind() != platform::ado::DatabaseKind::MySQL) return;  // the other kinds keep them on every table
  std::vector<std::pair<std::string, std::string>> without;
  for (const auto& t : WriteScope(st, conn, table, true))
    if (std::string engine = conn.EngineWithoutTransactions(t); !engine.empty()) without.emplace_back(t, engine);
  if (!without.empty()) platform::Raise(kErrNoTransactions, "Pavimo:ModAccess", NoTransactionsNote(without));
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
