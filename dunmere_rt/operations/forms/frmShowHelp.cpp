/*
 * Builds a small non-modal window that shows the state of the refresh schedule and three steps for
 * cancelling it. The constructor creates the widgets once, with fixed texts except for Label4,
 * which showRef fills on each call. The Ok button only hides the window, so the same object can be
 * shown again.
 */
#include "dunmere_rt/operations/forms/frmShowHelp.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "dunmere_rt/common/forms/FormKit.h"

namespace dunmere_rt {

using forms::Q;

namespace {
// The owner is the label's parent and deletes it. The picture comes from the current style's
// standard icons, and top alignment keeps an arrow level with the first line of a wrapped step.
QLabel* Picture(QWidget* owner, const char* name, QStyle::StandardPixmap which, int size) {
  auto* p = new QLabel(owner);
  p->setObjectName(name);
  p->setPixmap(owner->style()->standardIcon(which).pixmap(size, size));
  p->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
  return p;
}
// Word wrap lets the long sentences break to fit the window's width.
QLabel* Text(QWidget* owner, const char* name, const char* text) {
  auto* l = new QLabel(QString::fromUtf8(text), owner);
  l->setObjectName(name);
  l->setWordWrap(true);
  return l;
}
}  // namespace

frmShowHelp::frmShowHelp(QWidget* parent) : QDialog(parent) {
  setObjectName("frmShowHelp");
  setWindowTitle(QStringLiteral("Refresh Scheduled"));
  // The rest of the program stays usable while this window is open, so the user can follow the
  // steps with it in view.
  setModal(false);
  setFont(QFont(QStringLiteral("Arial")));

  Picture1 = Picture(this, "Picture1", QStyle::SP_MessageBoxInformation, 40);
  Picture2 = Picture(this, "Picture2", QStyle::SP_ArrowRight, 16);
  Picture3 = Picture(this, "Picture3", QStyle::SP_ArrowRight, 16);
  Picture4 = Picture(this, "Picture4", QStyle::SP_ArrowRight, 16);
  lblHead = Text(this, "lblHead", "You have a refresh scheduled.");
  // The font is copied, changed and set again, because a widget's own font cannot be edited in
  // place. The size is relative: 9 points become 11.
  QFont head = lblHead->font();
  head.setBold(true);
  head.setPointSize(head.pointSize() + 2);
  lblHead->setFont(head);
  lblMessage = Text(this, "lblMessage", "If you want to cancel this scheduled refresh, please follow the steps: ");
  Label1 = Text(this, "Label1", "Click on Configure Program button to open the configuration screen.");
  Label2 = Text(this, "Label2", "Click on the Scheduler tab and uncheck the box that says 'Schedule Database Refresh'.");
  Label3 = Text(this, "Label3", "Close this window by clicking on the OK button.");
  // Placeholder text until the first showRef replaces it.
  Label4 = Text(this, "Label4", "Counter:");
  Label4->setWordWrap(false);
  QFont counter = Label4->font();
  counter.setBold(true);
  Label4->setFont(counter);
  cmdOk = new QPushButton(QStringLiteral("Ok"), this);
  cmdOk->setObjectName("cmdOk");
  // Enter presses this button.
  cmdOk->setDefault(true);
  connect(cmdOk, &QPushButton::clicked, this, &frmShowHelp::cmdOk_Click);

  auto* headRow = new QHBoxLayout;
  headRow->addWidget(Picture1);
  auto* headText = new QVBoxLayout;
  headText->addWidget(lblHead);
  headText->addWidget(Label4);
  headRow->addLayout(headText, 1);
  auto* steps = new QGridLayout;
  steps->addWidget(Picture2, 0, 0);
  steps->addWidget(Label1, 0, 1);
  steps->addWidget(Picture3, 1, 0);
  steps->addWidget(Label2, 1, 1);
  steps->addWidget(Picture4, 2, 0);
  steps->addWidget(Label3, 2, 1);
  // Spare width goes to the text column, so the arrows stay next to their steps.
  steps->setColumnStretch(1, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cmdOk);
  // Passing this installs the layout on the dialog; the layouts added below become its children
  // and are deleted with it.
  auto* all = new QVBoxLayout(this);
  all->addLayout(headRow);
  all->addSpacing(8);
  all->addWidget(lblMessage);
  all->addLayout(steps);
  all->addLayout(buttons);
  setMinimumWidth(440);

  forms::BoldButtonsWhileFocused(this);
}

void frmShowHelp::showRef(const std::string& label4Text) {
  // The text is a snapshot and does not change until the next call.
  Label4->setText(Q(label4Text));
  show();
  // show does nothing for a window that is already visible, so raise and activateWindow bring it
  // forward from behind others.
  raise();
  activateWindow();
}

void frmShowHelp::cmdOk_Click() { hide(); }

}  // namespace dunmere_rt
