// Terms: due and discount dates of both kinds, the mixed collection against
// the simulated QuickBooks, and its commit.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Pavimo60/accounts/Terms.h"
#include "Pavimo60/company/Company.h"
#include "Pavimo60/dbwriter/tests/SyncDb.h"
#include "Pavimo60/namelists/tests/ListTestSupport.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/pvErrors.h"
#include "Pavimo60/session/xmlBldr.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Dispatch.h"

namespace Pavimo60 {
namespace {

using platform::ComponentError;
using platform::OleDate;
using platform::Variant;

OleDate D(int y, int m, int d) { return OleDate::FromParts(y, m, d); }

TEST(StandardTermDates, DueAndDiscountDates) {
  struct Case {
    int dueDays, discountDays;
    OleDate post, due, discount;
  } cases[] = {
      {30, 0, D(2024, 1, 31), D(2024, 3, 1), OleDate()},  // none without discount days
      {0, 10, D(2023, 2, 25), D(2023, 2, 25), D(2023, 3, 7)},
      {-5, 0, D(2024, 1, 3), D(2023, 12, 29), OleDate()},
  };
  for (const auto& c : cases) {
    auto t = StandardTerm::Create();
    t->SetDueDays(Variant(std::int16_t(c.dueDays)));
    t->SetDiscountDays(Variant(std::int16_t(c.discountDays)));
    EXPECT_EQ(t->CalculateDueDate(c.post), c.due) << c.dueDays;
    EXPECT_EQ(t->CalculateDiscountDate(c.post), c.discount) << c.discountDays;
  }
  // The time of day of the post date is kept.
  auto t = StandardTerm::Create();
  t->SetDueDays(Variant("15"));
  EXPECT_EQ(t->DueDays(), 15);
  OleDate noon = OleDate::FromParts(2024, 5, 1, 12, 0, 0);
  EXPECT_EQ(t->CalculateDueDate(noon), OleDate::FromParts(2024, 5, 16, 12, 0, 0));
  // Texts round half to even; what is no number leaves the field as it was.
  t->SetDueDays(Variant("12.5"));
  EXPECT_EQ(t->DueDays(), 12);
  t->SetDueDays(Variant("13.5"));
  EXPECT_EQ(t->DueDays(), 14);
  EXPECT_THROW(t->SetDueDays(Variant("soon")), ComponentError);
  EXPECT_THROW(t->SetDueDays(Variant("40000")), ComponentError);
  EXPECT_EQ(t->DueDays(), 14);
}

TEST(DateDrivenTermDates, DueDates) {
  struct Case {
    int dayDue, nextMonthDays;
    OleDate post, due;
  } cases[] = {
      {10, 5, D(2024, 1, 3), D(2024, 1, 10)},
      {10, 5, D(2024, 1, 6), D(2024, 2, 10)},
      {10, 5, D(2024, 1, 25), D(2024, 2, 10)},
      {10, 0, D(2024, 1, 10), D(2024, 1, 10)},
      {10, 0, D(2024, 1, 11), D(2024, 2, 10)},
      {10, 5, D(2023, 12, 20), D(2024, 1, 10)},
      {10, 60, D(2024, 1, 25), D(2024, 3, 10)},  // moved twice, never a third time
      {10, 40, D(2024, 11, 25), D(2025, 1, 10)},
      {31, 0, D(2023, 2, 10), D(2023, 3, 3)},  // a day past the month's end runs on
      {31, 5, D(2023, 4, 15), D(2023, 5, 1)},
  };
  for (const auto& c : cases) {
    auto t = DateDrivenTerm::Create();
    t->SetDayOfMonthDue(Variant(std::int16_t(c.dayDue)));
    t->SetDueNextMonthDays(Variant(std::int16_t(c.nextMonthDays)));
    EXPECT_EQ(t->CalculateDueDate(c.post), c.due)
        << c.dayDue << "/" << c.nextMonthDays << " from " << c.post.ToIsoDate();
  }
}

// The discount ends on the first such day of the month on or after the post
// date: never before the document was dated.
TEST(DateDrivenTermDates, DiscountDateIsNeverBeforeThePostDate) {
  struct Case {
    int discountDay;
    OleDate post, discount;
  } cases[] = {
      {15, D(2024, 6, 3), D(2024, 6, 15)},
      {15, D(2024, 6, 15), D(2024, 6, 15)},
      {15, D(2024, 6, 20), D(2024, 7, 15)},
      {5, D(2024, 12, 28), D(2025, 1, 5)},
      {0, D(2024, 3, 10), D(2024, 3, 31)},  // day 0 is the last day of the month before
  };
  for (const auto& c : cases) {
    auto t = DateDrivenTerm::Create();
    t->SetDiscountDayOfMonth(Variant(std::int16_t(c.discountDay)));
    EXPECT_EQ(t->CalculateDiscountDate(c.post), c.discount)
        << c.discountDay << " from " << c.post.ToIsoDate();
  }
}

const char* kMixedTerms =
    "<StandardTermsRet><ListID>T1</ListID><EditSequence>1</EditSequence><Name>Net 30</Name>"
    "<IsActive>true</IsActive><StdDueDays>30</StdDueDays></StandardTermsRet>"
    "<StandardTermsRet><ListID>T2</ListID><EditSequence>1</EditSequence><Name>2% 10 Net 30</Name>"
    "<IsActive>true</IsActive><StdDueDays>30</StdDueDays><StdDiscountDays>10</StdDiscountDays>"
    "<DiscountPct>2.0</DiscountPct></StandardTermsRet>"
    "<DateDrivenTermsRet><ListID>T3</ListID><EditSequence>1</EditSequence><Name>Tenth</Name>"
    "<IsActive>false</IsActive><DayOfMonthDue>10</DayOfMonthDue><DueNextMonthDays>5</DueNextMonthDays>"
    "</DateDrivenTermsRet>";

class TermsTest : public testing::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    QbSim::ImportResponse(path_, testing::Response("TermsQueryRs", kMixedTerms));
    Connect();
    master_ = SessionState::Current().Company->Terms();
  }
  std::shared_ptr<Terms> master_;
};

