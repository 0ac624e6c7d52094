/*
 * Turns the record layouts of a QBXML template into the CREATE TABLE and CREATE INDEX statements
 * of a server database. The derived tables are walked in order, and a builder appends the
 * statements for each to one list: a table first, then the indexes that need it. Names and types
 * go through the dialect of the database kind, which sets name lengths, text types and row width.
 * The history and system tables come from a separate routine with fixed columns. Two further
 * functions rewrite finished statements for MySQL, so that several indexes are made in one ALTER
 * TABLE or inside the CREATE TABLE itself.
 */
#include "PavimoDB60/ServerSchema.h"

#include <algorithm>
#include <set>

#include "platform/runtime/Text.h"
#include "qbxml_templates/QbxmlTemplates.h"

namespace PavimoDB60 {

// The templates library's reader.
using QbxmlTemplates::LayoutField;
using QbxmlTemplates::QbxmlTemplate;
using QbxmlTemplates::FieldKind;
using QbxmlTemplates::ClassifyField;
using QbxmlTemplates::IsLongTextBlock;
using QbxmlTemplates::DetailTableBase;
using QbxmlTemplates::DerivedTable;
using QbxmlTemplates::DeriveServerTables;

namespace {

using Role = SchemaStatement::Role;

constexpr const char* kNullText = " VARCHAR(255)      NULL";

// A statement of the schema, of any role; a table's with its columns.
SchemaStatement Statement(Role role, std::string table, std::string sql, std::vector<std::string> columns = {}) {
  SchemaStatement st;
  st.role = role;
  st.table = std::move(table);
  st.sql = std::move(sql);
  st.columns = std::move(columns);
  return st;
}

// An index statement with its parts kept beside its text.
SchemaStatement Index(const std::string& table, const std::string& name, const std::string& on,
                      const std::string& columns, std::string sql = {}) {
  // A caller may pass its own text, but the parts stored below must describe the same index: the
  // MySQL forms at the end are put together from the parts and never read this text.
  if (sql.empty()) sql = "CREATE INDEX " + name + " ON " + on + " (" + columns + ")";
  SchemaStatement st = Statement(Role::Index, table, std::move(sql));
  st.indexName = name;
  st.indexOn = on;
  st.indexColumns = columns;
  return st;
}

bool EndsWith(std::string_view s, std::string_view end) { return s.size() >= end.size() && s.ends_with(end); }

// A leaf's column type: the one its place gives it, and for a text at least
// as wide as the longest text QuickBooks takes in that element.
std::string LeafType(const SchemaDialect& d, const LayoutField& f, LeafRole role) {
  // Only a plain text column is widened. Another type, such as a timestamp, is returned as the
  // dialect gave it; an element without a known length asks for width 0 and leaves the choice to
  // TextTypeFor.
  std::string type = LeafColumnType(d, f.name, f.placeholder, role);
  if (type != d.textType) return type;
  return TextTypeFor(d, std::size_t(f.WidestLength().value_or(0)));
}

// A reference's two columns, each as wide as its child's longest text.
std::string RefType(const SchemaDialect& d, const LayoutField& ref, std::string_view child) {
  // A child the template does not list counts as width 0, so the column is still made.
  const LayoutField* c = ref.Child(child);
  return TextTypeFor(d, c ? std::size_t(c->WidestLength().value_or(0)) : 0);
}

// Cuts the last three characters without looking at them: "InvoiceRet" gives "Invoice". A name
// shorter than three gives an empty string.
std::string RecordBase(std::string_view name) { return std::string(name.substr(0, name.size() >= 3 ? name.size() - 3 : 0)); }

// Collects statements in `out` in the order they must run. Main, Detail and SubDetail each append
// their table before its indexes, and the caller takes the list when the last table is done.
class Builder {
 public:
  Builder(const SchemaDialect& d) : d_(d) {}

  std::vector<SchemaStatement> out;

