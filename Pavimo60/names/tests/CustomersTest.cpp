// Customers and jobs on the record engine: the setter table, the bodies by
// edition and version, and the customer and entity collections against the
// simulated QuickBooks (one commit for a customer and its job, renaming a
// job, paging with a field selection, the mixed entity answer, a login
// without vendors and employees, the card number kept out of the trace).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "Pavimo60/company/Company.h"
#include "Pavimo60/enums/LibraryStartup.h"
#include "Pavimo60/names/Customer.h"
#include "Pavimo60/names/Entities.h"
#include "Pavimo60/names/Vendor.h"
#include "Pavimo60/reports/ListEntries.h"
#include "Pavimo60/namelists/tests/ListTestSupport.h"
#include "Pavimo60/names/tests/NamesTestSupport.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/PavimoGlobals.h"
#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/pvError.h"
#include "Pavimo60/session/pvErrors.h"
#include "Pavimo60/session/pvListObjectRef.h"
#include "Pavimo60/session/xmlBldr.h"
#include "platform/runtime/ComponentError.h"
#include "platform/xml/Xml.h"

namespace Pavimo60 {
namespace {

using platform::ComponentError;
using platform::Currency;
using platform::Variant;
using namestest::SetVersion;

// Runs Customer objects and their collections through their life: set, read, written as XML,
// validated, committed and read back. The plain tests work on single objects or parsed XML and
// compare the error raised, the object state and the text of the Add or Mod body. The fixture
// tests fill a simulated company, connect, work through a collection, and then mostly ask a
// second, fresh collection what QuickBooks now holds. The session version and the edition flags
// are shared by the whole process and read at the time of a call, so each plain test sets its
// version before it creates its objects and puts it back to 0 at the end.
void SetEdition(bool nonUS, bool uk = false) {
  auto& s = SessionState::Current();
  s.IsNonUSEdition = nonUS;
  s.IsUKEdition = uk;
  s.IsAustralianEdition = false;
}

std::string Body(pvBase& o, bool mod) { return mod ? namestest::ModBody(o) : namestest::AddBody(o); }

// One table: property x session version x state.
TEST(CustomerSetters, PropertyVersionAndState) {
  EnsureLibraryStarted();
  struct Case {
    const char* property;
    int version;
    voEnumObjectState before;
    ErrNum raised;  // 0: stored
    voEnumObjectState after;
  };
  // The version gate depends on the state. OpeningBalance is refused on a Clean customer at 2 and
  // on a Dirty one even at 13, yet a New one takes it at 1. JobStatus opens at 3 for a held record
  // and PriceLevel at 4. A refused setter leaves the state as it was. CurrencyType at 13 raises
  // nothing and still leaves the customer Clean, so a quiet setter is no proof of a change.
  const Case cases[] = {
      {"CompanyName", 2, voObjectStateClean, 0, voObjectStateDirty},
      {"JobStatus", 2, voObjectStateClean, err::kFieldCannotBeModified, voObjectStateClean},
      {"JobStatus", 3, voObjectStateClean, 0, voObjectStateDirty},
      {"PriceLevel", 3, voObjectStateClean, err::kFieldCannotBeModified, voObjectStateClean},
      {"PriceLevel", 4, voObjectStateClean, 0, voObjectStateDirty},
      {"OpeningBalance", 2, voObjectStateClean, err::kFieldCannotBeModified, voObjectStateClean},
      {"OpeningBalance", 13, voObjectStateDirty, err::kFieldCannotBeModified, voObjectStateDirty},
      {"OpeningBalance", 1, voObjectStateNew, 0, voObjectStateNew},
      {"JobStatus", 1, voObjectStateNew, 0, voObjectStateNew},
      {"IsActive", 2, voObjectStateClean, err::kFieldCannotBeModified, voObjectStateClean},
      {"CreditLimit", 3, voObjectStateClean, 0, voObjectStateDirty},
      {"AltContact(same)", 2, voObjectStateClean, 0, voObjectStateClean},
      {"AltContact(other)", 2, voObjectStateClean, 0, voObjectStateDirty},
      {"CurrencyType", 13, voObjectStateClean, 0, voObjectStateClean},
      {"CDNTaxCode", 13, voObjectStateClean, err::kNonUSOnly, voObjectStateClean},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.property) + " at " + std::to_string(c.version));
    SetVersion(c.version);
    auto cu = Customer::Create();
    // The contact is stored before the state is forced, because a setter that changes a value may
    // itself turn a Clean customer Dirty. It also gives the two AltContact rows their starting
    // value: Sam again leaves the customer Clean, Kim makes it Dirty.
    cu->SetAltContact("Sam");
    cu->SetObjectState(c.before);
    // The property is chosen by its text, and the last branch takes whatever the others did not
    // match. A new row in the table therefore needs its own branch here, or it would set the
    // Canadian tax code instead.
    auto set = [&] {
      std::string p = c.property;
      if (p == "CompanyName") cu->SetCompanyName(Variant("Acme"));
      else if (p == "JobStatus") cu->SetJobStatus(Variant(std::int32_t(qbJobStatusInProgress)));
      else if (p == "PriceLevel") cu->SetPriceLevel(Variant("Wholesale"));
      else if (p == "OpeningBalance") cu->SetOpeningBalance(Variant(Currency::FromInt(5)));
      else if (p == "IsActive") cu->SetIsActive(false);
      else if (p == "CreditLimit") cu->SetCreditLimit(Currency::FromInt(500));
      else if (p == "AltContact(same)") cu->SetAltContact("Sam");
      else if (p == "AltContact(other)") cu->SetAltContact("Kim");
      else if (p == "CurrencyType") cu->SetCurrencyType("Euro");
      else cu->SetCDNTaxCode("G");
    };
    // The setter runs inside this call, which turns a raised error into its number and gives 0
    // when nothing was raised. The state has to be checked afterwards, since nothing has been set
    // before this line.
    EXPECT_EQ(namestest::Raised(set), c.raised);
    EXPECT_EQ(cu->ObjectState(), c.after);
  }
  // The credit-limit switch and the limit follow each other.
  SetVersion(3);
  auto cu = Customer::Create();
  // Storing 500 turns the switch on without a call to it. Turning the switch off puts the limit
  // back to a default Currency, so the 500 is not kept for a later switch on.
  cu->SetCreditLimit(Currency::FromInt(500));
  EXPECT_TRUE(cu->CreditLimitEnabled());
  cu->SetCreditLimitEnabled(false);
  EXPECT_EQ(cu->CreditLimit(), Currency{});
  EXPECT_EQ(cu->CurrencyType(), "") << "a US file without currencies has no currency";
  SetVersion(0);
}

