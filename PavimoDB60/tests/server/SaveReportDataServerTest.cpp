// A run report stored as a table of a MariaDB database (skipped without a
// server: scripts/test sets KELVARO_TEST_MYSQL).
#include <unistd.h>

#include <cstdlib>

#include "PavimoDB60/tests/ReportExportCases.h"

namespace PavimoDB60 {
namespace {

TEST(SaveReportDataServer, NamesRowsFailuresAndRefusalsOnMariaDb) {
  const char* s = std::getenv("KELVARO_TEST_MYSQL");
  if (!s || !*s) GTEST_SKIP() << "KELVARO_TEST_MYSQL is not set";
  std::string base = s, name = "kelvaro_rpt_" + platform::IntToText(getpid());
  auto admin = platform::ado::Connection::Create();
  admin->Open(base);
  admin->Execute("CREATE DATABASE " + admin->QuoteIdentifier(name) + " CHARACTER SET utf8mb4");
  reportexport::RunExportCases([&] {
    auto c = platform::ado::Connection::Create();
    c->Open(base + ";DATABASE=" + name);
    return c;
  });
  admin->Execute("DROP DATABASE " + admin->QuoteIdentifier(name));
}

}  // namespace
}  // namespace PavimoDB60
