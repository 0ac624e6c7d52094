#pragma once
// The question asked before the program starts the web browser. Its tick box
// stops the question for good (AutoConnect = "True"; modGeneralInfo::IsAutoConnect).
#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

namespace dunmere_rt {

class frmInternet : public QDialog {
  Q_OBJECT
 public:
  // Asks modally; sets G().gInternetAllowed to the answer and returns it.
  static bool Ask(QWidget* parent);

  explicit frmInternet(QWidget* parent = nullptr);
  bool Allowed() const { return allowed_; }

  QLabel* Picture1;
  QLabel* Label1;
  QCheckBox* Check1;
  QPushButton* Command1;
  QPushButton* Command2;

 public slots:
  void Command1_Click();
  void Command2_Click();

 private:
  bool allowed_ = false;
};

}  // namespace dunmere_rt
