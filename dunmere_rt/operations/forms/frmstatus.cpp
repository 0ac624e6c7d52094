#include "dunmere_rt/operations/forms/frmstatus.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include "dunmere_rt/common/forms/FormKit.h"
#include "dunmere_rt/operations/Messages.h"
#include "platform/runtime/Text.h"

namespace dunmere_rt {

using forms::Q;

frmstatus::frmstatus(QWidget* parent) : QDialog(parent) {
  setObjectName("frmstatus");
  // No caption of its own; it stays above the main window while it counts.
  setWindowTitle(QStringLiteral(" "));
  setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setModal(false);

  tmrConnecttry = new QTimer(this);
  tmrConnecttry->setObjectName("tmrConnecttry");
  tmrConnecttry->setInterval(1000);
  connect(tmrConnecttry, &QTimer::timeout, this, &frmstatus::tmrConnecttry_Timer);

  Picture1 = new QLabel(this);
  Picture1->setObjectName("Picture1");
  Picture1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(48, 48));
  Picture1->setAlignment(Qt::AlignTop);
  Label1 = new QLabel(Q(msg::kRetryUnable), this);
  Label1->setObjectName("Label1");
  Label2 = new QLabel(Q(msg::kRetryAfter), this);
  Label2->setObjectName("Label2");
  Label4 = new QLabel(Q(msg::kRetryAttempt), this);
  Label4->setObjectName("Label4");
  lblattempt = new QLabel(this);
  lblattempt->setObjectName("lblattempt");
  lblsecLeft = new QLabel(QStringLiteral("30 seconds"), this);
  lblsecLeft->setObjectName("lblsecLeft");
  lblconnecting = new QLabel(Q(msg::kConnecting), this);
  lblconnecting->setObjectName("lblconnecting");
  QFont bold = Label1->font();
  bold.setBold(true);
  Label1->setFont(bold);
  Command1 = new QPushButton(QStringLiteral("Cancel"), this);
  Command1->setObjectName("Command1");
  Command1->setAutoDefault(false);
  connect(Command1, &QPushButton::clicked, this, &frmstatus::Command1_Click);

  auto* attempt = new QHBoxLayout;
  attempt->addWidget(Label4);
  attempt->addWidget(lblattempt);
  attempt->addStretch();
  auto* text = new QVBoxLayout;
  text->addWidget(Label1);
  text->addWidget(Label2);
  text->addLayout(attempt);
  text->addWidget(lblsecLeft);
  text->addWidget(lblconnecting);
  auto* top = new QHBoxLayout;
  top->addWidget(Picture1);
  top->addLayout(text, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(Command1);
  auto* all = new QVBoxLayout(this);
  all->addLayout(top);
  all->addLayout(buttons);

  lblconnecting->hide();
  forms::BoldButtonsWhileFocused(this);
}

void frmstatus::ShowAct(int attempt) {
  lblconnecting->hide();
  lblattempt->setText(Q(platform::IntToText(attempt)));
  tmrConnecttry->start();
  show();
  raise();
  activateWindow();
}

void frmstatus::SetCountdown(const std::string& text) { lblsecLeft->setText(Q(text)); }

void frmstatus::ShowConnecting() { lblconnecting->show(); }

void frmstatus::tmrConnecttry_Timer() {
  // The tick may run the whole operation again; a tick that comes while it
  // runs (a nested event loop) is not another retry.
  if (inTick_) return;
  inTick_ = true;
  forms::Guarded(this, [&] {
    if (onTick) onTick();
  });
  inTick_ = false;
}

void frmstatus::Command1_Click() {
  forms::Guarded(this, [&] {
    tmrConnecttry->stop();
    hide();
    if (onCancel) onCancel();
  });
}

void frmstatus::reject() { Command1_Click(); }

void frmstatus::hideEvent(QHideEvent* event) {
  // Hidden by the operations (the retry runs) or by Cancel: the countdown ends.
  tmrConnecttry->stop();
  QDialog::hideEvent(event);
}

void frmstatus::closeEvent(QCloseEvent* event) {
  // The close box gives up as Cancel does, so no retry is left waiting with
  // its window gone.
  event->ignore();
  Command1_Click();
}

}  // namespace dunmere_rt