TEST(CustomerReading, RetRoundTripAndParts) {
  EnsureLibraryStarted();
  SetVersion(6);
  pugi::xml_document d;
  // The stored FullName and the ParentRef disagree here, so the checks can tell which of them the
  // full name was built from. The credit limit comes without any switch element, and the status is
  // spelled as one word.
  d.load_string(
      "<CustomerRet><ListID>C2</ListID><EditSequence>4</EditSequence><Name>Kitchen</Name>"
      "<FullName>stale:Kitchen</FullName><IsActive>true</IsActive><ParentRef><ListID>C1</ListID>"
      "<FullName>Abbot</FullName></ParentRef><Sublevel>1</Sublevel><BillAddress><Addr1>1 Elm</Addr1></BillAddress>"
      "<CreditLimit>250.00</CreditLimit><JobStatus>InProgress</JobStatus><DeliveryMethod></DeliveryMethod>"
      "<CreditCardInfo><CreditCardNumber>4111111111111111</CreditCardNumber><ExpirationYear>2030</ExpirationYear>"
      "</CreditCardInfo><BillAddressBlock><Addr1>x</Addr1></BillAddressBlock></CustomerRet>");
  auto c = Customer::Create();
  c->LoadFromDom(d.document_element());
  EXPECT_EQ(c->FullName(), "Abbot:Kitchen") << "computed from the parent, never the stored one";
  EXPECT_EQ(c->CollectionKey(), "Abbot:Kitchen");
  EXPECT_EQ(c->Sublevel(), 1);
  EXPECT_TRUE(c->CreditLimitEnabled());
  EXPECT_EQ(c->JobStatus(), qbJobStatusInProgress);
  EXPECT_EQ(c->ObjectState(), voObjectStateClean);
  EXPECT_EQ(c->CreditCard().ObjectState(), voObjectStateClean);
  // A part that changed makes the customer report Dirty; its own state stays.
  c->BillTo().SetCity("Springfield");
  // The customer was Clean after the load and no setter of its own was called. Its reported state
  // takes its parts into account, so code that asks whether a customer must be saved also learns
  // of a changed address.
  EXPECT_EQ(c->ObjectState(), voObjectStateDirty);
  std::string mod = Body(*c, true);
  EXPECT_NE(mod.find("<JobStatus>InProgress</JobStatus>"), std::string::npos);
  EXPECT_EQ(mod.find("CreditCardInfo"), std::string::npos) << "an unchanged card stays home";
  auto b = xmlBldr::Create();
  b->InsertQueryRs(*c, 1);
  std::string ret = b->GetXML().ToString();
  // One status has two spellings: the Mod body above writes InProgress, as a request needs it,
  // while the query answer built here writes it with a space. Text taken from one form can't be
  // compared with the other.
  EXPECT_NE(ret.find("<JobStatus>In Progress</JobStatus>"), std::string::npos);
  EXPECT_NE(ret.find("<FullName>Abbot:Kitchen</FullName>"), std::string::npos);
  EXPECT_EQ(ret.find("4111"), std::string::npos) << "no card in the echo";
  // Read again without a limit: the switch is off.
  pugi::xml_document d2;
  d2.load_string("<CustomerRet><ListID>C2</ListID><Name>Kitchen</Name></CustomerRet>");
  // This second record has neither a ParentRef nor a card, and it is read into the same object.
  // The limit switch is reset by the missing element, but the parent and the card of the first
  // read stay, as the clone below shows with its full name Abbot:Kitchen and its card number.
  // Loading is thus no full reset of the object.
  c->LoadFromDom(d2.document_element());
  EXPECT_FALSE(c->CreditLimitEnabled());
  // A clone is Clean, with the same names, parent, card and jobs, no identity.
  auto clone = c->Clone();
  EXPECT_EQ(clone->ObjectState(), voObjectStateClean);
  EXPECT_EQ(clone->FullName(), "Abbot:Kitchen");
  EXPECT_EQ(clone->ListID(), "");
  EXPECT_EQ(clone->CreditCard().CardNumber(), "4111111111111111");
  SetVersion(2);
  // The same customer was cloned without trouble at version 6. The card goes along with a clone,
  // so a customer holding one can't be cloned in a session below 3.0, and the version may drop
  // only after the clone above is made.
  EXPECT_THROW(c->Clone(), ComponentError) << "the card needs qbXML 3.0";
  SetVersion(0);
}

