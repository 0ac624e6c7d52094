// What a populate and a refresh cost as a user runs them: `DunmereRT /GETALL`
// of generated companies at scales 5,000 and 20,000 into the Access kind (an
// SQLite file), each set against raw SQLite inserts of the same rows in one
// transaction, and a refresh of 5 changed records at scale 20,000 against the
// fixed cost of a run (a refresh of a company of 10 with nothing changed).
//
// The marginal populate at a scale is its CPU time less that of the populate
// of the company of 10 (start-up, connecting, creating nothing, one request
// per table). Each populate and refresh runs KELVARO_BENCH_RUNS times (3
// unless set; each populate into a new empty database, each refresh after
// five new changes) and counts by its median. The raw anchors bind texts in
// place as the program does, and, a second anchor, copy them; both ratios are
// printed. The CPU ratios are judged in rounds (RawInsert): each round runs
// the fixed populate, the populate and the raw inserts back to back, and the
// ratio is the median of the rounds' own, so that a machine's drift over the
// minutes between one kind of run and the other falls on neither side.
// Where callgrind is installed, one populate at each scale and the raw
// anchors run once more under it, and the ratios are printed in
// instructions too: those hold on a machine shared with other work.
// Goals, printed after the runs:
//   - the marginal populate at most twice the raw C insert bound in place, at
//     both scales (so the cost per row stays flat as the company grows);
//   - a way-point beyond them, printed as "way" until it is reached and not
//     judged as a goal: the same at most 1.5 x with the simulated
//     QuickBooks' own share left out. It answers inside the program's
//     process, so its share is counted apart (the instructions of the calls
//     into its request processor, and the CPU time its processors tally for
//     QBSIM_CPU_FILE);
//   - the refresh at most the fixed cost plus one second;
//   - the program's peak memory (its maximum resident set) in a populate at
//     50,000 within a quarter of that at 5,000: every table that QuickBooks
//     can iterate comes in blocks and each answer is held once, so what a
//     populate holds does not grow with the company. The populates of that
//     measurement (PopulateMemory) run once each into a database of their
//     own;
//   - the same populate into MariaDB (PopulateServer) at scales 2,000 and
//     20,000, on two servers the bench starts on loopback (one with
//     MariaDB's defaults, one set up for a bulk load): its marginal wall
//     time at most 1.25 x the floor's, a raw ODBC client loading the same
//     rows into the program's own empty schema, and the server's CPU for
//     it at most 1.1 x the floor's; on the bulk-load server, the populate
//     at most twice the SQLite populate of the same company. Each runs in
//     KELVARO_BENCH_RUNS rounds, every database new, and each ratio is the
//     median of the rounds' own (one run swings by a quarter on a shared
//     machine).
// Generated companies are kept in the temporary folder between runs (made
// again when the simulator library is newer than they are); each run loads
// into a folder of its own there, so that benches run side by side.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/Instructions.h"
#include "bench/Runs.h"
#include "bench/populate/ServerFloor.h"
#include "platform/ado/Ado.h"
#include "platform/qbxmlrp/RequestProcessor.h"
#include "qbsim/QbSim.h"
#include "platform/runtime/ClassFactory.h"
#include "platform/runtime/Text.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The folder every run of the bench on this machine shares: the generated
// companies, which benches run side by side (one per worktree) use at once.
fs::path Dir() {
  auto d = fs::temp_directory_path() / "kelvaro-bench-populate";
  fs::create_directories(d);
  return d;
}

// This run's own folder in it, for its copies of the companies and its
// databases, so that a bench that starts empties no folder another one is
// loading into; removed when the bench ends.
fs::path WorkFolderName() { return Dir() / ("work-" + std::to_string(::getpid())); }
fs::path WorkDir() {
  static const fs::path d = [] {
    fs::create_directories(WorkFolderName());
    return WorkFolderName();
  }();
  return d;
}

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "bench_populate: %s\n", what.c_str());
  std::exit(1);
}

double Seconds(const timeval& t) { return double(t.tv_sec) + 1e-6 * double(t.tv_usec); }

struct ProcRun {
  double seconds = 0;
  double cpuSeconds = 0;  // user and system time of the program
  double systemSeconds = 0;  // of it, the kernel's on its behalf
  long pageFaults = 0;  // minor and major
  double simCpuSeconds = -1;  // of it, the simulated QuickBooks' own (-1: not told)
  long peakKB = 0;
  int status = -1;
};

using bench::Median;
using bench::Runs;

// The run of median time among several, with the largest peak memory seen.
ProcRun MedianRun(std::vector<ProcRun> runs) {
  long peak = 0;
  for (auto& r : runs) peak = std::max(peak, r.peakKB);
  std::sort(runs.begin(), runs.end(), [](const ProcRun& a, const ProcRun& b) { return a.seconds < b.seconds; });
  ProcRun r = runs[runs.size() / 2];
  r.peakKB = peak;
  return r;
}

// The program as a script starts it, its output thrown away: the one built
// beside the benchmark, or another build named by KELVARO_BENCH_PROGRAM (to
// set one build against another).
// `input` names a file for its standard input (a connection string, which
// stays off the command line).
ProcRun RunProgram(const std::vector<std::string>& args, const std::string& input = "/dev/null") {
  const char* other = std::getenv("KELVARO_BENCH_PROGRAM");
  const std::string program = other && *other ? other : DUNMERE_RT_PROGRAM;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> all{program};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  ProcRun r;
  pid_t pid = 0;
  auto t0 = Clock::now();
  if (posix_spawn(&pid, program.c_str(), &fa, nullptr, argv.data(), environ) == 0) {
    int ws = 0;
    struct rusage ru {};
    ::wait4(pid, &ws, 0, &ru);
    r.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    r.systemSeconds = Seconds(ru.ru_stime);
    r.cpuSeconds = Seconds(ru.ru_utime) + r.systemSeconds;
    r.pageFaults = ru.ru_minflt + ru.ru_majflt;
    r.peakKB = ru.ru_maxrss;
    r.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : -1;
  }
  posix_spawn_file_actions_destroy(&fa);
  return r;
}

