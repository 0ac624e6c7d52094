#pragma once
// What a sync database must hold, read from the company file itself: every
// record's row, its index rows and each of its detail rows (lines, the lines
// inside line groups, linked and applied-to transactions, payroll rows,
// custom-field rows), counted per table and per record key. Tests that claim
// "every row" compare the database with this, not with a second load made by
// the same code: a fault both loads share would pass such a comparison.
//
// The rules are the sync database's own naming rules, written here a second
// time on purpose and kept simple: the writer is what is under test.
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace platform::ado {
class Connection;
}

namespace roworacle {

struct TableCount {
  std::string keyColumn;             // ListID, TxnID or IDKEY
  std::map<std::string, long> byKey;  // rows per record key
  long Total() const;
};

// Rows by table name (lower case).
using Expected = std::map<std::string, TableCount>;

// The rows a full load of every table writes for the records of a dump
// (`qbsim dump` output).
Expected FromDump(const std::string& dumpXml);
// The same for a company file.
Expected FromCompany(const std::string& companyPath);

// The company's QuickBooks: its edition (US, CA, UK or AU) and the qbXML
// version text the program takes from it, the last it lists ("CA3.0").
// What the program fetches depends on both (see Compare).
struct Edition {
  std::string country = "US";
  std::string version;  // empty: the newest
};
// The edition a company file says its QuickBooks is.
Edition EditionOf(const std::string& companyPath);

struct Options {
  // Tables the comparison leaves out (lower case): tables a load was not
  // asked for, or whose rows the load rightly does not write.
  std::set<std::string> skip;
  // The company's QuickBooks: the records of the tables the program rightly
  // leaves unfetched from it are not expected, in their own table, the
  // index tables or any detail table.
  Edition edition;
  // Tables that must hold no row although the company file has the records
  // (a query that asks for no such lines).
  std::set<std::string> empty;
  // The record tables a load filled (lower case), when it did not fill them
  // all: those tables are compared, and every detail table for the rows of
  // their records only.
  std::set<std::string> loaded;
  // Compare only the tables the database holds; without it a table the
  // company gives rows and the database lacks is a difference.
  bool onlyTablesPresent = false;
  // At most this many differing keys are named per table.
  std::size_t keysNamed = 5;
  // A table lacking a column that database creation makes for it for the
  // company's edition (above) is a difference (CompareValues); false for a test's own tables
  // of a few columns.
  bool columnsAsMade = true;
};

// One line per table that differs: the totals and the first differing keys.
// Empty when the database holds exactly the rows the company file gives.
std::vector<std::string> Compare(const Expected& expected, platform::ado::Connection& db,
                                 const Options& options = {});

// The values the rows must hold, read from a dump: of every record, the text
// of each plain element in the column of its name, a reference's ListID and
// FullName, an address's parts, and its FullName and the name of its type's
// table in the index tables (entity, items, terms); of every line (by IDKEY and TxnLineID) and every linked or
// applied-to transaction (by IDKEY and TxnID), the same of its children.
// Left out: the times a record was made and changed (its EditSequence tells
// a stale row), aggregates the writer flattens by rules of its own, and the
// lines of items and terms.
struct ExpectedValues {
  struct Value {
    std::string column, text;
    // The longest text QuickBooks takes in the element, in characters, in
    // the widest of its editions; none where the layouts state no limit.
    std::optional<int> limit;
  };
  struct Row {
    std::vector<Value> values;
  };
  // Table (lower case) -> key -> the row.
  std::map<std::string, std::map<std::string, Row>> tables;
};
ExpectedValues ValuesFromDump(const std::string& dumpXml);

// One line per value that differs (at most keysNamed per table, then a
// count). A text stands cut to its column only where the company file's
// text is longer than QuickBooks itself takes in that element (a company
// file may hold one from before): any other cut is a difference, told with
// both lengths. An amount compares as an amount, a yes/no as true or false,
// a date by its day. A column the table lacks that database creation makes
// is one line, with the count of the values the company file gives it. Rows the database lacks are the
// row comparison's business (Compare) and are not named here.
std::vector<std::string> CompareValues(const ExpectedValues& expected, platform::ado::Connection& db,
                                       const Options& options = {});

// What the company file calls each list record, by ListID: the name a
// reference to it carries (its FullName, else its Name, else a sales rep's
// initials), its own FullName where it has one, and its level.
struct ListName {
  std::string name, fullName;
  std::optional<int> sublevel;
  // The longest name QuickBooks takes for the record's type (of the element
  // `name` comes from); none where the layouts state no limit.
  std::optional<int> limit;
};
using ExpectedNames = std::map<std::string, ListName>;
ExpectedNames NamesFromDump(const std::string& dumpXml);
ExpectedNames NamesFromCompany(const std::string& companyPath);

// Every name the database keeps of a list record, against the company file:
// each reference (a column X_ListID beside X_FullName, in any table) whose
// ListID is a list record's holds that record's current name, and each
// record's own row (a table with ListID and FullName: its type's table and
// the index tables) holds its FullName and Sublevel. A name stands cut to
// its column only by the rule of CompareValues. One line per table and
// column that differ, naming the first rows; empty when every name agrees.
std::vector<std::string> CompareNames(const ExpectedNames& expected, platform::ado::Connection& db,
                                      const Options& options = {});

}  // namespace roworacle
