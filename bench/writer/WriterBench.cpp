// 20,000 invoices with 5 lines each, as response blocks of 100, written by the
// writer into an SQLite sync database as a populate writes a table (one table
// load: one transaction, its blocks written one call each), beside the same
// rows inserted with raw sqlite3 prepared statements in one transaction, texts
// bound in place as the program binds them and, a second anchor, copied.
// What is measured is the writer with the database layer, SQLite within: its
// calls on the parsed answers. Making and parsing the answers' text is the
// simulator's and the XML layer's work, and is left out of the measure, as
// the raw inserts start from texts already at hand.
// Prints CPU time (the medians of KELVARO_BENCH_RUNS rounds, 3 unless set)
// and, where callgrind is installed, instructions, with both ratios (goal:
// at most 1.3 times the in-place inserts), and peak memory after the first
// blocks and at the end (it must not grow with the number of blocks).
//
//   bench_writer [invoices]
#include <sqlite3.h>
#include <sys/resource.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/Instructions.h"
#include "bench/Runs.h"
#include "Pavimo60/dbwriter/modAccess.h"
#include "Pavimo60/dbwriter/tests/SyncDb.h"
#include "Pavimo60/enums/LibraryStartup.h"
#include "Pavimo60/session/DBInterface.h"
#include "Pavimo60/session/QBConnection.h"
#include "Pavimo60/session/SessionState.h"
#include "platform/ado/Ado.h"
#include "platform/runtime/Text.h"
#include "platform/xml/Xml.h"

namespace {

using platform::IntToText;
constexpr int kLines = 5;
constexpr int kBlock = 100;
constexpr double kGoal = 1.3;  // the writer at most this many times the in-place raw inserts
constexpr int kEarlyBlocks = 20;  // the early peak memory is read after this many blocks

std::string Id(int i) { return IntToText(10000 + i) + "-1700000000"; }

std::string InvoiceXml(int i) {
  std::string n = IntToText(i);
  std::string x = "<InvoiceRet><TxnID>" + Id(i) + "</TxnID><TimeCreated>2024-03-10T10:00:00-08:00</TimeCreated>"
                  "<TimeModified>2024-03-10T10:00:00-08:00</TimeModified><EditSequence>1700000000</EditSequence>"
                  "<TxnNumber>" + n + "</TxnNumber><CustomerRef><ListID>80000001-1</ListID><FullName>Customer " +
                  IntToText(i % 50) + "</FullName></CustomerRef><TxnDate>2024-03-10</TxnDate><RefNumber>" + n +
                  "</RefNumber><BillAddress><Addr1>1 Main St</Addr1><City>Storrs</City><State>CT</State>"
                  "<PostalCode>06268</PostalCode></BillAddress><IsPending>false</IsPending><DueDate>2024-04-09</DueDate>"
                  "<Subtotal>250.00</Subtotal><Memo>Invoice " + n + "</Memo>";
  for (int l = 0; l < kLines; ++l)
    x += "<InvoiceLineRet><TxnLineID>" + n + "-" + IntToText(l) + "</TxnLineID><ItemRef><ListID>I" + IntToText(l) +
         "</ListID><FullName>Item " + IntToText(l) + "</FullName></ItemRef><Desc>Line " + IntToText(l) +
         "</Desc><Quantity>2</Quantity><Rate>25.00</Rate><Amount>50.00</Amount></InvoiceLineRet>";
  return x + "</InvoiceRet>";
}

std::string BlockXml(int first, int count) {
  std::string x = "<?xml version=\"1.0\" ?><QBXML><QBXMLMsgsRs><InvoiceQueryRs statusCode=\"0\" "
                  "statusSeverity=\"Info\" statusMessage=\"Status OK\">";
  for (int i = first; i < first + count; ++i) x += InvoiceXml(i);
  return x + "</InvoiceQueryRs></QBXMLMsgsRs></QBXML>";
}

long PeakKb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

void Check(int rc, sqlite3* db) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
    std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
    std::exit(1);
  }
}

