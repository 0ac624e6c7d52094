// The transaction collections' profile switches and the group line's
// amount, one case each, on a company of the simulated QuickBooks with every
// request traced: how a member that fails validation is named, a commit of
// all members by its other name, what the single-name queries answer, where
// the bill payments write their paid status.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Pavimo60/company/Company.h"
#include "Pavimo60/deposits_and_journal_entries/JournalEntry.h"
#include "Pavimo60/checks/Check.h"
#include "Pavimo60/namelists/tests/ListTestSupport.h"
#include "Pavimo60/payments/BillPayment.h"
#include "Pavimo60/purchases/Bill.h"
#include "Pavimo60/purchases/ItemReceipt.h"
#include "Pavimo60/sales/Invoice.h"
#include "Pavimo60/sales/tests/SalesTestSupport.h"
#include "Pavimo60/sales/txnItemLine.h"
#include "Pavimo60/session/ModConvertDtypes.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/pvErrors.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Dispatch.h"
#include "platform/runtime/Text.h"

namespace Pavimo60 {
namespace {

using platform::ComponentError;
using platform::Variant;
using testing::FirstError;
using testing::FirstField;

// The number and field of the first error, as "number@field".
std::string First(pvErrors& e) { return platform::IntToText(FirstError(e)) + "@" + FirstField(e); }

// A member that fails validation (it names no vendor), committed alone and
// then validated with the others.
template <class Documents>
std::string InvalidMember(Documents& documents) {
  // The blank member goes in first, at position 1, so a field of "1" after Validate would show
  // that it was named by position.
  auto m = documents.Add();
  documents.Add("Bolt Supply");
  // With ErrorMode off the failure is read back from Errors(); nothing here catches a raise.
  SessionState::Current().ErrorMode = false;
  documents.Commit(m);
  // Copied to text before Validate, because both readings come from the collection's own Errors().
  // The commit of one member is expected to name field "0", the validation an empty field that
  // matches the empty key.
  std::string alone = First(*documents.Errors());
  documents.Validate();
  // By its key, which a new member has not yet: not by its position.
  return alone + " " + First(*documents.Errors()) + " key " + m->CollectionKey();
}

// Turns the outcome of a call into text, so that an error number can be one part of a case's
// answer. Only ComponentError is caught; another exception passes through and fails the test.
std::string Raised(const std::function<void()>& step) {
  try {
    step();
  } catch (const ComponentError& e) {
    return platform::IntToText(e.Number);
  }
  return "nothing raised";
}

// One row of the table: the step's returned text must equal want, and the requests traced while it
// ran must hold every sent fragment and no notSent one.
struct SwitchCase {
  const char* name;
  std::function<std::string(Company&)> step;
  std::string want;
  // Empty by default, so a row that leaves them out is judged by its text alone.
  std::vector<const char*> sent = {}, notSent = {};
};

// The name of a row becomes part of the test's name, so it must be unique and made of letters and
// digits.
const SwitchCase kCases[] = {
    {"ABillFailingValidationIsNamedAsAChecksIs", [](Company& c) { return InvalidMember(*c.Bills()); },
     platform::IntToText(err::kValidateFailed) + "@0 " + platform::IntToText(err::kValidateFailed) + "@ key "},
    {"AnItemReceiptFailingValidationIsNamedAsAChecksIs",
     [](Company& c) { return InvalidMember(*c.ItemReceipts()); },
     platform::IntToText(err::kValidateFailed) + "@0 " + platform::IntToText(err::kValidateFailed) + "@ key "},
    {"JournalEntriesCommitAllByName",
     [](Company& c) {
       auto entries = c.JournalEntries();
       platform::OleDate d = platform::OleDate::FromParts(2023, 11, 2);
       // An entry without lines fails validation: the commit files it.
       entries->Add(d, "J-1", "by name");
       SessionState::Current().ErrorMode = false;
       // The call by name takes its target as a Variant holding the base Object pointer, hence the
       // conversion.
       auto target = Variant(std::shared_ptr<platform::Object>(entries));
       // The call answers the number of errors, 1 for the single entry that has no lines. That
       // entry is filed under its temporary key, JournalEntry1.
       const auto errors = platform::CallByName(target, "CommitAll", platform::DispatchArgs({}, {})).ToLong();
       const std::string filed = platform::IntToText(errors) + " " + First(*entries->Errors());
       auto checks = Variant(std::shared_ptr<platform::Object>(c.Checks()));
       // The contrast to the journal entries: checks have no member of this name, so the same call
       // must raise kObjectDoesntSupport.
       return filed + " " +
              Raised([&] { platform::CallByName(checks, "CommitAll", platform::DispatchArgs({}, {})); });
     },
     "1 " + platform::IntToText(err::kValidateFailed) + "@JournalEntry1 " +
         platform::IntToText(platform::vb::kObjectDoesntSupport)},
    {"TheSingleNameQueriesAnswerZero",
     [](Company& c) {
       auto invoices = c.Invoices();
       const auto byEntity = invoices->GetBySingleEntity("Abel", false);
       // Counted before the account query runs, so the 2 belongs to the entity query alone. It
       // shows that invoices were loaded although the query itself answered 0.
       const auto loaded = invoices->Count();
       const auto byAccount = invoices->GetBySingleAccount("Accounts Receivable", false);
       return platform::IntToText(byEntity) + " " + platform::IntToText(loaded) + " " + platform::IntToText(byAccount);
     },
     "0 2 0", {"<EntityFilter><FullName>Abel</FullName></EntityFilter>", "<AccountFilter>"}},
    {"BillPaymentsPaidStatus",
     [](Company& c) {
       // All three queries land in one log. The date span passes 3 (NotPaidOnly) and the other two
       // pass 2 (PaidOnly), so a PaidOnly straight after a date filter could come only from the
       // macro query, which must not write it there.
       auto payments = c.BillPayments();
       payments->GetByRefNumber("1", "9", true, 0, 2);
       payments->GetByDateSpan(platform::OleDate::FromParts(2023, 1, 1), platform::OleDate::FromParts(2024, 1, 1),
                               false, true, 0, 3);
       payments->GetByDateMacro(1, true, 0, 2);
       // A fixed text, since this case is decided by the fragments in the log and by their order:
       // the reference range has the paid status after the line switch, the date span before it.
       return std::string("sent");
     },
     "sent",
     {"</RefNumberRangeFilter><IncludeLineItems>true</IncludeLineItems><PaidStatus>PaidOnly</PaidStatus>",
      "</TxnDateRangeFilter><PaidStatus>NotPaidOnly</PaidStatus><IncludeLineItems>"},
     {"</TxnDateRangeFilter><PaidStatus>PaidOnly", "<DateMacro>Today</DateMacro></TxnDateRangeFilter><PaidStatus>"}},
    {"AGroupLineTakesItsMembersTotal",
     [](Company& c) {
       // Two kits must come to 150.00 and the first member to 50.00, twice the 75.00 and 25.00
       // that invoice D2 in SetUp carries for one kit.
       auto invoice = c.Invoices()->Add("Abel");
       auto line = invoice->ItemLines().Add("Kit");
       line->SetQuantity(2);
       auto members = static_cast<txnItemLines&>(line->GroupLines()).Item(1);
       return ModConvertDtypes::AmountToQBText(line->Amount()) + " " + ModConvertDtypes::AmountToQBText(members->Amount());
     },
     "150.00 50.00"},
    // A mend: QuickBooks gives no per-group quantity of a member read with
    // its group, so the Part's ScaleToGroupQuantity (GroupUnitQuantity 0)
    // set every member of a loaded group to 0; each takes its share now.
    {"ALoadedGroupScalesItsMembers",
     [](Company& c) {
       // D2 is loaded with one Kit holding 1 of Parts and 10 of Bolt. Setting the group to 2 must
       // give 2 and 20.
       auto invoice = std::static_pointer_cast<Invoice>(c.Invoices()->GetByTxnID("D2"));
       auto line = invoice->ItemLines().Item(1);
       line->SetQuantity(2);
       auto& members = static_cast<txnItemLines&>(line->GroupLines());
       // The cast to an integer drops any fraction, so the answer reads "2 20" without decimals.
       return platform::IntToText(std::int64_t(members.Item(1)->Quantity())) + " " +
              platform::IntToText(std::int64_t(members.Item(2)->Quantity()));
     },
     "2 20"},
};

class TxnCollectionDifferences : public testing::SessionTest, public ::testing::WithParamInterface<SwitchCase> {
 protected:
  // Everything the cases query or add to is imported before Connect: first the lists, then the
  // invoices that refer to their entries by name.
  void SetUp() override {
    SessionTest::SetUp();
    testing::ImportTaxableSaleLists([this](const std::string& rs, const std::string& records) { Import(rs, records); });
    testing::ImportKitLists([this](const std::string& rs, const std::string& records) { Import(rs, records); });
    Import("InvoiceQueryRs", testing::LoadedSaleRet("Invoice"));
    // The amounts agree with each other: 1 x 25.00 and 10 x 5.00 make 75.00, which is both the
    // group's total and the subtotal. Changing a rate or quantity here means changing those too.
    Import("InvoiceQueryRs",
           "<InvoiceRet><TxnID>D2</TxnID><EditSequence>1</EditSequence><CustomerRef><ListID>C1</ListID>"
           "<FullName>Abel</FullName></CustomerRef><TxnDate>2023-11-02</TxnDate><Subtotal>75.00</Subtotal>"
           "<InvoiceLineGroupRet><TxnLineID>G1</TxnLineID><ItemGroupRef><FullName>Kit</FullName></ItemGroupRef>"
           "<Desc>Kit</Desc><Quantity>1</Quantity><IsPrintItemsInGroup>false</IsPrintItemsInGroup>"
           "<TotalAmount>75.00</TotalAmount>"
           "<InvoiceLineRet><TxnLineID>M1</TxnLineID><ItemRef><FullName>Parts</FullName></ItemRef><Quantity>1</Quantity>"
           "<Rate>25.00</Rate><Amount>25.00</Amount></InvoiceLineRet>"
           "<InvoiceLineRet><TxnLineID>M2</TxnLineID><ItemRef><FullName>Bolt</FullName></ItemRef><Quantity>10</Quantity>"
           "<Rate>5.00</Rate><Amount>50.00</Amount></InvoiceLineRet></InvoiceLineGroupRet></InvoiceRet>");
    Connect();
  }
};

TEST_P(TxnCollectionDifferences, AsTheProfileSays) {
  const SwitchCase& c = GetParam();
  auto company = SessionState::Current().Company;
  ASSERT_TRUE(company);
  std::string got;
  // The step runs inside Sent, so the log covers its requests and not those of the setup.
  std::string log = Sent([&] { got = c.step(*company); });
  // A wrong answer does not end the test; the fragments are still checked, and each failure prints
  // the log.
  EXPECT_EQ(got, c.want) << log;
  for (const char* s : c.sent) EXPECT_NE(log.find(s), std::string::npos) << s << "\n" << log;
  for (const char* s : c.notSent) EXPECT_EQ(log.find(s), std::string::npos) << s << "\n" << log;
}

INSTANTIATE_TEST_SUITE_P(Collections, TxnCollectionDifferences, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace Pavimo60