  // A detail table of a line record.
  void Detail(std::string_view response, const LayoutField& line) {
    std::string base = platform::ToLower(DetailTableBase(response, line.name));
    // The base is shortened before "Detail" is added, so the suffix is never cut. The lower case
    // matters further down, where the finished name is compared with lower-case texts.
    std::string name = platform::ToLower(ShortenName(d_, base, kDetailBaseLimit) + "Detail");
    std::vector<std::string> cols, names, refs;
    // Column text and bare name are added together, so the statement and the column list stored
    // beside it stay in step. A column pushed to one alone would make them disagree.
    auto add = [&](const std::string& column, const std::string& rest) {
      cols.push_back(column + rest);
      names.push_back(FieldName(column));
    };
    bool hasTxnLineID = false;
    std::set<std::string, platform::ILess> seen;
    for (const auto& c : line.children) {
      // Of names that differ only in case the first one wins, since a table cannot hold both.
      if (c.name.empty() || !seen.insert(c.name).second) continue;
      if (EndsWith(c.name, "Ref")) {
        // Room for "_FullName" within the kind's limit.
        std::string r = ShortenName(d_, c.name, kReferenceLimit);
        // The shortened name is the stem of both columns: "CustomerRef", if it needs no cut, gives
        // CustomerRef_ListID and CustomerRef_FullName.
        add(r + "_ListID", "  " + RefType(d_, c, "ListID") + "      NULL");
        add(r + "_FullName", "  " + RefType(d_, c, "FullName") + "      NULL");
        // Kept for later, because the index on the _ListID column can be created only after the
        // table.
        refs.push_back(r);
      } else if (EndsWith(c.name, "Ret")) {
        // Nested line records have tables of their own or none.
      } else {
        if (c.name == "TxnLineID") hasTxnLineID = true;
        std::string type = IsLongTextBlock(c) ? std::string(d_.notesType) : LeafType(d_, c, LeafRole::Line);
        add(DetailColumnName(d_, c.name), " " + type + "    NULL");
      }
    }
    // A group row keeps its own line ID even where the template's group
    // record does not list it, so group and lines can be tied together.
    if (EndsWith(name, "linegroupdetail") && !hasTxnLineID) add("TxnLineID", kNullText);
    // Detail tables get CustomField1 to CustomField10 in every case; a main table gets them only
    // when its caller asks.
    for (int k = 1; k <= 10; ++k) add("CustomField" + platform::IntToText(k), "  VARCHAR(50)      NULL");
    add("IDKEY", " VARCHAR(255)      NULL");
    add("GroupIDKEY", " VARCHAR(255)      NULL");
    if (name == "dataextdetail") add("OwnerType", " VARCHAR(255)      NULL");
    std::string sql = "CREATE TABLE " + FormatTableName(d_, name) + " (";
    for (std::size_t i = 0; i < cols.size(); ++i) sql += (i ? ", " : "") + cols[i];
    sql += std::string(")") + d_.tableOptions;
    out.push_back(Statement(Role::DetailTable, name, sql, std::move(names)));
    out.push_back(IdKeyIndex(name));
    for (const auto& r : refs) out.push_back(ReferenceIndex(name, r));
  }

