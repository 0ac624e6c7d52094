/*
 * Keeps a combo box of the company's accounts in step with the text that is typed or set from
 * code. Accounts arrive through LoadAccounts, when a connection opens or properties are read with
 * a company open, and those that pass the filter become rows with the full name in column 0. The
 * row in currentRow_ ties the rest together: searches, row changes and text setters move it, and
 * the name, object and validation methods read it, with -1 for none. Text set while suppress_ is
 * on stays out of typed_.
 */
#include "fennick6/forms/uxAccountCombo.h"

#include <QLineEdit>

#include "Pavimo60/accounts/Account.h"
#include "Pavimo60/company/Company.h"
#include "Pavimo60/session/PavimoGlobals.h"
#include "Pavimo60/session/QBConnection.h"
#include "Pavimo60/session/pvList.h"
#include "fennick6/forms/PickerCombo.h"
#include "fennick6/uxGlobals.h"
#include "platform/controlhost/FormKit.h"
#include "platform/controlhost/PropertyBag.h"
#include "platform/runtime/Text.h"

namespace Fennick6 {

using controlhost::Q;

namespace {

// The number in front of the middle dot of a "number · name" text (the text
// itself when it has none).
std::string NumberPart(const std::string& s) {
  // The last character before the dot, the space, is dropped as well: "1200 · Receivables" gives
  // "1200". Counting is by UTF-8 character, and the length check keeps a text that starts with the
  // dot from asking for -1 characters.
  auto dot = s.find(Pavimo60::kAccountNumberDot);
  if (dot == std::string::npos) return s;
  std::string before = s.substr(0, dot);
  return platform::Utf8Left(before, platform::Utf8Length(before) ? platform::Utf8Length(before) - 1 : 0);
}

std::shared_ptr<Pavimo60::Account> AccountNamed(const std::string& fullName) {
  return std::dynamic_pointer_cast<Pavimo60::Account>(
      Pavimo60::PavimoGlobals::Accounts()->Item(platform::Variant(fullName)));
}

}  // namespace

uxAccountCombo::uxAccountCombo(QWidget* parent) : PickerBase(parent) {
  setObjectName("uxAccountCombo");
  currentRow_ = -1;
  conn_ = gQBConnection();
  if (conn_)
    opened_ = conn_->ConnectionOpened.Connect([this] { controlhost::Guarded(this, [&] { LoadAccounts(); }); });
  connect(combo_->lineEdit(), &QLineEdit::textChanged, this, [this](const QString& t) {
    // The user's own edits (those left to the combo) become the typed text.
    if (!suppress_) typed_ = controlhost::S(t);
  });
}

// The handler holds a pointer to this control and the connection is shared, so it has to be
// unhooked before the control goes.
uxAccountCombo::~uxAccountCombo() { opened_.Disconnect(); }

void uxAccountCombo::SetListFilter(std::int32_t v) {
  filter_ = v;
  FillAccountList();
}

std::int32_t uxAccountCombo::ListCount() const { return combo_->RowCount(); }
std::int32_t uxAccountCombo::ListIndex() const { return combo_->ListIndex(); }
void uxAccountCombo::SetListIndex(std::int32_t v) { SetComboRow(v); }

void uxAccountCombo::SetStartingType(std::int32_t v) {
  startingType_ = v;
  NotifyPropertyChanged("StartingType");
}

std::int32_t uxAccountCombo::SetAccounts(std::shared_ptr<Pavimo60::pvList> oCol) {
  accounts_ = std::move(oCol);
  LoadAccounts();
  return 0;
}

void uxAccountCombo::SetupCombo() { SetColumns(AccountColumnFractions()); }

void uxAccountCombo::LoadAccounts() {
  accounts_ = std::dynamic_pointer_cast<Pavimo60::pvList>(gQBConnection()->Company()->Accounts());
  if (combo_->RowCount() > 0) return;
  if (accounts_ && accounts_->Count() == 0) accounts_->GetActive(0, "");
  FillAccountList();
}

void uxAccountCombo::FillAccountList() {
  combo_->ClearRows();
  SetComboRow(-1);
  // Runs in step with the combo's row numbers, so that startRow_ can be stored as a combo row.
  // With the add-new entry and its rule at rows 0 and 1, the first account kept is row 2; filtered
  // accounts take no number.
  std::int32_t row = 0;
  if (allowAdd_) {
    combo_->AddRow(JoinFields({kAddNewText, kAddNewText}));
    combo_->AddRow(JoinFields({"", std::string(100, '-'), std::string(100, '-')}));
    row = 2;
  }
  if (!accounts_) return;
  for (auto member : *accounts_) {
    auto* a = dynamic_cast<Pavimo60::Account*>(member.get());
    if (!a || !AccountFilterKeeps(filter_, a->AccountType())) continue;
    if (a->AccountType() == startingType_ && startRow_ == -1) startRow_ = row;
    combo_->AddRow(AccountRow(*a));
    ++row;
  }
}

std::int32_t uxAccountCombo::SearchPasses(const std::string& text) {
  if (text.empty()) return -1;
  // Column 2 is tried in full before column 3, so a match anywhere in 2 wins. Within a column the
  // search begins at the starting type's row and, failing that, again from -1.
  for (std::int32_t column : {2, 3}) {
    std::int32_t r = combo_->SearchRow(text, column, startRow_);
    if (r < 0) r = combo_->SearchRow(text, column, -1);
    if (r >= 0) return r;
  }
  return -1;
}

// A miss leaves currentRow_ as it was, so the returned -1, not the field, tells that nothing was
// found.
std::int32_t uxAccountCombo::Search(std::string& s) {
  std::int32_t r = SearchPasses(s);
  if (r >= 0) currentRow_ = r;
  return r;
}

std::string uxAccountCombo::NameWithNumberOf(const std::string& fullName) {
  try {
    auto a = AccountNamed(fullName);
    return a ? a->NameWithNumber() : std::string();
  } catch (const platform::ComponentError&) {
    return {};  // the add-new and separator rows name no account
  }
}

std::string uxAccountCombo::EntryText(std::int32_t row) { return NameWithNumberOf(combo_->Cell(0, row)); }

// True keeps the key from the combo. KeyDown gets the code by reference, so a host that sets it to
// 0 swallows the key; hence the returns of keyCode == 0. A plain arrow in an open list goes to the
// combo without the event.
bool uxAccountCombo::HandleKeyDown(std::int16_t& keyCode, std::int16_t shift) {
  if (keyCode == 33) {  // Page Up is the host's
    KeyDown.Raise(keyCode, shift);
    shiftHeld_ = (shift & 1) != 0;
    return true;
  }
  if (keyCode == 38 || keyCode == 40) {
    if (shift == 4) return false;
    if (CtrlArrow(keyCode, shift)) {
      shiftHeld_ = false;
      return true;
    }
    if (shift == 0) {
      if (combo_->DroppedDown()) return false;
      KeyDown.Raise(keyCode, shift);  // and the combo moves its row
      shiftHeld_ = false;
      return keyCode == 0;
    }
  }
  if (keyCode != 0) KeyDown.Raise(keyCode, shift);
  shiftHeld_ = (shift & 1) != 0;
  return keyCode == 0;
}

void uxAccountCombo::RowChanged() {
  // While the list is open a move is only recorded. Once closed, the row's text is written with
  // the caret at its end, and Click is raised even for row -1.
  if (combo_->DroppedDown()) {
    currentRow_ = combo_->ListIndex();
    return;
  }
  currentRow_ = combo_->ListIndex();
  if (currentRow_ >= 0) {
    suppress_ = true;
    combo_->SetText(NameWithNumberOf(combo_->Cell(0, currentRow_)));
    combo_->SetSelection(std::int32_t(combo_->lineEdit()->text().size()), 0);
    suppress_ = false;
  }
  Click.Raise();
}

void uxAccountCombo::DroppedDown() {
  if (currentRow_ >= 0) {
    SetComboRow(currentRow_);
  } else {
    SetComboRow(startRow_);
    currentRow_ = startRow_;
  }
}

// True lets the entry stand. A chosen row is left to the host through CheckData; text without a
// row fails quietly unless force is set, and then the user is asked or warned and gets the focus
// back.
bool uxAccountCombo::ConfirmAddNew(bool& force) {
  const std::string text = combo_->Text();
  if (text.empty() || !accounts_) return true;
  if (currentRow_ >= 0) {
    bool cancel = false;
    CheckData.Raise(cancel);
    return !cancel;
  }
  if (!force) return false;
  if (allowAdd_) {
    if (MessageYes(text + " is not in the Account list.  Would you like to add this item?")) {
      std::string name = text;
      bool cancel = false;
      AddNew.Raise(name, cancel);
      if (!cancel) return true;
    }
    FocusCombo();
    return false;
  }
  Warn(text + " is not in the Account list.", controlhost::mb::kOkOnly, "");
  FocusCombo();
  return false;
}

std::string uxAccountCombo::FullNameFromText(const std::string& sText) {
  std::string key = NumberPart(sText);
  std::int32_t r = Search(key);
  return r >= 0 ? combo_->Cell(0, r) : std::string();
}

std::int32_t uxAccountCombo::SearchNameWithNumber(const std::string& sText) {
  std::string key = NumberPart(sText);
  return Search(key);
}

std::shared_ptr<Pavimo60::pvListObject> uxAccountCombo::ListObject(std::int32_t index) {
  auto accounts = Pavimo60::PavimoGlobals::Accounts();
  // An index counts from 0 over all accounts, not over the combo's rows, so index 0 is item 1
  // whatever the filter hides. A negative index means the chosen row.
  if (index >= 0) return accounts->Item(platform::Variant(index + 1));
  if (currentRow_ < 0) return nullptr;
  return accounts->Item(platform::Variant(combo_->Cell(0, currentRow_)));
}

std::string uxAccountCombo::Text() const { return combo_->Text(); }

void uxAccountCombo::SetText(const std::string& text) {
  std::string full = FullNameFromText(text);
  SetFullName(full);
  if (full.empty()) currentRow_ = -1;
  suppress_ = true;
  // Comes after SetFullName, which writes the name with its number, so that the box ends up
  // showing the text exactly as given.
  combo_->SetText(text);
  suppress_ = false;
  NotifyPropertyChanged("Text");
}

std::string uxAccountCombo::FullName() const { return currentRow_ >= 0 ? combo_->Cell(0, currentRow_) : std::string(); }

void uxAccountCombo::SetFullName(const std::string& name) {
  if (name.empty()) {
    combo_->SetText("");
    currentRow_ = -1;
    return;
  }
  auto a = std::dynamic_pointer_cast<Pavimo60::Account>(accounts_->Item(platform::Variant(name)));
  suppress_ = true;
  combo_->SetText(a ? a->NameWithNumber() : name);
  suppress_ = false;
  std::int32_t row = combo_->SearchRow(name, 0, -1);
  // The search may stop at a row whose name is not the whole name asked for. Such a row is
  // refused, leaving the text shown but no row chosen.
  if (row >= 0 && !platform::IEquals(combo_->Cell(0, row), name)) row = -1;
  currentRow_ = row;
}

void uxAccountCombo::InitProperties() {
  storedListType_ = 5;
  listWidth_ = 4000;
  allowAdd_ = false;
  startingType_ = 0;
  autoConnect_ = true;
  currentRow_ = startRow_ = -1;
  SetupCombo();
}

void uxAccountCombo::ReadProperties(const controlhost::PropertyBag& bag) {
  ReadLeadingKeys(bag, storedListType_, filter_);
  startingType_ = bag.ReadProperty("StartingType", 0).toInt();
  suppress_ = true;
  combo_->SetText(controlhost::S(bag.ReadProperty("Text", QString()).toString()));
  suppress_ = false;
  borderStyle_ = bag.ReadProperty("BorderStyle", 1).toInt();
  // With no company open yet, the ConnectionOpened handler does the loading later.
  if (conn_ && !conn_->CompanyPath().empty()) LoadAccounts();
  combo_->setFont(bag.ReadProperty("Font", Ambient().font).value<QFont>());
}

// The defaults here have to match those in ReadProperties, since a value equal to its default is
// not stored.
void uxAccountCombo::WriteProperties(controlhost::PropertyBag& bag) const {
  WriteLeadingKeys(bag, storedListType_, filter_);
  bag.WriteProperty("StartingType", startingType_, 0);
  bag.WriteProperty("Text", Q(combo_->Text()), QString());
  bag.WriteProperty("BorderStyle", borderStyle_, 1);
  bag.WriteProperty("Font", combo_->font(), Ambient().font);
}

void uxAccountCombo::showEvent(QShowEvent* e) {
  PickerBase::showEvent(e);
  combo_->resize(std::max(0, width() - controlhost::TwipsToPixelsX(10, this)), combo_->height());
}

}  // namespace Fennick6
