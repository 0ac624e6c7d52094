// The list picker on customers and items, in object mode (collections of
// the picker's own) and in raw mode (the thread's shared light queries).
#include <QAbstractItemView>
#include <QLineEdit>

#include "Pavimo60/enums/EnumTypes.h"
#include "Pavimo60/reports/ListEntries.h"
#include "Pavimo60/session/pvList.h"
#include "fennick6/forms/PickerCombo.h"
#include "fennick6/forms/tests/FennickGuiSupport.h"
#include "fennick6/forms/uxListCombo.h"
#include "platform/controlhost/PropertyBag.h"

namespace Fennick6 {
namespace {

using namespace controlhost::testing;
using guitest::FennickForm;

// Flattens the grid to one string a row, cells joined by "|", so a whole list compares in one
// check. An empty cell adds no text, only its bar: a row whose fourth column is empty ends in "|".
std::vector<std::string> Rows(PickerCombo* c) {
  std::vector<std::string> out;
  for (int r = 0; r < c->RowCount(); ++r) {
    std::string row;
    for (int col = 0; col < c->ColumnCount(); ++col) row += (col ? "|" : "") + c->Cell(col, r);
    out.push_back(row);
  }
  return out;
}

// Sets the properties through a bag, as a host loads a control, and returns the same pointer so
// the call can wrap Place. Init is left to the caller.
uxListCombo* Picker(uxListCombo* p, int listId, bool raw, int filter = 0, bool allowAdd = false) {
  controlhost::PropertyBag bag;
  bag.WriteProperty("ListId", listId);
  bag.WriteProperty("UseRawXMLInterface", raw);
  bag.WriteProperty("ListFilter", filter);
  bag.WriteProperty("AllowAdd", allowAdd);
  p->ReadProperties(bag);
  return p;
}

using CustomerPicker = FennickForm;

// Loads one picker per mode and compares both with a single table, so a difference in wording,
// order or indentation between the modes fails.
TEST_F(CustomerPicker, CustomersAndJobsCarryTheSameWordsInBothModes) {
  OpenCompany(guitest::SmallCompany());
  // The columns are full name, own name, indented name and kind. AllowAdd puts two rows on top,
  // the second a line of dashes with an empty full name. A job is indented three spaces below its
  // customer: "Smith:Oak Street" shows as "   Oak Street".
  const std::vector<std::string> expected = {
      "< Add New >|< Add New >|< Add New >|",
      "|" + std::string(150, '-') + "|" + std::string(150, '-') + "|",
      "Abbott Supply|Abbott Supply|Abbott Supply|Customer:Job",
      "Smith|Smith|Smith|Customer:Job",
      "Smith:Oak Street|Oak Street|   Oak Street|Job",
      "Zeller|Zeller|Zeller|Customer:Job",
  };
  for (bool raw : {false, true}) {
    SCOPED_TRACE(raw ? "raw" : "object");
    auto* p = Picker(Place(new uxListCombo), Pavimo60::voListCustomers, raw, 0, true);
    p->Init();
    EXPECT_EQ(Rows(p->fpCombo1()), expected);
  }
  // The session closing empties the shared entries: the next load asks again.
  EXPECT_EQ(Globals().gCustomerEntries->Count(), 4);
  // The count of 4 before this call is the six rows less the two add-new rows: the shared entries
  // hold customers only.
  gQBConnection()->CloseConnection();
  EXPECT_EQ(Globals().gCustomerEntries->Count(), 0);
}

TEST_F(CustomerPicker, TypingCompletesWithTheHighlightInBothModes) {
  OpenCompany(guitest::SmallCompany());
  Show();
  for (bool raw : {false, true}) {
    SCOPED_TRACE(raw ? "raw" : "object");
    auto* p = Picker(Place(new uxListCombo), Pavimo60::voListCustomers, raw);
    p->Init();
    auto* c = p->fpCombo1();
    c->setFocus();
    // Matching ignores case: "a" finds "Abbott Supply", the text takes the entry's own spelling,
    // and the part not typed is selected.
    QTest::keyClicks(c, "a");
    EXPECT_EQ(p->Text(), "Abbott Supply");
    EXPECT_EQ(c->lineEdit()->selectedText(), "bbott Supply");
    QTest::keyClicks(c, "b");  // continues the highlight: narrows
    EXPECT_EQ(c->lineEdit()->selectedText(), "bott Supply");
    // With everything selected the next key starts a new search; otherwise it would go on
    // narrowing from "ab".
    c->lineEdit()->selectAll();
    // "Oak" matches the job's own name, yet the text becomes the full name, with the highlight
    // starting after the typed letters.
    QTest::keyClicks(c, "Oak");
    EXPECT_EQ(p->Text(), "Smith:Oak Street");
    EXPECT_EQ(c->lineEdit()->selectedText(), " Street");
    // Takes one letter off the typed part and searches again: "Oak" becomes "Oa", which still
    // finds the job.
    QTest::keyClick(c, Qt::Key_Backspace);  // over the highlight
    EXPECT_EQ(p->Text(), "Smith:Oak Street");
    EXPECT_EQ(c->lineEdit()->selectedText(), "k Street");
    // A selection the user made hands Backspace to the combo.
    c->lineEdit()->setSelection(0, 5);
    // Deletes the five selected letters "Smith" without a new search, so the row stays at 2, the
    // job's row in a list without add-new rows.
    QTest::keyClick(c, Qt::Key_Backspace);
    EXPECT_EQ(p->Text(), ":Oak Street");
    EXPECT_EQ(p->CurrentRow(), 2);
  }
}

TEST_F(CustomerPicker, ValidationWarnsAsksAndAddsCustomersThroughTheHost) {
  OpenCompany(guitest::SmallCompany());
  Show();
  // Object mode: no correction, no message; with correction a warning.
  auto* object = Picker(Place(new uxListCombo), Pavimo60::voListCustomers, false);
  object->fpCombo1()->setFocus();
  QTest::keyClicks(object->fpCombo1(), "Nobody");
  bool no = false, yes = true;
  EXPECT_FALSE(object->ValidateData(no));
  std::string shown;
  // The answer is arranged before ValidateData, because the message box holds up that call until
  // it is closed.
  ClickOnNextModal("OK", &shown);
  EXPECT_FALSE(object->ValidateData(yes));
  EXPECT_EQ(shown, "Nobody is not in the Customer list.");
  Reactivate();
  object->SetText("");  // an empty text may leave

  // Raw mode warns also without correction; a name QuickBooks knows passes.
  auto* raw = Picker(Place(new uxListCombo), Pavimo60::voListCustomers, true);
  raw->Init();
  raw->fpCombo1()->setFocus();
  QTest::keyClicks(raw->fpCombo1(), "Nobody");
  ClickOnNextModal("OK", &shown);
  EXPECT_FALSE(raw->ValidateData(no));
  // Nothing pending means the box did open; the text in shown could still be the one from object
  // mode.
  EXPECT_EQ(PendingModalHandlers(), 0);
  Reactivate();
  raw->fpCombo1()->setFocus();
  int checks = 0;
  auto chk = raw->CheckData.Connect([&](bool&) { ++checks; });
  raw->SetText("Zeller");
  EXPECT_TRUE(raw->ValidateData(no));
  // Counting starts after the refused name, so the one check belongs to "Zeller".
  EXPECT_EQ(checks, 1);

  // Yes to adding a customer raises AddNew; the name counts only once the
  // host has added it.
  auto* adding = Picker(Place(new uxListCombo), Pavimo60::voListCustomers, false, 0, true);
  std::vector<std::string> asked;
  // While this is false the handler only records the name, so the first Yes still ends in a
  // refusal.
  bool reallyAdd = false;
  auto add = adding->AddNew.Connect([&](std::string& name, bool&) {
    asked.push_back(name);
    if (reallyAdd) guitest::Send({{"Customer", "<Name>" + name + "</Name>"}});
  });
  adding->fpCombo1()->setFocus();
  QTest::keyClicks(adding->fpCombo1(), "Newcomer");
  ClickOnNextModal("Yes");
  EXPECT_FALSE(adding->ValidateData(yes));
  Reactivate();
  reallyAdd = true;
  ClickOnNextModal("Yes");
  EXPECT_TRUE(adding->ValidateData(yes));
  // AddNew is raised on both attempts, each time with the typed name.
  EXPECT_EQ(asked, (std::vector<std::string>{"Newcomer", "Newcomer"}));
  EXPECT_EQ(adding->Text(), "Newcomer");
  // Rows 0 and 1 are the add-new rows, so a real customer is at 2 or below.
  EXPECT_GE(adding->CurrentRow(), 2);
}

using ItemPicker = FennickForm;

TEST_F(ItemPicker, TheFiltersKeepTheirItemsInEachMode) {
  OpenCompany(guitest::SmallCompany());
  // Returns the full names from a newly loaded picker. Without the reset, a raw picker would reuse
  // the earlier query and miss the tax item sent further down.
  auto names = [&](bool raw, int filter) {
    // Each raw picker of the thread shares one query of the items.
    Globals().gItemEntries.reset();
    auto* p = Picker(Place(new uxListCombo), Pavimo60::voListItems, raw, filter);
    p->Init();
    std::vector<std::string> out;
    for (int r = 0; r < p->fpCombo1()->RowCount(); ++r) out.push_back(p->fpCombo1()->Cell(0, r));
    return out;
  };
  const std::vector<std::string> all = {"Consulting", "Part 100"};
  EXPECT_EQ(names(false, uxListFilterNone), all);
  EXPECT_EQ(names(false, uxListFilterInventory), std::vector<std::string>{"Part 100"});
  EXPECT_EQ(names(true, uxListFilterInventory), all);  // not in raw mode
  guitest::Send({guitest::StateTax()});
  EXPECT_EQ(names(true, uxListFilterNone), (std::vector<std::string>{"Consulting", "Part 100", "State Tax"}));
  // The sales tax filter does work on raw entries, unlike the inventory filter above.
  EXPECT_EQ(names(true, uxListFilterItemSalesTax), std::vector<std::string>{"State Tax"});

  Globals().gItemEntries.reset();
  auto* p = Picker(Place(new uxListCombo), Pavimo60::voListItems, true);
  p->Init();
  // Cell takes the column first: column 3 of row 1 is the description of "Part 100".
  EXPECT_EQ(p->fpCombo1()->Cell(3, 1), "Part one hundred");
}

}  // namespace
}  // namespace Fennick6
