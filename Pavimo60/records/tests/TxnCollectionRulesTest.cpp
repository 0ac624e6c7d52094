// The rules in which the transaction collections differ, each as one table
// of cases against a generated company in the simulated QuickBooks: what a
// query writes, the positions of a by-name call's arguments, the members a
// type does not have, the field of a member that fails validation, the
// links a loaded document sends in its Mod, the commit that is all or
// nothing, the temporary keys of new documents, and a group item on a line.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Pavimo60/adjustments_builds_time_and_charges/AssemblyBuild.h"
#include "Pavimo60/checks/Check.h"
#include "Pavimo60/checks/CreditCardCharge.h"
#include "Pavimo60/company/Company.h"
#include "Pavimo60/dbwriter/tests/SyncDb.h"
#include "Pavimo60/deposits_and_journal_entries/Deposit.h"
#include "Pavimo60/deposits_and_journal_entries/JournalEntry.h"
#include "Pavimo60/items/ItemInventory.h"
#include "Pavimo60/namelists/tests/ListTestSupport.h"
#include "Pavimo60/names/tests/NamesTestSupport.h"
#include "Pavimo60/orders/Estimate.h"
#include "Pavimo60/orders/SalesOrder.h"
#include "Pavimo60/payments/BillPayment.h"
#include "Pavimo60/payments/ReceivePayment.h"
#include "Pavimo60/purchases/Bill.h"
#include "Pavimo60/purchases/ItemReceipt.h"
#include "Pavimo60/purchases/PurchaseOrder.h"
#include "Pavimo60/purchases/VendorCredit.h"
#include "Pavimo60/records/tests/TxnTestSupport.h"
#include "Pavimo60/records/txnLinkedTransactions.h"
#include "Pavimo60/sales/CreditMemo.h"
#include "Pavimo60/sales/Invoice.h"
#include "Pavimo60/sales/SalesReceipt.h"
#include "Pavimo60/sales/txnItemLine.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/QBConnection.h"
#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/pvError.h"
#include "Pavimo60/session/pvErrors.h"
#include "qbsim/QbSim.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Dispatch.h"
#include "platform/testing/TestEnv.h"