// A generated company of the scale, made once and kept.
std::string Company(int scale) {
  fs::path path = Dir() / ("company-" + std::to_string(scale) + ".qbw");
  std::error_code ec;
  if (fs::exists(path) && fs::last_write_time(path) > fs::last_write_time(QBSIM_LIBRARY, ec)) return path;
  // Made under a name of this run's own and put in place whole: another
  // bench making the same company at the same time renames a file of its
  // own, and one that copies the company meanwhile reads the old file or
  // the new one, never a file still being written.
  fs::path tmp = path.string() + ".part-" + std::to_string(::getpid());
  fs::remove(tmp, ec);
  QbSim::GenerateOptions o;
  o.scale = scale;
  QbSim::Generate(tmp.string(), {}, o);
  fs::rename(tmp, path);
  return path;
}

// The scales: the fixed populate (start-up and one request per table, set
// against the others) and the two compared.
constexpr int kFixed = 10, kSmall = 5000, kLarge = 20000;

struct Loaded {
  fs::path folder, db, company;
  ProcRun run;
  std::int64_t rows = 0;
};
std::map<int, Loaded> g_loaded;
std::map<int, double> g_raw, g_rawCopy, g_rawPython, g_refresh;
// The CPU seconds of one round of the comparison: the marginal populate (of
// it, the simulated QuickBooks' share; negative when not told) and the raw
// inserts bound in place and copying.
struct Round {
  double marginal = 0, sim = -1, inPlace = 0, copying = 0;
  // Of the marginal populate's and the in-place inserts' CPU, the kernel's
  // time (file reads and writes, page faults); and the page faults.
  double marginalSystem = 0, inPlaceSystem = 0, marginalFaults = 0, inPlaceFaults = 0;
  double wall = 0;  // the populate's wall time in all
};
std::map<int, std::vector<Round>> g_rounds;
template <class R>
std::vector<double> Pick(const std::vector<R>& rounds, double R::*field) {
  std::vector<double> v;
  for (const R& r : rounds) v.push_back(r.*field);
  return v;
}
// Instructions, where callgrind counts them; of a populate's, those its
// simulated QuickBooks spent (g_simCount).
std::map<int, std::uint64_t> g_rawCount, g_rawCopyCount, g_populateCount, g_simCount;
// The simulated QuickBooks answers in the program's own process: its share
// of a populate is the instructions of the calls into its request
// processor's functions (under callgrind), and the CPU time its processors
// tally themselves (QBSIM_CPU_FILE).
const std::pair<std::string, std::string> kSimulator{"SimProcessor::", "libQbSim.so"};

// The same inserts by Python's sqlite3 (executemany per table, one
// transaction), as the goals were first measured; only the inserts and the
// commit are timed. Negative when Python cannot run.
constexpr const char* kPythonInsert = R"PY(
import sqlite3, sys, time, os
src = sqlite3.connect(sys.argv[1])
dest_path = sys.argv[2]
for suffix in ("", "-wal", "-shm"):
    if os.path.exists(dest_path + suffix): os.remove(dest_path + suffix)
dest = sqlite3.connect(dest_path, isolation_level=None)
dest.execute("PRAGMA journal_mode=WAL"); dest.execute("PRAGMA synchronous=NORMAL")
schema = src.execute("SELECT type, name, sql FROM sqlite_master WHERE sql IS NOT NULL ORDER BY type DESC").fetchall()
for kind, name, sql in schema: dest.execute(sql)
rows = {name: src.execute('SELECT * FROM "%s"' % name).fetchall() for kind, name, sql in schema if kind == "table"}
start = time.perf_counter()
dest.execute("BEGIN")
for name, data in rows.items():
    if data: dest.executemany('INSERT INTO "%s" VALUES(%s)' % (name, ",".join("?" * len(data[0]))), data)
dest.execute("COMMIT")
print(time.perf_counter() - start)
)PY";

double PythonInsert(const fs::path& db, const fs::path& dest) {
  fs::path script = dest.parent_path() / "insert.py";
  { std::ofstream(script) << kPythonInsert; }
  std::string cmd = "python3 '" + script.string() + "' '" + db.string() + "' '" + dest.string() + "' 2>/dev/null";
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return -1;
  char buf[64] = {};
  bool got = std::fgets(buf, sizeof buf, p) != nullptr;
  int rc = ::pclose(p);
  if (!got || rc != 0) return -1;
  return platform::ParseDouble(platform::Trim(buf)).value_or(-1);
}

std::int64_t CountRows(const fs::path& db) {
  sqlite3* h = nullptr;
  sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr);
  std::vector<std::string> tables;
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(h, "SELECT name FROM sqlite_master WHERE type='table'", -1, &s, nullptr);
  while (sqlite3_step(s) == SQLITE_ROW) tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
  sqlite3_finalize(s);
  std::int64_t n = 0;
  for (auto& t : tables) {
    sqlite3_prepare_v2(h, ("SELECT count(*) FROM \"" + t + "\"").c_str(), -1, &s, nullptr);
    if (sqlite3_step(s) == SQLITE_ROW) n += sqlite3_column_int64(s, 0);
    sqlite3_finalize(s);
  }
  sqlite3_close(h);
  return n;
}

// A SQLite file gone, with its write-ahead log and shared memory.
void RemoveDatabase(const fs::path& db) {
  std::error_code ec;
  for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(db.string() + suffix, ec);
}

// The loaded company's sync file made anew from its empty database (made
// beside it, "empty.mdb").
void FreshDatabase(const Loaded& l) {
  RemoveDatabase(l.db);
  fs::copy_file(l.folder / "empty.mdb", l.db);
}

// One populate of the loaded company into a fresh sync file, in its folder's
// own root.
ProcRun PopulateOnce(const Loaded& l) {
  ::setenv("KELVARO_ROOT", (l.folder / "root").c_str(), 1);
  ::setenv("QBSIM_COMPANY", l.company.c_str(), 1);
  FreshDatabase(l);
  std::error_code ec;
  const fs::path simCpu = l.folder / "simulator-cpu";
  fs::remove(simCpu, ec);
  ::setenv("QBSIM_CPU_FILE", simCpu.c_str(), 1);
  ProcRun r = RunProgram({"/GETALL", l.db.string()});
  ::unsetenv("QBSIM_CPU_FILE");
  if (r.status != 0) Fail("/GETALL of " + l.company.string() + " exited " + std::to_string(r.status));
  std::string told;
  if (std::ifstream in(simCpu); in >> told) r.simCpuSeconds = platform::ParseDouble(told).value_or(-1);
  return r;
}

