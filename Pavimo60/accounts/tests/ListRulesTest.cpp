// Where the simple lists, accounts, tax codes and payroll items depart from
// the list pattern, one case each, on a UK company of the simulated
// QuickBooks with every request traced: full names built from the parent,
// the account type an add cannot do without, the refusals, a delete sent
// alone and a list that is only read.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Pavimo60/accounts/Account.h"
#include "Pavimo60/accounts/PayrollItem.h"
#include "Pavimo60/accounts/TaxCode.h"
#include "Pavimo60/company/Company.h"
#include "Pavimo60/namelists/Class.h"
#include "Pavimo60/namelists/CustomerType.h"
#include "Pavimo60/namelists/tests/ListTestSupport.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/xmlBldr.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Text.h"
#include "platform/xml/Xml.h"

namespace Pavimo60 {
namespace {

using platform::ComponentError;
using platform::Variant;

// A record C under A:B whose FullName element says something else.
std::string UnderAB(const char* ret, const char* extra = "") {
  // The ParentRef names A:B, so the member's full name should come out as A:B:C, while the
  // record's own FullName says X. The two differ so that a test can tell which source a name came
  // from. Elements one kind of list needs, such as an account's type, go in through extra, just
  // before the closing tag.
  return std::string("<") + ret + "><ListID>L3</ListID><EditSequence>1</EditSequence><Name>C</Name>" +
         "<FullName>X</FullName><IsActive>true</IsActive><ParentRef><ListID>L2</ListID><FullName>A:B</FullName>" +
         "</ParentRef><Sublevel>2</Sublevel>" + extra + "</" + ret + ">";
}

// The member's full name, its key, and the FullName its echo writes.
std::string Names(ListObject& m) {
  auto b = xmlBldr::Create();
  m.XMLQueryRs(*b);
  std::string echo = b->GetXML().ToString();
  // The closing Name tag is part of the search text because ParentRef holds a FullName as well.
  // There it follows a ListID, so the search cannot stop at the parent's name.
  constexpr std::string_view kOwn = "</Name><FullName>";
  auto at = echo.find(kOwn);
  // The text runs from after the opening tag to the next angle bracket. An echo without the
  // element gives "none", which is what the account case expects.
  std::string written =
      at == std::string::npos ? "none" : echo.substr(at + kOwn.size(), echo.find('<', at + kOwn.size()) - at - kOwn.size());
  return m.FullName() + " " + m.CollectionKey() + " " + written;
}

// T must be a ListObject that offers Create and FromDom. The parsed document is a local that
// outlives the FromDom call, because the element handed over is only a handle into it.
template <class T>
std::string ReadNames(const std::string& ret) {
  pugi::xml_document doc;
  platform::xml::Parse(doc, ret);
  auto m = T::Create();
  m->FromDom(doc.document_element());
  return Names(*m);
}

// Turns an error into text, so that a refusal can be compared with the wanted string like any
// other result. A step that raises nothing gives a text that matches no refusal; exceptions of
// other types pass through and fail the test.
std::string Raised(const std::function<void()>& step) {
  try {
    step();
  } catch (const ComponentError& e) {
    return platform::IntToText(e.Number) + " " + e.Source + ": " + e.Description;
  }
  return "nothing raised";
}

struct RuleCase {
  const char* name;
  std::function<std::string(Company&)> step;
  std::string want;
  // Fragments that must, or must not, occur in the log of requests made while the step ran. Cases
  // that leave them out are judged by the returned text alone.
  std::vector<const char*> sent = {}, notSent = {};
};

const RuleCase kCases[] = {
    {"AClassFullNameIsItsParentsAndName",
     [](Company&) { return ReadNames<Class>(UnderAB("ClassRet")); }, "A:B:C A:B:C X"},
    {"ACustomerTypeFullNameIsItsParentsAndName",
     [](Company&) { return ReadNames<CustomerType>(UnderAB("CustomerTypeRet")); }, "A:B:C A:B:C X"},
    {"AnAccountFullNameIsItsParentsAndName",
     [](Company&) { return ReadNames<Account>(UnderAB("AccountRet", "<AccountType>Bank</AccountType>")); },
     "A:B:C A:B:C none"},
    {"AnAccountWithoutATypeIsAnUnknownCode",
     [](Company& c) {
       // Add stands outside Raised on purpose: it has to accept the zero type, and the refusal is
       // due only when the add request is written.
       auto a = c.Accounts()->Add(qbEnumAccountType(0), "Untyped");
       return Raised([&] { a->XMLInsert(*xmlBldr::Create()); });
     },
     platform::IntToText(err::kInternal) + " Pavimo: TypeCodes: Unknown Code"},
    {"ASalesTaxCodeIsNeverModified",
     [](Company&) { return Raised([] { SalesTaxCode::Create()->XMLModify(*xmlBldr::Create()); }); },
     platform::IntToText(err::kInternal) + " Pavimo: SalesTaxCode: XMLModify not supported"},
    {"ATaxCodeDeleteIsSentAlone",
     [](Company& c) {
       auto codes = c.TaxCodes();
       // Loads X1 and X2 first, so the count of 2 at the end shows that the refused delete took
       // neither member away.
       codes->GetAll(std::string());
       // (This QuickBooks refuses the list's delete type; what counts is
       // what was sent and that the members stay.)
       Raised([&] { codes->Delete("X2", true); });
       return platform::IntToText(codes->Count());
     },
     "2", {"<ListDelRq requestID = \"1\"><ListDelType>TaxCodes</ListDelType><ListID>X2</ListID></ListDelRq>"},
     {"<ListID>X2</ListID></TaxCodeQueryRq>"}},
    {"NonWageItemsAreOnlyRead",
     [](Company& c) {
       auto items = c.PayrollItemNonWages();
       items->GetAll();
       // Validate and Commit are reached through the base list. Commit returns 0 even though
       // Validate answers false, and the log must show no add or modify request.
       pvList& list = *items;
       return std::string(list.Validate() ? "valid" : "not valid") + " " + platform::IntToText(list.Commit());
     },
     "not valid 0", {"<PayrollItemNonWageQueryRq"}, {"AddRq", "ModRq"}},
};

class ListRules : public testing::SessionTest, public ::testing::WithParamInterface<RuleCase> {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    // This is a copy of the host's settings, so the changes count only once SetHost puts it back.
    // That has to happen before Connect, when the session learns its edition; on a US company
    // TaxCodes raises an error.
    auto host = QbSim::GetHost(path_);
    host.country = "UK";
    host.supportedVersions = QbSim::DefaultVersions("UK");
    QbSim::SetHost(path_, host);
    Import("TaxCodeQueryRs",
           "<TaxCodeRet><ListID>X1</ListID><EditSequence>1</EditSequence><Name>S</Name><IsActive>true</IsActive>"
           "<Tax1Rate>20%</Tax1Rate></TaxCodeRet>"
           "<TaxCodeRet><ListID>X2</ListID><EditSequence>1</EditSequence><Name>Zero</Name><IsActive>true</IsActive>"
           "<Tax1Rate>0.0</Tax1Rate></TaxCodeRet>");
    // One item is enough to keep the list from being empty, so a commit that sends nothing is not
    // explained by having no members.
    Import("PayrollItemNonWageQueryRs",
           "<PayrollItemNonWageRet><ListID>N1</ListID><EditSequence>1</EditSequence><Name>Dental</Name>"
           "<IsActive>true</IsActive><NonWageType>Deduction</NonWageType></PayrollItemNonWageRet>");
    Connect();
  }
};

TEST_P(ListRules, AsTheListSays) {
  const RuleCase& c = GetParam();
  auto company = SessionState::Current().Company;
  // Stops here if there is no company, since the step dereferences it.
  ASSERT_TRUE(company);
  std::string got;
  // The step runs inside Sent, which returns the requests it caused; its own result comes out
  // through the captured string.
  std::string log = Sent([&] { got = c.step(*company); });
  EXPECT_EQ(got, c.want);
  for (const char* s : c.sent) EXPECT_NE(log.find(s), std::string::npos) << s << "\n" << log;
  for (const char* s : c.notSent) EXPECT_EQ(log.find(s), std::string::npos) << s << "\n" << log;
}

// GoogleTest builds the test names from these, so each case name must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Lists, ListRules, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace Pavimo60
