/*
 * Builds what an engine run needs and reads back what it left. Configuration entries gather in
 * config_ through the Add methods, and Save writes them where the engine loads them. Company must
 * come before AddTask when a task needs the company file, because AddTask copies company_ as it is
 * at that moment. Status and LogLines read the files anew on each call, so they show the state
 * after the latest run.
 */
#include "CvRunFixture.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "Corvalt/CvEngine.h"
#include "PavimoDB60/PvDatabase.h"
#include "platform/ado/Ado.h"
#include "qbsim/QbSim.h"
#include "platform/runtime/Text.h"
#include "platform/testing/TestEnv.h"

namespace Corvalt::testing {

void RunFixture::SetUp() {
  config_ = CvConfig::Create();
  company_.clear();
}

// The first call fixes the scale; later calls in the same test return the same path and ignore the
// argument.
const std::string& RunFixture::Company(int scale) {
  if (!company_.empty()) return company_;
  company_ = (platform::testing::TestDir() / "company.qbw").string();
  QbSim::HostInfo host;
  host.supportedVersions = {"1.0", "2.0", "3.0", "4.0", "5.0", "6.0", "7.0", "8.0", "9.0"};
  QbSim::GenerateOptions o;
  o.scale = scale;
  QbSim::Generate(company_, host, o);
  ::setenv("QBSIM_COMPANY", company_.c_str(), 1);
  return company_;
}

// The first call in the process creates the database at `path` and keeps a copy under the system's
// temporary folder; later calls copy that file instead of building again. A later call must use a
// name not yet in the test folder, since copy_file without options throws when the target exists.
std::string RunFixture::SyncDatabase(const std::string& name) {
  static std::string made;
  std::string path = (platform::testing::TestDir() / name).string();
  if (made.empty()) {
    EXPECT_EQ(PavimoDB60::PvDatabase::Create()->CreateDataBase(path), 0);
    // The process id keeps test processes that run side by side from sharing one template file.
    made = (std::filesystem::temp_directory_path() / ("corvalt-sync-" + platform::IntToText(::getpid()) + ".mdb"))
               .string();
    std::filesystem::copy_file(path, made, std::filesystem::copy_options::overwrite_existing);
    // std::atexit takes a plain function, so the lambda captures nothing and reaches the static
    // `made`. The error_code overload keeps a failed removal from throwing during exit.
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove(made, ec);
    });
    return path;
  }
  std::filesystem::copy_file(made, path);
  return path;
}

std::shared_ptr<CvTask> RunFixture::AddTask(const std::string& name, std::int32_t operation,
                                            const std::string& database) {
  auto t = config_->Tasks()->Add(name);
  t->SetOperation(operation);
  t->SetDatabaseName(database);
  t->SetQBFile(company_);
  return t;
}

void RunFixture::AddDatabase(const std::string& name, const std::string& path) {
  auto d = config_->Databases()->Add(name);
  d->SetDBTypeNumber(cvDBTypeAccess);
  d->SetDBName(path);
}

std::shared_ptr<CvExtension> RunFixture::AddExtension(const std::string& name, const std::string& runProgId,
                                                      std::int32_t logUsage) {
  auto e = config_->Extensions()->Add(name);
  e->SetRunProgId(runProgId);
  e->SetLogFileUsage(logUsage);
  return e;
}

// ASSERT_EQ returns from this method only; the calling test goes on after a failed save.
void RunFixture::Save() { ASSERT_EQ(config_->Save(), 0); }

std::shared_ptr<CvTaskStatus> RunFixture::Status(const std::string& task) {
  auto s = CvTaskStatuses::Create();
  s->Load();
  return s->Item(std::string_view(task));
}

std::vector<std::string> RunFixture::LogLines() {
  std::ifstream in(Engine().engineLogPath);
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);) {
    // The log ends its lines with CR LF and getline takes off just the LF.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    auto tab = line.find('\t');
    out.push_back(tab == std::string::npos ? line : line.substr(tab + 1));
  }
  return out;
}

// The whole line must match, so text that is merely part of a longer entry does not count.
bool RunFixture::Logged(const std::string& source, const std::string& text, std::int32_t code) {
  std::string want = platform::IntToText(code) + "\t" + source + "\t" + text;
  for (auto& l : LogLines())
    if (l == want) return true;
  return false;
}

long RunFixture::Rows(const std::string& database, const std::string& sql) {
  auto c = platform::ado::Connection::Create();
  c->Open(PavimoDB60::BuildJetConnectionString(database));
  auto rs = platform::ado::Recordset::Create();
  rs->Open(sql, c);
  // Gives the first column of the first row, so `sql` should ask for a single number such as a
  // COUNT.
  return rs->Fields().Item(0L).Value().ToLong();
}

}  // namespace Corvalt::testing
