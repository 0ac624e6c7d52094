// Journal entries on the transaction pattern: the bodies by session, the
// lines' lets, Validate, and the collection against the simulated
// QuickBooks (temporary IDs shared with deposits, the commit that sends only
// what changed, the lazy line load, the table by name into SQLite).
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "Pavimo60/company/Company.h"
#include "Pavimo60/dbwriter/tests/SyncDb.h"
#include "Pavimo60/deposits_and_journal_entries/Deposit.h"
#include "Pavimo60/deposits_and_journal_entries/JournalEntry.h"
#include "Pavimo60/namelists/tests/ListTestSupport.h"
#include "Pavimo60/records/tests/TxnTestSupport.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/PavimoGlobals.h"
#include "Pavimo60/session/QBConnection.h"
#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/pvError.h"
#include "Pavimo60/session/pvErrors.h"
#include "Pavimo60/session/pvListObjectRef.h"
#include "Pavimo60/session/xmlBldr.h"
#include "platform/ado/Dao.h"
#include "qbsim/QbSim.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Dispatch.h"
#include "platform/testing/TestEnv.h"

namespace Pavimo60 {
namespace {

using namespace testing;

// The two Canadian sessions sit on either side of qbXML 6.0: a line's sales-tax item goes into the
// body at 6.0 and is left out at 5.0. The US session leaves it out even at 13.0, so the edition
// counts as well as the version.
const Session kUS13{Currency::FromInt(13)};
const Session kCA5{Currency::FromInt(5), true, false, "CA"};
const Session kCA6{Currency::FromInt(6), true, false, "CA"};

// Builds the smallest list record the imports below need. The same text serves as Name and
// FullName, so the record stands at the top level of its list, and ret must be the bare element
// name because it both opens and closes the record.
std::string Name(const char* ret, const char* id, const char* name) {
  return std::string("<") + ret + "><ListID>" + id + "</ListID><EditSequence>1</EditSequence><Name>" + name +
         "</Name><FullName>" + name + "</FullName><IsActive>true</IsActive></" + ret + ">";
}

// Three entries as QuickBooks holds them: lines in the layout's order.
const char* const kEntries =
    "<JournalEntryRet><TxnID>J1</TxnID><TimeCreated>2023-11-01T10:00:00</TimeCreated><EditSequence>1</EditSequence>"
    "<TxnNumber>7</TxnNumber><TxnDate>2023-11-01</TxnDate><RefNumber>GJ-1</RefNumber><Memo>rent</Memo>"
    "<JournalDebitLine><TxnLineID>L1</TxnLineID><AccountRef><FullName>Rent</FullName></AccountRef>"
    "<Amount>100.00</Amount></JournalDebitLine><JournalCreditLine><TxnLineID>L2</TxnLineID><AccountRef>"
    "<FullName>Checking</FullName></AccountRef><Amount>100.00</Amount></JournalCreditLine></JournalEntryRet>"
    "<JournalEntryRet><TxnID>J2</TxnID><EditSequence>1</EditSequence><TxnDate>2023-11-02</TxnDate>"
    "<RefNumber>GJ-2</RefNumber><JournalDebitLine><TxnLineID>L3</TxnLineID><AccountRef><FullName>Rent</FullName>"
    "</AccountRef><Amount>40.00</Amount></JournalDebitLine><JournalCreditLine><TxnLineID>L4</TxnLineID>"
    "<AccountRef><FullName>Checking</FullName></AccountRef><Amount>40.00</Amount></JournalCreditLine>"
    "</JournalEntryRet>"
    "<JournalEntryRet><TxnID>J3</TxnID><EditSequence>1</EditSequence><TxnDate>2023-11-03</TxnDate>"
    "<RefNumber>GJ-3</RefNumber><JournalDebitLine><TxnLineID>L5</TxnLineID><AccountRef><FullName>Rent"
    "</FullName></AccountRef><Amount>5.00</Amount></JournalDebitLine><JournalCreditLine><TxnLineID>L6"
    "</TxnLineID><AccountRef><FullName>Checking</FullName></AccountRef><Amount>5.00</Amount>"
    "</JournalCreditLine></JournalEntryRet>";

// Gives the tests one company file holding three balanced entries and the names their lines may
// refer to. The tests compare against these exact IDs, numbers and amounts, so a change to the
// seed data reaches nearly all of them.
class JournalEntriesTest : public testing::SessionTest {
 protected:
  // The base SetUp comes first, then the imports, and Connect last, so the session opens on a
  // company file that already holds its lists and entries.
  void SetUp() override {
    SessionTest::SetUp();
    // There is one account for each way Validate treats a line: Checking and Rent are
    // unrestricted, Receivables asks for a customer, Payables asks for a vendor, and Orders is
    // refused because it is non-posting.
    Import("AccountQueryRs", testing::AccountRet("B1", "Checking", "Bank") + testing::AccountRet("A1", "Rent", "Expense") +
                                 testing::AccountRet("R1", "Receivables", "AccountsReceivable") +
                                 testing::AccountRet("P1", "Payables", "AccountsPayable") +
                                 testing::AccountRet("N1", "Orders", "NonPosting"));
    // Abel is a customer and Bolt a vendor, so a test can put the wrong kind of entity on a
    // receivables line and still use a name that exists.
    Import("CustomerQueryRs", Name("CustomerRet", "C1", "Abel"));
    Import("VendorQueryRs", Name("VendorRet", "V1", "Bolt"));
    Import("ClassQueryRs", Name("ClassRet", "K1", "East"));
    Import("JournalEntryQueryRs", kEntries);
    Connect();
  }
  // A New entry entered credit, debit, credit.
  std::shared_ptr<JournalEntry> Entered() {
    // The entry is made in the company's own collection, so a later Commit of that collection
    // sends it too. Its credits of 60 and 40 meet the debit of 100, and the order credit, debit,
    // credit shows whether a body keeps the entry order or groups the lines.
    auto e = company_->JournalEntries()->Add();
    e->SetRefNumber("GJ-9");
    e->SetTxnDate(platform::OleDate::FromParts(2023, 12, 1));
    e->Lines().Add("Checking", Currency::FromInt(60), false, "", "", "first credit");
    e->Lines().Add("Rent", Currency::FromInt(100), true, "East", "Abel");
    e->Lines().Add("Checking", Currency::FromInt(40), false);
    e->Lines().Item(1)->SalesTaxItemRef().SetFullName("GST");
    return e;
  }
};

TEST_F(JournalEntriesTest, BodiesBySession) {
  // Use changes the shared session state, so the version in force is kept here and put back by the
  // last statement of the test.
  const Session saved{SessionState::Current().SessionQBXMLVersionNumber, false, false, "US"};
  auto entry = Entered();
  // The credit stands before the debit, and the debit arrives as JournalDebitLineRet instead of
  // JournalDebitLine. Both spellings must load, in document order, with the side taken from the
  // element name.
  auto loaded = testing::Loaded<JournalEntry>(
      "<JournalEntryRet><TxnID>J8</TxnID><EditSequence>4</EditSequence><TxnDate>2023-10-01</TxnDate>"
      "<JournalCreditLine><TxnLineID>L8</TxnLineID><AccountRef><FullName>Checking</FullName></AccountRef>"
      "<Amount>10.00</Amount></JournalCreditLine><JournalDebitLineRet><TxnLineID>L9</TxnLineID><AccountRef>"
      "<FullName>Rent</FullName></AccountRef><Amount>10.00</Amount><BillableStatus>NotBillable"
      "</BillableStatus></JournalDebitLineRet></JournalEntryRet>");
  ASSERT_EQ(loaded->Lines().Count(), 2u);
  EXPECT_FALSE(loaded->Lines().Item(1)->IsDebit());
  EXPECT_TRUE(loaded->Lines().Item(2)->IsDebit());
  // A header memo is set only so that the Mod case can show it is left out of the body.
  loaded->SetMemo("header memo");
  // When ret is true the text comes from Echo and mod is not looked at; otherwise mod chooses
  // between the Add and the Mod body. The inOrder fragments must turn up one after another, while
  // an absent fragment may not turn up anywhere.
  struct Case {
    const char* name;
    Session session;
    bool mod, ret;
    std::shared_ptr<JournalEntry> entry;
    std::vector<std::string> inOrder;
    std::vector<std::string> absent;
  };
  // In the Add the customer goes by ListID, the account and class by FullName, and empty memos are
  // left out. The echo differs on two points: it writes the empty header memo, and it puts the
  // debit before both credits although a credit was entered first.
  const Case cases[] = {
      {"US add", kUS13, false, false, entry,
       {"<JournalEntryAdd><TxnDate>2023-12-01</TxnDate><RefNumber>GJ-9</RefNumber><JournalCreditLine>"
        "<AccountRef><FullName>Checking</FullName></AccountRef><Amount>60.00</Amount><Memo>first credit</Memo>"
        "</JournalCreditLine><JournalDebitLine>",
        "<Amount>100.00</Amount><EntityRef><ListID>C1</ListID></EntityRef><ClassRef><FullName>East</FullName>"
        "</ClassRef></JournalDebitLine><JournalCreditLine>",
        "<Amount>40.00</Amount></JournalCreditLine></JournalEntryAdd>"},
       {"ItemSalesTaxRef", "<Memo></Memo>", "JournalLineType", "TxnLineID"}},
      {"CA 6.0 add", kCA6, false, false, entry,
       {"<Memo>first credit</Memo><ItemSalesTaxRef><FullName>GST</FullName></ItemSalesTaxRef></JournalCreditLine>"},
       {}},
      {"CA 5.0 add", kCA5, false, false, entry, {"<JournalCreditLine>"}, {"ItemSalesTaxRef"}},
      // The Mod: every line as JournalLineMod in entry order; a line
      // QuickBooks does not hold goes with "-1". No header memo.
      {"US mod", kUS13, true, false, loaded,
       {"<JournalEntryMod><TxnID>J8</TxnID><EditSequence>4</EditSequence><TxnDate>2023-10-01</TxnDate>"
        "<RefNumber></RefNumber><JournalLineMod><TxnLineID>L8</TxnLineID><JournalLineType>Credit"
        "</JournalLineType>",
        "<JournalLineMod><TxnLineID>L9</TxnLineID><JournalLineType>Debit</JournalLineType>",
        "<BillableStatus>NotBillable</BillableStatus></JournalLineMod></JournalEntryMod>"},
       {"header memo"}},
      {"US echo", kUS13, false, true, entry,
       {"<RefNumber>GJ-9</RefNumber><Memo></Memo><JournalDebitLine>", "</JournalDebitLine><JournalCreditLine>",
        "<Memo>first credit</Memo>", "<Amount>40.00</Amount></JournalCreditLine></JournalEntryRet>"},
       {}},
  };
  // The session is switched before the text is built because the same entry gives a different body
  // under each one. The US and Canadian adds all share one entry object.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Use(c.session);
    std::string text = c.ret ? testing::Echo(*c.entry) : testing::Body(*c.entry, c.mod);
    EXPECT_EQ(MissingInOrder(text, c.inOrder), "") << text;
    for (const auto& a : c.absent) EXPECT_FALSE(Has(text, a)) << a << " in " << text;
  }
  // A line new to QuickBooks keeps its "-1" after the write.
  Use(kUS13);
  auto fresh = testing::Loaded<JournalEntry>("<JournalEntryRet><TxnID>J7</TxnID><EditSequence>1</EditSequence>"
                                             "</JournalEntryRet>");
  // An answer without any line elements looks the same as one read without lines, so the entry
  // reports its lines as not loaded, not as an entry with zero lines.
  EXPECT_TRUE(fresh->LinesNotLoaded());
  Use(saved);
}

TEST_F(JournalEntriesTest, LinesAndTheirLets) {
  auto e = Entered();
  auto& lines = e->Lines();
  EXPECT_EQ(lines.Count(), 3u);
  // The remaining amount is debits less credits. It starts at 100 - (60 + 40) = 0; raising the
  // first credit to 80 makes it 100 - (80 + 40) = -20, so a negative result means too much credit.
  EXPECT_EQ(e->RemainingAmount(), Currency{});
  lines.Item(1)->SetAmount(Currency::FromInt(80));
  EXPECT_EQ(e->RemainingAmount(), Currency::FromInt(-20));
  // Before puts the line first; a let that raises adds nothing.
  lines.Add("Rent", Currency::FromInt(1), true, "", "", "", 1);
  EXPECT_EQ(lines.Item(1)->Amount(), Currency::FromInt(1));
  EXPECT_EQ(Raised([&] { lines.Add("Nowhere", Currency::FromInt(1)); }), err::kBadAccount);
  EXPECT_EQ(Raised([&] { lines.Add("Rent", Currency::FromInt(1), true, "", "Nobody"); }), err::kEntityMissing);
  // Three entered lines and the inserted one make four. The two refused Adds must leave no
  // half-filled line behind, even where the account was good and only the entity failed.
  EXPECT_EQ(lines.Count(), 4u);
  auto line = lines.Item(2);
  // Currency counts in ten-thousandths, so 12.5 is raw 125000. An empty string leaves the amount
  // as it was instead of setting zero, text with a stray letter raises and also changes nothing,
  // and reading back gives two decimals.
  line->SetAmountAsString("12.5");
  EXPECT_EQ(line->Amount(), Currency::FromRaw(125000));
  line->SetAmountAsString("");
  EXPECT_EQ(line->Amount(), Currency::FromRaw(125000));
  EXPECT_EQ(Raised([&] { line->SetAmountAsString("12x"); }), err::kInvalidCharacter);
  EXPECT_EQ(line->AmountAsString(), "12.50");
  // BillableStatus needs qbXML 3.0.
  const auto version = SessionState::Current().SessionQBXMLVersionNumber;
  // The version is shared by the whole session, so it is lowered only around this one check and
  // put back at once. Even reading the status raises below 3.0.
  SessionState::Current().SessionQBXMLVersionNumber = Currency::FromInt(2);
  EXPECT_EQ(Raised([&] { line->GetBillableStatus(); }), err::kFeatureNotSupported);
  SessionState::Current().SessionQBXMLVersionNumber = version;

  // A loaded entry takes no new line; its lines' lets mark them, so the
  // entry counts as changed; Remove works.
  auto loaded = testing::Loaded<JournalEntry>(
      "<JournalEntryRet><TxnID>J8</TxnID><JournalDebitLine><TxnLineID>L1</TxnLineID><AccountRef><FullName>Rent"
      "</FullName></AccountRef><Amount>5.00</Amount></JournalDebitLine></JournalEntryRet>");
  EXPECT_EQ(Raised([&] { loaded->Lines().Add("Rent"); }), err::kFieldCannotBeModified);
  EXPECT_FALSE(loaded->LinesChanged());
  // Each let runs on an entry loaded afresh, because a mark left by one let would hide that the
  // next one fails to set its own.
  const std::vector<std::function<void(JournalEntryLine&)>> lets = {
      [](JournalEntryLine& l) { l.SetAmount(Currency::FromInt(6)); },
      [](JournalEntryLine& l) { l.SetIsDebit(false); },
      [](JournalEntryLine& l) { l.SetMemo("m"); },
  };
  for (const auto& let : lets) {
    auto fresh = testing::Loaded<JournalEntry>(
        "<JournalEntryRet><TxnID>J8</TxnID><JournalDebitLine><TxnLineID>L1</TxnLineID></JournalDebitLine>"
        "</JournalEntryRet>");
    let(*fresh->Lines().Item(1));
    EXPECT_TRUE(fresh->LinesChanged());
    // A line's change does not move the header's state: the entry stays Clean while LinesChanged
    // is true. Code that decides whether an entry needs validating or sending therefore has to
    // look at both.
    EXPECT_EQ(fresh->ObjectState(), voObjectStateClean);
  }
  loaded->Lines().Remove(1);
  EXPECT_TRUE(loaded->LinesChanged());
}

TEST_F(JournalEntriesTest, Validate) {
  // For a line's failure the entry holds kValidateFailed and the field is the 1-based line number
  // as text, while the line itself holds the precise error. A failure of the header or the totals
  // names its own field and leaves lineError at 0.
  struct Case {
    const char* name;
    std::function<void(JournalEntry&)> build;
    ErrNum error;          // the first error of the entry, 0 for none
    std::string field;
    ErrNum lineError = 0;  // the first error of the first failing line
    std::size_t lines = 0; // lines left
  };
  // The amount is a raw Currency value: 10000 is 1.00 and 1000000 is 100.00, which lets a case
  // miss the balance by the smallest step there is.
  auto line = [](JournalEntry& e, const char* account, std::int64_t raw, bool debit, const char* entity = "") {
    e.Lines().Add(account, Currency::FromRaw(raw), debit, "", entity);
  };
  // Trimming stops at the last line with content: of five lines, Rent, empty, Checking, empty,
  // empty, three are left. An entry of empty lines only keeps both of them and fails with
  // kNoLines. A memo alone makes a line count as filled, so it is kept and its missing account is
  // reported.
  const Case cases[] = {
      {"balanced", [&](JournalEntry& e) { line(e, "Rent", 1000000, true); line(e, "Checking", 1000000, false); }, 0, "",
       0, 2},
      {"0.0001 apart", [&](JournalEntry& e) { line(e, "Rent", 1000001, true); line(e, "Checking", 1000000, false); },
       err::kJournalUnbalanced, "TotalBalance", 0, 2},
      {"trailing empty lines go, an inner one stays",
       [&](JournalEntry& e) {
         line(e, "Rent", 10000, true);
         e.Lines().Add();
         line(e, "Checking", 10000, false);
         e.Lines().Add();
         e.Lines().Add();
       },
       0, "", 0, 3},
      {"only empty lines", [&](JournalEntry& e) { e.Lines().Add(); e.Lines().Add(); }, err::kNoLines,
       "JournalEntryLines", 0, 2},
      {"a memo without account",
       [&](JournalEntry& e) {
         line(e, "Rent", 0, true);
         e.Lines().Add("", {}, false, "", "", "note");
       },
       err::kValidateFailed, "2", err::kAccountRequired, 2},
      {"receivables need a customer",
       [&](JournalEntry& e) { line(e, "Receivables", 10000, true, "Bolt"); line(e, "Checking", 10000, false); },
       err::kValidateFailed, "1", err::kNeedCustomer, 2},
      {"payables need a vendor",
       [&](JournalEntry& e) { line(e, "Payables", 10000, true); line(e, "Checking", 10000, false); },
       err::kValidateFailed, "1", err::kNeedVendor, 2},
      {"a vendor on payables",
       [&](JournalEntry& e) { line(e, "Payables", 10000, true, "Bolt"); line(e, "Checking", 10000, false); }, 0,
       "", 0, 2},
      {"non-posting", [&](JournalEntry& e) { line(e, "Orders", 10000, true); line(e, "Checking", 10000, false); },
       err::kValidateFailed, "1", err::kNonPostingAccount, 2},
      {"negative", [&](JournalEntry& e) { line(e, "Rent", -10000, true); line(e, "Checking", -10000, false); },
       err::kValidateFailed, "1", err::kJournalNegative, 2},
      {"a class nobody knows",
       [&](JournalEntry& e) {
         line(e, "Rent", 10000, true);
         // Unlike an unknown entity, which raises in Add, an unknown class is accepted when it is
         // set and is found only by Validate.
         e.Lines().Item(1)->SetClass("West");
         line(e, "Checking", 10000, false);
       },
       err::kValidateFailed, "1", err::kClassMissing, 2},
      {"an 11-character number and a 4095-character memo",
       [&](JournalEntry& e) {
         // Both limits are inclusive: 11 and 4095 characters pass here, and one more of either
         // fails in the last two cases.
         e.SetRefNumber("12345678901");
         e.SetMemo(std::string(4095, 'm'));
         line(e, "Rent", 10000, true);
         line(e, "Checking", 10000, false);
       },
       0, "", 0, 2},
      {"a 12-character number", [&](JournalEntry& e) { e.SetRefNumber("123456789012"); line(e, "Rent", 0, true); },
       err::kEntryNumberLength, "RefNumber", 0, 1},
      {"a 4096-character memo", [&](JournalEntry& e) { e.SetMemo(std::string(4096, 'm')); line(e, "Rent", 0, true); },
       err::kMemoLength, "Memo", 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto e = company_->JournalEntries()->Add();
    c.build(*e);
    EXPECT_EQ(e->Validate(), c.error == 0);
    EXPECT_EQ(FirstError(*e->Errors()), c.error);
    if (c.error) {
      EXPECT_EQ(FirstField(*e->Errors()), c.field);
    }
    if (c.lineError) {
      // The field text is turned back into the line number, so a case with a lineError must give a
      // number as its field or stoi throws.
      auto failing = e->Lines().Item(std::size_t(std::stoi(c.field)));
      EXPECT_EQ(FirstError(*failing->Errors()), c.lineError);
    }
    EXPECT_EQ(e->Lines().Count(), c.lines);
  }
  // A Clean entry is valid whatever its lines hold, until a line changes.
  auto loaded = testing::Loaded<JournalEntry>(
      "<JournalEntryRet><TxnID>J8</TxnID><JournalDebitLine><TxnLineID>L1</TxnLineID><AccountRef><FullName>Rent"
      "</FullName></AccountRef><Amount>5.00</Amount></JournalDebitLine></JournalEntryRet>");
  EXPECT_TRUE(loaded->Validate());
  // The negative amount would fail on a new entry as well. What matters here is that changing a
  // line ends the shortcut for Clean entries, although the header itself was not touched.
  loaded->Lines().Item(1)->SetAmount(Currency::FromInt(-5));
  EXPECT_FALSE(loaded->Validate());
}

// Temporary IDs from one counter for journal entries and deposits.
TEST_F(JournalEntriesTest, TemporaryIdsAndAdd) {
  // A collection made with Create is not the company's master collection and refuses Add. The
  // company's property and the global accessor must both hand out the one master object.
  EXPECT_EQ(Raised([] { JournalEntries::Create()->Add(); }), err::kMasterOnly);
  auto journals = company_->JournalEntries();
  EXPECT_EQ(PavimoGlobals::JournalEntries().get(), journals.get());
  platform::OleDate date;
  auto first = journals->Add(date, "", "a memo");
  auto deposit = company_->Deposits()->Add("Checking");
  auto second = journals->Add();
  // Cuts the word off by length alone and reads the rest as a number, so the ID must begin with
  // exactly that word.
  auto number = [](const std::string& id, const char* word) { return std::stoi(id.substr(std::strlen(word))); };
  // Only the distance between IDs is checked, since the counter need not start at a known value.
  // If the first entry is JournalEntry5, the deposit is Deposit6 and the second entry
  // JournalEntry7.
  const int n = number(first->TxnId(), "JournalEntry");
  EXPECT_EQ(number(deposit->TxnId(), "Deposit"), n + 1);
  EXPECT_EQ(second->TxnId(), "JournalEntry" + std::to_string(n + 2));
  EXPECT_EQ(first->CollectionKey(), first->TxnId());
  EXPECT_EQ(journals->Item(Variant(first->TxnId())), first);
  // The date written back, no number, the memo kept.
  EXPECT_EQ(date, platform::Clock::NowDate().DatePart());
  EXPECT_FALSE(first->RefNumberSet());
  EXPECT_EQ(first->Memo(), "a memo");
  EXPECT_EQ(first->ObjectState(), voObjectStateNew);
}

// Three loaded entries (one changed in QuickBooks since, one with a changed
// line amount, one untouched) and a New one: the Add and one Mod go, the
// entry changed in QuickBooks is not rewritten.
TEST_F(JournalEntriesTest, ACommitSendsOnlyWhatChanged) {
  auto journals = company_->JournalEntries();
  ASSERT_EQ(journals->GetAll(), 3);
  {
    // J3 is changed through a request of its own, behind the collection's back. The loaded J3 then
    // carries an old number and edit sequence, and a commit that sent it would either be refused
    // or undo GJ-3b.
    auto b = xmlBldr::Create();
    b->NewClear();
    b->OpenAggregate("JournalEntryModRq", "requestID", "1");
    b->OpenAggregateOnly("JournalEntryMod");
    b->CreateElement("TxnID", "J3");
    b->CreateElement("EditSequence", "1");
    b->CreateElement("RefNumber", "GJ-3b");
    b->EndAggregate("JournalEntryMod");
    b->EndAggregate("JournalEntryModRq");
    b->NewSendRequest();
    ASSERT_EQ(b->ErrNumber(), 0) << b->ErrMsg();
  }
  // Both sides go from 40 to 45, because an entry with only one side changed would be out of
  // balance and fail Validate.
  journals->Item(Variant("J2"))->Lines().Item(1)->SetAmount(Currency::FromInt(45));
  journals->Item(Variant("J2"))->Lines().Item(2)->SetAmount(Currency::FromInt(45));
  auto added = Entered();
  added->Lines().Item(1)->SalesTaxItemRef().SetFullName("");
  std::string log = Sent([&] { EXPECT_EQ(journals->Commit(), 0); });
  // The request ID is the entry's place in the collection: J2 is second and the new entry comes
  // fourth, after the three loaded ones. The count over all Mod requests then shows that J1 and J3
  // were not sent.
  EXPECT_EQ(Occurrences(log, "<JournalEntryAddRq requestID = \"4\">"), 1u) << log;
  EXPECT_EQ(Occurrences(log, "<JournalEntryModRq requestID = \"2\">"), 1u) << log;
  EXPECT_EQ(Occurrences(log, "<JournalEntryModRq"), 1u) << log;
  // The edit sequence from the answer must be taken over, or the next change of J2 would go out
  // with a stale one.
  EXPECT_EQ(journals->Item(Variant("J2"))->EditSequence() == "1", false);
  // After the Add the TxnId is the one QuickBooks gave, but the entry stays filed under its
  // temporary ID. Callers that kept the temporary ID can still find it in the collection.
  EXPECT_EQ(added->CollectionKey().rfind("JournalEntry", 0), 0u);
  EXPECT_NE(added->TxnId(), added->CollectionKey());
  std::string dump = QbSim::Dump(path_, "JournalEntry");
  EXPECT_TRUE(Has(dump, "<Amount>45.00</Amount>")) << dump;
  EXPECT_TRUE(Has(dump, "GJ-3b")) << dump;
  EXPECT_TRUE(Has(dump, "<RefNumber>GJ-9</RefNumber>")) << dump;

  // At qbXML 5.0 (QuickBooks takes no change of an entry there) a commit of
  // what was only read sends nothing and raises nothing.
  auto& s = SessionState::Current();
  const auto version = s.SessionQBXMLVersionNumber;
  s.SessionQBXMLVersionNumber = Currency::FromInt(5);
  log = Sent([&] { EXPECT_EQ(journals->Commit(), 0); });
  // The version is put back before the check on the log, so the shared state is already right when
  // the expectation runs.
  s.SessionQBXMLVersionNumber = version;
  EXPECT_FALSE(Has(log, "ModRq")) << log;
}

// Read without lines, its number changed, then Lines: one re-query that
// asks for the lines; the number stays the edited one.
TEST_F(JournalEntriesTest, TheLazyLineLoadKeepsTheEdit) {
  auto journals = company_->JournalEntries();
  ASSERT_EQ(journals->GetAll(false), 3);
  auto e = journals->Item(Variant(1));
  ASSERT_TRUE(e->LinesNotLoaded());
  // The edit is made before the lines are there. The re-query brings back the whole entry, header
  // included, so the load must not write the old number over this one.
  e->SetRefNumber("edited");
  std::string log = Sent([&] { EXPECT_EQ(e->Lines().Count(), 2u); });
  EXPECT_EQ(Occurrences(log, "<JournalEntryQueryRq>"), 1u) << log;
  EXPECT_TRUE(Has(log, "<TxnID>J1</TxnID><IncludeLineItems>true</IncludeLineItems>")) << log;
  EXPECT_TRUE(e->Lines().Item(1)->IsDebit());
  EXPECT_EQ(e->RefNumber(), "edited");
  // Filling in the lines must not reset the state to Clean, or the commit below would pass over
  // the edited number.
  EXPECT_EQ(e->ObjectState(), voObjectStateDirty);
  EXPECT_EQ(Sent([&] { e->Lines(); }).find("JournalEntryQueryRq"), std::string::npos);
  // Another read without lines and edited validates without them and goes
  // as a Mod without lines, which QuickBooks keeps.
  auto other = journals->Item(Variant(2));
  other->SetRefNumber("GJ-2b");
  EXPECT_TRUE(other->Validate());
  log = Sent([&] { EXPECT_EQ(journals->Commit(), 0); });
  EXPECT_FALSE(Has(log, "<JournalEntryQueryRq>")) << log;
  // The two Mods are J1, whose lines were loaded on demand, and J2, whose lines were not. J3 was
  // only read and is not sent.
  EXPECT_EQ(Occurrences(log, "<JournalEntryModRq"), 2u) << log;
  EXPECT_EQ(other->Lines().Count(), 2u);
  // The entry read again with nothing there keeps what it has.
  auto gone = journals->Item(Variant(2));
  journals->Delete("J3", false);
  // This object stands for J3 after its deletion, so GetMe finds nothing in QuickBooks and the
  // collection records exactly one error.
  auto stale = testing::Loaded<JournalEntry>("<JournalEntryRet><TxnID>J3</TxnID></JournalEntryRet>");
  journals->GetMe(*stale);
  EXPECT_EQ(journals->Errors()->Count(), 1);
  EXPECT_EQ(gone->TxnId(), "J2");
}

// The queries of the type: the entity-and-account query, the refused
// commit's message cut, and the table by name into SQLite.
TEST_F(JournalEntriesTest, QueriesCommitsAndTheTableByName) {
  auto journals = company_->JournalEntries();
  // Each name has its own flag for including children: it is off for the account, giving FullName,
  // and on for the entity, giving FullNameWithChildren. The request puts the entity filter before
  // the account filter, the reverse of the argument order.
  std::string log = Sent([&] { journals->GetByAccountAndEntity("Rent", false, "Abel", true, true, 10); });
  EXPECT_TRUE(Has(log, "<JournalEntryQueryRq><MaxReturned>10</MaxReturned><EntityFilter><FullNameWithChildren>"
                       "Abel</FullNameWithChildren></EntityFilter><AccountFilter><FullName>Rent</FullName>"
                       "</AccountFilter><IncludeLineItems>true</IncludeLineItems></JournalEntryQueryRq>"))
      << log;
  // A stale entry is refused: its message without QuickBooks' lead, the
  // collection's error under its key.
  ASSERT_EQ(journals->GetAll(), 3);
  // The memo is changed only to make J1 worth sending; an untouched entry would send no request to
  // be refused.
  journals->Item(Variant("J1"))->SetMemo("x");
  // With ErrorMode off the failure comes back as the return value 1 and as collected errors, which
  // is what the checks below read. It is turned on again straight after the commit.
  SessionState::Current().ErrorMode = false;
  // The status is meant for the next request only, so nothing that talks to QuickBooks may come
  // between this line and the commit.
  StatusAtNextRequest(3200, "The provided edit sequence is out-of-date. QuickBooks error message: stale");
  EXPECT_EQ(journals->Commit(), 1);
  SessionState::Current().ErrorMode = true;
  EXPECT_EQ(FirstField(*journals->Errors()), "J1");
  EXPECT_EQ(journals->Item(Variant("J1"))->Errors()->Item(std::size_t(1))->Description(), "stale");
  // This entry was not read through the collection, so its failure is filed under the general
  // field Object and not under its TxnID.
  auto stranger = testing::Loaded<JournalEntry>("<JournalEntryRet><TxnID>X</TxnID></JournalEntryRet>");
  SessionState::Current().ErrorMode = false;
  journals->Commit(stranger);
  SessionState::Current().ErrorMode = true;
  EXPECT_EQ(FirstField(*journals->Errors()), "Object");

  std::string db = (platform::testing::TestDir() / "sync.mdb").string();
  writertest::CreateSyncFile(db);
  qb_->SetDatabaseMode(voDatabaseModeOverwrite);
  // The collection is called by method and argument name, the way a script would do it. GetAll
  // gets only two named arguments, and the others are left to their defaults.
  auto target = Variant(std::shared_ptr<platform::Object>(journals));
  platform::CallByName(target, "IncludeDataExtensions", platform::DispatchArgs({Variant(true)}));
  platform::CallByName(target, "GetAll",
                       platform::DispatchArgs({}, {{"IncludeLineItems", Variant(true)}, {"smdbpath", Variant(db)}}));
  EXPECT_EQ(journals->Errors()->Count(), 0);
  auto conn = writertest::OpenFile(db);
  auto rows = writertest::Rows(*conn, "SELECT TxnID, RefNumber FROM journalentry ORDER BY TxnID", {});
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0][1], "GJ-1");
  // Debit and credit lines go to separate tables. Each of the three entries has one of each, hence
  // three rows in both.
  EXPECT_EQ(writertest::Count(*conn, "journaldebitlinedetail"), 3);
  EXPECT_EQ(writertest::Count(*conn, "journalcreditlinedetail"), 3);
  // A refused query writes nothing and keeps its status.
  writertest::Scalar(*conn, "DELETE FROM journalentry", {});
  StatusAtNextRequest(3260, "No permission");
  platform::CallByName(target, "GetAll", platform::DispatchArgs({}, {{"smdbpath", Variant(db)}}));
  EXPECT_EQ(FirstError(*journals->Errors()), 3260);
  EXPECT_EQ(writertest::Count(*conn, "journalentry"), 0);
}

