// Sales-tax payment checks: read with their lines under either element name,
// read-only once read, never written or valid, the lines re-read once
// through the company's collection, and the query-only collection with its
// table by name.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "Pavimo60/company/Company.h"
#include "Pavimo60/dbwriter/tests/SyncDb.h"
#include "Pavimo60/namelists/tests/ListTestSupport.h"
#include "Pavimo60/payments/SalesTaxPaymentCheck.h"
#include "Pavimo60/records/tests/TxnTestSupport.h"
#include "Pavimo60/session/DBInterface.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/PavimoGlobals.h"
#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/pvError.h"
#include "Pavimo60/session/pvErrors.h"
#include "Pavimo60/session/xmlBldr.h"
#include "qbsim/QbSim.h"
#include "platform/runtime/ClassFactory.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Dispatch.h"
#include "platform/testing/TestEnv.h"

namespace Pavimo60 {
namespace {

using namespace testing;

// Two lines, once as QuickBooks names them and once by the bare name.
std::string CheckRet(const std::string& id, bool lines, const char* lineName = "SalesTaxPaymentCheckLineRet") {
  // The tests compare against the values written here (1234.56, 88, Q3 tax, State Board,
  // 2023-11-05), so a change to one of them has to be matched in their expectations.
  std::string r = "<SalesTaxPaymentCheckRet><TxnID>" + id +
                  "</TxnID><TimeCreated>2023-11-01T10:00:00</TimeCreated><TimeModified>2023-11-01T10:00:00"
                  "</TimeModified><EditSequence>3</EditSequence><TxnNumber>7</TxnNumber><PayeeEntityRef><FullName>"
                  "State Board</FullName></PayeeEntityRef><TxnDate>2023-11-05</TxnDate><BankAccountRef><ListID>B1"
                  "</ListID><FullName>Checking</FullName></BankAccountRef><Amount>1234.56</Amount><RefNumber>88"
                  "</RefNumber><Memo>Q3 tax</Memo><Address><Addr1>1 Capitol Way</Addr1></Address>"
                  "<IsToBePrinted>true</IsToBePrinted>";
  // Each pass adds one line whose TxnLineID is the item name plus -1, so City Tax gives City
  // Tax-1. With lines false the record carries no line element at all.
  if (lines)
    for (const char* item : {"State Tax", "City Tax"})
      r += std::string("<") + lineName + "><TxnLineID>" + item + "-1</TxnLineID><ItemSalesTaxRef><FullName>" +
           item + "</FullName></ItemSalesTaxRef><Amount>12.34</Amount></" + lineName + ">";
  return r + "</SalesTaxPaymentCheckRet>";
}

// Every test starts connected to a file holding two checks that differ only in their TxnID and in
// the element name of their lines.
class SalesTaxPaymentChecksTest : public testing::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    // P1 takes the default Ret name and P2 the bare one, so a test that walks both checks covers
    // both spellings.
    Import("SalesTaxPaymentCheckQueryRs", CheckRet("P1", true) + CheckRet("P2", true, "SalesTaxPaymentCheckLine"));
    Connect();
  }
};