TEST_F(TermsTest, AMixedResponseGivesMembersOfTheirOwnKind) {
  auto list = Terms::Create();
  ASSERT_EQ(list->GetAll(), 3);
  EXPECT_NE(list->Builder().RequestText().find("<TermsQueryRq requestID = \"1\"><ActiveStatus>All</ActiveStatus>"),
            std::string::npos)
      << list->Builder().RequestText();
  auto two = std::dynamic_pointer_cast<StandardTerm>(list->Member(Variant("2% 10 Net 30")));
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(two->DiscountDays(), 10);
  EXPECT_EQ(two->DiscountPercent(), platform::Currency::FromInt(2));
  auto tenth = std::dynamic_pointer_cast<DateDrivenTerm>(
      Terms::CastObject(std::shared_ptr<platform::Object>(list->Member(Variant(3)))));
  ASSERT_NE(tenth, nullptr);
  EXPECT_TRUE(tenth->IsDateDriven());
  EXPECT_FALSE(tenth->IsActive());
  EXPECT_EQ(tenth->CalculateDueDate(D(2024, 1, 6)), D(2024, 2, 10));
  try {
    Terms::CastObject(std::shared_ptr<platform::Object>(list));
    FAIL();
  } catch (const ComponentError& e) {
    EXPECT_EQ(e.Number, err::kNotATerm);
    EXPECT_EQ(e.Source, "Terms:CastObject");
  }

  // One kind at a time; an unknown kind sends nothing.
  EXPECT_EQ(list->GetAll(qbDateDrivenTerms), 1);
  EXPECT_NE(list->Builder().RequestText().find("<DateDrivenTermsQueryRq"), std::string::npos);
  EXPECT_EQ(list->GetActive(qbStandardTerms), 2);
  FailNextRequest();
  EXPECT_THROW(list->GetByNameRange("A", "Z", qbEnumTermsType(3)), ComponentError);
  EXPECT_THROW(list->Delete("T1", qbTerms), ComponentError);
  QbSim::ClearFaultPlan(path_);
  // A single lookup reads whichever kind QuickBooks has under the name.
  auto fresh = Terms::Create();
  EXPECT_NE(std::dynamic_pointer_cast<DateDrivenTerm>(fresh->GetByFullName("Tenth")), nullptr);
  EXPECT_NE(std::dynamic_pointer_cast<StandardTerm>(fresh->GetByListID("T1")), nullptr);
  EXPECT_EQ(fresh->Count(), 2);
}