// Records read back to be sent again (each node holds one Ret element) are
// New with their addresses, so their Adds carry the addresses; the card
// keeps the state the read gave it.
TEST(CustomerReading, ReadBackAsNewWithTheirAddresses) {
  EnsureLibraryStarted();
  SetVersion(6);
  SetEdition(false);
  pugi::xml_document d;
  d.load_string(
      "<R><CustomerQueryRs><CustomerRet><ListID>C1</ListID><Name>Abbot</Name><BillAddress><Addr1>1 Elm</Addr1>"
      "</BillAddress><ShipAddress><Addr1>2 Dock</Addr1></ShipAddress><CreditCardInfo><CreditCardNumber>"
      "4111111111111111</CreditCardNumber></CreditCardInfo></CustomerRet></CustomerQueryRs>"
      "<CustomerQueryRs><CustomerRet><ListID>C2</ListID><Name>Kitchen</Name><ParentRef><FullName>Abbot</FullName>"
      "</ParentRef><Sublevel>1</Sublevel></CustomerRet></CustomerQueryRs>"
      "<VendorQueryRs><VendorRet><ListID>V1</ListID><Name>Acme</Name><VendorAddress><Addr1>3 Mill</Addr1>"
      "</VendorAddress></VendorRet></VendorQueryRs></R>");
  std::vector<pugi::xml_node> customerNodes, vendorNodes;
  // Each child of the root is a whole query answer, and that answer, not the Ret inside it, is the
  // node handed to the collection. Whatever is not a vendor answer goes to the customers, which
  // gives two customer nodes and one vendor node for the counts checked below.
  for (auto n : platform::xml::ChildElements(d.document_element()))
    (std::string_view(n.name()) == "VendorQueryRs" ? vendorNodes : customerNodes).push_back(n);

  auto customers = Customers::Create();
  customers->LoadNewFromNodes(customerNodes);
  ASSERT_EQ(customers->Count(), 2);
  auto abbot = customers->CustomerAt(Variant(1));
  // The record carries a ListID from the read and is New all the same, so a commit would add it
  // rather than change C1. The two addresses have to be New as well, or the Add would go out
  // without them.
  EXPECT_EQ(abbot->ObjectState(), voObjectStateNew);
  EXPECT_EQ(abbot->BillTo().ObjectState(), voObjectStateNew);
  EXPECT_EQ(abbot->ShipTo().ObjectState(), voObjectStateNew);
  EXPECT_EQ(abbot->CreditCard().ObjectState(), voObjectStateClean);
  const std::string add = Body(*abbot, false);
  EXPECT_NE(add.find("<BillAddress><Addr1>1 Elm</Addr1>"), std::string::npos) << add;
  EXPECT_NE(add.find("<ShipAddress><Addr1>2 Dock</Addr1>"), std::string::npos) << add;

  auto vendors = Vendors::Create();
  vendors->LoadNewFromNodes(vendorNodes);
  ASSERT_EQ(vendors->Count(), 1);
  auto acme = std::dynamic_pointer_cast<Vendor>(vendors->Member(Variant(1)));
  EXPECT_EQ(acme->ObjectState(), voObjectStateNew);
  EXPECT_EQ(acme->Address().ObjectState(), voObjectStateNew);
  EXPECT_NE(namestest::AddBody(*acme).find("<VendorAddress><Addr1>3 Mill</Addr1>"),
            std::string::npos);
  SetVersion(0);
}

