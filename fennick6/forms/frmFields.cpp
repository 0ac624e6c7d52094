/*
 * Runs a modal picker that edits a field-list text through two lists. EditFields splits the text,
 * fills both lists from the field dictionary and waits in exec while the buttons move entries
 * about with Move and Swap; Ok then joins the chosen names into the result. The rows show long
 * names but the text needs dictionary names, so each list widget has a vector of names beside it,
 * and row i of the widget must stand for entry i of its vector after every step.
 */
#include "fennick6/forms/frmFields.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "Pavimo60/enums/EnumTypes.h"
#include "fennick6/PropertyDescriptor.h"
#include "fennick6/forms/uxForms.h"
#include "platform/controlhost/FormKit.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Text.h"

namespace Fennick6 {

using controlhost::Q;

frmFields::frmFields(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Select Fields");
  auto* grid = new QGridLayout(this);
  available_ = new QListWidget(this);
  available_->setObjectName("lstAvailable");
  selected_ = new QListWidget(this);
  selected_->setObjectName("lstSelected");
  grid->addWidget(new QLabel("Available fields:", this), 0, 0);
  grid->addWidget(available_, 1, 0);
  auto* middle = new QVBoxLayout;
  auto* add = new QPushButton("Add ->", this);
  auto* remove = new QPushButton("<- Remove", this);
  middle->addStretch();
  middle->addWidget(add);
  middle->addWidget(remove);
  middle->addStretch();
  grid->addLayout(middle, 1, 1);
  grid->addWidget(new QLabel("Show these fields in this order:", this), 0, 2);
  grid->addWidget(selected_, 1, 2);
  auto* moves = new QHBoxLayout;
  auto* up = new QPushButton("Move Up", this);
  auto* down = new QPushButton("Move Down", this);
  moves->addWidget(up);
  moves->addWidget(down);
  grid->addLayout(moves, 2, 2);
  auto* right = new QVBoxLayout;
  auto* ok = new QPushButton("OK", this);
  auto* cancel = new QPushButton("Cancel", this);
  ok->setDefault(true);
  right->addWidget(ok);
  right->addWidget(cancel);
  right->addStretch();
  grid->addLayout(right, 1, 3);
  // The handler f is copied into the slot, so it outlives this local lambda and the constructor.
  auto guarded = [this](auto f) { return [this, f] { controlhost::Guarded(this, f); }; };
  connect(add, &QPushButton::clicked, this,
          guarded([this] { Move(available_, availableNames_, selected_, selectedNames_); }));
  connect(remove, &QPushButton::clicked, this,
          guarded([this] { Move(selected_, selectedNames_, available_, availableNames_); }));
  connect(up, &QPushButton::clicked, this, guarded([this] { Swap(-1); }));
  connect(down, &QPushButton::clicked, this, guarded([this] { Swap(+1); }));
  connect(ok, &QPushButton::clicked, this, guarded([this] { Ok(); }));
  connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
}

std::string frmFields::EditFields(const std::string& text) {
  availableNames_.clear();
  selectedNames_.clear();
  available_->clear();
  selected_->clear();
  // Set up front so that Cancel and closing the window return the text unchanged; Ok alone
  // replaces it.
  result_ = text;
  if (text.empty()) platform::vb::RaiseVb(platform::vb::kSubscriptOutOfRange);
  auto words = platform::Split(text, " ");
  leading_ = words[0];
  const auto& dict = gFieldDictionary();
  // Word 0 is not looked up. "Fields CustName CustPhone" gives the leading word "Fields" and two
  // rows; two blanks in a row give an empty word, and its lookup raises.
  for (std::size_t i = 1; i < words.size(); ++i) {
    auto d = dict->Item(platform::Variant(words[i]));
    selected_->addItem(Q(d->LongName()));
    selectedNames_.push_back(d->Name());
  }
  for (const auto& d : *dict) {
    if (d->AppliesTo() != Pavimo60::voObjectTypeCustomer) continue;
    if (std::find(words.begin(), words.end(), d->Name()) != words.end()) continue;
    available_->addItem(Q(d->LongName()));
    availableNames_.push_back(d->Name());
  }
  if (available_->count()) available_->setCurrentRow(0);
  if (selected_->count()) selected_->setCurrentRow(0);
  // The dialog takes its final size first, because its position over the owner depends on that
  // size.
  if (QWidget* owner = MainForm()) {
    adjustSize();
    PositionForm(this, owner);
  }
  exec();
  return result_;
}

void frmFields::Move(QListWidget* from, std::vector<std::string>& fromNames, QListWidget* to,
                     std::vector<std::string>& toNames) {
  int p = from->currentRow();
  // currentRow is -1 when no row is current, as in an empty list; the click then does nothing.
  if (p < 0 || p >= int(fromNames.size())) return;
  std::string name = fromNames[std::size_t(p)];
  fromNames.erase(fromNames.begin() + p);
  // takeItem hands the item over to the caller, so it has to be deleted here.
  delete from->takeItem(p);
  // The cursor stays at the same index, now the next entry, or goes to the new last row: taking
  // row 2 of 3 leaves 2 rows, and min(2, 1) gives 1.
  if (from->count() > 0) from->setCurrentRow(std::min(p, from->count() - 1));
  toNames.push_back(name);
  to->addItem(Q(gFieldDictionary()->Item(platform::Variant(name))->LongName()));
  to->setCurrentRow(to->count() - 1);
}

void frmFields::Swap(int by) {
  int p = selected_->currentRow();
  int q = p + by;
  // There is no wrapping: moving row 0 up gives q = -1 and changes nothing.
  if (p < 0 || q < 0 || q >= selected_->count()) return;
  std::swap(selectedNames_[std::size_t(p)], selectedNames_[std::size_t(q)]);
  QListWidgetItem* item = selected_->takeItem(p);
  // Putting the taken item back at q equals a swap because the rows are neighbours. The list owns
  // the item again.
  selected_->insertItem(q, item);
  selected_->setCurrentRow(q);
}

void frmFields::Ok() {
  // Every name brings its own blank in front, so an empty selection gives the leading word with no
  // trailing blank.
  std::string out = leading_;
  for (const auto& n : selectedNames_) out += " " + n;
  result_ = out;
  accept();
}

}  // namespace Fennick6
