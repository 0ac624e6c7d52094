// 100,000 rows of a 20-column table written through AddNew/Update in one
// transaction, beside the same rows written with raw sqlite3 prepared
// statements, texts bound in place (as the layer binds them) and, as a second
// anchor, copied by SQLite; prints both ratios in CPU time and, where
// callgrind is installed, in instructions. Goal: AddNew/Update costs at most
// 1.5 times the in-place raw inserts.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/Instructions.h"
#include "platform/ado/Ado.h"
#include "platform/ado/Dao.h"
#include "platform/runtime/Text.h"

namespace {

using namespace platform;
using namespace platform::ado;

constexpr int kRows = 100000;

struct Column {
  const char* name;
  const char* type;
};
// The shape of a list table: mostly text, a few amounts, dates, a flag and a number.
const Column kColumns[20] = {
    {"ListID", "VARCHAR(50)"},         {"TimeCreated", "DATETIME"},         {"TimeModified", "DATETIME"},
    {"EditSequence", "VARCHAR(20)"},   {"Name", "VARCHAR(100)"},            {"FullName", "VARCHAR(255)"},
    {"IsActive", "BIT"},               {"Sublevel", "INTEGER"},             {"CompanyName", "VARCHAR(50)"},
    {"BillAddress_Addr1", "VARCHAR(50)"}, {"BillAddress_City", "VARCHAR(50)"}, {"BillAddress_State", "VARCHAR(50)"},
    {"BillAddress_PostalCode", "VARCHAR(20)"}, {"Phone", "VARCHAR(21)"},   {"Email", "VARCHAR(100)"},
    {"Balance", "CURRENCY"},           {"TotalBalance", "CURRENCY"},        {"AccountNumber", "VARCHAR(99)"},
    {"Notes", "LONGTEXT"},             {"JobStatus", "VARCHAR(20)"},
};

// Values as the writer has them: texts from the response, dates already converted.
struct Row {
  std::vector<std::string> text;  // every column as text
  OleDate created, modified;
  std::string createdText, modifiedText;  // the stored form, for the raw side
};

std::vector<Row> MakeRows() {
  std::vector<Row> rows(kRows);
  for (int i = 0; i < kRows; ++i) {
    Row& r = rows[i];
    std::string n = IntToText(i);
    r.text = {"80000" + n + "-1234567890", "", "", "1234567890", "Customer " + n, "Parent:Customer " + n, "true",
              IntToText(i % 3), "Company " + n + " Ltd", n + " Main Street", "Springfield", "CA", platform::Concat({"9", std::string_view(n).substr(0, 4)}),
              "555-0100", "c" + n + "@example.com", IntToText(i % 1000) + ".25", IntToText(i % 5000) + ".75",
              "A-" + n, "Notes of customer " + n + " with a little more text in them", "Awarded"};
    r.created = OleDate::FromParts(2009, 1 + i % 12, 1 + i % 28, 8, i % 60, (i * 7) % 60);
    r.modified = r.created.AddDays(3);
    r.createdText = ReplaceAll(r.created.ToIsoDateTime(), "T", " ");
    r.modifiedText = ReplaceAll(r.modified.ToIsoDateTime(), "T", " ");
  }
  return rows;
}

const std::vector<Row>& Rows() {
  static const std::vector<Row> rows = MakeRows();
  return rows;
}

std::filesystem::path Folder() {
  static std::filesystem::path dir = [] {
    auto d = std::filesystem::temp_directory_path() / ("kelvaro-bench-ado-" + IntToText(getpid()));
    std::filesystem::create_directories(d);
    return d;
  }();
  return dir;
}

std::string FreshFile(const char* name) {
  auto p = Folder() / name;
  std::filesystem::remove(p);
  std::filesystem::remove(p.string() + "-wal");
  std::filesystem::remove(p.string() + "-shm");
  auto db = dao::CreateDatabase(p.string());
  std::string ddl = "CREATE TABLE customer (";
  for (int c = 0; c < 20; ++c) ddl += std::string(c ? ", " : "") + kColumns[c].name + " " + kColumns[c].type + " NULL";
  db->Execute(ddl + ")");
  db->Close();
  return p.string();
}

double bestAdo = 1e300, bestRaw = 1e300, bestRawCopy = 1e300;

// The rows through AddNew/Update; CPU seconds.
double WriteAdo(const std::string& path) {
  const auto& rows = Rows();
  std::clock_t t0 = std::clock();
  bench::CountedRegion counted("ado");
  auto conn = Connection::Create();
  conn->Open("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path);
  conn->BeginTrans();
  auto rs = Recordset::Create();
  rs->Open("SELECT TOP 1 * FROM  customer", conn, adOpenForwardOnly, adLockOptimistic);
  auto& f = rs->Fields();
  for (const Row& r : rows) {
    rs->AddNew();
    for (int c = 0; c < 20; ++c) {
      if (c == 1) f[kColumns[c].name].SetValue(Variant(r.created));
      else if (c == 2) f[kColumns[c].name].SetValue(Variant(r.modified));
      else f[kColumns[c].name].SetText(r.text[c]);
    }
  }
  rs->UpdateBatch();
  rs->Close();
  conn->CommitTrans();
  conn->Close();
  return double(std::clock() - t0) / CLOCKS_PER_SEC;
}

// The same rows by raw sqlite3 prepared statements, texts bound in place as
// the layer binds them (SQLITE_STATIC), or copied by SQLite (SQLITE_TRANSIENT).
double WriteRaw(const std::string& path, bool copy, std::string* error) {
  const auto& rows = Rows();
  std::clock_t t0 = std::clock();
  bench::CountedRegion counted(copy ? "raw-copy" : "raw");
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
  sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  std::string sql = "INSERT INTO customer (";
  for (int c = 0; c < 20; ++c) sql += std::string(c ? ", " : "") + kColumns[c].name;
  sql += ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
  for (const Row& r : rows) {
    for (int c = 0; c < 20; ++c) {
      const std::string& t = c == 1 ? r.createdText : c == 2 ? r.modifiedText : r.text[c];
      if (c == 6) sqlite3_bind_int(st, c + 1, t == "true");
      else if (c == 7) sqlite3_bind_int(st, c + 1, int(*ParseInt(t)));
      else if (c == 15 || c == 16) sqlite3_bind_double(st, c + 1, *ParseDouble(t));
      else sqlite3_bind_text(st, c + 1, t.data(), int(t.size()), copy ? SQLITE_TRANSIENT : SQLITE_STATIC);
    }
    if (sqlite3_step(st) != SQLITE_DONE && error) *error = sqlite3_errmsg(db);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  return double(std::clock() - t0) / CLOCKS_PER_SEC;
}

void BM_AddNewUpdate(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    std::string path = FreshFile("ado.mdb");
    state.ResumeTiming();
    bestAdo = std::min(bestAdo, WriteAdo(path));
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_RawSqlite(benchmark::State& state) {
  const bool copy = state.range(0) != 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::string path = FreshFile("raw.mdb");
    state.ResumeTiming();
    std::string error;
    double s = WriteRaw(path, copy, &error);
    if (!error.empty()) state.SkipWithError(error.c_str());
    (copy ? bestRawCopy : bestRaw) = std::min(copy ? bestRawCopy : bestRaw, s);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

BENCHMARK(BM_RawSqlite)->ArgName("copies")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
BENCHMARK(BM_AddNewUpdate)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
  Rows();  // made before any timing
  if (argc > 1 && std::string(argv[1]) == "--counted") {
    // Once each, under callgrind (see bench/Instructions.h).
    WriteRaw(FreshFile("raw.mdb"), false, nullptr);
    WriteRaw(FreshFile("raw.mdb"), true, nullptr);
    WriteAdo(FreshFile("ado.mdb"));
    std::error_code ec;
    std::filesystem::remove_all(Folder(), ec);
    return 0;
  }
  // The two sides alternate, so a busy machine slows both alike; the ratio is
  // taken from the best process CPU time of each.
  std::vector<char*> args(argv, argv + argc);
  std::string interleave = "--benchmark_enable_random_interleaving=true";
  args.push_back(interleave.data());
  int n = int(args.size());
  benchmark::Initialize(&n, args.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (bestAdo < 1e300 && bestRaw < 1e300 && bestRawCopy < 1e300)
    std::printf("AddNew/Update %d rows x 20 columns: %.0f ms CPU; raw sqlite3 binding in place %.0f ms, copying "
                "%.0f ms; ratio %.2f to in place (goal <= 1.50), %.2f to copying\n",
                kRows, bestAdo * 1000, bestRaw * 1000, bestRawCopy * 1000, bestAdo / bestRaw, bestAdo / bestRawCopy);
  if (bench::CountingWanted()) {
    auto counts = bench::RunCounted({bench::SelfPath(), "--counted"}, false);
    if (counts.count("ado") && counts.count("raw") && counts.count("raw-copy"))
      std::printf("instructions (callgrind): AddNew/Update %s; raw in place %s, copying %s; ratio %.2f to in place "
                  "(goal <= 1.50), %.2f to copying\n",
                  bench::Giga(counts["ado"]).c_str(), bench::Giga(counts["raw"]).c_str(),
                  bench::Giga(counts["raw-copy"]).c_str(), double(counts["ado"]) / double(counts["raw"]),
                  double(counts["ado"]) / double(counts["raw-copy"]));
    else
      std::printf("instructions: callgrind did not run\n");
  }
  std::error_code ec;
  std::filesystem::remove_all(Folder(), ec);
  return 0;
}