// The Add and Mod bodies by edition and version, as golden texts.
TEST(CustomerBodies, AddAndModByEditionAndVersion) {
  EnsureLibraryStarted();
  struct Case {
    const char* name;
    int version;
    bool nonUS, uk;
    const char* add;
    const char* mod;
  };
  // Each row gives a name, the version, the two edition flags and the two expected texts. The
  // bodies are compared whole, so a change in the order of elements, in spacing or in escaping,
  // such as the ampersand in the company name, shows up as a failure.
  const Case cases[] = {
#include "CustomerBodies.inc"
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Version and edition are in place before the first setter runs, because the setters check
    // them when called and the bodies read them when written. Changing either one halfway through
    // a row would mix two forms.
    SetVersion(c.version);
    SetEdition(c.nonUS, c.uk);
    auto cu = Customer::Create();
    cu->SetName("Kitchen");
    cu->PlaceUnder("Abbot");
    cu->SetCompanyName(Variant("Abbot & Co"));
    cu->SetSalesRep(Variant("JS"));
    cu->SetSalesTaxCode(Variant("Tax"));
    // Outside the non-US editions this setter raises kNonUSOnly, as the setter table shows, which
    // would end the row before any body is compared.
    if (c.nonUS) cu->SetCDNTaxCode("G");
    cu->SetJobStatus(Variant(std::int32_t(qbJobStatusAwarded)));
    cu->SetNotes(Variant("Call first"));
    cu->SetPriceLevel(Variant("Wholesale"));
    cu->SetCreditLimit(Currency::FromInt(500));
    cu->BillTo().SetCity("Springfield");
    cu->Card().SetCardNumber(Variant("4111111111111111"));
    cu->Card().SetExpirationYear(Variant(std::int16_t(2030)));
    // The Add body has to be taken before the load below, which makes the same object a held
    // record with ListID C2 and edit sequence 9. From then on it is a customer to be modified.
    EXPECT_EQ(Body(*cu, false), c.add);
    // As QuickBooks holds it, with the sales rep cleared and the limit off.
    pugi::xml_document d;
    d.load_string("<CustomerRet><ListID>C2</ListID><EditSequence>9</EditSequence><Name>Kitchen</Name>"
                  "<ParentRef><FullName>Abbot</FullName></ParentRef></CustomerRet>");
    cu->LoadFromDom(d.document_element());
    // After the load the customer is Clean, so the version limits for held records apply to these
    // setters. The sales rep is cleared from version 3 on; the company name is accepted at 2
    // already and marks the customer Dirty for the Mod.
    if (c.version >= 3) cu->SetSalesRep(Variant(""));
    cu->SetCompanyName(Variant("Abbot Ltd"));
    EXPECT_EQ(Body(*cu, true), c.mod);
  }
  SetEdition(false);
  SetVersion(0);
}

