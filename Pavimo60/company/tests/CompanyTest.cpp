// The Company and its preferences, read at connect from the simulated
// QuickBooks: the record, the collections and Lists, the company requests,
// and the preference fields.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "Pavimo60/company/Company.h"
#include "Pavimo60/deposits_and_journal_entries/JournalEntry.h"
#include "Pavimo60/namelists/ShipMethod.h"
#include "Pavimo60/namelists/tests/ListTestSupport.h"
#include "Pavimo60/records/Address.h"
#include "Pavimo60/sales/Invoice.h"
#include "Pavimo60/session/Lists.h"
#include "Pavimo60/session/LogFile.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/pvErrors.h"
#include "Pavimo60/session/pvList.h"
#include "Pavimo60/session/xmlBldr.h"
#include "platform/runtime/ComponentError.h"
#include "platform/shell/Folders.h"
#include "platform/xml/Xml.h"

namespace Pavimo60 {
namespace {

using platform::ComponentError;
using platform::Variant;

// A full company answer, shared by two tests. Fax is left out, so that an absent element can be
// seen to read as an empty string, and the three addresses have different first lines, so that a
// mix-up between them would show.
const char* kCompanyRet =
    "<CompanyRet><IsSampleCompany>true</IsSampleCompany><CompanyName>Harbour Supplies</CompanyName>"
    "<LegalCompanyName>Harbour Supplies Ltd</LegalCompanyName>"
    "<Address><Addr1>1 Quay Road</Addr1><City>Portsmouth</City><State>NH</State>"
    "<PostalCode>03801</PostalCode></Address>"
    "<LegalAddress><Addr1>PO Box 9</Addr1></LegalAddress>"
    "<CompanyAddressForCustomer><Addr1>Dock 4</Addr1><City>Portsmouth</City></CompanyAddressForCustomer>"
    "<Phone>555-0100</Phone><Email>office@harbour.test</Email>"
    "<CompanyWebSite>harbour.test</CompanyWebSite><FirstMonthFiscalYear>April</FirstMonthFiscalYear>"
    "<FirstMonthIncomeTaxYear>January</FirstMonthIncomeTaxYear><CompanyType>Retail</CompanyType>"
    "<EIN>12-3456789</EIN><SSN>should be ignored</SSN><TaxForm>Form1120S</TaxForm></CompanyRet>";

class CompanyTest : public testing::SessionTest {
 protected:
  // The connect itself reads the company, so an answer has to be imported before this is called.
  // One imported later is seen only through a new request such as Refresh.
  std::shared_ptr<Company> ConnectedCompany() {
    Connect();
    return qb_->Company();
  }
};

TEST_F(CompanyTest, ConnectReadsTheWholeRecord) {
  Import("CompanyQueryRs", kCompanyRet);
  auto c = ConnectedCompany();
  EXPECT_TRUE(c->IsLoaded());
  EXPECT_EQ(c->Name(), "Harbour Supplies");
  EXPECT_EQ(c->LegalName(), "Harbour Supplies Ltd");
  EXPECT_EQ(c->Address()->Line1(), "1 Quay Road");
  EXPECT_EQ(c->Address()->State(), "NH");
  EXPECT_EQ(c->LegalAddress()->Line1(), "PO Box 9");
  EXPECT_EQ(c->AddressForCustomers()->Line1(), "Dock 4");
  EXPECT_EQ(c->Phone(), "555-0100");
  EXPECT_EQ(c->Fax(), "");
  EXPECT_EQ(c->WebSite(), "harbour.test");
  // Month names are turned into their number, held as text: April gives "4" and January gives "1".
  // The tax form below keeps the word as it was sent.
  EXPECT_EQ(c->FirstMonthFiscalYear(), "4");
  EXPECT_EQ(c->FirstMonthIncomeTaxYear(), "1");
  EXPECT_EQ(c->qbEnumTaxForm(), "Form1120S");
  EXPECT_EQ(c->EIN(), "12-3456789");
  EXPECT_TRUE(c->IsSampleCompany());
  EXPECT_EQ(c->ObjectType(), voObjectTypeCompany);

  // Refresh reads the record again into the same object; what QuickBooks no
  // longer sends keeps its value.
  Import("CompanyQueryRs", "<CompanyRet><CompanyName>Harbour Supplies &amp; Sons</CompanyName></CompanyRet>");
  c->Refresh();
  EXPECT_EQ(c->Name(), "Harbour Supplies & Sons");
  EXPECT_EQ(c->Phone(), "555-0100");
  // The status of the next answer becomes the number of the raised error, and Source names the
  // class and method that sent the request.
  StatusAtNextRequest(3260, "No permission");
  try {
    c->Refresh();
    FAIL();
  } catch (const ComponentError& e) {
    EXPECT_EQ(e.Number, 3260);
    EXPECT_EQ(e.Source, "Company:Refresh");
  }
  // The refused request brought no record, so the name from the refresh before it has to be
  // intact.
  EXPECT_EQ(c->Name(), "Harbour Supplies & Sons");
}

TEST_F(CompanyTest, ARecordThatFailsToReadLeavesNoCompany) {
  Import("CompanyQueryRs",
         "<CompanyRet><IsSampleCompany>false</IsSampleCompany><CompanyName>Half Read</CompanyName>"
         "<FirstMonthFiscalYear>Smarch</FirstMonthFiscalYear></CompanyRet>");
  // Smarch is no month, so the reading breaks off after the flag and the name have already been
  // met. The connect itself still succeeds; what shows the failure is the null Company in the
  // session state and the raise when the company is asked for.
  Connect();
  EXPECT_EQ(SessionState::Current().Company, nullptr);
  try {
    qb_->Company();
    FAIL() << "a company that could not be read must not pass as loaded";
  } catch (const ComponentError& e) {
    EXPECT_EQ(e.Number, err::kNotConnected);
  }

  // Read on its own, the failure leaves the record as it was.
  auto c = Company::Create();
  // The good name stands ahead of the bad boolean on purpose. If values were stored as they are
  // met, Name would be "X" after the raise; it stays empty, so a failed load keeps nothing of the
  // answer, and IsLoaded stays false.
  pugi::xml_document doc;
  ASSERT_TRUE(platform::xml::Parse(doc, testing::Response("CompanyQueryRs",
                                                           "<CompanyRet><CompanyName>X</CompanyName>"
                                                           "<IsSampleCompany>maybe</IsSampleCompany>"
                                                           "</CompanyRet>"))
                  .ok);
  EXPECT_THROW(c->LoadFromDom(FirstResponseElement(doc)), ComponentError);
  EXPECT_EQ(c->Name(), "");
  EXPECT_FALSE(c->IsLoaded());
}

TEST_F(CompanyTest, CollectionsStandInListsAndTheMastersAreFlagged) {
  auto c = ConnectedCompany();
  auto ship = c->ShipMethods();
  ASSERT_NE(ship, nullptr);
  EXPECT_TRUE(ship->IsMaster());
  // Lists knows the collection under the key ShipMethod, without the plural s. The cast back must
  // give the same object as the getter, since a second copy would hold other members than the one
  // callers edit.
  EXPECT_EQ(std::dynamic_pointer_cast<ShipMethods>(c->Lists()->Item(Variant("ShipMethod"))), ship);
  EXPECT_EQ(c->ShipMethods(), ship);
  // A name is matched without regard to case, and the slot leads to the same object.
  EXPECT_EQ(c->Collection("shipmethods"), c->Collection(Company::Slot::ShipMethods));
  EXPECT_TRUE(c->JournalEntries()->IsMaster());
  EXPECT_TRUE(c->Invoices()->IsMaster());
  // TaxCodes is for non-US editions only.
  EXPECT_THROW(c->Collection(Company::Slot::TaxCodes), ComponentError);
}

TEST_F(CompanyTest, ListsHoldsTheListCollectionsInTheirOrderUnderTheirKeys) {
  // Construction adds them in this order, each under its key, and ValidateAll
  // walks them so.
  const std::pair<const char*, const char*> kOrder[] = {
      {"Accounts", "Account"},         {"Customers", "Customer"},
      {"SalesTaxCodes", "SalesTaxCode"}, {"Items", "Item"},
      {"Vendors", "Vendor"},           {"OtherNames", "OtherName"},
      {"Terms", "Terms"},              {"Employees", "Employee"},
      {"SalesReps", "SalesRep"},       {"CustomerMessages", "CustomerMessage"},
      {"ToDoList", "ToDo"},            {"Classes", "Class"},
      {"PaymentMethods", "PaymentMethod"}, {"CustomerTypes", "CustomerType"},
      {"JobTypes", "JobType"},         {"VendorTypes", "VendorType"},
      {"ShipMethods", "ShipMethod"},   {"Templates", "Template"},
      {"Entities", "Entity"},          {"PayrollItemWages", "PayrollItemWage"},
      {"TaxCodes", "TaxCodes"},        {"PriceLevels", "PriceLevels"},
  };
  auto c = ConnectedCompany();
  auto lists = c->Lists();
  // The count must fit exactly, 22 here, so a list collection added to the company has to be
  // entered in the table at its own place. A failed count ends the test before the positions are
  // compared.
  ASSERT_EQ(lists->Count(), int(std::size(kOrder)));
  std::int32_t position = 0;
  for (auto [property, key] : kOrder) {
    SCOPED_TRACE(property);
    // Positions start at 1, so the counter is raised before it is used: Account is looked up at 1
    // and PriceLevels at 22.
    auto held = lists->Item(Variant(++position));
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(lists->Item(Variant(std::string(key))), held);
    // The very object the property returns (the tax codes' getter refuses a
    // US edition, so they are found by their key alone).
    if (std::string_view(property) != "TaxCodes") {
      // A collection that is no pvList would come out of the cast as null and fail here, because
      // the held list was just shown not to be null.
      EXPECT_EQ(std::dynamic_pointer_cast<pvList>(c->Collection(property)), held);
    }
  }
}

TEST_F(CompanyTest, ValidateAllNamesEachFailingList) {
  auto c = ConnectedCompany();
  EXPECT_TRUE(c->ValidateAll());
  // An empty name is enough to make the new ship method invalid. The company then gets one error
  // whose Field is the key in Lists, ShipMethod, and not the property name ShipMethods.
  c->ShipMethods()->Add("");
  EXPECT_FALSE(c->ValidateAll());
  ASSERT_EQ(c->Errors()->Count(), 1);
  auto e = c->Errors()->Item(std::size_t(1));
  EXPECT_EQ(e->Number(), err::kValidateFailed);
  EXPECT_EQ(e->Field(), "ShipMethod");
  EXPECT_EQ(e->Description(), msg::kValidateFailed);
}

TEST_F(CompanyTest, DefaultAccountsAreTheFirstOfTheirTypeAndAskedOnce) {
  // Two receivable accounts, one bank account and no payable one. The first receivable account in
  // the order of the answer is the default, and the missing type gives an empty string and no
  // raise.
  Import("AccountQueryRs",
         "<AccountRet><ListID>A1</ListID><Name>Receivables</Name><FullName>Receivables</FullName>"
         "<AccountType>AccountsReceivable</AccountType></AccountRet>"
         "<AccountRet><ListID>A2</ListID><Name>Receivables 2</Name><FullName>Receivables 2</FullName>"
         "<AccountType>AccountsReceivable</AccountType></AccountRet>"
         "<AccountRet><ListID>A3</ListID><Name>Checking</Name><FullName>Checking</FullName>"
         "<AccountType>Bank</AccountType></AccountRet>");
  auto c = ConnectedCompany();
  EXPECT_EQ(c->DefaultARAccount(), "Receivables");
  EXPECT_EQ(c->DefaultBankAccount(), "Checking");
  EXPECT_EQ(c->DefaultAPAccount(), "");
  // The fault waits for the next request that really goes out, so the order of the two calls below
  // matters. The receivable account is already known and leaves the fault unused; the payable one
  // was not found, so it is asked for again and meets the fault.
  FailNextRequest();
  EXPECT_EQ(c->DefaultARAccount(), "Receivables");  // nothing sent
  EXPECT_THROW(c->DefaultAPAccount(), ComponentError);  // not found before: asked again
}

TEST_F(CompanyTest, ClearedStatusReportsQuickBooksRefusal) {
  auto c = ConnectedCompany();
  // A refusal is not raised by SetClearedStatus. The caller gets the status as the return value
  // and finds the same number as the one entry in Errors.
  StatusAtNextRequest(3120, "Object \"T1\" specified in the request cannot be found.");
  EXPECT_EQ(c->SetClearedStatus(qbClearedStatusPending, "T1"), 3120);
  ASSERT_EQ(c->Errors()->Count(), 1);
  EXPECT_EQ(c->Errors()->Item(std::size_t(1))->Number(), 3120);
  auto b = xmlBldr::Create();
  // The request as sent: no TxnLineID without one, the status word.
  std::string trace = (platform::testing::TestDir() / "t.log").string();
  // The log path is set after the first call, so the trace starts with the second one. That call
  // is refused too, which does not matter here: the request is logged whatever the answer is.
  qb_->SetDebugLogPath(trace);
  StatusAtNextRequest(3120);
  c->SetClearedStatus(qbClearedStatusPending, "T1");
  qb_->SetDebugLogPath("");
  std::ifstream f(trace);
  // The extra parentheses round the first argument are needed. Without them this line would
  // declare a function called log and would not read the file.
  std::string log((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  // The two elements are searched for as one text, so anything written between them, a line ID for
  // example, would make the search fail.
  EXPECT_NE(log.find("<ClearedStatusMod><TxnID>T1</TxnID><ClearedStatus>Pending</ClearedStatus>"),
            std::string::npos)
      << log;
}

TEST(CompanyActivity, TimesAreReadByName) {
  pugi::xml_document doc;
  ASSERT_TRUE(platform::xml::Parse(doc, "<CompanyActivityRet><LastCondenseTime>2023-03-04T05:06:07"
                                        "</LastCondenseTime></CompanyActivityRet>")
                  .ok);
  auto ret = doc.document_element();
  // An element that the answer does not hold gives the date value 0 and no raise, so a caller can
  // test for 0 to see that there is no such time.
  EXPECT_EQ(Company::ActivityTime(ret, "LastRestoreTime").Value(), 0);
  auto condense = Company::ActivityTime(ret, "LastCondenseTime").Parts();
  EXPECT_EQ(condense.year, 2023);
  // The time of day is kept along with the date: 05:06:07 gives hour 5.
  EXPECT_EQ(condense.hour, 5);
}

TEST_F(CompanyTest, ActivityTimesRefusedGiveNoDateAndTheStatus) {
  auto c = ConnectedCompany();
  // The refusal is not raised. The value 0 is also what an absent time gives, so only the entry in
  // Errors tells a caller which of the two happened.
  StatusAtNextRequest(3250);
  EXPECT_EQ(c->LastRestoreTime().Value(), 0);
  EXPECT_EQ(c->Errors()->Item(std::size_t(1))->Number(), 3250);
}

TEST_F(CompanyTest, VendorAnswerPresentsTheCompany) {
  Import("CompanyQueryRs", kCompanyRet);
  auto c = ConnectedCompany();
  auto b = xmlBldr::Create();
  // The number is the request ID that the answer repeats. Name and CompanyName are both filled
  // from the company's name, and the vendor address is taken from the address for customers, Dock
  // 4, not from the main address on Quay Road.
  c->XMLVendorQueryRs(*b, 7);
  std::string xml = b->GetXML().ToString();
  // Searching backwards from position 0 can match only at the very start, so a result of 0 means
  // that the text begins with this answer.
  EXPECT_EQ(xml.rfind("<VendorQueryRs requestID = \"7\"><VendorRet><Name>Harbour Supplies</Name>"
                      "<CompanyName>Harbour Supplies</CompanyName><VendorAddress><Addr1>Dock 4</Addr1>",
                      0),
            0u)
      << xml;
  // An empty field is still written, as Fax shows, and the at sign of the mail address goes out as
  // a numeric character reference. The closing elements belong to the search, so nothing may
  // follow the mail address within the vendor.
  EXPECT_NE(xml.find("<Phone>555-0100</Phone><Fax></Fax><Email>office&#64;harbour.test</Email>"
                     "</VendorRet></VendorQueryRs>"),
            std::string::npos)
      << xml;
}

// ---------------------------------------------------------------- preferences

struct PreferenceCase {
  // Becomes the last part of the test's name, so it must be unique among the cases and made of
  // letters, digits and underscores only.
  const char* name;
  const char* ret;  // the PreferencesRet's content
  // Runs after the connect, so it may look at the session state and the log as well as at the
  // preferences.
  std::function<void(Preferences&)> check;
};

class PreferencesTest : public testing::SessionTest,
                        public ::testing::WithParamInterface<PreferenceCase> {};

TEST_P(PreferencesTest, ConnectReadsThePreferences) {
  // A case gives only the groups inside the answer; the element round them is added here. The
  // import has to come before the connect, which is what reads the preferences.
  Import("PreferencesQueryRs", std::string("<PreferencesRet>") + GetParam().ret + "</PreferencesRet>");
  Connect();
  GetParam().check(*qb_->Company()->Preferences());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PreferencesTest,
    ::testing::Values(
        PreferenceCase{"ReportBases",
                       "<ReportsPreferences><AgingReportBasis>AgeFromTransactionDate</AgingReportBasis>"
                       "<SummaryReportBasis>Cash</SummaryReportBasis></ReportsPreferences>",
                       [](Preferences& p) {
                         EXPECT_EQ(p.AgingReportBasis(), qbAgeFromTxnDate);
                         EXPECT_EQ(p.SummaryReportBasis(), qbCash);
                         // No time tracking group was sent in this case, so the feature reads as
                         // off and the first day keeps its 0.
                         EXPECT_FALSE(p.TimeTrackingEnabled());
                         EXPECT_EQ(p.FirstDayOfWeek(), 0);
                       }},
        PreferenceCase{"TimeTracking",
                       "<TimeTrackingPreferences><FirstDayOfWeek>Sunday</FirstDayOfWeek>"
                       "</TimeTrackingPreferences>",
                       [](Preferences& p) {
                         // The answer has no element that says time tracking is on. The presence
                         // of the group is what switches it on.
                         EXPECT_TRUE(p.TimeTrackingEnabled());
                         EXPECT_EQ(p.FirstDayOfWeek(), Sunday);
                       }},
        PreferenceCase{"References",
                       "<MultiCurrencyPreferences><IsMultiCurrencyOn>true</IsMultiCurrencyOn>"
                       "<HomeCurrencyRef><FullName>US Dollar</FullName><ListID>C1</ListID></HomeCurrencyRef>"
                       "</MultiCurrencyPreferences><SalesAndCustomersPreferences><DefaultShipMethodRef>"
                       "<ListID>S1</ListID><FullName>UPS</FullName></DefaultShipMethodRef>"
                       "<DefaultMarkup>12.5%</DefaultMarkup><IsAutoApplyingPayments>1</IsAutoApplyingPayments>"
                       "</SalesAndCustomersPreferences>",
                       [](Preferences& p) {
                         // A reference is read as its FullName, wherever that stands: the currency
                         // has its name before the ListID, the ship method after it.
                         EXPECT_EQ(p.HomeCurrency(), "US Dollar");
                         EXPECT_TRUE(p.IsMultiCurrencyOn());
                         EXPECT_EQ(p.DefaultShipMethod(), "UPS");
                         // The percent sign is dropped. The raw value counts ten-thousandths, so
                         // 12.5 is 125000.
                         EXPECT_EQ(p.DefaultMarkup(), platform::Currency::FromRaw(125000));
                         // The digit 1 counts as true, just as the word does for the currency flag
                         // above.
                         EXPECT_TRUE(p.IsAutoApplyingPayments());
                         EXPECT_EQ(p.DefaultFOB(), "");
                       }},
        PreferenceCase{"UnknownGroupsSkippedWhole",
                       "<TaxPreferences><IsUsingAccountNumbers>true</IsUsingAccountNumbers></TaxPreferences>"
                       "<AccountingPreferences><IsUsingClassTracking>true</IsUsingClassTracking>"
                       "<ClosingDate>2023-12-31</ClosingDate><IsUsingMulticurrency>true</IsUsingMulticurrency>"
                       "</AccountingPreferences>",
                       [](Preferences& p) {
                         // IsUsingAccountNumbers stands inside TaxPreferences, a group that is not
                         // read, so it must not reach the property of that name. The accounting
                         // group that follows is still read, which the next two checks show.
                         EXPECT_FALSE(p.IsUsingAccountNumbers());
                         EXPECT_TRUE(p.IsUsingClassTracking());
                         EXPECT_EQ(p.ClosingDate().Parts().month, 12);
                       }},
        PreferenceCase{"AccessRights",
                       "<CurrentAppAccessRights><IsAutomaticLoginAllowed>true</IsAutomaticLoginAllowed>"
                       "<AutomaticLoginUserName>ann</AutomaticLoginUserName>"
                       "<IsPersonalDataAccessAllowed>false</IsPersonalDataAccessAllowed></CurrentAppAccessRights>",
                       [](Preferences& p) {
                         EXPECT_TRUE(p.IsAutomaticLoginAllowed());
                         EXPECT_EQ(p.AutomaticLoginUserName(), "ann");
                         // The flag for personal data lands in two places: in this property, which
                         // says sensitive data, and in the session state. Both have to agree.
                         EXPECT_FALSE(p.IsSensitiveDataAccessAllowed());
                         EXPECT_FALSE(SessionState::Current().PersonalDataAccessAllowed);
                         // Filling the object from an answer does not count as a change, and it
                         // does not make it Clean either: the state stays New.
                         EXPECT_EQ(p.ObjectState(), voObjectStateNew);
                       }},
        // A value a newer QuickBooks may send keeps the default, is logged,
        // and the connect and the rest of the reading go on.
        PreferenceCase{"UnknownEnumerationValue",
                       "<ReportsPreferences><AgingReportBasis>AgeFromMoonPhase</AgingReportBasis>"
                       "<SummaryReportBasis>Cash</SummaryReportBasis></ReportsPreferences>",
                       [](Preferences& p) {
                         EXPECT_EQ(p.AgingReportBasis(), 0);
                         EXPECT_EQ(p.SummaryReportBasis(), qbCash);
                         auto log = SessionState::Current().DBLog;
                         // On failure this leaves just the lambda, which is enough because the
                         // check is the last step of the test. It guards the use of the log below.
                         ASSERT_TRUE(log);
                         std::ifstream f(platform::shell::NativePath(log->LogPath()));
                         std::string text((std::istreambuf_iterator<char>(f)),
                                          std::istreambuf_iterator<char>());
                         // The entry names both the element and the word that was not understood,
                         // so a reader of the log can tell which preference kept its default.
                         EXPECT_NE(text.find("AgingReportBasis \"AgeFromMoonPhase\""), std::string::npos)
                             << text;
                       }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CompanyTest, PreferencesNeedAVersionForTheAccessRightsAndAskForUnitsOnce) {
  auto p = ConnectedCompany()->Preferences();
  EXPECT_NO_THROW(p->IsAutomaticLoginAllowed());
  // The version is lowered by hand after the connect. The getter looks at it when it is called, so
  // the very object that answered a moment ago now refuses.
  SessionState::Current().SessionQBXMLVersionNumber = QbVersion(1, 1);
  try {
    p->IsAutomaticLoginAllowed();
    FAIL();
  } catch (const ComponentError& e) {
    EXPECT_EQ(e.Number, err::kFeatureNotSupported);
  }
  // The connect on 13.0 asked already; a second ask sends nothing.
  FailNextRequest();
  EXPECT_FALSE(p->IsUOMEnabled());
  // No request used up the fault, so it is taken away here before the next part arms its own.
  QbSim::ClearFaultPlan(path_);

  // A new object has no earlier answer to fall back on, so only the cleared company path can keep
  // it from asking.
  auto fresh = Preferences::Create();
  SessionState::Current().CompanyPath.clear();
  FailNextRequest();
  EXPECT_FALSE(fresh->IsUOMEnabled());  // no company path: nothing sent
}

}  // namespace
}  // namespace Pavimo60
