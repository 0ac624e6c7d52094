/*
 * Lets the user sort a table's columns into visible and hidden ones. SelectColumns takes the
 * table's column record from the store, or builds it from the grid's headers, and runs the dialog
 * modally. The arrow buttons change the flags in that record at once and rebuild the lists from
 * it, while the grid changes only on Ok. Leaving any other way puts back the flags saved at
 * opening.
 */
#include "cvbrowser/forms/frmSelectCols.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "cvbrowser/CvTables.h"
#include "cvbrowser/forms/DataGrid.h"
#include "platform/controlhost/FormKit.h"

namespace cvbrowser::forms {

using controlhost::Q;
using controlhost::S;

frmSelectCols::frmSelectCols(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("frmSelectCols"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  auto* g = new QGridLayout(this);
  List1 = new QListWidget(this);
  List1->setObjectName(QStringLiteral("List1"));
  List2 = new QListWidget(this);
  List2->setObjectName(QStringLiteral("List2"));
  for (auto* l : {List1, List2}) l->setSelectionMode(QAbstractItemView::ExtendedSelection);
  g->addWidget(new QLabel(QStringLiteral("Visible Columns"), this), 0, 0);
  g->addWidget(new QLabel(QStringLiteral("Hidden Columns"), this), 0, 2);
  g->addWidget(List1, 1, 0);
  g->addWidget(List2, 1, 2);
  auto* arrows = new QVBoxLayout();
  auto button = [this](const char* name, const QString& text, void (frmSelectCols::*act)()) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(QString::fromLatin1(name));
    // Push buttons in a dialog are auto-default, so Enter could otherwise press one of them.
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, [this, act] { controlhost::Guarded(this, [&] { (this->*act)(); }); });
    return b;
  };
  arrows->addStretch();
  arrows->addWidget(button("Command2", QStringLiteral("-->"), &frmSelectCols::Hide));
  arrows->addWidget(button("Command3", QStringLiteral("<--"), &frmSelectCols::Show));
  arrows->addStretch();
  g->addLayout(arrows, 1, 1);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch();
  buttons->addWidget(button("cmdOk", QStringLiteral("Ok"), &frmSelectCols::Ok));
  buttons->addWidget(button("Command1", QStringLiteral("Cancel"), &frmSelectCols::Cancel));
  g->addLayout(buttons, 2, 0, 1, 3);
  controlhost::BoldButtonsWhileFocused(this);
}

void frmSelectCols::SelectColumns(DataGrid* spr, const std::string& table, CvTables& store) {
  setWindowTitle(Q("Select columns for table " + table));
  // The grid's headers are read only when the store has no record of the table; an existing one
  // keeps its hidden flags.
  if (store.ItemExists(table)) {
    columns_ = store.Item(table)->Columns();
  } else {
    columns_ = store.Add(table)->Columns();
    for (int c = 1; c <= spr->Columns(); ++c) {
      const std::string name = spr->FieldName(c);
      // Two headers that differ only in letter case would share one key:
      // the second is not offered, and positions after it stay unrecorded.
      if (columns_->ItemExists(name)) break;
      columns_->Add(name, false);
    }
  }
  // Saved before the dialog runs, because Hide and Show write into the record itself.
  opened_ = columns_->HiddenFlags();
  grid_ = spr;
  // Set before exec, as Escape and the title bar's close button end the dialog without calling
  // Cancel.
  cancelled_ = true;
  FillLists();
  exec();
  if (cancelled_) columns_->SetHiddenFlags(opened_);
}

void frmSelectCols::FillLists() {
  List1->clear();
  List2->clear();
  for (const auto& c : *columns_) (c->Hidden() ? List2 : List1)->addItem(Q(c->Name()));
}

void frmSelectCols::Move(QListWidget* from, bool hidden) {
  for (int i = 0; i < from->count(); ++i) {
    if (!from->item(i)->isSelected()) continue;
    const std::string name = S(from->item(i)->text());
    for (const auto& c : *columns_)
      if (c->Name() == name) {
        c->SetHidden(hidden);
        break;
      }
  }
  // Must wait for the loop to end: FillLists clears both lists, and with them the selection being
  // read.
  FillLists();
}

void frmSelectCols::Hide() { Move(List1, true); }
void frmSelectCols::Show() { Move(List2, false); }

void frmSelectCols::Ok() {
  // Items count from 1 and grid columns from 0, so item 3 sets column 2. Visible columns are set
  // too, so that one moved back reappears.
  for (std::size_t i = 1; i <= columns_->Count(); ++i) grid_->setColumnHidden(int(i) - 1, columns_->Item(i)->Hidden());
  cancelled_ = false;
  accept();
}

void frmSelectCols::Cancel() {
  cancelled_ = true;
  reject();
}

}  // namespace cvbrowser::forms
