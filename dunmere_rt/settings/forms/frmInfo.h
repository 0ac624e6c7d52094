#pragma once
// A notice the user can silence for good: a heading, a text and an
// information or warning picture, with "Do not display this message in the
// future". The silencing is kept in the named settings value (settings/Notices.h).
#include <QDialog>
#include <string>

class QCheckBox;
class QLabel;
class QPushButton;

namespace dunmere_rt {

class SettingsModel;

class frmInfo : public QDialog {
  Q_OBJECT
 public:
  // Shows the notice modally unless `valueName` silences it. Kind "INFO" shows
  // the information picture, any other kind the warning one. For the feature
  // notice ("Show2003") the settings window's chk2003 in `settings` (may be
  // null) follows the answer.
  static void ShowMessage(QWidget* parent, SettingsModel* settings, const std::string& message,
                          const std::string& heading, const std::string& kind, const std::string& valueName);

  frmInfo(QWidget* parent, SettingsModel* settings, const std::string& valueName);
  void Fill(const std::string& message, const std::string& heading, const std::string& kind);

  QLabel* picInfo;
  QLabel* picExclaim;
  QLabel* lblHead;
  QLabel* lblMessage;
  QCheckBox* chkShow;
  QPushButton* cmdOk;

 public slots:
  // Stores the tick box's choice, then closes. The close box stores nothing.
  void cmdOk_Click();

 private:
  SettingsModel* settings_;
  std::string valueName_;
};

}  // namespace dunmere_rt
