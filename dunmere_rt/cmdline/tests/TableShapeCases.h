#pragma once
// Another program reshaping a sync table between two runs, through the
// program on either kind of database: a column of its own with a default
// (NOT NULL) added to one table, two columns the program writes dropped from
// another (one note names both). The next populate leaves the added column
// its default, says once which columns differ and what to do, and the row
// oracle counts what the dropped columns could not hold.
#include <gtest/gtest.h>

#include <string>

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

}  // namespace dunmere_rt::testing
