// 20,000 invoices with 5 lines each, as response blocks of 100, written by the
// writer (parsing included) into an SQLite sync database, beside the same rows
// inserted with raw sqlite3 prepared statements in one transaction. Prints
// records per second, the ratio (goal: at most 3) and peak memory after the
// first blocks and at the end (it must not grow with the number of blocks).
//
//   bench_writer [invoices]
#include <sqlite3.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Pavimo60/dbwriter/modAccess.h"
#include "Pavimo60/dbwriter/tests/SyncDb.h"
#include "Pavimo60/enums/LibraryStartup.h"
#include "Pavimo60/session/QBConnection.h"
#include "Pavimo60/session/SessionState.h"
#include "platform/runtime/Text.h"
#include "platform/xml/Xml.h"

namespace {

using platform::IntToText;
constexpr int kLines = 5;
constexpr int kBlock = 100;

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

double Seconds(std::chrono::steady_clock::time_point a) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count();
}

void Check(int rc, sqlite3* db) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
    std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
    std::exit(1);
  }
}

double RawInsert(const std::string& path, int invoices) {
  sqlite3* db = nullptr;
  Check(sqlite3_open(path.c_str(), &db), db);
  auto start = std::chrono::steady_clock::now();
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
  auto text = [](sqlite3_stmt* s, int k, const std::string& v) {
    sqlite3_bind_text(s, k, v.c_str(), int(v.size()), SQLITE_TRANSIENT);
  };
  for (int i = 0; i < invoices; ++i) {
    std::string n = IntToText(i);
    text(inv, 1, Id(i));
    text(inv, 2, "2024-03-10 10:00:00");
    text(inv, 3, "2024-03-10 10:00:00");
    text(inv, 4, "1700000000");
    sqlite3_bind_int(inv, 5, i);
    text(inv, 6, "80000001-1");
    text(inv, 7, "Customer " + IntToText(i % 50));
    text(inv, 8, "2024-03-10 00:00:00");
    text(inv, 9, n);
    text(inv, 10, "1 Main St");
    text(inv, 11, "Storrs");
    text(inv, 12, "CT");
    text(inv, 13, "06268");
    text(inv, 14, "false");
    text(inv, 15, "2024-04-09 00:00:00");
    sqlite3_bind_double(inv, 16, 250.0);
    text(inv, 17, "Invoice " + n);
    Check(sqlite3_step(inv), db);
    sqlite3_reset(inv);
    for (int l = 0; l < kLines; ++l) {
      text(line, 1, n + "-" + IntToText(l));
      text(line, 2, platform::Concat({"I", IntToText(l)}));
      text(line, 3, "Item " + IntToText(l));
      text(line, 4, "Line " + IntToText(l));
      text(line, 5, "2");
      text(line, 6, "25.00");
      sqlite3_bind_double(line, 7, 50.0);
      text(line, 8, Id(i));
      Check(sqlite3_step(line), db);
      sqlite3_reset(line);
    }
  }
  Check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
  double s = Seconds(start);
  sqlite3_finalize(inv);
  sqlite3_finalize(line);
  sqlite3_close(db);
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  int invoices = argc > 1 ? int(platform::ParseInt(argv[1]).value_or(20000)) : 20000;
  auto dir = std::filesystem::temp_directory_path() / ("bench_writer_" + IntToText(long(::getpid())));
  std::filesystem::create_directories(dir);
  std::string writerDb = (dir / "writer.mdb").string(), rawDb = (dir / "raw.mdb").string();
  Pavimo60::writertest::CreateSyncFile(writerDb);
  Pavimo60::writertest::CreateSyncFile(rawDb);

  Pavimo60::EnsureLibraryStarted();
  auto& s = Pavimo60::SessionState::Current();
  s.SessionQBXMLVersionNumber = platform::Currency::FromRaw(130000);
  Pavimo60::modAccess::SetCustomFieldSource([] { return std::vector<Pavimo60::modAccess::CustomFieldDefinition>{}; });

  long peakEarly = 0;
  auto start = std::chrono::steady_clock::now();
  int blocks = 0;
  for (int first = 0; first < invoices; first += kBlock, ++blocks) {
    s.DatabaseMode = first == 0 ? Pavimo60::voDatabaseModeOverwrite : Pavimo60::voDatabaseModeAppend;
    pugi::xml_document doc;
    platform::xml::Parse(doc, BlockXml(first, std::min(kBlock, invoices - first)));
    std::string path = writerDb, table = "Invoice";
    platform::OleDate when(45000);
    Pavimo60::modAccess::GenMakeDBRecs(doc.child("QBXML").child("QBXMLMsgsRs").first_child(), path, table, when);
    if (blocks == 19) peakEarly = PeakKb();
  }
  double writer = Seconds(start);
  long peakEnd = PeakKb();
  double raw = RawInsert(rawDb, invoices);

  double records = double(invoices);
  std::printf("invoices: %d (%d lines each), blocks of %d: %d\n", invoices, kLines, kBlock, blocks);
  std::printf("writer:  %.3f s, %.0f records/s (%.0f rows/s)\n", writer, records / writer,
              records * (1 + kLines) / writer);
  std::printf("raw:     %.3f s, %.0f records/s (%.0f rows/s)\n", raw, records / raw, records * (1 + kLines) / raw);
  std::printf("ratio:   %.2f (goal: at most 3)\n", writer / raw);
  std::printf("peak memory: %ld KB after 20 blocks, %ld KB at the end\n", peakEarly, peakEnd);
  std::filesystem::remove_all(dir);
  return 0;
}
