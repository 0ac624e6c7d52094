/*
 * Lets the user choose one of the configured databases, or add one, and hands it back to the
 * caller. OpenDB runs the dialog modally and reads two members when it ends: selected_, set by
 * RowSelected as the current row changes, and cancelled_, which Ok alone clears. The dialog is
 * hidden, not deleted, so it can be shown again. Add runs the wizard, stores the new database in
 * the configuration and fills the list anew.
 */
#include "cvbrowser/forms/frmOpen.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QScreen>
#include <QStyle>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "Corvalt/CvConfig.h"
#include "Corvalt/CvDatabase.h"
#include "cvbrowser/AddDatabase.h"
#include "cvbrowser/forms/frmAddDB.h"
#include "cvbrowser/forms/frmMain.h"
#include "platform/ado/ConnectionString.h"
#include "platform/controlhost/CellColumns.h"
#include "platform/controlhost/FormKit.h"
#include "platform/controlhost/UserControl.h"
#include "platform/runtime/ComponentError.h"

namespace cvbrowser::forms {

using controlhost::Q;
using controlhost::S;
namespace mb = controlhost::mb;

// 1600 twips, at 1440 to the inch, are about 107 pixels at 96 dpi. Without an owner the dialog is
// not moved.
void PlaceBelowOwner(QWidget* dialog, QWidget* owner) {
  if (!owner) return;
  const QPoint at = owner->frameGeometry().topLeft();
  dialog->move(at.x() + controlhost::TwipsToPixelsX(1600, owner), at.y() + controlhost::TwipsToPixelsY(1600, owner));
}

frmOpen::frmOpen(Corvalt::CvConfig& config, QWidget* parent) : QDialog(parent), config_(config) {
  setObjectName(QStringLiteral("frmOpen"));
  setWindowTitle(QStringLiteral("Open Database"));
  auto* v = new QVBoxLayout(this);
  fpList1 = new QTreeWidget(this);
  fpList1->setObjectName(QStringLiteral("fpList1"));
  fpList1->setRootIsDecorated(false);
  fpList1->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Type"), QStringLiteral("Connection")});
  // Each column as wide as its texts; the Connection column takes the room
  // the others leave, never less than its texts need.
  fpList1->header()->setStretchLastSection(true);
  controlhost::FitColumnsToCells(fpList1);
  v->addWidget(fpList1, 1);
  auto* h = new QHBoxLayout();
  auto button = [&](const char* name, const QString& text) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(QString::fromLatin1(name));
    // Buttons in a dialog are auto-default unless told otherwise; switched off, Enter in the list
    // does not press one of them.
    b->setAutoDefault(false);
    h->addWidget(b);
    return b;
  };
  QPushButton* add = button("cmdAdd", QStringLiteral("Add"));
  h->addStretch();
  QPushButton* ok = button("Command1_0", QStringLiteral("OK"));
  QPushButton* cancel = button("Command1_1", QStringLiteral("Cancel"));
  v->addLayout(h);
  resize(560, 300);
  connect(add, &QPushButton::clicked, this, [this] { controlhost::Guarded(this, [&] { Add(); }); });
  connect(ok, &QPushButton::clicked, this, [this] { controlhost::Guarded(this, [&] { Ok(); }); });
  connect(cancel, &QPushButton::clicked, this, [this] {
    cancelled_ = true;
    // Hiding the dialog ends the exec in OpenDB.
    hide();
  });
  connect(fpList1, &QTreeWidget::currentItemChanged, this,
          [this] { controlhost::Guarded(this, [&] { RowSelected(); }); });
  connect(fpList1, &QTreeWidget::itemDoubleClicked, this, [this] {
    controlhost::Guarded(this, [&] {
      // A double click on the row that is already current signals no change, so the row is read
      // here.
      RowSelected();
      Ok();
    });
  });
  controlhost::BoldButtonsWhileFocused(this);
}

frmOpen::~frmOpen() = default;

frmAddDB* frmOpen::Wizard() {
  if (!wizard_) wizard_ = new frmAddDB(config_, this);
  return wizard_;
}

std::shared_ptr<Corvalt::CvDatabase> frmOpen::OpenDB(QWidget* owner) {
  PlaceBelowOwner(this, owner);
  // Filled on the first opening only; afterwards Add refreshes the list itself.
  if (!loaded_) {
    loaded_ = true;
    FillList();
  }
  // Assumed before the dialog runs, so that Escape or the window's close button counts as Cancel.
  cancelled_ = true;
  exec();
  return cancelled_ ? nullptr : selected_;
}

void frmOpen::FillList() {
  fpList1->clear();
  for (const auto& db : *config_.Databases()) {
    std::string shown;
    try {
      shown = platform::ado::MaskPasswords(db->ConnectionStringForDisplay());
    } catch (const platform::ComponentError&) {
      // A record without a kind has no connection string to show.
    }
    new QTreeWidgetItem(fpList1, {Q(db->Name()), Q(db->DBType()), Q(shown)});
  }
  FitColumns();
}

void frmOpen::FitColumns() {
  // The window wide enough to show the columns whole, up to most of the
  // screen (a longer list scrolls sideways).
  controlhost::FitColumnsNow(fpList1);
  // The last column is stretched, so its present width would count spare room; the size hint gives
  // what its texts need. The cast reaches the public declaration, as QTreeView's is protected.
  const int total = fpList1->columnWidth(0) + fpList1->columnWidth(1) +
                    static_cast<QAbstractItemView*>(fpList1)->sizeHintForColumn(2);
  const QMargins m = layout()->contentsMargins();
  const int want = total + 2 * fpList1->frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent) + m.left() +
                   m.right();
  int limit = want;
  // With 1920 pixels available the limit is 1728: a need of 700 widens the dialog to 700, one of
  // 2000 to 1728. Without a screen no limit applies.
  if (QScreen* s = screen()) limit = s->availableGeometry().width() * 9 / 10;
  // A dialog already wide enough keeps its width.
  if (want > width()) resize(std::min(want, limit), height());
}

void frmOpen::RowSelected() {
  QTreeWidgetItem* row = fpList1->currentItem();
  if (!row) return;
  const std::string name = S(row->text(0));
  if (config_.Databases()->ItemExists(name)) selected_ = config_.Databases()->Item(name);
}

void frmOpen::Ok() {
  QTreeWidgetItem* row = fpList1->currentItem();
  if (!row || row->text(0).isEmpty()) {
    BrowserMessage(this, "Please select database to open.", mb::kInformation);
    // The dialog stays open for another choice.
    return;
  }
  cancelled_ = false;
  hide();
}

void frmOpen::Add() {
  auto db = Wizard()->AddDatabase(this);
  if (!db) return;
  try {
    AddDatabaseToConfiguration(config_, db);
  } catch (const platform::ComponentError& e) {
    // The error text could quote the connection string, hence the masking.
    BrowserMessage(this, "The database was not added to the configuration: " + platform::ado::MaskPasswords(e.Description),
                   mb::kCritical);
  }
  // Read again after a failure too, so that the list shows what the configuration holds now.
  FillList();
}

}  // namespace cvbrowser::forms
