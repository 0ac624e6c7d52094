// List references: their fields and the rename rule, the two writers, the
// children collection, and resolution through the Company's Lists against
// the simulated QuickBooks (by FullName through a query, by ListID).
#include <gtest/gtest.h>

#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/tests/ObjModelTestSupport.h"

namespace Pavimo60 {
namespace {

using objmodeltest::AccountEntry;
using objmodeltest::AccountList;
using platform::ComponentError;
using platform::Variant;

// The ListID that the imported account response gives to Checking; the two must stay in step.
constexpr const char* kCheckingID = "80000020-1209525941";

// The name is set before the ListID because a changed name clears the ListID; the other way round,
// the ListID passed in would be lost.
std::shared_ptr<pvListObjectRef> Ref(const std::string& fullName, const std::string& listId,
                                     voEnumListType type = voListAccounts) {
  auto r = pvListObjectRef::Create();
  r->SetFullName(fullName);
  r->SetListID(listId);
  r->SetListType(type);
  return r;
}

void SetVersion(int major) {
  SessionState::Current().SessionQBXMLVersionNumber = platform::Currency::FromInt(major);
}

// Each call gets a fresh builder, so the text holds nothing but what the given function wrote.
std::string Written(const std::function<void(xmlBldr&)>& write) {
  auto b = xmlBldr::Create();
  write(*b);
  return b->GetXML().ToString();
}

TEST(pvListObjectRef, ANewFullNameDropsTheOldListID) {
  auto r = Ref("Checking", kCheckingID);
  r->SetFullName("CHECKING");  // the same entry in other letters
  EXPECT_EQ(r->ListID(), kCheckingID);
  r->SetFullName("Savings");
  EXPECT_EQ(r->ListID(), "");
  // So the writer that prefers the ListID now names the new entry.
  std::string tag = "AccountRef";
  EXPECT_EQ(Written([&](xmlBldr& b) { r->WriteXml(b, tag); }),
            "<AccountRef><FullName>Savings</FullName></AccountRef>");

  // Clearing the name is a change too: going from "Savings" to an empty name also drops X-1.
  r->SetListID("X-1");
  r->SetFullName("");
  EXPECT_EQ(r->ListID(), "");
}

// Reading an element replaces the name and the ListID but leaves the list type, which the XML does
// not carry.
TEST(pvListObjectRef, FromDomReadsListIDAndFullNameOnly) {
  pugi::xml_document d;
  platform::xml::Parse(d,
                       "<AccountRef><ListID>1-A</ListID><FullName>Bank:Main</FullName>"
                       "<Other>x</Other></AccountRef><R2><FullName>Bank:Other</FullName></R2>");
  auto r = pvListObjectRef::Create();
  r->SetListType(voListAccounts);
  r->FromDom(d.first_child());
  // A changed name clears the ListID, yet the one read from the same element has to survive.
  EXPECT_EQ(r->ListID(), "1-A");
  EXPECT_EQ(r->FullName(), "Bank:Main");
  EXPECT_EQ(r->List(), voListAccounts);
  // A ref element that names another entry without its ListID does not keep the old one.
  r->FromDom(d.first_child().next_sibling());
  EXPECT_EQ(r->FullName(), "Bank:Other");
  EXPECT_EQ(r->ListID(), "");
}

// With both fields filled, WriteXml writes the ListID and WriteListRef the FullName. An empty tag
// asks WriteXml for the default of the list type, which it also stores in the caller's string.
TEST(pvListObjectRef, TheTwoWritersPreferOppositeForms) {
  SetVersion(7);
  auto both = Ref("Checking", kCheckingID);
  auto empty = Ref("", "");
  std::string tag;
  EXPECT_EQ(Written([&](xmlBldr& b) { both->WriteXml(b, tag); }),
            "<AccountRef><ListID>80000020-1209525941</ListID></AccountRef>");
  EXPECT_EQ(tag, "AccountRef");  // the default tag is handed back
  EXPECT_EQ(Written([&](xmlBldr& b) {
              modQBObjLib::WriteListRef(*both, b, "ExpenseAccountRef", false, {});
            }),
            "<ExpenseAccountRef><FullName>Checking</FullName></ExpenseAccountRef>");
  std::string tag2 = "AccountRef";
  EXPECT_EQ(Written([&](xmlBldr& b) {
              empty->WriteXml(b, tag2);
              modQBObjLib::WriteListRef(*empty, b, "ClassRef", false, {});
            }),
            "");
  // The true asks for the element even when the reference is empty; with false, nothing is
  // written.
  EXPECT_EQ(Written([&](xmlBldr& b) { modQBObjLib::WriteListRef(*empty, b, "ClassRef", true, {}); }),
            "<ClassRef><FullName></FullName></ClassRef>");
  // Escaped, and gated on the whole session version.
  auto amp = Ref("A&B", "");
  EXPECT_EQ(Written([&](xmlBldr& b) {
              modQBObjLib::WriteListRef(*amp, b, "ClassRef", false, platform::Currency::FromInt(8));
            }),
            "");
  // The last argument is the lowest session version for the element. At 7 the reference asking for
  // 8 was left out without an error; at 8 it is written.
  SetVersion(8);
  EXPECT_EQ(Written([&](xmlBldr& b) {
              modQBObjLib::WriteListRef(*amp, b, "ClassRef", false, platform::Currency::FromInt(8));
            }),
            "<ClassRef><FullName>A&amp;B</FullName></ClassRef>");
}

// The empty tag forces a lookup of the default for the list type, and price levels have none. The
// error comes although the reference itself is empty.
TEST(pvListObjectRef, ListTypesWithoutATableRowAreRefused) {
  auto r = Ref("", "", voListPriceLevels);
  std::string tag;
  try {
    xmlBldr b;
    r->WriteXml(b, tag);
    FAIL();
  } catch (const ComponentError& e) {
    EXPECT_EQ(e.Number, err::kInternal);
    EXPECT_EQ(e.Source, "Pavimo: TypeCodes");
    EXPECT_EQ(e.Description, "Unknown Code");
  }
}

TEST(pvListObjectRef, UserDataHoldsValuesAndDoesNotKeepObjectsAlive) {
  auto r = pvListObjectRef::Create();
  r->SetUserData(Variant(42));
  EXPECT_EQ(r->UserData().ToLong(), 42);
  auto o = std::make_shared<platform::Object>();
  r->SetUserData(Variant(o));
  EXPECT_EQ(r->UserData().ToObject(), o);
  // This releases the last strong reference, since the one returned in the check above was
  // temporary. The user data then reads as null, so a caller who stores an object there has to
  // keep it alive.
  o.reset();
  EXPECT_EQ(r->UserData().ToObject(), nullptr);
}

// Entries are reached by name or by a position counted from 1. A name differing only in case is a
// duplicate and is refused.
TEST(pvListObjectRefs, KeysByFullNameWithoutRegardToCase) {
  auto refs = pvListObjectRefs::Create();
  auto a = refs->Add("Bank:Main", voListAccounts, "1-A");
  EXPECT_EQ(a->ListID(), "1-A");  // FullName first, so the ListID given stays
  refs->Add("Bank:Other", voListAccounts);
  EXPECT_EQ(refs->Count(), 2);
  EXPECT_EQ(refs->Item(Variant("bank:main")), a);
  EXPECT_EQ(refs->Item(Variant(2))->FullName(), "Bank:Other");
  EXPECT_TRUE(refs->ItemExists(Variant("BANK:OTHER")));
  EXPECT_FALSE(refs->ItemExists(Variant("Nope")));
  EXPECT_FALSE(refs->ItemExists(Variant(3)));
  EXPECT_THROW(refs->Add("BANK:MAIN", voListAccounts), ComponentError);
  EXPECT_EQ(refs->Count(), 2);
  // Removing the first entry moves the second up, so position 1 now means Bank:Other.
  refs->Remove(Variant(1));
  EXPECT_EQ(refs->Item(Variant(1))->FullName(), "Bank:Other");
  EXPECT_THROW(refs->Item(Variant("Bank:Main")), ComponentError);
}

// Resolution needs the thread's Company and the collection of the list type.
TEST(pvListObjectRefResolve, WithoutACompanyOrCollectionResolutionFails) {
  auto r = Ref("Checking", "");
  try {
    r->Object();
    FAIL();
  } catch (const ComponentError& e) {
    EXPECT_EQ(e.Number, platform::vb::kObjectVariableNotSet);
  }
  // With a Company present the failure changes: the error is now about the missing collection, not
  // the missing object.
  SessionState::Current().Company = Company::Create();
  // Bills have a list-type row but no collection in the Company's Lists.
  auto bill = Ref("B-1", "", voListBills);
  try {
    modQBObjLib::ResolveListRef(*bill);
    FAIL();
  } catch (const ComponentError& e) {
    EXPECT_EQ(e.Number, platform::vb::kInvalidProcedureCall);
  }
}

// Gives each test a simulated company file with the fixture's accounts, a connection to it and an
// empty AccountList in place of the company's own. Because the list is new for each test, its
// query count starts at 0 and shows when QuickBooks was asked.
class Resolution : public ::testing::Test {
 protected:
  void SetUp() override {
    auto path = objmodeltest::OpenCompany();
    QbSim::ImportResponse(path, objmodeltest::ReadFile(platform::testing::FixturesDir() /
                                                       "account_query_rs.xml"));
    // The connection comes before the list is exchanged, because the Lists collection used below
    // is reached through the connected Company.
    PavimoGlobals::QBConnect("", "Kelvaro Test", qbEnumFileOpenMode::DontCare);
    accounts = std::make_shared<AccountList>();
    // The test's list stands in for the company's own accounts.
    PavimoGlobals::Company()->Lists()->Remove("Account");
    // The old list had to be removed first, since AddObject refuses a key already in use.
    PavimoGlobals::Company()->Lists()->AddObject(accounts, "Account");
  }
  std::shared_ptr<AccountList> accounts;
};

// The list's members are tried first and QuickBooks second. The entry found by the query joins the
// list and its ListID is copied into the reference, so the second resolution leaves the count at
// 1.
TEST_F(Resolution, ByFullNameThroughAQueryFillsTheListID) {
  auto r = Ref("Checking", "");
  auto found = modQBObjLib::ResolveListRef(*r);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->ListID(), kCheckingID);
  EXPECT_EQ(r->ListID(), kCheckingID);
  EXPECT_EQ(accounts->queries, 1);
  // Now a member: found again without asking QuickBooks.
  EXPECT_EQ(modQBObjLib::ResolveListRef(*r), found);
  EXPECT_EQ(accounts->queries, 1);
}

TEST_F(Resolution, ByListIDAloneOnlyThroughTheModule) {
  auto r = Ref("", kCheckingID);
  // An empty FullName gives null without an error or a query, while ResolveListRef goes on to try
  // the ListID.
  EXPECT_EQ(r->Object(), nullptr);  // Object goes by FullName only
  EXPECT_EQ(accounts->queries, 0);
  auto found = modQBObjLib::ResolveListRef(*r);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->FullName(), "Checking");
  EXPECT_TRUE(modQBObjLib::ListRefIsValid(*r));
}

