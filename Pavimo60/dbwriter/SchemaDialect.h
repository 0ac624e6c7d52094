#pragma once
// What differs between the database kinds a sync database lives in: one row
// per kind (type names, reserved names and their forms, identifier limits,
// quoting, the first-row query), read by the database writer, which must name
// every table and column exactly as they were created, and by the database
// library's table builders. It stands with the writer, the lower of the two
// (the database library links the object library), so both share one set of
// rules; header-only, it needs no library of its own.
//
// The Access kind is an SQLite file here: its row quotes every table name in
// brackets, since Check and Transaction are keywords to SQLite.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ado/ConnectionString.h"
#include "platform/runtime/Text.h"

namespace PavimoDB60 {

enum QBDBVersion : std::int32_t { USVersion = 0, CanadianVersion = 1 };
enum DatabaseType : std::int32_t { Access2000 = 0, MySQL = 1, SQLServer = 2, Oracle = 3 };

struct SchemaDialect {
  DatabaseType kind;
  // Column types by placeholder; every other placeholder is textType.
  const char* intType;    // INTTYPE
  const char* amtType;    // AMTTYPE
  const char* boolType;   // BOOLTYPE
  const char* floatType;  // FLOATTYPE
  const char* dateType;   // DATETYPE
  const char* textType;
  const char* notesType;      // a main-table column named Notes (4,095 characters in QuickBooks)
  const char* timestampType;  // the date-time columns of the system tables
  const char* errorDescType;  // error_table.Error_Desc
  // How reserved names are written.
  const char* checkTable;
  const char* transactionTable;
  const char* descColumn;     // main and detail tables
  const char* memoColumn;     // main tables
  const char* initialColumn;  // main tables
  // Every table name quoted with these (empty: written bare, lower case).
  const char* tableQuoteOpen;
  const char* tableQuoteClose;
  // Longest identifier the kind takes; 0 for no limit the schema reaches.
  std::size_t identifierLimit;
  // The statement that makes a database current ("Use "), or empty.
  const char* useStatement;
  // SELECT of at most one row: head + table + tail.
  const char* firstRowHead;
  const char* firstRowTail;
  // The widest row the kind stores (0: no limit the schema reaches), the
  // bytes a text character may take in it, and the long text type that a
  // too-wide table's text columns take instead.
  std::size_t maxRowBytes;
  std::size_t bytesPerChar;
  const char* wideTextType;
  // What follows the closing bracket of every CREATE TABLE the program runs.
  const char* tableOptions = "";
};

// The one table of differences.
//
// Amounts are exact to the cent on every kind: the Access kind's currency,
// DECIMAL(19,4) on MySQL (its FLOAT is 4 bytes: 1234567.89 would be stored as
// 1234567.875 and no WHERE Balance = 6555.77 would match), SQL Server's FLOAT
// (8 bytes, 15 significant digits) and NUMBER(19,4) on Oracle, whose older
// NUMBER(15,6) left 9 whole digits and refused 9,999,999,999.99. FLOATTYPE is
// DOUBLE on MySQL for the same reason; SQL Server's float is 8 bytes and
// Oracle's a decimal of 126 bits. The Access kind's types are the ones its
// fields are made with (an SQLite file's declared types: a currency, a long
// integer, a yes/no, a date; FLOATTYPE a text there).
//
// MySQL's tables are InnoDB whatever the server's default: a table load is
// one transaction with its history row, and MyISAM keeps no transaction
// (a run stopped part-way would leave part of a table for good).
inline constexpr SchemaDialect kDialects[] = {
    {Access2000, "INTEGER", "CURRENCY", "BIT", "VARCHAR(255)", "DATETIME", "VARCHAR(255)", "VARCHAR(255)",
     "DATETIME", "Varchar(255)", "Check", "Transaction", "Desc", "Memo", "Initial", "[", "]", 0, "",
     "SELECT TOP 1 * FROM ", "", 0, 1, ""},
    {MySQL, "INTEGER", "DECIMAL(19,4)", "VARCHAR(255)", "DOUBLE", "DATETIME", "VARCHAR(255)", "LONGTEXT", "DATETIME",
     "Varchar(255)", "`check`", "`transaction`", "Description", "Memo", "Initial", "", "", 0, "Use ",
     "SELECT * FROM ", " LIMIT 1", 65535, 4, "TEXT", " ENGINE=InnoDB"},
    {SQLServer, "INTEGER", "FLOAT", "[bit] ", "float", "DATETIME", "VARCHAR(255)", "VARCHAR(4095)", "DATETIME",
     "Varchar(500)", "[check]", "[transaction]", "[Desc]", "[Memo]", "Initial", "", "", 0, "Use ",
     "SELECT TOP 1 * FROM ", "", 0, 1, ""},
    {Oracle, "NUMBER(9,0)", "NUMBER(19,4)", "VARCHAR(5)", "float", "TIMESTAMP(0)", "VARCHAR(255)",
     "CLOB", "TIMESTAMP(0)", "Varchar(500)", "check", "transaction", "Description", "\"Memo\"",
     "\"Initial\"", "\"", "\"", 30, "", "SELECT * FROM ", " WHERE ROWNUM <= 1", 0, 1, ""},
};

// Any value other than MySQL, SQLServer and Access2000 is taken as Oracle.
inline const SchemaDialect& DialectFor(DatabaseType kind) {
  switch (kind) {
    case Access2000: return kDialects[0];
    case MySQL: return kDialects[1];
    case SQLServer: return kDialects[2];
    default: return kDialects[3];
  }
}

// The kind a connection of the access layer is.
inline DatabaseType TypeForKind(platform::ado::DatabaseKind kind) {
  switch (kind) {
    case platform::ado::DatabaseKind::Access: return Access2000;
    case platform::ado::DatabaseKind::MySQL: return MySQL;
    case platform::ado::DatabaseKind::Oracle: return Oracle;
    default: return SQLServer;
  }
}

// A name the kind cannot take at its length, shortened: the first character
// stays and every later lower-case vowel is dropped; what is still too long
// is cut at the limit (a name the server would refuse helps nobody). Kinds
// without a limit keep every name.
inline std::string ShortenName(const SchemaDialect& d, std::string_view name, std::size_t limit) {
  if (!d.identifierLimit || name.size() <= limit) return std::string(name);
  std::string out(name.substr(0, 1));
  for (std::size_t i = 1; i < name.size(); ++i) {
    char c = name[i];
    if (c != 'a' && c != 'e' && c != 'i' && c != 'o' && c != 'u') out.push_back(c);
  }
  if (out.size() > limit) out.resize(limit);
  return out;
}

// The Oracle name rule as the writer and every reader of the sync database
// apply it: a name ending in "Ref" loses 9 from a maximum above 9 (room for
// its "_FullName" column; the caller's maximum changes too), then the name is
// shortened as above. Other kinds keep every name and every maximum.
inline std::string ShortenColumnName(DatabaseType kind, std::string_view name, std::int16_t& maxLength) {
  if (kind != Oracle) return std::string(name);
  if (name.size() >= 3 && name.substr(name.size() - 3) == "Ref" && maxLength > 9)
    maxLength = std::int16_t(maxLength - 9);
  return ShortenName(DialectFor(Oracle), name, std::size_t(maxLength < 0 ? 0 : maxLength));
}

// A sync table's name for SQL written by the programs around the writer:
// Oracle's shortened, lower-cased and double-quoted name (a "detail" suffix
// kept whole, the rest to 24), elsewhere check and transaction quoted in the
// kind's form (back quotes on MySQL, brackets otherwise) and currency
// bracketed except on MySQL. Every other name is unchanged.
inline std::string ReservedTableName(DatabaseType kind, std::string_view table) {
  if (kind == Oracle) {
    bool detail = table.size() >= 6 && table.substr(table.size() - 6) == "detail";
    std::int16_t max = detail ? 24 : 30;
    std::string base = ShortenColumnName(Oracle, detail ? table.substr(0, table.size() - 6) : table, max);
    return platform::Concat({"\"", platform::ToLower(base), detail ? "detail" : "", "\""});
  }
  std::string lower = platform::ToLower(table);
  bool mySql = kind == MySQL;
  if (lower == "check") return mySql ? "`check`" : "[check]";
  if (lower == "transaction") return mySql ? "`transaction`" : "[transaction]";
  if (lower == "currency") return mySql ? std::string(table) : "[currency]";
  return std::string(table);
}

// A reference's ID column ("CustomerRef_ListID"): every reference of the
// sync layout is a pair of columns, its ListID and its FullName beside it.
inline bool IsReferenceIdColumn(std::string_view column) {
  return column.size() > 7 && platform::IEndsWith(column, "_ListID");
}
// The FullName column beside a reference's ID column.
inline std::string ReferenceNameColumn(std::string_view idColumn) {
  return std::string(idColumn.substr(0, idColumn.size() - 7)) + "_FullName";
}

// Limits of the name parts, so that the suffixes still fit.
inline constexpr std::size_t kColumnLimit = 30;
inline constexpr std::size_t kReferenceLimit = 21;     // + "_FullName"
inline constexpr std::size_t kAddressLimit = 19;       // + "_PostalCode"
inline constexpr std::size_t kDetailBaseLimit = 24;    // + "detail"
inline constexpr std::size_t kDetailIndexLimit = 28;   // + "ID"

// A plain table name as statements write it: lower case, and quoted where
// the kind quotes table names.
inline std::string FormatTableName(const SchemaDialect& d, std::string_view name) {
  std::string lower = platform::ToLower(name);
  if (!*d.tableQuoteOpen) return lower;
  return d.tableQuoteOpen + lower + d.tableQuoteClose;
}

// A sync table's name as statements write it, reserved names in their forms
// (check, transaction) included.
inline std::string TableNameInStatements(const SchemaDialect& d, std::string_view table) {
  if (platform::IEquals(table, "check") || platform::IEquals(table, "transaction")) {
    const char* form = platform::IEquals(table, "check") ? d.checkTable : d.transactionTable;
    if (*d.tableQuoteOpen) return FormatTableName(d, form);
    return form;
  }
  return FormatTableName(d, table);
}

// The longest text the kind's text type holds, in characters.
inline constexpr std::size_t kTextTypeLength = 255;
// The longest company-file path a history row keeps: any path the platform
// allows (PATH_MAX less its terminating NUL), where the kind's plain text
// type reaches that far; Oracle's stops at 4000.
inline constexpr std::size_t kCompanyPathLength = 4095;
inline constexpr std::size_t kOracleVarcharLength = 4000;

// A text column that must hold texts of up to `maxChars` characters (an
// element's longest in QuickBooks' layouts; 0 when they state none): the
// kind's text type where that is wide enough, else the kind's wider form.
// MySQL takes TEXT rather than a wide VARCHAR, which would crowd the row's
// 65,535 bytes; Oracle a CLOB beyond its VARCHAR's 4,000.
inline std::string TextTypeFor(const SchemaDialect& d, std::size_t maxChars) {
  if (maxChars <= kTextTypeLength) return d.textType;
  const std::string sized = "VARCHAR(" + platform::IntToText(std::int64_t(maxChars)) + ")";
  switch (d.kind) {
    case MySQL: return d.wideTextType;
    case Oracle: return maxChars <= kOracleVarcharLength ? sized : "CLOB";
    case SQLServer: return maxChars <= 8000 ? sized : "VARCHAR(MAX)";
    default: return sized;
  }
}

// The history table's QBWFile column.
inline std::string CompanyPathType(const SchemaDialect& d) {
  const std::size_t n = d.kind == Oracle ? kOracleVarcharLength : kCompanyPathLength;
  return "VARCHAR(" + platform::IntToText(std::int64_t(n)) + ")";
}

// The column type a placeholder gives (exact comparison).
inline std::string PlaceholderType(const SchemaDialect& d, std::string_view placeholder) {
  if (placeholder == "INTTYPE") return d.intType;
  if (placeholder == "AMTTYPE") return d.amtType;
  if (placeholder == "BOOLTYPE") return d.boolType;
  if (placeholder == "FLOATTYPE") return d.floatType;
  if (placeholder == "DATETYPE") return d.dateType;
  return d.textType;
}

// Where a leaf element's column stands: among a record's own elements, a
// line's (a detail table's, also an address's parts on servers), or a payroll
// line's nested rows (earnings, sick and vacation hours).
enum class LeafRole { Record, Line, NestedLine };

// The type database creation gives a leaf element's column on the kind,
// before a text is widened to what QuickBooks may put in it: a record's
// ListID and TxnID are texts, its TimeCreated and TimeModified texts on
// servers and dates in the Access kind, whose nested payroll rows are all
// texts; every other column has its placeholder's type. The creators and
// the writer's check of a table's columns both ask here.
inline std::string LeafColumnType(const SchemaDialect& d, std::string_view element, std::string_view placeholder,
                                  LeafRole role) {
  if (role == LeafRole::Record) {
    if (element == "ListID" || element == "TxnID") return d.textType;
    if (element == "TimeCreated" || element == "TimeModified") return d.kind == Access2000 ? d.dateType : d.textType;
  }
  if (role == LeafRole::NestedLine && d.kind == Access2000) return d.textType;
  return PlaceholderType(d, placeholder);
}

// A column of a main table as statements write it: reserved names in their
// forms, then the kind's length limit.
inline std::string MainColumnName(const SchemaDialect& d, std::string_view name) {
  if (platform::IEquals(name, "Desc")) return d.descColumn;
  if (platform::IEquals(name, "Memo")) return d.memoColumn;
  if (platform::IEquals(name, "Initial")) return d.initialColumn;
  return ShortenName(d, name, kColumnLimit);
}
// A column of a detail table: only Desc has another form there.
inline std::string DetailColumnName(const SchemaDialect& d, std::string_view name) {
  if (platform::IEquals(name, "Desc")) return d.descColumn;
  return ShortenName(d, name, kColumnLimit);
}

// A column's name as a row of a recordset names it: the statement form
// without the kind's quotes ("[Desc]" is Desc, "Description" stays).
inline std::string FieldName(std::string_view statementForm) {
  std::string_view n = statementForm;
  if (n.size() >= 2 && ((n.front() == '[' && n.back() == ']') || (n.front() == '"' && n.back() == '"') ||
                        (n.front() == '`' && n.back() == '`')))
    n = n.substr(1, n.size() - 2);
  return std::string(n);
}

// The query that reads at most the first row of a table (a table name as
// TableNameInStatements gives it).
inline std::string FirstRowQuery(const SchemaDialect& d, std::string_view quotedTable) {
  return d.firstRowHead + std::string(quotedTable) + d.firstRowTail;
}

}  // namespace PavimoDB60
