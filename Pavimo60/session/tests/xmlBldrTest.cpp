// The request builder's text: every writer byte for byte, the version gate,
// the headers and envelopes, the filters, the checks on names, and request
// files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/pvBase.h"
#include "Pavimo60/session/xmlBldr.h"
#include "platform/testing/TestEnv.h"
#include "platform/xml/Xml.h"

namespace Pavimo60 {
namespace {

using platform::OleDate;

// The version text and number are set apart because the builder reads them in different places:
// CreateTop looks at the text, the version gate at the number. A case has to give both in
// agreement. The values stay in the shared session state until the next call, so a test that skips
// this helper runs with whatever was left there.
void SetSession(const std::string& versionText, platform::Currency number, bool online = false) {
  auto& s = SessionState::Current();
  s.SessionQBXMLVersion = versionText;
  s.SessionQBXMLVersionNumber = number;
  s.IsQBOnline = online;
}

// GetXML joins the fragments without dropping them, so a test may look at the text and go on
// writing.
std::string Text(xmlBldr& b) { return b.GetXML().ToString(); }

// One row of the table: the session to pretend, the calls to make and the full text they must
// give. The name becomes part of the test's name, so it has to be unique and made of letters,
// digits or underscores.
struct Case {
  const char* name;
  const char* version;  // session version text; "" for no session
  double number;        // session version number
  bool online;
  std::function<void(xmlBldr&)> write;
  const char* expected;
};

class TextCases : public ::testing::TestWithParam<Case> {};

// Each row gets its own builder, so no text carries over from one row to the next. The comparison
// covers the whole text: an extra space or a changed quote fails it.
TEST_P(TextCases, WritesExactly) {
  const Case& c = GetParam();
  // The session must be in place before the writes, because the gate and the header read it at the
  // moment of each call.
  SetSession(c.version, platform::Currency::FromDouble(c.number), c.online);
  auto b = xmlBldr::Create();
  c.write(*b);
  EXPECT_EQ(Text(*b), c.expected);
}

// The DOCTYPE carries the session's version text between "QBD " and "//EN", here "6.0". It has to
// change together with any row that uses another version text.
const char* k60Header =
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><!DOCTYPE QBXML PUBLIC '-//INTUIT//DTD QBXML "
    "QBD 6.0//EN' >";

INSTANTIATE_TEST_SUITE_P(
    Writers, TextCases,
    ::testing::Values(
        Case{"NewBuilderIsEmpty", "6.0", 6, false, [](xmlBldr&) {}, ""},
        Case{"EmptyValueGivesEmptyElement", "6.0", 6, false,
             [](xmlBldr& b) { b.CreateElement("Memo", ""); }, "<Memo></Memo>"},
        Case{"Element2SkipsEmptyWithoutForce", "6.0", 6, false,
             [](xmlBldr& b) { b.CreateElement2("Memo", "", false, {}); }, ""},
        Case{"Element2ForcesEmpty", "6.0", 6, false,
             [](xmlBldr& b) { b.CreateElement2("Memo", "", true, {}); }, "<Memo></Memo>"},
        Case{"ValuesAreEscaped", "6.0", 6, false,
             [](xmlBldr& b) { b.CreateElement("Name", "A&B <\"x\"> o'k @"); },
             "<Name>A&amp;B &lt;&quot;x&quot;&gt; o&apos;k &#64;</Name>"},
        Case{"GateSkipsNewerElement", "6.0", 6, false,
             [](xmlBldr& b) {
               // With the session at 6, A needs 7 and is skipped, B needs exactly 6 and passes,
               // and C needs more than 6 and is skipped although it has a value.
               b.CreateElement("A", "1", QbVersion(7));
               b.CreateElement("B", "2", QbVersion(6));
               b.CreateElement2("C", "3", false, QbVersion(6, 1));
             },
             "<B>2</B>"},
        Case{"GateBeforeAnySession", "", 0, false,
             [](xmlBldr& b) {
               // Without a session the number is 0, which is below 2, so A is left out. B names no
               // minimum and passes even then.
               b.CreateElement("A", "1", QbVersion(2));
               b.CreateElement("B", "2");
             },
             "<B>2</B>"},
        Case{"DateElementOfNoDateWritesNothing", "6.0", 6, false,
             [](xmlBldr& b) { b.CreateDateElement("TxnDate", OleDate(), {}); }, ""},
        Case{"DateElement", "6.0", 6, false,
             [](xmlBldr& b) {
               // The time 14:07:09 is given on purpose: a plain date element must drop it.
               b.CreateDateElement("TxnDate", OleDate::FromParts(2009, 3, 5, 14, 7, 9), {});
             },
             "<TxnDate>2009-03-05</TxnDate>"},
        Case{"BlankTagAndValueOnly", "6.0", 6, false,
             [](xmlBldr& b) {
               // Neither of these two writers looks at the session version. The bare value is
               // still escaped, so "a<b" cannot start a tag.
               b.CreateBlankTag("Empty");
               b.EnterValueOnly("a<b");
             },
             "<Empty/>a&lt;b"},
        Case{"HeaderWithoutSession", "", 0, false, [](xmlBldr& b) { b.CreateTop(); },
             "<?xml version=\"1.0\" ?><!DOCTYPE QBXML PUBLIC '-//INTUIT//DTD QBXML QBD 1.0//EN' >"},
        Case{"HeaderOnlineHasNone", "6.0", 6, true, [](xmlBldr& b) { b.CreateTop(); }, ""},
        Case{"HeaderOnline10StillHasOne", "1.0", 1, true, [](xmlBldr& b) { b.CreateTop(); },
             "<?xml version=\"1.0\" ?><!DOCTYPE QBXML PUBLIC '-//INTUIT//DTD QBXML QBD 1.0//EN' >"},
        Case{"Header60", "6.0", 6, false, [](xmlBldr& b) { b.CreateTop(); }, k60Header},
        Case{"HeaderCanadian", "CA3.0", 3, false, [](xmlBldr& b) { b.CreateTop(); },
             "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><!DOCTYPE QBXML PUBLIC "
             "'-//INTUIT//DTD QBXML QBD CA3.0//EN' >"},
        Case{"HeaderClearsFirst", "6.0", 6, false,
             [](xmlBldr& b) {
               // CreateTop empties the buffer before it writes, so this element must be gone from
               // the result.
               b.CreateElement("Lost", "x");
               b.CreateTop();
             },
             k60Header},
        Case{"ReportTopTwiceDoesNotClear", "6.0", 6, false,
             [](xmlBldr& b) {
               // Unlike CreateTop, the report header is simply appended, so two calls leave two
               // declarations.
               b.CreateRptTop();
               b.CreateRptTop();
             },
             "<?xml version=\"1.0\" ?><?xml version=\"1.0\" ?>"},
        Case{"AggregateWithAttribute", "6.0", 6, false,
             [](xmlBldr& b) {
               // EndAggregate without a name closes the aggregate opened last, here
               // CustomerQueryRq.
               b.OpenAggregate("CustomerQueryRq", "requestID", "1");
               b.EndAggregate();
             },
             "<CustomerQueryRq requestID = \"1\"></CustomerQueryRq>"},
        Case{"LastAggregateIsOneName", "6.0", 6, false,
             [](xmlBldr& b) {
               // The builder remembers one name, not a stack. After A and B it holds "B", and both
               // unnamed ends write B. Nested blocks therefore have to be closed by name, as the
               // builder's own methods do.
               b.OpenAggregateOnly("A");
               b.OpenAggregateOnly("B");
               b.EndAggregate();
               b.EndAggregate();
             },
             "<A><B></B></B>"},
        Case{"MetaDataAttributes", "6.0", 6, false,
             [](xmlBldr& b) { b.OpenAggregateOnly("ItemQueryRq", "MetaDataOnly"); },
             "<ItemQueryRq metaData=\"MetaDataOnly\" iterator=\"\" >"},
        Case{"IteratorIdFromResponseIsEscaped", "6.0", 6, false,
             [](xmlBldr& b) {
               // The quote in the ID would end the attribute if it were written as it stands. It
               // has to come out as &quot; so that the rest remains part of the value.
               b.OpenAggregateOnly("InvoiceQueryRq", "NoMetaData", "Continue", "{a\"><x y=\"}");
             },
             "<InvoiceQueryRq metaData=\"NoMetaData\" iterator=\"Continue\" "
             "iteratorID=\"{a&quot;&gt;&lt;x y=&quot;}\" >"},
        Case{"RawXmlUnchanged", "6.0", 6, false,
             [](xmlBldr& b) { b.InsertRawXML("<Memo>A & B</Memo>"); }, "<Memo>A & B</Memo>"},
        Case{"NewClearTwiceOneEnvelope", "6.0", 6, false,
             [](xmlBldr& b) {
               // Each call starts from an empty buffer, so the second envelope replaces the first
               // instead of following it.
               b.NewClear();
               b.NewClear();
             },
             "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><!DOCTYPE QBXML PUBLIC "
             "'-//INTUIT//DTD QBXML QBD 6.0//EN' ><QBXML><QBXMLMsgsRq onError = "
             "\"continueOnError\">"},
        Case{"SubscriptionEnvelope", "", 0, false, [](xmlBldr& b) { b.NewClearSubscriptions(); },
             "<?xml version=\"1.0\" ?><!DOCTYPE QBXML PUBLIC '-//INTUIT//DTD QBXML QBD 1.0//EN' "
             "><QBXML><QBXMLSubscriptionMsgsRq>"},
        Case{"RequestFileEnvelope", "6.0", 6, false, [](xmlBldr& b) { b.IOClear(); },
             "<Pavimo><QBXMLMsgsRq onError = \"continueOnError\">"},
        Case{"AccountFilterByNames", "6.0", 6, false,
             [](xmlBldr& b) { b.InsertAccountFilter({"Bank", "Cash"}, false); },
             "<AccountFilter><FullName>Bank</FullName><FullName>Cash</FullName></AccountFilter>"},
        Case{"EntityFilterWithChildrenTakesFirst", "6.0", 6, false,
             [](xmlBldr& b) { b.InsertEntityFilter({"Smith", "Jones"}, true); },
             "<EntityFilter><FullNameWithChildren>Smith</FullNameWithChildren></EntityFilter>"},
        Case{"TxnDateFilterToOnly", "6.0", 6, false,
             [](xmlBldr& b) { b.InsertDateFilter("Txn", {}, OleDate::FromParts(2009, 3, 5)); },
             "<TxnDateRangeFilter><ToTxnDate>2009-03-05</ToTxnDate></TxnDateRangeFilter>"},
        Case{"ModifiedDateFilterHasTime", "2.0", 2, false,
             [](xmlBldr& b) {
               // The date is given without a time and must come out as midnight, since this kind
               // of filter takes a date and time.
               b.InsertDateFilter("Modified", {}, OleDate::FromParts(2009, 3, 5));
             },
             "<ModifiedDateRangeFilter><ToModifiedDate>2009-03-05T00:00:00</ToModifiedDate>"
             "</ModifiedDateRangeFilter>"},
        Case{"TransactionModifiedDateFilter", "6.0", 6, false,
             [](xmlBldr& b) {
               // The aggregate keeps the full type name, but the tag inside is FromModifiedDate,
               // the same as for the plain "Modified" type. Building it from the type would give
               // FromTransactionModifiedDate.
               b.InsertDateFilter("TransactionModified", OleDate::FromParts(2009, 3, 5, 8, 0, 1));
             },
             "<TransactionModifiedDateRangeFilter><FromModifiedDate>2009-03-05T08:00:01"
             "</FromModifiedDate></TransactionModifiedDateRangeFilter>"},
        Case{"DateMacroFilter", "6.0", 6, false,
             [](xmlBldr& b) { b.InsertDateFilter("Txn", {}, {}, 6); },
             "<TxnDateRangeFilter><DateMacro>LastMonth</DateMacro></TxnDateRangeFilter>"},
        Case{"EmptyDateFilterStillWritten", "6.0", 6, false,
             [](xmlBldr& b) { b.InsertDateFilter("Txn"); },
             "<TxnDateRangeFilter></TxnDateRangeFilter>"},
        Case{"DataExtTagNeedsVersion2", "1.1", 1.1, false,
             [](xmlBldr& b) { b.AddDataExtTag(true, 14); }, ""},
        Case{"DataExtTagPublicOwner", "2.0", 2, false,
             [](xmlBldr& b) {
               // The first call asks for no tag and must write nothing. The second writes the
               // owner "0" alone; a second OwnerID would need an owner in the session and an
               // object type with application fields.
               b.AddDataExtTag(false, 14);
               b.AddDataExtTag(true, 14);
             },
             "<OwnerID>0</OwnerID>"}),
    [](const auto& info) { return std::string(info.param.name); });

// Each writer checks its names before it appends, so a refused call must leave no trace in the
// text. The list covers a tag, an empty tag, an attribute, an aggregate, a blank tag, a filter
// type and a closing name.
TEST(xmlBldrText, NamesThatAreNotXmlNamesAreRefused) {
  SetSession("6.0", QbVersion(6));
  auto b = xmlBldr::Create();
  std::vector<std::function<void()>> writes = {
      [&] { b->CreateElement("Name><Evil", "x"); },
      [&] { b->CreateElement2("", "x", true, {}); },
      [&] { b->OpenAggregate("A", "id\" x=\"", "1"); },
      [&] { b->OpenAggregateOnly("A B"); },
      [&] { b->CreateBlankTag("<x"); },
      [&] { b->InsertDateFilter("Txn><Evil"); },
      [&] { b->EndAggregate("A>"); },
  };
  // One loop over all the writes, with the index in each message, so a failure tells which writer
  // let its name through.
  for (std::size_t i = 0; i < writes.size(); ++i) {
    try {
      writes[i]();
      // ADD_FAILURE records the miss and lets the loop go on, so the remaining writers are checked
      // as well.
      ADD_FAILURE() << "write " << i << " was not refused";
    } catch (const platform::ComponentError& e) {
      EXPECT_EQ(e.Number, platform::vb::kInvalidProcedureCall) << i;
      EXPECT_EQ(e.Source, "XMLBldr") << i;
    }
  }
  // All writes share one builder, so a single look at the end covers every one of them.
  EXPECT_EQ(Text(*b), "");
}

// An object that writes one element of its own into whatever block it is given.
class OneField : public pvBase {
 public:
  // The type given here decides the names of the blocks around the object's own element.
  explicit OneField(voEnumListObjectType t) : type_(t) {}
  // Add, Ret and Mod differ on purpose: the value in the output shows which of the three methods
  // the builder called.
  std::int32_t XMLInsert(xmlBldr& b) override { b.CreateElement("Name", "Add"); return 0; }
  std::int32_t XMLQueryRs(xmlBldr& b) override { b.CreateElement("Name", "Ret"); return 0; }
  std::int32_t XMLModify(xmlBldr& b) override { b.CreateElement("Name", "Mod"); return 0; }
  voEnumListObjectType ObjectType() const override { return type_; }
  platform::Variant FromDom(pugi::xml_node) override { return {}; }