TEST_F(TermsTest, QueriesByNameHandTheKindsTableToTheDatabase) {
  std::string db = (platform::testing::TestDir() / "sync.mdb").string();
  writertest::CreateSyncFile(db);
  qb_->SetDatabaseMode(voDatabaseModeOverwrite);
  auto list = Terms::Create();
  list->GetAll();
  auto target = Variant(std::shared_ptr<platform::Object>(list));
  EXPECT_EQ(platform::CallByName(target, "GetAll",
                                 platform::DispatchArgs({}, {{"TermsType", Variant(std::int32_t(qbTerms))},
                                                             {"sMDBPath", Variant(db)}}))
                .ToLong(),
            0);
  EXPECT_EQ(list->Count(), 0);  // emptied first, and nothing loaded
  auto conn = writertest::OpenFile(db);
  EXPECT_EQ(writertest::Count(*conn, "standardterms"), 2);
  EXPECT_EQ(writertest::Count(*conn, "datedriventerms"), 1);
}

// Every query of either kind asks for inactive terms too (only GetActive
// does not), and each goes to its kind's request.
TEST_F(TermsTest, OnlyTheWholeListQueriesNameAStatus) {
  auto list = Terms::Create();
  struct Case {
    std::function<std::int32_t()> query;
    const char* request;
    const char* status;  // nullptr: no ActiveStatus
    std::int32_t count;
  } cases[] = {
      {[&] { return list->GetAll(); }, "<TermsQueryRq requestID = \"1\">", "All", 3},
      {[&] { return list->GetActive(); }, "<TermsQueryRq requestID = \"1\">", "ActiveOnly", 2},
      {[&] { return list->GetActive(qbDateDrivenTerms); }, "<DateDrivenTermsQueryRq", "ActiveOnly", 0},
      {[&] { return list->GetAll(qbDateDrivenTerms); }, "<DateDrivenTermsQueryRq", "All", 1},
      // The name and date filters carry no status, so QuickBooks answers the
      // active terms alone (the date-driven one is inactive).
      {[&] { return list->GetByNameRange("A", "Z", qbDateDrivenTerms); }, "<DateDrivenTermsQueryRq>", nullptr, 0},
      {[&] { return list->GetByNameMatch("Net", qbMatchStartsWith, qbStandardTerms); },
       "<StandardTermsQueryRq>", nullptr, 1},
      {[&] { return list->GetByDateSpan({}, {}); }, "<TermsQueryRq>", nullptr, 2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.query(), c.count) << c.request << c.status;
    std::string sent = list->Builder().RequestText();
    EXPECT_NE(sent.find(c.request), std::string::npos) << sent;
    if (c.status)
      EXPECT_NE(sent.find(std::string("<ActiveStatus>") + c.status + "</ActiveStatus>"), std::string::npos) << sent;
    else
      EXPECT_EQ(sent.find("<ActiveStatus>"), std::string::npos) << sent;
  }
  // A kind that is none of the three is refused before anything is sent.
  const std::string before = list->Builder().RequestText();
  try {
    list->GetAll(qbEnumTermsType(3));
    ADD_FAILURE() << "no error";
  } catch (const platform::ComponentError& e) {
    EXPECT_EQ(e.Description, msg::kBadTypeInGetByType);
  }
  EXPECT_EQ(list->Builder().RequestText(), before);
}