double Cpu() { return double(std::clock()) / CLOCKS_PER_SEC; }

// The same rows by raw sqlite3 prepared statements in one transaction, texts
// bound in place as the program's backend binds them (SQLITE_STATIC), or
// copied by SQLite (SQLITE_TRANSIENT), the second anchor. CPU seconds.
double RawInsert(const std::string& path, int invoices, bool copy) {
  sqlite3* db = nullptr;
  // Opened as the program's backend opens its file: without SQLite's own
  // locking, and syncing as it syncs.
  Check(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr), db);
  Check(sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr), db);
  double start = Cpu();
  bench::CountedRegion counted(copy ? "raw-copy" : "raw");
  sqlite3_stmt* inv = nullptr;
  sqlite3_stmt* line = nullptr;
  Check(sqlite3_prepare_v2(db,
                           "INSERT INTO invoice (TxnID, TimeCreated, TimeModified, EditSequence, TxnNumber, "
                           "CustomerRef_ListID, CustomerRef_FullName, TxnDate, RefNumber, BillAddress_Addr1, "
                           "BillAddress_City, BillAddress_State, BillAddress_PostalCode, IsPending, DueDate, "
                           "Subtotal, Memo) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                           -1, &inv, nullptr),
        db);
  Check(sqlite3_prepare_v2(db,
                           "INSERT INTO invoicelinedetail (TxnLineID, ItemRef_ListID, ItemRef_FullName, Desc, "
                           "Quantity, Rate, Amount, IDKEY) VALUES (?,?,?,?,?,?,?,?)",
                           -1, &line, nullptr),
        db);
  Check(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), db);
  // Every text bound lives until its row is stepped.
  auto text = [copy](sqlite3_stmt* s, int k, const std::string& v) {
    sqlite3_bind_text(s, k, v.c_str(), int(v.size()), copy ? SQLITE_TRANSIENT : SQLITE_STATIC);
  };
  const std::string created = "2024-03-10 10:00:00", seq = "1700000000", cust = "80000001-1",
                    txnDate = "2024-03-10 00:00:00", addr = "1 Main St", city = "Storrs", state = "CT",
                    zip = "06268", pending = "false", due = "2024-04-09 00:00:00", two = "2", rate = "25.00";
  for (int i = 0; i < invoices; ++i) {
    const std::string n = IntToText(i), id = Id(i), custName = "Customer " + IntToText(i % 50), memo = "Invoice " + n;
    text(inv, 1, id);
    text(inv, 2, created);
    text(inv, 3, created);
    text(inv, 4, seq);
    sqlite3_bind_int(inv, 5, i);
    text(inv, 6, cust);
    text(inv, 7, custName);
    text(inv, 8, txnDate);
    text(inv, 9, n);
    text(inv, 10, addr);
    text(inv, 11, city);
    text(inv, 12, state);
    text(inv, 13, zip);
    text(inv, 14, pending);
    text(inv, 15, due);
    sqlite3_bind_double(inv, 16, 250.0);
    text(inv, 17, memo);
    Check(sqlite3_step(inv), db);
    sqlite3_reset(inv);
    for (int l = 0; l < kLines; ++l) {
      const std::string lineId = n + "-" + IntToText(l), item = platform::Concat({"I", IntToText(l)}), itemName = "Item " + IntToText(l),
                        desc = "Line " + IntToText(l);
      text(line, 1, lineId);
      text(line, 2, item);
      text(line, 3, itemName);
      text(line, 4, desc);
      text(line, 5, two);
      text(line, 6, rate);
      sqlite3_bind_double(line, 7, 50.0);
      text(line, 8, id);
      Check(sqlite3_step(line), db);
      sqlite3_reset(line);
    }
  }
  Check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
  double s = Cpu() - start;
  sqlite3_finalize(inv);
  sqlite3_finalize(line);
  sqlite3_close(db);
  return s;
}

