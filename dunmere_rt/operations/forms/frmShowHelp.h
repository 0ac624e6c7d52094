#pragma once
// The schedule window: what the armed refresh schedule will do next and how to
// switch it off. Opened without blocking from the schedule indicator; its
// state line comes from RefreshSchedule::ScheduleText.
#include <QDialog>
#include <string>

class QLabel;
class QPushButton;

namespace dunmere_rt {

class frmShowHelp : public QDialog {
  Q_OBJECT
 public:
  explicit frmShowHelp(QWidget* parent = nullptr);

  // Puts the schedule's state into Label4 and shows the window (not modal).
  void showRef(const std::string& label4Text);

  QLabel* Picture1;
  QLabel* Picture2;
  QLabel* Picture3;
  QLabel* Picture4;
  QLabel* lblHead;
  QLabel* lblMessage;
  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label3;
  QLabel* Label4;
  QPushButton* cmdOk;

 public slots:
  void cmdOk_Click();
};

}  // namespace dunmere_rt