TEST(CustomerValidation, RulesAndTheCleanShortcut) {
  EnsureLibraryStarted();
  SetVersion(3);
  auto c = Customer::Create();
  // Three values are too long: a name of 42 characters, a job description of 100 and a billing
  // city of 40. Validate collects all three instead of stopping at the first.
  c->SetName(std::string(42, 'n'));
  c->SetJobDescription(Variant(std::string(100, 'd')));
  c->BillTo().SetCity(std::string(40, 'c'));
  EXPECT_FALSE(c->Validate());
  std::vector<std::pair<ErrNum, std::string>> got;
  for (const auto& e : *c->Errors()) got.emplace_back(e->Number(), e->Field());
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0], std::make_pair(err::kCustomerNameLength, std::string("Name")));
  EXPECT_EQ(got[2], std::make_pair(err::kJobDescLength, std::string("Job Description")));
  // Error lists count from 1, so Item 2 is the entry at index 1 of the copied vector, the one
  // between the name and the job description. It comes from the address, and its text starts with
  // the part it belongs to.
  EXPECT_EQ(c->Errors()->Item(std::size_t(2))->Description().rfind("Bill To ", 0), 0u);
  // The values stay too long, yet Validate now passes, because a Clean customer is not checked.
  // Both states must be reset: an address still marked as changed would make the customer report
  // Dirty and bring the checks back.
  c->SetObjectState(voObjectStateClean);
  c->BillTo().SetObjectState(voObjectStateClean);
  EXPECT_TRUE(c->Validate());
  SetVersion(0);
}

// ---------------------------------------------------------------- against the simulator

std::string CustomerRet(const std::string& id, const std::string& name, const std::string& parent = {}) {
  // Builds one record as QuickBooks would answer it. C2, Kitchen and Abbot give the full name
  // Abbot:Kitchen, a ParentRef and Sublevel 1; without a parent the full name is the name itself
  // and both elements are left out. The level is fixed at 1, so this serves for jobs directly
  // under a customer. Names are pasted in unescaped and must hold no XML markup.
  std::string r = "<CustomerRet><ListID>" + id + "</ListID><EditSequence>1</EditSequence><Name>" + name + "</Name>";
  r += "<FullName>" + (parent.empty() ? name : parent + ":" + name) + "</FullName><IsActive>true</IsActive>";
  if (!parent.empty()) r += "<ParentRef><FullName>" + parent + "</FullName></ParentRef><Sublevel>1</Sublevel>";
  return r + "</CustomerRet>";
}

class CustomersTest : public testing::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    // The tests count on these records: five customers, with one job under Abbot and two under
    // Baker, and one record of each other kind, eight entities in all. Another record here changes
    // the totals 5, 8, 6 and 125 and the positions used further down. Everything is imported
    // before the session is opened.
    Import("CustomerQueryRs", CustomerRet("C1", "Abbot") + CustomerRet("C2", "Kitchen", "Abbot") +
                                  CustomerRet("C3", "Baker") + CustomerRet("C4", "Porch", "Baker") +
                                  CustomerRet("C5", "Shed", "Baker"));
    Import("VendorQueryRs", "<VendorRet><ListID>V1</ListID><EditSequence>1</EditSequence><Name>Acme</Name>"
                            "<IsActive>true</IsActive></VendorRet>");
    Import("EmployeeQueryRs", "<EmployeeRet><ListID>E1</ListID><EditSequence>1</EditSequence><Name>Pat Lee</Name>"
                              "<IsActive>true</IsActive></EmployeeRet>");
    Import("OtherNameQueryRs", "<OtherNameRet><ListID>O1</ListID><EditSequence>1</EditSequence><Name>Owner</Name>"
                               "<IsActive>true</IsActive></OtherNameRet>");
    Connect();
  }
};

TEST_F(CustomersTest, ACustomerAndItsJobAreCommittedInOneMessageBesideATakenName) {
  auto customers = company_->Customers();
  ASSERT_EQ(PavimoGlobals::Customers().get(), customers.get());
  ASSERT_EQ(customers->GetAll(), 5);
  EXPECT_EQ(customers->CustomerAt(Variant("Baker"))->Jobs()->Count(), 2);
  // The customer is added before the job that names it as parent, while neither is in QuickBooks
  // yet. The 900 at the end is the credit limit, which is why the limit switch is expected to be
  // on after the commit.
  auto cust = customers->Add("Carter", "", "", "", "", "", "", "", Currency::FromInt(900));
  auto job = customers->Add("Deck", "Carter");
  // Baker is already loaded in this collection, and Add still takes the name, because a new
  // customer stands under a pending key until it is committed. The clash comes to light in the
  // answer to the commit.
  auto taken = customers->Add("Baker");
  EXPECT_EQ(job->Sublevel(), 1);
  std::vector<std::string> changed;
  int raised = 0;
  auto conn = customers->CustomersChanged.Connect([&](std::shared_ptr<Customers> c) {
    ++raised;
    for (const auto& m : *c) changed.push_back(m->FullName());
  });
  try {
    customers->Commit();
    FAIL();
  } catch (const ComponentError& e) {
    EXPECT_EQ(e.Number, err::kCommitErrors);
  }
  // The event came although Commit ended in an error, and once for both accepted records. The
  // collection passed to the handler holds just those two, without the refused Baker, so a
  // listener need not sort out failures.
  EXPECT_EQ(raised, 1);
  EXPECT_EQ(changed, (std::vector<std::string>{"Carter", "Carter:Deck"}));
  // Both re-keyed where they stood; the refused one New under its pending key.
  EXPECT_EQ(customers->Member(Variant(6)).get(), cust.get());
  EXPECT_EQ(customers->Member(Variant(7)).get(), job.get());
  EXPECT_EQ(customers->CustomerAt(Variant("Carter:Deck")).get(), job.get());
  EXPECT_EQ(job->ObjectState(), voObjectStateClean);
  EXPECT_TRUE(cust->CreditLimitEnabled());
  EXPECT_EQ(taken->ObjectState(), voObjectStateNew);
  EXPECT_EQ(taken->Errors()->Item(std::size_t(1))->Number(), err::kNameExists);
  auto fresh = Customers::Create();
  ASSERT_TRUE(fresh->GetByFullName("Carter:Deck", {}));
  EXPECT_EQ(fresh->CustomerAt(Variant(1))->ListID(), job->ListID());
}