// The CPU time and (under callgrind) the instructions of the stretches it
// covers, added up: the writer's calls, not the making of their answers.
class Measured {
 public:
  class Stretch {
   public:
    explicit Stretch(Measured& m) : m_(m), start_(Cpu()) {
      if (bench::UnderCallgrind()) CALLGRIND_TOGGLE_COLLECT;
    }
    ~Stretch() {
      if (bench::UnderCallgrind()) CALLGRIND_TOGGLE_COLLECT;
      m_.seconds_ += Cpu() - start_;
    }

   private:
    Measured& m_;
    double start_;
  };
  double Seconds() const { return seconds_; }

 private:
  double seconds_ = 0;
};

// The writer writes the invoices as the blocks of one table load; CPU seconds.
// Unless `counted` is false (a warming run): then nothing is reported to callgrind.
double WriterRun(const std::string& writerDb, int invoices, long* peakEarly, int* blockCount, bool counted = true) {
  // Counted under "writer", collected only inside the stretches below.
  if (counted && bench::UnderCallgrind()) CALLGRIND_ZERO_STATS;
  Measured measured;
  int blocks = 0;
  // Opening the file is left out, as the raw inserts' is.
  auto conn = Pavimo60::modAccess::ConnectionFor(writerDb);
  {
    Measured::Stretch s(measured);
    Pavimo60::modAccess::BeginTableLoad(conn, "Invoice");
  }
  for (int first = 0; first < invoices; first += kBlock, ++blocks) {
    pugi::xml_document doc;
    platform::xml::Parse(doc, BlockXml(first, std::min(kBlock, invoices - first)));
    Pavimo60::WriterCall call;
    call.connection = conn;
    call.mode = first == 0 ? Pavimo60::voDatabaseModeOverwrite : Pavimo60::voDatabaseModeAppend;
    call.progressBase = first;
    call.progressTotal = invoices;
    platform::OleDate when(45000);
    {
      Measured::Stretch s(measured);
      Pavimo60::modAccess::Write(doc.child("QBXML").child("QBXMLMsgsRs").first_child(), "Invoice", when, call);
    }
    if (blocks == kEarlyBlocks - 1 && peakEarly) *peakEarly = PeakKb();
  }
  {
    Measured::Stretch s(measured);
    Pavimo60::modAccess::EndTableLoad(true);
  }
  // A shorter load is early throughout.
  if (peakEarly && blocks < kEarlyBlocks) *peakEarly = PeakKb();
  if (counted && bench::UnderCallgrind()) CALLGRIND_DUMP_STATS_AT("writer");
  if (blockCount) *blockCount = blocks;
  return measured.Seconds();
}

using bench::Median;
using bench::Runs;

}  // namespace

