#pragma once
// What the report-export tests through the built program share, on the
// Access kind and on MariaDB: memorized requests of reports the simulated
// QuickBooks answers, a canned answer whose column titles hold quotes and
// brackets (customer names as Profit & Loss by Job shows them), and runs of
// the program against every table of a database.
#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "dunmere_rt/cmdline/tests/RunProgram.h"
#include "fennick6/MemorizedReports.h"
#include "platform/ado/Ado.h"
#include "qbsim/QbSim.h"
#include "platform/runtime/Text.h"
#include "platform/shell/Folders.h"
#include "platform/testing/TestEnv.h"

namespace dunmere_rt::testing::reportexport {

inline const std::string kAllDates =
    "<ReportPeriod><FromReportDate>1990-01-01</FromReportDate><ToReportDate>2100-12-31</ToReportDate></ReportPeriod>";

// Memorized under these names in the shared store.
inline void MemorizeReports(const std::string& folder) {
  std::filesystem::create_directories(platform::shell::NativePath(folder));
  auto list = Fennick6::MemorizedReports::Create();
  list->Add("Transactions", "<GeneralDetailReportQueryRq><GeneralDetailReportType>TxnListByDate</GeneralDetailReportType>" +
                                kAllDates + "</GeneralDetailReportQueryRq>");
  list->Add("Profit", "<GeneralSummaryReportQueryRq><GeneralSummaryReportType>ProfitAndLossStandard"
                      "</GeneralSummaryReportType>" + kAllDates + "</GeneralSummaryReportQueryRq>");
  list->Add("Balances", "<GeneralSummaryReportQueryRq><GeneralSummaryReportType>CustomerBalanceSummary"
                        "</GeneralSummaryReportType></GeneralSummaryReportQueryRq>");
  list->Add("Custom", "<CustomDetailReportQueryRq><CustomDetailReportType>CustomTxnDetail</CustomDetailReportType>" +
                          kAllDates +
                          "<SummarizeRowsBy>TotalOnly</SummarizeRowsBy><IncludeColumn>Date</IncludeColumn>"
                          "<IncludeColumn>Name</IncludeColumn><IncludeColumn>Amount</IncludeColumn>"
                          "</CustomDetailReportQueryRq>");
  list->Add("ByJob", "<GeneralSummaryReportQueryRq><GeneralSummaryReportType>ProfitAndLossByJob"
                     "</GeneralSummaryReportType></GeneralSummaryReportQueryRq>");
  list->SaveDefinitions(folder + "/" + Fennick6::kMemorizedReportsFile);
}

// Profit & Loss by Job as QuickBooks answers it for jobs whose names hold an
// apostrophe, double quotes, brackets and a back quote.
inline void CannedJobReport(const std::string& company) {
  auto col = [](int id, const std::string& title) {
    return "<ColDesc colID=\"" + platform::IntToText(id) + "\" dataType=\"AMTTYPE\"><ColTitle titleRow=\"1\"" +
           (title.empty() ? std::string() : " value=\"" + title + "\"") + "/><ColType>Amount</ColType></ColDesc>";
  };
  auto cells = [](const std::vector<std::string>& v) {
    std::string out;
    for (std::size_t i = 0; i < v.size(); ++i)
      out += "<ColData colID=\"" + platform::IntToText(std::int64_t(i) + 1) + "\" value=\"" + v[i] + "\"/>";
    return out;
  };
  QbSim::SetReport(company, "GeneralSummaryReportQueryRq", "ProfitAndLossByJob",
                   "<ReportRet><ReportTitle>Profit &amp; Loss by Job</ReportTitle><ReportBasis>Accrual</ReportBasis>"
                   "<NumRows>2</NumRows><NumColumns>6</NumColumns><NumColTitleRows>1</NumColTitleRows>" +
                       col(1, "") + col(2, "O'Brien &quot;Jr&quot;") + col(3, "[Main] Store") + col(4, "Smith]") +
                       col(5, "Back`tick") + col(6, "TOTAL") +
                       "<ReportData><DataRow rowNumber=\"1\"><RowData rowType=\"account\" value=\"Sales\"/>" +
                       cells({"Sales", "10.00", "20.00", "30.00", "40.00", "100.00"}) +
                       "</DataRow><TotalRow rowNumber=\"2\">" +
                       cells({"Net Income", "10.00", "20.00", "30.00", "40.00", "100.00"}) +
                       "</TotalRow></ReportData></ReportRet>");
}
// Its table's columns, with the fixed field names the command line asks for.
inline const std::vector<std::string> kJobColumns = {"FHEADER", "FOBRIEN\"JR\"", "F[MAIN]STORE", "FSMITH]",
                                                     "FBACK`TICK", "FTOTAL", "ROWTYPE", "ROWDATATYPE",
                                                     "ROWDATAVALUE"};

inline std::vector<std::string> ColumnNames(platform::ado::Connection& c, const std::string& table) {
  std::vector<std::string> out;
  for (auto& col : c.Columns(table)) out.push_back(platform::ToUpper(col.name));
  return out;
}

// Every table of the database with its columns.
inline std::map<std::string, std::vector<std::string>> Shapes(platform::ado::Connection& c) {
  std::map<std::string, std::vector<std::string>> out;
  for (auto& t : c.TableNames()) out[t] = ColumnNames(c, t);
  return out;
}

inline long CountRows(platform::ado::Connection& c, const std::string& tableOrView) {
  auto rs = platform::ado::Recordset::Create();
  rs->Open("SELECT count(*) FROM " + c.QuoteIdentifier(tableOrView), c.shared_from_this());
  return long(rs->Fields().Item(0L).Value().ToLong());
}

// From now on the company file counts the requests it answers (a fault
// beyond reach fails nothing).
inline void CountRequests(const std::string& company) {
  QbSim::Fault never;
  never.atRequest = 1 << 30;
  never.kind = QbSim::Fault::Kind::Status;
  never.statusCode = 1;
  QbSim::SetFaultPlan(company, {never});
}
inline long ReportRequests(const std::string& company) {
  long n = 0;
  for (auto& r : QbSim::PlannedRequests(company)) n += platform::IFind(r, "ReportQueryRq") != std::string::npos;
  return n;
}

// Runs the program with args(table) for every table, a few at a time, and
// lists the runs that were not refused with the guard's message. The program
// runs once per machine, so each worker has a machine of its own: a copy of
// the test's settings and memorized reports under a KELVARO_ROOT of its own.
template <class Args>
std::vector<std::string> NotRefused(const std::vector<std::string>& tables, Args args) {
  namespace fs = std::filesystem;
  constexpr int kWorkers = 4;
  std::vector<std::string> roots;
  for (int k = 0; k < kWorkers; ++k) {
    fs::path root = platform::testing::TestDir() / ("machine" + platform::IntToText(k));
    fs::create_directories(root);
    for (const char* d : {"appdata", "registry"})
      if (fs::exists(platform::testing::TestDir() / d))
        fs::copy(platform::testing::TestDir() / d, root / d, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    roots.push_back("KELVARO_ROOT=" + root.string());
  }
  std::vector<std::string> out;
  std::mutex mu;
  std::atomic<std::size_t> next{0};
  auto work = [&](int k) {
    for (std::size_t i; (i = next++) < tables.size();) {
      ProcResult r = RunProgram(args(tables[i]), {roots[std::size_t(k)]});
      if (r.status == 1 && r.err.find("The report cannot be saved in") != std::string::npos) continue;
      std::lock_guard<std::mutex> lock(mu);
      out.push_back(tables[i] + ": status " + platform::IntToText(r.status) + " " + r.err);
    }
  };
  std::vector<std::thread> threads;
  for (int k = 0; k < kWorkers; ++k) threads.emplace_back(work, k);
  for (auto& t : threads) t.join();
  return out;
}

}  // namespace dunmere_rt::testing::reportexport
