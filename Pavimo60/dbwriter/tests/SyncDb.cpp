/*
 * Builds the sync database the writer tests run against and reads it back as text.
 * CreateSyncTables derives the tables from a qbXML template, has AddFields collect a record's
 * columns in a Columns, and turns these into CREATE TABLE and CREATE INDEX statements.
 * CreateSyncFile does this for a new file inside one transaction, and OpenFile gives later
 * connections to it. Rows does the reading, Scalar takes its first value, and Count builds on
 * Scalar.
 */
#include "Pavimo60/dbwriter/tests/SyncDb.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/ado/Dao.h"
#include "platform/runtime/Text.h"
#include "platform/xml/Xml.h"

namespace Pavimo60::writertest {

using namespace QbxmlTemplates;
using platform::Variant;

namespace {

// A placeholder not listed here falls through to text. Amounts need the exact type on MySQL:
// single precision would hold 1234567.89 as 1234567.875.
std::string TypeOf(const LayoutField& f, platform::ado::DatabaseKind kind) {
  const std::string& p = f.placeholder;
  if (p == "INTTYPE") return "INTEGER";
  // As the sync database has them: MySQL's FLOAT is single precision.
  if (p == "AMTTYPE") return kind == platform::ado::DatabaseKind::MySQL ? "DECIMAL(19,4)" : "FLOAT";
  if (p == "DATETYPE") return "DATETIME";
  return "VARCHAR(255)";
}

// Columns keep the order they are added in, and the first definition of a name wins. conn is
// borrowed and must be set before the first Add, which asks it for the database kind and for
// quoting.
struct Columns {
  platform::ado::Connection* conn = nullptr;
  std::vector<std::string> defs;
  std::set<std::string, platform::ILess> names;
  std::vector<std::string> refIds;  // each reference's ListID column, indexed as the schema indexes it
  void Add(std::string name, const std::string& type) {
    // MySQL and Oracle have no column Desc: theirs is Description.
    if (name == "Desc" && conn->Kind() == platform::ado::DatabaseKind::MySQL) name = "Description";
    // MariaDB counts 4 bytes a character of utf8mb4 against its 65535-byte row:
    // the test tables keep their text columns in utf8mb3 to fit.
    std::string t = type;
    // A VARCHAR(255) then counts 765 bytes instead of 1020, so about 85 such columns fit a row
    // rather than 64. LONGTEXT fails the prefix test and is left alone.
    if (conn->Kind() == platform::ado::DatabaseKind::MySQL && t.starts_with("VARCHAR")) t += " CHARACTER SET utf8mb3";
    if (names.insert(name).second) defs.push_back(conn->QuoteIdentifier(name) + " " + t + " NULL");
  }
};

void AddFields(Columns& cols, const LayoutField& rec, bool main) {
  bool first = true;
  for (const auto& f : rec.children) {
    if (first && main) {
      // The switch below meets this same field again, but its column already exists as text, so a
      // typed repeat is dropped by Add.
      cols.Add(f.name, "VARCHAR(255)");
      first = false;
    }
    switch (ClassifyField(f)) {
      case FieldKind::Address:
        for (const auto& c : f.children) cols.Add(f.name + "_" + c.name, "VARCHAR(255)");
        break;
      case FieldKind::Reference:
        // The test must come before Add, which records the name: after it no reference would ever
        // be indexed. CustomerRef gives CustomerRef_ListID and CustomerRef_FullName.
        if (!cols.names.count(f.name + "_ListID")) cols.refIds.push_back(f.name + "_ListID");
        cols.Add(f.name + "_ListID", "VARCHAR(255)");
        cols.Add(f.name + "_FullName", "VARCHAR(255)");
        break;
      case FieldKind::LineRecord:
      case FieldKind::NoColumn:
        break;
      case FieldKind::Plain: {
        std::string type = TypeOf(f, cols.conn->Kind());
        if (f.IsAggregate()) type = "VARCHAR(255)";
        // These stay text in a main table even where the placeholder is DATETYPE; a detail table
        // keeps what TypeOf chose.
        if (main && (f.name == "ListID" || f.name == "TxnID" || f.name == "TimeCreated" || f.name == "TimeModified"))
          type = "VARCHAR(255)";
        if (main && platform::IEquals(f.name, "Notes")) type = "LONGTEXT";
        cols.Add(f.name, type);
        break;
      }
    }
  }
}

}  // namespace

// The statements are plain CREATE TABLE, so the connection must not hold these tables yet. No
// transaction is opened here: CreateSyncFile brackets the call with its own.
void CreateSyncTables(platform::ado::Connection& conn, TemplateEdition edition,
                      const std::vector<std::string>& only) {
  const auto& tmpl = QbxmlTemplate::Get(edition);
  auto tables = DeriveServerTables(tmpl, [](std::string_view) { return true; });
  for (const auto& t : tables) {
    if (!only.empty() && std::find(only.begin(), only.end(), t.name) == only.end()) continue;
    Columns cols;
    cols.conn = &conn;
    AddFields(cols, *t.record, t.kind == DerivedTable::Kind::Main);
    if (t.kind == DerivedTable::Kind::Main) {
      if (t.hasCustomFields)
        for (int i = 1; i <= 10; ++i) cols.Add("CustomField" + platform::IntToText(i), "VARCHAR(50)");
      cols.Add("Status", "VARCHAR(10)");
      if (t.name == "journalentry") {
        cols.Add("Name", "VARCHAR(200)");
        cols.Add("TxnType", "VARCHAR(200)");
      }
    } else if (t.kind == DerivedTable::Kind::Detail) {
      for (int i = 1; i <= 10; ++i) cols.Add("CustomField" + platform::IntToText(i), "VARCHAR(50)");
      cols.Add("IDKEY", "VARCHAR(255)");
      cols.Add("GroupIDKEY", "VARCHAR(255)");
      if (t.name == "dataextdetail") cols.Add("OwnerType", "VARCHAR(255)");
    } else {
      cols.Add("IDKEY", "VARCHAR(255)");
    }
    std::string sql = "CREATE TABLE " + conn.QuoteIdentifier(t.name) + " (";
    // The list cannot be empty: a main table has at least Status, and the others have IDKEY.
    for (std::size_t i = 0; i < cols.defs.size(); ++i) sql += (i ? ", " : "") + cols.defs[i];
    conn.Execute(sql + ")");
    // IDKEY carries the key of the record a row belongs to, such as an invoice's TxnID. A main
    // table is indexed on TxnID if it has one, else on ListID, and with neither it gets no such
    // index.
    if (t.kind != DerivedTable::Kind::Main)
      conn.Execute("CREATE INDEX " + conn.QuoteIdentifier(t.name + "ID") + " ON " + conn.QuoteIdentifier(t.name) +
                   " (IDKEY)");
    else if (cols.names.count("ListID") || cols.names.count("TxnID"))
      conn.Execute("CREATE INDEX " + conn.QuoteIdentifier(t.name + "IdIndex") + " ON " +
                   conn.QuoteIdentifier(t.name) + " (" + (cols.names.count("TxnID") ? "TxnID" : "ListID") + ")");
    for (const auto& r : cols.refIds)
      conn.Execute("CREATE INDEX " + conn.QuoteIdentifier(t.name + "_" + r) + " ON " + conn.QuoteIdentifier(t.name) +
                   " (" + conn.QuoteIdentifier(r) + ")" + (conn.Kind() == platform::ado::DatabaseKind::Access ? " WHERE " + conn.QuoteIdentifier(r) + " IS NOT NULL" : std::string()));
  }
  for (const char* idx : {"entity", "items", "terms"}) {
    conn.Execute("CREATE TABLE " + std::string(idx) +
                 " (ListID VARCHAR(200) NULL, FullName VARCHAR(200) NULL, TableName VARCHAR(200) NULL)");
    conn.Execute("CREATE INDEX " + std::string(idx) + "ListIdIndex ON " + idx + " (ListID)");
  }
  conn.Execute("CREATE TABLE history (TableName VARCHAR(200) NULL, ModifiedDate DATETIME NULL, QBWFile VARCHAR(200) NULL)");
}

void CreateSyncFile(const std::string& path, QbxmlTemplates::TemplateEdition edition) {
  platform::dao::CreateDatabase(path);
  auto c = OpenFile(path);
  c->BeginTrans();
  CreateSyncTables(*c, edition);
  c->CommitTrans();
  c->Close();
}

std::shared_ptr<platform::ado::Connection> OpenFile(const std::string& path) {
  auto c = platform::ado::Connection::Create();
  c->Open("Provider=Microsoft.ACE.OLEDB.12.0;Data Source=" + path);
  return c;
}

std::vector<std::vector<std::string>> Rows(platform::ado::Connection& conn, const std::string& sql,
                                           const std::vector<Variant>& params) {
  auto rs = platform::ado::Recordset::Create();
  // shared_from_this needs a connection that a shared_ptr already holds.
  rs->Open(sql, conn.shared_from_this(), platform::ado::adOpenStatic, platform::ado::adLockReadOnly, -1, params);
  std::vector<std::vector<std::string>> out;
  while (!rs->Eof()) {
    std::vector<std::string> row;
    for (auto& f : rs->Fields()) {
      Variant v = f.Value();
      row.push_back(v.IsNull() ? "<null>" : v.ToString());
    }
    out.push_back(std::move(row));
    rs->MoveNext();
  }
  return out;
}

std::string Scalar(platform::ado::Connection& conn, const std::string& sql, const std::vector<Variant>& params) {
  auto r = Rows(conn, sql, params);
  return r.empty() || r[0].empty() ? "<none>" : r[0][0];
}

// An empty table gives 0; -1 means the count did not come back as a number.
long Count(platform::ado::Connection& conn, const std::string& table) {
  return long(platform::ParseInt(Scalar(conn, "SELECT count(*) FROM " + conn.QuoteIdentifier(table))).value_or(-1));
}

Response::Response(const std::string& xml) { platform::xml::Parse(doc, xml); }

// A missing level gives an empty node, not a crash. The node points into doc, so it is valid only
// while this Response lives.
pugi::xml_node Response::First() const { return doc.child("QBXML").child("QBXMLMsgsRs").first_child(); }

}  // namespace Pavimo60::writertest
