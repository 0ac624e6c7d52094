#pragma once
// Another program's statement that leaves a sync table unable to take the
// rows the program writes, through the program on either kind of database:
// a column added NOT NULL without a default (every row would be refused),
// and a column dropped while a run waits for QuickBooks, after the run had
// read the table's columns. The table fails with nothing of it written; its
// line and the run's last line, which names the database and the company
// file, say what happened and what mends it; and what the words advise,
// done as they give it, leaves every table as the company file has it. A
// column that gives itself a value (a generated one) is written around and
// told, as before. Only the other program's statement differs from case to
// case.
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
#include "dunmere_rt/cmdline/tests/TableShapeCases.h"
#include "platform/ado/Ado.h"

namespace dunmere_rt::testing {

// What the words of a case advise, and the test does as they give it.
enum class Advice {
  Statement,  // the first statement the words give, run on the database
  RunAgain,   // a run again, then the two commands that make the database again
  Nothing,    // the run was written: nothing to do
  Create,     // the database made again and loaded
};

struct ColumnRefusalCase {
  const char* name;
  bool file, server;  // the kinds it is a case of: an SQLite file, a MySQL server
  void (*statement)(platform::ado::Connection& db);  // what the other program does
  const char* pausedAt;  // the request a run waits at while it does it; "" between runs
  const char* failed;    // the table whose line fails; "" when the run is written
  const char* words;     // what the run says of it
  Advice advice;
};

inline void PrintTo(const ColumnRefusalCase& c, std::ostream* os) { *os << c.name; }

// An SQLite table made again by another program with one column more, NOT
// NULL, its rows copied with a value in it: SQLite adds no such column to a
// table holding rows.
inline void MakeCustomerAnewWithANotNullColumn(platform::ado::Connection& db) {
  RemakeSqliteTable(
      db, "customer",
      [](std::string& create) {
        ASSERT_NE(create.rfind(')'), std::string::npos) << create;
        create.insert(create.rfind(')'), ", [h7nd] INTEGER NOT NULL");
      },
      "SELECT *, 0 FROM [customer_was]");
}

inline constexpr const char* kNeedsValueWords = "Column h7nd of table customer must be given a value in every row";

// A column the program makes and fills where a record has a value, made NOT
// NULL by another program: on MySQL by a statement (once no row lacks it), on
// SQLite by the table made anew so. The customers without a parent go; the
// company file keeps them, and adds one more.
inline void MakeParentNotNull(platform::ado::Connection& db) {
  if (db.Kind() == platform::ado::DatabaseKind::MySQL) {
    db.Execute("DELETE FROM customer WHERE ParentRef_ListID IS NULL");
    db.Execute("ALTER TABLE customer MODIFY ParentRef_ListID varchar(255) NOT NULL");
    return;
  }
  RemakeSqliteTable(
      db, "customer",
      [](std::string& create) {
        const std::string head = "[ParentRef_ListID] ";
        const auto at = create.find(head);
        ASSERT_NE(at, std::string::npos) << create;
        auto end = create.find(", [", at);
        if (end == std::string::npos) end = create.rfind(')');
        create.insert(end, " NOT NULL");
      },
      "SELECT * FROM [customer_was] WHERE ParentRef_ListID IS NOT NULL");
}
inline constexpr const char* kParentNotNullWords =
    "Column ParentRef_ListID of table customer is NOT NULL, and the company file leaves it empty in some records";

inline const ColumnRefusalCase kColumnRefusalCases[] = {
    {"NotNullColumnAdded", false, true,
     [](platform::ado::Connection& db) { db.Execute("ALTER TABLE customer ADD COLUMN h7nd INT NOT NULL"); }, "",
     "Customer", kNeedsValueWords, Advice::Statement},
    // SQLite takes such a column on a table that holds no row.
    {"NotNullColumnAddedToAnEmptiedTable", true, true,
     [](platform::ado::Connection& db) {
       db.Execute("DELETE FROM customer");
       db.Execute("ALTER TABLE customer ADD COLUMN h7nd INT NOT NULL");
     },
     "", "Customer", kNeedsValueWords, Advice::Statement},
    {"TableMadeAnewWithANotNullColumn", true, false, MakeCustomerAnewWithANotNullColumn, "", "Customer",
     kNeedsValueWords, Advice::Statement},
    // A line table's column refuses the lines, and so the invoices.
    {"NotNullLineColumnAdded", false, true,
     [](platform::ado::Connection& db) { db.Execute("ALTER TABLE invoicelinedetail ADD COLUMN h7nd INT NOT NULL"); },
     "", "Invoice", "Column h7nd of table invoicelinedetail must be given a value in every row", Advice::Statement},
    {"GeneratedColumnAdded", false, true,
     [](platform::ado::Connection& db) {
       db.Execute("ALTER TABLE customer ADD COLUMN h7nd VARCHAR(50) AS (UPPER(Name)) VIRTUAL");
     },
     "", "", "Column h7nd of table customer is not one this program makes: it gives itself a value",
     Advice::Nothing},
    {"ProgramsColumnMadeNotNullOnAServer", false, true, MakeParentNotNull, "", "Customer", kParentNotNullWords,
     Advice::Statement},
    {"ProgramsColumnMadeNotNullInAFile", true, false, MakeParentNotNull, "", "Customer", kParentNotNullWords,
     Advice::Create},
    {"ColumnDroppedWhileARunWaits", true, true,
     [](platform::ado::Connection& db) { db.Execute("ALTER TABLE vendor DROP COLUMN VendorAddress_Addr2"); },
     "VendorQueryRq", "Vendor",
     "Column VendorAddress_Addr2 of table vendor is gone: another program dropped or renamed it during the run",
     Advice::RunAgain},
};

inline std::vector<ColumnRefusalCase> ColumnRefusalCasesOf(bool server) {
  std::vector<ColumnRefusalCase> out;
  for (const auto& c : kColumnRefusalCases)
    if (server ? c.server : c.file) out.push_back(c);
  return out;
}

// The statements the words give in parentheses, "(ALTER TABLE ...)", each
// whole however many parentheses it holds itself.
inline std::vector<std::string> AdvisedStatements(const std::string& words) {
  std::vector<std::string> out;
  for (std::size_t at = 0; (at = words.find("(ALTER TABLE ", at)) != std::string::npos;) {
    int depth = 0;
    std::size_t end = at;
    for (; end < words.size(); ++end) {
      if (words[end] == '(') ++depth;
      if (words[end] == ')' && --depth == 0) break;
    }
    out.push_back(words.substr(at + 1, end - at - 1));
    at = end;
  }
  return out;
}

// The run's last line.
inline std::string RunLastLine(const std::string& err) {
  const std::size_t end = err.find_last_not_of('\n');
  if (end == std::string::npos) return {};
  const std::size_t at = err.rfind('\n', end);
  return err.substr(at == std::string::npos ? 0 : at + 1, end - (at == std::string::npos ? 0 : at + 1) + 1);
}

// Every line of the oracle's differences is of `table` or its line tables
// (and there is one).
inline void OnlyTableDiffers(const std::string& differ, const std::string& table) {
  EXPECT_NE(differ, "") << "the table left unwritten lacks the company's new records";
  for (std::size_t at = 0; at < differ.size(); at = differ.find('\n', at) + 1)
    EXPECT_TRUE(differ.compare(at, table.size(), table) == 0) << differ;
}

// The case through the program: a populate, another user's new records in
// the company file, the other program's statement (between runs, or while a
// populate waits at a request), the runs that meet it, and what their words
// advise. `database` is how the last line names the database.
inline void CheckColumnRefusal(const ProgramDatabase& t, const std::string& company, const std::string& database,
                               const ColumnRefusalCase& c) {
  SCOPED_TRACE(c.name);
  ProcResult r = RunProgram(t.Args("/GETALL"));
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  ASSERT_EQ(StrictDifferences(company, *t.Open()), "") << "the first populate";
  AddToCompany(company);
  const std::vector<std::string> load = t.Args("/GETALL");
  // (The run that counts the requests loads the new records.)
  const int at = *c.pausedAt ? PlanPauseAt(company, load, c.pausedAt, 1, 2000) : 0;
  if (*c.pausedAt) {
    ASSERT_GT(at, 0) << c.pausedAt;
    std::thread run([&] { r = RunProgram(load); });
    AwaitRequest(company, at);
    c.statement(*t.Open());
    run.join();
    const auto sent = QbSim::PlannedRequests(company);
    QbSim::ClearFaultPlan(company);
    ASSERT_GE(sent.size(), std::size_t(at));
    ASSERT_EQ(sent[std::size_t(at) - 1], c.pausedAt) << "the pause fell where it was planned";
  } else {
    c.statement(*t.Open());
    r = RunProgram(load);
  }
  const std::string said = r.out + r.err;
  const std::string last = RunLastLine(r.err);

  if (!*c.failed) {
    EXPECT_EQ(r.status, 0) << said;
    EXPECT_EQ(Occurrences(said, c.words), 1) << "told once\n" << said;
    EXPECT_EQ(StrictDifferences(company, *t.Open()), "") << said;
    return;
  }
  EXPECT_EQ(r.status, 1) << said;
  const auto line = ("\n" + r.out).find("\n" + std::string(c.failed) + "\tERROR\t");
  ASSERT_NE(line, std::string::npos) << r.out;
  const std::string failedLine = r.out.substr(line, r.out.find('\n', line) - line);
  EXPECT_NE(failedLine.find(c.words), std::string::npos) << failedLine;
  EXPECT_NE(failedLine.find("nothing of the table was written"), std::string::npos) << failedLine;
  EXPECT_EQ(Occurrences(r.out, "\tERROR\t"), 1) << "no other table failed\n" << r.out;
  // The last line names the database and the company file, and says it all.
  EXPECT_NE(last.find(c.words), std::string::npos) << last;
  EXPECT_NE(last.find(database), std::string::npos) << last;
  EXPECT_NE(last.find(company), std::string::npos) << last;
  OnlyTableDiffers(StrictDifferences(company, *t.Open()), platform::ToLower(c.failed));

  if (!*c.pausedAt) {
    // Every run meets it until it is mended.
    ProcResult again = RunProgram(t.Args("/REFRESHDATABASE"));
    EXPECT_EQ(again.status, 1) << again.out << again.err;
    EXPECT_NE(RunLastLine(again.err).find(c.words), std::string::npos) << again.err;
  }

  if (c.advice == Advice::Statement) {
    const auto statements = AdvisedStatements(last);
    ASSERT_FALSE(statements.empty()) << last;
    t.Open()->Execute(statements.front());
    r = RunProgram(t.Args("/GETALL"));
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ((r.out + r.err).find("must be given a value"), std::string::npos) << r.out << r.err;
    EXPECT_EQ(StrictDifferences(company, *t.Open()), "") << "after " << statements.front();
    return;
  }
  if (c.advice == Advice::Create) {
    EXPECT_NE(last.find("create the database again (DunmereRT /CREATEDATABASE database,OVERWRITE) and load it with "
                        "/GETALL"),
              std::string::npos)
        << last;
    std::vector<std::string> create = t.Args("/CREATEDATABASE");
    create.back() += ",OVERWRITE";
    r = RunProgram(create);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    r = RunProgram(t.Args("/GETALL"));
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(StrictDifferences(company, *t.Open()), "") << "after the database was made again";
    return;
  }
  // Run again: the column is told missing, the rest of the table written.
  ProcResult again = RunProgram(t.Args("/GETALL"));
  EXPECT_EQ(again.status, 0) << again.out << again.err;
  EXPECT_NE(again.err.find("Table vendor has no column VendorAddress_Addr2"), std::string::npos) << again.err;
  const std::string differ = StrictDifferences(company, *t.Open());
  OnlyTableDiffers(differ, "vendor");
  for (std::size_t p = 0; p < differ.size(); p = differ.find('\n', p) + 1)
    EXPECT_NE(differ.substr(p, differ.find('\n', p) - p).find("VendorAddress_Addr2"), std::string::npos) << differ;
  // Or make the database again, as the first run's last line gives it.
  const std::string connect = load.front().starts_with("/CONNECT=") ? load.front() : std::string();
  const auto advised = AdvisedCommands(last, connect);
  ASSERT_EQ(advised.size(), 2u) << last;
  for (const auto& command : advised) {
    ProcResult mend = RunProgram(command);
    EXPECT_EQ(mend.status, 0) << mend.out << mend.err;
  }
  EXPECT_EQ(StrictDifferences(company, *t.Open()), "") << "after the commands the run gave";
}

// A refresh's fetch of a customer a new invoice names, into a customer
// table whose column another program gave a type that would store values
// changed: the invoice table fails saying the database refused what came,
// not QuickBooks; `mend` does what the words advise, and a populate then
// leaves every table as the company file has it.
inline void FollowUpFetchIntoARefusedTable(const ProgramDatabase& t, const std::string& company,
                                           const std::function<void(const std::string& words)>& mend) {
  ProcResult r = RunProgram(t.Args("/GETALL"));
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  GiveColumnType(*t.Open(), "customer", "Balance", "INT");
  pugi::xml_document d;
  platform::xml::Parse(d, QbSim::Dump(company, "Customer"));
  const std::string customer =
      platform::xml::ChildText(d.document_element().first_child().first_child().first_child(), "FullName");
  platform::xml::Parse(d, QbSim::Dump(company, "ItemService"));
  const std::string item =
      platform::xml::ChildText(d.document_element().first_child().first_child().first_child(), "FullName");
  SendToCompany(company, "<InvoiceAddRq><InvoiceAdd><CustomerRef><FullName>" + customer +
                             "</FullName></CustomerRef><InvoiceLineAdd><ItemRef><FullName>" + item +
                             "</FullName></ItemRef><Amount>10.00</Amount></InvoiceLineAdd></InvoiceAdd>"
                             "</InvoiceAddRq>");
  r = RunProgram(t.TableArgs(true, "Invoice"));
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_NE(r.out.find("Invoice\tERROR\tthe name " + customer +
                       " its records name could not be written: Column Balance of table customer is "),
            std::string::npos)
      << r.out;
  EXPECT_EQ((r.out + r.err).find("could not be fetched from QuickBooks"), std::string::npos) << r.out << r.err;
  // The invoices are written; the customer it names is not, nor the tables
  // the run of one table was not asked for.
  const std::string differ = StrictDifferences(company, *t.Open());
  EXPECT_NE(("\n" + differ).find("\ncustomer "), std::string::npos) << differ;
  EXPECT_EQ(("\n" + differ).find("\ninvoice"), std::string::npos) << differ;
  mend(RunLastLine(r.err));
  r = RunProgram(t.Args("/GETALL"));
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(StrictDifferences(company, *t.Open()), "") << "after the words were followed";
}

}  // namespace dunmere_rt::testing
