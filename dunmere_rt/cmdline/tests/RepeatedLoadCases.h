#pragma once
// Populates that meet rows, through the program on any kind of database: a
// populate into a new database, in which tables written by one table's load
// are emptied again by a later one (the terms' index writes the standard and
// the date-driven terms, each loaded on its own before it; the items' index
// writes the item types' rows), a populate over the database the first one
// left, and an item met twice in the first load of the items into an empty
// database. Each leaves every row of the company file once, and one history
// row a table: a delete the run skips because it believes a table empty
// shows as rows twice.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dunmere_rt/cmdline/tests/FaultPlan.h"
#include "dunmere_rt/cmdline/tests/RunProgram.h"
#include "dunmere_rt/cmdline/tests/ScenarioTest.h"
#include "dunmere_rt/cmdline/tests/TableRows.h"
#include "qbsim/QbSim.h"

namespace dunmere_rt::testing {

inline std::int64_t CountOf(platform::ado::Connection& db, const std::string& sql) {
  auto rs = platform::ado::Recordset::Create();
  rs->Open(sql, db.shared_from_this());
  return rs->Fields().Item(0L).Value().ToLong();
}

// The history's table names written more than once, one a line.
inline std::string HistoryNamesTwice(platform::ado::Connection& db) {
  auto rs = platform::ado::Recordset::Create();
  rs->Open("SELECT TableName FROM history GROUP BY TableName HAVING COUNT(*) > 1 ORDER BY TableName",
           db.shared_from_this());
  std::string out;
  for (; !rs->Eof(); rs->MoveNext()) out += rs->Fields().Item(0L).Value().ToString() + "\n";
  return out;
}

inline void CheckPopulatesOverRows(const std::string& folder, const ProgramDatabase& run) {
  const std::string company = folder + "/generated.qbw";
  QbSim::GenerateOptions o;
  o.scale = 20;
  QbSim::Generate(company, {}, o);
  ::setenv("QBSIM_COMPANY", company.c_str(), 1);
  for (const char* what : {"a populate into the new database", "a populate over the rows of the last"}) {
    SCOPED_TRACE(what);
    ProcResult r = RunProgram(run.Args("/GETALL"));
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    auto db = run.Open();
    EXPECT_EQ(Lines(CompanyDifferences(company, *db)), "");
    EXPECT_EQ(HistoryNamesTwice(*db), "");
  }

  // The items' first answer holds its first item twice, in a database
  // emptied of every row: the second replaces the custom-field rows the
  // first wrote in this run.
  const auto items = run.TableArgs(false, "Items");
  const int at = RequestNumber(CountedRequests(company, items), "ItemQueryRq", 2);  // the first block
  ASSERT_GT(at, 0);
  auto db = run.Open();
  const std::int64_t customRows = CountOf(*db, "SELECT COUNT(*) FROM dataextdetail");
  ASSERT_GT(customRows, 0);
  for (const auto& t : db->TableNames()) db->Execute("DELETE FROM " + db->QuoteIdentifier(t));
  ProcResult r = RunWithFault(company, items, at, QbSim::Fault::Kind::DuplicateRecord);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(CountOf(*db, "SELECT COUNT(*) FROM dataextdetail"), customRows);
  EXPECT_EQ(HistoryNamesTwice(*db), "");
}

}  // namespace dunmere_rt::testing
