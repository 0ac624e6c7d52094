/*
 * Keeps a drop-down list in step with one enumeration table. In run mode ReadProperties fills the
 * rows, and from then on the choice lives only in the combo's current row. Text reads that row,
 * EnumValue turns its text into a code through eVal, and SetEnumValue goes the other way through
 * EStr and SetText. The event filter tracks the mouse button for Picked, which raises SelChange.
 * enumeration_ must be set before the rows are filled, because it picks the table.
 */
#include "tamsin6/uxEnumCombo.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QStandardItemModel>
#include <QTimer>

#include "Pavimo60/enums/Enumerations.h"
#include "Pavimo60/enums/PVEnum.h"
#include "Pavimo60/session/PavimoGlobals.h"
#include "platform/controlhost/FormKit.h"
#include "platform/controlhost/PropertyBag.h"
#include "platform/runtime/Text.h"

namespace Tamsin6 {

using controlhost::Q;
using controlhost::S;

uxEnumCombo::uxEnumCombo(QWidget* parent) : UserControl(parent) {
  connection_ = Pavimo60::PavimoGlobals::QBConnection();
  combo_ = new QComboBox(this);
  combo_->setObjectName("fpCombo1");
  model_ = new QStandardItemModel(0, 2, combo_);
  combo_->setModel(model_);
  combo_->setModelColumn(0);
  combo_->installEventFilter(this);
  // Presses inside the dropped list go to the view's viewport and not to the combo, so both need
  // the filter for mouseDown_ to be right.
  combo_->view()->viewport()->installEventFilter(this);
  setFocusProxy(combo_);
  // activated comes from user picks only; a row set by SetText or FillFromEnumeration does not
  // reach Picked.
  connect(combo_, qOverload<int>(&QComboBox::activated), this,
          [this](int) { controlhost::Guarded(this, [&] { Picked(); }); });
  FitHeight();
  listWidth_ = WidthTwips();
}

uxEnumCombo::~uxEnumCombo() = default;

std::string uxEnumCombo::Text() const { return S(combo_->currentText()); }

void uxEnumCombo::SetText(const std::string& text) {
  int row = combo_->findText(Q(text), Qt::MatchExactly);
  if (row < 0 && !text.empty() && enumeration_ != 0) {
    // A text that differs from a row only in blanks or letter case shows
    // that row, so EnumValue reads its code.
    std::int32_t code = Pavimo60::PavimoGlobals::eVal(text, enumeration_);
    if (code != 0) {
      std::string shown = Pavimo60::PavimoGlobals::EStr(code, enumeration_);
      row = combo_->findText(Q(shown), Qt::MatchExactly);
    }
  }
  // With no match row is still -1, which clears the choice.
  combo_->setCurrentIndex(row);
}

std::int32_t uxEnumCombo::EnumValue() const {
  std::string shown = Text();
  if (shown.empty() || enumeration_ == 0) return 0;
  return Pavimo60::PavimoGlobals::eVal(shown, enumeration_);
}

// 0 stands for no choice and is passed on as the empty text, without asking EStr.
void uxEnumCombo::SetEnumValue(std::int32_t value) {
  SetText(value != 0 ? Pavimo60::PavimoGlobals::EStr(value, enumeration_) : std::string());
}

// At 96 dpi a pixel is 15 twips, so appearance 2 gives 21 pixels and the others 19.
void uxEnumCombo::FitHeight() {
  // Whatever height the host asks for.
  setFixedHeight(controlhost::TwipsToPixelsY(appearance_ == 2 ? 315 : 285, this));
}

void uxEnumCombo::SetAppearance(std::int16_t v) {
  appearance_ = v;
  combo_->setFrame(v != 0);
  FitHeight();
  NotifyPropertyChanged("Appearance");
}

bool uxEnumCombo::Enabled() const { return combo_->isEnabled(); }
void uxEnumCombo::SetEnabled(bool v) {
  combo_->setEnabled(v);
  NotifyPropertyChanged("Enabled");
}

void uxEnumCombo::SetEnumeration(std::int32_t v) {
  if (v == 0) return;
  enumeration_ = v;
  NotifyPropertyChanged("Enumeration");
  if (Ambient().userMode) SetupCombo();
}

QFont uxEnumCombo::Font() const { return combo_->font(); }
void uxEnumCombo::SetFont(const QFont& f) {
  combo_->setFont(f);
  NotifyPropertyChanged("Font");
}

bool uxEnumCombo::CausesValidation() const { return controlhost::CausesValidation(combo_); }
void uxEnumCombo::SetCausesValidation(bool v) {
  controlhost::SetCausesValidation(combo_, v);
  NotifyPropertyChanged("CausesValidation");
}

void uxEnumCombo::InitProperties() {
  listWidth_ = 4000;
  enumeration_ = 1;
}

void uxEnumCombo::ReadProperties(const controlhost::PropertyBag& bag) {
  enumeration_ = bag.ReadProperty("Enumeration", 1).toInt();
  if (Ambient().userMode) SetupCombo();
  appearance_ = std::int16_t(bag.ReadProperty("Appearance", 1).toInt());
  combo_->setFrame(appearance_ != 0);
  FitHeight();
  combo_->setEnabled(bag.ReadProperty("Enabled", true).toBool());
  // Needs enumeration_ from above. In run mode a filled list ends on its first row, since the
  // choice itself is not among the saved properties.
  FillFromEnumeration();
  combo_->setFont(bag.ReadProperty("Font", Ambient().font).value<QFont>());
  controlhost::SetCausesValidation(combo_, bag.ReadProperty("CausesValidation", true).toBool());
}

// The defaults here must stay equal to those in ReadProperties, or a value left out as default
// would read back as another.
void uxEnumCombo::WriteProperties(controlhost::PropertyBag& bag) const {
  bag.WriteProperty("ListWidth", listWidth_, 4000);
  bag.WriteProperty("Appearance", appearance_, 1);
  bag.WriteProperty("Enabled", combo_->isEnabled(), true);
  bag.WriteProperty("Enumeration", enumeration_, 1);
  bag.WriteProperty("Font", combo_->font(), Ambient().font);
  bag.WriteProperty("CausesValidation", CausesValidation(), true);
}

void uxEnumCombo::SetupCombo() {
  // One shown, searched column of texts and a hidden column of codes.
  combo_->setModelColumn(0);
  ApplyListWidth();
}

void uxEnumCombo::ApplyListWidth() {
  // The dropped list at least ListWidth wide; the combo widens it further
  // only for a row that needs more.
  combo_->view()->setMinimumWidth(controlhost::TwipsToPixelsX(listWidth_, this));
}

// Leaves the rows alone outside run mode. Otherwise the old rows go first, so a zero enumeration
// or an absent or empty set of tables leaves an empty list.
void uxEnumCombo::FillFromEnumeration() {
  if (!Ambient().userMode) return;
  model_->removeRows(0, model_->rowCount());
  if (enumeration_ == 0) return;
  auto tables = Pavimo60::PavimoGlobals::QBEnumerations();
  if (!tables || tables->Count() == 0) return;
  enum_ = tables->Item(enumeration_);
  for (const auto& value : *enum_) {
    // The row as one text, display text and code split at the tab.
    std::string row = value->Description() + "\t" + platform::IntToText(value->Code());
    // A value "Open" with code 2 becomes "Open", tab, "2", giving "Open" in the shown column and
    // "2" in the hidden one.
    auto parts = platform::Split(row, "\t");
    QList<QStandardItem*> items{new QStandardItem(Q(parts[0])), new QStandardItem(Q(parts[1]))};
    model_->appendRow(items);
  }
  combo_->setCurrentIndex(model_->rowCount() > 0 ? 0 : -1);
}

void uxEnumCombo::Picked() {
  // Picks made by keyboard or wheel with no button held stop here.
  if (!mouseDown_ || enumeration_ == 0) return;
  std::string text = Text();
  std::int32_t code = Pavimo60::PavimoGlobals::eVal(text, enumeration_);
  // Both arguments are locals passed by reference, so what a handler writes into them is not read
  // back.
  SelChange.Raise(code, text);
}

bool uxEnumCombo::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
    mouseDown_ = true;
  } else if (event->type() == QEvent::MouseButtonRelease) {
    // Cleared once the release has been handled: the pick it makes comes
    // while the button still counts as held.
    QTimer::singleShot(0, this, [this] { mouseDown_ = false; });
  }
  return UserControl::eventFilter(watched, event);
}

void uxEnumCombo::resizeEvent(QResizeEvent* e) {
  UserControl::resizeEvent(e);
  combo_->setGeometry(0, 0, std::max(0, width() - controlhost::TwipsToPixelsX(10, this)), height());
  // Laid out again: the list follows the control's new width.
  listWidth_ = WidthTwips();
  ApplyListWidth();
}

void uxEnumCombo::showEvent(QShowEvent* e) {
  UserControl::showEvent(e);
  combo_->resize(std::max(0, width() - controlhost::TwipsToPixelsX(10, this)), combo_->height());
}

}  // namespace Tamsin6
