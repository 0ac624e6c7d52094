// Refresh against the simulated QuickBooks: a company changed by another user
// after the load is brought level (rows replaced, deletions swept with their
// detail rows, history advanced), the window taken from the history row with
// its overlap, the full load of a table without history or found empty, the
// bill-payment halves with their trace files, a record given another type
// leaving its old table, and RefreshAll, whose result must equal a fresh
// populate of the same company.
#include <gtest/gtest.h>

#include <filesystem>

#include "PavimoDB60/QBTable.h"
#include "PavimoDB60/QueryBlocks.h"
#include "PavimoDB60/tests/LoadTestSupport.h"
#include "platform/runtime/Clock.h"
#include "tools/roworacle/RowOracle.h"

namespace PavimoDB60 {
namespace {

using namespace testing;
using platform::OleDate;

constexpr std::int32_t kClass = 13, kCustomer = 14, kOtherName = 21, kInvoice = 36, kBillPayment = 42;

struct Record {
  std::string id, editSequence;
};
// The first records an answer holds, with their edit sequences.
std::vector<Record> Records(OtherUser& user, const std::string& request, const std::string& idTag) {
  auto doc = user.Send(request);
  std::vector<Record> out;
  for (auto ret : doc.document_element().first_child().first_child().children())
    out.push_back({ret.child(idTag.c_str()).text().get(), ret.child("EditSequence").text().get()});
  return out;
}

// Companies that the whole catalogue is loaded from here speak qbXML 9.0 at
// most: their generated records leave out the sites of 10.0.
QbSim::HostInfo UpTo9() {
  QbSim::HostInfo h;
  h.supportedVersions = {"1.0", "1.1", "2.0", "2.1", "3.0", "4.0", "4.1", "5.0", "6.0", "7.0", "8.0", "9.0"};
  return h;
}

std::string Company(const std::string& name, int scale) {
  auto path = (platform::testing::TestDir() / name).string();
  QbSim::GenerateOptions o;
  o.scale = scale;
  QbSim::Generate(path, UpTo9(), o);
  return path;
}

// Every table of the database but the history and the program's own.
std::vector<std::string> DataTables(const std::shared_ptr<PvDatabase>& db) {
  auto c = platform::ado::Connection::Create();
  c->Open(BuildJetConnectionString(db->DatabaseLocation()));
  auto rs = platform::ado::Recordset::Create();
  rs->Open("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name", c);
  std::vector<std::string> out;
  for (; !rs->Eof(); rs->MoveNext()) {
    std::string n = platform::ToLower(rs->Fields().Item(0L).Value().ToString());
    if (n != "history" && n != "error_table" && n != "userconfig" && !n.starts_with("sqlite_"))
      out.push_back(n);
  }
  return out;
}

class Refresh : public LoadTest {};

TEST_F(Refresh, ChangedCompanyIsBroughtLevel) {
  UseCompany(Company("co.qbw", 60));
  auto db = OpenDatabase();
  const OleDate loaded = platform::Clock::NowDate();
  ASSERT_FALSE(db->PopulateTable(kInvoice));
  const long before = Rows(db, "invoice");
  ASSERT_GT(before, 3);

  // Another user changes one invoice, adds one and deletes one.
  platform::Clock::Advance(std::chrono::minutes(10));
  OtherUser user(company_);
  auto invoices = Records(user, "<InvoiceQueryRq><IncludeLineItems>1</IncludeLineItems></InvoiceQueryRq>", "TxnID");
  const Record changed = invoices[0], deleted = invoices[1];
  ASSERT_GT(Rows(db, "invoicelinedetail", "IDKEY = '" + deleted.id + "'"), 0);
  auto customer = user.Values("<CustomerQueryRq><MaxReturned>1</MaxReturned></CustomerQueryRq>", "FullName").at(0);
  user.Send("<InvoiceModRq><InvoiceMod><TxnID>" + changed.id + "</TxnID><EditSequence>" + changed.editSequence +
            "</EditSequence><Memo>Changed after the load</Memo></InvoiceMod></InvoiceModRq>"
            "<InvoiceAddRq><InvoiceAdd><CustomerRef><FullName>" + customer +
            "</FullName></CustomerRef><RefNumber>NEW-1</RefNumber><InvoiceLineAdd><ItemRef><FullName>Consulting"
            "</FullName></ItemRef><Quantity>2</Quantity><Rate>50.00</Rate></InvoiceLineAdd></InvoiceAdd></InvoiceAddRq>"
            "<TxnDelRq><TxnDelType>Invoice</TxnDelType><TxnID>" + deleted.id + "</TxnID></TxnDelRq>");

  platform::Clock::Advance(std::chrono::minutes(10));
  const OleDate refreshed = platform::Clock::NowDate();
  recorder_->requests.clear();
  EXPECT_EQ(db->RefreshTable(kInvoice), 0);

  auto sent = Sent("InvoiceQueryRq");
  ASSERT_EQ(sent.size(), 1u) << "one request, no count and no blocks";
  EXPECT_NE(sent[0].find("<ModifiedDateRangeFilter><FromModifiedDate>" + loaded.AddSeconds(-15).ToIsoDateTime() +
                         "</FromModifiedDate><ToModifiedDate>" + refreshed.ToIsoDateTime()),
            std::string::npos)
      << sent[0];
  EXPECT_EQ(Rows(db, "invoice"), before);
  EXPECT_EQ(Rows(db, "invoice", "TxnID = '" + changed.id + "' AND Memo = 'Changed after the load'"), 1);
  EXPECT_EQ(Rows(db, "invoice", "RefNumber = 'NEW-1'"), 1);
  EXPECT_EQ(Rows(db, "invoice", "TxnID = '" + deleted.id + "'"), 0);
  EXPECT_EQ(Rows(db, "invoicelinedetail", "IDKEY = '" + deleted.id + "'"), 0) << "detail rows swept too";
  EXPECT_EQ(*History(db, "invoice"), refreshed);

  // Every invoice of the company with its lines, groups and links, and no
  // other: counted against the company file itself.
  {
    auto c = platform::ado::Connection::Create();
    c->Open(BuildJetConnectionString(db->DatabaseLocation()));
    roworacle::Options o;
    o.loaded = {"invoice"};
    std::string diffs;
    for (const auto& d : roworacle::Compare(roworacle::FromCompany(company_), *c, o)) diffs += d + "\n";
    EXPECT_EQ(diffs, "");
  }

  // The same as a fresh load of the company, detail rows included.
  auto fresh = OpenDatabase("fresh.mdb");
  fresh->PopulateTable(kInvoice);
  for (const char* t : {"invoice", "invoicelinedetail", "invoicelinegroupdetail", "linkedtxndetail"}) {
    SCOPED_TRACE(t);
    EXPECT_EQ(RowTexts(db, t), RowTexts(fresh, t));
  }
}

TEST_F(Refresh, OverlapCatchesRecordsSavedJustBeforeTheLastRun) {
  UseCompany(Company("co.qbw", 20));
  OtherUser user(company_);
  auto db = OpenDatabase();
  struct Case {
    std::int16_t overlap;
    int savedSecondsBefore;
    bool caught;
  };
  int n = 0;
  for (Case c : {Case{15, 1, true}, Case{15, 14, true}, Case{5, 10, false}}) {
    SCOPED_TRACE(c.savedSecondsBefore);
    db->SetRefreshOverlapSeconds(c.overlap);
    platform::Clock::Advance(std::chrono::hours(1));
    const auto run = platform::Clock::Now();
    ASSERT_FALSE(db->PopulateTable(kCustomer));
    // Saved by another user with a time before the run began, but after it read.
    platform::Clock::Set(run - std::chrono::seconds(c.savedSecondsBefore));
    auto r = Records(user, "<CustomerQueryRq><MaxReturned>1</MaxReturned></CustomerQueryRq>", "ListID").at(0);
    std::string phone = "555-000" + platform::IntToText(++n);
    user.Send("<CustomerModRq><CustomerMod><ListID>" + r.id + "</ListID><EditSequence>" + r.editSequence +
              "</EditSequence><Phone>" + phone + "</Phone></CustomerMod></CustomerModRq>");
    platform::Clock::Set(run + std::chrono::minutes(1));
    db->RefreshTable(kCustomer);
    EXPECT_EQ(Rows(db, "customer", "ListID = '" + r.id + "' AND Phone = '" + phone + "'"), c.caught ? 1 : 0);
  }
}

TEST_F(Refresh, WindowComesFromTheHistoryRow) {
  UseCompany(MakeCompany("co.qbw"));
  {
    OtherUser user(company_);
    AddClasses(user, 5);
  }
  auto db = OpenDatabase();
  const auto loaded = platform::Clock::Now();
  ASSERT_FALSE(db->PopulateTable(kClass));
  auto history = [&](const std::string& set) {
    auto c = Open(db);
    c->Execute("UPDATE history SET " + set + " WHERE TableName = 'class'");
  };

  // From the last update less the overlap.
  platform::Clock::Set(loaded + std::chrono::minutes(1));
  recorder_->requests.clear();
  EXPECT_EQ(db->RefreshTable(kClass), 0);
  auto sent = Sent("ClassQueryRq");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_NE(sent[0].find("<ActiveStatus>All</ActiveStatus><FromModifiedDate>" +
                         OleDate::FromTimeT(std::chrono::system_clock::to_time_t(loaded - std::chrono::seconds(15)))
                             .ToIsoDateTime()),
            std::string::npos)
      << sent[0];
  EXPECT_TRUE(db->TakeHistoriesAhead().empty());

  // A row written from another company file does not count: a full load.
  platform::Clock::Set(loaded + std::chrono::hours(1));
  history("QBWFile = 'C:\\other.qbw'");
  recorder_->requests.clear();
  db->RefreshTable(kClass);
  sent = Sent("ClassQueryRq");
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.back().find("ModifiedDate"), std::string::npos) << sent.back();
  EXPECT_EQ(Rows(db, "class"), 5);

