/*
 * Asks the user whether a web browser may be started and leaves the answer both in the program's
 * globals and as the return value. The two button slots record the answer in the dialog before
 * closing it, and the asking call reads it once the modal loop has ended. Ticking the box and
 * agreeing also stores a registry value.
 */
#include "dunmere_rt/settings/forms/frmInternet.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "dunmere_rt/common/AppGlobals.h"
#include "dunmere_rt/common/forms/FormKit.h"
#include "dunmere_rt/settings/modRegistry.h"
#include "platform/runtime/Variant.h"

namespace dunmere_rt {

// Does not look at AutoConnect itself, so a caller that wants to respect the stored choice must
// check it before asking.
bool frmInternet::Ask(QWidget* parent) {
  frmInternet question(parent);
  question.exec();
  // The answer comes from allowed_, not from the result of exec. It starts false and only
  // Command1_Click makes it true, so Escape, which closes the dialog without running
  // Command2_Click, still counts as a refusal.
  G().gInternetAllowed = question.Allowed();
  return G().gInternetAllowed;
}

frmInternet::frmInternet(QWidget* parent) : QDialog(parent) {
  setObjectName("frmInternet");
  setWindowTitle(QStringLiteral("Launch web browser?"));

  Picture1 = new QLabel(this);
  Picture1->setObjectName("Picture1");
  Picture1->setPixmap(style()->standardIcon(QStyle::SP_DriveNetIcon).pixmap(40, 40));
  Picture1->setAlignment(Qt::AlignTop);
  Label1 = new QLabel(QStringLiteral("To view the selected link, Dunmere RT must launch a Web Browser and connect to the "
                                     "Internet. If your Internet connection requires a modem, you may be asked to set "
                                     "it up."),
                      this);
  Label1->setObjectName("Label1");
  Label1->setWordWrap(true);
  Label1->setMinimumWidth(340);
  Check1 = new QCheckBox(QStringLiteral("Do not display this message in the future."), this);
  Check1->setObjectName("Check1");
  Command1 = new QPushButton(QStringLiteral("ok"), this);
  Command1->setObjectName("Command1");
  Command1->setDefault(true);
  Command2 = new QPushButton(QStringLiteral("Cancel"), this);
  Command2->setObjectName("Command2");
  connect(Command1, &QPushButton::clicked, this, &frmInternet::Command1_Click);
  connect(Command2, &QPushButton::clicked, this, &frmInternet::Command2_Click);

  auto* top = new QHBoxLayout;
  top->addWidget(Picture1);
  top->addWidget(Label1, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(Command1);
  buttons->addWidget(Command2);
  auto* all = new QVBoxLayout(this);
  all->addLayout(top);
  all->addWidget(Check1);
  all->addLayout(buttons);

  forms::BoldButtonsWhileFocused(this);
}

void frmInternet::Command1_Click() {
  forms::Guarded(this, [&] {
    // Unticked, the stored value is left as it is; agreeing once does not clear it.
    if (Check1->isChecked()) {
      const std::string key(modRegistry::kSettingsKey);
      // A value that already has text implies its key exists, so the key is created only when the
      // value reads back empty.
      if (modRegistry::QueryRegValue(key, "AutoConnect").ToString().empty()) modRegistry::CreateRegKey(key);
      modRegistry::SetRegValue(platform::Variant(std::string("True")), modRegistry::kRegSz, key, "AutoConnect");
    }
  });
  allowed_ = true;
  accept();
}

// Cancel, Escape and the close box: no page, nothing stored.
void frmInternet::Command2_Click() {
  allowed_ = false;
  reject();
}

}  // namespace dunmere_rt
