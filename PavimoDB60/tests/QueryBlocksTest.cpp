// The query requests of populate and refresh as text: the elements each kind
// of table gets, in order, by edition and version; the request names; and the
// version gates, which compare numbers, never texts.
#include <gtest/gtest.h>

#include "PavimoDB60/PvDatabase.h"
#include "PavimoDB60/QBTable.h"
#include "PavimoDB60/QueryBlocks.h"
#include "PavimoDB60/tests/LoadTestSupport.h"
#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/xmlBldr.h"

namespace PavimoDB60 {
namespace {

using platform::OleDate;
using Pavimo60::QbVersion;

// Builds query requests as text and compares them with the exact strings expected, without sending
// them to QuickBooks. A test names a table by number; Spec turns the number into a QuerySpec
// through the catalogue row, a writer puts the request into an xmlBldr, and Body cuts the envelope
// off the front. The requests also depend on the qbXML version held in the thread's session state,
// so a test sets it before it builds the text. The last tests read an answer by its attributes and
// check, with a real company open, that a block read ahead is not misused.
class QueryBlocks : public ::testing::Test {
 protected:
  void SetUp() override {
    db_ = PvDatabase::Create();  // starts the library on the thread
    // Each test starts at 13.0, so a lower version set in one test does not reach the next. It
    // comes after Create, which starts the library on this thread.
    Version(13);
  }
  // Major and tenths are separate numbers: Version(1, 1) is qbXML 1.1 and Version(13) is 13.0. The
  // value is thread-wide, so it affects every request built after the call.
  static void Version(std::int64_t major, std::int64_t tenths = 0) {
    Pavimo60::SessionState::Current().SessionQBXMLVersionNumber = QbVersion(major, tenths);
  }
  // An empty date at either end means no date range. The row is dereferenced unchecked, so the
  // number must be one the catalogue knows; 99, for example, has an empty key.
  QuerySpec Spec(std::int32_t table, bool online = false, OleDate from = {}, OleDate to = {}) {
    auto row = db_->QBTables()->Item(std::string_view(CatalogueKey(table)));
    return MakeQuerySpec(table, *row, online, from, to);
  }
  // The query element of the request, as written.
  static std::string Body(const std::function<void(Pavimo60::xmlBldr&)>& write) {
    auto b = Pavimo60::xmlBldr::Create();
    write(*b);
    std::string text = b->GetXML().ToString();
    auto start = text.find("continueOnError\">");
    // The marker continueOnError"> is 17 characters long, so the cut starts right behind it. If
    // the marker is not found, the whole text is returned, and the failed comparison then shows
    // it.
    return start == std::string::npos ? text : text.substr(start + 17);
  }
  // The iterator ID is passed for every kind of request, but it may appear in the text of Continue
  // only; the exact comparisons of Count and Start would show it otherwise.
  std::string Populate(std::int32_t table, PopulateRequest kind, bool online = false, OleDate from = {},
                       OleDate to = {}) {
    auto q = Spec(table, online, from, to);
    return Body([&](Pavimo60::xmlBldr& b) { WritePopulateRequest(b, q, kind, "{it-1}"); });
  }
  // Uses one fixed window for all tables. The 9 o'clock start makes sure that single digits are
  // padded, as in 2009-03-05T09:59:45.
  std::string Refresh(std::int32_t table, bool online = false) {
    auto q = Spec(table, online);
    return Body([&](Pavimo60::xmlBldr& b) {
      WriteRefreshRequest(b, q, OleDate::FromParts(2009, 3, 5, 9, 59, 45), OleDate::FromParts(2009, 3, 5, 14, 7, 9));
    });
  }
  std::shared_ptr<PvDatabase> db_;
};

TEST_F(QueryBlocks, RequestNames) {
  struct Case {
    std::int32_t table;
    const char* name;
  };
  for (auto c : {Case{1, "AccountQueryRq"}, Case{30, "CustomerMsgQueryRq"}, Case{36, "InvoiceQueryRq"},
                 Case{44, "ItemQueryRq"}, Case{45, "EntityQueryRq"}, Case{46, "TermsQueryRq"},
                 Case{47, "ChargeQueryRq"}, Case{50, "ReceivePaymentToDepositQueryRq"}, Case{56, "TemplateQueryRq"},
                 Case{58, "BillPaymentCheckQueryRq"}, Case{59, "BillPaymentCreditCardQueryRq"},
                 Case{64, "DataExtDefQueryRq"}, Case{66, "UnitOfMeasureSetQueryRq"}, Case{69, "TransactionQueryRq"},
                 Case{71, "ItemSitesQueryRq"}}) {
    SCOPED_TRACE(c.table);
    EXPECT_EQ(Spec(c.table).requestName, c.name);
  }
  EXPECT_EQ(Spec(58).tableName, "billpaymentcheck");
  // An unknown table number gives an empty key and raises nothing, so a caller has to look at the
  // key before using it.
  EXPECT_EQ(CatalogueKey(99), "");
}

TEST_F(QueryBlocks, PopulateRequests) {
  const OleDate d1 = OleDate::FromParts(2009, 1, 1), d2 = OleDate::FromParts(2009, 1, 31);
  const std::string range =
      "<TxnDateRangeFilter><FromTxnDate>2009-01-01</FromTxnDate><ToTxnDate>2009-01-31</ToTxnDate></TxnDateRangeFilter>";
  using K = PopulateRequest;
  // Whole strings are compared because qbXML prescribes the order of the elements: a request with
  // the right elements in the wrong order is rejected.
  EXPECT_EQ(Populate(36, K::Single),
            "<InvoiceQueryRq><IncludeLineItems>1</IncludeLineItems><IncludeLinkedTxns>1</IncludeLinkedTxns>"
            "<OwnerID>0</OwnerID></InvoiceQueryRq>");
  EXPECT_EQ(Populate(36, K::Single, false, d1, d2),
            "<InvoiceQueryRq>" + range +
                "<IncludeLineItems>1</IncludeLineItems><IncludeLinkedTxns>1</IncludeLinkedTxns>"
                "<OwnerID>0</OwnerID></InvoiceQueryRq>");
  // One end of the range alone is no range.
  EXPECT_EQ(Populate(36, K::Single, false, d1, {}).find("TxnDateRangeFilter"), std::string::npos);
  // The online edition keeps the range but none of the switches.
  EXPECT_EQ(Populate(36, K::Single, true, d1, d2), "<InvoiceQueryRq>" + range + "</InvoiceQueryRq>");
  EXPECT_EQ(Populate(14, K::Single), "<CustomerQueryRq><ActiveStatus>All</ActiveStatus><OwnerID>0</OwnerID></CustomerQueryRq>");
  EXPECT_EQ(Populate(14, K::Single, true), "<CustomerQueryRq></CustomerQueryRq>");
  EXPECT_EQ(Populate(67, K::Single), "<CompanyQueryRq></CompanyQueryRq>");
  EXPECT_EQ(Populate(64, K::Single), "<DataExtDefQueryRq><OwnerID>0</OwnerID></DataExtDefQueryRq>");
  // Neither the undeposited payments, the templates nor the billing rates
  // take a status filter, loaded or refreshed; every other list does.
  for (int table : {50, 56, 68}) {
    EXPECT_EQ(Populate(table, K::Single).find("ActiveStatus"), std::string::npos) << table;
    EXPECT_EQ(Refresh(table).find("ActiveStatus"), std::string::npos) << table;
  }
  for (int table : {1, 13, 57, 65})
    EXPECT_NE(Populate(table, K::Single).find("<ActiveStatus>All</ActiveStatus>"), std::string::npos) << table;
  EXPECT_EQ(Populate(45, K::Single),
            "<EntityQueryRq><ActiveStatus>All</ActiveStatus><IncludeRetElement>ListID</IncludeRetElement>"
            "<IncludeRetElement>FullName</IncludeRetElement></EntityQueryRq>");

  // 2147483647 is the largest 32-bit signed integer, so the count is not capped at a block.
  // OwnerID, present in the single request for the same table, is left out because no records come
  // back.
  EXPECT_EQ(Populate(14, K::Count),
            "<CustomerQueryRq metaData=\"MetaDataOnly\" iterator=\"Start\" ><MaxReturned>2147483647</MaxReturned>"
            "<ActiveStatus>All</ActiveStatus></CustomerQueryRq>");
  // The date range stays in the count while the line item switches go. Without the range, the
  // count would cover the whole table and not the records the load is going to fetch.
  EXPECT_EQ(Populate(36, K::Count, false, d1, d2),
            "<InvoiceQueryRq metaData=\"MetaDataOnly\" iterator=\"Start\" ><MaxReturned>2147483647</MaxReturned>" +
                range + "</InvoiceQueryRq>");
  EXPECT_EQ(Populate(45, K::Start),
            "<EntityQueryRq metaData=\"MetaDataAndResponseData\" iterator=\"Start\" ><MaxReturned>100</MaxReturned>"
            "<ActiveStatus>All</ActiveStatus><IncludeRetElement>ListID</IncludeRetElement>"
            "<IncludeRetElement>FullName</IncludeRetElement></EntityQueryRq>");
  // A continue block repeats the block size and the status filter but not the list of returned
  // elements, which only the start block carries.
  EXPECT_EQ(Populate(45, K::Continue),
            "<EntityQueryRq metaData=\"MetaDataAndResponseData\" iterator=\"Continue\" iteratorID=\"{it-1}\" >"
            "<MaxReturned>100</MaxReturned><ActiveStatus>All</ActiveStatus></EntityQueryRq>");

  // Below qbXML 2.0 there are no custom fields to ask for.
  Version(1, 1);
  // OwnerID 0 is what asks for the custom fields, and it is the one element missing here compared
  // with the request at 13.0. The lowered version holds to the end of the test, so checks meant
  // for 13.0 belong above this point.
  EXPECT_EQ(Populate(14, K::Single), "<CustomerQueryRq><ActiveStatus>All</ActiveStatus></CustomerQueryRq>");
}

TEST_F(QueryBlocks, RefreshRequests) {
  const std::string window = "<FromModifiedDate>2009-03-05T09:59:45</FromModifiedDate><ToModifiedDate>2009-03-05T14:07:09</ToModifiedDate>";
  // The window takes three forms: bare for a list like this one, inside ModifiedDateRangeFilter
  // for invoices, and inside TransactionModifiedDateRangeFilter for table 69.
  EXPECT_EQ(Refresh(14), "<CustomerQueryRq><ActiveStatus>All</ActiveStatus>" + window +
                             "<OwnerID>0</OwnerID></CustomerQueryRq>");
  EXPECT_EQ(Refresh(36), "<InvoiceQueryRq><ModifiedDateRangeFilter>" + window +
                             "</ModifiedDateRangeFilter><IncludeLineItems>1</IncludeLineItems>"
                             "<IncludeLinkedTxns>1</IncludeLinkedTxns><OwnerID>0</OwnerID></InvoiceQueryRq>");
  EXPECT_EQ(Refresh(69), "<TransactionQueryRq><TransactionModifiedDateRangeFilter>" + window +
                             "</TransactionModifiedDateRangeFilter></TransactionQueryRq>");
  // The custom-field definitions and the company (67) get no window, so a refresh asks for them in
  // full, with the same request as a populate.
  EXPECT_EQ(Refresh(64), "<DataExtDefQueryRq><OwnerID>0</OwnerID></DataExtDefQueryRq>");
  EXPECT_EQ(Refresh(67), "<CompanyQueryRq></CompanyQueryRq>");
  EXPECT_EQ(Refresh(45), "<EntityQueryRq><ActiveStatus>All</ActiveStatus>" + window +
                             "<IncludeRetElement>ListID</IncludeRetElement><IncludeRetElement>FullName"
                             "</IncludeRetElement></EntityQueryRq>");
  // Online, a refresh of this table keeps the status filter and the window and loses only the list
  // of returned elements. The online populate of customers above has no status filter either, so
  // the two kinds of request need separate checks.
  EXPECT_EQ(Refresh(45, true), "<EntityQueryRq><ActiveStatus>All</ActiveStatus>" + window + "</EntityQueryRq>");
}

TEST_F(QueryBlocks, VersionGatesCompareNumbers) {
  // Compared as text, "10.0" would sort before "5.0" because "1" comes before "5", and the newer
  // version would lose its blocks. The limit itself counts as enough: 5.0 passes and 4.1 does not.
  EXPECT_TRUE(UsesIteratorBlocks(QbVersion(10), false)) << "10.0 is above 5.0";
  EXPECT_TRUE(UsesIteratorBlocks(QbVersion(5), false));
  EXPECT_FALSE(UsesIteratorBlocks(QbVersion(4, 1), false));
  EXPECT_FALSE(UsesIteratorBlocks(QbVersion(13), true)) << "never for the online edition";
  EXPECT_TRUE(IncludesDataExtensions(QbVersion(10))) << "10.0 is above 2.0";
  EXPECT_TRUE(IncludesDataExtensions(QbVersion(2)));
  EXPECT_FALSE(IncludesDataExtensions(QbVersion(1, 1)));
}

TEST_F(QueryBlocks, AnswerIsReadByAttributeName) {
  pugi::xml_document doc;
  // A request ID shifts every attribute one place.
  doc.load_string(
      "<?xml version=\"1.0\"?><QBXML><QBXMLMsgsRs><ClassQueryRs requestID=\"7\" statusCode=\"0\" "
      "statusSeverity=\"Info\" statusMessage=\"OK\" retCount=\"2\" iteratorRemainingCount=\"40\" "
      "iteratorID=\"{x}\"><ClassRet/><ClassRet/></ClassQueryRs></QBXMLMsgsRs></QBXML>");
  auto a = ReadQueryAnswer(doc);
  EXPECT_EQ(a.retCount, 2);
  EXPECT_EQ(a.remaining, 40);
  EXPECT_EQ(a.iteratorId, "{x}");
  // Counts the ClassRet elements actually present, while retCount is the number the answer claims
  // in its attribute; here both are 2.
  EXPECT_EQ(a.records, 2);
  EXPECT_FALSE(a.Failed());
  struct Case {
    const char* code;
    const char* severity;
    bool failed;
  };
  // A nonzero code alone is no failure: 1 with severity Info is how QuickBooks reports that
  // nothing matched, as for an empty table. The warning 500 does count as failed, just like the
  // errors.
  for (auto c : {Case{"1", "Info", false}, Case{"500", "Warn", true}, Case{"3391", "Error", true},
                 Case{"3100", "Error", true}}) {
    SCOPED_TRACE(c.code);
    doc.load_string((std::string("<QBXML><QBXMLMsgsRs><ClassQueryRs statusCode=\"") + c.code +
                     "\" statusSeverity=\"" + c.severity + "\"/></QBXMLMsgsRs></QBXML>")
                        .c_str());
    EXPECT_EQ(ReadQueryAnswer(doc).Failed(), c.failed);
  }
}

// A first block read ahead serves the load of its own table, once: taken by
// another table's load it would write one table's records into another, and
// taken twice it is no answer at all. The load stops the program there.
using QueryBlocksDeathTest = testing::LoadTest;
TEST_F(QueryBlocksDeathTest, ABlockReadAheadForAnotherTableOrTakenTwiceStopsTheProgram) {
  // In the fast style the child process is forked at EXPECT_DEATH and goes on from there, with the
  // company and the database already open. The threadsafe style would run the test again from its
  // start in a new process.
  GTEST_FLAG_SET(death_test_style, "fast");
  UseCompany(testing::MakeCompany("co.qbw"));
  auto db = OpenDatabase();
  auto spec = [&](std::int32_t table) {
    return MakeQuerySpec(table, *db->QBTables()->Item(std::string_view(CatalogueKey(table))), false, {}, {});
  };
  const QuerySpec customers = spec(14), invoices = spec(36);
  // The loop gets the addresses of the caller's spec and block, so both have to live until
  // LoadInBlocks returns. The two callbacks do nothing, as the load is meant to stop at its own
  // check.
  auto load = [](const QuerySpec& q, BlocksAhead& ahead) {
    auto b = Pavimo60::xmlBldr::Create();
    BlockLoop loop;
    loop.spec = &q;
    loop.ahead = &ahead;
    loop.refuse = [](const QueryAnswer&, std::int32_t) {};
    loop.write = [](const pugi::xml_document&, std::int32_t, std::int32_t, std::int32_t) { return false; };
    return LoadInBlocks(*b, loop);
  };
  auto readAhead = [](const QuerySpec& q) {
    auto b = Pavimo60::xmlBldr::Create();
    return ReadAhead(*b, q, "");
  };
  // The pattern names the condition that must break, so a death for some other reason fails the
  // test. Here a block of customers is offered to the load of invoices.
  EXPECT_DEATH(
      {
        BlocksAhead ahead = readAhead(customers);
        load(invoices, ahead);
      },
      "invariant broken.*ahead->spec == q");
  // The first load uses up the block and leaves ahead->first null, which the second load stops at.
  // The block is read again inside the statement because what the earlier child process did is
  // lost to this one.
  EXPECT_DEATH(
      {
        BlocksAhead ahead = readAhead(customers);
        load(customers, ahead);
        load(customers, ahead);
      },
      "invariant broken.*ahead->first != nullptr");
}

}  // namespace
}  // namespace PavimoDB60