  // A matching row without a date is an error, and nothing is sent.
  history("ModifiedDate = NULL");
  recorder_->requests.clear();
  EXPECT_EQ(ErrorOf([&] { db->RefreshTable(kClass); }).Number, kErrHistoryWithoutDate);
  EXPECT_TRUE(Sent("ClassQueryRq").empty());
}

// A history dated later than the clock can vouch for (the clock was ahead
// when a run wrote it, or has been set back since) says nothing of what
// changed since: the table is loaded whole, never passed over as unchanged,
// and told; its history then carries the run's own time, and the next
// refresh asks by date again. The run's own writing, later than its start,
// is its own and vouched for.
TEST_F(Refresh, AHistoryAheadOfTheClockLoadsTheTableWholeAndIsTold) {
  UseCompany(MakeCompany("co.qbw"));
  {
    OtherUser user(company_);
    AddClasses(user, 5);
  }
  // Well after the classes were saved: a refresh by date brings none of them.
  const auto start = platform::Clock::Now() + std::chrono::hours(1);
  const OleDate startDate = OleDate::FromTimeT(std::chrono::system_clock::to_time_t(start));
  struct Case {
    const char* what;
    std::chrono::seconds dated;    // the history's date, from the start
    std::chrono::seconds clock;    // the clock at the refresh, from the start
    bool ownWriting;               // this run wrote the history, after its start
    bool whole;
  } cases[] = {
      {"dated years ahead", std::chrono::hours(24 * 365 * 5), std::chrono::minutes(5), false, true},
      {"the clock set back a second behind the run's own update", std::chrono::seconds(60),
       std::chrono::seconds(59), true, true},
      {"after the run's start, by another run", std::chrono::seconds(60), std::chrono::minutes(5), false, true},
      {"after the run's start, by the run itself", std::chrono::seconds(60), std::chrono::minutes(5), true, false},
      {"at the run's start", std::chrono::seconds(0), std::chrono::minutes(5), false, false},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    platform::Clock::Set(start);
    const std::string file = "ahead" + platform::IntToText(++n) + ".mdb";
    auto db = OpenDatabase(file);  // the run's start
    platform::Clock::Set(start + c.dated);
    ASSERT_FALSE(db->PopulateTable(kClass));  // its history carries this time
    if (!c.ownWriting) {
      // A later run, on the clock as it is at the start.
      platform::Clock::Set(start);
      db->OpenDatabase((platform::testing::TestDir() / file).string());
    }
    // Four rows less than the company file: a whole load brings them back.
    Open(db)->Execute("DELETE FROM class WHERE Name <> 'Class 1'");
    platform::Clock::Set(start + c.clock);
    const OleDate refreshed = platform::Clock::NowDate();
    recorder_->requests.clear();
    EXPECT_EQ(db->RefreshTable(kClass), 0);
    auto sent = Sent("ClassQueryRq");
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back().find("ModifiedDate") == std::string::npos, c.whole) << sent.back();
    EXPECT_EQ(Rows(db, "class"), c.whole ? 5 : 1);
    auto ahead = db->TakeHistoriesAhead();
    if (!c.whole) {
      EXPECT_TRUE(ahead.empty());
      continue;
    }
    ASSERT_EQ(ahead.size(), 1u);
    EXPECT_EQ(ahead[0].table, "class");
    EXPECT_EQ(ahead[0].dated.ToIsoDateTime(),
              OleDate::FromTimeT(std::chrono::system_clock::to_time_t(start + c.dated)).ToIsoDateTime());
    EXPECT_EQ(ahead[0].clock, startDate);
    EXPECT_EQ(*History(db, "class"), refreshed) << "the run's own time, not the date ahead";
    EXPECT_TRUE(db->TakeHistoriesAhead().empty()) << "told once";

    // The next refresh goes by date from the run's own time.
    platform::Clock::Set(start + c.clock + std::chrono::minutes(1));
    recorder_->requests.clear();
    db->RefreshTable(kClass);
    sent = Sent("ClassQueryRq");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_NE(sent[0].find("<FromModifiedDate>" + refreshed.AddSeconds(-15).ToIsoDateTime()), std::string::npos)
        << sent[0];
    EXPECT_TRUE(db->TakeHistoriesAhead().empty());
  }
}