TEST_F(Resolution, ObjectIsKeptUntilTheReferenceChanges) {
  auto r = Ref("Accounts Receivable UPDATED", "");
  auto first = r->Object();
  ASSERT_TRUE(first);
  EXPECT_EQ(r->Object(), first);
  EXPECT_EQ(accounts->queries, 1);
  // The new name has to discard the object kept for the old one; otherwise the next call would
  // still return the receivables account.
  r->SetFullName("Checking");
  auto second = r->Object();
  ASSERT_TRUE(second);
  EXPECT_EQ(second->ListID(), kCheckingID);
}

// The member's ListID, LOCAL-1, differs from the reference's, yet the name matches in spite of its
// case. No query is made, so a local member wins over what QuickBooks holds under that ListID.
TEST_F(Resolution, AMemberIsTakenByFullNameWhateverTheListID) {
  auto e = std::make_shared<AccountEntry>();
  e->listId_ = "LOCAL-1";
  e->fullName_ = e->name_ = "Checking";
  accounts->Add(e);
  auto r = Ref("checking", kCheckingID);
  EXPECT_EQ(modQBObjLib::ResolveListRef(*r), e);
  EXPECT_EQ(accounts->queries, 0);
}

// An empty reference counts as valid and asks nothing. The unknown name and the unknown ListID
// cost one query each, which makes the 2 at the end; both answer false without raising.
TEST_F(Resolution, ValidityOfEmptyAndUnknownReferences) {
  auto empty = Ref("", "");
  EXPECT_TRUE(modQBObjLib::ListRefIsValid(*empty));
  auto unknown = Ref("No Such Account", "");
  EXPECT_FALSE(modQBObjLib::ListRefIsValid(*unknown));
  EXPECT_EQ(unknown->ListID(), "");
  auto badId = Ref("", "80000099-0000000000");
  EXPECT_FALSE(modQBObjLib::ListRefResolves(*badId));
  EXPECT_EQ(accounts->queries, 2);
}

