#pragma once
// The error log after runs that fail, through the program on any kind of
// database: the cases whose messages carry advice (a missing company file, a
// file that is no company file, a server that does not answer or refuses
// the login) each leave the log as entries only, an empty line and one line
// of four tab-separated fields an entry, which the log viewer reads as as
// many rows, the message's advice on its entry's line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dunmere_rt/cmdline/tests/RunProgram.h"
#include "dunmere_rt/cmdline/tests/ScenarioTest.h"
#include "dunmere_rt/common/modMistrel.h"
#include "mistrel/LogView.h"
#include "platform/runtime/Regional.h"
#include "platform/runtime/Text.h"
#include "platform/shell/Folders.h"

namespace dunmere_rt::testing {

// The error log's entries (UTF-8), each checked to be an empty line and one
// line of four fields of which the first is a date; the log viewer reads the
// file as the same rows.
inline std::vector<Mistrel::LogRow> ErrorLogEntries() {
  const std::string path = modMistrel::ErrorLogPath();
  std::vector<Mistrel::LogRow> entries;
  if (!std::filesystem::exists(platform::shell::NativePath(path))) return entries;
  const std::string text = ReadWholeFile(platform::shell::NativePath(path));
  std::size_t at = 0;
  while (at < text.size()) {
    if (text.compare(at, 2, "\r\n") != 0) {
      ADD_FAILURE() << "no empty line before the entry at byte " << at << " of the log:\n" << text;
      return entries;
    }
    const std::size_t begin = at + 2, end = text.find("\r\n", begin);
    const std::string line = text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
    const std::vector<std::string> fields = platform::Split(platform::Cp1252ToUtf8(line), "\t");
    EXPECT_EQ(fields.size(), 4u) << "an entry of four fields: " << line;
    EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << "an entry on one line: " << line;
    EXPECT_TRUE(platform::ParseGeneralDate(fields.front()).has_value()) << "an entry begins with its date: " << line;
    Mistrel::LogRow row;
    for (std::size_t i = 0; i < fields.size() && i < row.size(); ++i) row[i] = fields[i];
    entries.push_back(row);
    if (end == std::string::npos) {
      ADD_FAILURE() << "the log's last entry is not ended by CR LF";
      break;
    }
    at = end + 2;
  }
  EXPECT_EQ(Mistrel::ReadLogFile(path, 1), entries) << "the viewer shows a row an entry";
  return entries;
}

struct FailingRun {
  std::string name;
  std::vector<std::string> args;
  std::string advice;  // what the run's entry of the log says, " | " where its message breaks a line
  std::string secret;  // what the log must never hold (a password), or empty
};

// The runs that fail because of the company file, on the database `run` writes.
inline std::vector<FailingRun> CompanyFileFailures(const ProgramDatabase& run, const std::string& folder) {
  const std::string missing = folder + "/gone.qbw", notes = folder + "/notes.qbw";
  std::ofstream(notes) << "Notes kept beside the books, not a company file.\n";
  std::vector<FailingRun> cases;
  for (bool refresh : {false, true}) {
    auto with = [&](const std::string& company) {
      auto args = run.TableArgs(refresh, "Customer");
      args.insert(args.end(), {"/QBWFILE", company});
      return args;
    };
    const std::string command = refresh ? " (/REFRESHDATABASE)" : " (/GETALL)";
    cases.push_back({"a missing company file" + command, with(missing),
                     "The specified company file " + missing + " was not found. Check the path after /QBWFILE", {}});
    cases.push_back({"a file that is no company file" + command, with(notes),
                     "The file " + notes + " is not a QuickBooks company file: name the company file (.qbw) with "
                     "/QBWFILE path",
                     {}});
  }
  return cases;
}

// Each run fails and adds an entry saying its advice; after it the log is
// entries only, and the viewer shows as many rows.
inline void CheckEachFailureIsOneEntryALine(const std::vector<FailingRun>& cases) {
  std::size_t before = ErrorLogEntries().size();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ProcResult r = RunProgram(c.args);
    EXPECT_NE(r.status, 0) << r.err;
    const std::vector<Mistrel::LogRow> entries = ErrorLogEntries();
    ASSERT_GT(entries.size(), before) << r.err;
    bool said = false;
    for (std::size_t i = before; i < entries.size(); ++i)
      said = said || entries[i][3].find(c.advice) != std::string::npos;
    EXPECT_TRUE(said) << "no entry says: " << c.advice << "\n" << ReadWholeFile(modMistrel::ErrorLogPath());
    if (!c.secret.empty()) {
      EXPECT_EQ(ReadWholeFile(modMistrel::ErrorLogPath()).find(c.secret), std::string::npos) << "a password logged";
    }
    before = entries.size();
  }
}

}  // namespace dunmere_rt::testing