TEST_F(Refresh, EmptyTableIsLoadedInFull) {
  UseCompany(MakeCompany("co.qbw"));
  {
    OtherUser user(company_);
    AddClasses(user, 5);
  }
  auto db = OpenDatabase();
  ASSERT_FALSE(db->PopulateTable(kClass));
  Open(db)->Execute("DELETE FROM class");
  platform::Clock::Advance(std::chrono::minutes(1));
  const OleDate now = platform::Clock::NowDate();
  db->RefreshTable(kClass);
  EXPECT_EQ(Rows(db, "class"), 5) << "not only the records changed since the last run";
  EXPECT_EQ(*History(db, "class"), now);
}

TEST_F(Refresh, BillPaymentsByTheirHalvesWithTraceFiles) {
  UseCompany(Company("co.qbw", 120));
  auto db = OpenDatabase();
  ASSERT_FALSE(db->PopulateTable(kBillPayment));
  auto trace = platform::testing::MakeTempDir("trace");
  db->SetTracePath(trace.string());
  platform::Clock::Advance(std::chrono::minutes(1));
  const OleDate now = platform::Clock::NowDate();
  recorder_->requests.clear();
  db->RefreshTable(kBillPayment);
  for (const char* half : {"BillPaymentCheck", "BillPaymentCreditCard"}) {
    SCOPED_TRACE(half);
    auto sent = Sent(std::string(half) + "QueryRq");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_NE(sent[0].find("<ModifiedDateRangeFilter>"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(trace / ("Refresh" + std::string(half) + ".xml")));
    EXPECT_EQ(*History(db, platform::ToLower(half)), now);
  }
}

// No query of the other names answers one made a customer again: their
// table's refresh asks the names' own query which of them changed since its
// last update, and only an answer that came whole takes the name out.
TEST_F(Refresh, AnOtherNameMadeACustomerLeavesTheirTableWhenQuickBooksAnswersWhole) {
  UseCompany(MakeCompany("co.qbw", "US", {"2.0", "6.0", "13.0"}));
  OtherUser user(company_);
  user.Send("<OtherNameAddRq><OtherNameAdd><Name>Dana Reed</Name></OtherNameAdd></OtherNameAddRq>"
            "<OtherNameAddRq><OtherNameAdd><Name>Eli Shaw</Name></OtherNameAdd></OtherNameAddRq>");
  auto db = OpenDatabase();
  ASSERT_FALSE(db->PopulateTable(kOtherName));
  ASSERT_EQ(Rows(db, "othername"), 2);
  platform::Clock::Advance(std::chrono::minutes(10));
  const std::string id =
      user.Values("<OtherNameQueryRq><FullName>Dana Reed</FullName></OtherNameQueryRq>", "ListID").at(0);
  QbSim::ChangeType(company_, id, "Customer");
  platform::Clock::Advance(std::chrono::minutes(10));

  const auto held = RowTexts(db, "othername");
  const auto heldHistory = History(db, "othername");
  QbSim::Fault fault;
  fault.atRequest = 3;  // the changed records, the deleted ones, then the names changed since
  fault.kind = QbSim::Fault::Kind::Status;
  fault.statusCode = 3170;
  QbSim::SetFaultPlan(company_, {fault});
  recorder_->requests.clear();
  EXPECT_NE(ErrorOf([&] { db->RefreshTable(kOtherName); }).Number, 0);
  QbSim::ClearFaultPlan(company_);
  ASSERT_EQ(Sent("EntityQueryRq").size(), 1u);
  EXPECT_EQ(RowTexts(db, "othername"), held);
  EXPECT_EQ(History(db, "othername"), heldHistory) << "the next refresh asks again";

  recorder_->requests.clear();
  ASSERT_EQ(db->RefreshTable(kOtherName), 0);
  EXPECT_EQ(Rows(db, "othername"), 1);
  EXPECT_EQ(Rows(db, "othername", "ListID = '" + id + "'"), 0);
  const auto asked = Sent("EntityQueryRq");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_NE(asked[0].find("<FromModifiedDate>"), std::string::npos) << asked[0];
  EXPECT_NE(asked[0].find("<IncludeRetElement>ListID</IncludeRetElement>"), std::string::npos) << asked[0];

  // A login that may not read vendors and employees is answered the
  // customers and other names with a warning: what it may see is refreshed.
  platform::Clock::Advance(std::chrono::minutes(10));
  QbSim::ChangeType(company_, user.Values("<OtherNameQueryRq/>", "ListID").at(0), "Customer");
  QbSim::SetVendorEmployeeAccess(company_, false);
  platform::Clock::Advance(std::chrono::minutes(10));
  ASSERT_EQ(db->RefreshTable(kOtherName), 0);
  EXPECT_EQ(Rows(db, "othername"), 0);
}

// A session before qbXML 4.0 knows no IncludeRetElement: the refresh's own
// questions (the names given another type, the balances QuickBooks keeps) go
// without it (QuickBooks would refuse the whole request), and the name made a
// customer leaves the table all the same.
TEST_F(Refresh, ARefreshAsksItsOwnQuestionsOnASessionBeforeVersion4) {
  UseCompany(MakeCompany("co.qbw", "US", {"2.0", "3.0"}));
  OtherUser user(company_);
  user.Send("<OtherNameAddRq><OtherNameAdd><Name>Dana Reed</Name></OtherNameAdd></OtherNameAddRq>"
            "<CustomerAddRq><CustomerAdd><Name>Ann Lee</Name></CustomerAdd></CustomerAddRq>");
  auto db = OpenDatabase();
  ASSERT_FALSE(db->PopulateTable(kOtherName));
  ASSERT_FALSE(db->PopulateTable(kCustomer));
  ASSERT_EQ(Rows(db, "othername"), 1);
  platform::Clock::Advance(std::chrono::minutes(10));
  QbSim::ChangeType(company_, user.Values("<OtherNameQueryRq/>", "ListID").at(0), "Customer");
  platform::Clock::Advance(std::chrono::minutes(10));
  recorder_->requests.clear();
  ASSERT_EQ(db->RefreshTable(kOtherName), 0);
  ASSERT_EQ(db->RefreshTable(kCustomer), 0);
  EXPECT_EQ(Rows(db, "othername"), 0);
  const auto names = Sent("EntityQueryRq"), customers = Sent("CustomerQueryRq");
  ASSERT_FALSE(names.empty());
  ASSERT_FALSE(customers.empty());
  for (const auto& r : names) EXPECT_EQ(r.find("IncludeRetElement"), std::string::npos) << r;
  for (const auto& r : customers) EXPECT_EQ(r.find("IncludeRetElement"), std::string::npos) << r;
}

TEST_F(Refresh, RefreshAllStopsWhenTablePopulateCancels) {
  UseCompany(MakeCompany("co.qbw", "US", UpTo9().supportedVersions));
  auto db = OpenDatabase();
  ASSERT_EQ(db->PopulateAll(), 0);
  platform::Clock::Advance(std::chrono::minutes(1));
  const OleDate now = platform::Clock::NowDate();
  std::vector<std::string> names;
  auto conn = db->TablePopulate.Connect([&](std::string& name, bool& cancel) {
    names.push_back(name);
    cancel = names.size() == 3;
  });
  recorder_->requests.clear();
  EXPECT_EQ(db->RefreshAll(), 0);
  EXPECT_EQ(names, (std::vector<std::string>{"Account", "Bill", "Bill Payment"}));
  EXPECT_EQ(*History(db, "account"), now);
  EXPECT_EQ(*History(db, "bill"), now);
  EXPECT_LT(*History(db, "billpaymentcheck"), now);
  EXPECT_TRUE(Sent("BillPaymentCheckQueryRq").empty());
}

// The done-when of the whole feature: a database refreshed after changes of
// every kind holds what a fresh populate of the same company holds.
TEST_F(Refresh, RefreshAllEqualsAFreshPopulate) {
  UseCompany(Company("co.qbw", 80));
  auto db = OpenDatabase();
  ASSERT_EQ(db->PopulateAll(), 0);

  platform::Clock::Advance(std::chrono::minutes(10));
  {
    OtherUser user(company_);
    auto customer = Records(user, "<CustomerQueryRq><MaxReturned>1</MaxReturned></CustomerQueryRq>", "ListID").at(0);
    auto invoices = Records(user, "<InvoiceQueryRq><MaxReturned>2</MaxReturned></InvoiceQueryRq>", "TxnID");
    auto bill = Records(user, "<BillQueryRq><MaxReturned>1</MaxReturned></BillQueryRq>", "TxnID").at(0);
    auto item = Records(user, "<ItemServiceQueryRq><MaxReturned>1</MaxReturned></ItemServiceQueryRq>", "ListID").at(0);
    user.Send("<CustomerModRq><CustomerMod><ListID>" + customer.id + "</ListID><EditSequence>" +
              customer.editSequence + "</EditSequence><Phone>555-9999</Phone></CustomerMod></CustomerModRq>"
              "<ItemServiceModRq><ItemServiceMod><ListID>" + item.id + "</ListID><EditSequence>" + item.editSequence +
              "</EditSequence><Name>Consulting renamed</Name></ItemServiceMod></ItemServiceModRq>"
              "<InvoiceModRq><InvoiceMod><TxnID>" + invoices[0].id + "</TxnID><EditSequence>" +
              invoices[0].editSequence + "</EditSequence><Memo>changed</Memo></InvoiceMod></InvoiceModRq>"
              "<TxnDelRq><TxnDelType>Invoice</TxnDelType><TxnID>" + invoices[1].id + "</TxnID></TxnDelRq>"
              "<TxnDelRq><TxnDelType>Bill</TxnDelType><TxnID>" + bill.id + "</TxnID></TxnDelRq>"
              "<ClassAddRq><ClassAdd><Name>Added later</Name></ClassAdd></ClassAddRq>");
  }
  platform::Clock::Advance(std::chrono::minutes(10));
  ASSERT_EQ(db->RefreshAll(), 0);

  auto fresh = OpenDatabase("fresh.mdb");
  ASSERT_EQ(fresh->PopulateAll(), 0);
  auto tables = DataTables(db);
  ASSERT_EQ(tables, DataTables(fresh));
  long rows = 0;
  for (const auto& t : tables) {
    SCOPED_TRACE(t);
    auto a = RowTexts(db, t), b = RowTexts(fresh, t);
    rows += long(a.size());
    std::vector<std::string> onlyRefreshed, onlyFresh;
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(onlyRefreshed));
    std::set_difference(b.begin(), b.end(), a.begin(), a.end(), std::back_inserter(onlyFresh));
    EXPECT_TRUE(onlyRefreshed.empty() && onlyFresh.empty())
        << onlyRefreshed.size() << " rows only in the refreshed database, first: "
        << (onlyRefreshed.empty() ? "" : onlyRefreshed[0]) << "\n"
        << onlyFresh.size() << " rows only in the fresh one, first: " << (onlyFresh.empty() ? "" : onlyFresh[0]);
  }
  EXPECT_GT(rows, 300) << "the company was loaded";
}

