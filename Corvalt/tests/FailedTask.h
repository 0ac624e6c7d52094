#pragma once
// A failing task through the built host, as the tests of a failure's words
// run it: "task NAME" exits 1, its line is the status the file then holds,
// and that text is the engine's form ("Failed: ", the driver's words, the
// advice, ":" and the number) on one line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Corvalt/CvTaskStatus.h"
#include "platform/testing/RunProcess.h"

namespace Corvalt::testing {

struct FailingCase {
  std::string task;
  // What the driver or the engine said, which the line keeps first.
  std::string words;
  // What happened and what to do: each piece must be on the line, after
  // the words.
  std::vector<std::string> advice;
  // The error's number, the line's end.
  std::string number;
};

// Runs the case's task with `program` (the built host, or a copy of it)
// and checks its line and status; gives the status text.
inline std::string ExpectFailsWithAdvice(const std::string& program, const FailingCase& c,
                                         const std::vector<std::string>& env = {}) {
  SCOPED_TRACE(c.task);
  const auto r = platform::testing::RunProcess(program, {"task", c.task}, env);
  EXPECT_EQ(r.status, 1) << r.err;
  auto statuses = CvTaskStatuses::Create();
  statuses->Load();
  auto entry = statuses->Item(std::string_view(c.task));
  const std::string status = entry ? entry->LastRunStatus() : std::string();
  EXPECT_NE(r.err.find("CorvaltHost: task " + c.task + ": " + status + "\n"), std::string::npos)
      << "the line is the status on file\n" << r.err << "\nstatus: " << status;
  EXPECT_TRUE(status.starts_with("Failed: " + c.words)) << status;
  EXPECT_EQ(status.find_first_of("\r\n"), std::string::npos) << status;
  std::size_t after = c.words.size();
  for (const auto& piece : c.advice) {
    const auto at = status.find(piece, after);
    EXPECT_NE(at, std::string::npos) << "missing, or out of order: " << piece << "\nin: " << status;
    if (at != std::string::npos) after = at + piece.size();
  }
  EXPECT_TRUE(status.ends_with(c.number)) << status;
  return status;
}

}  // namespace Corvalt::testing
