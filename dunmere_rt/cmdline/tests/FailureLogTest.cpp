// The error log after failing runs (FailureLogCases.h), through the program
// on an SQLite sync database, and a server that does not answer, which needs
// no server.
#include <gtest/gtest.h>

#include "dunmere_rt/cmdline/tests/FailureLogCases.h"

namespace dunmere_rt::testing {
namespace {

class FailureLogTest : public ScenarioTest<AccessProgramTest> {};

TEST_F(FailureLogTest, EachFailureWithAdviceIsOneEntryALineOfTheLog) {
  std::vector<FailingRun> cases = CompanyFileFailures(*this, platform::testing::TestDir().string());
  const std::string port = platform::IntToText(ClosedPort());
  const std::string server = "server 127.0.0.1, port " + port;
  cases.push_back({"a server that does not answer",
                   {"/CONNECT=DRIVER={MariaDB Unicode};SERVER=127.0.0.1;PORT=" + port +
                        ";DATABASE=books;UID=sync;PWD=hunter22;",
                    "/GETALL", "OVERWRITE,Customer"},
                   " | Nothing answers on " + server +
                       ": make sure the database server is running on that machine and that the port is the one it "
                       "listens on. | Tried user sync on " + server +
                       ", database books. | The connection is the one /CONNECT= gives on the command line; correct "
                       "it there.",
                   "hunter22"});
  CheckEachFailureIsOneEntryALine(cases);
}

}  // namespace
}  // namespace dunmere_rt::testing
