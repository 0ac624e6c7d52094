// The list and account pickers on a small company, driven with key and
// mouse events as a user drives them.
#include <QAbstractItemView>
#include <QLineEdit>
#include <QTableView>
#include <QTimer>

#include "Pavimo60/enums/EnumTypes.h"
#include "Pavimo60/session/pvList.h"
#include "fennick6/forms/PickerCombo.h"
#include "fennick6/forms/tests/FennickGuiSupport.h"
#include "fennick6/forms/uxAccountCombo.h"
#include "fennick6/forms/uxListCombo.h"
#include "platform/controlhost/PropertyBag.h"
#include "platform/runtime/ComponentError.h"

namespace Fennick6 {
namespace {

using namespace controlhost::testing;
using guitest::FennickForm;

const std::string kDot = "\xC2\xB7";

std::vector<std::string> Column(PickerCombo* c, int column) {
  std::vector<std::string> out;
  for (int r = 0; r < c->RowCount(); ++r) out.push_back(c->Cell(column, r));
  return out;
}

std::string Selected(PickerCombo* c) { return c->lineEdit()->selectedText().toStdString(); }

template <class P>
P* Loaded(P* p, std::initializer_list<std::pair<const char*, QVariant>> keys) {
  controlhost::PropertyBag bag;
  for (const auto& [k, v] : keys) bag.WriteProperty(k, v);
  p->ReadProperties(bag);
  return p;
}

void Type(QWidget* w, const char* text) { QTest::keyClicks(w, text); }

// Drops the list down as a person does and checks it as one sees it: tall
// enough for its rows (as many as the combo shows at once), then clicks the
// third row where it is drawn. Saves the dropped list's picture.
void DropDownAndClickTheThirdRow(PickerCombo* c, const std::string& shot) {
  ASSERT_GE(c->RowCount(), 3);
  c->setFocus();
  c->showPopup();
  auto* view = qobject_cast<QTableView*>(c->view());
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(RunUntil([&] { return view->isVisible(); }));
  int shown = 0;  // the first column a person sees
  while (shown < c->ColumnCount() && view->isColumnHidden(shown)) ++shown;
  ASSERT_LT(shown, c->ColumnCount());
  const int rows = std::min(c->RowCount(), c->maxVisibleItems());
  EXPECT_GE(view->viewport()->height(), rows * view->rowHeight(0))
      << "a list of " << view->viewport()->width() << "x" << view->viewport()->height() << " for " << c->RowCount()
      << " rows";
  EXPECT_GE(view->window()->height(), rows * view->rowHeight(0));
  EXPECT_GT(ExpectNoCutCells(view), 2);
  EXPECT_TRUE(view->window()->grab().save(QString::fromStdString(ScreenshotPath(shot))));
  const QRect third = view->visualRect(view->model()->index(2, shown));
  ASSERT_TRUE(view->viewport()->rect().contains(third)) << "the third row is not in view";
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, third.center());
  RunUntil([&] { return !view->isVisible(); }, 1000);
  QApplication::processEvents();
}

// ---- the account picker

using AccountPicker = FennickForm;

TEST_F(AccountPicker, FindsByNumberBeforeNameAndShowsNumberDotName) {
  OpenCompany(guitest::SmallCompany());
  auto* p = Loaded(Place(new uxAccountCombo), {});
  Show();
  auto* c = p->fpCombo1();
  ASSERT_EQ(c->ColumnCount(), 5);
  // The accounts in QuickBooks' order, by name.
  EXPECT_EQ(c->Cell(1, 3), " 1000 " + kDot + " Checking");
  EXPECT_EQ(c->Cell(4, 3), "Bank");

  c->setFocus();
  Type(c, "12");  // "12-Month Prepaid" comes first, but numbers are tried first
  EXPECT_EQ(p->Text(), "1200 " + kDot + " Accounts Receivable");
  EXPECT_EQ(p->FullName(), "Accounts Receivable");
  EXPECT_EQ(Selected(c), "00 " + kDot + " Accounts Receivable");

  c->lineEdit()->selectAll();
  Type(c, "Che");
  EXPECT_EQ(p->Text(), "1000 " + kDot + " Checking");
  EXPECT_EQ(Selected(c), "cking");
  QTest::keyClick(c, Qt::Key_Backspace);  // over the highlight: "Ch" again
  EXPECT_EQ(p->Text(), "1000 " + kDot + " Checking");
  EXPECT_EQ(Selected(c), "ecking");

  // A number, the dot and a name are found by the number, with or without
  // the add-new rows and a filter.
  EXPECT_EQ(p->FullNameFromText("1250 " + kDot + " Whatever"), "Undeposited Funds");
  p->SetAllowAdd(true);
  p->SetListFilter(uxAccountDepositTo);
  EXPECT_EQ(p->FullNameFromText("1250 " + kDot + " Whatever"), "Undeposited Funds");
  EXPECT_EQ(p->FullNameFromText("Savings"), "Savings");
  EXPECT_EQ(p->FullNameFromText("9999 " + kDot + " None"), "");
  p->SetText("1000 " + kDot + " Checking");
  EXPECT_EQ(p->FullName(), "Checking");
  EXPECT_EQ(p->Text(), "1000 " + kDot + " Checking");
  EXPECT_EQ(p->ListObject(-1)->Name(), "Checking");
}

TEST_F(AccountPicker, FiltersAndTheStartingTypeDecideRowsAndWhereSearchesBegin) {
  OpenCompany(guitest::SmallCompany());
  auto* p = Loaded(Place(new uxAccountCombo), {{"ListFilter", uxAccountDepositTo}});
  Show();
  EXPECT_EQ(Column(p->fpCombo1(), 4),
            (std::vector<std::string>{"Accounts Receivable", "Bank", "Bank", "Other Current Asset"}));
  p->SetListFilter(uxAccountAll);
  EXPECT_EQ(p->ListCount(), 8);

  auto* q = Loaded(Place(new uxAccountCombo), {{"StartingType", Pavimo60::qbBank}});
  EXPECT_EQ(q->StartRow(), 3);  // Checking
  q->fpCombo1()->showPopup();
  EXPECT_EQ(q->fpCombo1()->ListIndex(), 3);
  EXPECT_EQ(q->CurrentRow(), 3);
  q->fpCombo1()->hidePopup();
  std::string s = "1";  // from the first bank account on: 1000 before 1200 above it
  EXPECT_EQ(q->Search(s), 3);
  s = "A";  // no number, no name from there on: wraps to the top once
  EXPECT_EQ(q->Search(s), 1);
  s = "Ren";
  EXPECT_EQ(q->Search(s), 4);
}

TEST_F(AccountPicker, ANameNotInTheListIsAskedAboutOrRefused) {
  OpenCompany(guitest::SmallCompany());
  auto* p = Loaded(Place(new uxAccountCombo), {{"AllowAdd", true}});
  Show();
  auto* c = p->fpCombo1();
  c->setFocus();
  Type(c, "Petty");
  EXPECT_EQ(p->CurrentRow(), -1);
  bool noCorrection = false, correction = true;
  EXPECT_FALSE(p->ValidateData(noCorrection));
  std::string asked;
  ClickOnNextModal("No", &asked);
  EXPECT_FALSE(p->ValidateData(correction));
  EXPECT_EQ(asked, "Petty is not in the Account list.  Would you like to add this item?");
  EXPECT_EQ(PendingModalHandlers(), 0);
  Reactivate();
  std::vector<std::string> added;
  auto conn = p->AddNew.Connect([&](std::string& name, bool&) { added.push_back(name); });
  ClickOnNextModal("Yes");
  EXPECT_TRUE(p->ValidateData(correction));
  EXPECT_EQ(added, std::vector<std::string>{"Petty"});
}

TEST_F(AccountPicker, TheDroppedListShowsItsRowsAndTheThirdIsPickedWhereItIsDrawn) {
  OpenCompany(guitest::SmallCompany());
  auto* p = Loaded(Place(new uxAccountCombo), {});
  Show();
  int clicks = 0;
  auto k = p->Click.Connect([&] { ++clicks; });
  DropDownAndClickTheThirdRow(p->fpCombo1(), "fennick6-account-list.png");
  EXPECT_EQ(p->CurrentRow(), 2);
  EXPECT_EQ(p->FullName(), p->fpCombo1()->Cell(0, 2));
  EXPECT_EQ(clicks, 1);
}

// ---- the list picker on a company list

TEST_F(FennickForm, TheCustomerListDropsDownWithItsRowsAndTheThirdIsPickedWhereItIsDrawn) {
  auto recs = guitest::SmallCompany();
  for (const char* name : {"Baker", "Carver", "Dunn", "Ellis", "Fisher"}) recs.push_back({"Customer", std::string("<Name>") + name + "</Name>"});
  OpenCompany(recs);
  auto* p = Loaded(Place(new uxListCombo), {{"ListId", Pavimo60::voListCustomers}});
  p->Init();
  Show();
  ASSERT_EQ(p->fpCombo1()->RowCount(), 9);
  int clicks = 0;
  auto k = p->Click.Connect([&] { ++clicks; });
  DropDownAndClickTheThirdRow(p->fpCombo1(), "fennick6-customer-list.png");
  EXPECT_EQ(p->CurrentRow(), 2);
  EXPECT_EQ(p->FullName(), p->fpCombo1()->Cell(0, 2));
  EXPECT_EQ(clicks, 1);
}

using ListPicker = FennickForm;

TEST_F(ListPicker, ClassesShowIndentedNamesAndTypingCompletesAfterAColon) {
  OpenCompany(guitest::SmallCompany());
  auto* p = Loaded(Place(new uxListCombo), {{"ListId", Pavimo60::voListClasses}, {"AllowAdd", true}});
  Show();
  auto* c = p->fpCombo1();
  ASSERT_EQ(c->ColumnCount(), 3);
  EXPECT_EQ(Column(c, 0), (std::vector<std::string>{"< Add New >", "", "Field", "Field:North", "Field:South", "Office"}));
  EXPECT_EQ(Column(c, 2)[3], "   North");
  EXPECT_EQ(Column(c, 1)[1], std::string(150, '-'));
  p->SetAllowAdd(true);  // the same value builds nothing again
  EXPECT_EQ(c->RowCount(), 6);

  c->setFocus();
  Type(c, "No");
  EXPECT_EQ(p->Text(), "Field:North");
  EXPECT_EQ(Selected(c), "rth");
  EXPECT_EQ(p->CurrentRow(), 3);
  Type(c, "x");  // narrows to nothing: the typed text stays
  EXPECT_EQ(p->Text(), "Nox");
  EXPECT_EQ(p->CurrentRow(), -1);
  bool force = false;
  EXPECT_FALSE(p->ValidateData(force));

  // Ctrl+Up on row 0 stays; Ctrl+Down steps; both are consumed.
  std::vector<int> downs;
  auto conn = p->KeyDown.Connect([&](std::int16_t& code, std::int16_t&) { downs.push_back(code); });
  p->SetFullName("Field");
  EXPECT_EQ(p->CurrentRow(), 2);
  QTest::keyClick(c, Qt::Key_Up, Qt::ControlModifier);
  QTest::keyClick(c, Qt::Key_Up, Qt::ControlModifier);
  QTest::keyClick(c, Qt::Key_Up, Qt::ControlModifier);
  EXPECT_EQ(p->CurrentRow(), 0);
  QTest::keyClick(c, Qt::Key_Down, Qt::ControlModifier);
  EXPECT_EQ(p->CurrentRow(), 1);
  QTest::keyClick(c, Qt::Key_Down);  // without Ctrl: the host's
  EXPECT_EQ(downs, (std::vector<int>{17, 17, 17, 17, 40}));  // Ctrl itself reaches the host
  EXPECT_EQ(p->CurrentRow(), 1);

  // Binding: another list type is refused; ListId at run time keeps the
  // stored type and the columns.
  p->SetListId(Pavimo60::voListTerms);
  EXPECT_EQ(p->ListId(), Pavimo60::voListClasses);
  EXPECT_EQ(p->List()->ListType(), Pavimo60::voListTerms);
  try {
    p->SetList(p->List());
    FAIL() << "no error";
  } catch (const platform::ComponentError& e) {
    EXPECT_EQ(e.Number, kListTypeMismatch);
    EXPECT_EQ(e.Source, "uxListCombo");
  }
  p->SetFullName("");
  EXPECT_EQ(p->Text(), "");
  EXPECT_EQ(p->CurrentRow(), -1);
}

TEST_F(ListPicker, LeavingWithAnEntryChecksTwiceAndTheClosedSessionEmptiesTheRows) {
  OpenCompany(guitest::SmallCompany());
  auto* p = Loaded(Place(new uxListCombo), {{"ListId", Pavimo60::voListClasses}, {"AllowAdd", true}});
  Show();
  int checks = 0;
  auto conn = p->CheckData.Connect([&](bool&) { ++checks; });
  p->fpCombo1()->setFocus();
  Type(p->fpCombo1(), "Off");
  other_->setFocus();
  EXPECT_TRUE(other_->hasFocus());
  EXPECT_EQ(checks, 2);  // inside the validation, then by the leaving check
  EXPECT_EQ(p->Text(), "Office");

  // A refused text keeps the focus.
  bool refuse = true;
  auto no = p->CheckData.Connect([&](bool& cancel) { cancel = refuse; });
  p->fpCombo1()->setFocus();
  other_->setFocus();
  EXPECT_TRUE(p->fpCombo1()->hasFocus());
  refuse = false;

  gQBConnection()->CloseConnection();
  EXPECT_EQ(p->fpCombo1()->RowCount(), 2);  // the add-new rows only
  EXPECT_EQ(p->Text(), "");
  EXPECT_EQ(p->List()->Count(), 0);
}

TEST_F(ListPicker, TheAddNewRowByMouseRaisesAddNewAndByKeyboardNot) {
  OpenCompany(guitest::SmallCompany());
  auto* p = Loaded(Place(new uxListCombo), {{"ListId", Pavimo60::voListClasses}, {"AllowAdd", true}});
  Show();
  int adds = 0, clicks = 0;
  auto a = p->AddNew.Connect([&](std::string& name, bool&) {
    ++adds;
    name = "Office";
  });
  auto k = p->Click.Connect([&] { ++clicks; });
  auto* c = p->fpCombo1();
  auto pick = [&](int row) {
    c->showPopup();
    QAbstractItemView* view = c->view();
    ASSERT_TRUE(RunUntil([&] { return view->isVisible(); }));
    QRect r = view->visualRect(view->model()->index(row, 2));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
    RunUntil([&] { return !view->isVisible(); }, 1000);
    QApplication::processEvents();
  };
  pick(0);
  EXPECT_EQ(adds, 1);
  EXPECT_EQ(p->Text(), "Office");
  EXPECT_EQ(p->CurrentRow(), 5);
  pick(3);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(p->CurrentRow(), 3);
  EXPECT_EQ(p->Text(), "Field:North");

  // With the keyboard the combo's row moves without AddNew.
  c->setFocus();
  c->showPopup();
  ASSERT_TRUE(RunUntil([&] { return c->view()->isVisible(); }));
  c->view()->setCurrentIndex(c->view()->model()->index(0, 2));
  QTest::keyClick(c->view(), Qt::Key_Return);
  RunUntil([&] { return !c->view()->isVisible(); }, 1000);
  EXPECT_EQ(adds, 1);
}

}  // namespace
}  // namespace Fennick6