namespace Pavimo60 {
namespace {

using platform::Currency;
using platform::Variant;
using namestest::Raised;
using testing::Has;

class TxnCollectionRulesTest : public testing::GeneratedCompanyTest {
 protected:
  int Scale() const override { return 40; }
  Company& company() { return *SessionState::Current().Company; }
  static Variant Object(std::shared_ptr<platform::Object> o) { return Variant(std::move(o)); }
};

// What a query writes: no MaxReturned in the name queries of sales
// receipts, purchase orders and vendor credits; a sales receipt's paid
// status after the lines in its reference range and before them elsewhere.
TEST_F(TxnCollectionRulesTest, TheElementsOfAQuery) {
  struct Case {
    const char* name;
    std::function<void(Company&)> query;
    const char* present;
    const char* absent;
  };
  const std::vector<std::string> abel{"Abel"}, sales{"Sales"};
  const Case cases[] = {
      {"receipts by entity", [&](Company& c) { c.SalesReceipts()->GetByEntity(abel, false, true, 10); },
       "<EntityFilter>", "MaxReturned"},
      {"receipts by account", [&](Company& c) { c.SalesReceipts()->GetByAccount(sales, false, true, 10); },
       "<AccountFilter>", "MaxReturned"},
      {"orders by entity", [&](Company& c) { c.PurchaseOrders()->GetByEntity(abel, false, true, 10); },
       "<EntityFilter>", "MaxReturned"},
      {"vendor credits by account", [&](Company& c) { c.VendorCredits()->GetByAccount(sales, false, true, 10); },
       "<AccountFilter>", "MaxReturned"},
      {"receipts by reference range",
       [](Company& c) { c.SalesReceipts()->GetByRefNumber("1", "9", true, 0, 3); },
       "</RefNumberRangeFilter><IncludeLineItems>true</IncludeLineItems><PaidStatus>NotPaidOnly</PaidStatus>",
       nullptr},
      {"receipts by reference match",
       [](Company& c) { c.SalesReceipts()->GetByRefNumberMatch("1", qbEnumMatchType(1), true, 0, 3); },
       "</RefNumberFilter><PaidStatus>NotPaidOnly</PaidStatus><IncludeLineItems>true</IncludeLineItems>", nullptr},
      {"all receipts", [](Company& c) { c.SalesReceipts()->GetAll(true, 0, 2); },
       "<SalesReceiptQueryRq><PaidStatus>PaidOnly</PaidStatus><IncludeLineItems>", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string log = Sent([&] { c.query(company()); });
    EXPECT_TRUE(Has(log, c.present)) << log;
    if (c.absent) {
      EXPECT_FALSE(Has(log, c.absent)) << log;
    }
  }
}

// A by-name call with positional arguments puts them where the type's own
// argument list has them: journal entries take no paid status, a deposit's
// GetAll none either.
TEST_F(TxnCollectionRulesTest, PositionalArgumentsByName) {
  std::string db = (platform::testing::TestDir() / "sync.mdb").string();
  writertest::CreateSyncFile(db);
  qb_->SetDatabaseMode(voDatabaseModeOverwrite);
  struct Case {
    const char* name;
    std::shared_ptr<TxnCollection> target;
    const char* member;
    std::vector<Variant> args;
    const char* present;
    bool exported;
  };
  const Case cases[] = {
      {"journal GetAll", company().JournalEntries(), "GetAll", {Variant(true), Variant(7), Variant("")},
       "<MaxReturned>7</MaxReturned>", false},
      {"journal GetByDateMacro", company().JournalEntries(), "GetByDateMacro",
       {Variant(6), Variant(true), Variant(0), Variant(db)}, "<DateMacro>LastMonth</DateMacro>", true},
      {"journal GetByRefNumber", company().JournalEntries(), "GetByRefNumber",
       {Variant("1"), Variant("9"), Variant(true), Variant(0), Variant(db)}, "<RefNumberRangeFilter>", true},
      {"deposits GetAll", company().Deposits(), "GetAll", {Variant(true), Variant(7), Variant(db)},
       "<MaxReturned>7</MaxReturned>", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.target->Clear();
    std::string log = Sent([&] {
      EXPECT_EQ(Raised([&] { platform::CallByName(Object(c.target), c.member, platform::DispatchArgs(c.args)); }), 0);
    });
    EXPECT_TRUE(Has(log, c.present)) << log;
    EXPECT_FALSE(Has(log, "PaidStatus")) << log;
    // With the path in its place the answer went to the database.
    if (c.exported) {
      EXPECT_EQ(c.target->Count(), 0);
    } else {
      EXPECT_GT(c.target->Count(), 0);
    }
  }
}

// A type QuickBooks never voids has no Void: called directly or by name it
// is a missing member.
TEST_F(TxnCollectionRulesTest, TypesWithoutVoid) {
  const std::shared_ptr<TxnCollection> targets[] = {company().Estimates(), company().PurchaseOrders(),
                                                     company().ReceivePayments()};
  for (const auto& t : targets) {
    SCOPED_TRACE(t->Profile().className);
    std::string log = Sent([&] {
      EXPECT_EQ(Raised([&] { t->Void("1-1"); }), platform::vb::kObjectDoesntSupport);
      EXPECT_EQ(Raised([&] { platform::CallByName(Object(t), "Void", platform::DispatchArgs({Variant("1-1")})); }),
                platform::vb::kObjectDoesntSupport);
    });
    EXPECT_FALSE(Has(log, "TxnVoidRq")) << log;
  }
}

// Checks and the card collections name a member that fails validation by
// its key in Validate, and by "0" in a commit of that member.
TEST_F(TxnCollectionRulesTest, TheFieldOfAMemberThatFailsValidation) {
  struct Case {
    const char* name;
    std::shared_ptr<TxnCollection> target;
    std::function<std::shared_ptr<TxnRecord>()> invalid;
  };
  auto& c = company();
  const Case cases[] = {
      // A numbered check to be printed, and card transactions on a bank account.
      {"check", c.Checks(), [&] { return c.Checks()->Add("Checking", "", {}, "101", true); }},
      {"charge", c.CreditCardCharges(), [&] { return c.CreditCardCharges()->Add("Checking"); }},
      {"credit", c.CreditCardCredits(), [&] { return c.CreditCardCredits()->Add("Checking"); }},
  };
  SessionState::Current().ErrorMode = false;
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    k.target->Clear();
    auto member = k.invalid();
    member->SetCollectionKey("mine");
    EXPECT_FALSE(k.target->Validate());
    ASSERT_EQ(k.target->Errors()->Count(), 1);
    EXPECT_EQ(k.target->Errors()->Item(std::size_t(1))->Field(), "mine");
    EXPECT_EQ(k.target->Commit(member), 1);
    EXPECT_EQ(k.target->Errors()->Item(std::size_t(1))->Number(), err::kValidateFailed);
    EXPECT_EQ(k.target->Errors()->Item(std::size_t(1))->Field(), "0");
    k.target->Clear();
  }
  SessionState::Current().ErrorMode = true;
}

// A link the caller adds to a loaded invoice, bill or item receipt goes in
// its Mod, and QuickBooks links the two.
TEST_F(TxnCollectionRulesTest, ALinkAddedToALoadedDocumentGoesInItsMod) {
  struct Case {
    const char* type;
    std::shared_ptr<TxnCollection> docs, targets;
  };
  const Case cases[] = {
      {"Invoice", company().Invoices(), company().SalesOrders()},
      {"Bill", company().Bills(), company().PurchaseOrders()},
      {"ItemReceipt", company().ItemReceipts(), company().PurchaseOrders()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    ASSERT_GT(c.docs->GetAll(false, 1), 0);
    ASSERT_GT(c.targets->GetAll(false, 1), 0);
    auto doc = c.docs->Member(Variant(1));
    const std::string id = doc->TxnId(), target = c.targets->Member(Variant(1))->TxnId();
    ASSERT_EQ(doc->ObjectState(), voObjectStateClean);
    doc->LinkedTxns().Add(target);
    std::string log = Sent([&] { EXPECT_EQ(c.docs->Commit(doc), 0); });
    EXPECT_TRUE(Has(log, std::string("<") + c.type + "ModRq")) << log;
    EXPECT_TRUE(Has(log, "<LinkToTxnID>" + target + "</LinkToTxnID>")) << log;
    std::string dump = QbSim::Dump(path_, c.type);
    auto at = dump.find("<TxnID>" + id + "</TxnID>");
    ASSERT_NE(at, std::string::npos);
    auto end = dump.find(std::string("</") + c.type + "Ret>", at);
    EXPECT_TRUE(Has(dump.substr(at, end - at), "<TxnID>" + target + "</TxnID>")) << dump.substr(at, end - at);
  }
}

// A commit holding a changed bill payment, assembly build, or check below
// qbXML 6.0, raises 0x800403EB while its message is built: nothing is sent,
// not even the new members.
TEST_F(TxnCollectionRulesTest, ACommitWithAMemberThatCannotBeModifiedIsAllOrNothing) {
  struct Case {
    const char* name;
    std::shared_ptr<TxnCollection> target;
    std::function<void(TxnRecord&)> change;
    std::function<std::shared_ptr<TxnRecord>()> add;
    Currency version;
    const char* message;
  };
  auto& c = company();
  const Currency now = SessionState::Current().SessionQBXMLVersionNumber;
  const Case cases[] = {
      {"bill payment", c.BillPayments(), [](TxnRecord& m) { static_cast<BillPayment&>(m).SetMemo(Variant("changed")); },
       [&] {
         auto p = std::static_pointer_cast<BillPayment>(c.BillPayments()->Member(Variant(1)));
         return c.BillPayments()->Add(p->Payee(), Currency::FromInt(1), {}, "", "Checking", "", false, "", 1);
       },
       now, msg::kModifyNotSupported},
      {"assembly build", c.AssemblyBuilds(),
       [](TxnRecord& m) { static_cast<AssemblyBuild&>(m).SetMemo(Variant("changed")); },
       [&] {
         platform::OleDate d;
         return c.AssemblyBuilds()->Add("Kit", d, "", "", 1);
       },
       now, msg::kModifyNotAllowed},
      {"check below 6.0", c.Checks(), [](TxnRecord& m) { static_cast<Check&>(m).SetMemo(Variant("changed")); },
       [&] { return c.Checks()->Add("Checking", "", {}, "", false); }, Currency::FromInt(5),
       msg::kModRqNotSupported},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    ASSERT_GT(k.target->GetAll(), 0);
    k.change(*k.target->Member(Variant(1)));
    auto added = k.add();
    auto& s = SessionState::Current();
    s.SessionQBXMLVersionNumber = k.version;
    std::string description;
    std::string log = Sent([&] {
      try {
        k.target->Commit();
        ADD_FAILURE() << "no raise";
      } catch (const platform::ComponentError& e) {
        EXPECT_EQ(e.Number, err::kInternal);
        description = e.Description;
      }
    });
    s.SessionQBXMLVersionNumber = now;
    EXPECT_EQ(description, k.message);
    EXPECT_FALSE(Has(log, "AddRq")) << log;
    EXPECT_FALSE(Has(log, "ModRq")) << log;
    EXPECT_EQ(added->ObjectState(), voObjectStateNew);
  }
}

// A build QuickBooks refused keeps the refusal: the next commit does not
// send it (it fails validation under its position) until the client clears
// its Errors.
TEST_F(TxnCollectionRulesTest, ARefusedBuildWaitsUntilItsErrorsAreCleared) {
  auto builds = company().AssemblyBuilds();
  builds->Clear();
  platform::OleDate date;
  auto b = builds->Add("Kit", date, "BLD-2", "", 1);
  QbSim::Fault f;
  f.kind = QbSim::Fault::Kind::Status;
  f.statusCode = 3140;
  f.statusMessage = "There is an invalid reference";
  QbSim::SetFaultPlan(path_, {f});
  SessionState::Current().ErrorMode = false;
  EXPECT_EQ(builds->Commit(), 1);
  ASSERT_GT(b->Errors()->Count(), 0);
  EXPECT_FALSE(b->Validate());
  std::string log = Sent([&] { EXPECT_EQ(builds->Commit(), 1); });
  EXPECT_FALSE(Has(log, "BuildAssemblyAddRq")) << log;
  EXPECT_EQ(builds->Errors()->Item(std::size_t(1))->Number(), err::kValidateFailed);
  EXPECT_EQ(builds->Errors()->Item(std::size_t(1))->Field(), "1");
  SessionState::Current().ErrorMode = true;
  b->Errors()->Clear();
  log = Sent([&] { EXPECT_EQ(builds->Commit(), 0); });
  EXPECT_TRUE(Has(log, "<BuildAssemblyAddRq requestID = \"1\">")) << log;
  EXPECT_EQ(b->ObjectState(), voObjectStateClean);
}

// New documents take temporary keys from one counter of their own: a
// customer loaded while a credit memo is filled takes none of them.
TEST_F(TxnCollectionRulesTest, TemporaryKeysRunOnWithoutGaps) {
  ASSERT_GT(company().Invoices()->GetAll(false, 1), 0);
  const std::string customer = std::static_pointer_cast<Invoice>(company().Invoices()->Member(Variant(1)))->Customer();
  auto memos = company().CreditMemos();
  // The second memo's customer is the first one the session looks up.
  auto first = memos->Add();
  auto second = memos->Add(customer);
  auto entry = company().JournalEntries()->Add();
  auto third = memos->Add(customer);
  const std::string key = first->CollectionKey();
  ASSERT_EQ(key.rfind("CreditMemo", 0), 0u) << key;
  const int n = std::stoi(key.substr(10));
  EXPECT_EQ(second->CollectionKey(), "CreditMemo" + std::to_string(n + 1));
  EXPECT_EQ(entry->CollectionKey(), "JournalEntry" + std::to_string(n + 2));
  EXPECT_EQ(third->CollectionKey(), "CreditMemo" + std::to_string(n + 3));
  EXPECT_EQ(memos->Item(Variant(second->CollectionKey())), second);
}

// A line set to a group item makes the group's member lines, scaled by the
// group line's quantity, and the document's subtotal counts them.
TEST_F(TxnCollectionRulesTest, AGroupItemMakesItsMemberLines) {
  ASSERT_GT(company().Invoices()->GetAll(false, 1), 0);
  const std::string customer = std::static_pointer_cast<Invoice>(company().Invoices()->Member(Variant(1)))->Customer();
  auto invoice = company().Invoices()->Add(customer);
  auto line = invoice->ItemLines().Add("Install Pack");
  ASSERT_TRUE(line->IsGroup());
  auto& members = line->Members();
  ASSERT_EQ(members.Count(), 2u);
  struct Member {
    const char* item;
    float perGroup;
    Currency rate;
  };
  const Member expected[] = {{"Installation", 1, Currency::FromInt(60)}, {"Cable", 10, Currency::FromRaw(25000)}};
  for (float quantity : {1.0f, 2.0f}) {
    SCOPED_TRACE(quantity);
    if (quantity != 1.0f) line->SetQuantity(quantity);
    Currency sum;
    for (std::size_t i = 0; i < 2; ++i) {
      auto m = members.Item(i + 1);
      EXPECT_EQ(m->Item(), expected[i].item);
      EXPECT_TRUE(m->IsGroupMemberLine());
      EXPECT_EQ(m->GroupUnitQuantity(), expected[i].perGroup);
      EXPECT_EQ(m->Quantity(), expected[i].perGroup * quantity);
      sum = sum + Currency::FromDouble(expected[i].rate.ToDouble() * expected[i].perGroup * quantity);
    }
    EXPECT_EQ(invoice->Subtotal(), sum);
  }
  EXPECT_EQ(invoice->Subtotal(), Currency::FromInt(170));
}

// A sales line of an inventory item raises its own shortage event when it
// asks for more than is on hand and not on sales orders.
TEST_F(TxnCollectionRulesTest, TheLineTellsOfAShortage) {
  ASSERT_GT(company().Invoices()->GetAll(false, 1), 0);
  const std::string customer = std::static_pointer_cast<Invoice>(company().Invoices()->Member(Variant(1)))->Customer();
  auto invoice = company().Invoices()->Add(customer);
  auto line = invoice->ItemLines().Add("Part 100");
  auto part = std::dynamic_pointer_cast<ItemInventory>(line->ItemObject());
  ASSERT_TRUE(part);
  const float available = float(part->QuantityOnHand() - part->QuantityOnSalesOrder());
  std::vector<std::string> heard;
  auto connection = line->InsuficientQuantity.Connect(
      [&](std::shared_ptr<ItemInventory> item) { heard.push_back(item ? item->FullName() : "none"); });
  int headerHeard = 0;
  auto headerConnection = invoice->NoQuantity.Connect([&](std::shared_ptr<pvItem>) { ++headerHeard; });
  struct Case {
    float quantity;
    std::size_t heardAfter;
  };
  for (const Case c : {Case{available, 0}, Case{available + 1, 1}, Case{available, 1}}) {
    SCOPED_TRACE(c.quantity);
    line->SetQuantity(c.quantity);
    EXPECT_EQ(heard.size(), c.heardAfter);
    EXPECT_EQ(std::size_t(headerHeard), c.heardAfter);
  }
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0], "Part 100");
}

}  // namespace
}  // namespace Pavimo60
