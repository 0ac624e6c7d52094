#pragma once
// Another program reshaping a sync table, through the program on either
// kind of database: a column of its own with a default (NOT NULL) added to
// one table, two columns the program writes dropped from another (one note
// names both), between two runs: the next populate leaves the added column
// its default, says once which columns differ and what to do, and the row
// oracle counts what the dropped columns could not hold. Columns the program
// makes given defaults (OwnColumnsGivenDefaults) are written as always. And
// a table the run needs taken away (TableTakenAway).
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "dunmere_rt/cmdline/tests/ColumnTypeCases.h"
#include "dunmere_rt/cmdline/tests/FaultPlan.h"
#include "dunmere_rt/cmdline/tests/RunProgram.h"
#include "dunmere_rt/cmdline/tests/ScenarioTest.h"
#include "dunmere_rt/cmdline/tests/TableRows.h"
#include "platform/ado/Ado.h"
#include "qbsim/QbSim.h"
#include "tools/roworacle/RowOracle.h"

namespace dunmere_rt::testing {

// Every row and value of the company file.
inline std::string RowsAndValuesDiffer(const std::string& company, platform::ado::Connection& db) {
  roworacle::Options o;
  o.skip = {"companyactivity", "preferences"};
  o.edition = roworacle::EditionOf(company);
  const std::string dump = QbSim::Dump(company);
  auto lines = roworacle::Compare(roworacle::FromDump(dump), db, o);
  for (auto& l : roworacle::CompareValues(roworacle::ValuesFromDump(dump), db, o)) lines.push_back(l);
  return Lines(lines);
}

inline void ColumnAddedAndColumnDroppedBetweenRuns(const ProgramDatabase& t, const std::string& company) {
  ProcResult r = RunProgram(t.Args("/GETALL"));
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  t.Open()->Execute("ALTER TABLE customer ADD COLUMN h6nn INT NOT NULL DEFAULT 7");
  t.Open()->Execute("ALTER TABLE vendor DROP COLUMN VendorAddress_City");
  t.Open()->Execute("ALTER TABLE vendor DROP COLUMN VendorAddress_State");
  r = RunProgram(t.Args("/GETALL"));
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  const std::string said = r.out + r.err;
  EXPECT_NE(said.find("Column h6nn of table customer is not one this program makes"), std::string::npos) << said;
  EXPECT_NE(said.find("Table vendor has no columns VendorAddress_City and VendorAddress_State: what QuickBooks "
                      "gives for them is not stored. Create the database again with its company file named "
                      "(DunmereRT /CREATEDATABASE database /QBWFILE company.qbw"),
            std::string::npos)
      << said;
  EXPECT_LE(Occurrences(said, "h6nn"), 1) << "told once at most, not for every block or load\n" << said;
  EXPECT_EQ(Occurrences(said, "VendorAddress_City"), 1) << said;
  auto rs = platform::ado::Recordset::Create();
  rs->Open("SELECT COUNT(*), MIN(h6nn), MAX(h6nn) FROM customer", t.Open());
  EXPECT_GT(rs->Fields().Item(0L).Value().ToLong(), 0);
  EXPECT_EQ(rs->Fields().Item(1L).Value().ToLong(), 7);
  EXPECT_EQ(rs->Fields().Item(2L).Value().ToLong(), 7);
  rs->Close();
  const std::string differ = RowsAndValuesDiffer(company, *t.Open());
  EXPECT_NE(differ.find("vendor: the table has no column VendorAddress_City for the "), std::string::npos) << differ;
  EXPECT_NE(differ.find("vendor: the table has no column VendorAddress_State for the "), std::string::npos) << differ;
  EXPECT_EQ(Occurrences(differ, "\n"), 2) << "nothing else differs\n" << differ;
}

// The first row of a query as texts, each followed by "|" (Null as "<null>").
inline std::string FirstRow(platform::ado::Connection& db, const std::string& sql,
                            const std::vector<platform::Variant>& params = {}) {
  auto rs = platform::ado::Recordset::Create();
  rs->Open(sql, db.shared_from_this(), platform::ado::adOpenStatic, platform::ado::adLockReadOnly, -1, params);
  std::string row;
  for (long i = 0; !rs->Eof() && i < rs->Fields().Count(); ++i) {
    const platform::Variant v = rs->Fields().Item(i).Value();
    row += (v.IsNull() || v.IsEmpty() ? std::string("<null>") : v.ToString()) + "|";
  }
  return row;
}

// A column's type as the database declares it ("varchar(255)", "CURRENCY").
inline std::string ColumnTypeOf(platform::ado::Connection& db, const std::string& table, const std::string& column) {
  auto rs = platform::ado::Recordset::Create();
  const bool server = db.Kind() == platform::ado::DatabaseKind::MySQL;
  rs->Open(server ? "SELECT COLUMN_TYPE FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() AND "
                    "TABLE_NAME = ? AND COLUMN_NAME = ?"
                  : "SELECT type FROM pragma_table_info(?) WHERE name = ? COLLATE NOCASE",
           db.shared_from_this(), platform::ado::adOpenStatic, platform::ado::adLockReadOnly, -1,
           {platform::Variant(table), platform::Variant(column)});
  return rs->Eof() ? std::string() : rs->Fields().Item(0L).Value().ToString();
}

// What another user adds to the company file: a customer, a vendor and an
// invoice, so that a table left unwritten is seen to lack its record.
inline void AddToCompany(const std::string& company) {
  pugi::xml_document d;
  platform::xml::Parse(d, QbSim::Dump(company, "ItemService"));
  const std::string item =
      platform::xml::ChildText(d.document_element().first_child().first_child().first_child(), "FullName");
  SendToCompany(company,
                "<CustomerAddRq><CustomerAdd><Name>Column Case Customer</Name></CustomerAdd></CustomerAddRq>"
                "<VendorAddRq><VendorAdd><Name>Column Case Vendor</Name></VendorAdd></VendorAddRq>"
                "<InvoiceAddRq><InvoiceAdd><CustomerRef><FullName>Column Case Customer</FullName></CustomerRef>"
                "<InvoiceLineAdd><ItemRef><FullName>" +
                    item + "</FullName></ItemRef><Amount>10.00</Amount></InvoiceLineAdd></InvoiceAdd></InvoiceAddRq>");
}

// What another program does to a column the program makes and fills: a
// MySQL session's statement, and on SQLite, which alters no column, the
// table made anew with more after the column's type and its rows copied
// back, as a database tool does.
struct OwnColumnChange {
  const char* table;
  const char* column;
  const char* sqliteTail;  // what follows the column's type in the table made anew
  const char* mysql;
};

// A text, an amount of a line table and a reference's ID given defaults,
// each of which some record of the company file has none of (a customer
// made with a name alone, a customer that is no job), by either statement
// that gives one; and the key every record has made NOT NULL (a primary key
// on MySQL), which every row must be given a value for.
inline const OwnColumnChange kOwnColumnChanges[] = {
    {"customer", "Phone", "DEFAULT '0'", "ALTER TABLE customer ALTER COLUMN Phone SET DEFAULT '0'"},
    {"invoicelinedetail", "Amount", "DEFAULT 5",
     "ALTER TABLE invoicelinedetail MODIFY Amount DECIMAL(19,4) NULL DEFAULT 5"},
    {"customer", "ParentRef_ListID", "DEFAULT '80000001-1'",
     "ALTER TABLE customer MODIFY ParentRef_ListID VARCHAR(255) NULL DEFAULT '80000001-1'"},
    {"customer", "CreditLimit", "DEFAULT 7", "ALTER TABLE customer ALTER COLUMN CreditLimit SET DEFAULT 7"},
    {"customer", "ListID", "NOT NULL", "ALTER TABLE customer ADD PRIMARY KEY (ListID)"},
};

inline void ChangeOwnColumn(platform::ado::Connection& db, const OwnColumnChange& c) {
  if (db.Kind() == platform::ado::DatabaseKind::MySQL) {
    db.Execute(c.mysql);
    return;
  }
  const std::string type = ColumnTypeOf(db, c.table, c.column);
  ASSERT_NE(type, "") << c.table << "." << c.column;
  GiveColumnType(db, c.table, c.column, type + " " + c.sqliteTail);
}

// Columns the program makes given defaults or made NOT NULL by another
// program between two runs, beside a column of that program's own with a
// default: the populate and a refresh of new records each write every value
// of the program's columns (where QuickBooks gives nothing, what such a
// column holds without a default) and leave the other program's column its
// default, told once; the program's own columns are told as nothing.
inline void OwnColumnsGivenDefaults(const ProgramDatabase& t, const std::string& company) {
  ProcResult r = RunProgram(t.Args("/GETALL"));
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  for (const auto& c : kOwnColumnChanges) ChangeOwnColumn(*t.Open(), c);
  t.Open()->Execute("ALTER TABLE customer ADD COLUMN h6nn INT NOT NULL DEFAULT 7");
  auto told = [](const ProcResult& run) {
    const std::string said = run.out + run.err;
    EXPECT_EQ(Occurrences(said, "Column h6nn of table customer is not one this program makes"), 1) << said;
    for (std::size_t at = 0; (at = said.find("this program makes", at)) != std::string::npos; ++at) {
      const std::string line = said.substr(said.rfind('\n', at) + 1, said.find('\n', at) - said.rfind('\n', at) - 1);
      for (const auto& c : kOwnColumnChanges) EXPECT_EQ(line.find(c.column), std::string::npos) << line;
    }
  };
  r = RunProgram(t.Args("/GETALL"));
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  told(r);
  EXPECT_EQ(RowsAndValuesDiffer(company, *t.Open()), "") << "after the populate";

  AddToCompany(company);
  r = RunProgram(t.Args("/REFRESHDATABASE"));
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  told(r);
  EXPECT_EQ(RowsAndValuesDiffer(company, *t.Open()), "") << "after the refresh";
  // The new customer's columns that QuickBooks gives nothing for hold what
  // such a column holds without a default (its mobile number, its class),
  // not the defaults.
  const std::string added = " FROM customer WHERE Name = 'Column Case Customer'";
  EXPECT_EQ(FirstRow(*t.Open(), "SELECT Phone, ParentRef_ListID, CreditLimit, h6nn" + added),
            FirstRow(*t.Open(), "SELECT Mobile, ClassRef_ListID, NULL, 7" + added));
  EXPECT_EQ(FirstRow(*t.Open(), "SELECT MIN(h6nn), MAX(h6nn) FROM customer"), "7|7|");
}

// Another program's statement that takes away a table the run needs, or a
// column its rows are found by, between two runs or while a run waits for
// QuickBooks at a request. The run fails the table that needs it (or, with
// the history gone before it began, stops before its first table) saying
// what is missing and the commands that mend it; it lists every table it
// was asked for; nothing but the table taken away is unlike the company
// file; and the commands its words give, run as given, leave every table as
// the company file has it. Only the statement, the command and the moment
// differ from case to case.
struct MissingTableCase {
  const char* name;
  const char* statement;
  const char* command;   // "/GETALL" or "/REFRESHDATABASE"
  const char* pausedAt;  // the request the run waits at while the statement runs; "" between runs
  const char* failed;    // the table whose line fails; "" when the run stops before its first table
  const char* words;     // what the failure says
  const char* damaged;   // the one table the row oracle may find unlike the company file after the run
  // The run is of this table alone, after another user added an invoice to
  // the company file: the refresh then fetches the customer it names.
  const char* only = "";
};

inline void PrintTo(const MissingTableCase& c, std::ostream* os) { *os << c.name; }

inline const MissingTableCase kMissingTableCases[] = {
    {"CustomerDroppedBeforeARefresh", "DROP TABLE customer", "/REFRESHDATABASE", "", "Customer",
     "The database has no table customer", "customer"},
    {"CustomerDroppedBeforeAPopulate", "DROP TABLE customer", "/GETALL", "", "Customer",
     "The database has no table customer", "customer"},
    {"CustomerRenamedWhileAPopulateWaits", "ALTER TABLE customer RENAME TO customer_old", "/GETALL",
     "CustomerQueryRq", "Customer", "The database has no table customer", "customer"},
    {"CustomerDroppedWhileARefreshWaits", "DROP TABLE customer", "/REFRESHDATABASE", "CustomerQueryRq", "Customer",
     "The database has no table customer", "customer"},
    {"CustomerDroppedBeforeANewInvoiceNamesOne", "DROP TABLE customer", "/REFRESHDATABASE", "", "Invoice",
     "The database has no table customer", "customer", "Invoice"},
    // Nothing changed in the company file: the refresh writes no line.
    {"LineTableDroppedBeforeARefresh", "DROP TABLE invoicelinedetail", "/REFRESHDATABASE", "", "Invoice",
     "The database has no table invoicelinedetail", "invoicelinedetail"},
    {"HistoryDroppedBeforeAPopulate", "DROP TABLE history", "/GETALL", "", "", "The database has no table history",
     ""},
    {"HistoryDroppedWhileARefreshWaits", "DROP TABLE history", "/REFRESHDATABASE", "CustomerQueryRq", "Customer",
     "The database has no table history", ""},
    {"HistoryColumnDroppedBeforeARefresh", "ALTER TABLE history DROP COLUMN QBWFile", "/REFRESHDATABASE", "", "",
     "Table history of the database has no column QBWFile", ""},
};

// The two commands the words "Create the database again and load it: ..."
// give, each as the program's arguments, with the test's own /CONNECT= in
// place of the one they leave out.
inline std::vector<std::vector<std::string>> AdvisedCommands(const std::string& said, const std::string& connect) {
  const std::string head = "Create the database again and load it: DunmereRT ";
  auto at = said.find(head);
  if (at == std::string::npos) return {};
  at += head.size();
  std::string advice = said.substr(at, said.find("; in the window", at) - at);
  if (auto p = advice.find(" (/CONNECT= as in this run)"); p != std::string::npos) advice.erase(p);
  std::vector<std::vector<std::string>> commands(1);
  for (std::size_t i = 0; i <= advice.size();) {
    std::size_t end = std::min(advice.find(' ', i), advice.size());
    std::string word = advice.substr(i, end - i);
    i = end + 1;
    if (word == "DunmereRT") continue;
    if (word == "/CONNECT=...") word = connect;
    if (word.ends_with(",") && advice.compare(i, 5, "then ") == 0) {
      commands.back().push_back(word.substr(0, word.size() - 1));
      commands.emplace_back();
      i += 5;
      continue;
    }
    if (!word.empty()) commands.back().push_back(word);
  }
  return commands;
}

inline void TableTakenAway(const ProgramDatabase& t, const std::string& company, const MissingTableCase& c) {
  SCOPED_TRACE(c.name);
  ProcResult r = RunProgram(t.Args("/GETALL"));
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::vector<std::string> every = TablesListed(r.out);
  ASSERT_EQ(RowsAndValuesDiffer(company, *t.Open()), "") << "the first populate";
  const bool alone = *c.only;
  const std::vector<std::string> args = alone ? t.TableArgs(std::string(c.command) == "/REFRESHDATABASE", c.only)
                                              : t.Args(c.command);
  if (alone) {
    auto first = [&](const char* type) {
      pugi::xml_document d;
      platform::xml::Parse(d, QbSim::Dump(company, type));
      return platform::xml::ChildText(d.document_element().first_child().first_child().first_child(), "FullName");
    };
    SendToCompany(company, "<InvoiceAddRq><InvoiceAdd><CustomerRef><FullName>" + first("Customer") +
                               "</FullName></CustomerRef><InvoiceLineAdd><ItemRef><FullName>" + first("ItemService") +
                               "</FullName></ItemRef><Amount>10.00</Amount></InvoiceLineAdd></InvoiceAdd></InvoiceAddRq>");
  }
  if (*c.pausedAt) {
    const int at = PlanPauseAt(company, args, c.pausedAt, 1, 2000);
    ASSERT_GT(at, 0) << c.pausedAt;
    std::thread run([&] { r = RunProgram(args); });
    AwaitRequest(company, at);
    t.Open()->Execute(c.statement);
    run.join();
    QbSim::ClearFaultPlan(company);
  } else {
    t.Open()->Execute(c.statement);
    r = RunProgram(args);
  }
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_EQ(TablesListed(r.out), alone ? std::vector<std::string>{c.only} : every)
      << "every table asked for is listed\n" << r.out;
  const std::string last = r.err.substr(r.err.rfind('\n', r.err.size() - 2) + 1);
  EXPECT_NE(last.find(c.words), std::string::npos) << last;
  if (*c.failed) {
    const auto at = ("\n" + r.out).find("\n" + std::string(c.failed) + "\tERROR\t");
    EXPECT_NE(at, std::string::npos) << r.out;
    if (at != std::string::npos) {
      EXPECT_NE(r.out.substr(at, r.out.find('\n', at) - at).find(c.words), std::string::npos) << r.out;
    }
  }
  // A later table that needs the one taken away says so too, not the
  // driver's words or QuickBooks'.
  for (std::size_t at = 0; (at = r.out.find("\tERROR\t", at)) != std::string::npos; ++at)
    EXPECT_NE(r.out.substr(at, r.out.find('\n', at) - at).find(c.words), std::string::npos) << r.out;
  // Nothing but the table taken away is unlike the company file (of a run
  // of one table, nothing of that table: the others were not asked for).
  const std::string differ = RowsAndValuesDiffer(company, *t.Open());
  const std::string run = platform::ToLower(c.only);
  for (std::size_t at = 0; at < differ.size(); at = differ.find('\n', at) + 1) {
    const std::string line = differ.substr(at, differ.find('\n', at) - at);
    if (alone)
      EXPECT_FALSE(line.starts_with(run + ":") || line.starts_with(run + " ")) << differ;
    else
      EXPECT_TRUE(line.starts_with(std::string(c.damaged) + ":")) << differ;
  }

  const std::string connect = args.front().starts_with("/CONNECT=") ? args.front() : std::string();
  const auto advised = AdvisedCommands(last, connect);
  ASSERT_EQ(advised.size(), 2u) << last;
  for (const auto& command : advised) {
    ProcResult mend = RunProgram(command);
    EXPECT_EQ(mend.status, 0) << mend.out << mend.err;
  }
  EXPECT_EQ(RowsAndValuesDiffer(company, *t.Open()), "") << "after the commands the run gave";
}

}  // namespace dunmere_rt::testing