 private:
  voEnumListObjectType type_;
};

// The type's key is joined to a suffix: "Customer" with "AddRq" and "Add" gives CustomerAddRq
// around CustomerAdd. The three calls also show that each kind of block reaches its own writer and
// that blocks simply follow each other in one buffer.
TEST(xmlBldrText, ObjectBlocksAreNamedByTheObjectType) {
  auto b = xmlBldr::Create();
  OneField customer(voObjectTypeCustomer);
  OneField item(voObjectTypeItemInventory);
  b->InsertAddRq(customer, 1);
  b->InsertModRq(item, 2);
  b->InsertQueryRs(customer, 3);
  EXPECT_EQ(Text(*b),
            "<CustomerAddRq requestID = \"1\"><CustomerAdd><Name>Add</Name></CustomerAdd>"
            "</CustomerAddRq><ItemInventoryModRq requestID = \"2\"><ItemInventoryMod><Name>Mod"
            "</Name></ItemInventoryMod></ItemInventoryModRq><CustomerQueryRs requestID = \"3\">"
            "<CustomerRet><Name>Ret</Name></CustomerRet></CustomerQueryRs>");
}

// The macro is looked up before the filter is opened. If that order were turned round, the text
// would hold an opening tag without its end.
TEST(xmlBldrText, UnknownDateMacroWritesNothing) {
  auto b = xmlBldr::Create();
  EXPECT_THROW(b->InsertDateFilter("Txn", {}, {}, 999), platform::ComponentError);
  EXPECT_EQ(Text(*b), "");
}

TEST(xmlBldrText, EndAggregateGivesBackTheNameItClosed) {
  auto b = xmlBldr::Create();
  b->OpenAggregateOnly("Outer");
  // It has to be an empty std::string variable: that picks the overload taking a reference, which
  // fills in the remembered name. The overload for a string view works on a copy and gives nothing
  // back.
  std::string name;
  b->EndAggregate(name);
  EXPECT_EQ(name, "Outer");
}

// Clear drops the fragments and nothing else. The failed send leaves its own fragments behind as
// well, so there is more than the one element to drop.
TEST(xmlBldrText, ClearKeepsTracePathAndStatus) {
  auto b = xmlBldr::Create();
  auto trace = (platform::testing::TestDir() / "x.trace").string();
  b->SetTracePath(trace);
  b->XMLInsertFinish("A", "B");  // no session: the failure is stored
  // The number is read before Clear so that the later check compares the same failure, not merely
  // some value other than zero.
  auto number = b->ErrNumber();
  EXPECT_NE(number, 0);
  b->CreateElement("A", "1");
  b->Clear();
  EXPECT_EQ(Text(*b), "");
  EXPECT_EQ(b->TracePath(), trace);
  EXPECT_EQ(b->ErrNumber(), number);
}

// Follows a name out to the file and back. On the way out the text becomes single bytes and
// references; on the way in ReadXml turns references from 128 to 159 into their characters and
// leaves the others to the XML parser.
TEST(xmlBldrFile, RequestFileRoundTripKeepsEveryCharacter) {
  SetSession("6.0", QbVersion(6));
  auto path = (platform::testing::TestDir() / "saved.xml").string();
  auto b = xmlBldr::Create();
  b->IOClear();
  b->OpenAggregate("CustomerQueryRs", "requestID", "1");
  b->OpenAggregateOnly("CustomerRet");
  // Windows-1252 letters go out as references; a Greek letter has no byte.
  b->CreateElement("Name", "Caf\xC3\xA9 \xE2\x82\xAC \xCE\xA9 & Co");
  b->EndAggregate("CustomerRet");
  b->EndAggregate("CustomerQueryRs");
  // SaveToFile closes QBXMLMsgsRq and Pavimo itself, so the test closes only the two blocks it
  // opened.
  EXPECT_EQ(b->SaveToFile(path), 0);

  std::ifstream f(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  // The next check subtracts 2 from the size. On a shorter file that would wrap round to a huge
  // position and substr would throw, so the test stops here instead.
  ASSERT_GE(bytes.size(), 2u);
  EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
  // The first line feed must also be the last byte, which rules out any earlier line break.
  EXPECT_EQ(bytes.find('\n'), bytes.size() - 1) << "one line";
  // Searching backwards from position 0 can match only at the start, so this is a test for the
  // prefix.
  EXPECT_EQ(bytes.rfind("<Pavimo><QBXMLMsgsRq onError = \"continueOnError\"><", 0), 0u);
  EXPECT_NE(bytes.find("</QBXMLMsgsRq></Pavimo>\r\n"), std::string::npos);

  auto doc = b->ReadXml(path);
  auto name = platform::xml::Descendant(*doc, "Name");
  EXPECT_EQ(platform::xml::Text(name), "Caf\xC3\xA9 \xE2\x82\xAC \xCE\xA9 & Co");
}

// Callers follow the returned pointer without a check, so both failures must give a document with
// no root and not a null pointer.
TEST(xmlBldrFile, ReadingAMissingOrBrokenFileGivesAnEmptyDocument) {
  auto b = xmlBldr::Create();
  auto missing = b->ReadXml((platform::testing::TestDir() / "none.xml").string());
  EXPECT_FALSE(missing->document_element());
  auto broken = platform::testing::TestDir() / "broken.xml";
  // The stream is a temporary that closes at the end of the statement, so the text is on disk
  // before ReadXml opens the file. The two elements are left open to make the parser fail.
  std::ofstream(broken) << "<Pavimo><QBXMLMsgsRq>";
  EXPECT_FALSE(b->ReadXml(broken.string())->document_element());
}

}  // namespace
}  // namespace Pavimo60

// ---------------------------------------------------------------- sending

#include "Pavimo60/session/QBConnection.h"
#include "qbsim/QbSim.h"
#include "platform/runtime/Clock.h"

namespace Pavimo60 {
namespace {

// Binary mode keeps the "\r\n" pairs that the trace checks compare. A file that cannot be opened
// gives an empty string.
std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// A connected session on a fresh company at qbXML 6.0 (online on request).
class xmlBldrSend : public ::testing::Test {
 protected:
  // Sets up the shared session by way of a real connection, not through SetSession. The company
  // must exist and QBSIM_COMPANY must point to it before Connect is called. An online session is
  // opened with "QBOE" in place of the file path.
  void Connect(bool online = false) {
    // A fixed clock keeps whatever depends on the time the same from run to run.
    platform::Clock::Set(std::chrono::system_clock::from_time_t(1700000000));
    QbSim::HostInfo host;
    host.supportedVersions = {"2.0", "6.0"};
    host.online = online;
    path_ = (platform::testing::TestDir() / "send.qbw").string();
    QbSim::CreateCompany(path_, host);
    ::setenv("QBSIM_COMPANY", path_.c_str(), 1);
    qb_ = QBConnection::Create();
    qb_->Connect("", "App", qbEnumFileOpenMode::DontCare, online ? "QBOE" : path_);
  }
  // The plan belongs to the company at path_, so Connect has to come first. The tests count on the
  // very next request being hit and on the one after it going through. The status matters for
  // Kind::Status.
  void FaultNext(QbSim::Fault::Kind kind, int status = 0) {
    QbSim::SetFaultPlan(path_, {{1, kind, status, "", 0}});
  }
  std::string path_;
  // Held by the fixture so that the connection object lives through the whole test body, even
  // where a test uses the builder alone.
  std::shared_ptr<QBConnection> qb_;
};

// Several sends share one builder, which shows that each leaves the buffer empty and its own
// status behind, whatever the send before it gave.
TEST_F(xmlBldrSend, QueriesGoOutExactlyAndStatusesAreStoredNotRaised) {
  Connect();
  auto b = xmlBldr::Create();
  auto doc = b->QuerySingleExecute("ClassQueryRq", "Office", "FullName", 0, 0);
  EXPECT_EQ(b->RequestText(),
            "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><!DOCTYPE QBXML PUBLIC "
            "'-//INTUIT//DTD QBXML QBD 6.0//EN' ><QBXML><QBXMLMsgsRq onError = "
            "\"continueOnError\"><ClassQueryRq requestID = \"1\"><FullName>Office</FullName>"
            "</ClassQueryRq></QBXMLMsgsRq></QBXML>");
  // A name QuickBooks does not know: its status is stored, nothing raised.
  EXPECT_EQ(b->ErrNumber(), 500);
  EXPECT_NE(b->ErrMsg().find("Office"), std::string::npos);
  // The buffer is emptied once the answer is in, while RequestText still returns the joined copy
  // of what was sent.
  EXPECT_EQ(b->FragmentCount(), 0u);

  // No match is status 1, which counts as success; the message is kept.
  doc = b->QueryFullTableExecute("CustomerQueryRq", 0);
  // The document keeps the "1" it received. The builder turns only its own stored copy into 0.
  EXPECT_EQ(platform::xml::Attr(FirstResponseElement(*doc), "statusCode"), "1");
  EXPECT_EQ(b->ErrNumber(), 0);
  EXPECT_FALSE(b->ErrMsg().empty());

  FaultNext(QbSim::Fault::Kind::Status, 3100);
  b->QueryFullTableExecute("TimeTrackingQueryRq", 100);
  EXPECT_NE(b->RequestText().find("<TimeTrackingQueryRq requestID = \"1\"><MaxReturned>100"
                                  "</MaxReturned></TimeTrackingQueryRq>"),
            std::string::npos);
  // This status is not one of the successes, so it reaches the caller unchanged.
  EXPECT_EQ(b->ErrNumber(), 3100);

  // The next send reports its own status, not the one before it.
  b->QueryFullTableExecute("HostQueryRq", 0);
  EXPECT_EQ(b->ErrNumber(), 0);

  // The filter name wraps the identifier element, and the last argument adds the OwnerID after it.
  // The expected text also fixes the order: row limit, filter, owner.
  b->QuerySingleExecute("InvoiceQueryRq", "Smith", "FullName", 10, 36, "EntityFilter", true);
  EXPECT_NE(b->RequestText().find("<InvoiceQueryRq requestID = \"1\"><MaxReturned>10</MaxReturned>"
                                  "<EntityFilter><FullName>Smith</FullName></EntityFilter>"
                                  "<OwnerID>0</OwnerID></InvoiceQueryRq>"),
            std::string::npos);
}

TEST_F(xmlBldrSend, AnUnreadableResponseIsNeverSuccess) {
  Connect();
  auto b = xmlBldr::Create();
  for (auto kind : {QbSim::Fault::Kind::Malformed, QbSim::Fault::Kind::Truncated}) {
    // A good query goes first so that the stored number is 0. If the broken answer left that
    // number alone, the check below would take it for success.
    b->QueryFullTableExecute("HostQueryRq", 0);
    ASSERT_EQ(b->ErrNumber(), 0);
    FaultNext(kind);
    auto doc = b->QueryFullTableExecute("HostQueryRq", 0);
    EXPECT_EQ(b->ErrNumber(), kErrResponseUnreadable);
    EXPECT_FALSE(b->ErrMsg().empty());
    // The document is empty but not null, so a caller that walks it finds no elements.
    EXPECT_FALSE(FirstResponseElement(*doc));
  }
}

// Covers two ways to report the same kind of fault: NewSendRequest throws, whereas XMLInsertFinish
// returns a null pointer and leaves the reason in ErrNumber and ErrMsg.
TEST_F(xmlBldrSend, TransportFailuresAreRaisedAndStored) {
  Connect();
  auto b = xmlBldr::Create();
  FaultNext(QbSim::Fault::Kind::Transport);
  b->NewClear();
  b->OpenAggregate("HostQueryRq", "requestID", "1");
  b->EndAggregate();
  try {
    b->NewSendRequest();
    FAIL();
  } catch (const platform::ComponentError& e) {
    EXPECT_EQ(e.Source, "XMLBldr");
    // The thrown error and the stored one must agree, so a caller may use either.
    EXPECT_EQ(b->ErrNumber(), e.Number);
    EXPECT_EQ(b->ErrMsg(), e.Description);
  }
  // The request stays in the buffer for another try.
  EXPECT_GT(b->FragmentCount(), 0u);

  // XMLInsertFinish stores the failure and raises nothing.
  FaultNext(QbSim::Fault::Kind::Transport);
  // XMLInsertBegin clears the buffer, so what the failed request left there does not get into this
  // one.
  b->XMLInsertBegin("CustomerAddRq", "CustomerAdd");
  b->CreateElement("Name", "New");
  EXPECT_EQ(b->XMLInsertFinish("CustomerAddRq", "CustomerAdd"), nullptr);
  EXPECT_NE(b->ErrNumber(), 0);
}

// Connect is deliberately not called, so the session has no request processor. The check sits in
// Exchange, and the number it raises must arrive unchanged, with the builder as Source.
TEST_F(xmlBldrSend, WithoutASessionNothingIsSent) {
  auto b = xmlBldr::Create();
  try {
    b->QueryFullTableExecute("HostQueryRq", 0);
    FAIL();
  } catch (const platform::ComponentError& e) {
    EXPECT_EQ(e.Number, platform::vb::kObjectVariableNotSet);
    EXPECT_EQ(e.Source, "XMLBldr");
    EXPECT_EQ(b->ErrNumber(), platform::vb::kObjectVariableNotSet);
  }
}

TEST_F(xmlBldrSend, ARequestIsASubscriptionByItsMessageSetOnly) {
  Connect();
  auto b = xmlBldr::Create();
  // A value that merely names the subscription message set.
  auto doc = b->QuerySingleExecute("CustomerQueryRq", "QBXMLSubscriptionMsgsRq", "FullName", 0, 0);
  // A CustomerQueryRs in the answer shows that the request took the ordinary route. A plain text
  // search for the message set's name would have sent it the other way.
  EXPECT_STREQ(FirstResponseElement(*doc).name(), "CustomerQueryRs");

  b->NewClearSubscriptions();
  b->OpenAggregate("UIEventSubscriptionQueryRq", "requestID", "1");
  b->CreateElement("SubscriberID", "{00000000-0000-0000-0000-000000000001}");
  b->EndAggregate();
  doc = b->NewSendSubscriptionRequest();
  // The message set element itself is checked here, since its name tells which of the two
  // processor calls answered.
  EXPECT_STREQ(doc->document_element().first_child().name(), "QBXMLSubscriptionMsgsRs");
}

TEST_F(xmlBldrSend, BuilderTraceHoldsTheLastRequestUnlessASessionTraceIsOpen) {
  Connect();
  auto dir = platform::testing::TestDir();
  auto b = xmlBldr::Create();
  b->SetTracePath((dir / "b.trace").string());
  b->NewClear();
  b->OpenAggregate("HostQueryRq", "requestID", "1");
  b->EndAggregate();
  b->NewSendRequest();
  std::string t = ReadFile(dir / "b.trace");
  // The trace shows the declaration followed directly by QBXML: the DOCTYPE that the request
  // carries does not appear there.
  EXPECT_EQ(t.rfind("<Trace>\r\n<OUTGOING>\r\n<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"
                    "<QBXML><QBXMLMsgsRq",
                    0),
            0u)
      << t;
  EXPECT_NE(t.find("</OUTGOING>\r\n<RETURNS>\r\n"), std::string::npos);
  // 22 is the length of the expected ending: 10 for </RETURNS>, 8 for </Trace> and 2 for each of
  // the two line ends.
  EXPECT_EQ(t.substr(t.size() - 22), "</RETURNS>\r\n</Trace>\r\n");

  qb_->SetDebugLogPath((dir / "s.trace").string());
  b->NewClear();
  b->OpenAggregate("HostQueryRq", "requestID", "1");
  b->EndAggregate();
  b->NewSendRequest();
  qb_->SetDebugLogPath("");
  // The builder's file is started anew for each NewSendRequest, so the first request is gone. With
  // a session trace open the entries went to that file, and only the frame is left here.
  EXPECT_EQ(ReadFile(dir / "b.trace"), "<Trace>\r\n</Trace>\r\n");
  EXPECT_NE(ReadFile(dir / "s.trace").find("<HostQueryRq"), std::string::npos);
}

// Compares the two ways to send when online: the parsed route must cope with the DOCTYPE in the
// answer, the text route must hand it over as received.
TEST_F(xmlBldrSend, OnlineResponsesLoseTheirDoctypeOnlyWhenParsed) {
  Connect(true);
  auto b = xmlBldr::Create();
  auto doc = b->QueryFullTableExecute("HostQueryRq", 0);
  EXPECT_STREQ(FirstResponseElement(*doc).name(), "HostQueryRs");
  EXPECT_EQ(b->ErrNumber(), 0);
  b->NewClear();
  b->OpenAggregate("HostQueryRq", "requestID", "1");
  b->EndAggregate();
  std::string text = b->XMLSendToQB();
  EXPECT_NE(text.find(platform::qbxmlrp::kOnlineResponseDoctype), std::string::npos);
  // XMLSendToQB leaves the fragments in place even after a successful send, unlike the methods
  // that return a document.
  EXPECT_GT(b->FragmentCount(), 0u);
}

}  // namespace
}  // namespace Pavimo60
