#pragma once
// The tray notice: shown when the main window is closed into the tray, so the
// user knows the program still runs and how to end it. Its tick box stops the
// notice for good (ShowInSysTray = "false"; modGeneralInfo::IsShowInSysTray).
#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

namespace dunmere_rt {

class frmnotify : public QDialog {
  Q_OBJECT
 public:
  explicit frmnotify(QWidget* parent = nullptr);

  // Shows the notice modally. The caller asks IsShowInSysTray first.
  static void ShowNotice(QWidget* parent);

  QLabel* Picture1;
  QLabel* Label1;
  QCheckBox* Check1;
  QPushButton* Command1;

 public slots:
  void Command1_Click();
};

}  // namespace dunmere_rt
