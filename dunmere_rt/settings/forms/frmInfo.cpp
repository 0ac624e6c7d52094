/*
 * Shows a modal notice that the user can turn off for later. The static call asks whether the
 * notice's named value still allows it, and only then builds the dialog, fills it and runs it. The
 * Ok slot writes the tick box back under that same name, which the next call consults, so two
 * notices sharing a name would silence each other.
 */
#include "dunmere_rt/settings/forms/frmInfo.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "dunmere_rt/common/forms/FormKit.h"
#include "dunmere_rt/settings/Notices.h"
#include "dunmere_rt/settings/SettingsModel.h"

namespace dunmere_rt {

using forms::Q;

void frmInfo::ShowMessage(QWidget* parent, SettingsModel* settings, const std::string& message,
                          const std::string& heading, const std::string& kind, const std::string& valueName) {
  // Asked before the dialog is built, so a silenced notice returns at once without a window.
  if (!notices::IsMessageEnabled(valueName)) return;
  frmInfo notice(parent, settings, valueName);
  notice.Fill(message, heading, kind);
  notice.exec();
}

frmInfo::frmInfo(QWidget* parent, SettingsModel* settings, const std::string& valueName)
    : QDialog(parent), settings_(settings), valueName_(valueName) {
  setObjectName("frmInfo");
  setWindowTitle(QStringLiteral("Information"));

  picInfo = new QLabel(this);
  picInfo->setObjectName("picInfo");
  picInfo->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(40, 40));
  picExclaim = new QLabel(this);
  picExclaim->setObjectName("picExclaim");
  picExclaim->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(40, 40));
  for (auto* p : {picInfo, picExclaim}) p->setAlignment(Qt::AlignTop);
  lblHead = new QLabel(this);
  lblHead->setObjectName("lblHead");
  QFont head = lblHead->font();
  head.setBold(true);
  lblHead->setFont(head);
  lblHead->setWordWrap(true);
  lblMessage = new QLabel(this);
  lblMessage->setObjectName("lblMessage");
  lblMessage->setWordWrap(true);
  lblMessage->setMinimumWidth(340);
  chkShow = new QCheckBox(QStringLiteral("Do not display this message in the future"), this);
  chkShow->setObjectName("chkShow");
  cmdOk = new QPushButton(QStringLiteral("Ok"), this);
  cmdOk->setObjectName("cmdOk");
  cmdOk->setDefault(true);
  connect(cmdOk, &QPushButton::clicked, this, &frmInfo::cmdOk_Click);

  auto* pictures = new QVBoxLayout;
  pictures->addWidget(picInfo);
  pictures->addWidget(picExclaim);
  pictures->addStretch();
  auto* text = new QVBoxLayout;
  text->addWidget(lblHead);
  text->addWidget(lblMessage);
  auto* top = new QHBoxLayout;
  top->addLayout(pictures);
  top->addLayout(text, 1);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(chkShow);
  bottom->addStretch();
  bottom->addWidget(cmdOk);
  auto* all = new QVBoxLayout(this);
  all->addLayout(top);
  all->addLayout(bottom);

  forms::BoldButtonsWhileFocused(this);
}

void frmInfo::Fill(const std::string& message, const std::string& heading, const std::string& kind) {
  // The match is exact and case-sensitive: "INFO" shows picInfo, while "info" or an empty kind
  // shows picExclaim. The constructor leaves both pictures in the layout, so Fill must run before
  // the window is shown or both would appear.
  const bool info = kind == "INFO";
  picInfo->setVisible(info);
  picExclaim->setVisible(!info);
  lblMessage->setText(forms::Lines(message));
  lblHead->setText(forms::Lines(heading));
  // Starts unticked, so pressing Ok without touching the box passes false for silenced.
  chkShow->setChecked(false);
}

void frmInfo::cmdOk_Click() {
  forms::Guarded(this, [&] {
    const bool silenced = chkShow->isChecked();
    notices::SaveShowSetting(valueName_, silenced);
    // Only the feature notice has a matching field in the settings, and settings_ may be null. The
    // sense is reversed: a ticked box gives silenced true and chk2003 false.
    if (valueName_ == notices::kFeatureNotice && settings_) settings_->chk2003 = !silenced;
  });
  accept();
}

}  // namespace dunmere_rt
