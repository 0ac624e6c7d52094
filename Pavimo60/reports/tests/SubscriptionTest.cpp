// Event subscriptions: the bodies each kind writes, commits, listings and
// deletes against the simulated QuickBooks, and the notification reader.
#include <gtest/gtest.h>

#include "Pavimo60/enums/EnumTypes.h"
#include "Pavimo60/namelists/tests/ListTestSupport.h"
#include "Pavimo60/reports/Subscriptions.h"
#include "Pavimo60/reports/mnuItems.h"
#include "Pavimo60/reports/qbEvent.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/PavimoGlobals.h"
#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/pvError.h"
#include "Pavimo60/session/pvErrors.h"
#include "Pavimo60/session/xmlBldr.h"
#include "platform/runtime/ComponentError.h"

namespace Pavimo60 {
namespace {

// One GUID serves as both the registered event GUID and the explicit subscriber ID, so what one
// test adds can be found again when listing and deleting.
constexpr const char* kGuid = "{11111111-2222-3333-4444-555555555555}";

// Builds the add request for one object without sending it, so the text can be checked without
// changing the simulated company.
std::string Body(pvBase& s) {
  auto b = xmlBldr::Create();
  b->InsertAddRq(s, 1);
  return b->GetXML().ToString();
}

// Errors are numbered from 1 and their order is kept, so comparing with a vector checks the
// sequence as well as the numbers.
std::vector<ErrNum> Numbers(pvErrors& e) {
  std::vector<ErrNum> n;
  for (std::size_t i = 1; i <= std::size_t(e.Count()); ++i) n.push_back(e.Item(i)->Number());
  return n;
}

class Subscriptions : public testing::SessionTest {
 protected:
  void SetUp() override {
    // The base setup is called explicitly because GoogleTest runs only the overriding SetUp; it
    // has to come before the connection is made.
    SessionTest::SetUp();
    Connect();
  }
};

// The objects are prepared first and their requests are compared further down, in one table. No
// request is sent here, so the states and the error handling are left to the tests that follow.
TEST_F(Subscriptions, BodiesOfEachKind) {
  auto data = DataEventSubcription::Create();
  data->SetSubscriberId(kGuid);
  data->SetAppName("App");
  data->SetCLSID("{C}");
  data->DeliveryAlways = true;
  // The four flags stand for add, modify, delete and merge, as the expected body shows: Invoice
  // sets only the second and gives Modify, TimeTracking only the third and gives Delete. Customer
  // sets all four but yields three aggregates, written in the order Add, Delete, Modify.
  data->EventDescriptors()->Add(voObjectTypeCustomer, true, true, true, true);
  data->EventDescriptors()->Add(voObjectTypeInvoice, false, true, false, false);
  data->EventDescriptors()->Add(voObjectTypeVendorCredit, true, false, false, false);
  data->EventDescriptors()->Add(voObjectTypeTimeTracking, false, false, true, false);
  // Both a CLSID and a ProgID are set, and only the ProgID may be written. DeliveryAlways is left
  // untouched, which gives the DeliverOnlyIfRunning policy.
  auto withProgId = DataEventSubcription::Create();
  withProgId->SetAppName("App");
  withProgId->SetCLSID("{C}");
  withProgId->SetProgId("App.Sink");

  // The GUID is registered before the user interface and menu subscriptions are created. None of
  // them is given a subscriber ID, yet they report this one, whether made by a collection's Add or
  // by Create.
  qb_->RegisterEventGUID(kGuid);
  auto ui = UISubscriptions::Create()->Add("App", "App.Sink");
  ui->CompanyFileOpenEvent = ui->CompanyFileCloseEvent = true;
  auto uiNone = UISubscription::Create();

  auto oneItem = UIExtensionSubscriptions::Create()->Add("App", qbMnuCustomers, "App.Sink");
  auto item = oneItem->MenuItems()->Add();
  item->Text = "Sync";
  item->EventTag = "sync";
  item->DisplayConditions()->VisibleIfs()->Add(qbMnuInventoryEnabled);
  oneItem->DisplayConditions()->EnabledIfs()->Add(qbMnuHasVendors);  // not written for one item
  auto twoItems = UIExtensionSubscription::Create();
  twoItems->AddToMenu = qbMnuFile;
  // The same condition is added twice on purpose: the list keeps duplicates and writes both. The
  // VisibleIf added after them is still written first, since the groups have a fixed order.
  twoItems->DisplayConditions()->EnabledIfNots()->Add(qbMnuMultiUserMode);
  twoItems->DisplayConditions()->EnabledIfNots()->Add(qbMnuMultiUserMode);
  twoItems->DisplayConditions()->VisibleIfs()->Add(qbMnuHasCustomers);
  // Only the text is set, so each item is expected with an empty EventTag and an empty
  // DisplayCondition, not with those elements left out.
  for (const char* t : {"A", "B"}) twoItems->MenuItems()->Add()->Text = t;

  const std::string ev = "EventSubscription>";
  // The pointers are borrowed from the shared pointers above, which outlive the table. The first
  // body covers the request from its opening tag to its closing tag; the others are fragments that
  // must appear unbroken somewhere in the text.
  struct Case {
    const char* what;
    pvBase* s;
    std::string body;
  } cases[] = {
      {"descriptors to aggregates, merge never written, the six late transaction kinds as transactions", data.get(),
       std::string("<DataEventSubscriptionAddRq requestID = \"1\"><DataEventSubscriptionAdd><SubscriberID>") + kGuid +
           "</SubscriberID><COMCallbackInfo><AppName>App</AppName><CLSID>{C}</CLSID></COMCallbackInfo>"
           "<DeliveryPolicy>DeliverAlways</DeliveryPolicy>"
           "<ListEventSubscription><ListEventType>Customer</ListEventType><ListEventOperation>Add</ListEventOperation></ListEventSubscription>"
           "<ListEventSubscription><ListEventType>Customer</ListEventType><ListEventOperation>Delete</ListEventOperation></ListEventSubscription>"
           "<ListEventSubscription><ListEventType>Customer</ListEventType><ListEventOperation>Modify</ListEventOperation></ListEventSubscription>"
           "<TxnEventSubscription><TxnEventType>Invoice</TxnEventType><TxnEventOperation>Modify</TxnEventOperation></TxnEventSubscription>"
           "<TxnEventSubscription><TxnEventType>VendorCredit</TxnEventType><TxnEventOperation>Add</TxnEventOperation></TxnEventSubscription>"
           "<TxnEventSubscription><TxnEventType>TimeTracking</TxnEventType><TxnEventOperation>Delete</TxnEventOperation></TxnEventSubscription>"
           "</DataEventSubscriptionAdd></DataEventSubscriptionAddRq>"},
      {"ProgID over CLSID", withProgId.get(),
       "<COMCallbackInfo><AppName>App</AppName><ProgID>App.Sink</ProgID></COMCallbackInfo>"
       "<DeliveryPolicy>DeliverOnlyIfRunning</DeliveryPolicy></DataEventSubscriptionAdd>"},
      {"close before open", ui.get(),
       std::string("<UIEventSubscriptionAdd><SubscriberID>") + kGuid +
           "</SubscriberID><COMCallbackInfo><AppName>App</AppName><ProgID>App.Sink</ProgID></COMCallbackInfo>"
           "<DeliveryPolicy>DeliverOnlyIfRunning</DeliveryPolicy><CompanyFileEventSubscription>"
           "<CompanyFileEventOperation>Close</CompanyFileEventOperation>"
           "<CompanyFileEventOperation>Open</CompanyFileEventOperation></CompanyFileEventSubscription>"},
      {"no company-file event: an empty aggregate", uiNone.get(),
       "<CompanyFileEventSubscription></CompanyFileEventSubscription></UIEventSubscriptionAdd>"},
      {"one menu item directly", oneItem.get(),
       "<MenuExtensionSubscription><AddToMenu>Customers</AddToMenu><MenuItem><MenuText>Sync</MenuText>"
       "<EventTag>sync</EventTag><DisplayCondition><VisibleIf>InventoryEnabled</VisibleIf></DisplayCondition>"
       "</MenuItem></MenuExtensionSubscription></UIExtensionSubscriptionAdd>"},
      {"two items in a submenu, its conditions first, in order and twice; empty conditions still written",
       twoItems.get(),
       "<MenuExtensionSubscription><AddToMenu>File</AddToMenu><Submenu><DisplayCondition>"
       "<VisibleIf>HasCustomers</VisibleIf><EnabledIfNot>MultiUserMode</EnabledIfNot>"
       "<EnabledIfNot>MultiUserMode</EnabledIfNot></DisplayCondition>"
       "<MenuItem><MenuText>A</MenuText><EventTag></EventTag><DisplayCondition></DisplayCondition></MenuItem>"
       "<MenuItem><MenuText>B</MenuText><EventTag></EventTag><DisplayCondition></DisplayCondition></MenuItem>"
       "</Submenu></MenuExtensionSubscription>"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_NE(Body(*c.s).find(c.body), std::string::npos) << Body(*c.s);
  }
  // Finding a fragment does not prove that something is absent elsewhere, so the two values that
  // must not be written are searched for in the whole body.
  EXPECT_EQ(Body(*oneItem).find("HasVendors"), std::string::npos);
  EXPECT_EQ(Body(*withProgId).find("CLSID"), std::string::npos);
  EXPECT_EQ(ui->SubscriberId(), kGuid);
  EXPECT_EQ(twoItems->SubscriberId(), kGuid);

  // A menu extension without items cannot be written.
  auto empty = UIExtensionSubscription::Create();
  empty->AddToMenu = qbMnuBanking;
  try {
    // One item is written directly and several go into a submenu, but none leaves nothing to
    // write. The result is the Visual Basic subscript error and not one of the library's own
    // numbers.
    Body(*empty);
    FAIL() << "no error";
  } catch (const platform::ComponentError& e) {
    EXPECT_EQ(e.Number, platform::vb::kSubscriptOutOfRange);
  }
}

TEST_F(Subscriptions, DataEventsAreAddedListedAndDeleted) {
  qb_->RegisterEventGUID(kGuid);
  try {
    // A collection made with Create may not add data subscriptions; only the one held by the
    // connection may. Listing and deleting are open to both, as the end of this test shows.
    DataEventSubcriptions::Create()->Add("App");
    FAIL() << "no error";
  } catch (const platform::ComponentError& e) {
    EXPECT_EQ(e.Number, err::kMasterOnly);
    EXPECT_EQ(e.Source, "DataEventSubscription");
  }
  auto subs = qb_->DataEventSubscriptions();
  // The connection returns the same collection every time, so members and errors are still there
  // at the next call.
  EXPECT_EQ(subs, qb_->DataEventSubscriptions());
  auto s = subs->Add("App", "App.Sink");
  EXPECT_EQ(s->CollectionKey(), "1");
  s->SetSubscriberId(kGuid);
  s->EventDescriptors()->Add(voObjectTypeCustomer, true, false, false, false);
  // Zero means that the commit met no errors, and the member then turns Clean, which keeps it out
  // of later commits.
  EXPECT_EQ(subs->Commit2(), 0);
  EXPECT_EQ(s->ObjectState(), voObjectStateClean);
  // A second commit sends nothing for the Clean member.
  FailNextRequest();
  EXPECT_EQ(subs->Commit2(), 0);
  // The planned failure was never used up, so it has to be removed or it would hit the next commit
  // instead.
  QbSim::ClearFaultPlan(path_);

  // The subscriber is subscribed already: 3100 gives the two errors, and in
  // error mode the commit raises.
  auto again = subs->Add("App", "App.Sink");
  again->SetSubscriberId(kGuid);
  try {
    subs->Commit2();
    FAIL() << "no error";
  } catch (const platform::ComponentError& e) {
    EXPECT_EQ(e.Number, err::kCommitErrors);
    EXPECT_EQ(e.Source, "DataEventSubscription");
  }
  // The general commit error comes first and the specific reason second. The first one's field is
  // "2", matching the key of the second member, just as the first member had key "1".
  EXPECT_EQ(Numbers(*subs->Errors()), (std::vector<ErrNum>{err::kCommitFailed, err::kNameExists}));
  EXPECT_EQ(subs->Errors()->Item(std::size_t(1))->Field(), "2");
  // The refused member stays New, so the next commit tries it again.
  EXPECT_EQ(again->ObjectState(), voObjectStateNew);
  qb_->SetErrorMode(false);
  // With error mode off the same refusal comes back as the return value 2 and no exception is
  // raised.
  EXPECT_EQ(subs->Commit(again), 2);

  // A client's own collection reads and deletes.
  auto mine = DataEventSubcriptions::Create();
  EXPECT_EQ(mine->GetAll(), 1);
  EXPECT_EQ(mine->Item(1)->SubscriberId(), kGuid);
  // Members can be fetched by number or by key; the key has to be passed as a Variant holding
  // text. What GetAll reads is Clean from the start, since it already exists in QuickBooks.
  EXPECT_EQ(mine->Item(platform::Variant("1"))->ObjectState(), voObjectStateClean);
  EXPECT_EQ(mine->Delete(), 0);
  // Delete removes the subscription in QuickBooks but leaves the local member in place. The count
  // falls to 0 only when GetAll reads the list again.
  EXPECT_EQ(mine->Count(), 1);
  EXPECT_EQ(mine->GetAll(), 0);
}

TEST_F(Subscriptions, CompanyFileAndMenuSubscriptionsAreAddedListedAndDeleted) {
  auto menus = PavimoGlobals::UIExtensionSubscriptions();
  EXPECT_EQ(menus, PavimoGlobals::QBConnection()->UIExtensionSubscriptions());
  try {
    // Listing menu subscriptions needs a registered event GUID, so this check must run before the
    // registration below.
    menus->GetAll();
    FAIL() << "no error";
  } catch (const platform::ComponentError& e) {
    EXPECT_EQ(e.Number, err::kNoEventGUID);
  }
  PavimoGlobals::QBConnection()->RegisterEventGUID(kGuid);

  auto ui = PavimoGlobals::UISubscriptions();
  auto open = ui->Add("App", "App.Sink");
  open->CompanyFileOpenEvent = true;
  EXPECT_EQ(ui->Commit2(), 0);
  EXPECT_EQ(open->ObjectState(), voObjectStateClean);
  // Any instance commits; a 3100 leaves only the commit error.
  auto other = UISubscriptions::Create();
  other->Add("App", "App.Sink")->CompanyFileCloseEvent = true;
  try {
    other->Commit2();
    FAIL() << "no error";
  } catch (const platform::ComponentError& e) {
    EXPECT_EQ(e.Number, err::kCommitErrors);
    EXPECT_EQ(e.Source, "UISubscription");
  }
  EXPECT_EQ(Numbers(*other->Errors()), (std::vector<ErrNum>{err::kCommitFailed}));
  EXPECT_EQ(other->Errors()->Item(std::size_t(1))->Field(), "");
  // Any other refusal raises at once, whatever the error mode.
  qb_->SetErrorMode(false);
  // The status is planned for the next request, which is the commit below. It raises although
  // error mode is off, and the status text comes back with the prefix "QuickBooks: ".
  StatusAtNextRequest(3260, "No permission");
  try {
    other->Commit2();
    FAIL() << "no error";
  } catch (const platform::ComponentError& e) {
    EXPECT_EQ(e.Number, 3260);
    EXPECT_EQ(e.Source, "Pavimo");
    EXPECT_EQ(e.Description, "QuickBooks: No permission");
  }
  // Error mode belongs to the connection, so it is switched back on before the calls that follow.
  qb_->SetErrorMode(true);
  // Both commits of this collection were refused, so the single subscription listed is the one
  // committed through the other collection.
  EXPECT_EQ(other->GetAll(), 1);
  EXPECT_EQ(other->Item(1)->SubscriberId(), kGuid);

  auto menu = menus->Add("App", qbMnuCompany, "App.Sink");
  // At least one item is needed before the commit, as a menu extension without items cannot be
  // written.
  menu->MenuItems()->Add()->Text = "Export";
  EXPECT_EQ(menus->Commit2(), 0);
  EXPECT_EQ(menus->GetAll(), 1);
  EXPECT_EQ(menus->Item(1)->ObjectState(), voObjectStateClean);

  EXPECT_EQ(ui->Delete(), 0);
  EXPECT_EQ(menus->Delete(7), 0);
  // Both lists are read again from QuickBooks, because the local members alone would not show
  // whether the deletes took effect there.
  EXPECT_EQ(ui->GetAll(), 0);
  EXPECT_EQ(menus->GetAll(), 0);
}

// Which object types a data-event subscription names "Txn": the library's
// own transaction types and the others QuickBooks reports as transactions;
// the payments waiting for a deposit, the lists, the combined transaction
// table's 0 and unknown values are "List".
TEST(DataEventKinds, TransactionEventObjectTypes) {
  // The accepted numbers do not form a range: 42 and 44 are transactions but 43 is not, and 66 and
  // 68 are but 67 is not. A simple comparison with limits would therefore fail one of the two
  // loops.
  for (int t : {22, 23, 27, 29, 33, 34, 36, 38, 39, 40, 41, 42, 44, 48, 50, 51, 52, 32, 35, 59, 66, 68, 69})
    EXPECT_TRUE(IsTxnEventObjectType(t)) << t;
  for (int t : {0, -1, 1, 14, 43, 45, 46, 53, 57, 64, 67, 70, 71, 1000}) EXPECT_FALSE(IsTxnEventObjectType(t)) << t;
}

TEST(qbEventParse, DataCompanyFileAndMenuEvents) {
  // The XML declaration and the qbxml instruction are the first two nodes and the QBXML element
  // the third. The events element is left open here, and each text below adds its event and the
  // closing tags.
  const std::string head = "<?xml version=\"1.0\"?><?qbxml version=\"5.0\"?><QBXML><QBXMLEvents>";
  const std::string host =
      "<CompanyFilePath>C:\\Co.qbw</CompanyFilePath><HostInfo><ProductName>QuickBooks Pro</ProductName>"
      "<MajorVersion>23</MajorVersion><MinorVersion>1</MinorVersion></HostInfo>";
  auto e = qbEvent::Create();
  // The list event below carries no ListID, so the value set here shows whether parsing clears
  // fields that the text does not mention.
  e->ListID = "kept";
  e->ParseXML(head + "<DataEvent>" + host +
              "<ListEvent><ListEventType>Customer</ListEventType></ListEvent></DataEvent></QBXMLEvents></QBXML>");
  EXPECT_EQ(e->EventType, qbEventData);
  EXPECT_EQ(e->CompanyPath, "C:\\Co.qbw");
  EXPECT_EQ(e->ProductName, "QuickBooks Pro");
  EXPECT_EQ(e->MajorVersion, "23");
  EXPECT_EQ(e->MinorVersion, "1");
  EXPECT_EQ(e->ListID, "kept");

  // The operation is compared without regard to case, so "oPeN" counts as open. Reusing one object
  // for both passes also shows that Close sets the flag back to false, and the two Boolean fields
  // cover the spellings "true" and "0".
  for (auto [op, opened] : {std::pair{"oPeN", true}, std::pair{"Close", false}}) {
    e->ParseXML(head + "<UIEvent>" + host + "<CompanyFileEvent><CompanyFileEventOperation>" + op +
                "</CompanyFileEventOperation><IsNewCompany>true</IsNewCompany><IsAutomaticLogin>0"
                "</IsAutomaticLogin></CompanyFileEvent></UIEvent></QBXMLEvents></QBXML>");
    EXPECT_EQ(e->EventType, qbEventUI);
    EXPECT_EQ(e->CompanyfileOpened, opened) << op;
    EXPECT_TRUE(e->NewCompany);
    EXPECT_FALSE(e->AutomaticLogin);
  }

  e->ParseXML(head + "<UIExtensionEvent>" + host +
              "<EventTag>sync</EventTag></UIExtensionEvent></QBXMLEvents></QBXML>");
  EXPECT_EQ(e->EventType, qbEventUIExtension);
  EXPECT_EQ(e->EventTag, "sync");
  // An event object that is parsed into again keeps the values of fields the new text lacks. A
  // caller who reuses one should read only the fields that belong to the current EventType.
  EXPECT_TRUE(e->NewCompany);  // kept from the earlier text

  // Without the document type the root is the second node: the third is missing.
  try {
    e->ParseXML("<?xml version=\"1.0\"?><QBXML><QBXMLEvents><DataEvent>" + host + "</DataEvent></QBXMLEvents></QBXML>");
    FAIL() << "no error";
  } catch (const platform::ComponentError& x) {
    // The outcome is an exception of the Visual Basic kind and not an event with empty fields.
    EXPECT_EQ(x.Number, platform::vb::kObjectVariableNotSet);
  }
}

}  // namespace
}  // namespace Pavimo60
