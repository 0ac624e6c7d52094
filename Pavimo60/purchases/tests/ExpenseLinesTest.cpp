// Expense lines on the shared transaction lines: the lets against a real
// company file (lookups, the mark before the lookup, the owner rule of the
// sales-tax code), AmountAsString, the bodies by session, reading a line and
// the collection's change rule and events.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Pavimo60/enums/LibraryStartup.h"
#include "Pavimo60/namelists/tests/ListTestSupport.h"
#include "Pavimo60/purchases/txnExpenseLine.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/pvEventSink.h"
#include "Pavimo60/session/xmlBldr.h"
#include "platform/runtime/ComponentError.h"

namespace Pavimo60 {
namespace {

using platform::ComponentError;
using platform::Currency;

// Checks expense lines from three sides: single setters, written XML and the collection that holds
// the lines. The tests share one pattern: Use puts an edition into the global session state,
// Loaded parses the sample record into a line, and the test then changes the line or writes it out
// through Body. Because setters and writer both consult that state, Use has to come before the
// step it is meant to affect. The fixture supplies the list entries that names such as Rent, Abel
// and Tax are looked up in, and puts the US edition back after each test.
struct Edition {
  Currency version;
  bool nonUS;
  const char* country;
};
// Overwrites the state that SessionState::Current() returns, so the edition stays in force until
// the next call and must be chosen again whenever a test needs another one.
void Use(const Edition& e) {
  auto& st = SessionState::Current();
  st.SessionQBXMLVersionNumber = e.version;
  st.IsNonUSEdition = e.nonUS;
  st.Country = e.country;
}
const Edition kUS6{Currency::FromInt(6), false, "US"};
const Edition kCA5{Currency::FromInt(5), true, "CA"};
const Edition kCA6{Currency::FromInt(6), true, "CA"};

// The record carries a TaxCodeRef of G on purpose: a line read from it still has an empty TaxCode,
// so a test that wants the code has to set it.
constexpr const char* kRet =
    "<ExpenseLineRet><TxnLineID>E1</TxnLineID><AccountRef><ListID>A1</ListID><FullName>Rent</FullName>"
    "</AccountRef><Amount>125.50</Amount><Memo>May</Memo><CustomerRef><FullName>Abel</FullName></CustomerRef>"
    "<ClassRef><FullName>East</FullName></ClassRef><BillableStatus>NotBillable</BillableStatus>"
    "<TaxCodeRef><FullName>G</FullName></TaxCodeRef></ExpenseLineRet>";

// Gives a line that counts as read from QuickBooks, in the Clean state, so a later Dirty can only
// come from the setter under test. The owner decides whether SetSalesTaxCode is accepted: 23 and
// 27 get as far as the lookup, while 59 and 0 are refused.
std::shared_ptr<txnExpenseLine> Loaded(std::int32_t owner = 23) {
  pugi::xml_document d;
  d.load_string(kRet);
  auto l = txnExpenseLine::Create();
  l->SetOwnerType(owner);
  schema::ReadRecord(*l, d.document_element());
  return l;
}

// Picks the field layout by flag: the one for adding a line by default, or the one for a returned
// record when ret is true.
std::string Body(const txnExpenseLine& l, bool ret = false) {
  auto b = xmlBldr::Create();
  schema::WriteBody(l, ret ? l.Schema().ret : l.Schema().add, *b);
  return b->GetXML().ToString();
}

class ExpenseLinesTest : public testing::SessionTest {
 protected:
  // A2 exists only to be refused: its NonPosting type lets the lookup of Orders succeed, so the
  // error comes from the account's type and not from a missing name.
  void SetUp() override {
    SessionTest::SetUp();
    Import("AccountQueryRs", testing::AccountRet("A1", "Rent", "Expense") +
                                 testing::AccountRet("A2", "Orders", "NonPosting"));
    Import("CustomerQueryRs",
           "<CustomerRet><ListID>C1</ListID><EditSequence>1</EditSequence><Name>Abel</Name><FullName>Abel</FullName>"
           "<IsActive>true</IsActive></CustomerRet>");
    Import("SalesTaxCodeQueryRs",
           "<SalesTaxCodeRet><ListID>S1</ListID><EditSequence>1</EditSequence><Name>Tax</Name><IsActive>true"
           "</IsActive><IsTaxable>true</IsTaxable></SalesTaxCodeRet>");
    Connect();
  }
  // The session state outlives a single test, so without this a Canadian edition or version 2
  // would leak into the next one.
  void TearDown() override { Use(kUS6); }
};

// Each let on a loaded line of a bill: the error it raises (0 for none),
// whether the line is then Dirty, and what the field holds.
TEST_F(ExpenseLinesTest, SettersOnALoadedLine) {
  struct Case {
    const char* name;
    Edition edition;
    std::int32_t owner;
    std::function<void(txnExpenseLine&)> let;
    ErrNum error;
    bool dirty;
    std::function<std::string(const txnExpenseLine&)> value;
    std::string expected;
  };
  auto account = [](const txnExpenseLine& l) { return l.Account(); };
  auto customer = [](const txnExpenseLine& l) { return l.Customer(); };
  auto taxCode = [](const txnExpenseLine& l) { return l.SalesTaxCode(); };
  // The dirty column shows where each setter fails. An unknown account is looked up after the line
  // is marked, so the row expects Dirty with the old Rent still in place; a sales tax code refused
  // for its edition or owner fails before the mark and leaves the line Clean. Raw currency counts
  // ten-thousandths, so 1255000 is 125.50, equal to the loaded amount, and nothing changes. The
  // AmountAsString rows expect Clean even where the value moves.
  const Case cases[] = {
      {"account set", kUS6, 23, [](auto& l) { l.SetAccount("Rent"); }, 0, true, account, "Rent"},
      {"account unknown", kUS6, 23, [](auto& l) { l.SetAccount("Nowhere"); }, err::kBadAccount, true, account, "Rent"},
      {"account non-posting", kUS6, 23, [](auto& l) { l.SetAccount("Orders"); }, err::kNonPostingAccount, true,
       account, "Rent"},
      {"account cleared", kUS6, 23, [](auto& l) { l.SetAccount(""); }, 0, true, account, ""},
      {"customer unknown", kUS6, 23, [](auto& l) { l.SetCustomer("Nobody"); }, err::kCustomerMissing, true, customer,
       "Abel"},
      {"customer cleared", kUS6, 23, [](auto& l) { l.SetCustomer(""); }, 0, true, customer, ""},
      {"same amount", kUS6, 23, [](auto& l) { l.SetAmount(Currency::FromRaw(1255000)); }, 0, false,
       [](auto& l) { return l.AmountAsString(); }, "125.50"},
      {"amount as string", kUS6, 23, [](auto& l) { l.SetAmountAsString("-1,234.5"); }, 0, false,
       [](auto& l) { return l.AmountAsString(); }, "-1,234.50"},
      {"amount as string empty", kUS6, 23, [](auto& l) { l.SetAmountAsString(""); }, 0, false,
       [](auto& l) { return l.AmountAsString(); }, ""},
      {"amount as string bad", kUS6, 23, [](auto& l) { l.SetAmountAsString("12x"); }, err::kInvalidCharacter, false,
       [](auto& l) { return l.AmountAsString(); }, "125.50"},
      {"amount as string two points", kUS6, 23, [](auto& l) { l.SetAmountAsString("1.2.3"); },
       err::kInvalidCharacter, false, [](auto& l) { return l.AmountAsString(); }, "125.50"},
      {"tax code on US", kUS6, 23, [](auto& l) { l.SetTaxCode("G"); }, err::kNonUSOnly, false,
       [](auto& l) { return l.TaxCode(); }, ""},
      {"sales tax code on CA 6.0 bill", kCA6, 23, [](auto& l) { l.SetSalesTaxCode("Tax"); }, 0, true, taxCode, "Tax"},
      {"sales tax code unknown", kCA6, 27, [](auto& l) { l.SetSalesTaxCode("Zero"); }, err::kSalesTaxCodeMissing,
       true, taxCode, ""},
      {"sales tax code on CA 5.0", kCA5, 23, [](auto& l) { l.SetSalesTaxCode("Tax"); }, err::kPropertyNotForTxnType,
       false, taxCode, ""},
      {"sales tax code on an item receipt", kCA6, 59, [](auto& l) { l.SetSalesTaxCode("Tax"); },
       err::kPropertyNotForTxnType, false, taxCode, ""},
      {"sales tax code with no owner", kCA6, 0, [](auto& l) { l.SetSalesTaxCode("Tax"); }, err::kInternal, false,
       taxCode, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Use(c.edition);
    auto l = Loaded(c.owner);
    // Stops the whole test, not just this row, because the Dirty column means nothing if the line
    // did not start Clean.
    ASSERT_EQ(l->ObjectState(), voObjectStateClean);
    ErrNum raised = 0;
    // Only ComponentError is caught; raised stays 0 when the setter succeeds, which is what the
    // rows without an error expect.
    try {
      c.let(*l);
    } catch (const ComponentError& e) {
      raised = e.Number;
    }
    EXPECT_EQ(raised, c.error);
    EXPECT_EQ(l->ObjectState(), c.dirty ? voObjectStateDirty : voObjectStateClean);
    EXPECT_EQ(c.value(*l), c.expected);
  }
}

// The same line written on three sessions: the tax codes only where the
// edition has them; Memo always; no TxnLineID outside a Mod.
TEST_F(ExpenseLinesTest, BodiesBySession) {
  struct Case {
    const char* name;
    Edition edition;
    // Plain substrings of the body. TaxCodeRef also matches inside SalesTaxCodeRef, so the CA 5.0
    // row looks for the opening bracket as well. The long CA 6.0 string spans neighbouring
    // elements and so fixes their order too.
    std::vector<const char*> present, absent;
  };
  const Case cases[] = {
      {"US 6.0", kUS6, {"<AccountRef><FullName>Rent</FullName>", "<Amount>125.50</Amount>", "<Memo></Memo>",
                        "<BillableStatus>NotBillable</BillableStatus>"}, {"SalesTaxCodeRef", "TaxCodeRef", "TxnLineID"}},
      {"CA 5.0", kCA5, {"<TaxCodeRef><FullName>G</FullName>"}, {"SalesTaxCodeRef"}},
      {"CA 6.0", kCA6, {"<SalesTaxCodeRef><FullName>Tax</FullName>", "</SalesTaxCodeRef><TaxCodeRef><FullName>G"
                         "</FullName></TaxCodeRef><BillableStatus>"}, {}},
  };
  // The line is filled on CA 6.0 because the US edition refuses SetTaxCode and CA 5.0 refuses
  // SetSalesTaxCode. The loop then changes only the session, so differences between the bodies
  // come from the writer and not from the line.
  Use(kCA6);
  auto l = Loaded();
  l->SetSalesTaxCode("Tax");
  l->SetTaxCode("G");
  l->SetMemo("");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Use(c.edition);
    std::string body = Body(*l);
    for (const char* p : c.present) EXPECT_NE(body.find(p), std::string::npos) << p << " in " << body;
    for (const char* a : c.absent) EXPECT_EQ(body.find(a), std::string::npos) << a << " in " << body;
  }
  // A zero amount is left out; QuickBooks' TaxCodeRef is not read.
  Use(kCA6);
  auto read = Loaded();
  EXPECT_EQ(read->TaxCode(), "");
  EXPECT_EQ(read->BillableStatus(), 2);
  read->SetAmountAsString("");
  EXPECT_EQ(Body(*read, true).find("Amount"), std::string::npos);
}

// Add fills a line through its lets and tells the header once; a let that
// raises leaves the line out; the collection's change rule by version.
TEST_F(ExpenseLinesTest, TheCollection) {
  Use(kUS6);
  // Expected events: one for the first Add, none for the refused Orders, one for the second Add
  // and one for SetAmount, which makes 3. The total of 42 is 40 plus 2, taken before the amount
  // becomes 41. Item counts from zero, so Item(1) is the second line.
  txnExpenseLines lines(23);
  auto sink = pvEventSink::Create();
  int raised = 0;
  auto connection = sink->voEvent.Connect([&](voEnumEventTypes&, std::string&) { ++raised; });
  lines.SetEventSink(sink);
  auto l = lines.Add("Rent", Currency::FromInt(40), "m", "East", "Abel");
  EXPECT_EQ(raised, 1);
  EXPECT_EQ(l->Customer(), "Abel");
  EXPECT_EQ(l->OwnerType(), 23);
  EXPECT_THROW(lines.Add("Orders", Currency::FromInt(5)), ComponentError);
  lines.Add("", Currency::FromInt(2), "", "", "", 1);
  ASSERT_EQ(lines.Count(), 2u);
  EXPECT_EQ(lines.Item(1)->Amount(), Currency::FromInt(2));
  EXPECT_EQ(lines.Total(), Currency::FromInt(42));
  l->SetAmount(Currency::FromInt(41));  // the line tells the header itself
  EXPECT_EQ(raised, 3);
  // Changing a line that was added here, not read, leaves the collection New; Dirty is for
  // collections holding loaded lines.
  EXPECT_EQ(lines.ObjectState(), voObjectStateNew);

  // Lines read from QuickBooks: on 2.0 neither Add nor Clear; above it
  // the collection turns Dirty.
  for (int version : {2, 6}) {
    SCOPED_TRACE(version);
    Use({Currency::FromInt(version), false, "US"});
    txnExpenseLines loaded(23);
    pugi::xml_document d;
    d.load_string(kRet);
    // The cast reaches the base class's Add without arguments, which appends an empty line for
    // ReadRecord to fill. It works on version 2 and leaves the collection Clean, whereas the
    // public Add would raise there.
    schema::ReadRecord(*static_cast<RecordLines&>(loaded).Add(), d.document_element());
    ASSERT_EQ(loaded.ObjectState(), voObjectStateClean);
    if (version == 2) {
      // Caught by hand because the error's number and source are both checked; ADD_FAILURE covers
      // the case where nothing is thrown.
      try {
        loaded.Add("Rent");
        ADD_FAILURE() << "added";
      } catch (const ComponentError& e) {
        EXPECT_EQ(e.Number, err::kFieldCannotBeModified);
        EXPECT_EQ(e.Source, "txnExpenseLines");
      }
      EXPECT_THROW(loaded.Clear(), ComponentError);
      // The line that was read is still there, so the refused Add appended nothing and the refused
      // Clear removed nothing.
      EXPECT_EQ(loaded.Count(), 1u);
    } else {
      loaded.Add("Rent");
      EXPECT_EQ(loaded.ObjectState(), voObjectStateDirty);
    }
  }
}

}  // namespace
}  // namespace Pavimo60