  // Makes a record's main table in four steps: collect the columns, drop repeated names, add the
  // fixed columns, and change types if the row is too wide. The text is written after that,
  // because the width check needs the full set of columns.
  void Main(const LayoutField& rec, bool customFields) {
    std::string table = platform::ToLower(RecordBase(rec.name));
    std::string ft = TableNameInStatements(d_, table);
    // Each column as its parts, so that a row too wide for the kind can
    // still change types before the text is put together.
    struct Col {
      std::string sep, name, gap, type, tail;
    };
    std::vector<Col> cols;
    std::vector<std::string> refs;
    bool listID = false, txnID = false;
    for (const auto& f : rec.children) {
      if (f.name.empty()) continue;
      // The flags decide which ID index follows the table, and they are set from the field names,
      // ignoring case.
      std::string upper = platform::ToUpper(ShortenName(d_, f.name, kColumnLimit));
      if (upper == "LISTID") listID = true;
      if (upper == "TXNID") txnID = true;
      auto kind = ClassifyField(f);
      if (cols.empty()) {
        // The record's first field is always a text column.
        cols.push_back({"", MainColumnName(d_, f.name), " ", LeafType(d_, f, LeafRole::Record), "      NULL"});
        // A plain first field is finished here. One of another kind goes on into the switch, so a
        // reference in first place also gets its _ListID and _FullName columns.
        if (kind == FieldKind::Plain) continue;
      }
      switch (kind) {
        case FieldKind::Address: {
          std::string prefix = ShortenName(d_, f.name, kAddressLimit);
          // One column for each named part of the address: BillAddress with a child Addr1 gives
          // BillAddress_Addr1 when the prefix is not shortened.
          for (const auto& s : f.children)
            if (!s.name.empty())
              cols.push_back({", ", prefix + "_" + s.name, " ", LeafType(d_, s, LeafRole::Line), "      NULL"});
          break;
        }
        case FieldKind::Reference: {
          std::string r = ShortenName(d_, f.name, kReferenceLimit);
          cols.push_back({",", r + "_ListID", "  ", RefType(d_, f, "ListID"), "      NULL"});
          cols.push_back({",", r + "_FullName", "  ", RefType(d_, f, "FullName"), "      NULL"});
          // A record may list a reference twice. Its repeated columns are dropped below, and
          // without this test the same index would still be created a second time.
          if (std::find(refs.begin(), refs.end(), r) == refs.end()) refs.push_back(r);
          break;
        }
        case FieldKind::LineRecord:  // a detail table, made before this one
        case FieldKind::NoColumn:
          break;
        case FieldKind::Plain: {
          std::string type;
          // These four take the dialect's type as it is, without the widening that LeafType does
          // for long texts.
          if (f.name == "ListID" || f.name == "TxnID" || f.name == "TimeCreated" || f.name == "TimeModified")
            type = LeafColumnType(d_, f.name, f.placeholder, LeafRole::Record);
          else if (platform::IEquals(f.name, "Notes") || IsLongTextBlock(f))
            type = d_.notesType;
          else
            type = LeafType(d_, f, LeafRole::Record);
          cols.push_back({", ", MainColumnName(d_, f.name), " ", type, "    NULL"});
          break;
        }
      }
    }
    // A record without named fields gets no table and no indexes.
    if (cols.empty()) return;
    // A name the record lists twice (alternative layouts) is one column.
    std::set<std::string, platform::ILess> seen;
    // Insertion fails for a name already seen, ignoring case, so the first column of that name
    // stays with its type and later ones go.
    std::erase_if(cols, [&](const Col& c) { return !seen.insert(c.name).second; });
    if (!cols.empty()) cols.front().sep.clear();
    if (customFields)
      for (int k = 1; k <= 10; ++k)
        cols.push_back({", ", "CustomField" + platform::IntToText(k), " ", "VARCHAR(50)", "    NULL"});
    cols.push_back({", ", "Status", " ", "VARCHAR(10)", " NULL"});
    if (table == "journalentry") {
      cols.push_back({", ", "Name", " ", "VARCHAR(200)", " NULL"});
      cols.push_back({", ", "TxnType", " ", "VARCHAR(200)", " NULL"});
    }
    // A limit of zero means the kind has none, and the types stay as chosen.
    if (d_.maxRowBytes) {
      std::size_t bytes = 0;
      for (const auto& c : cols) bytes += ColumnBytes(c.type);
      // Too wide for one row: the text columns that are no keys become long
      // texts, which the row holds by reference.
      if (bytes > d_.maxRowBytes)
        for (std::size_t i = 1; i < cols.size(); ++i) {
          auto& c = cols[i];
          // All matching columns change at once; the sum is not taken again after each. The first
          // column and the ID columns keep their type because the indexes below use the IDs, and
          // MySQL refuses a TEXT column in an index without a prefix length, which these
          // statements do not give.
          if (c.type == std::string(d_.textType) && c.name != "ListID" && c.name != "TxnID" &&
              !c.name.ends_with("_ListID"))
            c.type = d_.wideTextType;
        }
    }
    std::string sql = "CREATE TABLE " + ft + " (";
    std::vector<std::string> names;
    for (const auto& c : cols) {
      sql += c.sep + c.name + c.gap + c.type + c.tail;
      names.push_back(FieldName(c.name));
    }
    sql += std::string(")") + d_.tableOptions;
    out.push_back(Statement(Role::MainTable, table, sql, std::move(names)));
    if (listID) out.push_back(Index(table, table + "IdIndex", ft, "ListID"));
    if (txnID) out.push_back(Index(table, table + "IdIndex", ft, "TxnID"));
    for (const auto& r : refs) out.push_back(ReferenceIndex(table, r));
  }

  // What a column of that type takes of a row at most, in bytes.
  std::size_t ColumnBytes(const std::string& type) const {
    // Reads the number between the parentheses: in VARCHAR(50) "CHAR(" is at 3, so two characters
    // from position 8 give 50. At 4 bytes per character that counts as 50 * 4 + 2 = 202 bytes. A
    // length that is no number, such as MAX, counts as 255.
    auto open = type.find("CHAR(");
    if (open != std::string::npos) {
      auto n = platform::ParseInt(std::string_view(type).substr(open + 5, type.find(')') - open - 5)).value_or(255);
      return std::size_t(n) * d_.bytesPerChar + 2;
    }
    // Types without a character length, long texts among them, count as a small flat amount; this
    // is why changing to the wide text type brings the sum down.
    return 12;
  }