TEST_F(Refresh, OverwriteRemovesTheCustomFieldRowsOfItsOwnerTypeNotOnlyThoseOfItsRecords) {
  constexpr std::int32_t kItems = 44;
  UseCompany(Company("co.qbw", 40));
  auto db = OpenDatabase();
  ASSERT_FALSE(db->PopulateTable(kItems));
  const long rows = Rows(db, "dataextdetail", "OwnerType LIKE 'item%'");
  ASSERT_GT(rows, 0) << "the generated items carry custom fields";
  // The row of an item QuickBooks deleted since, whose item row is gone
  // already, and one of another owner type.
  Open(db)->Execute("INSERT INTO dataextdetail (OwnerID, DataExtName, DataExtValue, IDKEY, OwnerType) "
                    "VALUES ('0', 'Region', 'Gone', '80000999-1', 'itemservice'), "
                    "('0', 'Region', 'Kept', '80000998-1', 'vendor')");
  ASSERT_FALSE(db->PopulateTable(kItems));
  EXPECT_EQ(Rows(db, "dataextdetail", "IDKEY = '80000999-1'"), 0);
  EXPECT_EQ(Rows(db, "dataextdetail", "OwnerType LIKE 'item%'"), rows);
  EXPECT_EQ(Rows(db, "dataextdetail", "OwnerType = 'vendor'"), 1);
}

}  // namespace
}  // namespace PavimoDB60