TEST_F(Resolution, ParentsAndChildLinks) {
  auto child = std::make_shared<AccountEntry>();
  child->name_ = "Petty";
  child->fullName_ = "Checking:Petty";
  child->parent_ = "Checking";
  auto orphan = std::make_shared<AccountEntry>();
  orphan->fullName_ = orphan->name_ = "Lost:Child";
  orphan->parent_ = "Lost";

  // Besides returning the parent, this query makes Checking a member of the list, which
  // LinkChildren needs below to find it.
  EXPECT_EQ(modQBObjLib::ResolveParent(*child, voListAccounts)->ListID(), kCheckingID);
  EXPECT_EQ(child->errors_->Count(), 0);
  // A parent that cannot be found is not raised: the result is null and the error is recorded on
  // the child itself.
  EXPECT_EQ(modQBObjLib::ResolveParent(*orphan, voListAccounts), nullptr);
  ASSERT_EQ(orphan->errors_->Count(), 1);
  EXPECT_EQ(orphan->errors_->Item(std::size_t(1))->Number(), err::kInvalidParent);
  EXPECT_EQ(orphan->errors_->Item(std::size_t(1))->Field(), "Parent");

  accounts->Add(child);
  accounts->Add(orphan);
  // The orphan's parent is not in the list, and LinkChildren passes over it without an error.
  modQBObjLib::LinkChildren(*accounts);
  auto parent = std::dynamic_pointer_cast<AccountEntry>(accounts->Item(Variant("Checking")));
  ASSERT_EQ(parent->children_->Count(), 1);
  auto link = parent->children_->Item(Variant(1));
  EXPECT_EQ(link->FullName(), "Checking:Petty");
  EXPECT_EQ(link->List(), voListAccounts);
  // The child was never given a ListID, so its link has none and identifies it by name.
  EXPECT_EQ(link->ListID(), "");
  // A second link of the same child is ignored by LinkChild, refused by LinkChildren.
  modQBObjLib::LinkChild(*accounts, *child);
  // LinkChild also ignores a child whose parent is not in the list.
  modQBObjLib::LinkChild(*accounts, *orphan);
  EXPECT_EQ(parent->children_->Count(), 1);
  // The first pass already put Checking:Petty among the parent's children, and that collection
  // refuses a second entry of the same name. LinkChildren is therefore to be run once on a freshly
  // filled list.
  EXPECT_THROW(modQBObjLib::LinkChildren(*accounts), ComponentError);
}

}  // namespace
}  // namespace Pavimo60
