// The commit routine's orders, as a collection's commit must keep them: each
// request numbered once from 1 while the message is written, one message
// sent once, every request in it a member's. A collection that breaks one
// stops the program instead of matching an answer to the wrong member.
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "Pavimo60/namelists/tests/ListTestSupport.h"
#include "Pavimo60/records/CommitRun.h"
#include "Pavimo60/session/pvErrors.h"
#include "Pavimo60/session/xmlBldr.h"

namespace Pavimo60 {
namespace {

// A collection of `count` members that takes every answer as it comes.
class Members : public Committable {
 public:
  explicit Members(std::size_t count) : count_(count) {}
  std::size_t CommitCount() const override { return count_; }
  std::string CommitKey(std::size_t position) const override { return std::to_string(position); }
  pvErrors& CommitErrors(std::size_t) override { return *errors_; }
  void CommitAccepted(std::size_t, const CommitAnswer&) override {}

 private:
  std::size_t count_;
  std::shared_ptr<pvErrors> errors_ = pvErrors::Create();
};

using CommitRunDeathTest = testing::SessionTest;
TEST_F(CommitRunDeathTest, ARequestNumberedOutOfOrderOrAMessageSentTwiceStopsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "fast");
  Connect();
  auto errors = pvErrors::Create();
  Members one(1);
  // The request of member 2 in a collection of one: written, sent and
  // answered, it would name no member.
  const std::string secondRequest =
      R"(<ClassAddRq requestID="2"><ClassAdd><Name>Second</Name></ClassAdd></ClassAddRq>)";
  struct Case {
    const char* broken;
    std::function<void(CommitRun&)> steps;
  } cases[] = {
      {"position >= 1", [](CommitRun& run) { run.Sent(0); }},
      {"== sent_.end\\(\\)",
       [](CommitRun& run) {
         run.Sent(1);
         run.Sent(1);
       }},
      {"p <= count",
       [&](CommitRun& run) {
         run.Builder().InsertRawXML(secondRequest);
         run.Sent(2);
         run.Finish(one);
       }},
      {"!finished_",
       [&](CommitRun& run) {
         run.Finish(one);
         run.Finish(one);
       }},
      {"!finished_",
       [&](CommitRun& run) {
         run.Finish(one);
         run.Unsent(1);
       }},
  };
  for (const auto& c : cases)
    EXPECT_DEATH(
        {
          CommitRun run(*errors, "Test", "Name");
          c.steps(run);
        },
        std::string("invariant broken.*") + c.broken)
        << c.broken;
}

}  // namespace
}  // namespace Pavimo60
