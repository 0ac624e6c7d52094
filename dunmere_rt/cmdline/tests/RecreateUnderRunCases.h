#pragma once
// A database made again (/CREATEDATABASE ,OVERWRITE) by another user while a
// populate of it waits for QuickBooks, through the program on any kind of
// database: refused as a second run is, so that the populate does not go
// on into an empty database put in its place and end "Populated" with none
// of its first tables' rows there.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dunmere_rt/cmdline/tests/FaultPlan.h"
#include "dunmere_rt/cmdline/tests/RunProgram.h"
#include "dunmere_rt/cmdline/tests/ScenarioTest.h"
#include "dunmere_rt/cmdline/tests/TableRows.h"
#include "platform/testing/TestEnv.h"
#include "qbsim/QbSim.h"

namespace dunmere_rt::testing {

// `name`: the database as the refusal names it.
inline void CheckCreationRefusedUnderARun(const std::string& company, const ProgramDatabase& db,
                                          const std::string& name) {
  const std::vector<std::string> populate = db.Args("/GETALL");
  // Account is stored by then; the populate waits at Customer's first request.
  const int at = PlanPauseAt(company, populate, "CustomerQueryRq", 1, 5000);
  ASSERT_GT(at, 0);
  StartedProgram run = StartProgram(populate, "filling");
  AwaitRequest(company, at, [&] { return run.Ended(); });
  ASSERT_FALSE(run.Ended());

  // Another user's: one user's second program refuses to start beside the first.
  std::vector<std::string> create = db.Args("/CREATEDATABASE");
  create.back() += ",OVERWRITE";
  ProcResult made = RunProgram(create, {"KELVARO_ROOT=" + platform::testing::MakeTempDir("other-user").string()});
  EXPECT_FALSE(run.Ended()) << "the populate ended before the creation was tried: the pause is too short";
  EXPECT_EQ(made.status, 1) << made.out << made.err;
  EXPECT_NE(made.err.find("The database " + name + " is being populated or refreshed by another run"),
            std::string::npos)
      << made.err;

  ProcResult r = run.End();
  QbSim::ClearFaultPlan(company);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(StrictDifferences(company, *db.Open()), "");

  // Once the populate has ended the database is made again, empty.
  made = RunProgram(create);
  EXPECT_EQ(made.status, 0) << made.out << made.err;
  auto rs = platform::ado::Recordset::Create();
  rs->Open("SELECT COUNT(*) FROM account", db.Open());
  EXPECT_EQ(rs->Fields().Item(0L).Value().ToLong(), 0);
}

}  // namespace dunmere_rt::testing