  // A reference's ListID is indexed: a renamed record's name is carried to
  // the rows that name it by that ID. Index names are one namespace on some
  // kinds, so the table's name is part of it.
  SchemaStatement ReferenceIndex(const std::string& table, const std::string& ref) const {
    // `ref` must be the shortened stem the columns were made with, because "_ListID" is added to
    // it unchanged. Table invoice with CustomerRef gives the name invoice_CustomerRef, cut if it
    // exceeds the limit.
    return Index(table, ShortenName(d_, table + "_" + ref, kColumnLimit), TableNameInStatements(d_, table),
                 ref + "_ListID");
  }

  SchemaStatement IdKeyIndex(const std::string& name) const {
    // Shortened before "ID" is added, so the ending survives the cut.
    return Index(name, ShortenName(d_, name, kDetailIndexLimit) + "ID", FormatTableName(d_, name), "IDKEY");
  }

  // A payroll sub-detail table (earnings, sick and vacation hours).
  void SubDetail(const LayoutField& line) {
    // Named from the record alone, unlike a detail table, whose name also depends on the response.
    std::string name = platform::ToLower(RecordBase(line.name)) + "detail";
    std::string sql = "CREATE TABLE " + FormatTableName(d_, name) + " (";
    std::vector<std::string> names, refs;
    auto add = [&](const std::string& column, const std::string& rest) {
      // The separator depends on `names` still being empty, so the text must be extended before
      // the name is pushed.
      sql += (names.empty() ? " " : ",") + column + rest;
      names.push_back(FieldName(column));
    };
    for (const auto& c : line.children) {
      if (c.name.empty()) continue;
      std::string type = LeafType(d_, c, LeafRole::NestedLine);
      if (EndsWith(c.name, "Ref")) {
        std::string r = ShortenName(d_, c.name, kReferenceLimit);
        add(r + "_ListID", " " + RefType(d_, c, "ListID") + "    NULL");
        add(r + "_FullName", " " + RefType(d_, c, "FullName") + "    NULL");
        refs.push_back(r);
      } else {
        add(DetailColumnName(d_, c.name), " " + type + "    NULL");
      }
    }
    sql += std::string(", IDKEY VARCHAR(255)      NULL)") + d_.tableOptions;
    // IDKEY was written straight into the text rather than through `add`, so its name is added
    // here to keep the column list complete.
    names.push_back("IDKEY");
    out.push_back(Statement(Role::SubDetailTable, name, sql, std::move(names)));
    // Deleting a record's rows by IDKEY must not scan the table.
    out.push_back(IdKeyIndex(name));
    for (const auto& r : refs) out.push_back(ReferenceIndex(name, r));
  }