TEST_F(CustomersTest, RenamingAJobLooksUpItsNewFullName) {
  auto customers = company_->Customers();
  ASSERT_EQ(customers->GetAll(), 5);
  auto kitchen = customers->CustomerAt(Variant("Abbot:Kitchen"));
  // A top-level customer of the new name does not stand in the way.
  ASSERT_TRUE(customers->Rename(kitchen, "Baker"));
  EXPECT_EQ(kitchen->ObjectState(), voObjectStateDirty);
  EXPECT_EQ(customers->CustomerAt(Variant("Abbot:Baker")).get(), kitchen.get());
  ASSERT_EQ(customers->Commit(), 0);
  auto fresh = Customers::Create();
  ASSERT_TRUE(fresh->GetByFullName("Abbot:Baker", {}));
  EXPECT_EQ(fresh->Member(Variant(1))->ListID(), "C2");
  // A sibling job of the new name does; the job's own name does not.
  auto porch = customers->CustomerAt(Variant("Baker:Porch"));
  // Here the new full name would be Baker:Shed, which C5 holds already. Rename answers false
  // instead of raising, and leaves the job Clean. Renaming Porch to its own name succeeds and
  // marks it Dirty, although nothing differs.
  EXPECT_FALSE(customers->Rename(porch, "Shed"));
  EXPECT_EQ(porch->ObjectState(), voObjectStateClean);
  EXPECT_TRUE(customers->Rename(porch, "Porch"));
  EXPECT_EQ(porch->ObjectState(), voObjectStateDirty);
  // A load holding one full name twice is refused mid-load.
  auto twice = Customers::Create();
  pugi::xml_document d;
  // The two names differ just in case, so this also shows that keys are compared without regard to
  // case.
  d.load_string(("<CustomerQueryRs>" + CustomerRet("X1", "Same") + CustomerRet("X2", "same") + "</CustomerQueryRs>").c_str());
  try {
    twice->LoadFromDom(d.document_element());
    FAIL();
  } catch (const ComponentError& e) {
    EXPECT_EQ(e.Number, err::kNameExists);
    EXPECT_EQ(e.Source, src::kCustomersGet);
  }
}

