/*
 * Builds and shows a dialog for an invoice template's titles. The constructor lays out the rows of
 * the first two tabs from the constant tables, keeping each row's label, box and title edit under
 * one running index across both tabs. EditForm keeps the form's XML, has FillHeader put the form's
 * header captions over the default titles, and then shows the dialog.
 */
#include "fennick6/forms/frmCustomize.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "fennick6/forms/uxForms.h"
#include "fennick6/qbForms.h"

namespace Fennick6 {

namespace {
// The three header tables run in parallel: entry 2 of each is the "Invoice Number" row, with the
// default title "Invoice #" and the field name "RefNumber". A new entry also needs the 5s in the
// constructor and in FillHeader raised.
const char* const kHeaderLabels[] = {"Default Title", "Date", "Invoice Number", "Bill To", "Ship To"};
const char* const kHeaderTexts[] = {"Invoice", "Date", "Invoice #", "Bill To", "Ship To"};
const char* const kHeaderNames[] = {"Title", "TxnDate", "RefNumber", "BillTo", "ShipTo"};
// These 18 labels serve rows 5 up to kRows, so kRows may not exceed 23.
const char* const kFieldLabels[] = {"P.O. No.", "S.O. No.", "Terms", "Due Date", "REP", "Account Number",
                                    "Ship Date", "Ship Via", "FOB", "Project/Job", "Other", "Custom1",
                                    "Custom2", "Custom3", "Custom4", "Custom5", "Custom6", "Custom7"};
}  // namespace

frmCustomize::frmCustomize(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Customize Invoice");
  auto* outer = new QHBoxLayout(this);
  auto* left = new QVBoxLayout;
  auto* name = new QHBoxLayout;
  name->addWidget(new QLabel("Template Name", this));
  name->addWidget(new QLineEdit(this));
  left->addLayout(name);
  tabs_ = new QTabWidget(this);
  auto page = [&](const QString& caption, int from, int to, const char* const* labels, const char* const* texts) {
    auto* w = new QWidget(tabs_);
    auto* grid = new QGridLayout(w);
    grid->addWidget(new QLabel("Screen", w), 0, 1);
    grid->addWidget(new QLabel("Title", w), 0, 2);
    for (int i = from; i < to; ++i) {
      // Labels count from the tab's own start: row 5 takes kFieldLabels[0] and sits in grid row 1,
      // below the headings in row 0.
      label_[i] = new QLabel(labels[i - from], w);
      screen_[i] = new QCheckBox(w);
      title_[i] = new QLineEdit(texts ? QString(texts[i - from]) : QString(), w);
      grid->addWidget(label_[i], i - from + 1, 0);
      grid->addWidget(screen_[i], i - from + 1, 1);
      grid->addWidget(title_[i], i - from + 1, 2);
    }
    // The empty row after the last takes the spare height, which keeps the rows together at the
    // top.
    grid->setRowStretch(to - from + 1, 1);
    tabs_->addTab(w, caption);
  };
  page("&Header", 0, 5, kHeaderLabels, kHeaderTexts);
  page("&Fields", 5, kRows, kFieldLabels, nullptr);
  for (const char* t : {"&Columns", "Pro&g Cols", "Foote&r"}) tabs_->addTab(new QWidget(tabs_), t);
  // Every tab in view at the window's opening size: the window is laid out
  // as wide as its tab bar, which never hides a tab behind scroll arrows.
  tabs_->tabBar()->setUsesScrollButtons(false);
  tabs_->tabBar()->setElideMode(Qt::ElideNone);
  left->addWidget(tabs_);
  outer->addLayout(left);
  auto* buttons = new QVBoxLayout;
  auto* ok = new QPushButton("OK", this);
  auto* cancel = new QPushButton("Cancel", this);
  auto* help = new QPushButton("Help", this);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  buttons->addWidget(help);
  buttons->addStretch();
  outer->addLayout(buttons);
  // Nothing is written back: both leave the template as it was.
  connect(ok, &QPushButton::clicked, this, [this] { accept(); });
  connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
}

void frmCustomize::FillHeader(qbForm& form) {
  for (const auto& f : *form.HeaderFields()) {
    for (int i = 0; i < 5; ++i) {
      // Fields are matched by name, not by position. One without a row is passed over, and a row
      // without a field keeps its default title and its box as it was.
      if (f->Name != kHeaderNames[i]) continue;
      title_[i]->setText(QString::fromStdString(f->Caption));
      screen_[i]->setChecked(true);
    }
  }
}

bool frmCustomize::EditForm(qbForm& form) {
  keptXml_ = form.SaveToXML();
  FillHeader(form);
  ShowOwned(this, false);
  return false;
}

}  // namespace Fennick6