// The same check is loaded once under each line name and must give the same answers, so a caller
// never has to know which name the record used. A last record with neither lines nor a
// BankAccountRef shows what is left empty.
TEST_F(SalesTaxPaymentChecksTest, ReadingUnderEitherLineName) {
  for (const char* name : {"SalesTaxPaymentCheckLineRet", "SalesTaxPaymentCheckLine"}) {
    SCOPED_TRACE(name);
    auto c = testing::Loaded<SalesTaxPaymentCheck>(CheckRet("P1", true, name).c_str());
    EXPECT_EQ(c->ObjectState(), voObjectStateClean);
    EXPECT_EQ(c->ObjectType(), voObjectTypeSalesTaxPaymentCheck);
    EXPECT_EQ(c->Account(), "Checking");
    EXPECT_EQ(c->PayeeEntity(), "State Board");
    // The raw value counts ten-thousandths: 1234.56 times 10000 is 12345600, and the 12.34 of a
    // line is 123400.
    EXPECT_EQ(c->Amount(), Currency::FromRaw(12345600));
    // The words are compared exactly, so the lower-case thousand and the 56/100 for the cents are
    // part of what is expected.
    EXPECT_EQ(c->AmountAsString(), "One thousand Two Hundred Thirty Four and 56/100");
    EXPECT_EQ(c->Address().Line1(), "1 Capitol Way");
    EXPECT_TRUE(c->IsToBePrinted());
    EXPECT_EQ(c->TxnId(), "P1");
    EXPECT_EQ(c->CollectionKey(), "");
    EXPECT_FALSE(c->LinesNotLoaded());
    auto& lines = c->Lines();  // read with them: no request (no session company either)
    ASSERT_EQ(lines.Count(), 2u);
    EXPECT_EQ(lines.ObjectState(), voObjectStateClean);
    // Positions start at 1 and follow the order in the record, State Tax before City Tax. With two
    // lines, position 2 exists and 3 does not.
    EXPECT_EQ(lines.Item(Variant(1))->TxnLineId(), "State Tax-1");
    EXPECT_EQ(lines.Item(Variant(2))->SalesTaxItem(), "City Tax");
    EXPECT_EQ(lines.Item(Variant(2))->Amount(), Currency::FromRaw(123400));
    EXPECT_TRUE(lines.ItemExists(Variant(2)));
    EXPECT_FALSE(lines.ItemExists(Variant(3)));
    // Read lines cannot be removed, nor written; Clear always works.
    auto removed = Thrown([&] { lines.Remove(Variant(1)); });
    EXPECT_EQ(removed.Number, err::kFieldCannotBeModified);
    EXPECT_EQ(removed.Source, "SalesTaxCheckLines");
    // The count shows that the refusal came before anything was taken out.
    EXPECT_EQ(lines.Count(), 2u);
    auto written = Thrown([&] { lines.BuildLinesXml(*xmlBldr::Create()); });
    EXPECT_EQ(written.Number, err::kInternal);
    // This error names the line class as its source, while the refused removal above names the
    // collection.
    EXPECT_EQ(written.Source, "Pavimo: SalesTaxPaymentCheckLine");
    EXPECT_EQ(written.Description, "Insert not supported");
    lines.Clear();
    EXPECT_EQ(lines.Count(), 0u);
  }
  // The account comes from BankAccountRef only.
  auto other = testing::Loaded<SalesTaxPaymentCheck>(
      "<SalesTaxPaymentCheckRet><TxnID>P9</TxnID><AccountRef><FullName>Checking</FullName></AccountRef>"
      "</SalesTaxPaymentCheckRet>");
  EXPECT_EQ(other->Account(), "");
  // A record without any line element counts as not loaded, which is different from a check known
  // to have no lines.
  EXPECT_TRUE(other->LinesNotLoaded());
}