TEST_F(CustomersTest, PagesOfFiftyWithAFieldSelection) {
  std::string many;
  // The numbers run from 1000 to 1119, all four digits long, so sorting by text and by number
  // gives the same order. With the five customers of the fixture this makes 125.
  for (int i = 0; i < 120; ++i) many += CustomerRet("P" + std::to_string(i), "Page " + std::to_string(1000 + i));
  Import("CustomerQueryRs", many);
  auto c = Customers::Create();
  SetVersion(4);
  // Counting is refused by an exception at version 4 and works at 13 below, while a field
  // selection and a maximum are accepted at 4 already.
  EXPECT_THROW(c->GetCount(), ComponentError);
  c->SetFields({0, voFldName, voFldCustPhone});
  EXPECT_EQ(c->GetAll(3), 3);
  // FullName and ParentRef stand ahead of the chosen Name and Phone. A customer's full name is
  // built from its parent, so a selection without the parent would leave a job under the wrong
  // key.
  EXPECT_NE(c->Builder().RequestText().find("<IncludeRetElement>FullName</IncludeRetElement><IncludeRetElement>"
                                            "ParentRef</IncludeRetElement><IncludeRetElement>Name</IncludeRetElement>"
                                            "<IncludeRetElement>Phone</IncludeRetElement>"),
            std::string::npos)
      << c->Builder().RequestText();
  SetVersion(13);
  EXPECT_EQ(c->GetCount(), 125);
  std::vector<int> pages;
  pages.push_back(c->GetFirst(50));
  // The text is copied because the next request replaces what the builder holds. GetNext takes no
  // size of its own: it goes on with the iterator started by GetFirst, and 125 records come as 50,
  // 50 and 25.
  const std::string rq = c->Builder().RequestText();
  EXPECT_NE(rq.find("iterator=\"Start\""), std::string::npos);
  EXPECT_NE(rq.find("<IncludeRetElement>Phone</IncludeRetElement>"), std::string::npos);
  pages.push_back(c->GetNext());
  EXPECT_NE(c->Builder().RequestText().find("iterator=\"Continue\" iteratorID=\""), std::string::npos);
  pages.push_back(c->GetNext());
  EXPECT_EQ(pages, (std::vector<int>{50, 50, 25}));
  // A refused count records its status and counts 0.
  StatusAtNextRequest(3250);
  EXPECT_EQ(c->GetCount(), 0);
  EXPECT_EQ(c->Errors()->Item(std::size_t(1))->Number(), 3250);
}

