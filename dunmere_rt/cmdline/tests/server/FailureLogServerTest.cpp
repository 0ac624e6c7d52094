// The error log after failing runs (FailureLogCases.h), through the program
// on a database of the live MariaDB, with the server's own refusals: a
// wrong password and a database it does not have.
#include <gtest/gtest.h>

#include "dunmere_rt/cmdline/tests/FailureLogCases.h"
#include "dunmere_rt/cmdline/tests/server/ServerProgramTest.h"

namespace dunmere_rt::testing {
namespace {

class FailureLogServer : public ScenarioTest<ServerProgramTest> {
 protected:
  FailureLogServer() : ScenarioTest("kelvaro_faillog_") {}
};

TEST_F(FailureLogServer, EachFailureWithAdviceIsOneEntryALineOfTheLog) {
  std::vector<FailingRun> cases = CompanyFileFailures(*this, platform::testing::TestDir().string());
  const std::string server = Value("SERVER"), on = "server " + server + ", port " + Value("PORT");
  cases.push_back({"a refused login",
                   {"/CONNECT=" + With("PWD", "not-the-password") + ";DATABASE=" + name_ + ";", "/GETALL",
                    "OVERWRITE,Customer"},
                   " | Please make sure that you entered the server name, user name and password correctly. | Tried "
                   "user " + Value("UID") + " on " + on + ", database " + name_ +
                       ". | The connection is the one /CONNECT= gives on the command line; correct it there.",
                   "not-the-password"});
  cases.push_back({"a database the server does not have",
                   {"/CONNECT=" + base_ + ";DATABASE=" + name_ + "_none;", "/GETALL", "OVERWRITE,Customer"},
                   " | The server " + server + " has no database " + name_ + "_none: create it with DunmereRT "
                   "/CREATEDATABASE " + name_ + "_none",
                   Value("PWD")});
  CheckEachFailureIsOneEntryALine(cases);
}

}  // namespace
}  // namespace dunmere_rt::testing