// Every let of a read check refuses and keeps the value; UserData and the
// key take; a New check takes every value and stays New; nothing is ever
// written, the Mod refused at every version, Validate False.
TEST_F(SalesTaxPaymentChecksTest, ReadOnlyOnceRead) {
  using C = SalesTaxPaymentCheck;
  // One attempt to set a value, paired with a test that the value from CheckRet survived it.
  struct Case {
    const char* name;
    std::function<void(C&)> let;
    std::function<bool(C&)> kept;
  };
  // Each let passes a value that differs from the one in CheckRet. A setter that stored first and
  // refused afterwards would therefore be caught by kept.
  const Case cases[] = {
      {"memo", [](C& c) { c.SetMemo(Variant("m")); }, [](C& c) { return c.Memo() == "Q3 tax"; }},
      {"amount", [](C& c) { c.SetAmount(Variant(Currency::FromInt(1))); },
       [](C& c) { return c.Amount() == Currency::FromRaw(12345600); }},
      {"ref number", [](C& c) { c.SetRefNumber("1"); }, [](C& c) { return c.RefNumber() == "88"; }},
      {"account", [](C& c) { c.SetAccount(Variant("Savings")); }, [](C& c) { return c.Account() == "Checking"; }},
      {"payee", [](C& c) { c.SetPayeeEntity(Variant("X")); }, [](C& c) { return c.PayeeEntity() == "State Board"; }},
      {"txn date", [](C& c) { c.SetTxnDate(platform::OleDate::FromParts(2024, 1, 1)); },
       [](C& c) { return c.TxnDate() == platform::OleDate::FromParts(2023, 11, 5); }},
      {"to be printed", [](C& c) { c.SetIsToBePrinted(Variant(false)); }, [](C& c) { return c.IsToBePrinted(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case loads its own check, so nothing an earlier case did can affect the next.
    auto check = testing::Loaded<C>(CheckRet("P1", true).c_str());
    auto raised = Thrown([&] { c.let(*check); });
    EXPECT_EQ(raised.Number, err::kFieldCannotBeModified);
    EXPECT_EQ(raised.Source, "SalesTaxPaymentCheck");
    EXPECT_TRUE(c.kept(*check));
    // A refused let must not mark the check Dirty either.
    EXPECT_EQ(check->ObjectState(), voObjectStateClean);
  }
  auto read = testing::Loaded<C>(CheckRet("P1", true).c_str());
  read->SetUserData(Variant("u"));
  read->SetCollectionKey("k");
  EXPECT_EQ(read->CollectionKey(), "k");
  EXPECT_FALSE(read->Validate());
  // Validate answers False without adding an error, so the reason cannot be found in the check's
  // own Errors.
  EXPECT_EQ(read->Errors()->Count(), 0);
  // Written: empty Add and echo bodies, the Mod refused even at 13.0.
  auto b = xmlBldr::Create();
  EXPECT_EQ(read->XMLInsert(*b), 0);
  EXPECT_EQ(read->XMLQueryRs(*b), 0);
  // Comparing with the text of a newly made builder proves that neither call above added a single
  // element.
  EXPECT_EQ(b->GetXML().ToString(), xmlBldr::Create()->GetXML().ToString());
  auto mod = Thrown([&] { read->XMLModify(*b); });
  EXPECT_EQ(mod.Number, err::kInternal);
  EXPECT_EQ(mod.Source, "Pavimo: SalesTaxPaymentCheck");
  EXPECT_EQ(mod.Description, "ModRq not supported");

  // New: any value, any account name, and still New; no request for lines.
  auto fresh = C::Create();
  fresh->SetMemo(Variant("m"));
  fresh->SetAmount(Variant(Currency::FromInt(5)));
  fresh->SetRefNumber("9");
  fresh->SetAccount(Variant("No such account"));
  // Four values were set and the state is still New; only an object that was read can leave that
  // state for Clean.
  EXPECT_EQ(fresh->ObjectState(), voObjectStateNew);
  EXPECT_EQ(fresh->Account(), "No such account");
  // No date was set on this check, so it carries today's date with the time of day cut off.
  EXPECT_EQ(fresh->TxnDate(), platform::Clock::NowDate().DatePart());
  // The next request is made to fail, so the reads of Lines below pass only if a new check answers
  // without asking QuickBooks.
  FailNextRequest();
  EXPECT_EQ(fresh->Lines().Count(), 0u);
  EXPECT_EQ(fresh->Lines().ObjectState(), voObjectStateNew);
  EXPECT_FALSE(fresh->Validate());
  // The planned fault was not used up, so it is cleared before it can hit a later request on the
  // same file.
  QbSim::ClearFaultPlan(path_);
}

// The collection reads, re-reads a check's lines once, and has no member
// that writes; its queries send the paid status.
TEST_F(SalesTaxPaymentChecksTest, TheQueryOnlyCollection) {
  auto checks = company_->SalesTaxPaymentChecks();
  ASSERT_TRUE(checks);
  // The global accessor hands out the very same object as the company, so what one caller loads
  // the other sees.
  EXPECT_EQ(PavimoGlobals::SalesTaxPaymentChecks().get(), checks.get());
  EXPECT_FALSE(checks->IsMaster());
  // Both imported checks are counted. The request is matched as a whole element, so an added
  // filter or an IncludeLineItems would fail the test.
  std::string log = Sent([&] { EXPECT_EQ(checks->GetAll(false, 0, 3), 2); });
  EXPECT_TRUE(Has(log, "<SalesTaxPaymentCheckQueryRq><PaidStatus>NotPaidOnly</PaidStatus></SalesTaxPaymentCheckQueryRq>"))
      << log;
  // Read without lines: the first read of Lines asks once, whichever name
  // QuickBooks keeps the lines under.
  for (int i : {1, 2}) {
    SCOPED_TRACE(i);
    auto c = checks->Item(Variant(i));
    // This has to hold before the log is taken, otherwise the request expected from the first read
    // of Lines would have no reason to be sent.
    ASSERT_TRUE(c->LinesNotLoaded());
    log = Sent([&] { EXPECT_EQ(c->Lines().Count(), 2u); });
    EXPECT_TRUE(Has(log, "<TxnID>" + c->TxnId() + "</TxnID><IncludeLineItems>true</IncludeLineItems>")) << log;
    // The second read must leave no query in the log, which shows that the fetched lines are kept
    // by the check.
    EXPECT_EQ(Sent([&] { EXPECT_EQ(c->Lines().Count(), 2u); }).find("QueryRq"), std::string::npos);
  }
  // Validate: each member fails under its key.
  checks->Item(Variant(1))->SetCollectionKey("first");
  // Both members fail because a sales-tax payment check never validates, which makes two errors.
  // Only the first was given a key, and its error carries that key as Field.
  EXPECT_FALSE(checks->Validate());
  ASSERT_EQ(checks->Errors()->Count(), 2);
  EXPECT_EQ(checks->Errors()->Item(std::size_t(1))->Field(), "first");
  EXPECT_EQ(checks->Errors()->Item(std::size_t(1))->Number(), err::kValidateFailed);
  // Held already: no request.
  FailNextRequest();
  // The pointers are compared, so the collection must return the object it already holds and not
  // another one with the same ID.
  EXPECT_EQ(checks->GetByTxnID("P2"), checks->Item(Variant(2)));
  QbSim::ClearFaultPlan(path_);
  // Wrapping the collection as a plain object lets members be called by name. A missing member
  // then shows up as a run-time error that can be tested, where a typed call would not compile.
  auto target = Variant(std::shared_ptr<platform::Object>(checks));
  for (const char* member : {"Add", "Delete", "Void", "Commit", "Commit2"}) {
    SCOPED_TRACE(member);
    EXPECT_EQ(Thrown([&] { platform::CallByName(target, member, platform::DispatchArgs({Variant("P1")})); }).Number,
              platform::vb::kObjectDoesntSupport);
  }
  // The count is unchanged, so neither the lookup by TxnID nor the refused calls added or dropped
  // a check.
  EXPECT_EQ(checks->Count(), 2);
  // The class must also be registered under its text name, so that the factory can make it without
  // the typed class.
  EXPECT_TRUE(std::dynamic_pointer_cast<SalesTaxPaymentChecks>(
      platform::ClassFactory::Instance().Create("Pavimo60.SalesTaxPaymentChecks")));
}

// The table by name with a database path, as the loader calls it, holds the
// rows a raw query writes; lines under either name land in the line table.
TEST_F(SalesTaxPaymentChecksTest, TheTableByNameHoldsTheRowsOfARawQuery) {
  // Two files are filled by different routes: byname.mdb through the collection, raw.mdb by a
  // query sent directly and handed to the database writer. Equal rows mean the collection loses or
  // changes nothing in the compared columns.
  const std::string byName = (platform::testing::TestDir() / "byname.mdb").string();
  const std::string raw = (platform::testing::TestDir() / "raw.mdb").string();
  writertest::CreateSyncFile(byName);
  writertest::CreateSyncFile(raw);
  qb_->SetDatabaseMode(voDatabaseModeOverwrite);
  auto target = Variant(std::shared_ptr<platform::Object>(company_->SalesTaxPaymentChecks()));
  // All three arguments go by name and none by position, so the spelling of the parameter names is
  // part of what is tested. The span covers both checks, whose dates lie in November 2023.
  const platform::DispatchArgs args({}, {{"FromDate", Variant(platform::OleDate::FromParts(2023, 1, 1))},
                                         {"ToDate", Variant(platform::OleDate::FromParts(2024, 1, 1))},
                                         {"smdbpath", Variant(byName)}});
  // The expected result is 0 although two checks match; the rows are looked for in the file
  // instead.
  EXPECT_EQ(platform::CallByName(target, "GetByDateSpan", args).ToLong(), 0);
  auto& st = SessionState::Current();
  // This query goes straight to the request processor with the session's ticket, past the
  // collection. It asks for line items, since the line table is compared as well.
  pugi::xml_document d;
  d.load_string(st.RequestProcessor
                    ->ProcessRequest(st.SessionTicket,
                                     "<?xml version=\"1.0\"?><?qbxml version=\"13.0\"?><QBXML><QBXMLMsgsRq onError="
                                     "\"stopOnError\"><SalesTaxPaymentCheckQueryRq><IncludeLineItems>true"
                                     "</IncludeLineItems></SalesTaxPaymentCheckQueryRq></QBXMLMsgsRq></QBXML>")
                    .c_str());
  platform::OleDate now;
  RequireDatabaseWriter()->GenMakeDBRecs(RequireFirstResponseElement(d), raw, "SalesTaxPaymentCheck", now);
  auto a = writertest::OpenFile(byName);
  auto b = writertest::OpenFile(raw);
  // The ORDER BY matters: the row lists are compared in sequence, so an unsorted result could
  // differ between two equal files.
  for (const char* sql : {"SELECT TxnID, BankAccountRef_FullName, Amount, Memo FROM salestaxpaymentcheck ORDER BY TxnID",
                          "SELECT IDKEY, TxnLineID, ItemSalesTaxRef_FullName, Amount FROM salestaxpaymentchecklinedetail "
                          "ORDER BY IDKEY, TxnLineID"}) {
    SCOPED_TRACE(sql);
    auto rows = writertest::Rows(*a, sql, {});
    EXPECT_EQ(rows, writertest::Rows(*b, sql, {}));
  }
  // Two empty tables would also have compared equal above, so the counts prove that rows were
  // written.
  EXPECT_EQ(writertest::Count(*a, "salestaxpaymentcheck"), 2);
  // Two checks with two lines each give 4, which includes the lines of P2 under the bare name.
  EXPECT_EQ(writertest::Count(*a, "salestaxpaymentchecklinedetail"), 4);
}

}  // namespace
}  // namespace Pavimo60
