/*
 * Builds the modal welcome window, a column of pictures and links with one button to close it. The
 * constructor creates the controls, connects each to its slot and lays them out; ShowWelcome runs
 * the dialog and returns when it is closed. The link slots open a help topic and leave the window
 * up, so several can be followed in turn.
 */
#include "dunmere_rt/main_window/frmwelNew.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "dunmere_rt/common/HelpTopics.h"
#include "dunmere_rt/common/forms/ClickableLabel.h"
#include "dunmere_rt/common/forms/FormKit.h"

namespace dunmere_rt {

namespace {
// Takes the icon from the owner's style, so the pictures follow the look of the desktop and need
// no image files.
QLabel* Picture(QWidget* owner, const char* name, QStyle::StandardPixmap which, int size) {
  auto* p = new QLabel(owner);
  p->setObjectName(name);
  p->setPixmap(owner->style()->standardIcon(which).pixmap(size, size));
  p->setAlignment(Qt::AlignCenter);
  return p;
}
forms::ClickableLabel* Link(QWidget* owner, const char* name, const char* text) {
  auto* l = new forms::ClickableLabel(QString::fromUtf8(text), owner);
  l->setObjectName(name);
  l->ShowAsLink();
  return l;
}
}  // namespace

// Qt keeps override cursors on a stack, one for each setOverrideCursor call, so the loop restores
// until none is left; a single restore could leave a busy pointer over the links. It also drops
// cursors set by the caller, which must not count on its own still being there afterwards.
frmwelNew::frmwelNew(QWidget* parent) : QDialog(parent) {
  setObjectName("frmwelNew");
  setWindowTitle(QStringLiteral("welcome user"));
  // Start-up may have left the busy pointer up.
  while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();

  Picture1 = Picture(this, "Picture1", QStyle::SP_ComputerIcon, 56);
  Picture2 = Picture(this, "Picture2", QStyle::SP_MessageBoxInformation, 24);
  Picture3 = Picture(this, "Picture3", QStyle::SP_FileDialogDetailedView, 24);
  Picture4 = Picture(this, "Picture4", QStyle::SP_DriveHDIcon, 24);
  lblQB = Link(this, "lblQB", "Getting Started with Dunmere Real Time");
  Label4 = Link(this, "Label4", "Configure Dunmere Real Time");
  lblDBStructure = Link(this, "lblDBStructure", "Get to Know Dunmere Real Time Database Structure");
  cmdCancel = new QPushButton(QStringLiteral("Close Window"), this);
  cmdCancel->setObjectName("cmdCancel");
  // As the default button it also answers the Enter key.
  cmdCancel->setDefault(true);
  connect(lblQB, &forms::ClickableLabel::clicked, this, &frmwelNew::lblQB_Click);
  connect(Label4, &forms::ClickableLabel::clicked, this, &frmwelNew::Label4_Click);
  connect(lblDBStructure, &forms::ClickableLabel::clicked, this, &frmwelNew::lblDBStructure_Click);
  connect(cmdCancel, &QPushButton::clicked, this, &frmwelNew::cmdCancel_Click);

  auto* links = new QGridLayout;
  links->addWidget(Picture2, 0, 0);
  links->addWidget(lblQB, 0, 1);
  links->addWidget(Picture3, 1, 0);
  links->addWidget(Label4, 1, 1);
  links->addWidget(Picture4, 2, 0);
  links->addWidget(lblDBStructure, 2, 1);
  // The text column takes the spare width, which keeps the pictures close to their links.
  links->setColumnStretch(1, 1);
  links->setVerticalSpacing(14);
  auto* top = new QHBoxLayout;
  top->addWidget(Picture1);
  top->addSpacing(12);
  top->addLayout(links, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cmdCancel);
  auto* all = new QVBoxLayout(this);
  all->addLayout(top);
  all->addSpacing(8);
  all->addLayout(buttons);

  forms::BoldButtonsWhileFocused(this);
}

// Blocks until the window is closed and ignores the result, so it makes no difference whether the
// button or Escape closed it.
void frmwelNew::ShowWelcome(QWidget* parent) {
  frmwelNew welcome(parent);
  welcome.exec();
}

void frmwelNew::lblQB_Click() {
  forms::Guarded(this, [] { ShowHelpTopic(helpctx::kContents); });
}

void frmwelNew::Label4_Click() {
  forms::Guarded(this, [] { ShowHelpTopic(helpctx::kContents); });
}

void frmwelNew::lblDBStructure_Click() {
  forms::Guarded(this, [] { ShowHelpTopic(helpctx::kDatabaseStructure); });
}

void frmwelNew::cmdCancel_Click() { accept(); }

}  // namespace dunmere_rt
