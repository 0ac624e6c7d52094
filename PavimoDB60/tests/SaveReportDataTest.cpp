// A run report stored as a table of an Access-kind database.
#include <fstream>

#include "PavimoDB60/tests/ReportExportCases.h"
#include "platform/testing/TestEnv.h"

namespace PavimoDB60 {
namespace {

TEST(SaveReportData, NamesRowsFailuresAndRefusalsOnAnAccessFile) {
  auto path = (platform::testing::TestDir() / "reports.mdb").string();
  std::ofstream(path).close();
  reportexport::RunExportCases([&] {
    auto c = platform::ado::Connection::Create();
    c->Open("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path);
    return c;
  });
}

}  // namespace
}  // namespace PavimoDB60
