// The writer's update mode against real SQLite sync databases: the deleted
// records swept with their detail rows, the names records refer to followed,
// records met twice in a load, an update of an empty table, elements with no
// column, the history of a referring table.
#include <gtest/gtest.h>

#include "Pavimo60/dbwriter/tests/WriterFixture.h"

namespace Pavimo60 {
namespace {

using namespace writertest;
using platform::OleDate;

// The sweep asks the simulated QuickBooks which records were deleted since the
// table's last update and removes their rows with their detail rows.
TEST_F(WriterTest, UpdateSweepsDeletedRecordsWithTheirDetailRows) {
  platform::Clock::Set(std::chrono::system_clock::from_time_t(1710000000));
  auto company = (platform::testing::TestDir() / "co.qbw").string();
  QbSim::CreateCompany(company, QbSim::HostInfo{}, "Sweep Co");
  ASSERT_EQ(QbSim::ImportResponse(company, kInvoices), 2);
  ::setenv("QBSIM_COMPANY", company.c_str(), 1);
  ASSERT_EQ(qb_->Connect("", "Writer Test", qbEnumFileOpenMode::DontCare, company), 0);
  SessionState::Current().SharedConnection = qb_;

  Write(kInvoices, "Invoice", platform::Clock::NowDate());
  platform::Clock::Advance(std::chrono::minutes(5));
  auto b = xmlBldr::Create();
  b->NewClear();
  b->InsertRawXML("<TxnDelRq><TxnDelType>Invoice</TxnDelType><TxnID>100-1</TxnID></TxnDelRq>");
  auto answer = b->NewSendRequest();
  ASSERT_EQ(b->ErrNumber(), 0) << b->ErrMsg();

  Mode(voDatabaseModeUpdate);
  platform::OleDate now = platform::Clock::NowDate();
  Write(R"(<QBXML><QBXMLMsgsRs><InvoiceQueryRs statusCode="1" statusSeverity="Info"/></QBXMLMsgsRs></QBXML>)",
        "Invoice", now);
  auto db = Db();
  EXPECT_EQ(Rows(*db, "SELECT TxnID FROM invoice"), (std::vector<std::vector<std::string>>{{"100-2"}}));
  EXPECT_EQ(Rows(*db, "SELECT DISTINCT IDKEY FROM invoicelinedetail"), (std::vector<std::vector<std::string>>{{"100-2"}}));
  EXPECT_EQ(Count(*db, "invoicelinegroupdetail"), 0);
  EXPECT_EQ(Count(*db, "linkedtxndetail"), 0);
  EXPECT_EQ(History("invoice"), platform::Variant(now).ToString());
  qb_->CloseConnection();
}

// A record written in update mode remembers the customers and vendors it
// names, for the refresh to fetch again, except where the table it or its
// line is written to says its names are not followed.
TEST_F(WriterTest, UpdateRemembersTheNamesItsRecordsAndLinesReferToWhereTheirTableFollowsThem) {
  struct Case {
    const char* type;
    const char* record;  // the record's elements after its TxnID
    bool remembered;
  };
  const Case cases[] = {
      {"Invoice", "<CustomerRef><ListID>E1</ListID><FullName>Ann</FullName></CustomerRef>", true},
      {"SalesOrder", "<CustomerRef><ListID>E1</ListID><FullName>Ann</FullName></CustomerRef>", true},
      {"Bill", "<VendorRef><ListID>E1</ListID><FullName>Ann</FullName></VendorRef>", true},
      {"Bill",
       "<ExpenseLineRet><TxnLineID>L1</TxnLineID><CustomerRef><ListID>E1</ListID><FullName>Ann</FullName>"
       "</CustomerRef></ExpenseLineRet>",
       true},
      {"Bill",
       "<ItemLineRet><TxnLineID>L1</TxnLineID><CustomerRef><ListID>E1</ListID><FullName>Ann</FullName>"
       "</CustomerRef></ItemLineRet>",
       false},
      {"PurchaseOrder", "<VendorRef><ListID>E1</ListID><FullName>Ann</FullName></VendorRef>", false},
      {"PurchaseOrder",
       "<PurchaseOrderLineRet><TxnLineID>L1</TxnLineID><CustomerRef><ListID>E1</ListID><FullName>Ann</FullName>"
       "</CustomerRef></PurchaseOrderLineRet>",
       false},
      {"ItemReceipt", "<VendorRef><ListID>E1</ListID><FullName>Ann</FullName></VendorRef>", false},
      {"SalesReceipt", "<CustomerRef><ListID>E1</ListID><FullName>Ann</FullName></CustomerRef>", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.record);
    const std::string t = c.type;
    const std::string xml = "<QBXML><QBXMLMsgsRs><" + t + "QueryRs statusCode=\"0\"><" + t + "Ret><TxnID>T1</TxnID>" +
                            c.record + "</" + t + "Ret></" + t + "QueryRs></QBXMLMsgsRs></QBXML>";
    // An update needs a load first.
    Mode(voDatabaseModeOverwrite);
    Write(xml, t);
    qb_->DBInitDynamicRefresh();
    Mode(voDatabaseModeUpdate);
    Write(xml, t, OleDate(45001));
    EXPECT_FALSE(modAccess::LastTableWasEmpty());
    EXPECT_EQ(modAccess::Remembered().entities,
              c.remembered ? std::vector<std::string>{"E1:Ann"} : std::vector<std::string>{});
  }
  SessionState::Current().DatabaseRecursiveUpdates = false;
}


// An answer carries only records of the type its query answers: a stranger
// beside them (an element of no type, a customer among the items) is passed
// over with one log line per kind, in an overwrite and in an update alike.
// A record met twice in one load, in one answer or in two blocks, is stored
// once in its last form, with its lines once.
TEST_F(WriterTest, AStrangerInAnAnswerIsNoRowAndARecordMetTwiceInALoadIsStoredOnceAsItCameLast) {
  auto answer = [](const std::string& rs, const std::string& records) {
    return "<QBXML><QBXMLMsgsRs><" + rs + " statusCode=\"0\">" + records + "</" + rs + "></QBXMLMsgsRs></QBXML>";
  };
  const std::string stranger =
      "<MysteryThingRet><TxnID>GHOST</TxnID><ListID>GHOST</ListID><Name>Ghost</Name><FullName>Ghost</FullName>"
      "<RefNumber>G</RefNumber></MysteryThingRet>";
  auto invoice = [](const std::string& id, const std::string& ref, const std::string& line) {
    return "<InvoiceRet><TxnID>" + id + "</TxnID><RefNumber>" + ref + "</RefNumber><InvoiceLineRet><TxnLineID>" +
           line + "</TxnLineID><Amount>1.00</Amount></InvoiceLineRet></InvoiceRet>";
  };
  auto invoices = [&](voEnumDatabaseMode mode) {
    Mode(mode);
    Write(answer("InvoiceQueryRs", invoice("100-1", "first", "L1") + stranger + stranger + invoice("100-2", "x", "L2")),
          "Invoice");
  };
  invoices(voDatabaseModeOverwrite);
  invoices(voDatabaseModeUpdate);
  Mode(voDatabaseModeOverwrite);
  Write(answer("ItemQueryRs", "<ItemServiceRet><ListID>S1</ListID><Name>Hours</Name><FullName>Hours</FullName>"
                              "</ItemServiceRet><CustomerRet><ListID>C7</ListID><Name>Ann</Name></CustomerRet>"),
        "Items");
  Write(answer("EntityQueryRs", "<CustomerRet><ListID>C1</ListID><Name>Ann</Name></CustomerRet>" + stranger),
        "Entity");
  auto db = Db();
  EXPECT_EQ(Rows(*db, "SELECT TxnID FROM invoice ORDER BY TxnID"),
            (std::vector<std::vector<std::string>>{{"100-1"}, {"100-2"}}));
  EXPECT_EQ(Rows(*db, "SELECT ListID FROM items"), (std::vector<std::vector<std::string>>{{"S1"}}));
  EXPECT_EQ(Count(*db, "customer"), 0);
  EXPECT_EQ(Rows(*db, "SELECT ListID FROM entity"), (std::vector<std::vector<std::string>>{{"C1"}}));
  std::ifstream in(platform::ReplaceAll(SessionState::Current().DBLog->LogPath(), "\\", "/"));
  std::stringstream log;
  log << in.rdbuf();
  long told = 0;
  for (auto at = log.str().find("MysteryThingRet in table invoice"); at != std::string::npos;
       at = log.str().find("MysteryThingRet in table invoice", at + 1))
    ++told;
  EXPECT_EQ(told, 2) << "once per kind and call: " << log.str();
  EXPECT_NE(log.str().find("CustomerRet in table items"), std::string::npos);

  // Twice in one answer, then in two blocks of one load; items and their index too.
  const std::vector<std::vector<std::string>> lastForm{{"100-1", "last"}, {"100-2", "x"}};
  Write(answer("InvoiceQueryRs",
               invoice("100-1", "first", "L1") + invoice("100-2", "x", "L2") + invoice("100-1", "last", "L3")),
        "Invoice");
  db = Db();
  EXPECT_EQ(Rows(*db, "SELECT TxnID, RefNumber FROM invoice ORDER BY TxnID"), lastForm);
  EXPECT_EQ(Rows(*db, "SELECT IDKEY, TxnLineID FROM invoicelinedetail ORDER BY TxnLineID"),
            (std::vector<std::vector<std::string>>{{"100-2", "L2"}, {"100-1", "L3"}}));
  {
    TableLoad load(modAccess::ConnectionFor(path_), "invoice");
    Write(answer("InvoiceQueryRs", invoice("100-1", "first", "L1") + invoice("100-2", "x", "L2")), "Invoice");
    Mode(voDatabaseModeAppend);
    Write(answer("InvoiceQueryRs", invoice("100-1", "last", "L3")), "Invoice");
    load.Complete();
  }
  db = Db();
  EXPECT_EQ(Rows(*db, "SELECT TxnID, RefNumber FROM invoice ORDER BY TxnID"), lastForm);
  EXPECT_EQ(Rows(*db, "SELECT IDKEY, TxnLineID FROM invoicelinedetail ORDER BY TxnLineID"),
            (std::vector<std::vector<std::string>>{{"100-2", "L2"}, {"100-1", "L3"}}));
  Mode(voDatabaseModeOverwrite);
  Write(answer("ItemQueryRs",
               "<ItemServiceRet><ListID>S1</ListID><Name>Hours</Name><FullName>Hours</FullName></ItemServiceRet>"
               "<ItemServiceRet><ListID>S1</ListID><Name>Hours 2</Name><FullName>Hours 2</FullName>"
               "</ItemServiceRet>"),
        "Items");
  db = Db();
  EXPECT_EQ(Rows(*db, "SELECT ListID, FullName FROM items"), (std::vector<std::vector<std::string>>{{"S1", "Hours 2"}}));
  EXPECT_EQ(Rows(*db, "SELECT FullName FROM itemservice"), (std::vector<std::vector<std::string>>{{"Hours 2"}}));
}


// A client's answer handed over in update mode to an empty table is no set
// of changes to a table loaded before: it is loaded whole, its history row
// stamped at the time of that load, and the session is left in overwrite mode.
TEST_F(WriterTest, UpdateDatabaseOnAnEmptyTableLoadsTheWholeAnswer) {
  platform::Clock::Set(std::chrono::system_clock::from_time_t(1700000000));
  Response r(kInvoices);
  pugi::xml_document doc;
  doc.append_copy(r.doc.child("QBXML"));
  Mode(voDatabaseModeUpdate);
  qb_->UpdateDatabase(doc, path_, "Invoice", OleDate(45001));
  auto db = Db();
  EXPECT_EQ(Count(*db, "invoice"), 2);
  EXPECT_EQ(Count(*db, "invoicelinedetail"), 4);
  EXPECT_EQ(SessionState::Current().DatabaseMode, voDatabaseModeOverwrite);
  Write(kCustomers, "Customer", OleDate());  // stamped at the same (fixed) time
  EXPECT_EQ(History("invoice"), History("customer"));
  // A table that holds rows takes the answer as changes, dated as given.
  Mode(voDatabaseModeUpdate);
  bool cancelled = true;
  OleDate given(45002);
  qb_->SendOutputToDB(doc, path_, "Invoice", 0, 0, cancelled, given);
  EXPECT_EQ(SessionState::Current().DatabaseMode, voDatabaseModeUpdate);
  EXPECT_EQ(Count(*Db(), "invoice"), 2);
  EXPECT_NE(History("invoice"), History("customer"));
}


// A refresh's table load whose last call read records again (resynchronise
// mode, as the re-reading of names a rename cut does) still stores the
// history row its update call left waiting for the load's end: without it the
// next refresh would ask again from the time before.
TEST_F(WriterTest, ALoadsHistoryRowIsWrittenWhenItsLastCallReadRecordsAgain) {
  // qbXML 2.0: the update asks QuickBooks nothing of deleted records.
  SessionState::Current().SessionQBXMLVersionNumber = platform::Currency::FromRaw(20000);
  Write(kInvoices, "Invoice", OleDate(45000));
  {
    TableLoad load(modAccess::ConnectionFor(path_), "invoice");
    Mode(voDatabaseModeUpdate);
    Write(kInvoices, "Invoice", OleDate(45010.5));
    Mode(voDatabaseModeResync);
    Write(kInvoices, "Invoice", OleDate(45020));
    load.Complete();
  }
  EXPECT_EQ(History("invoice"), Scalar(*Db(), "SELECT ?", {platform::Variant(OleDate(45010.5))}));
}

// An element no column holds is told once per element and table, whatever
// rule passed it over: a reference's child other than its ID and name (a
// customer's additional contacts) as well as a plain element. An address
// block, kept out on purpose, is not.
TEST_F(WriterTest, AnElementWithNoColumnIsLoggedOncePerElementAndTable) {
  auto customer = [](const std::string& id) {
    return "<CustomerRet><ListID>" + id + "</ListID><Name>N" + id + "</Name><BillAddressBlock><Addr1>x</Addr1>"
           "</BillAddressBlock><AdditionalContactRef><ContactName>Main Phone</ContactName><ContactValue>555"
           "</ContactValue></AdditionalContactRef><NoSuchColumn>v</NoSuchColumn></CustomerRet>";
  };
  Write("<QBXML><QBXMLMsgsRs><CustomerQueryRs statusCode=\"0\">" + customer("C1") + customer("C2") +
            "</CustomerQueryRs></QBXMLMsgsRs></QBXML>",
        "Customer");
  EXPECT_EQ(Count(*Db(), "customer"), 2);
  std::ifstream in(platform::ReplaceAll(SessionState::Current().DBLog->LogPath(), "\\", "/"));
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string log = ss.str();
  for (const char* element : {"AdditionalContactRef", "NoSuchColumn", "BillAddressBlock"}) {
    std::string line = std::string(element) + " in table customer";
    long n = 0;
    for (auto at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++n;
    EXPECT_EQ(n, std::string_view(element) == "BillAddressBlock" ? 0 : 1) << element << ":\n" << log;
  }
}


// The history row of a table whose records asked the pass for others waits
// for the pass; a pass whose fetch failed leaves it as it was and names the
// table. Once a pass has completed, later writes (which still remember, for
// a second completion) no longer wait for one that may never come.
TEST_F(WriterTest, AReferringTablesHistoryWaitsForThePassItAskedUntilThatCompletes) {
  const std::string xml = R"(<QBXML><QBXMLMsgsRs><InvoiceQueryRs statusCode="0"><InvoiceRet><TxnID>T1</TxnID>
<CustomerRef><ListID>E1</ListID><FullName>Ann</FullName></CustomerRef></InvoiceRet></InvoiceQueryRs></QBXMLMsgsRs></QBXML>)";
  Write(xml, "Invoice", OleDate(45000));
  const std::string loaded = History("invoice");
  qb_->DBInitDynamicRefresh();
  Mode(voDatabaseModeUpdate);
  Write(xml, "Invoice", OleDate(45001));
  EXPECT_EQ(History("invoice"), loaded) << "waits for the pass";
  // No QuickBooks session: the customer cannot be fetched.
  try {
    modAccess::ProcessDynamicRefresh();
    ADD_FAILURE() << "a failed fetch is no success";
  } catch (const platform::ComponentError& e) {
    EXPECT_EQ(e.Number, modAccess::kErrRefreshFetchFailed);
  }
  ASSERT_EQ(modAccess::PassFailures().size(), 1u);
  EXPECT_EQ(modAccess::PassFailures()[0].first, "invoice");
  EXPECT_EQ(History("invoice"), loaded) << "a failed pass keeps it";
  Write(xml, "Invoice", OleDate(45002));
  EXPECT_EQ(modAccess::Remembered().entities, std::vector<std::string>{"E1:Ann"});
  EXPECT_NE(History("invoice"), loaded) << "after the pass completed, written at once";
  SessionState::Current().DatabaseRecursiveUpdates = false;
}

// A progress handler of the writer's own call (a window's, say) that asks
// for the pass, or for another write, is refused as the writer being busy,
// and the call it interrupted goes on to its end.
TEST_F(WriterTest, APassOrAWriteAskedFromInsideAWriteIsRefusedAndTheWriteGoesOn) {
  const std::string xml = R"(<QBXML><QBXMLMsgsRs><InvoiceQueryRs statusCode="0"><InvoiceRet><TxnID>T1</TxnID>
<CustomerRef><ListID>E1</ListID><FullName>Ann</FullName></CustomerRef></InvoiceRet></InvoiceQueryRs></QBXMLMsgsRs></QBXML>)";
  Write(xml, "Invoice", OleDate(45000));
  qb_->DBInitDynamicRefresh();
  Mode(voDatabaseModeUpdate);
  std::vector<platform::ErrNum> refused;
  auto c = qb_->RecordProcessed2.Connect([&](std::int32_t&, std::int32_t&, bool&) {
    for (auto ask : std::initializer_list<std::function<void()>>{
             [] { modAccess::ProcessDynamicRefresh(); }, [&] { Write(xml, "Invoice", OleDate(45002)); }}) {
      try {
        ask();
        refused.push_back(0);
      } catch (const platform::ComponentError& e) {
        refused.push_back(e.Number);
      }
    }
  });
  Write(xml, "Invoice", OleDate(45001));
  c.Disconnect();
  ASSERT_FALSE(refused.empty());
  for (auto n : refused) EXPECT_EQ(n, modAccess::kErrWriterBusy);
  EXPECT_EQ(Count(*Db(), "invoice"), 1);
  SessionState::Current().DatabaseRecursiveUpdates = false;
}

}  // namespace
}  // namespace Pavimo60
