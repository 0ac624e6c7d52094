// The item and invoice tables on a QuickBooks whose qbXML is older than 5.0,
// through the program as a script runs it: the loader lists every item's
// ListID (every invoice's TxnID) and fetches the records 100 at a time by ID.
// The tables come out as a populate of the same company on a newer
// QuickBooks fills them, a reload does not double them, and a refused
// listing or fetch fails the run and leaves the table and its history as
// they were.
#include <gtest/gtest.h>

#include <filesystem>

#include "dunmere_rt/cmdline/tests/FaultPlan.h"
#include "dunmere_rt/cmdline/tests/TableRows.h"
#include "dunmere_rt/operations/tests/OperationsFixture.h"

namespace dunmere_rt::testing {
namespace {

namespace fs = std::filesystem;
using Kind = QbSim::Fault::Kind;

class ListingTest : public ProgramRunTest {
 protected:
  void SetUp() override {
    ProgramRunTest::SetUp();
    // 150 services named to come first in the listing: the generated items
    // of every other type are first met in the second chunk.
    std::string xml = "<?xml version=\"1.0\"?><QBXML><QBXMLMsgsRs><ItemServiceQueryRs statusCode=\"0\">";
    for (int i = 100; i < 250; ++i) {
      const std::string n = std::to_string(i);
      xml += "<ItemServiceRet><ListID>10000" + n + "-1700000000</ListID><TimeCreated>2023-11-14T22:13:20</TimeCreated>"
             "<TimeModified>2023-11-14T22:13:20</TimeModified><EditSequence>1700000000</EditSequence><Name>Aaa " + n +
             "</Name><FullName>Aaa " + n + "</FullName><IsActive>true</IsActive><Sublevel>0</Sublevel>"
             "<SalesOrPurchase><Desc>Hour " + n + "</Desc><Price>" + n + ".00</Price></SalesOrPurchase>"
             "</ItemServiceRet>";
    }
    ASSERT_EQ(QbSim::ImportResponse(company_, xml + "</ItemServiceQueryRs></QBXMLMsgsRs></QBXML>"), 150);
    ASSERT_EQ(RunProgram({"/CREATEDATABASE", db_}).status, 0);
    empty_ = (platform::testing::TestDir() / "empty.mdb").string();
    fs::copy_file(db_, empty_);
  }

  // The company as a QuickBooks that speaks these qbXML versions.
  void SpeakUpTo(const std::vector<std::string>& versions) {
    auto host = QbSim::GetHost(company_);
    host.supportedVersions = versions;
    QbSim::SetHost(company_, host);
  }
  // A new sync database with `table` populated, and the requests the run sent.
  std::string Populate(const std::string& name, const std::string& table, std::vector<std::string>* sent = nullptr) {
    std::string path = (platform::testing::TestDir() / (name + ".mdb")).string();
    fs::copy_file(empty_, path, fs::copy_options::overwrite_existing);
    QbSim::Fault never;
    never.atRequest = 1 << 30;
    QbSim::SetFaultPlan(company_, {never});
    ProcResult r = RunProgram({"/GETALL", path + ",OVERWRITE," + table});
    EXPECT_EQ(r.status, 0) << r.err << r.out;
    if (sent) *sent = QbSim::PlannedRequests(company_);
    QbSim::ClearFaultPlan(company_);
    return path;
  }