// On a Canadian company file a journal line keeps its sales-tax item: sent,
// stored, and written into a Canadian sync database.
TEST(CanadianJournalEntries, TheSalesTaxItemIsKept) {
  // An entry added without a date takes the clock's day, so the clock is set to a fixed moment.
  // This test does not use the fixture and has to prepare the clock, the company file and the
  // connection itself.
  platform::Clock::Set(std::chrono::system_clock::from_time_t(1700000000));
  const std::string path = (platform::testing::TestDir() / "canada.qbw").string();
  QbSim::HostInfo host;
  host.country = "CA";
  host.supportedVersions = {"3.0", "CA3.0", "CA6.0"};  // the item goes from qbXML 6.0 on
  QbSim::CreateCompany(path, host, "Kelvaro Canada");
  // Accounts and the tax item are imported before the connection is opened, the same order as in
  // the fixture.
  QbSim::ImportResponse(path, testing::Response("AccountQueryRs", testing::AccountRet("B1", "Checking", "Bank") +
                                                                      testing::AccountRet("A1", "Rent", "Expense")));
  QbSim::ImportResponse(path, testing::Response("ItemSalesTaxQueryRs",
                                                "<ItemSalesTaxRet><ListID>T1</ListID><EditSequence>1</EditSequence>"
                                                "<Name>GST</Name><IsActive>true</IsActive></ItemSalesTaxRet>"));
  auto qb = QBConnection::Create();
  qb->Connect("", "Kelvaro Test", qbEnumFileOpenMode::DontCare, path);
  // The rest depends on the session having recognised the Canadian edition. Under a US session the
  // item would be left out of the body, and the later failures would hide the real cause.
  ASSERT_TRUE(SessionState::Current().IsNonUSEdition);
  auto journals = PavimoGlobals::JournalEntries();
  auto e = journals->Add();
  e->Lines().Add("Rent", Currency::FromInt(100), true);
  e->Lines().Add("Checking", Currency::FromInt(100), false);
  e->Lines().Item(1)->SetSalesTaxItem("GST");
  EXPECT_EQ(journals->Commit(), 0);
  EXPECT_TRUE(Has(QbSim::Dump(path, "JournalEntry"), "<ItemSalesTaxRef>"));
  const std::string db = (platform::testing::TestDir() / "canada.mdb").string();
  // The sync file is made from the Canadian template to match the edition of the company file,
  // since the query below reads the sales-tax column.
  writertest::CreateSyncFile(db, QbxmlTemplates::TemplateEdition::Canada);
  auto conn = writertest::OpenFile(db);
  qb->SetDatabaseMode(voDatabaseModeOverwrite);
  // A new collection reads the entry back, so the value written comes from QuickBooks and not from
  // the object still in memory. A collection made with Create may query although it may not Add.
  // By now TxnId is the permanent ID given by the commit.
  JournalEntries::Create()->GetByTxnID(e->TxnId(), true, db);
  EXPECT_EQ(writertest::Scalar(*conn, "SELECT ItemSalesTaxRef_FullName FROM journaldebitlinedetail", {}), "GST");
  // Session state is shared by the whole process, so the Canadian connection is closed before
  // another test opens its own.
  qb->CloseConnection();
}

}  // namespace
}  // namespace Pavimo60