// The run's own folder (KELVARO_ROOT), its copy of the company (a refresh
// changes it) and a new sync database, then the timed /GETALL runs, each
// into a copy of the new empty database.
void Populate(benchmark::State& state) {
  const int scale = int(state.range(0));
  Loaded l;
  l.folder = WorkDir() / ("run-" + std::to_string(scale));
  fs::remove_all(l.folder);
  fs::create_directories(l.folder);
  l.company = l.folder / "company.qbw";
  fs::copy_file(Company(scale), l.company);
  l.db = l.folder / "sync.mdb";
  ::setenv("KELVARO_ROOT", (l.folder / "root").c_str(), 1);
  ::setenv("QBSIM_COMPANY", l.company.c_str(), 1);
  if (RunProgram({"/CREATEDATABASE", (l.folder / "empty.mdb").string()}).status != 0) Fail("/CREATEDATABASE failed");
  std::vector<ProcRun> runs;
  for (auto _ : state) {
    for (int i = 0; i < Runs(); ++i) runs.push_back(PopulateOnce(l));
    l.run = MedianRun(runs);
    state.SetIterationTime(l.run.seconds);
  }
  if (bench::CountingWanted()) {
    FreshDatabase(l);
    const char* other = std::getenv("KELVARO_BENCH_PROGRAM");
    auto c = bench::RunCounted({other && *other ? other : DUNMERE_RT_PROGRAM, "/GETALL", l.db.string()}, true,
                               kSimulator);
    if (c.count("total")) g_populateCount[scale] = c["total"];
    if (c.count("apart")) g_simCount[scale] = c["apart"];
  }
  l.rows = CountRows(l.db);
  state.counters["rows"] = double(l.rows);
  state.counters["cpu_s"] = l.run.cpuSeconds;
  state.counters["peak_MB"] = double(l.run.peakKB) / 1024;
  g_loaded[scale] = l;
}

// The rows of a populated database, held as the program holds them before it
// binds them: typed values, texts in storage of their own.
struct RawValue {
  int type = SQLITE_NULL;
  sqlite3_int64 i = 0;
  double d = 0;
  std::string s;  // text or blob
};
struct RawTable {
  std::string name, create;
  std::vector<std::vector<RawValue>> rows;
};
struct RawRows {
  std::vector<RawTable> tables;
  std::vector<std::string> indexes;
};