  std::string empty_;
};

const std::vector<std::string> kUpTo3{"1.0", "2.0", "3.0"};
const std::vector<std::string> kUpTo4{"1.0", "2.0", "3.0", "4.0"};
const std::vector<std::string> kUpTo6{"1.0", "2.0", "3.0", "4.0", "5.0", "6.0"};

TEST_F(ListingTest, ItemTablesBelowQbxml5LoadByListingLikeANewerPopulate) {
  struct Case {
    const char* what;
    const std::vector<std::string>* versions;
    const char* table;    // the loader's table
    const char* compare;  // the table compared with the newer populate; empty: every table
  } cases[] = {
      {"qbXML 4.0: the listing names its element", &kUpTo4, "Items", ""},
      {"qbXML 3.0: the listing is the single-filter query", &kUpTo3, "Items", ""},
      {"one item type's table", &kUpTo4, "ItemInventory", "iteminventory"},
      {"the assembly table", &kUpTo4, "ItemInventoryAssembly", "iteminventoryassembly"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SpeakUpTo(kUpTo6);
    const std::string newer = Populate("newer", c.table);
    SpeakUpTo(*c.versions);
    std::vector<std::string> sent;
    const std::string older = Populate("older", c.table, &sent);
    // The listing and two chunks of IDs, nothing by the table's own request.
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "ItemQueryRq"), 3);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), std::string(c.table) + "QueryRq"), 0);

    // A reload over the loaded tables gives the same rows, not twice as many.
    ProcResult r = RunProgram({"/GETALL", older + ",OVERWRITE," + c.table});
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    if (*c.compare) {
      EXPECT_EQ(TableRows(*OpenDb(older), c.compare), TableRows(*OpenDb(newer), c.compare));
      EXPECT_NE(History(*OpenDb(older), c.compare), "<none>");
    } else {
      EXPECT_EQ(FirstDifference(older, newer), "");
      EXPECT_EQ(FirstDifference(newer, older), "");
    }
  }
}

TEST_F(ListingTest, ARefusedListingOrFetchFailsTheTableAndKeepsItAndItsHistory) {
  SpeakUpTo(kUpTo4);
  std::vector<std::string> sent;
  const std::string db = Populate("loaded", "Items", &sent);
  const std::vector<std::string> args{"/GETALL", db + ",OVERWRITE,Items"};
  struct Case {
    const char* what;
    int nth;  // which ItemQueryRq of the run: 1 the listing, 2 and 3 the chunks
    Kind kind;
    int status;
  } cases[] = {
      {"the listing refused", 1, Kind::Status, 3260},
      {"the listing breaks off", 1, Kind::Transport, 0},
      {"the second chunk refused", 3, Kind::Status, 500},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const int at = RequestNumber(sent, "ItemQueryRq", c.nth);
    ASSERT_GT(at, 0);
    std::vector<Rows> before;
    for (const char* t : {"items", "itemservice", "iteminventory", "dataextdetail"})
      before.push_back(TableRows(*OpenDb(db), t));
    const std::string history = History(*OpenDb(db), "items");

    ProcResult r = RunWithFault(company_, args, at, c.kind, c.status);
    EXPECT_NE(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("ERROR"), std::string::npos) << r.out;
    std::size_t i = 0;
    for (const char* t : {"items", "itemservice", "iteminventory", "dataextdetail"})
      EXPECT_EQ(TableRows(*OpenDb(db), t), before[i++]) << t << " keeps what it held";
    EXPECT_EQ(History(*OpenDb(db), "items"), history) << "history does not advance";
  }
}

TEST_F(ListingTest, InvoicesBelowQbxml5LoadByTheTxnListingAndARefusedOneFailsTheTable) {
  SpeakUpTo(kUpTo6);
  const std::string newer = Populate("newer", "Invoice");
  SpeakUpTo(kUpTo4);
  std::vector<std::string> sent;
  const std::string older = Populate("older", "Invoice", &sent);
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "InvoiceQueryRq"), 2) << "the listing and one chunk";
  EXPECT_GT(TableRows(*OpenDb(older), "invoice").size(), 0u);
  EXPECT_EQ(FirstDifference(older, newer), "");
  EXPECT_EQ(FirstDifference(newer, older), "");

  const std::vector<std::string> args{"/GETALL", older + ",OVERWRITE,Invoice"};
  for (auto kind : {Kind::Status, Kind::Transport}) {
    SCOPED_TRACE(kind == Kind::Status ? "the listing refused" : "the listing breaks off");
    const Rows before = TableRows(*OpenDb(older), "invoice");
    const std::string history = History(*OpenDb(older), "invoice");
    ProcResult r = RunWithFault(company_, args, RequestNumber(sent, "InvoiceQueryRq", 1), kind, 3260);
    EXPECT_NE(r.status, 0) << r.out;
    EXPECT_EQ(TableRows(*OpenDb(older), "invoice"), before);
    EXPECT_EQ(History(*OpenDb(older), "invoice"), history);
  }
}

}  // namespace
}  // namespace dunmere_rt::testing
