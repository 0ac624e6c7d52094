// To-do notes against the simulated QuickBooks: keyed by their place, named
// by their note, given once, and queried by done status.
#include <gtest/gtest.h>

#include <string>

#include "Pavimo60/company/Company.h"
#include "Pavimo60/namelists/ToDo.h"
#include "Pavimo60/namelists/tests/ListTestSupport.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/pvErrors.h"
#include "Pavimo60/session/xmlBldr.h"
#include "platform/runtime/ComponentError.h"

namespace Pavimo60 {
namespace {

using platform::ComponentError;
using platform::Variant;

// Builds one to-do record as QuickBooks returns it. The texts are pasted in without escaping, so
// the notes must not contain characters such as & or <. All records share the same times and
// reminder date and differ only in ID, note and done flag.
std::string ToDoRet(const std::string& id, const std::string& notes, bool done) {
  return "<ToDoRet><ListID>" + id + "</ListID><TimeCreated>2024-01-05T10:00:00</TimeCreated>"
         "<TimeModified>2024-01-05T10:00:00</TimeModified><EditSequence>1</EditSequence><Notes>" +
         notes + "</Notes><IsActive>true</IsActive><IsDone>" + (done ? "true" : "false") +
         "</IsDone><ReminderDate>2024-03-01</ReminderDate></ToDoRet>";
}

class ToDoListTest : public testing::SessionTest {
 protected:
  // Two open to-dos and one done are imported before Connect. master_ is taken afterwards and is
  // not loaded yet, so a test that needs the records in it calls GetAll first.
  void SetUp() override {
    SessionTest::SetUp();
    Import("ToDoQueryRs", ToDoRet("D1", "Call the bank", false) + ToDoRet("D2", "File taxes", true) +
                              ToDoRet("D3", "Order paper", false));
    Connect();
    master_ = SessionState::Current().Company->ToDoList();
  }
  std::shared_ptr<ToDoList> master_;
};

TEST_F(ToDoListTest, ToDosAreKeyedByTheirPlaceAndNamedByTheirNote) {
  auto list = ToDoList::Create();
  ASSERT_EQ(list->GetAll(), 3);
  // The key is the place followed by a tilde, so "2~" and the number 2 lead to the same member.
  auto second = list->ToDoAt(Variant("2~"));
  EXPECT_EQ(second, list->ToDoAt(Variant(2)));
  EXPECT_EQ(second->Name(), second->Notes());
  EXPECT_EQ(second->FullName(), "");
  EXPECT_TRUE(second->IsDone());
  EXPECT_EQ(second->ReminderDate(), platform::OleDate::FromParts(2024, 3, 1));
  // Any request would fail now, so both lookups must be answered from the members already held.
  FailNextRequest();
  EXPECT_EQ(list->GetByFullName("2~"), second);
  EXPECT_EQ(list->GetByListID(second->ListID()), second);
  QbSim::ClearFaultPlan(path_);

  // One read singly takes the next place, so it can be found by key too.
  auto fresh = ToDoList::Create();
  auto single = fresh->GetByListID(second->ListID());
  ASSERT_NE(single, nullptr);
  EXPECT_EQ(single->CollectionKey(), "1~");
  EXPECT_EQ(fresh->Member(Variant("1~")), single);
  // The place counts within this collection. D3 is the third record in QuickBooks but the second
  // one read here, so its key is 2~.
  EXPECT_EQ(fresh->GetByListID("D3")->CollectionKey(), "2~");

  // A loaded to-do keeps what QuickBooks holds.
  for (auto set : {+[](ToDo& t) { t.SetNotes(Variant("x")); }, +[](ToDo& t) { t.SetIsDone(Variant(false)); },
                   +[](ToDo& t) { t.SetReminderDate(Variant(platform::OleDate())); }}) {
    try {
      set(*second);
      ADD_FAILURE();
    } catch (const ComponentError& e) {
      EXPECT_EQ(e.Number, err::kFieldCannotBeModified);
      EXPECT_EQ(e.Source, "ToDo");
    }
  }
  EXPECT_TRUE(second->IsDone());
  EXPECT_EQ(second->Notes(), "File taxes");
}

TEST_F(ToDoListTest, AddAppendsWithoutAKeyAndCommits) {
  master_->GetAll();
  // The new to-do can be reached by its place, 4, but is not filed under a key: looking up its own
  // CollectionKey finds nothing.
  auto todo = master_->Add("Renew the lease");
  EXPECT_EQ(master_->Count(), 4);
  EXPECT_EQ(master_->ToDoAt(Variant(4)), todo);
  EXPECT_FALSE(master_->ItemExists(Variant(todo->CollectionKey())));
  auto b = xmlBldr::Create();
  b->InsertAddRq(*todo, 4);
  // With no reminder date set the add request leaves the element out, while the query answer below
  // writes it as None.
  EXPECT_EQ(b->GetXML().ToString(),
            "<ToDoAddRq requestID = \"4\"><ToDoAdd><Notes>Renew the lease</Notes><IsActive>1</IsActive>"
            "<IsDone>0</IsDone></ToDoAdd></ToDoAddRq>");
  b->Clear();
  b->InsertQueryRs(*todo, 1);
  EXPECT_NE(b->GetXML().ToString().find("<IsDone>0</IsDone><ReminderDate>None</ReminderDate>"),
            std::string::npos);
  // A to-do returns 0 here, where a sales rep raises.
  EXPECT_EQ(todo->XMLModify(*b), 0);

  // Only the day is sent: the time 15:30 is dropped from the reminder date.
  auto dated = master_->Add("Pay rent", true, false, platform::OleDate::FromParts(2024, 4, 1, 15, 30));
  b->Clear();
  b->InsertAddRq(*dated, 1);
  EXPECT_NE(b->GetXML().ToString().find("<ReminderDate>2024-04-01</ReminderDate>"), std::string::npos);

  auto empty = master_->Add("");
  EXPECT_FALSE(empty->Validate());
  EXPECT_EQ(empty->Errors()->Item(std::size_t(1))->Number(), err::kNotesNull);
  // The longest note allowed has 4095 characters, and one more gives kNotesLength.
  EXPECT_TRUE(master_->Add(std::string(4095, 'n'))->Validate());
  auto tooLong = master_->Add(std::string(4096, 'n'));
  tooLong->Validate();
  EXPECT_EQ(tooLong->Errors()->Item(std::size_t(1))->Number(), err::kNotesLength);
  // The three trial members stand at 6, 7 and 8. They are removed from the end because taking out
  // an earlier one would move the rest up. They must go before the commit, since the empty and the
  // overlong note would fail it.
  master_->Remove(Variant(8));
  master_->Remove(Variant(7));
  master_->Remove(Variant(6));

  EXPECT_EQ(master_->Commit(), 0);
  EXPECT_EQ(todo->ObjectState(), voObjectStateClean);
  EXPECT_FALSE(todo->ListID().empty());
  // Three imported plus the two committed, the lease and the rent.
  EXPECT_EQ(ToDoList::Create()->GetAll(), 5);
}

TEST_F(ToDoListTest, GetByDoneStatusAndDelete) {
  auto list = ToDoList::Create();
  list->GetByDoneStatus(qbDoneStatusDoneOnly, 5);
  EXPECT_NE(list->Builder().RequestText().find("<ToDoQueryRq><MaxReturned>5</MaxReturned>"
                                                "<ActiveStatus>All</ActiveStatus><DoneStatus>DoneOnly</DoneStatus>"
                                                "</ToDoQueryRq>"),
            std::string::npos)
      << list->Builder().RequestText();
  EXPECT_GT(list->Count(), 0);
  FailNextRequest();
  try {
    // The value 4 is not a known done status. The error is kUnknownCode and not the failed
    // request, so the check comes before anything is sent or the members are emptied.
    list->GetByDoneStatus(qbEnumDoneStatus(4));
    FAIL();
  } catch (const ComponentError& e) {
    EXPECT_EQ(e.Number, err::kInternal);
    EXPECT_EQ(e.Description, msg::kUnknownCode);
  }
  EXPECT_GT(list->Count(), 0);  // nothing sent, nothing changed
  QbSim::ClearFaultPlan(path_);

  list->GetAll();
  // The member is found by its ListID, although its key is a place. Three loaded members become
  // two.
  EXPECT_EQ(list->Delete("D1"), 0);  // held: removed whatever its key
  EXPECT_EQ(list->Count(), 2);
  auto other = ToDoList::Create();
  EXPECT_EQ(other->Delete("D2"), 0);  // fetched for the delete, then removed
  EXPECT_EQ(other->Count(), 0);
  auto keep = ToDoList::Create();
  keep->GetAll();
  // D3 is the only record left by now. It is deleted in QuickBooks but stays as a member, so this
  // collection counts 1 while a new query finds none.
  EXPECT_EQ(keep->Delete("D3", false), 0);
  EXPECT_EQ(keep->Count(), 1);
  EXPECT_EQ(ToDoList::Create()->GetAll(), 0);
}

}  // namespace
}  // namespace Pavimo60
