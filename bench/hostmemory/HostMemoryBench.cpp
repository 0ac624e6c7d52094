// One populate task run again and again in one process, as the task
// engine's host runs its tasks for weeks: six tables of a generated company
// (scale 10,000 unless given) into a MariaDB database, each run as the
// host's worker runs it (a database object and a session of its own,
// opened, populated, let go, and the freed memory handed back as the host
// hands it back once a task's worker has ended). Prints after each run its wall time, the
// process's resident memory and what the heap holds. Goal: the resident
// memory after the last run (20 unless given) within 3 MB of that after the
// first, as on the Access kind: a run keeps nothing once it is over.
//
// The server is KELVARO_TEST_MYSQL's when set, else one the bench starts on
// loopback (scripts/mariadb-test-server). The company is generated once and
// kept in the temporary folder.
//
//   bench_host_memory [scale] [runs]
#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "bench/BenchStart.h"
#include "bench/populate/ServerFloor.h"
#include "PavimoDB60/PvDatabase.h"
#include "Pavimo60/enums/EnumTypes.h"
#include "Pavimo60/session/PavimoGlobals.h"
#include "Pavimo60/session/QBConnection.h"
#include "platform/ado/Ado.h"
#include "platform/runtime/ClassFactory.h"
#include "platform/runtime/Heap.h"
#include "platform/runtime/Text.h"
#include "platform/runtime/ThreadContext.h"
#include "qbsim/QbSim.h"

namespace fs = std::filesystem;

namespace {

constexpr double kGoalMB = 3;  // growth from the first run to the last, at most
// The task's tables (the task: lists and transactions with lines).
constexpr const char* kTables[] = {"Customer", "Vendor", "ItemService", "Invoice", "Bill", "Check"};

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "bench_host_memory: %s\n", what.c_str());
  std::exit(1);
}

double ResidentMB() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return double(resident) * double(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double HeapMB() {
  const struct mallinfo2 m = mallinfo2();
  return double(m.uordblks + m.hblkhd) / (1024.0 * 1024.0);
}

std::string Company(const fs::path& dir, int scale) {
  auto path = dir / ("company-" + platform::IntToText(scale) + ".qbw");
  if (fs::exists(path)) return path.string();
  auto tmp = path.string() + ".part-" + platform::IntToText(::getpid());
  fs::remove(tmp);
  QbSim::GenerateOptions o;
  o.scale = scale;
  QbSim::Generate(tmp, {}, o);
  fs::rename(tmp, path);
  return path.string();
}

}  // namespace

int main(int argc, char** argv) {
  const int scale = argc > 1 ? int(platform::ParseInt(argv[1]).value_or(10000)) : 10000;
  const int runs = argc > 2 ? int(platform::ParseInt(argv[2]).value_or(20)) : 20;
  if (scale < 1 || runs < 2) Fail("usage: bench_host_memory [scale] [runs of 2 or more]");
  // As the host starts.
  platform::KeepFreedMemoryForReuse();
  auto dir = fs::temp_directory_path() / "kelvaro-bench-host-memory";
  fs::create_directories(dir);
  const auto root = bench::ProcessRoot(dir);
  bench::StartLibraries(root);
  PavimoDB60::RegisterClasses(platform::ClassFactory::Instance());

  const std::string company = Company(dir, scale);
  std::unique_ptr<bench::BenchServer> server;
  std::string base;
  if (const char* s = std::getenv("KELVARO_TEST_MYSQL"); s && *s) {
    base = s;
  } else {
    server = bench::BenchServer::Start(dir / ("server-" + platform::IntToText(::getpid())), {});
    base = server->Connection();
  }
  const std::string name = "kelvaro_host_memory_" + platform::IntToText(::getpid());
  {
    auto db = PavimoDB60::PvDatabase::Create();
    db->Connect("bench", company);
    if (db->CreateDataBase2(name, base, PavimoDB60::MySQL) != 0) Fail("the database could not be made");
  }

  std::printf("populate of %zu tables at scale %d into MariaDB, %d runs in one process\n", std::size(kTables), scale,
              runs);
  std::printf("%4s %9s %13s %9s\n", "run", "seconds", "resident MB", "heap MB");
  double first = 0, last = 0;
  for (int run = 1; run <= runs; ++run) {
    const auto t0 = std::chrono::steady_clock::now();
    {
      auto session = Pavimo60::PavimoGlobals::QBConnection();
      auto db = PavimoDB60::PvDatabase::Create();
      db->Connect("bench", company);
      session->Connect("", "bench", Pavimo60::qbEnumFileOpenMode::DontCare, company);
      db->OpenDatabase(base + ";DATABASE=" + name);
      for (const char* table : kTables)
        if (db->PopulateTable(Pavimo60::PavimoGlobals::eVal(table, Pavimo60::voeDataBaseTableName)))
          Fail(std::string("the populate of ") + table + " failed");
      db->CloseDatabase();
      session->CloseConnection();
    }
    platform::GiveBackFreedMemory();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double resident = ResidentMB();
    if (run == 1) first = resident;
    last = resident;
    std::printf("%4d %9.2f %13.1f %9.1f\n", run, seconds, resident, HeapMB());
    std::fflush(stdout);
  }

  auto admin = platform::ado::Connection::Create();
  admin->Open(base);
  {
    // What each run loaded: the rows of the database's tables.
    auto rs = platform::ado::Recordset::Create();
    rs->Open("SELECT COALESCE(SUM(TABLE_ROWS), 0) FROM information_schema.TABLES WHERE TABLE_SCHEMA = ?", admin,
             platform::ado::adOpenForwardOnly, platform::ado::adLockReadOnly, -1, {platform::Variant(name)});
    std::printf("rows a run loads: about %.0f (the server's estimate)\n", rs->Fields().Item(0L).Value().ToDouble());
    rs->Close();
  }
  admin->Execute("DROP DATABASE IF EXISTS " + platform::ado::QuoteIdentifier(platform::ado::DatabaseKind::MySQL, name));
  admin->Close();
  std::error_code ec;
  fs::remove_all(root, ec);
  const double growth = last - first;
  std::printf("resident memory after run %d less after run 1: %.1f MB (goal: at most %.0f MB) %s\n", runs, growth,
              kGoalMB, growth <= kGoalMB ? "met" : "MISSED");
  platform::ThreadContext::EndCurrent();
  return 0;
}
