/*
 * Builds a modal warning dialog and turns the way it is closed into an answer plus the state of a
 * tick box. ShowAlert blocks in exec; the Continue and Cancel handlers record the answer and end
 * that loop, while Set Filter leaves it running. The result is read only after the loop has ended.
 */
#include "dunmere_rt/operations/forms/frmmessage.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "dunmere_rt/common/forms/FormKit.h"
#include "dunmere_rt/operations/Messages.h"

namespace dunmere_rt {

using forms::Q;

frmmessage::frmmessage(QWidget* parent) : QDialog(parent) {
  setObjectName("frmmessage");
  setWindowTitle(Q(msg::kAlertCaption));

  Picture1 = new QLabel(this);
  Picture1->setObjectName("Picture1");
  Picture1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(48, 48));
  Picture1->setAlignment(Qt::AlignTop);
  Label1 = new QLabel(this);
  Label1->setObjectName("Label1");
  Label1->setWordWrap(true);
  Label1->setMinimumWidth(380);
  chkDontShow = new QCheckBox(Q(msg::kDontShowAgain), this);
  chkDontShow->setObjectName("chkDontShow");
  cmdSetfilter = new QPushButton(QStringLiteral("Set Filter"), this);
  cmdSetfilter->setObjectName("cmdSetfilter");
  cmdContinue = new QPushButton(QStringLiteral("Continue"), this);
  cmdContinue->setObjectName("cmdContinue");
  cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
  cmdCancel->setObjectName("cmdCancel");
  // Buttons in a QDialog are auto-default, so the focused one would take over as the default for
  // Enter. With that off, Continue stays the default.
  for (auto* b : {cmdSetfilter, cmdContinue, cmdCancel}) b->setAutoDefault(false);
  cmdContinue->setDefault(true);
  connect(cmdSetfilter, &QPushButton::clicked, this, &frmmessage::cmdSetfilter_Click);
  connect(cmdContinue, &QPushButton::clicked, this, &frmmessage::cmdContinue_Click);
  connect(cmdCancel, &QPushButton::clicked, this, &frmmessage::cmdCancel_Click);

  auto* top = new QHBoxLayout;
  top->addWidget(Picture1);
  top->addWidget(Label1, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(cmdSetfilter);
  buttons->addStretch();
  buttons->addWidget(cmdContinue);
  buttons->addWidget(cmdCancel);
  auto* all = new QVBoxLayout(this);
  all->addLayout(top);
  all->addWidget(chkDontShow);
  all->addLayout(buttons);

  forms::BoldButtonsWhileFocused(this);
}

AlertResult frmmessage::ShowAlert(const std::string& text) {
  cmdSetfilter->setVisible(true);
  Label1->setText(forms::Lines(text));
  chkDontShow->setChecked(false);
  // Escape and the close box end the loop without running a button handler, so Cancel must be in
  // place beforehand. Otherwise a Continue from an earlier showing would be returned.
  answer_ = AlertAnswer::Cancel;
  exec();
  return {answer_, chkDontShow->isChecked()};
}

void frmmessage::cmdSetfilter_Click() {
  forms::Guarded(this, [&] {
    forms::ShowMessageBox(this, std::string(msg::kSetFilterInfo), mb::kInformation);
    // The callback is optional, and calling an empty std::function would throw.
    if (onSetFilter) onSetFilter();
  });
}

void frmmessage::cmdContinue_Click() {
  answer_ = AlertAnswer::Continue;
  accept();
}

void frmmessage::cmdCancel_Click() {
  answer_ = AlertAnswer::Cancel;
  reject();
}

}  // namespace dunmere_rt