RawRows ReadRows(const fs::path& db) {
  RawRows out;
  sqlite3* src = nullptr;
  sqlite3_open_v2(db.c_str(), &src, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(src, "SELECT type, name, sql FROM sqlite_master WHERE sql IS NOT NULL ORDER BY type DESC", -1, &s,
                     nullptr);
  while (sqlite3_step(s) == SQLITE_ROW) {
    std::string type = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    std::string sql = reinterpret_cast<const char*>(sqlite3_column_text(s, 2));
    if (type == "table") out.tables.push_back({reinterpret_cast<const char*>(sqlite3_column_text(s, 1)), sql, {}});
    else if (type == "index") out.indexes.push_back(sql);
  }
  sqlite3_finalize(s);
  for (auto& t : out.tables) {
    sqlite3_prepare_v2(src, ("SELECT * FROM \"" + t.name + "\"").c_str(), -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW) {
      std::vector<RawValue> row(std::size_t(sqlite3_column_count(s)));
      for (int c = 0; c < sqlite3_column_count(s); ++c) {
        RawValue& v = row[std::size_t(c)];
        v.type = sqlite3_column_type(s, c);
        if (v.type == SQLITE_INTEGER) v.i = sqlite3_column_int64(s, c);
        else if (v.type == SQLITE_FLOAT) v.d = sqlite3_column_double(s, c);
        else if (v.type != SQLITE_NULL)
          v.s.assign(static_cast<const char*>(sqlite3_column_blob(s, c)), std::size_t(sqlite3_column_bytes(s, c)));
      }
      t.rows.push_back(std::move(row));
    }
    sqlite3_finalize(s);
  }
  sqlite3_close(src);
  return out;
}

// Kernel time and page faults of this process, for the raw inserts' share.
struct SelfUsage {
  double system = 0;
  long faults = 0;
};
SelfUsage SelfNow() {
  struct rusage ru {};
  ::getrusage(RUSAGE_SELF, &ru);
  return {Seconds(ru.ru_stime), ru.ru_minflt + ru.ru_majflt};
}

// The rows into a new database of the same schema by prepared inserts in one
// transaction: texts bound in place (SQLITE_STATIC), as the program's backend
// binds them, or copied by SQLite (SQLITE_TRANSIENT), the second anchor. Only
// the inserts and the commit are timed (CPU seconds) and counted.
double InsertRows(const RawRows& rows, const fs::path& dest, bool copy, SelfUsage* used = nullptr) {
  RemoveDatabase(dest);
  sqlite3* db = nullptr;
  // Opened as the program's backend opens its file: without SQLite's own
  // locking, which a handle used by one thread at a time does not need and
  // which costs every call a lock and an unlock.
  sqlite3_open_v2(dest.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
  for (auto& t : rows.tables) sqlite3_exec(db, t.create.c_str(), nullptr, nullptr, nullptr);
  for (auto& i : rows.indexes) sqlite3_exec(db, i.c_str(), nullptr, nullptr, nullptr);
  const SelfUsage u0 = SelfNow();
  std::clock_t t0 = std::clock();
  {
    bench::CountedRegion counted(copy ? "raw-copy" : "raw");
    sqlite3_destructor_type how = copy ? SQLITE_TRANSIENT : SQLITE_STATIC;
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (auto& t : rows.tables) {
      if (t.rows.empty()) continue;
      std::string marks;
      for (std::size_t c = 0; c < t.rows.front().size(); ++c) marks += c ? ",?" : "?";
      sqlite3_stmt* s = nullptr;
      sqlite3_prepare_v2(db, ("INSERT INTO \"" + t.name + "\" VALUES(" + marks + ")").c_str(), -1, &s, nullptr);
      for (auto& row : t.rows) {
        for (std::size_t c = 0; c < row.size(); ++c) {
          const RawValue& v = row[c];
          int k = int(c + 1);
          switch (v.type) {
            case SQLITE_INTEGER: sqlite3_bind_int64(s, k, v.i); break;
            case SQLITE_FLOAT: sqlite3_bind_double(s, k, v.d); break;
            case SQLITE_TEXT: sqlite3_bind_text(s, k, v.s.data(), int(v.s.size()), how); break;
            case SQLITE_BLOB: sqlite3_bind_blob(s, k, v.s.data(), int(v.s.size()), how); break;
            default: sqlite3_bind_null(s, k); break;
          }
        }
        if (sqlite3_step(s) != SQLITE_DONE) Fail(std::string("raw insert: ") + sqlite3_errmsg(db));
        sqlite3_reset(s);
      }
      sqlite3_finalize(s);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  }
  double seconds = double(std::clock() - t0) / CLOCKS_PER_SEC;
  if (used) {
    const SelfUsage u1 = SelfNow();
    *used = {u1.system - u0.system, u1.faults - u0.faults};
  }
  sqlite3_close(db);
  return seconds;
}

void RawInsert(benchmark::State& state) {
  const int scale = int(state.range(0));
  auto it = g_loaded.find(scale);
  auto fixed = g_loaded.find(kFixed);
  if (it == g_loaded.end() || fixed == g_loaded.end()) {
    state.SkipWithError("no populate at this scale and the fixed one ran before");
    return;
  }
  const RawRows rows = ReadRows(it->second.db);
  fs::path dest = it->second.folder / "raw.sqlite";
  for (auto _ : state) {
    // The fixed populate, the populate and the raw inserts run back to back,
    // round after round: this machine's speed drifts over minutes, and the
    // ratio is judged within each round, not between figures taken far apart.
    std::vector<Round>& rounds = g_rounds[scale];
    rounds.clear();
    for (int run = 0; run < Runs(); ++run) {
      Round r;
      const ProcRun f = PopulateOnce(fixed->second), p = PopulateOnce(it->second);
      r.marginal = p.cpuSeconds - f.cpuSeconds;
      r.marginalSystem = p.systemSeconds - f.systemSeconds;
      r.marginalFaults = double(p.pageFaults - f.pageFaults);
      r.wall = p.seconds;
      if (p.simCpuSeconds >= 0 && f.simCpuSeconds >= 0) r.sim = p.simCpuSeconds - f.simCpuSeconds;
      SelfUsage used;
      r.inPlace = InsertRows(rows, dest, false, &used);
      r.inPlaceSystem = used.system;
      r.inPlaceFaults = double(used.faults);
      r.copying = InsertRows(rows, dest, true);
      rounds.push_back(r);
    }
    state.SetIterationTime(Median(Pick(rounds, &Round::inPlace)));
  }
  g_raw[scale] = Median(Pick(g_rounds[scale], &Round::inPlace));
  g_rawCopy[scale] = Median(Pick(g_rounds[scale], &Round::copying));
  state.counters["rows"] = double(it->second.rows);
  state.counters["copying_s"] = g_rawCopy[scale];
  g_rawPython[scale] = PythonInsert(it->second.db, it->second.folder / "raw-python.sqlite");
  state.counters["python_s"] = g_rawPython[scale];
  if (bench::CountingWanted()) {
    auto c = bench::RunCounted({bench::SelfPath(), "--raw-insert", it->second.db.string(), dest.string()}, false);
    if (c.count("raw")) g_rawCount[scale] = c["raw"];
    if (c.count("raw-copy")) g_rawCopyCount[scale] = c["raw-copy"];
  }
}

std::string Column(const fs::path& db, const std::string& sql, int col = 0) {
  sqlite3* h = nullptr;
  sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* s = nullptr;
  std::string v;
  if (sqlite3_prepare_v2(h, sql.c_str(), -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW &&
      sqlite3_column_text(s, col))
    v = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
  sqlite3_finalize(s);
  sqlite3_close(h);
  return v;
}

// Another program changes 5 records of the company: a customer and a vendor
// changed, a customer added, an invoice deleted, a payment deposited. `run`
// names the added customer, so each run adds a new one.
void ChangeFiveRecords(const Loaded& l, int run) {
  auto& db = l.db;
  std::string cust = Column(db, "SELECT ListID FROM customer ORDER BY Name"),
              custSeq = Column(db, "SELECT EditSequence FROM customer ORDER BY Name"),
              vend = Column(db, "SELECT ListID FROM vendor ORDER BY Name"),
              vendSeq = Column(db, "SELECT EditSequence FROM vendor ORDER BY Name"),
              invoice = Column(db, "SELECT TxnID FROM invoice ORDER BY TxnID"),
              payment = Column(db, "SELECT TxnID FROM receivepaymenttodeposit ORDER BY TxnID");
  auto rp = platform::ClassFactory::Instance().CreateAs<platform::qbxmlrp::RequestProcessor>(
      "QBXMLRP2.RequestProcessor");
  rp->OpenConnection("", "bench");
  auto ticket = rp->BeginSession(l.company.string(), platform::qbxmlrp::FileOpenMode::DontCare);
  std::string r = rp->ProcessRequest(
      ticket,
      "<?xml version=\"1.0\"?><?qbxml version=\"13.0\"?><QBXML><QBXMLMsgsRq onError=\"stopOnError\">"
      "<CustomerModRq><CustomerMod><ListID>" + cust + "</ListID><EditSequence>" + custSeq +
          "</EditSequence><Phone>555-0142</Phone></CustomerMod></CustomerModRq>"
          "<CustomerAddRq><CustomerAdd><Name>Bench Customer Added " + std::to_string(run) +
          "</Name></CustomerAdd></CustomerAddRq>"
          "<VendorModRq><VendorMod><ListID>" + vend + "</ListID><EditSequence>" + vendSeq +
          "</EditSequence><Phone>555-0143</Phone></VendorMod></VendorModRq>"
          "<TxnDelRq><TxnDelType>Invoice</TxnDelType><TxnID>" + invoice + "</TxnID></TxnDelRq>"
          "<DepositAddRq><DepositAdd><DepositToAccountRef><FullName>Checking</FullName></DepositToAccountRef>"
          "<DepositLineAdd><PaymentTxnID>" + payment + "</PaymentTxnID></DepositLineAdd></DepositAdd></DepositAddRq>"
          "</QBXMLMsgsRq></QBXML>");
  rp->EndSession(ticket);
  rp->CloseConnection();
  std::size_t at = 0, ok = 0;
  while ((at = r.find("statusCode=\"", at)) != std::string::npos) {
    at += 12;
    ok += r.compare(at, 2, "0\"") == 0;
  }
  if (ok != 5) Fail("the company refused a change: " + r);
}

// /REFRESHDATABASE of every table; at scales above 10 after five changes.
void Refresh(benchmark::State& state) {
  const int scale = int(state.range(0));
  auto it = g_loaded.find(scale);
  if (it == g_loaded.end()) {
    state.SkipWithError("no populate at this scale ran before");
    return;
  }
  const Loaded& l = it->second;
  ::setenv("KELVARO_ROOT", (l.folder / "root").c_str(), 1);
  ::setenv("QBSIM_COMPANY", l.company.c_str(), 1);
  std::vector<double> times;
  for (auto _ : state) {
    for (int i = 0; i < Runs(); ++i) {
      if (scale > 10) {
        ChangeFiveRecords(l, i);
        // Changes made within one second are stamped with the seconds after
        // it, one by one: the refresh starts once their stamps have passed,
        // as it would after a user's edits.
        std::this_thread::sleep_for(std::chrono::milliseconds(2000));
      }
      ProcRun run = RunProgram({"/REFRESHDATABASE", l.db.string()});
      if (run.status != 0)
        Fail("/REFRESHDATABASE at scale " + std::to_string(scale) + " exited " + std::to_string(run.status));
      times.push_back(run.seconds);
    }
    g_refresh[scale] = Median(times);
    state.SetIterationTime(g_refresh[scale]);
  }
}

// The peak memory of one /GETALL at the scale, into a new database of its
// own. The maximum resident set is the kernel's count of the program's pages
// at their most, heap and libraries together; the libraries' share is the
// same at every scale, so growth in it is growth in what a populate holds.
constexpr int kMemorySmall = 5000, kMemoryLarge = 50000;
std::map<int, long> g_peakKB;
void PopulateMemory(benchmark::State& state) {
  const int scale = int(state.range(0));
  const fs::path folder = WorkDir() / ("memory-" + std::to_string(scale));
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path company = folder / "company.qbw", db = folder / "sync.mdb";
  fs::copy_file(Company(scale), company);
  ::setenv("KELVARO_ROOT", (folder / "root").c_str(), 1);
  ::setenv("QBSIM_COMPANY", company.c_str(), 1);
  for (auto _ : state) {
    fs::remove(db);
    if (RunProgram({"/CREATEDATABASE", db.string()}).status != 0) Fail("/CREATEDATABASE failed");
    ProcRun r = RunProgram({"/GETALL", db.string()});
    if (r.status != 0) Fail("/GETALL at scale " + std::to_string(scale) + " exited " + std::to_string(r.status));
    g_peakKB[scale] = r.peakKB;
    state.SetIterationTime(r.seconds);
    state.counters["peak_MB"] = double(g_peakKB[scale]) / 1024;
  }
  state.counters["rows"] = double(CountRows(db));
  fs::remove_all(folder);
}

// What the server counted: the statements the program sent and the disk
// flushes they caused (the server's own figures for all its clients; the
// test server has no other client while the bench runs). A new table file
// grows a page at a time until it holds a megabyte, each growth with data
// flushes of its own; the buffer pool's share is the pages it had to read
// back and the pages it wrote out to make room or to keep its log within
// bounds.
struct ServerCounts {
  double statements = 0, inserts = 0, deletes = 0, commits = 0, flushes = 0;
  double poolReads = 0, pagesFlushed = 0, poolMB = 0;
  double connections = 0;  // logins, the reading connection's own included
  // What happened between two reads; `reads` the statements of one read
  // (its connection's own included), which also logs in once.
  ServerCounts Since(const ServerCounts& b, double reads) const {
    return {statements - b.statements - reads, inserts - b.inserts, deletes - b.deletes, commits - b.commits,
            flushes - b.flushes, poolReads - b.poolReads, pagesFlushed - b.pagesFlushed, poolMB,
            connections - b.connections - 1};
  }
};

ServerCounts ReadServerCounts(const std::string& server) {
  auto c = platform::ado::Connection::Create();
  c->Open(server);
  auto rs = platform::ado::Recordset::Create();
  rs->Open("SHOW GLOBAL STATUS WHERE Variable_name IN ('Questions', 'Com_insert', "
           "'Com_delete', 'Com_commit', 'Innodb_data_fsyncs', 'Innodb_buffer_pool_reads', "
           "'Innodb_buffer_pool_pages_flushed', 'Connections')",
           c);
  ServerCounts n;
  for (; !rs->Eof(); rs->MoveNext()) {
    std::string name = rs->Fields().Item(0L).Value().ToString();
    double v = rs->Fields().Item(1L).Value().ToDouble();
    // Questions counts a prepared statement's runs too, so nothing is added to it.
    if (name == "Questions") n.statements = v;
    else if (name == "Com_insert") n.inserts = v;
    else if (name == "Com_delete") n.deletes = v;
    else if (name == "Com_commit") n.commits = v;
    else if (name == "Innodb_buffer_pool_reads") n.poolReads = v;
    else if (name == "Innodb_buffer_pool_pages_flushed") n.pagesFlushed = v;
    else if (name == "Connections") n.connections = v;
    else n.flushes = v;
  }
  rs->Close();
  rs->Open("SELECT @@innodb_buffer_pool_size", c);
  n.poolMB = rs->Fields().Item(0L).Value().ToDouble() / (1024 * 1024);
  return n;
}

// The servers a populate into MariaDB runs against, each started by the
// bench on loopback through the tests' own script: one with MariaDB's
// defaults, and one set up for a large first load (a buffer pool and a redo
// log of a gigabyte, the log flushed once a second rather than at every
// commit, and every table in the shared tablespace, which grows by large
// steps instead of a file per table growing a page at a time).
struct ServerSetup {
  const char* name;
  std::vector<std::string> options;
};
const ServerSetup kServerSetups[] = {
    {"default", {}},
    {"bulk-load",
     {"--innodb-buffer-pool-size=1G", "--innodb-log-file-size=1G", "--innodb-flush-log-at-trx-commit=2",
      "--innodb-file-per-table=OFF"}},
};
std::map<int, std::unique_ptr<bench::BenchServer>> g_servers;

bench::BenchServer& ServerOf(int setup) {
  auto& s = g_servers[setup];
  if (!s) s = bench::BenchServer::Start(WorkDir() / ("mariadb-" + std::string(kServerSetups[setup].name)),
                                        kServerSetups[setup].options);
  return *s;
}

// One /GETALL of a company into a new MariaDB database: the program's run,
// the server's CPU time while it ran and the statements it counted.
struct ServerRun {
  ProcRun run;
  double serverCpu = 0;
  ServerCounts counts;
};

void DropServerDatabase(const std::string& server, const std::string& name) {
  auto c = platform::ado::Connection::Create();
  c->Open(server);
  c->Execute("DROP DATABASE IF EXISTS " + name);
}

// The program's /CREATEDATABASE of `name` on the server, its root in `folder`.
fs::path CreateServerDatabase(const std::string& server, const fs::path& folder, const std::string& name) {
  const fs::path input = folder / ("connection-" + name);
  {
    std::ofstream(input) << server << ";DATABASE=" << name << ";\n";
    fs::permissions(input, fs::perms::owner_read | fs::perms::owner_write);
  }
  ::setenv("KELVARO_ROOT", (folder / "root").c_str(), 1);
  DropServerDatabase(server, name);
  if (RunProgram({"/CONNECT=\"-\"", "/CREATEDATABASE", name}, input).status != 0)
    Fail("server /CREATEDATABASE of " + name + " failed");
  return input;
}

ServerRun PopulateServerOnce(const bench::BenchServer& server, const fs::path& folder, const fs::path& company,
                             const std::string& name) {
  const fs::path input = CreateServerDatabase(server.Connection(), folder, name);
  ::setenv("QBSIM_COMPANY", company.c_str(), 1);
  ServerRun r;
  const ServerCounts first = ReadServerCounts(server.Connection()), before = ReadServerCounts(server.Connection());
  const double cpu0 = server.CpuSeconds();
  r.run = RunProgram({"/CONNECT=\"-\"", "/GETALL"}, input);
  r.serverCpu = server.CpuSeconds() - cpu0;
  r.counts = ReadServerCounts(server.Connection()).Since(before, before.statements - first.statements);
  if (r.run.status != 0) Fail("server /GETALL of " + company.string() + " exited " + std::to_string(r.run.status));
  return r;
}

// A scale on a server: (scale, setup).
using ServerKey = std::pair<int, int>;
// Each round's figures: the marginal populate (scale S less the company of
// 10, wall time and the server's CPU), the raw client's load of the same
// rows, and the SQLite populate of the same company run just before.
struct ServerRound {
  double marginal = 0, marginalCpu = 0, floor = 0, floorCpu = 0, populate = 0, sqlite = 0;
};
std::map<ServerKey, std::vector<ServerRound>> g_serverRounds;
std::map<ServerKey, ServerCounts> g_serverCounts;
std::map<ServerKey, bench::RawLoad> g_floorLoads;
std::map<ServerKey, std::vector<std::string>> g_floorMismatches;  // tables whose checksums differ

// The same /GETALL into a MariaDB database on a server the bench started,
// set against the floor: a raw client (ODBC parameter arrays of 400 rows,
// one transaction a table) loading the rows the populate left into the
// program's own empty schema, checked table by table by CHECKSUM TABLE.
// The populate counts by its marginal wall time (the company of 10 run in
// the same round is taken off: start-up, connecting, one request a table);
// each round also runs the SQLite populate of the same company, and every
// ratio is the median of the rounds' own.
void PopulateServer(benchmark::State& state) {
  const int scale = int(state.range(0)), setup = int(state.range(1));
  const ServerKey key{scale, setup};
  bench::BenchServer& server = ServerOf(setup);
  const fs::path folder = WorkDir() / ("server-" + std::to_string(scale) + "-" + kServerSetups[setup].name);
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path company = folder / "company.qbw", fixedCompany = folder / "fixed.qbw";
  fs::copy_file(Company(scale), company);
  fs::copy_file(Company(kFixed), fixedCompany);
  const std::string name = "kelvaro_bench_" + std::to_string(scale), fixedName = "kelvaro_bench_fixed",
                    floorName = name + "_floor";
  auto in = [&](const std::string& db) { return server.Connection() + ";DATABASE=" + db + ";"; };
  // The SQLite side: the same company into a sync file, in a folder and root
  // of its own.
  Loaded lite;
  lite.folder = folder / "sqlite";
  lite.company = company;
  lite.db = lite.folder / "sync.mdb";
  fs::create_directories(lite.folder);
  ::setenv("KELVARO_ROOT", (lite.folder / "root").c_str(), 1);
  if (RunProgram({"/CREATEDATABASE", (lite.folder / "empty.mdb").string()}).status != 0) Fail("/CREATEDATABASE failed");
  std::shared_ptr<const bench::RawServerRows> rows;
  for (auto _ : state) {
    std::vector<ServerRound>& rounds = g_serverRounds[key];
    rounds.clear();
    for (int i = 0; i < Runs(); ++i) {
      ServerRound round;
      round.sqlite = PopulateOnce(lite).seconds;
      const ServerRun fixed = PopulateServerOnce(server, folder, fixedCompany, fixedName);
      const ServerRun full = PopulateServerOnce(server, folder, company, name);
      g_serverCounts[key] = full.counts;
      if (!rows) rows = bench::ReadServerRows(in(name));
      CreateServerDatabase(server.Connection(), folder, floorName);
      const double cpu0 = server.CpuSeconds();
      const bench::RawLoad load = bench::LoadServerRows(in(floorName), *rows);
      round.floorCpu = server.CpuSeconds() - cpu0;
      round.floor = load.seconds;
      g_floorLoads[key] = load;
      if (i == 0) {
        // The floor loads the very rows the populate stored.
        const auto populated = bench::TableChecksums(in(name)), floor = bench::TableChecksums(in(floorName));
        for (const auto& [table, sum] : populated)
          if (auto f = floor.find(table); f == floor.end() || f->second != sum) g_floorMismatches[key].push_back(table);
      }
      round.populate = full.run.seconds;
      round.marginal = full.run.seconds - fixed.run.seconds;
      round.marginalCpu = full.serverCpu - fixed.serverCpu;
      rounds.push_back(round);
    }
    state.SetIterationTime(Median(Pick(rounds, &ServerRound::populate)));
    state.counters["floor_s"] = Median(Pick(rounds, &ServerRound::floor));
    state.counters["rows"] = double(bench::RowCount(*rows));
  }
  for (const auto& db : {name, fixedName, floorName}) DropServerDatabase(server.Connection(), db);
  fs::remove_all(folder);
}

BENCHMARK(PopulateMemory)->Arg(2000)->Arg(kMemorySmall)->Arg(kLarge)->Arg(kMemoryLarge)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
// The MariaDB populate's marginal wall time against the raw client's, and
// the server's CPU for each, on both servers; and on the server set up for
// a bulk load, the populate against the SQLite one of the same company.
constexpr double kFloorRatioGoal = 1.25, kFloorCpuGoal = 1.1, kServerSqliteGoal = 2;
BENCHMARK(PopulateServer)
    ->ArgsProduct({{2000, kLarge}, {0, 1}})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
// The marginal populate against the raw C inserts of the same rows; and,
// the way on, with the simulated QuickBooks' own share left out.
constexpr double kRawRatioGoal = 2, kProgramRatioGoal = 1.5;
BENCHMARK(Populate)->Arg(kFixed)->Arg(kSmall)->Arg(kLarge)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(RawInsert)->Arg(kSmall)->Arg(kLarge)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Refresh)->Arg(kFixed)->Arg(kLarge)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

std::string Fixed(double v, int places = 2) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", places, v);
  return buf;
}

// "rounds 1.75 to 1.98": the least and the most of the rounds' ratios.
std::string SpreadText(const std::vector<double>& ratios) {
  const auto [least, most] = bench::Spread(ratios);
  return "rounds " + Fixed(least) + " to " + Fixed(most);
}

std::string ServerCountsText(const ServerKey& key) {
  auto it = g_serverCounts.find(key);
  if (it == g_serverCounts.end()) return "";
  const ServerCounts& n = it->second;
  auto count = [](double v) { return std::to_string(std::int64_t(v)); };
  std::string text = "the populate sent " + count(n.statements) + " statements: " + count(n.inserts) + " INSERTs, " +
                     count(n.deletes) + " DELETEs, " + count(n.commits) + " commits over " +
                     count(n.connections) + " connections; " + count(n.flushes) +
                     " data flushes; buffer pool of " + count(n.poolMB) + " MB: " + count(n.poolReads) +
                     " pages read back, " + count(n.pagesFlushed) + " written out";
  if (auto f = g_floorLoads.find(key); f != g_floorLoads.end())
    text += "; the raw client " + count(double(f->second.inserts)) + " INSERTs, " +
            count(double(f->second.commits)) + " commits";
  return text;
}

void PrintGoals() {
  std::printf("\nGoals\n");
  auto line = [](bool met, const std::string& text) { std::printf("  [%s] %s\n", met ? "met " : "MISS", text.c_str()); };
  auto wayPoint = [](bool reached, const std::string& text) {
    std::printf("  [%s] %s\n", reached ? "met " : "way ", text.c_str());
  };
  if (g_peakKB.count(kMemorySmall) && g_peakKB.count(kMemoryLarge)) {
    std::string scales;
    for (auto& [scale, kb] : g_peakKB)
      scales += (scales.empty() ? "" : ", ") + Fixed(double(kb) / 1024, 1) + " MB at " + std::to_string(scale);
    double ratio = double(g_peakKB[kMemoryLarge]) / double(g_peakKB[kMemorySmall]);
    line(ratio <= 1.25, "peak memory of a populate: " + scales + "; " + std::to_string(kMemoryLarge) + " to " +
                            std::to_string(kMemorySmall) + " is " + Fixed(ratio) + " x; goal at most 1.25 x");
  }
  for (const auto& [key, rounds] : g_serverRounds) {
    if (rounds.empty()) continue;
    const auto [scale, setup] = key;
    const std::string what = "MariaDB (" + std::string(kServerSetups[setup].name) + " server) at scale " +
                             std::to_string(scale);
    std::vector<double> wall, cpu, lite;
    for (const ServerRound& r : rounds) {
      wall.push_back(r.marginal / r.floor);
      cpu.push_back(r.marginalCpu / r.floorCpu);
      lite.push_back(r.populate / r.sqlite);
    }
    const double wallRatio = Median(wall), cpuRatio = Median(cpu), liteRatio = Median(lite);
    const auto& mismatched = g_floorMismatches[key];
    std::string check = mismatched.empty() ? "the same rows by CHECKSUM TABLE"
                                           : "ROWS DIFFER in " + std::to_string(mismatched.size()) + " tables (" +
                                                 mismatched.front() + ", ...)";
    line(mismatched.empty() && wallRatio <= kFloorRatioGoal,
         what + ": marginal populate " + Fixed(Median(Pick(rounds, &ServerRound::marginal))) +
             " s of wall time, the raw client loads the same rows in " +
             Fixed(Median(Pick(rounds, &ServerRound::floor))) + " s (" + check + "): " + Fixed(wallRatio) + " x (" +
             SpreadText(wall) + "); goal at most " + Fixed(kFloorRatioGoal) + " x");
    line(cpuRatio <= kFloorCpuGoal, what + ": the server's CPU for the marginal populate " +
                                        Fixed(Median(Pick(rounds, &ServerRound::marginalCpu))) + " s, for the raw client " +
                                        Fixed(Median(Pick(rounds, &ServerRound::floorCpu))) + " s: " + Fixed(cpuRatio) +
                                        " x (" + SpreadText(cpu) + "); goal at most " + Fixed(kFloorCpuGoal, 1) +
                                        " x; " + ServerCountsText(key));
    const std::string vsLite = what + ": populate " + Fixed(Median(Pick(rounds, &ServerRound::populate))) +
                               " s, SQLite " + Fixed(Median(Pick(rounds, &ServerRound::sqlite))) +
                               " s in the same rounds: " + Fixed(liteRatio) + " x (" + SpreadText(lite) + ")";
    if (setup == 1)
      line(liteRatio <= kServerSqliteGoal, vsLite + "; goal at most " + Fixed(kServerSqliteGoal, 0) + " x");
    else
      std::printf("         %s (no goal on a default server: its own flushes set the pace)\n", vsLite.c_str());
  }
  if (!g_loaded.count(kFixed)) {
    std::printf("  the fixed populate (scale %d) did not run: no goal can be judged\n", kFixed);
    return;
  }
  std::printf("  (medians of %d runs each; the CPU ratios are medians of %d rounds, each running the fixed populate, "
              "the populate and the raw inserts back to back)\n",
              Runs(), Runs());
  for (int scale : {kSmall, kLarge}) {
    if (!g_loaded.count(scale) || !g_rounds.count(scale) || g_rounds[scale].empty()) continue;
    const Loaded& l = g_loaded[scale];
    const std::vector<Round>& rounds = g_rounds[scale];
    // The program's CPU time (every thread) against the raw inserts' CPU
    // time: a wall-clock figure would count the program's wait for the
    // company file and whatever else the machine runs.
    double marginalCpu = Median(Pick(rounds, &Round::marginal)), raw = g_raw[scale], copy = g_rawCopy[scale];
    std::vector<double> inPlaceRatios, copyRatios, ownRatios, sims;
    for (const Round& r : rounds) {
      inPlaceRatios.push_back(r.marginal / r.inPlace);
      copyRatios.push_back(r.marginal / r.copying);
      if (r.sim >= 0) {
        ownRatios.push_back((r.marginal - r.sim) / r.inPlace);
        sims.push_back(r.sim);
      }
    }
    const double inPlaceRatio = Median(inPlaceRatios), copyRatio = Median(copyRatios);
    double python = g_rawPython[scale];
    double rows = double(l.rows - g_loaded[kFixed].rows);
    std::string text = "scale " + std::to_string(scale) + ", CPU: marginal populate " + Fixed(marginalCpu) + " s (" +
                       Fixed(1e6 * marginalCpu / rows, 1) + " us a row; " + Fixed(Median(Pick(rounds, &Round::wall))) +
                       " s of wall time in all); raw C sqlite3 inserts the rows in " + Fixed(raw) +
                       " s bound in place, " + Fixed(copy) + " s copying, Python's sqlite3 in " + Fixed(python) +
                       " s: " + Fixed(inPlaceRatio) + " x in place (" + SpreadText(inPlaceRatios) + "), " +
                       Fixed(copyRatio) + " x copying; goal at most " + Fixed(kRawRatioGoal, 0) + " x in place";
    line(inPlaceRatio <= kRawRatioGoal, text);
    // Instructions count user code alone: the kernel's share tells the CPU
    // ratio from the instruction ratio (the simulated QuickBooks reads its
    // file, and a new process touches the memory the bench's warm one has).
    std::printf("         of that, the kernel's time: marginal populate %s s (%s page faults), raw C %s s (%s)\n",
                Fixed(Median(Pick(rounds, &Round::marginalSystem))).c_str(),
                Fixed(Median(Pick(rounds, &Round::marginalFaults)), 0).c_str(),
                Fixed(Median(Pick(rounds, &Round::inPlaceSystem))).c_str(),
                Fixed(Median(Pick(rounds, &Round::inPlaceFaults)), 0).c_str());
    if (ownRatios.size() == rounds.size()) {
      const double sim = Median(sims), ownRatio = Median(ownRatios);
      wayPoint(ownRatio <= kProgramRatioGoal,
           "scale " + std::to_string(scale) + ", CPU without the simulated QuickBooks: marginal populate " +
               Fixed(marginalCpu - sim) + " s (its answers took " + Fixed(sim) + " s of the " + Fixed(marginalCpu) +
               "); raw C " + Fixed(raw) + " s: " + Fixed(ownRatio) + " x in place; way-point at most " +
               Fixed(kProgramRatioGoal, 1) + " x");
    }
    if (g_populateCount.count(scale) && g_populateCount.count(kFixed) && g_rawCount.count(scale) &&
        g_rawCopyCount.count(scale)) {
      double marginal = double(g_populateCount[scale]) - double(g_populateCount[kFixed]);
      double in = double(g_rawCount[scale]), cp = double(g_rawCopyCount[scale]);
      line(marginal <= kRawRatioGoal * in,
           "scale " + std::to_string(scale) + ", instructions (callgrind): marginal populate " +
               bench::Giga(std::uint64_t(marginal)) + "; raw C " + bench::Giga(std::uint64_t(in)) + " in place, " +
               bench::Giga(std::uint64_t(cp)) + " copying: " + Fixed(marginal / in) + " x in place, " +
               Fixed(marginal / cp) + " x copying; goal at most " + Fixed(kRawRatioGoal, 0) + " x in place");
      if (g_simCount.count(scale) && g_simCount.count(kFixed)) {
        double sim = double(g_simCount[scale]) - double(g_simCount[kFixed]);
        wayPoint(marginal - sim <= kProgramRatioGoal * in,
             "scale " + std::to_string(scale) + ", instructions without the simulated QuickBooks: marginal populate " +
                 bench::Giga(std::uint64_t(marginal - sim)) + " (its answers took " + bench::Giga(std::uint64_t(sim)) +
                 "); raw C " + bench::Giga(std::uint64_t(in)) + ": " + Fixed((marginal - sim) / in) +
                 " x in place; way-point at most " + Fixed(kProgramRatioGoal, 1) + " x");
      }
    } else if (bench::CountingWanted()) {
      std::printf("  scale %d: no instruction counts (callgrind did not run)\n", scale);
    }
  }
  if (g_refresh.count(kFixed) && g_refresh.count(kLarge)) {
    double fixedRefresh = g_refresh[kFixed], refresh = g_refresh[kLarge];
    line(refresh <= fixedRefresh + 1.0, "refresh of 5 changed records at scale " + std::to_string(kLarge) + ": " +
                                            Fixed(refresh) + " s; goal at most the fixed " + Fixed(fixedRefresh) +
                                            " s + 1 s");
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--raw-insert") {
    // The raw anchors alone, for a count under callgrind.
    const RawRows rows = ReadRows(argv[2]);
    InsertRows(rows, argv[3], false);
    InsertRows(rows, argv[3], true);
    return 0;
  }
  QbSim::RegisterClasses(platform::ClassFactory::Instance());
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrintGoals();
  g_servers.clear();
  std::error_code ec;
  fs::remove_all(WorkFolderName(), ec);
  return 0;
}