// A term held is the one a lookup gives: asked by name it sends nothing,
// found by a lookup under a name held it is not read in twice.
TEST_F(TermsTest, ALookupGivesTheTermHeld) {
  auto list = Terms::Create();
  ASSERT_EQ(list->GetAll(qbStandardTerms), 2);
  auto held = list->Member(Variant("Net 30"));
  FailNextRequest();
  EXPECT_EQ(list->GetByFullName("net 30"), held);  // nothing sent
  EXPECT_EQ(list->GetByListID("T1"), held);
  QbSim::ClearFaultPlan(path_);
  auto tenth = list->GetByListID("T3");
  ASSERT_NE(std::dynamic_pointer_cast<DateDrivenTerm>(tenth), nullptr);
  EXPECT_EQ(list->Count(), 3);
  list->Remove(Variant("Net 30"));
  auto other = StandardTerm::Create();
  other->SetName("Net 30");
  list->AddMember(other);  // a term of that name QuickBooks does not know yet
  EXPECT_EQ(list->GetByListID("T1"), other);
  EXPECT_EQ(list->Count(), 3);
}

TEST_F(TermsTest, AddAndCommitBothKinds) {
  auto std30 = master_->AddStandard("Net 45", true, 45, 0, {});
  auto dd = master_->AddDateDriven("Fifteenth", 15, false, 0, {}, 0);
  auto b = xmlBldr::Create();
  b->InsertAddRq(*std30, 1);
  b->InsertAddRq(*dd, 2);
  EXPECT_EQ(b->GetXML().ToString(),
            "<StandardTermsAddRq requestID = \"1\"><StandardTermsAdd><Name>Net 45</Name>"
            "<IsActive>true</IsActive><StdDueDays>45</StdDueDays></StandardTermsAdd></StandardTermsAddRq>"
            "<DateDrivenTermsAddRq requestID = \"2\"><DateDrivenTermsAdd><Name>Fifteenth</Name>"
            "<IsActive>0</IsActive><DayOfMonthDue>15</DayOfMonthDue></DateDrivenTermsAdd>"
            "</DateDrivenTermsAddRq>");
  EXPECT_EQ(master_->Commit(), 0);
  EXPECT_EQ(std30->ObjectState(), voObjectStateClean);
  EXPECT_EQ(dd->ObjectState(), voObjectStateClean);
  EXPECT_THROW(dd->SetDayOfMonthDue(Variant(std::int16_t(20))), ComponentError);
  EXPECT_EQ(dd->DayOfMonthDue(), 15);
  EXPECT_THROW(Terms::Create()->AddStandard("Elsewhere"), ComponentError);  // not the master
  EXPECT_EQ(Terms::Create()->GetAll(), 5);
}

// A commit keeps every validation error it met, and one that sends nothing
// does not raise a status left by an earlier query.
TEST_F(TermsTest, CommitReportsWhatItFoundAndNothingElse) {
  StatusAtNextRequest(3260);
  EXPECT_EQ(master_->GetAll(), 0);
  EXPECT_EQ(master_->Errors()->Count(), 1);
  EXPECT_EQ(master_->Commit(), 0);  // nothing to send: no raise
  EXPECT_EQ(master_->Errors()->Count(), 0);

  master_->AddStandard(std::string(32, 'x'));
  master_->AddStandard("Net 60", true, 60);
  master_->AddStandard(std::string(33, 'y'));
  master_->AddStandard("Net 90", true, 90);
  try {
    master_->Commit();
    FAIL();
  } catch (const ComponentError& e) {
    EXPECT_EQ(e.Number, err::kCommitErrors);
    EXPECT_EQ(e.Source, "Terms");
  }
  auto& errs = *master_->Errors();
  ASSERT_EQ(errs.Count(), 2);
  EXPECT_EQ(errs.Item(std::size_t(1))->Field(), std::string(32, 'x'));
  EXPECT_EQ(errs.Item(std::size_t(2))->Field(), std::string(33, 'y'));
  EXPECT_EQ(master_->Member(Variant("Net 90"))->ObjectState(), voObjectStateClean);
}

}  // namespace
}  // namespace Pavimo60
