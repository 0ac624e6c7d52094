// listdemo as a user runs it against a generated company file, and what the
// file then holds as qbsim dumps it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/qbxmlrp/sim/QbSim.h"
#include "platform/runtime/Clock.h"
#include "platform/testing/RunProcess.h"
#include "platform/testing/TestEnv.h"

namespace {

using platform::testing::ProcResult;
using platform::testing::RunProcess;

bool Has(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

// A check with an expense line and an item line is committed, read back with
// its amount in words, and stands in the company file with both lines.
TEST(ListDemo, CheckWithAnExpenseAndAnItemLine) {
  platform::Clock::Set(std::chrono::system_clock::from_time_t(1700000000));
  const std::string company = (platform::testing::TestDir() / "company.qbw").string();
  QbSim::HostInfo host;
  QbSim::GenerateOptions o;
  o.scale = 10;
  QbSim::Generate(company, host, o);

  // The payee is the company's first vendor.
  ProcResult r = RunProcess(LISTDEMO_TOOL, {company, "check"});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto to = r.out.find(" on Checking to "), lines = r.out.find(", 1 expense and 1 item lines, amount 220.00");
  ASSERT_TRUE(to != std::string::npos && lines != std::string::npos) << r.out;
  const std::string payee = r.out.substr(to + 16, lines - to - 16);
  ASSERT_FALSE(payee.empty());
  EXPECT_TRUE(Has(r.out, "in words: Two Hundred Twenty  and 0/100")) << r.out;

  ProcResult dump = RunProcess(QBSIM_TOOL, {"dump", company, "--type", "Check"});
  ASSERT_EQ(dump.status, 0) << dump.err;
  for (const std::string& part : std::vector<std::string>{"<Memo>listdemo</Memo>", "<FullName>" + payee + "</FullName>", "office rent",
                                 "two hours", "<Amount>220.00</Amount>"})
    EXPECT_TRUE(Has(dump.out, part)) << part;

  // A payee QuickBooks does not know is refused and reported.
  r = RunProcess(LISTDEMO_TOOL, {company, "check", "Nobody Known"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(Has(r.err, "committing the check failed")) << r.err;
}

// A time entry, a statement charge, an inventory adjustment and an assembly
// build are committed through the Company's collections and stand in the
// company file as qbsim dumps it.
TEST(ListDemo, TimeEntryChargeAdjustmentAndBuild) {
  platform::Clock::Set(std::chrono::system_clock::from_time_t(1700000000));
  const std::string company = (platform::testing::TestDir() / "company.qbw").string();
  QbSim::HostInfo host;
  QbSim::GenerateOptions o;
  o.scale = 10;
  QbSim::Generate(company, host, o);

  ProcResult r = RunProcess(LISTDEMO_TOOL, {company, "timecharges"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(Has(r.out, ": PT2H30M by ")) << r.out;
  EXPECT_TRUE(Has(r.out, ": 2.00 x 95.00 = 190.00")) << r.out;
  EXPECT_TRUE(Has(r.out, ": 1 line of Part 100")) << r.out;
  EXPECT_TRUE(Has(r.out, ": 1 of Kit")) << r.out;
  struct Stored {
    const char* type;
    const char* part;
  };
  for (const Stored& s : {Stored{"TimeTracking", "<Notes>listdemo</Notes>"},
                          Stored{"Charge", "<Desc>listdemo charge</Desc>"},
                          Stored{"InventoryAdjustment", "<Memo>listdemo count</Memo>"},
                          Stored{"BuildAssembly", "<Memo>listdemo build</Memo>"}}) {
    ProcResult dump = RunProcess(QBSIM_TOOL, {"dump", company, "--type", s.type});
    ASSERT_EQ(dump.status, 0) << dump.err;
    EXPECT_TRUE(Has(dump.out, s.part)) << s.type << ": " << dump.out;
  }
}

}  // namespace