 private:
  // Held by reference: the dialect must outlive the builder.
  const SchemaDialect& d_;
};

}  // namespace

std::vector<SchemaStatement> ServerSchemaStatements(const QbxmlTemplate& tmpl, DatabaseType kind,
                                                    const std::function<bool(std::string_view)>& namesCatalogueRow) {
  Builder b(DialectFor(kind));
  auto tables = DeriveServerTables(tmpl, namesCatalogueRow);
  // For a list of Detail, SubDetail, SubDetail, Main, the first step emits both sub-details and
  // then the detail; the next two steps do nothing, and the main table comes last.
  for (std::size_t i = 0; i < tables.size(); ++i) {
    const auto& t = tables[i];
    switch (t.kind) {
      case DerivedTable::Kind::Main: b.Main(*t.record, t.hasCustomFields); break;
      case DerivedTable::Kind::Detail:
        // Its payroll sub-detail tables, listed after it, run before it.
        for (std::size_t j = i + 1; j < tables.size() && tables[j].kind == DerivedTable::Kind::SubDetail; ++j)
          b.SubDetail(*tables[j].record);
        b.Detail(t.response, *t.record);
        break;
      // Already emitted by the detail table it follows; handling it here would create the table
      // twice.
      case DerivedTable::Kind::SubDetail: break;
    }
  }
  // A member is not moved on return by itself; without std::move the whole list would be copied.
  return std::move(b.out);
}

// The column names after each statement repeat those in its text by hand, so a column added to one
// must be added to the other. The indexes come after all the tables they refer to.
std::vector<SchemaStatement> SystemTableStatements(DatabaseType kind) {
  const SchemaDialect& d = DialectFor(kind);
  auto f = [&](const char* t) { return FormatTableName(d, t); };
  std::string ts = d.timestampType;
  std::vector<SchemaStatement> out;
  out.push_back(Statement(Role::HistoryTable, "history",
                          "CREATE TABLE " + f("history") + " (TableName VARCHAR(200) NULL, ModifiedDate  " + ts +
                              " NULL, QBWFile " + CompanyPathType(d) + " NULL )" + d.tableOptions,
                          {"TableName", "ModifiedDate", "QBWFile"}));
  // Three tables of one shape, told apart by name, each with a ListID index added at the end.
  for (const char* t : {"entity", "items", "terms"})
    out.push_back(Statement(Role::SystemTable, t,
                            "CREATE TABLE " + f(t) +
                                " (ListID Varchar(200) NULL, FullName " + d.textType +
                                " NULL, TableName Varchar(200) NULL )" + d.tableOptions,
                            {"ListID", "FullName", "TableName"}));
  out.push_back(Statement(Role::SystemTable, "error_table",
                          "CREATE TABLE " + f("error_table") +
                              " (Error_Num Varchar(200) NULL, Error_Table Varchar(200) NULL, "
                              "Error_Field Varchar(200) NULL, IDKEY Varchar(40) NULL, Error_Desc " +
                              d.errorDescType + " NULL, TIME_DATE " + ts + " NULL )" + d.tableOptions,
                          {"Error_Num", "Error_Table", "Error_Field", "IDKEY", "Error_Desc", "TIME_DATE"}));
  out.push_back(Statement(Role::SystemTable, "userconfig",
                          "CREATE TABLE " + f("userconfig") +
                              " (Name Varchar(200) NULL, Password Varchar(200) NULL, Email Varchar(200) NULL, Type "
                              "Varchar(100) NULL, LastLogin " +
                              ts + " NULL )" + d.tableOptions,
                          {"Name", "Password", "Email", "Type", "LastLogin"}));
  out.push_back(Index("items", "ItemsListIdIndex", f("Items"), "ListID",
                      "CREATE INDEX ItemsListIdIndex on " + f("Items") + "  (ListID)"));
  out.push_back(Index("entity", "EntityListIdIndex", f("Entity"), "ListID",
                      "CREATE INDEX EntityListIdIndex on " + f("Entity") + " (ListID)"));
  // The writer looks terms up by ListID like the other two index tables.
  out.push_back(Index("terms", "TermsListIdIndex", f("Terms"), "ListID",
                      "CREATE INDEX TermsListIdIndex on " + f("Terms") + " (ListID)"));
  return out;
}

std::string CombinedIndexStatement(DatabaseType kind, std::span<const SchemaStatement> indexes) {
  // An empty result means there is no combined form, and the indexes have to be run one by one. A
  // single index gains nothing from combining.
  if (kind != MySQL || indexes.size() < 2) return {};
  std::string sql = "ALTER TABLE " + indexes.front().indexOn;
  for (std::size_t i = 0; i < indexes.size(); ++i) {
    const SchemaStatement& st = indexes[i];
    // One index that does not fit, or that stands on another table, gives up the whole
    // combination, so no index is left out unnoticed.
    if (st.role != Role::Index || st.indexName.empty() || st.indexOn != indexes.front().indexOn) return {};
    // Two indexes on invoice give: ALTER TABLE invoice ADD INDEX invoiceIdIndex (TxnID), ADD INDEX
    // invoice_CustomerRef (CustomerRef_ListID).
    sql += std::string(i ? ", " : " ") + "ADD INDEX " + st.indexName + " (" + st.indexColumns + ")";
  }
  return sql;
}

std::string TableWithIndexes(DatabaseType kind, const SchemaStatement& table,
                             std::span<const SchemaStatement> indexes) {
  const std::string_view options = DialectFor(kind).tableOptions;
  std::string sql = table.sql;
  // The table options follow the closing parenthesis, so they are taken off to reach it and put
  // back at the end.
  if (sql.ends_with(options)) sql.resize(sql.size() - options.size());
  if (kind != MySQL || indexes.empty() || !table.IsTable() || !sql.ends_with(')')) return {};
  // Removing the parenthesis reopens the column list for the INDEX clauses. This works on a copy;
  // the table's own statement stays usable if an empty string is returned.
  sql.pop_back();
  while (!sql.empty() && sql.back() == ' ') sql.pop_back();
  for (const auto& st : indexes) {
    // An index of another table makes the result empty, and the caller still has the separate
    // statements.
    if (st.role != Role::Index || st.indexName.empty() || st.table != table.table) return {};
    sql += ", INDEX " + st.indexName + " (" + st.indexColumns + ")";
  }
  return sql + ")" + std::string(options);
}

}  // namespace PavimoDB60
