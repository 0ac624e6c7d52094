/*
 * Builds a small modal notice that tells the user the program goes on running in the tray, and
 * records the wish not to see it again. ShowNotice creates the dialog and waits; the Ok button
 * leads to Command1_Click, which writes the setting if the box is ticked and then closes the
 * dialog.
 */
#include "dunmere_rt/main_window/frmnotify.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "dunmere_rt/common/forms/FormKit.h"
#include "dunmere_rt/settings/modRegistry.h"
#include "platform/runtime/Variant.h"

namespace dunmere_rt {

frmnotify::frmnotify(QWidget* parent) : QDialog(parent) {
  setObjectName("frmnotify");
  setWindowTitle(QStringLiteral("Taskbar option"));

  Picture1 = new QLabel(this);
  Picture1->setObjectName("Picture1");
  Picture1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(40, 40));
  Picture1->setAlignment(Qt::AlignTop);
  Label1 = new QLabel(
      QStringLiteral("Although you have closed the program window, Dunmere RT will continue to be active in the "
                     "taskbar (near the clock). To quit the program, right - click  on the icon and click on exit."),
      this);
  Label1->setObjectName("Label1");
  Label1->setWordWrap(true);
  Label1->setMinimumWidth(340);
  Check1 = new QCheckBox(QStringLiteral("Do not show this message in future."), this);
  Check1->setObjectName("Check1");
  Command1 = new QPushButton(QStringLiteral("Ok"), this);
  Command1->setObjectName("Command1");
  Command1->setDefault(true);
  connect(Command1, &QPushButton::clicked, this, &frmnotify::Command1_Click);

  auto* top = new QHBoxLayout;
  top->addWidget(Picture1);
  top->addWidget(Label1, 1);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(Check1);
  bottom->addStretch();
  bottom->addWidget(Command1);
  auto* all = new QVBoxLayout(this);
  all->addLayout(top);
  all->addLayout(bottom);

  forms::BoldButtonsWhileFocused(this);
}

// The dialog lives on the stack: exec returns once it is closed, and its controls go with it.
void frmnotify::ShowNotice(QWidget* parent) {
  frmnotify notice(parent);
  notice.exec();
}

// Only Ok comes here. Closing the notice with Escape or the title bar writes nothing, even when
// the box is ticked.
void frmnotify::Command1_Click() {
  forms::Guarded(this, [&] {
    if (Check1->isChecked()) {
      const std::string key(modRegistry::kSettingsKey);
      // An empty answer means there is no value yet, so the key is created before the value is
      // written into it.
      if (modRegistry::QueryRegValue(key, "ShowInSysTray").ToString().empty()) modRegistry::CreateRegKey(key);
      modRegistry::SetRegValue(platform::Variant(std::string("false")), modRegistry::kRegSz, key, "ShowInSysTray");
    }
  });
  accept();
}

}  // namespace dunmere_rt
