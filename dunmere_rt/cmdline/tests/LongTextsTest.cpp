// What the built program does with texts at and past a database's columns:
// company files at long paths keep their history rows whole, and a database
// made before its columns were widened says once which column cut a text,
// or stops before any table when the company file's path would not fit.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "dunmere_rt/cmdline/tests/LimitsScenario.h"
#include "dunmere_rt/cmdline/tests/RunProgram.h"
#include "dunmere_rt/cmdline/tests/ScenarioTest.h"
#include "platform/runtime/Text.h"

namespace dunmere_rt::testing {
namespace {

namespace fs = std::filesystem;

// The test's company file copied to a path of exactly `chars` characters
// (folders of at most 200, as a file system takes them).
std::string CompanyAt(const std::string& company, std::size_t chars) {
  fs::path at = fs::path(company).parent_path();
  const std::string file = "co.qbw";
  while (at.string().size() + 1 + file.size() < chars) {
    std::size_t room = chars - at.string().size() - 1 - file.size() - 1;
    at /= std::string(std::min<std::size_t>(room, 200), 'p');
  }
  fs::create_directories(at);
  fs::path target = at / file;
  fs::copy_file(company, target, fs::copy_options::overwrite_existing);
  EXPECT_EQ(target.string().size(), chars);
  return target.string();
}

std::string HistoryFile(platform::ado::Connection& db, const std::string& table) {
  auto rs = platform::ado::Recordset::Create();
  rs->Open("SELECT QBWFile FROM history WHERE TableName = ?", db.shared_from_this(), platform::ado::adOpenForwardOnly,
           platform::ado::adLockReadOnly, -1, {platform::Variant(table)});
  std::string out = rs->Eof() ? std::string("(no row)") : rs->Fields().Item(0L).Value().ToString();
  rs->Close();
  return out;
}

std::size_t Occurrences(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class LongTexts : public ScenarioTest<AccessProgramTest> {
 protected:
  void UseCompany(const std::string& path) { ::setenv("QBSIM_COMPANY", path.c_str(), 1); }
};

TEST_F(LongTexts, CompanyFilesAtLongPathsKeepTheirHistoryWhole) {
  for (std::size_t chars : {255u, 256u, 500u}) {
    const std::string path = CompanyAt(company_, chars);
    UseCompany(path);
    ProcResult r = RunProgram(TableArgs(false, "Customer"));
    ASSERT_EQ(r.status, 0) << chars << ": " << r.out << r.err;
    EXPECT_EQ(HistoryFile(*Open(), "customer"), path) << chars;
    r = RunProgram(TableArgs(true, "Customer"));
    ASSERT_EQ(r.status, 0) << chars << ": " << r.out << r.err;
    EXPECT_EQ(HistoryFile(*Open(), "customer"), path) << chars;
  }
}

// A database made before: its history keeps paths of 200 characters and its
// index of names full names of 200. Nothing of it is altered; a path or a
// name that does not fit is told once, by the populate and the refresh.
TEST_F(LongTexts, AnOldDatabaseTellsTheColumnThatCannotHoldAText) {
  {
    auto db = Open();
    db->Execute("DROP TABLE history");
    db->Execute("CREATE TABLE history (TableName VARCHAR(200), ModifiedDate DATETIME, QBWFile VARCHAR(200))");
    db->Execute("DROP TABLE entity");
    db->Execute("CREATE TABLE entity (ListID VARCHAR(200), FullName VARCHAR(200), TableName VARCHAR(200))");
  }
  // A path exactly as wide as the column fits, whole, and nothing is said of it.
  const std::string fits = CompanyAt(company_, 200);
  UseCompany(fits);
  ProcResult r = RunProgram(TableArgs(false, "Customer"));
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(HistoryFile(*Open(), "customer"), fits);
  EXPECT_EQ(r.err.find("QBWFile"), std::string::npos) << r.err;

  // One character longer: the run stops before any table, saying so once,
  // and the history keeps what the last run wrote.
  UseCompany(CompanyAt(company_, 201));
  r = RunProgram(TableArgs(false, "Customer"));
  EXPECT_NE(r.status, 0) << r.out << r.err;
  const std::string said = r.out + BeforeLastLine(r.err);
  EXPECT_EQ(Occurrences(said, "the column QBWFile of the table history holds 200"), 1u) << said;
  EXPECT_NE(said.find("/CREATEDATABASE"), std::string::npos) << said;
  EXPECT_EQ(said.find("CashFlowClassification"), std::string::npos) << said;
  EXPECT_EQ(HistoryFile(*Open(), "customer"), fits);

  // A full name longer than the index's column: stored cut, and said once.
  UseCompany(company_);
  LimitsScenario limits;
  limits.company = company_;
  limits.Build();
  r = RunProgram(TableArgs(false, "Entity"));
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(Occurrences(r.err, "Column FullName of table entity holds 200 characters"), 1u) << r.err;
  EXPECT_NE(r.err.find("(/CREATEDATABASE)"), std::string::npos) << r.err;
  {
    auto rs = platform::ado::Recordset::Create();
    rs->Open("SELECT COUNT(*) FROM entity", Open());
    EXPECT_GT(rs->Fields().Item(0L).Value().ToLong(), 0) << "the rows are kept, their names cut";
  }

  // A rename a refresh of the customers carries into those full names cuts
  // them again: said once there too, in the same words.
  r = RunProgram(TableArgs(false, "Customer"));
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  SendToCompany(company_, limits.Changes()[0]);
  r = RunProgram(TableArgs(true, "Customer"));
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(Occurrences(r.err, "Column FullName of table entity holds 200 characters"), 1u) << r.err;
}

}  // namespace
}  // namespace dunmere_rt::testing
