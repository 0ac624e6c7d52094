// The list engine on ship methods, against the simulated QuickBooks: queries
// into objects and into the database writer, Add and Commit with QuickBooks'
// refusals, Delete, the state machine and the by-name entry.
#include <gtest/gtest.h>

#include <string>

#include "Pavimo60/company/Company.h"
#include "Pavimo60/dbwriter/tests/SyncDb.h"
#include "Pavimo60/namelists/ShipMethod.h"
#include "Pavimo60/namelists/tests/ListTestSupport.h"
#include "Pavimo60/session/DBInterface.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/pvErrors.h"
#include "Pavimo60/session/xmlBldr.h"
#include "platform/runtime/ClassFactory.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Dispatch.h"
#include "platform/xml/Xml.h"

namespace Pavimo60 {
namespace {

using platform::ComponentError;
using platform::Variant;
using testing::FirstError;

// The counts in the tests rest on these records. FedEx is the inactive one, so there are three in
// all and two active. UPS was created first but modified last, which lets a date filter show which
// of the two times it compares. The order here is not alphabetical, so an answer sorted by name
// can be told from one in import order.
const char* kThreeShipMethods =
    "<ShipMethodRet><ListID>80000001-1700000001</ListID><TimeCreated>2024-01-05T10:00:00</TimeCreated>"
    "<TimeModified>2024-02-01T09:30:00</TimeModified><EditSequence>1700000001</EditSequence>"
    "<Name>UPS</Name><IsActive>true</IsActive></ShipMethodRet>"
    "<ShipMethodRet><ListID>80000002-1700000002</ListID><TimeCreated>2024-01-06T10:00:00</TimeCreated>"
    "<TimeModified>2024-01-06T10:00:00</TimeModified><EditSequence>1700000002</EditSequence>"
    "<Name>FedEx</Name><IsActive>false</IsActive></ShipMethodRet>"
    "<ShipMethodRet><ListID>80000003-1700000003</ListID><TimeCreated>2024-01-07T10:00:00</TimeCreated>"
    "<TimeModified>2024-01-07T10:00:00</TimeModified><EditSequence>1700000003</EditSequence>"
    "<Name>Courier</Name><IsActive>true</IsActive></ShipMethodRet>";

class ShipMethodsTest : public testing::SessionTest {
 protected:
  // The records are imported before Connect, and master_ is taken after it from the current
  // session's company. Tests that only read usually make a collection of their own with Create.
  void SetUp() override {
    SessionTest::SetUp();
    Import("ShipMethodQueryRs", kThreeShipMethods);
    Connect();
    master_ = SessionState::Current().Company->ShipMethods();
  }
  // The company's own collection. Add and Commit work here, while a collection from
  // ShipMethods::Create refuses both with kMasterOnly.
  std::shared_ptr<ShipMethods> master_;
};

TEST_F(ShipMethodsTest, GetAllReadsEveryRecordIntoCleanMembers) {
  auto list = ShipMethods::Create();
  ASSERT_EQ(list->GetAll(), 3);
  // The key lookup ignores letter case, so "fedex" finds FedEx and the name comes back as
  // QuickBooks spells it.
  auto fedex = list->ShipMethodAt(Variant("fedex"));
  EXPECT_EQ(fedex->Name(), "FedEx");
  EXPECT_EQ(fedex->ListID(), "80000002-1700000002");
  EXPECT_EQ(fedex->EditSequence(), "1700000002");
  EXPECT_FALSE(fedex->IsActive());
  EXPECT_EQ(fedex->TimeCreated().Parts().day, 6);
  EXPECT_EQ(fedex->ObjectState(), voObjectStateClean);
  EXPECT_EQ(list->ShipMethodAt(Variant(1))->Name(), "Courier");  // QuickBooks answers by name
  EXPECT_NE(list->Builder().RequestText().find("<ActiveStatus>All</ActiveStatus>"), std::string::npos);

  // A name that reads as a number is still a name.
  master_->Add("2024");
  // A string is looked up as a key even if it consists of digits, while a number is a position, as
  // in the lookup of 1 above. The number 2 is therefore not found here, although a member called
  // 2024 is.
  EXPECT_EQ(master_->ShipMethodAt(Variant("2024"))->Name(), "2024");
  EXPECT_TRUE(master_->ItemExists(Variant("2024")));
  EXPECT_FALSE(master_->ItemExists(Variant(2)));

  // GetActive replaces the members by the active ones; MaxReturned limits.
  EXPECT_EQ(list->GetActive(), 2);
  EXPECT_FALSE(list->ItemExists(Variant("FedEx")));
  // The limit counts for this query only and goes into the request as MaxReturned, ahead of
  // ActiveStatus.
  EXPECT_EQ(list->GetAll(1), 1);
  EXPECT_NE(list->Builder().RequestText().find("<MaxReturned>1</MaxReturned><ActiveStatus>All"),
            std::string::npos);
}

TEST_F(ShipMethodsTest, AQueryRefusedLeavesTheStatusInErrorsAndRaisesNothing) {
  auto list = ShipMethods::Create();
  list->GetAll();
  StatusAtNextRequest(3250, "This feature is not enabled or not available in this version of QuickBooks.");
  EXPECT_EQ(list->GetAll(), 0);  // emptied before the query
  ASSERT_EQ(list->Errors()->Count(), 1);
  EXPECT_EQ(FirstError(*list->Errors()), 3250);
  // The error concerns the query as a whole and no single field, so Field is empty.
  EXPECT_EQ(list->Errors()->Item(std::size_t(1))->Field(), "");
}

// GetAll and GetActive empty the members before they query, so a refused
// query or one into the database leaves the collection empty; a loaded
// answer fills it again.
TEST_F(ShipMethodsTest, GetAllAndGetActiveEmptyTheMembersFirst) {
  std::string db = (platform::testing::TestDir() / "sync.mdb").string();
  writertest::CreateSyncFile(db);
  // In overwrite mode each load replaces the rows of the table, which the count at the end of the
  // test relies on.
  qb_->SetDatabaseMode(voDatabaseModeOverwrite);
  // The first pass runs GetAll and the second GetActive, so both are held to the same rules.
  for (bool active : {false, true}) {
    auto list = ShipMethods::Create();
    ASSERT_EQ(list->GetAll(), 3);
    // An empty path loads the answer into members, and a path sends it to the database and leaves
    // the members empty. The leading 0 sets no limit on the number of records.
    auto query = [&](const std::string& path) { return active ? list->GetActive(0, path) : list->GetAll(0, path); };
    StatusAtNextRequest(3260);
    EXPECT_EQ(query({}), 0) << active;
    EXPECT_EQ(FirstError(*list->Errors()), 3260);
    // The collection is filled again first. Otherwise the zero expected from the database query
    // could be left over from the refused one.
    ASSERT_EQ(list->GetAll(), 3);
    EXPECT_EQ(query(db), 0) << active;
    // The 3260 of the refused query is gone by now: Errors does not gather up the errors of
    // earlier queries.
    EXPECT_EQ(list->Errors()->Count(), 0);
    EXPECT_FALSE(list->ItemExists(Variant("FedEx")));
    EXPECT_EQ(query({}), active ? 2 : 3);  // a loaded answer fills them
  }
  auto conn = writertest::OpenFile(db);
  // The first pass wrote three rows and the second, with GetActive, wrote two. A count of two
  // shows that the second load replaced the first and was not added to it.
  EXPECT_EQ(writertest::Count(*conn, "shipmethod"), 2);  // the last load, active ones
}

// A reply the commit cannot match to what it sent fails the commit, in and
// out of error mode, and the member it did not answer stays New.
TEST_F(ShipMethodsTest, AnUnmatchedCommitReplyFailsTheCommit) {
  auto first = master_->Add("Barge");
  auto second = master_->Add("Drone");
  // The fault gives one reply the request ID 7, which belongs to no member sent. It strikes the
  // first reply, the one for Barge, so Drone is still answered normally.
  QbSim::Fault f;
  f.kind = QbSim::Fault::Kind::RequestId;
  f.statusMessage = "7";
  QbSim::SetFaultPlan(path_, {f});
  try {
    master_->Commit();
    FAIL() << "an unmatched reply passed";
  } catch (const ComponentError& e) {
    EXPECT_EQ(e.Number, err::kCommitErrors);
    EXPECT_EQ(e.Source, "ShipMethod");
  }
  auto& errs = *master_->Errors();
  // One mismatch gives two errors: the first names the ID that could not be matched, 7, and the
  // second names the member left without an answer, Barge.
  ASSERT_EQ(errs.Count(), 2);
  EXPECT_EQ(errs.Item(std::size_t(1))->Number(), err::kCommitFailed);
  EXPECT_EQ(errs.Item(std::size_t(1))->Field(), "7");
  EXPECT_EQ(errs.Item(std::size_t(2))->Field(), "Barge");
  EXPECT_EQ(first->ObjectState(), voObjectStateNew);
  EXPECT_EQ(second->ObjectState(), voObjectStateClean);

  // Sent again (QuickBooks holds it now under the name), without error mode
  // the count comes back and nothing raises.
  qb_->SetErrorMode(false);
  // The fault plan is set again so that this commit's reply also comes back as 7. With Drone
  // removed, Barge is the only member to send, and the result 2 is again the unmatched reply plus
  // the unanswered member.
  QbSim::SetFaultPlan(path_, {f});
  master_->Remove(Variant("Drone"));
  EXPECT_EQ(master_->Commit(), 2);
  EXPECT_EQ(first->ObjectState(), voObjectStateNew);
}

TEST_F(ShipMethodsTest, SingleLookupsAskQuickBooksOnlyForWhatIsNotHeld) {
  auto list = ShipMethods::Create();
  list->GetAll();
  // With a failure waiting for the next request, the two lookups below can only succeed if they
  // are answered from the members. The name is also found in another letter case.
  FailNextRequest();
  EXPECT_EQ(list->GetByFullName("ups")->Name(), "UPS");  // held: nothing sent
  EXPECT_EQ(list->GetByListID("80000003-1700000003")->Name(), "Courier");
  QbSim::ClearFaultPlan(path_);
  // ListIDs match exactly: another letter case is asked for, and not found.
  EXPECT_EQ(list->GetByListID("80000003-1700000003"), list->Member(Variant("Courier")));
  EXPECT_EQ(list->GetByListID("80000003-170000000A"), nullptr);
  // An empty name finds nothing and comes back as null, not as an error.
  EXPECT_EQ(list->GetByFullName(""), nullptr);

  auto fresh = ShipMethods::Create();
  // QuickBooks answers a name it does not know with a warning status, which
  // the collection keeps; nothing is added and nothing raised.
  EXPECT_EQ(fresh->GetByFullName("Pigeon"), nullptr);
  EXPECT_EQ(fresh->Count(), 0);
  // A record that had to be fetched joins the collection, so the count goes from 0 to 1.
  auto found = fresh->GetByFullName("FedEx");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->ListID(), "80000002-1700000002");
  EXPECT_EQ(fresh->Count(), 1);
}

TEST_F(ShipMethodsTest, FilteredQueriesAskForInactiveRecordsToo) {
  auto list = ShipMethods::Create();
  // Courier and FedEx lie between C and G, and UPS does not. FedEx is inactive and would be
  // missing if the request did not ask for ActiveStatus All.
  EXPECT_EQ(list->GetByNameRange("C", "G", 10), 2);  // Courier, FedEx (inactive)
  std::string rq = list->Builder().RequestText();
  EXPECT_NE(rq.find("<ShipMethodQueryRq><MaxReturned>10</MaxReturned><ActiveStatus>All</ActiveStatus>"
                    "<NameRangeFilter><FromName>C</FromName><ToName>G</ToName></NameRangeFilter>"),
            std::string::npos)
      << rq;
  // Of the three names only FedEx contains "ed".
  EXPECT_EQ(list->GetByNameMatch("ed", qbMatchContains), 1);
  EXPECT_NE(list->Builder().RequestText().find("<MatchCriterion>Contains</MatchCriterion><Name>ed</Name>"),
            std::string::npos);
  // The span is compared with the time of modification. UPS was created on 5 January, before the
  // span, but modified on 1 February, so it counts and the answer is three.
  EXPECT_EQ(list->GetByDateSpan(platform::OleDate::FromParts(2024, 1, 6),
                                platform::OleDate::FromParts(2024, 12, 31)),
            3);
}

// A commit of three New members: one QuickBooks refuses with 3100 (the name
// is in use), one is invalid and never sent, one is added.
TEST_F(ShipMethodsTest, CommitMatchesEachAnswerToItsMember) {
  auto taken = master_->Add("UPS");
  // One character over the limit of 31, so it fails validation and never becomes a request.
  auto invalid = master_->Add(std::string(32, 'x'));
  auto fresh = master_->Add("Pigeon Post", false);
  try {
    master_->Commit();
    FAIL() << "a commit that left errors raises in error mode";
  } catch (const ComponentError& e) {
    EXPECT_EQ(e.Number, err::kCommitErrors);
    EXPECT_EQ(e.Source, "ShipMethod");
  }
  auto& errs = *master_->Errors();
  // The collection gets one summary error for each failed member, with the member's name in Field.
  // Members that fail validation come before those QuickBooks refused, so the long name is listed
  // first although UPS was added before it.
  ASSERT_EQ(errs.Count(), 2);
  EXPECT_EQ(errs.Item(std::size_t(1))->Number(), err::kValidateFailed);
  EXPECT_EQ(errs.Item(std::size_t(1))->Field(), std::string(32, 'x'));
  EXPECT_EQ(errs.Item(std::size_t(2))->Number(), err::kCommitFailed);
  EXPECT_EQ(errs.Item(std::size_t(2))->Field(), "UPS");
  // The precise reason is on the member itself: the status 3100 is turned into kNameExists and
  // tied to the field Name.
  EXPECT_EQ(FirstError(*taken->Errors()), err::kNameExists);
  EXPECT_EQ(taken->Errors()->Item(std::size_t(1))->Field(), "Name");
  // A refused member stays New, so the next Commit sends it again.
  EXPECT_EQ(taken->ObjectState(), voObjectStateNew);
  EXPECT_EQ(FirstError(*invalid->Errors()), err::kNameTooLong);
  EXPECT_EQ(fresh->ObjectState(), voObjectStateClean);
  // The accepted member takes over the ListID QuickBooks gave it and becomes Clean, which keeps
  // later commits from adding it twice.
  EXPECT_FALSE(fresh->ListID().empty());
  EXPECT_FALSE(fresh->IsActive());

  // Without error mode the count comes back; the refused member goes again.
  qb_->SetErrorMode(false);
  // Marked Clean by hand so that Commit passes over it. Only UPS is left to fail, and the returned
  // count of errors is 1.
  invalid->SetObjectState(voObjectStateClean);
  EXPECT_EQ(master_->Commit(), 1);
  EXPECT_EQ(FirstError(*taken->Errors()), err::kNameExists);
  auto check = ShipMethods::Create();
  // Three imported records plus Pigeon Post. Neither failed member reached the list.
  EXPECT_EQ(check->GetAll(), 4);
}

TEST_F(ShipMethodsTest, AnswersAreMatchedByTheirAttributesWhateverTheirForm) {
  // The using declaration makes ProcessCommitResponse callable from the test, so replies can be
  // handed in directly in forms the simulator need not produce.
  struct Exposed : ShipMethods {
    using ListCollection::ProcessCommitResponse;
  };
  auto list = std::make_shared<Exposed>();
  // Add is refused on a collection that is not the master, and this one was made outside the
  // company.
  list->SetIsMaster(true);
  list->Add("First");
  auto second = list->Add("Second");
  // Reordered, apostrophe-quoted attributes and a quote inside the message.
  pugi::xml_document doc;
  ASSERT_TRUE(platform::xml::Parse(
                  doc, "<ShipMethodAddRs statusSeverity='Error' statusMessage='QuickBooks error "
                       "message: The name \"Second\" is in use' statusCode='3100' requestID='2'/>")
                  .ok);
  list->ProcessCommitResponse(doc.document_element());
  EXPECT_EQ(FirstError(*second->Errors()), err::kNameExists);
  EXPECT_EQ(list->Errors()->Item(std::size_t(1))->Field(), "Second");

  ASSERT_TRUE(platform::xml::Parse(doc, "<ShipMethodAddRs requestID='1' statusCode='3170' "
                                        "statusMessage='QuickBooks error message: Locked by \"Ann\"'/>")
                  .ok);
  // Status 3170 is not turned into an error tied to a field, as 3100 is. It is reported under
  // "QuickBooks: ", and the description is the message without its lead-in "QuickBooks error
  // message: ".
  list->ProcessCommitResponse(doc.document_element());
  auto first = list->ShipMethodAt(Variant(1));
  EXPECT_EQ(first->Errors()->Item(std::size_t(1))->Field(), "QuickBooks: ");
  EXPECT_EQ(first->Errors()->Item(std::size_t(1))->Description(), "Locked by \"Ann\"");
}

TEST_F(ShipMethodsTest, CommitStartsFromAClearStatusAndSendsNothingForCleanMembers) {
  StatusAtNextRequest(3250);
  master_->GetAll();  // leaves an error status on the collection's builder
  EXPECT_EQ(master_->Builder().ErrNumber(), 3250);
  EXPECT_EQ(master_->GetAll(), 3);
  // If Commit sent anything for the three Clean members, this failure would show. The result 0
  // means that no request went out.
  FailNextRequest();
  EXPECT_EQ(master_->Commit(), 0);  // nothing to send, nothing raised
  QbSim::ClearFaultPlan(path_);

  StatusAtNextRequest(3250);
  master_->GetAll();
  // The refused query has emptied the members and left 3250 behind. Commit must not take that old
  // status for a failure of its own, so it returns 0 even in error mode.
  EXPECT_NO_THROW(EXPECT_EQ(master_->Commit(), 0));
}

TEST_F(ShipMethodsTest, CommitRefusals) {
  auto own = ShipMethods::Create();
  // The unary plus turns each lambda into a plain function pointer. Two lambdas have different
  // types, and the braced list needs a single one.
  for (auto call : {+[](ShipMethods& c) { c.Add("X"); }, +[](ShipMethods& c) { c.Commit(); }}) {
    try {
      call(*own);
      FAIL();
    } catch (const ComponentError& e) {
      EXPECT_EQ(e.Number, err::kMasterOnly);
      EXPECT_EQ(e.Description, msg::kMasterOnly);
    }
  }
  // A member of another collection is not sent.
  master_->GetAll();
  // The stranger was made on its own and never added to master_. Commit counts that as one error
  // and puts the class name in Field. Error mode is off, so the count is returned and nothing is
  // raised.
  auto stranger = ShipMethod::Create();
  stranger->SetName("Stranger");
  qb_->SetErrorMode(false);
  EXPECT_EQ(master_->Commit(stranger), 1);
  EXPECT_EQ(FirstError(*master_->Errors()), err::kNotMember);
  EXPECT_EQ(master_->Errors()->Item(std::size_t(1))->Field(), "ShipMethod");

  // A Dirty member cannot be modified: nothing is sent.
  master_->ShipMethodAt(Variant(1))->SetObjectState(voObjectStateDirty);
  master_->Add("New One");
  // The error caught below is kModifyNotAllowed and not the failed request, so the Dirty member
  // stops the commit before the New one is sent. It is raised although error mode was switched off
  // above.
  FailNextRequest();
  try {
    master_->Commit();
    FAIL();
  } catch (const ComponentError& e) {
    EXPECT_EQ(e.Number, err::kInternal);
    EXPECT_EQ(e.Source, "Pavimo: ShipMethod");
    EXPECT_EQ(e.Description, msg::kModifyNotAllowed);
  }
}

TEST_F(ShipMethodsTest, DeleteRemovesInQuickBooksAndOptionallyFromTheMembers) {
  master_->GetAll();
  // With false as the second argument the record is deleted in QuickBooks while the member stays
  // in the collection. Without that argument the member goes too, as Courier shows.
  EXPECT_EQ(master_->Delete("80000002-1700000002", false), 0);
  EXPECT_TRUE(master_->ItemExists(Variant("FedEx")));
  EXPECT_EQ(master_->Delete("80000003-1700000003"), 0);
  EXPECT_FALSE(master_->ItemExists(Variant("Courier")));
  EXPECT_EQ(ShipMethods::Create()->GetAll(), 1);
  try {
    // FedEx was already deleted in QuickBooks above, so this second attempt is refused. The member
    // is removed only after a successful delete and is therefore still held afterwards.
    master_->Delete("80000002-1700000002");
    FAIL() << "deleting a deleted record is refused";
  } catch (const ComponentError& e) {
    EXPECT_EQ(e.Number, err::kDeleteRefused);
    EXPECT_EQ(e.Source, "ShipMethod");
    EXPECT_FALSE(e.Description.empty());
  }
  EXPECT_TRUE(master_->ItemExists(Variant("FedEx")));
}

TEST(ShipMethod, StateMachineAndInsertOnlyFields) {
  auto m = ShipMethod::Create();
  EXPECT_TRUE(m->IsActive());
  EXPECT_EQ(m->ObjectState(), voObjectStateNew);
  EXPECT_EQ(m->Errors()->Count(), 0);
  EXPECT_EQ(m->Parent(), "");
  EXPECT_EQ(m->Children(), nullptr);
  m->SetName("Post");
  m->SetIsActive(false);
  // Setting fields on a New member leaves it New, so it can be changed freely until it is
  // committed or loaded.
  EXPECT_EQ(m->ObjectState(), voObjectStateNew);

  pugi::xml_document doc;
  ASSERT_TRUE(platform::xml::Parse(doc, "<ShipMethodRet><ListID>1</ListID><Name>Read</Name>"
                                        "<FutureField>x</FutureField><IsActive>1</IsActive>"
                                        "</ShipMethodRet>")
                  .ok);
  // Loading makes the member Clean and overwrites what was set before: Post becomes Read, and
  // IsActive goes from false to true, since 1 is read as true. The unknown element FutureField is
  // passed over.
  m->LoadFromDom(doc.document_element());
  EXPECT_EQ(m->ObjectState(), voObjectStateClean);
  EXPECT_EQ(m->Name(), "Read");
  EXPECT_TRUE(m->IsActive());
  EXPECT_EQ(m->EditSequence(), "");  // absent: kept
  for (auto set : {+[](ShipMethod& s) { s.SetName("Other"); },
                   +[](ShipMethod& s) { s.SetIsActive(false); }}) {
    try {
      set(*m);
      FAIL();
    } catch (const ComponentError& e) {
      EXPECT_EQ(e.Number, err::kFieldCannotBeModified);
      EXPECT_EQ(e.Source, "ShipMethod");
    }
  }
  // A refused setter changes neither the value nor the state.
  EXPECT_EQ(m->Name(), "Read");
  EXPECT_EQ(m->ObjectState(), voObjectStateClean);

  // A flag that is neither true nor false is an error and is not quietly read as false.
  ASSERT_TRUE(platform::xml::Parse(doc, "<ShipMethodRet><IsActive>maybe</IsActive></ShipMethodRet>").ok);
  EXPECT_THROW(m->LoadFromDom(doc.document_element()), ComponentError);
}

TEST(ShipMethod, Validation) {
  // The limit of 31 counts characters and not bytes. The accented letter takes two bytes in UTF-8,
  // so 30 letters plus that one are 31 characters in 32 bytes and pass, while 31 plus that one are
  // 32 characters and fail. The last row has no name but is Clean, and a Clean member is not
  // checked.
  struct Case {
    std::string name;
    voEnumObjectState state;
    bool valid;
    ErrNum error;
  } cases[] = {
      {"", voObjectStateNew, false, err::kNameNull},
      {std::string(31, 'a'), voObjectStateNew, true, 0},
      {std::string(31, 'a') + "\xc3\xa9", voObjectStateNew, false, err::kNameTooLong},
      {std::string(30, 'a') + "\xc3\xa9", voObjectStateNew, true, 0},  // 31 characters, 32 bytes
      {"", voObjectStateClean, true, 0},
  };
  for (const auto& c : cases) {
    auto m = ShipMethod::Create();
    // The name is set while the member is still New. After the state changes to Clean the setter
    // would raise.
    m->SetName(c.name);
    m->SetObjectState(c.state);
    EXPECT_EQ(m->Validate(), c.valid) << c.name;
    EXPECT_EQ(m->Errors()->Count(), c.valid ? 0 : 1) << c.name;
    if (!c.valid) {
      EXPECT_EQ(FirstError(*m->Errors()), c.error);
    }
  }
}

TEST_F(ShipMethodsTest, AddBodyAndEcho) {
  auto m = master_->Add("A & B", false);
  auto b = xmlBldr::Create();
  // The request ID is whatever the caller passes in. The ampersand is escaped, and the flag is
  // written as 0, where a sales rep writes true or false.
  b->InsertAddRq(*m, 4);
  EXPECT_EQ(b->GetXML().ToString(),
            "<ShipMethodAddRq requestID = \"4\"><ShipMethodAdd><Name>A &amp; B</Name>"
            "<IsActive>0</IsActive></ShipMethodAdd></ShipMethodAddRq>");
  b->Clear();
  // The same member written as a query answer. It was never committed, so its ListID and
  // EditSequence are empty and its times are written as None.
  b->InsertQueryRs(*m, 1);
  EXPECT_EQ(b->GetXML().ToString(),
            "<ShipMethodQueryRs requestID = \"1\"><ShipMethodRet><ListID></ListID>"
            "<TimeCreated>None</TimeCreated><TimeModified>None</TimeModified>"
            "<EditSequence></EditSequence><Name>A &amp; B</Name><IsActive>0</IsActive>"
            "</ShipMethodRet></ShipMethodQueryRs>");
  m->SetUserData(Variant("tag"));
  b->Clear();
  b->InsertQueryRs(*m, 1);
  EXPECT_NE(b->GetXML().ToString().find("<UserData>tag</UserData>"), std::string::npos);
  // User data that is an object has no text form to write, so the element is left out altogether.
  m->SetUserData(Variant(std::shared_ptr<platform::Object>(ShipMethod::Create())));
  b->Clear();
  b->InsertQueryRs(*m, 1);
  EXPECT_EQ(b->GetXML().ToString().find("UserData"), std::string::npos);
}

// What the database writer was handed.
class RecordingWriter : public DatabaseWriter {
 public:
  // Keeps plain copies of the name, the number of child records and the other arguments, so a test
  // can look at them after the query has returned.
  void GenMakeDBRecs(pugi::xml_node response, const std::string& databasePath,
                     const std::string& tableName, platform::OleDate& startDate) override {
    element = response.name();
    records = int(platform::xml::ChildElements(response).size());
    path = databasePath;
    table = tableName;
    date = startDate;
    ++calls;
  }
  void InitDynamicRefresh() override {}
  void ProcessDynamicRefresh() override {}
  std::string element, path, table;
  int records = 0, calls = 0;
  // Starts at a value other than zero, so the zero the test expects later can only come from the
  // call.
  platform::OleDate date{1.0};
};

class HandOverTest : public ShipMethodsTest {
 protected:
  void SetUp() override {
    ShipMethodsTest::SetUp();
    // With no writer installed RequireDatabaseWriter raises and previous_ stays null. TearDown
    // then puts back exactly what was found, which matters because the installed writer is shared
    // beyond this test.
    try {
      previous_ = RequireDatabaseWriter();
    } catch (const ComponentError&) {
    }
    writer_ = std::make_shared<RecordingWriter>();
    InstallDatabaseWriter(writer_);
  }
  void TearDown() override { InstallDatabaseWriter(previous_); }
  std::shared_ptr<DatabaseWriter> previous_;
  std::shared_ptr<RecordingWriter> writer_;
};

TEST_F(HandOverTest, ByNameQueriesHandTheResponseToTheWriter) {
  // Made by class name, as the loader makes it.
  auto list = std::dynamic_pointer_cast<ShipMethods>(
      platform::ClassFactory::Instance().Create("Pavimo60.ShipMethods"));
  ASSERT_NE(list, nullptr);
  Variant target{std::shared_ptr<platform::Object>(list)};
  using platform::DispatchArgs;
  // The method is found in any letter case. Naming sMDBPath lets the call leave out the limit that
  // comes before it, and with a path the result is 0 and no members are kept.
  auto r = platform::CallByName(target, "getall", DispatchArgs({}, {{"sMDBPath", Variant("ADOCON")}}));
  EXPECT_EQ(r.ToLong(), 0);
  EXPECT_EQ(list->Count(), 0);
  EXPECT_EQ(writer_->element, "ShipMethodQueryRs");
  EXPECT_EQ(writer_->records, 3);
  EXPECT_EQ(writer_->path, "ADOCON");
  EXPECT_EQ(writer_->table, "ShipMethod");
  EXPECT_EQ(writer_->date.Value(), 0);

  r = platform::CallByName(target, "GetByDateSpan",
                           DispatchArgs({Variant(platform::OleDate::FromParts(2024, 1, 7))},
                                        {{"sMDBPath", Variant("/db/sync.mdb")}}));
  EXPECT_EQ(writer_->records, 2);  // UPS and Courier changed since; no upper bound
  EXPECT_EQ(writer_->path, "/db/sync.mdb");
  // Only Courier lies between A and D.
  platform::CallByName(target, "GetByNameRange",
                       DispatchArgs({Variant("A"), Variant("D")}, {{"sMDBPath", Variant("x.mdb")}}));
  EXPECT_EQ(writer_->records, 1);
  // Here the path is given by position, as the second argument. The record goes to the writer, so
  // there is no object to return. This is the fourth hand-over.
  auto none = platform::CallByName(target, "GetByListID",
                                   DispatchArgs({Variant("80000001-1700000001"), Variant("x.mdb")}));
  EXPECT_EQ(writer_->records, 1);
  EXPECT_EQ(writer_->calls, 4);
  EXPECT_FALSE(none.IsObject());
  EXPECT_EQ(list->Count(), 0);

  // Without a path the by-name call loads members.
  EXPECT_EQ(platform::CallByName(target, "GetAll").ToLong(), 3);
  EXPECT_THROW(platform::CallByName(target, "GetEverything"), ComponentError);
}

TEST_F(HandOverTest, ARefusedQueryHandsNothingOver) {
  StatusAtNextRequest(3260);
  EXPECT_EQ(ShipMethods::Create()->GetAll(0, "x.mdb"), 0);
  // The refusal is seen before the hand-over, so the writer is not called even with an empty
  // answer.
  EXPECT_EQ(writer_->calls, 0);
}

// Through the real writer into a sync database made from the templates.
TEST_F(ShipMethodsTest, GetAllWithADatabasePathFillsTheShipMethodTable) {
  std::string db = (platform::testing::TestDir() / "sync.mdb").string();
  writertest::CreateSyncFile(db);
  qb_->SetDatabaseMode(voDatabaseModeOverwrite);
  auto list = ShipMethods::Create();
  // The result counts members, not rows written. The three rows are checked in the table itself.
  EXPECT_EQ(list->GetAll(0, db), 0);
  EXPECT_EQ(list->Count(), 0);
  EXPECT_EQ(list->Errors()->Count(), 0);
  auto conn = writertest::OpenFile(db);
  EXPECT_EQ(writertest::Count(*conn, "shipmethod"), 3);
  EXPECT_EQ(writertest::Scalar(*conn, "SELECT Name FROM shipmethod WHERE ListID = ?",
                               {Variant("80000002-1700000002")}),
            "FedEx");

  // A refresh by date span replaces the changed record, adds none twice.
  qb_->SetDatabaseMode(voDatabaseModeUpdate);
  master_->Add("Pigeon Post");
  master_->Commit();
  // The simulated clock stands in November 2023.
  EXPECT_EQ(list->GetByDateSpan(platform::OleDate::FromParts(2023, 11, 1), {}, 0, db), 0);
  EXPECT_EQ(writertest::Count(*conn, "shipmethod"), 4);
}

}  // namespace
}  // namespace Pavimo60
