// A transaction list of about 20,000 transactions run against the simulated
// QuickBooks and exported into an SQLite file with SaveReportData, beside raw
// prepared sqlite3 inserts of the same rows in one transaction. Prints rows
// per second of each and the ratio of the export to the raw inserts (goal: at
// most 3 times). The company is generated once and kept in the temporary folder.
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/BenchStart.h"
#include "PavimoDB60/PvDatabase.h"
#include "Pavimo60/enums/EnumTypes.h"
#include "Pavimo60/reports/Report.h"
#include "Pavimo60/reports/rptResults.h"
#include "Pavimo60/session/QBConnection.h"
#include "platform/ado/Ado.h"
#include "qbsim/QbSim.h"
#include "platform/runtime/Text.h"

namespace fs = std::filesystem;

namespace {

// Processor time of the process, not elapsed time, so waiting for the disk does not count in what
// is measured with it.
double Cpu() { return double(std::clock()) / CLOCKS_PER_SEC; }

// The company is generated under a ".part" name and renamed when complete, so an interrupted run
// leaves no half-written file that the next run would take for finished. An existing file is
// reused unchecked: after a change to the options it must be deleted, or given another name here.
std::string Company(const fs::path& dir) {
  auto path = dir / "txnlist-20000.qbw";
  if (fs::exists(path)) return path.string();
  auto tmp = path.string() + ".part";
  fs::remove(tmp);
  QbSim::GenerateOptions o;
  o.scale = 21100;  // about 20,000 transactions besides the time records
  QbSim::Generate(tmp, {}, o);
  fs::rename(tmp, path);
  return path.string();
}

// The "-wal" and "-shm" files go too, as a log left from an earlier round does not belong to the
// new database. The empty file must exist because Raw opens it without SQLITE_OPEN_CREATE; SQLite
// takes a file of zero bytes for an empty database.
std::string FreshFile(const fs::path& dir, const char* name) {
  auto p = dir / name;
  for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(p.string() + suffix);
  std::ofstream(p).close();
  return p.string();
}

// Creating the objects stays outside the clock; whatever SaveReportData itself does is counted.
double Export(Pavimo60::Report& rep, const std::string& path) {
  auto db = PavimoDB60::PvDatabase::Create();
  auto c = platform::ado::Connection::Create();
  c->SetConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path);
  double t0 = Cpu();
  db->SaveReportData("Transaction List", rep, c, true);
  return Cpu() - t0;
}

// The clock covers the whole life of the file: opening, creating the table, inserting, committing
// and closing.
double Raw(Pavimo60::Report& rep, const std::string& path) {
  double t0 = Cpu();
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
  const int columns = rep.ColumnHeaders()->Count();
  std::string ddl = "CREATE TABLE t (", ins = "INSERT INTO t VALUES (";
  // Three columns follow the report's own, for the row's kind, data type and data value: a report
  // of 10 columns gives c0 to c12 and 13 placeholders.
  for (int i = 0; i < columns + 3; ++i) {
    ddl += std::string(i ? ", " : "") + "c" + platform::IntToText(i) + " VARCHAR(255)";
    ins += i ? ", ?" : "?";
  }
  sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  sqlite3_exec(db, (ddl + ")").c_str(), nullptr, nullptr, nullptr);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, (ins + ")").c_str(), -1, &st, nullptr);
  for (const auto& row : *rep.ReportRows()) {
    // Cell IDs count from 1, as SQLite's parameters do, so an ID serves directly as the parameter
    // number. SQLITE_STATIC makes no copy: the texts must stay unchanged in the report until the
    // row is stepped.
    for (const auto& cell : row->Columns())
      if (cell->ID >= 1 && cell->ID <= columns)
        sqlite3_bind_text(st, cell->ID, cell->Text.data(), int(cell->Text.size()), SQLITE_STATIC);
    sqlite3_bind_text(st, columns + 1, "DATA", 4, SQLITE_STATIC);
    sqlite3_bind_text(st, columns + 2, row->RowDataType.data(), int(row->RowDataType.size()), SQLITE_STATIC);
    sqlite3_bind_text(st, columns + 3, row->RowDataValue.data(), int(row->RowDataValue.size()), SQLITE_STATIC);
    sqlite3_step(st);
    sqlite3_reset(st);
    // A reset keeps the bound values. Without clearing them, a row that lacks a cell would repeat
    // the text of the row before instead of storing NULL.
    sqlite3_clear_bindings(st);
  }
  sqlite3_finalize(st);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  return Cpu() - t0;
}

}  // namespace

int main() {
  auto dir = fs::temp_directory_path() / "kelvaro-bench-reports";
  fs::create_directories(dir);
  const auto root = bench::ProcessRoot(dir);
  bench::StartLibraries(root);

  std::string company = Company(dir);
  auto qb = Pavimo60::QBConnection::Create();
  qb->Connect("", "bench", Pavimo60::qbEnumFileOpenMode::DontCare, company);
  auto rep = Pavimo60::Report::Create();
  rep->SetBaseReport(Pavimo60::qbRptTxnListByDate);
  double t0 = Cpu();
  auto w0 = std::chrono::steady_clock::now();
  // The report is run once, and both writers then read the same rows, so its cost stays out of the
  // ratio.
  rep->Refresh();
  double run = Cpu() - t0;
  double runWall = std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
  const long rows = rep->ReportRows()->Count();

  double bestExport = 1e300, bestRaw = 1e300;
  // Each side keeps its fastest of three rounds, every round on a new file, which lessens the
  // effect of other load on the machine. With 0.30 s for the export and 0.12 s for the raw
  // inserts, the ratio is 2.50.
  for (int i = 0; i < 3; ++i) {
    bestRaw = std::min(bestRaw, Raw(*rep, FreshFile(dir, "raw.mdb")));
    bestExport = std::min(bestExport, Export(*rep, FreshFile(dir, "export.mdb")));
  }
  qb->CloseConnection();
  std::printf("report run: %ld rows in %.0f ms CPU (%.0f ms wall, simulator included), %.0f rows/s\n", rows, run * 1000,
              runWall * 1000, rows / runWall);
  std::printf("SaveReportData: %.0f ms CPU, %.0f rows/s; raw sqlite3 inserts: %.0f ms CPU, %.0f rows/s; ratio %.2f (goal <= 3.00)\n",
              bestExport * 1000, rows / bestExport, bestRaw * 1000, rows / bestRaw, bestExport / bestRaw);
  std::error_code ec;
  // With an error code passed, a failed removal does not throw and the results still count as a
  // success.
  fs::remove_all(root, ec);
  return 0;
}