int main(int argc, char** argv) {
  const bool counted = argc > 1 && std::string(argv[1]) == "--counted";
  const int argAt = counted ? 2 : 1;
  int invoices = argc > argAt ? int(platform::ParseInt(argv[argAt]).value_or(20000)) : 20000;
  auto dir = std::filesystem::temp_directory_path() / ("bench_writer_" + IntToText(long(::getpid())));
  std::filesystem::create_directories(dir);

  Pavimo60::EnsureLibraryStarted();
  auto& s = Pavimo60::SessionState::Current();
  s.SessionQBXMLVersionNumber = platform::Currency::FromRaw(130000);
  Pavimo60::modAccess::SetCustomFieldSource([] { return std::vector<Pavimo60::modAccess::CustomFieldDefinition>{}; });

  // The writer reads the record layouts once a process, at its first write:
  // the CPU rounds after the first find them read, and the counted run, a
  // single round, reads them before its count begins, so that both measure
  // the writer's work per record and neither the one-time reading.
  if (counted) {
    const std::string warmDb = (dir / "warm.mdb").string();
    Pavimo60::writertest::CreateSyncFile(warmDb);
    WriterRun(warmDb, kBlock, nullptr, nullptr, false);
  }
  long peakEarly = 0, peakEnd = 0;
  int blocks = 0;
  // The writer and the raw inserts run back to back, round after round, and
  // the ratio is the median of the rounds' own: this machine's speed drifts
  // over minutes, and one run of each would put the drift on one side.
  std::vector<double> writers, raws, copies, ratios, copyRatios;
  for (int round = 0; round < (counted ? 1 : Runs()); ++round) {
    // Files of the round's own: the writer keeps its connection to a file.
    const std::string n = IntToText(round), writerDb = (dir / ("writer-" + n + ".mdb")).string(),
                      rawDb = (dir / ("raw-" + n + ".mdb")).string(), copyDb = (dir / ("raw-copy-" + n + ".mdb")).string();
    Pavimo60::writertest::CreateSyncFile(writerDb);
    Pavimo60::writertest::CreateSyncFile(rawDb);
    Pavimo60::writertest::CreateSyncFile(copyDb);
    writers.push_back(WriterRun(writerDb, invoices, round == 0 ? &peakEarly : nullptr, &blocks));
    if (round == 0) peakEnd = PeakKb();
    raws.push_back(RawInsert(rawDb, invoices, false));
    copies.push_back(RawInsert(copyDb, invoices, true));
    ratios.push_back(writers.back() / raws.back());
    copyRatios.push_back(writers.back() / copies.back());
  }
  std::filesystem::remove_all(dir);
  if (counted) return 0;

  const double writer = Median(writers), raw = Median(raws), rawCopy = Median(copies), ratio = Median(ratios);
  double records = double(invoices);
  std::printf("invoices: %d (%d lines each), blocks of %d: %d\n", invoices, kLines, kBlock, blocks);
  std::printf("CPU time (medians of %d rounds, each running the writer and the raw inserts back to back):\n",
              int(ratios.size()));
  std::printf("  writer:              %.3f s, %.0f records/s (%.0f rows/s)\n", writer, records / writer,
              records * (1 + kLines) / writer);
  std::printf("  raw, bound in place: %.3f s, %.0f records/s\n", raw, records / raw);
  std::printf("  raw, texts copied:   %.3f s, %.0f records/s\n", rawCopy, records / rawCopy);
  const auto [least, most] = bench::Spread(ratios);
  std::printf("  ratio: %.2f to in place (rounds %.2f to %.2f; goal: at most %.1f), %.2f to copying\n", ratio, least,
              most, kGoal, Median(copyRatios));
  if (bench::CountingWanted()) {
    // A quarter of the invoices: callgrind runs some 50 times slower, and
    // the ratio does not depend on the count.
    int n = std::max(kBlock, invoices / 4);
    auto c = bench::RunCounted({bench::SelfPath(), "--counted", IntToText(n)}, false);
    if (c.count("writer") && c.count("raw") && c.count("raw-copy")) {
      std::printf("instructions (callgrind, %d invoices):\n", n);
      std::printf("  writer %s, raw in place %s, raw copying %s\n", bench::Giga(c["writer"]).c_str(),
                  bench::Giga(c["raw"]).c_str(), bench::Giga(c["raw-copy"]).c_str());
      double ratio = double(c["writer"]) / double(c["raw"]);
      std::printf("  ratio: %.2f to in place (goal: at most %.1f), %.2f to copying\n", ratio, kGoal,
                  double(c["writer"]) / double(c["raw-copy"]));
      std::printf("goal (instructions): %s\n", ratio <= kGoal ? "met" : "MISS");
    } else {
      std::printf("instructions: callgrind did not run\n");
    }
  }
  std::printf("goal (CPU): %s\n", ratio <= kGoal ? "met" : "MISS");
  std::printf("peak memory: %ld KB after %d blocks, %ld KB at the end\n", peakEarly, std::min(blocks, kEarlyBlocks), peakEnd);
  return 0;
}
