// The request families against real company files: queries and their
// filters, iterators, writes, deletions, onError and the fault plan.
#include <chrono>
#include <map>
#include <functional>
#include <set>
#include <thread>

#include "qbsim/tests/SimTestSupport.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/OleDate.h"

using namespace QbSimTest;
using platform::xml::ChildText;

namespace {

// Sends one customer add and returns the new record's ListID for use in later requests. The name
// and the extra elements are pasted into the XML as given, so a name with an ampersand must come
// already escaped. The status check does not end the test: after a refusal the caller goes on with
// whatever ListID text the answer gives.
std::string AddCustomer(Client& c, const std::string& name, const std::string& extra = "") {
  Response r(c.Send("<CustomerAddRq><CustomerAdd><Name>" + name + "</Name>" + extra +
                    "</CustomerAdd></CustomerAddRq>"));
  EXPECT_EQ(r.Status(), 0) << name;
  return ChildText(r.Rs().first_child(), "ListID");
}

TEST(QbSimQuery, ImportedRecordsAnswerByIdNameAndStatus) {
  auto path = NewCompany();
  EXPECT_EQ(QbSim::ImportResponse(path, Fixture("customer_query_rs.xml")), 1);
  EXPECT_EQ(QbSim::ImportResponse(path, Fixture("account_query_rs.xml")), 2);
  Client c(path);
  Response byId(c.Send("<CustomerQueryRq requestID=\"1\"><ListID>10006-1211236622</ListID></CustomerQueryRq>"));
  EXPECT_EQ(byId.Values("FullName"), std::vector<std::string>{"Keith Palmer"});
  // The record comes back exactly as stored.
  EXPECT_EQ(ChildText(byId.Rs().first_child(), "EditSequence"), "1213155356");
  // One of the two names exists, and it is asked for in lower case. The answer has status 500 with
  // severity Warn and still carries the record found, so a status other than 0 does not mean an
  // answer without records.
  Response partial(c.Send("<AccountQueryRq><FullName>checking</FullName><FullName>Nope</FullName></AccountQueryRq>"));
  EXPECT_EQ(partial.Status(), 500);
  EXPECT_STREQ(partial.Rs().attribute("statusSeverity").value(), "Warn");
  EXPECT_EQ(partial.Values("FullName"), std::vector<std::string>{"Checking"});
  // A query that names no record and finds none has status 1, where a name that was asked for and
  // not found gives 500.
  Response none(c.Send("<VendorQueryRq/>"));
  EXPECT_EQ(none.Status(), 1);
  EXPECT_STREQ(none.Rs().attribute("statusMessage").value(),
               "A query request did not find a matching object in QuickBooks");
}

// Custom fields come with the owners a query names (in any case), in the
// header and in the lines; the rest of the record comes as stored.
TEST(QbSimQuery, CustomFieldsComeOnlyForTheOwnersAsked) {
  auto path = NewCompany();
  const std::string guid = "{6B0B7C57-1A2B-4C3D-8E9F-0A1B2C3D4E5F}";
  // Each field gets the same name and type, so the owner alone decides which ones an answer holds,
  // and the value shows which came back.
  auto ext = [](const std::string& owner, const std::string& value) {
    return "<DataExtRet><OwnerID>" + owner + "</OwnerID><DataExtName>Field</DataExtName><DataExtType>STR255TYPE"
           "</DataExtType><DataExtValue>" + value + "</DataExtValue></DataExtRet>";
  };
  // The invoice holds three custom fields: owner 0 and the private owner in the header, owner 0
  // again in the line. The private owner is missing from the line on purpose, so that a query for
  // it must give an empty line list.
  ASSERT_EQ(QbSim::ImportResponse(
                path, "<QBXML><QBXMLMsgsRs><InvoiceQueryRs statusCode=\"0\"><InvoiceRet><TxnID>1-1</TxnID>"
                      "<TimeCreated>2024-01-02T10:00:00-05:00</TimeCreated><TimeModified>2024-01-02T10:00:00-05:00"
                      "</TimeModified><EditSequence>1</EditSequence><TxnNumber>1</TxnNumber><CustomerRef><FullName>"
                      "Buyer</FullName></CustomerRef><TxnDate>2024-01-02</TxnDate><RefNumber>7</RefNumber><Memo>"
                      "Kept &amp; whole</Memo><InvoiceLineRet><TxnLineID>1-2</TxnLineID><Desc>Line</Desc>" +
                          ext("0", "Line zero") + "</InvoiceLineRet>" + ext("0", "Zero") + ext(guid, "Private") +
                          "</InvoiceRet></InvoiceQueryRs></QBXMLMsgsRs></QBXML>"),
            1);
  Client c(path);
  // Each case gives the owners asked for and the values expected in the header and in the line.
  // The last one asks for the private owner in lower case though it is stored in upper case, and
  // expects the header values in stored order, Zero before Private.
  struct Case {
    std::string owners;
    std::vector<std::string> header, line;
  } cases[] = {
      {"", {}, {}},
      {"<OwnerID>0</OwnerID>", {"Zero"}, {"Line zero"}},
      {"<OwnerID>" + guid + "</OwnerID>", {"Private"}, {}},
      {"<OwnerID>0</OwnerID><OwnerID>" + platform::ToLower(guid) + "</OwnerID>", {"Zero", "Private"}, {"Line zero"}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.owners);
    // Lines have to be asked for here. Without them the checks of the line's custom fields and of
    // its Desc would have no element to read.
    Response r(c.Send("<InvoiceQueryRq><IncludeLineItems>true</IncludeLineItems>" + k.owners + "</InvoiceQueryRq>"));
    auto inv = r.Rs().first_child();
    EXPECT_EQ(ChildText(inv, "Memo"), "Kept & whole");
    std::vector<std::string> header, line;
    // The header and line fields are collected apart: for owner 0 the header must give Zero
    // without Line zero, which belongs to the element inside it.
    for (auto e : platform::xml::Children(inv, "DataExtRet")) header.push_back(ChildText(e, "DataExtValue"));
    for (auto e : platform::xml::Children(inv.child("InvoiceLineRet"), "DataExtRet")) line.push_back(ChildText(e, "DataExtValue"));
    EXPECT_EQ(header, k.header);
    EXPECT_EQ(line, k.line);
    EXPECT_EQ(ChildText(inv.child("InvoiceLineRet"), "Desc"), "Line");
  }
}

// The elements a query asks for come as the company file holds them, in its
// order, for every record: names of every kind (a name without a FullName of
// its own is given one from its Name), elements holding others, names with
// escaped characters, lines a query leaves out, and elements no record has.
TEST(QbSimQuery, AskedElementsComeAsStoredForEveryRecord) {
  auto path = (platform::testing::TestDir() / "asked.qbw").string();
  QbSim::GenerateOptions o;
  o.scale = 40;
  QbSim::Generate(path, {}, o);
  {
    // The added vendor puts escaped characters into a stored name. It has to be added before the
    // dump is taken, since the answers are compared with the dump, and the inner block ends this
    // client first.
    Client c(path);
    ASSERT_EQ(Response(c.Send("<VendorAddRq><VendorAdd><Name>Smith &amp; Sons &lt;Ltd&gt;</Name></VendorAdd></VendorAddRq>"))
                  .Status(),
              0);
  }
  // The stored records by ID, from the company file itself.
  std::map<std::string, pugi::xml_node> stored;
  // The document has to stay alive as long as the map is used: the nodes in the map are handles
  // into it, not copies.
  pugi::xml_document dump;
  ASSERT_TRUE(platform::xml::Parse(dump, QbSim::Dump(path)).ok);
  for (auto rs : platform::xml::ChildElements(platform::xml::Child(dump.document_element(), "QBXMLMsgsRs")))
    for (auto r : platform::xml::ChildElements(rs)) {
      // List records have a ListID and transactions a TxnID, so one map serves both. A record with
      // neither would land under the empty key, which the comparison below does not look up.
      std::string id = ChildText(r, "ListID");
      stored[id.empty() ? ChildText(r, "TxnID") : id] = r;
    }
  // The entity flag marks the combined name query, where a missing FullName is made from the Name.
  // The lines flag adds the request for line items. The two invoice cases both ask for
  // InvoiceLineRet, but the first does so without that request and must get no lines.
  struct Case {
    std::string query;
    std::vector<std::string> asked;
    bool entity = false, lines = false;
  } cases[] = {
      {"Entity", {"ListID", "FullName"}, true},
      {"Entity", {"Name", "ListID"}, true},
      {"Customer", {"ListID", "Name", "BillAddress", "Balance"}},
      {"Invoice", {"TxnID", "RefNumber", "InvoiceLineRet", "Memo"}},
      {"Invoice", {"TxnID", "InvoiceLineRet"}, false, true},
      {"Vendor", {"NoSuchElement"}},
  };
  Client c(path);
  for (const auto& k : cases) {
    std::string rq = "<" + k.query + "QueryRq>";
    if (k.lines) rq += "<IncludeLineItems>true</IncludeLineItems>";
    for (auto& e : k.asked) rq += "<IncludeRetElement>" + e + "</IncludeRetElement>";
    rq += "</" + k.query + "QueryRq>";
    SCOPED_TRACE(rq);
    Response r(c.Send(rq));
    ASSERT_EQ(r.Status(), 0);
    // Counted so that an answer without records fails at the end, instead of passing because the
    // loop had nothing to compare.
    std::size_t records = 0;
    for (auto got : platform::xml::ChildElements(r.Rs())) {
      ++records;
      // The answer does not carry the ID when it was not asked for: find the
      // record by the one asked for, or by its place.
      std::string id = ChildText(got, "ListID");
      if (id.empty()) id = ChildText(got, "TxnID");
      pugi::xml_node whole;
      // Looking up an ID the dump does not have yields an empty node, which leads to the branch
      // below. That branch demands an empty answer, and one that carries an ID cannot be empty, so
      // an unknown record fails there.
      if (!id.empty()) whole = stored[id];
      if (!whole) {
        EXPECT_EQ(platform::xml::InnerXml(got), "") << "an answer of elements no record has";
        continue;
      }
      // The expected text is built by walking the stored record, not the list of asked elements.
      // Asking for Name and then ListID therefore still expects ListID first, as the record holds
      // it.
      std::string want;
      bool fullName = bool(whole.child("FullName"));
      for (auto e : platform::xml::ChildElements(whole)) {
        std::string_view n = e.name();
        bool isLine = n == "InvoiceLineRet";
        // A line element needs both: its name among those asked for and the query's request for
        // line items. Other elements need the name alone.
        if (std::find(k.asked.begin(), k.asked.end(), n) != k.asked.end() && (!isLine || k.lines))
          want += platform::xml::OuterXml(e);
        // The made FullName stands directly after the Name it is taken from. The flag is set even
        // when FullName was not asked for, so at most one is added per record. The inner XML is
        // copied with its escapes, so an ampersand in a name stays escaped in the expected text.
        if (k.entity && !fullName && n == "Name") {
          fullName = true;
          if (std::find(k.asked.begin(), k.asked.end(), "FullName") != k.asked.end())
            want += "<FullName>" + platform::xml::InnerXml(e) + "</FullName>";
        }
      }
      EXPECT_EQ(platform::xml::InnerXml(got), want) << id;
    }
    EXPECT_GT(records, 0u);
  }
  // The search name is escaped in the request, while the value read back from the parsed answer is
  // plain text.
  Response smith(c.Send("<EntityQueryRq><FullName>Smith &amp; Sons &lt;Ltd&gt;</FullName><IncludeRetElement>FullName"
                        "</IncludeRetElement></EntityQueryRq>"));
  EXPECT_EQ(smith.Values("FullName"), std::vector<std::string>{"Smith & Sons <Ltd>"});
}

TEST(QbSimQuery, ListQueriesDefaultToActiveOnly) {
  auto path = NewCompany();
  Client c(path);
  AddCustomer(c, "Active One");
  // The add takes 0 as a false value: the queries below must find this customer among the inactive
  // ones.
  AddCustomer(c, "Sleeping", "<IsActive>0</IsActive>");
  EXPECT_EQ(Response(c.Send("<CustomerQueryRq/>")).Values("Name"), std::vector<std::string>{"Active One"});
  EXPECT_EQ(Response(c.Send("<CustomerQueryRq><ActiveStatus>InactiveOnly</ActiveStatus></CustomerQueryRq>")).Values("Name"),
            std::vector<std::string>{"Sleeping"});
  EXPECT_EQ(Response(c.Send("<CustomerQueryRq><ActiveStatus>All</ActiveStatus></CustomerQueryRq>")).Values("Name").size(), 2u);
  EXPECT_EQ(Response(c.Send("<CustomerQueryRq><FullName>Sleeping</FullName></CustomerQueryRq>")).Values("Name").size(), 1u)
      << "a query by name ignores the status";
}

TEST(QbSimQuery, IteratorBlocksCoverEveryRecordExactlyOnceAndBelongToTheirSession) {
  auto path = NewCompany();
  Client c(path);
  for (int i = 0; i < 250; ++i) AddCustomer(c, "Customer " + std::to_string(1000 + i));
  // With MetaDataOnly the count covers the whole result, 250, and no record follows it. The size
  // check comes first because the fourth attribute is then read by its index.
  Response count(c.Send("<CustomerQueryRq metaData=\"MetaDataOnly\" iterator=\"Start\"><MaxReturned>2147483647</MaxReturned>"
                        "<ActiveStatus>All</ActiveStatus></CustomerQueryRq>"));
  std::vector<std::string> countAttrs;
  for (auto a : count.Rs().attributes()) countAttrs.push_back(a.name());
  ASSERT_GE(countAttrs.size(), 4u);
  EXPECT_EQ(countAttrs[3], "retCount");
  EXPECT_EQ(count.Rs().attribute("retCount").as_int(), 250);
  EXPECT_FALSE(count.Rs().first_child());

  // The first block takes 100 of the 250 records and leaves 150. The attributes are compared as a
  // list, so their order counts as well as their names.
  Response start(c.Send("<CustomerQueryRq metaData=\"MetaDataAndResponseData\" iterator=\"Start\">"
                        "<MaxReturned>100</MaxReturned><ActiveStatus>All</ActiveStatus></CustomerQueryRq>"));
  std::vector<std::string> attrs;
  for (auto a : start.Rs().attributes()) attrs.push_back(a.name());
  EXPECT_EQ(attrs, (std::vector<std::string>{"statusCode", "statusSeverity", "statusMessage", "retCount",
                                             "iteratorRemainingCount", "iteratorID"}));
  EXPECT_EQ(start.Rs().attribute("iteratorRemainingCount").as_int(), 150);
  std::string id = start.Rs().attribute("iteratorID").value();
  // A multiset keeps duplicates. A size of 250 here together with 250 distinct IDs below shows
  // that no record was missed and none came twice; a plain set would hide a record returned by two
  // blocks.
  std::multiset<std::string> seen;
  for (auto& v : start.Values("ListID")) seen.insert(v);
  // The two further blocks hold 100 and 50 records, so the remaining count goes from 150 to 50 and
  // then to 0. The last block still answers with status 0.
  for (int block = 0; block < 2; ++block) {
    Response next(c.Send("<CustomerQueryRq metaData=\"MetaDataAndResponseData\" iterator=\"Continue\" iteratorID=\"" +
                         id + "\"><MaxReturned>100</MaxReturned><ActiveStatus>All</ActiveStatus></CustomerQueryRq>"));
    EXPECT_EQ(next.Status(), 0);
    EXPECT_EQ(next.Rs().attribute("iteratorRemainingCount").as_int(), block == 0 ? 50 : 0);
    for (auto& v : next.Values("ListID")) seen.insert(v);
  }
  EXPECT_EQ(seen.size(), 250u);
  EXPECT_EQ(std::set<std::string>(seen.begin(), seen.end()).size(), 250u);

  // This iterator has taken 10 of 250 records, so it still has plenty to give when the second
  // client tries to continue it. The refusal with 3391 is therefore about the session and not
  // about an iterator that has run out.
  Response again(c.Send("<CustomerQueryRq iterator=\"Start\"><MaxReturned>10</MaxReturned></CustomerQueryRq>"));
  std::string id2 = again.Rs().attribute("iteratorID").value();
  Client other(path);
  Response foreign(other.Send("<CustomerQueryRq iterator=\"Continue\" iteratorID=\"" + id2 + "\"><MaxReturned>10</MaxReturned></CustomerQueryRq>"));
  EXPECT_EQ(foreign.Status(), 3391);

  // A block whose records were deleted since the iterator started is an
  // empty answer element.
  AddCustomer(c, "Zz First");
  std::string gone = AddCustomer(c, "Zz Gone");
  // The name filter keeps the iterator to the two records just added. With one record a block, Zz
  // First is answered now and Zz Gone is left for the next block, which is the one deleted before
  // the iterator goes on.
  Response first(c.Send("<CustomerQueryRq iterator=\"Start\"><MaxReturned>1</MaxReturned><NameFilter><MatchCriterion>"
                        "StartsWith</MatchCriterion><Name>Zz</Name></NameFilter></CustomerQueryRq>"));
  EXPECT_EQ(first.Values("Name"), std::vector<std::string>{"Zz First"});
  std::string id3 = first.Rs().attribute("iteratorID").value();
  ASSERT_EQ(Response(c.Send("<ListDelRq><ListDelType>Customer</ListDelType><ListID>" + gone + "</ListID></ListDelRq>")).Status(), 0);
  std::string emptied = c.Send("<CustomerQueryRq iterator=\"Continue\" iteratorID=\"" + id3 +
                               "\"><MaxReturned>1</MaxReturned></CustomerQueryRq>");
  // The raw text is searched so that the exact form is checked: the element closes itself right
  // after its attributes, with nothing remaining and the same iterator ID, and the message set
  // ends behind it.
  EXPECT_NE(emptied.find("iteratorRemainingCount=\"0\" iteratorID=\"" + id3 + "\"/></QBXMLMsgsRs>"), std::string::npos)
      << emptied;
}

TEST(QbSimQuery, ModifiedDateFiltersAreInclusiveAtBothEnds) {
  auto path = NewCompany();
  Client c(path);
  // Sets the clock to a time on one fixed day. The three customers are made one second apart, so
  // the range from 10:00:00 to 10:00:01 must take the records on both of its ends and leave out
  // TenTwo.
  auto at = [](int h, int m, int s) { platform::Clock::SetDate(platform::OleDate::FromParts(2012, 7, 4, h, m, s)); };
  at(10, 0, 0);
  AddCustomer(c, "Ten");
  at(10, 0, 1);
  AddCustomer(c, "TenOne");
  at(10, 0, 2);
  AddCustomer(c, "TenTwo");
  Response r(c.Send("<CustomerQueryRq><FromModifiedDate>2012-07-04T10:00:00</FromModifiedDate>"
                    "<ToModifiedDate>2012-07-04T10:00:01</ToModifiedDate></CustomerQueryRq>"));
  EXPECT_EQ(r.Values("Name"), (std::vector<std::string>{"Ten", "TenOne"}));
  // The written time carries the zone's standard offset, as QuickBooks writes it.
  EXPECT_EQ(Response(c.Send("<CustomerQueryRq><FullName>Ten</FullName></CustomerQueryRq>")).Values("TimeModified")[0],
            "2012-07-04T10:00:00-08:00");

  // The clock goes back to 9:00 so that the invoice has a modified time of its own. Its
  // transaction date, 1 July, differs from the day it is written, 4 July, so the two kinds of date
  // filter cannot pass for each other.
  at(9, 0, 0);
  Response add(c.Send("<InvoiceAddRq><InvoiceAdd><CustomerRef><FullName>Ten</FullName></CustomerRef>"
                      "<TxnDate>2012-07-01</TxnDate></InvoiceAdd></InvoiceAddRq>"));
  ASSERT_EQ(add.Status(), 0);
  // Counts the invoices modified within a range. Invoices take the dates inside a
  // ModifiedDateRangeFilter, where the customer query above has them directly in the request.
  auto txn = [&](const std::string& from, const std::string& to) {
    return Response(c.Send("<InvoiceQueryRq><ModifiedDateRangeFilter><FromModifiedDate>" + from +
                           "</FromModifiedDate><ToModifiedDate>" + to +
                           "</ToModifiedDate></ModifiedDateRangeFilter></InvoiceQueryRq>"))
        .Values("TxnID")
        .size();
  };
  EXPECT_EQ(txn("2012-07-04T09:00:00", "2012-07-04T09:00:00"), 1u);
  EXPECT_EQ(txn("2012-07-04T09:00:01", "2012-07-04T12:00:00"), 0u);
  // Read as midnight to midnight, this range would miss the invoice written at 9:00.
  EXPECT_EQ(txn("2012-07-04", "2012-07-04"), 1u) << "a date alone reaches to the end of its day";
  EXPECT_EQ(Response(c.Send("<InvoiceQueryRq><TxnDateRangeFilter><FromTxnDate>2012-07-01</FromTxnDate>"
                            "<ToTxnDate>2012-07-01</ToTxnDate></TxnDateRangeFilter></InvoiceQueryRq>")).Values("TxnID").size(),
            1u);
}

TEST(QbSimWrite, AddAssignsIdsTimesAndNamesAndRefusesWhatQuickBooksRefuses) {
  auto path = NewCompany();
  Client c(path);
  // The clock must be set before the first add, because the ID and the edit sequence checked below
  // are made from it.
  platform::Clock::SetDate(platform::OleDate::FromParts(2009, 1, 19, 17, 1, 10));
  std::string parent = AddCustomer(c, "Parent");
  // The second part is the creation time in seconds since 1970: 17:01:10 on 19 January at offset
  // -08:00 is 01:01:10 UTC on 20 January, which is 1232409600 + 3670 = 1232413270. The job's edit
  // sequence below is the same number, as the clock has not moved.
  EXPECT_EQ(parent, "80000001-1232413270");
  // The parent is named in lower case, yet the full name in the answer uses the stored spelling.
  // The answer also gives the parent's ListID, which the request did not contain.
  Response job(c.Send("<CustomerAddRq requestID=\"2\"><CustomerAdd><Name>Job A</Name><ParentRef><FullName>parent</FullName>"
                      "</ParentRef></CustomerAdd></CustomerAddRq>"));
  auto ret = job.Rs().first_child();
  EXPECT_EQ(ChildText(ret, "FullName"), "Parent:Job A");
  EXPECT_EQ(ChildText(ret, "Sublevel"), "1");
  EXPECT_EQ(ChildText(ret, "EditSequence"), "1232413270");
  EXPECT_EQ(ChildText(ret.child("ParentRef"), "ListID"), parent);
  // Element order is QuickBooks' whatever order the request used.
  std::vector<std::string> order;
  for (auto e : platform::xml::ChildElements(ret)) order.push_back(e.name());
  EXPECT_EQ(std::vector<std::string>(order.begin(), order.begin() + 6),
            (std::vector<std::string>{"ListID", "TimeCreated", "TimeModified", "EditSequence", "Name", "FullName"}));

  Response dup(c.Send("<CustomerAddRq><CustomerAdd><Name>PARENT</Name></CustomerAdd></CustomerAddRq>"));
  EXPECT_EQ(dup.Status(), 3100);
  Response dupVendor(c.Send("<VendorAddRq><VendorAdd><Name>Parent</Name></VendorAdd></VendorAddRq>"));
  EXPECT_EQ(dupVendor.Status(), 3100) << "names share one list across customers and vendors";
  Response badRef(c.Send("<InvoiceAddRq><InvoiceAdd><CustomerRef><FullName>Nobody</FullName></CustomerRef>"
                         "</InvoiceAdd></InvoiceAddRq>"));
  EXPECT_EQ(badRef.Status(), 3140);
}

TEST(QbSimWrite, ModNeedsTheCurrentEditSequence) {
  auto path = NewCompany();
  Client c(path);
  platform::Clock::SetDate(platform::OleDate::FromParts(2010, 3, 1, 8, 0, 0));
  std::string id = AddCustomer(c, "Edited");
  std::string seq = Response(c.Send("<CustomerQueryRq><ListID>" + id + "</ListID></CustomerQueryRq>")).Values("EditSequence")[0];
  // The edit sequence is a parameter so that the same one can be sent twice: it is current for the
  // first call and out of date for the second.
  auto mod = [&](const std::string& s, const std::string& phone) {
    return Response(c.Send("<CustomerModRq><CustomerMod><ListID>" + id + "</ListID><EditSequence>" + s +
                           "</EditSequence><Phone>" + phone + "</Phone></CustomerMod></CustomerModRq>"));
  };
  Response first = mod(seq, "555-1");
  ASSERT_EQ(first.Status(), 0);
  std::string seq2 = ChildText(first.Rs().first_child(), "EditSequence");
  EXPECT_NE(seq2, seq) << "a change in the same second still moves the edit sequence";
  EXPECT_EQ(mod(seq, "555-2").Status(), 3200);
  // The refused request must have written nothing, so the phone number is still the one from the
  // first change.
  EXPECT_EQ(Response(c.Send("<CustomerQueryRq><ListID>" + id + "</ListID></CustomerQueryRq>")).Values("Phone")[0], "555-1");
}

TEST(QbSimWrite, TransactionLinesTotalsAndPayments) {
  auto path = NewCompany();
  Client c(path);
  AddCustomer(c, "Buyer");
  Response item(c.Send("<ItemServiceAddRq><ItemServiceAdd><Name>Consulting</Name></ItemServiceAdd></ItemServiceAddRq>"));
  ASSERT_EQ(item.Status(), 0);
  // One line gives quantity and rate, the other an amount: 3 x 12.50 = 37.50, plus 10.00, makes
  // the subtotal of 47.50. No reference number is sent, so this first invoice of the company is
  // given number 1.
  Response inv(c.Send("<InvoiceAddRq><InvoiceAdd><CustomerRef><FullName>Buyer</FullName></CustomerRef>"
                      "<InvoiceLineAdd><ItemRef><FullName>Consulting</FullName></ItemRef><Quantity>3</Quantity><Rate>12.50</Rate></InvoiceLineAdd>"
                      "<InvoiceLineAdd><ItemRef><FullName>Consulting</FullName></ItemRef><Amount>10.00</Amount></InvoiceLineAdd>"
                      "</InvoiceAdd></InvoiceAddRq>"));
  ASSERT_EQ(inv.Status(), 0);
  auto ret = inv.Rs().first_child();
  EXPECT_EQ(ChildText(ret, "Subtotal"), "47.50");
  EXPECT_EQ(ChildText(ret, "BalanceRemaining"), "47.50");
  EXPECT_EQ(ChildText(ret, "RefNumber"), "1");
  auto lines = platform::xml::Children(ret, "InvoiceLineRet");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(ChildText(lines[0], "TxnLineID"), ChildText(lines[1], "TxnLineID"));
  std::string invId = ChildText(ret, "TxnID");

  // The payment equals the open balance, which makes the invoice paid. As it is the company's one
  // invoice, the query for unpaid invoices at the end finds nothing and has status 1.
  Response pay(c.Send("<ReceivePaymentAddRq><ReceivePaymentAdd><CustomerRef><FullName>Buyer</FullName></CustomerRef>"
                      "<TotalAmount>47.50</TotalAmount><AppliedToTxnAdd><TxnID>" + invId +
                      "</TxnID><PaymentAmount>47.50</PaymentAmount></AppliedToTxnAdd></ReceivePaymentAdd></ReceivePaymentAddRq>"));
  ASSERT_EQ(pay.Status(), 0);
  Response paid(c.Send("<InvoiceQueryRq><TxnID>" + invId + "</TxnID><IncludeLinkedTxns>true</IncludeLinkedTxns></InvoiceQueryRq>"));
  auto p = paid.Rs().first_child();
  EXPECT_EQ(ChildText(p, "IsPaid"), "true");
  EXPECT_EQ(ChildText(p.child("LinkedTxn"), "TxnType"), "ReceivePayment");
  EXPECT_FALSE(p.child("InvoiceLineRet")) << "lines only when asked for";
  Response plain(c.Send("<InvoiceQueryRq><TxnID>" + invId + "</TxnID></InvoiceQueryRq>"));
  EXPECT_FALSE(plain.Rs().first_child().child("LinkedTxn"));
  EXPECT_EQ(Response(c.Send("<InvoiceQueryRq><PaidStatus>NotPaidOnly</PaidStatus></InvoiceQueryRq>")).Status(), 1);
}

// A payment moved to another invoice gives the first its balance back and
// pays the second; a deleted payment pays nothing any more.
TEST(QbSimWrite, APaymentMovedOrDeletedGivesTheInvoiceItsBalanceBack) {
  auto path = NewCompany();
  Client c(path);
  AddCustomer(c, "Buyer");
  ASSERT_EQ(Response(c.Send("<ItemServiceAddRq><ItemServiceAdd><Name>Fee</Name></ItemServiceAdd></ItemServiceAddRq>")).Status(), 0);
  auto invoice = [&](const char* amount) {
    Response r(c.Send(std::string("<InvoiceAddRq><InvoiceAdd><CustomerRef><FullName>Buyer</FullName></CustomerRef>"
                                  "<InvoiceLineAdd><ItemRef><FullName>Fee</FullName></ItemRef><Amount>") + amount +
                      "</Amount></InvoiceLineAdd></InvoiceAdd></InvoiceAddRq>"));
    return ChildText(r.Rs().first_child(), "TxnID");
  };
  std::string first = invoice("100.00"), second = invoice("250.00");
  Response pay(c.Send("<ReceivePaymentAddRq><ReceivePaymentAdd><CustomerRef><FullName>Buyer</FullName></CustomerRef>"
                      "<TotalAmount>60.00</TotalAmount><AppliedToTxnAdd><TxnID>" + first +
                      "</TxnID><PaymentAmount>60.00</PaymentAmount></AppliedToTxnAdd></ReceivePaymentAdd></ReceivePaymentAddRq>"));
  ASSERT_EQ(pay.Status(), 0);
  auto p = pay.Rs().first_child();
  std::string payId = ChildText(p, "TxnID");
  // Puts the balance, the applied amount and the number of linked transactions into one text, so
  // that each step is checked in one comparison. After 60.00 is paid on 100.00 it reads 40.00
  // -60.00 1; the applied amount is negative.
  auto state = [&](const std::string& id) {
    auto r = Response(c.Send("<InvoiceQueryRq><TxnID>" + id + "</TxnID><IncludeLinkedTxns>true</IncludeLinkedTxns></InvoiceQueryRq>"));
    auto i = r.Rs().first_child();
    return ChildText(i, "BalanceRemaining") + " " + ChildText(i, "AppliedAmount") + " " +
           platform::IntToText(int(platform::xml::Children(i, "LinkedTxn").size()));
  };
  EXPECT_EQ(state(first), "40.00 -60.00 1");
  // The change names the second invoice alone, and its list of applied amounts replaces the old
  // one. The first invoice returns to 100.00 with no link, and the second falls from 250.00 to
  // 190.00. All 60.00 is applied again, so nothing of the payment is unused.
  Response moved(c.Send("<ReceivePaymentModRq><ReceivePaymentMod><TxnID>" + payId + "</TxnID><EditSequence>" +
                        ChildText(p, "EditSequence") + "</EditSequence><AppliedToTxnMod><TxnID>" + second +
                        "</TxnID><PaymentAmount>60.00</PaymentAmount></AppliedToTxnMod></ReceivePaymentMod></ReceivePaymentModRq>"));
  ASSERT_EQ(moved.Status(), 0) << moved.Rs().attribute("statusMessage").value();
  auto m = moved.Rs().first_child();
  ASSERT_EQ(platform::xml::Children(m, "AppliedToTxnRet").size(), 1u);
  EXPECT_EQ(ChildText(m.child("AppliedToTxnRet"), "TxnID"), second);
  EXPECT_EQ(ChildText(m, "UnusedPayment"), "0.00");
  EXPECT_EQ(state(first), "100.00 0.00 0");
  EXPECT_EQ(state(second), "190.00 -60.00 1");
  // Deleting the payment undoes its effect on the invoice as well: the balance is back at 250.00
  // and the link is gone.
  ASSERT_EQ(Response(c.Send("<TxnDelRq><TxnDelType>ReceivePayment</TxnDelType><TxnID>" + payId + "</TxnID></TxnDelRq>")).Status(), 0);
  EXPECT_EQ(state(second), "250.00 0.00 0");
}

TEST(QbSimWrite, DeletedRecordsAppearOnlyInTheDeletedQueries) {
  auto path = NewCompany();
  Client c(path);
  platform::Clock::SetDate(platform::OleDate::FromParts(2011, 5, 2, 12, 0, 0));
  std::string keep = AddCustomer(c, "Keep");
  std::string gone = AddCustomer(c, "Gone");
  Response inv(c.Send("<InvoiceAddRq><InvoiceAdd><CustomerRef><FullName>Keep</FullName></CustomerRef><RefNumber>77</RefNumber>"
                      "</InvoiceAdd></InvoiceAddRq>"));
  std::string txn = ChildText(inv.Rs().first_child(), "TxnID");
  // The records are made on 2 May and deleted on 3 May, so a deletion date taken from the wrong
  // day would show in the filtered queries below.
  platform::Clock::SetDate(platform::OleDate::FromParts(2011, 5, 3, 9, 30, 0));
  EXPECT_EQ(Response(c.Send("<ListDelRq><ListDelType>Customer</ListDelType><ListID>" + keep + "</ListID></ListDelRq>")).Status(), 3170)
      << "a customer with transactions stays";
  // Two deletions go in one request, and their answers are read by position. The customer's
  // deletion answers with the name directly in the response element, not in a record inside it.
  Response del(c.Send("<ListDelRq><ListDelType>Customer</ListDelType><ListID>" + gone + "</ListID></ListDelRq>"
                      "<TxnDelRq><TxnDelType>Invoice</TxnDelType><TxnID>" + txn + "</TxnID></TxnDelRq>"));
  EXPECT_EQ(del.Status(0), 0);
  EXPECT_EQ(ChildText(del.Rs(0), "FullName"), "Gone");
  EXPECT_EQ(del.Status(1), 0);
  EXPECT_EQ(Response(c.Send("<CustomerQueryRq><ActiveStatus>All</ActiveStatus></CustomerQueryRq>")).Values("Name"),
            std::vector<std::string>{"Keep"});
  EXPECT_EQ(Response(c.Send("<InvoiceQueryRq/>")).Status(), 1);
  // Three queries in one request: deleted customers and vendors of 3 May, deleted invoices without
  // a date limit, and deleted customers up to 2 May. The last range ends before the deletion, so
  // it has status 1. The invoice's number 77 is still known after its deletion.
  Response listDel(c.Send("<ListDeletedQueryRq><ListDelType>Customer</ListDelType><ListDelType>Vendor</ListDelType>"
                          "<DeletedDateRangeFilter><FromDeletedDate>2011-05-03</FromDeletedDate><ToDeletedDate>2011-05-03</ToDeletedDate>"
                          "</DeletedDateRangeFilter></ListDeletedQueryRq>"
                          "<TxnDeletedQueryRq><TxnDelType>Invoice</TxnDelType></TxnDeletedQueryRq>"
                          "<ListDeletedQueryRq><ListDelType>Customer</ListDelType><DeletedDateRangeFilter>"
                          "<ToDeletedDate>2011-05-02</ToDeletedDate></DeletedDateRangeFilter></ListDeletedQueryRq>"));
  EXPECT_EQ(listDel.Values("ListID", 0), std::vector<std::string>{gone});
  EXPECT_EQ(listDel.Values("RefNumber", 1), std::vector<std::string>{"77"});
  EXPECT_EQ(listDel.Status(2), 1);
}

TEST(QbSimEnvelope, OnErrorStopsOrContinues) {
  auto path = NewCompany();
  Client c(path);
  // The second add repeats the name of the first and fails with 3100, which leaves the third to
  // show whether processing went on.
  std::string body = "<CustomerAddRq requestID=\"1\"><CustomerAdd><Name>A</Name></CustomerAdd></CustomerAddRq>"
                     "<CustomerAddRq requestID=\"2\"><CustomerAdd><Name>A</Name></CustomerAdd></CustomerAddRq>"
                     "<CustomerAddRq requestID=\"3\"><CustomerAdd><Name>B</Name></CustomerAdd></CustomerAddRq>";
  Response stop(c.Send(body, "stopOnError"));
  EXPECT_EQ(platform::xml::ChildElements(stop.msgs).size(), 2u);
  EXPECT_EQ(stop.Status(1), 3100);
  // Status 500 shows that the third add was not carried out, rather than carried out and left
  // without an answer.
  EXPECT_EQ(Response(c.Send("<CustomerQueryRq><FullName>B</FullName></CustomerQueryRq>")).Status(), 500);
  // The same body is sent again, so customer A is there already and the first two adds both fail.
  // The third still runs and creates B.
  Response cont(c.Send(body, "continueOnError"));
  EXPECT_EQ(platform::xml::ChildElements(cont.msgs).size(), 3u);
  EXPECT_EQ(cont.Status(2), 0);
}

TEST(QbSimFaults, EachFaultReachesTheClientAsFromQuickBooks) {
  auto path = NewCompany();
  Client c(path);
  using K = QbSim::Fault::Kind;
  // The first number of each entry is the request it strikes, counted from 1, so each Send below
  // uses up one entry in order. A request put in between would shift the faults behind it. The
  // last number is a delay in milliseconds.
  QbSim::SetFaultPlan(path, {{1, K::Transport, 0, "", 0}, {2, K::Malformed, 0, "", 0},
                             {3, K::Truncated, 0, "", 0}, {4, K::Status, 3180, "", 0},
                             {5, K::Delay, 0, "", 30000}});
  std::string q = "<HostQueryRq/>";
  // A transport fault reaches the caller as an exception, not as an answer with a status. The
  // failure line is reached when nothing was thrown.
  try {
    c.Send(q);
    ADD_FAILURE() << "no transport error";
  } catch (const platform::ComponentError& e) {
    EXPECT_EQ(e.Number, platform::qbxmlrp::rperr::kTransportFailed);
  }
  pugi::xml_document d;
  // These two requests meet the malformed and the truncated answer. Neither may parse.
  EXPECT_FALSE(platform::xml::Parse(d, c.Send(q)).ok);
  EXPECT_FALSE(platform::xml::Parse(d, c.Send(q)).ok);
  Response status(c.Send(q));
  EXPECT_EQ(status.Status(), 3180);
  EXPECT_STREQ(status.Rs().attribute("statusSeverity").value(), "Error");
  // The clock is fixed first, so the difference measured is the delay alone. The fifth request
  // moves this clock by 30000 ms, exactly 30 seconds, and still succeeds.
  platform::Clock::SetDate(platform::OleDate::FromParts(2015, 1, 1));
  auto before = platform::Clock::Now();
  EXPECT_EQ(Response(c.Send(q)).Status(), 0);
  EXPECT_EQ(platform::Clock::Now() - before, std::chrono::seconds(30));
  // The sixth request has no entry in the plan and is answered normally.
  EXPECT_EQ(Response(c.Send(q)).Status(), 0);
}

TEST(QbSimText, NumericReferencesOfTheSingleBytePageAreReadAsItsCharacters) {
  auto path = NewCompany();
  Client c(path);
  // References 146, 128 and 150 are control characters in Unicode but a curly apostrophe, the euro
  // sign and an en dash in Windows-1252, and the stored name must have the latter. Number 233 is
  // the same letter in both.
  Response r(c.Send("<CustomerAddRq><CustomerAdd><Name>O&#146;Brien &#128; &#150; Caf&#233;</Name></CustomerAdd></CustomerAddRq>"));
  EXPECT_EQ(ChildText(r.Rs().first_child(), "Name"), "O\u2019Brien \u20AC \u2013 Caf\u00E9");
}

TEST(QbSimConcurrency, SessionsOnSeveralThreadsShareOneFile) {
  auto path = NewCompany();
  std::vector<std::thread> threads;
  // Each thread has a client of its own and mixes adds with queries. The thread number is captured
  // by value because the loop changes it; the path may be captured by reference since the threads
  // are joined before it goes away.
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      Client c(path);
      for (int i = 0; i < 25; ++i)
        c.Send("<CustomerAddRq><CustomerAdd><Name>T" + std::to_string(t) + "-" + std::to_string(i) +
               "</Name></CustomerAdd></CustomerAddRq><CustomerQueryRq><MaxReturned>5</MaxReturned></CustomerQueryRq>");
    });
  // All threads must be joined before the count is taken, and a std::thread destroyed while still
  // joinable ends the program.
  for (auto& th : threads) th.join();
  Client c(path);
  Response all(c.Send("<CustomerQueryRq/>"));
  auto ids = all.Values("ListID");
  // 4 threads with 25 adds each make 100 customers. The answers inside the threads are not looked
  // at, so a lost or refused add shows here as a smaller count, and an ID given out twice shows in
  // the set below.
  EXPECT_EQ(ids.size(), 100u);
  EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), 100u);
}

}  // namespace