// The by-name calls the loader and clients make: Fields reads and sets the
// selection, GetByFullNames hands the answer back through sXmlRet untouched.
TEST_F(CustomersTest, FieldsAndFullNamesByName) {
  SetVersion(6);
  auto c = Customers::Create();
  const Variant target{std::shared_ptr<platform::Object>(c)};
  EXPECT_TRUE(platform::CallByName(target, "Fields").ToArray().empty());
  // The same member reads without arguments and sets with one, and its name is found regardless of
  // case.
  platform::CallByName(target, "fields",
                       platform::DispatchArgs({Variant(platform::VariantArray{Variant(0), Variant(int(voFldCustPhone))})}));
  EXPECT_EQ(c->Fields(), (std::vector<std::int32_t>{0, voFldCustPhone}));
  const auto codes = platform::CallByName(target, "Fields").ToArray();
  ASSERT_EQ(codes.size(), 2u);
  EXPECT_EQ(codes[1].ToLong(), voFldCustPhone);

  // The arguments are kept in a variable because the call writes its answer back into them. The
  // XML is fetched afterwards as the second argument, sXmlRet, while the return value is a status,
  // 0 for success.
  platform::DispatchArgs args({Variant(platform::VariantArray{Variant("Abbot"), Variant("Baker:Porch")})},
                              {{"sXmlRet", Variant(std::string())}});
  EXPECT_EQ(platform::CallByName(target, "GetByFullNames", args).ToLong(), 0);
  const std::string xml = args.Get(2, "sXmlRet").ToString();
  EXPECT_NE(xml.find("<CustomerQueryRs"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<FullName>Baker:Porch</FullName>"), std::string::npos) << xml;
  EXPECT_EQ(c->Count(), 0) << "the answer is handed back, not loaded";
  // The selection set through Fields also applies to this query, even though the records are not
  // loaded.
  EXPECT_NE(c->Builder().RequestText().find("<IncludeRetElement>Phone</IncludeRetElement>"), std::string::npos);
  // Without sXmlRet the records load.
  platform::CallByName(target, "GetByFullNames", platform::DispatchArgs({Variant("Abbot")}));
  EXPECT_EQ(c->Count(), 1);
  SetVersion(0);
}

TEST_F(CustomersTest, EntitiesOfFourKindsAndALoginWithoutVendors) {
  auto entities = company_->Entities();
  ASSERT_EQ(PavimoGlobals::Entities().get(), entities.get());
  EXPECT_EQ(entities->GetAll(), 8);
  auto abbot = std::dynamic_pointer_cast<Customer>(entities->Member(Variant("Abbot")));
  ASSERT_TRUE(abbot);
  EXPECT_EQ(abbot->Jobs()->Count(), 1);
  EXPECT_TRUE(std::dynamic_pointer_cast<Vendor>(entities->Member(Variant("Acme"))));
  EXPECT_EQ(entities->Member(Variant("Pat Lee"))->ObjectType(), voObjectTypeEmployee);
  EXPECT_EQ(entities->Member(Variant("Owner"))->ObjectType(), voObjectTypeOtherName);
  auto one = Entities::Create();
  ASSERT_TRUE(one->GetByListID("V1", {}));
  // The number tells which kind of record was made last. It belongs to the collection and outlives
  // a query that loads nothing, as the limited login shows below.
  EXPECT_EQ(one->LastEntityType(), 4);
  // The name is matched without regard to case, and the object already held is returned, so
  // changes made to it are not lost to a second copy.
  EXPECT_EQ(one->GetByFullName("acme", {}).get(), one->Member(Variant(1)).get()) << "held: no query";
  // Read-only: a changed member refuses the commit.
  EXPECT_EQ(entities->Commit(), 0);
  // A commit with nothing changed returns 0, as just seen. One Dirty member is enough to make it
  // raise, so a customer to be changed has to be loaded through the customer collection.
  abbot->SetCompanyName(Variant("Abbot Ltd"));
  EXPECT_THROW(entities->Commit(), ComponentError);

  QbSim::SetVendorEmployeeAccess(path_, false);
  auto limited = Entities::Create();
  // Of the eight entities the vendor and the employee are missing. The load still counts as done
  // and returns 6, with status 3260 recorded beside it, so a caller that checks the count alone
  // would not learn that the list is incomplete.
  EXPECT_EQ(limited->GetAll(), 6);
  ASSERT_EQ(limited->Errors()->Count(), 1);
  EXPECT_EQ(limited->Errors()->Item(std::size_t(1))->Number(), 3260);
  EXPECT_EQ(limited->Errors()->Item(std::size_t(1))->Description(),
            "Insufficient permissions to fully perform requested operation. Only Customer and OtherNames returned.");
  // Nothing the login may read: an error, nothing loaded.
  EXPECT_EQ(limited->GetByNameRange("Pat", "Pat z"), 6);
  EXPECT_EQ(limited->Errors()->Item(std::size_t(1))->Number(), 3260);
  EXPECT_NE(limited->Errors()->Item(std::size_t(1))->Description().find("Insufficient permission level"),
            std::string::npos);
  EXPECT_EQ(limited->LastEntityType(), 3) << "the last one made by the load before";
  EXPECT_THROW(limited->Delete("V1", 9), ComponentError);
}

TEST_F(CustomersTest, TheLightWalkReadsEachEntryAsACustomer) {
  auto walk = ListEntries::Create();
  walk->SetListType(voListCustomers);
  std::vector<std::string> names;
  // A null entry ends the walk. Jobs come directly after their customer and carry the full name,
  // and each entry can be cast to Customer.
  for (auto e = walk->GetFirst(); e; e = walk->GetNext()) {
    ASSERT_TRUE(std::dynamic_pointer_cast<Customer>(e));
    names.push_back(e->FullName());
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Abbot", "Abbot:Kitchen", "Baker", "Baker:Porch", "Baker:Shed"}));
}

TEST_F(CustomersTest, TheCardNumberReachesQuickBooksAndNoTrace) {
  const std::string trace = (platform::testing::TestDir() / "trace.log").string();
  qb_->SetDebugLogPath(trace);
  auto customers = company_->Customers();
  auto c = customers->Add("Eden");
  auto& card = c->CreditCard();
  // The last four digits differ from the rest, so the checks at the end can tell a masked number
  // from a full one and from one left out.
  card.SetCardNumber(Variant("4111111111119876"));
  card.SetExpirationMonth(Variant(std::int16_t(12)));
  card.SetAuthCode("AUTH-SECRET");
  ASSERT_EQ(customers->Commit(), 0);
  auto fresh = Customers::Create();
  auto back = std::dynamic_pointer_cast<Customer>(fresh->GetByFullName("Eden", {}));
  ASSERT_TRUE(back);
  // The whole number comes back from a fresh query, which proves that the masking touches the
  // trace and not the request itself.
  EXPECT_EQ(back->CreditCard().CardNumber(), "4111111111119876");
  qb_->SetDebugLogPath("");
  std::ifstream in(trace);
  std::stringstream text;
  text << in.rdbuf();
  // The element must be found in the trace, or the checks for what is absent would pass on an
  // empty file. The card keeps its last four digits there, while the authorization code is not
  // shown at all.
  EXPECT_NE(text.str().find("CreditCardNumber"), std::string::npos);
  EXPECT_EQ(text.str().find("411111111111"), std::string::npos);
  EXPECT_NE(text.str().find("9876"), std::string::npos);
  EXPECT_EQ(text.str().find("AUTH-SECRET"), std::string::npos);
}

}  // namespace
}  // namespace Pavimo60
