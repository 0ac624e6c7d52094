// 200 blocks of Items.GetByListIDs (100 IDs each) written into an SQLite
// sync database, beside the same requests built with the request builder,
// sent and handed to the writer, in one run against the simulated
// QuickBooks. Prints both times and their ratio (goal: at most 1.2: the
// collection adds nothing to the fetch but its bookkeeping).
//
//   bench_items [blocks]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchStart.h"
#include "Pavimo60/company/Company.h"
#include "Pavimo60/dbwriter/modAccess.h"
#include "Pavimo60/dbwriter/tests/SyncDb.h"
#include "Pavimo60/items/Items.h"
#include "Pavimo60/session/QBConnection.h"
#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/pvErrors.h"
#include "Pavimo60/session/xmlBldr.h"
#include "qbsim/QbSim.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Text.h"

namespace {

using platform::IntToText;
// IDs in one request. Block b covers items b * 100 to b * 100 + 99, and main imports blocks *
// kBlock items, so each ID a block asks for exists in the company.
constexpr int kBlock = 100;

// Both the imported items and the requests take their IDs from here; if the two were built apart,
// a request could name items that the company does not hold.
std::string Id(int i) { return IntToText(100000 + i) + "-1700000000"; }

// The items are written as a QuickBooks answer because main loads them through
// QbSim::ImportResponse, which saves adding them one request at a time.
std::string ItemsXml(int count) {
  std::string x = "<?xml version=\"1.0\"?><QBXML><QBXMLMsgsRs><ItemServiceQueryRs statusCode=\"0\" "
                  "statusSeverity=\"Info\" statusMessage=\"Status OK\">";
  for (int i = 0; i < count; ++i)
    x += "<ItemServiceRet><ListID>" + Id(i) + "</ListID><TimeCreated>2024-03-10T10:00:00</TimeCreated>"
         "<TimeModified>2024-03-10T10:00:00</TimeModified><EditSequence>1700000000</EditSequence><Name>Service " +
         IntToText(i) + "</Name><FullName>Service " + IntToText(i) +
         "</FullName><IsActive>true</IsActive><Sublevel>0</Sublevel><SalesOrPurchase><Desc>Work " + IntToText(i) +
         "</Desc><Price>95.12345</Price><AccountRef><FullName>Sales</FullName></AccountRef></SalesOrPurchase>"
         "</ItemServiceRet>";
  return x + "</ItemServiceQueryRs></QBXMLMsgsRs></QBXML>";
}

// Reads the steady clock, so the fixed time main gives platform::Clock has no effect on the
// figures.
double Seconds(std::chrono::steady_clock::time_point a) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count();
}

// For example, block 2 gives Id(200) to Id(299).
std::vector<std::string> BlockIds(int block) {
  std::vector<std::string> ids;
  for (int i = 0; i < kBlock; ++i) ids.push_back(Id(block * kBlock + i));
  return ids;
}

// Only the loop is timed; the collection is made before the clock starts and serves every block.
// Building the IDs falls inside the timing here and in ThroughBuilder alike, so it weighs on both
// sides of the ratio.
double ThroughItems(int blocks, const std::string& db) {
  auto items = Pavimo60::Items::Create();
  auto start = std::chrono::steady_clock::now();
  for (int b = 0; b < blocks; ++b) {
    // The first block of a round asks to overwrite and the later ones to append, so the second
    // round starts the table over instead of adding to the first round's rows.
    Pavimo60::SessionState::Current().DatabaseMode =
        b == 0 ? Pavimo60::voDatabaseModeOverwrite : Pavimo60::voDatabaseModeAppend;
    items->GetByListIDs(BlockIds(b), db);
    // A refusal is printed but does not stop the loop, so a time printed after this message is not
    // that of a full run.
    if (items->Errors()->Count() != 0) std::printf("query refused\n");
  }
  return Seconds(start);
}

// Does the steps of GetByListIDs by hand: one ItemQueryRq with a ListID element for each ID, sent,
// and its answer passed to the writer. The database mode must follow the same pattern as in
// ThroughItems, or the two would do different work.
double ThroughBuilder(int blocks, const std::string& db) {
  auto start = std::chrono::steady_clock::now();
  for (int b = 0; b < blocks; ++b) {
    auto& s = Pavimo60::SessionState::Current();
    s.DatabaseMode = b == 0 ? Pavimo60::voDatabaseModeOverwrite : Pavimo60::voDatabaseModeAppend;
    auto builder = Pavimo60::xmlBldr::Create();
    builder->NewClear();
    builder->OpenAggregateOnly("ItemQueryRq");
    for (const auto& id : BlockIds(b)) builder->CreateElement("ListID", id);
    builder->EndAggregate("ItemQueryRq");
    auto doc = builder->NewSendRequest();
    // Declared inside the loop, so nothing left in them by one block reaches the next.
    std::string path = db, table = "Items";
    platform::OleDate when;
    Pavimo60::modAccess::GenMakeDBRecs(Pavimo60::FirstResponseElement(*doc), path, table, when);
  }
  return Seconds(start);
}

}  // namespace

int main(int argc, char** argv) {
  int blocks = argc > 1 ? int(platform::ParseInt(argv[1]).value_or(200)) : 200;
  auto dir = std::filesystem::temp_directory_path() / ("bench_items_" + IntToText(long(::getpid())));
  bench::StartLibraries(dir);
  platform::Clock::Set(std::chrono::system_clock::from_time_t(1700000000));
  std::string company = (dir / "company.qbw").string();
  QbSim::HostInfo host;
  host.supportedVersions = {"2.0", "6.0", "13.0"};
  QbSim::CreateCompany(company, host, "Bench Co");
  // With the default 200 blocks this is 20,000 items, and the last block asks for 19,900 to
  // 19,999.
  QbSim::ImportResponse(company, ItemsXml(blocks * kBlock));
  // Each route has a file of its own, so neither one's overwrite touches the other's rows.
  std::string itemsDb = (dir / "items.mdb").string(), builderDb = (dir / "builder.mdb").string();
  Pavimo60::writertest::CreateSyncFile(itemsDb);
  Pavimo60::writertest::CreateSyncFile(builderDb);
  {
    // The connection is not handed to the timed functions, yet their requests need it open, so it
    // stays open across all rounds.
    auto qb = Pavimo60::QBConnection::Create();
    qb->Connect("", "bench", Pavimo60::qbEnumFileOpenMode::DontCare, company);
    // Alternating runs; the best of each counts.
    double items = 1e9, builder = 1e9;
    for (int round = 0; round < 2; ++round) {
      builder = std::min(builder, ThroughBuilder(blocks, builderDb));
      items = std::min(items, ThroughItems(blocks, itemsDb));
    }
    std::printf("%d blocks of %d IDs through Items.GetByListIDs: %.3f s\n", blocks, kBlock, items);
    std::printf("the same requests through the builder and the writer: %.3f s\n", builder);
    // A ratio of 1.2 means a fifth more time, such as 0.60 s against 0.50 s. It is only printed;
    // the exit code does not depend on it.
    std::printf("ratio: %.2f (goal: at most 1.2)\n", items / builder);
    qb->CloseConnection();
  }
  // Runs after the block above, once the connection is closed and released, because the company
  // file lies in this folder.
  std::filesystem::remove_all(dir);
  return 0;
}
