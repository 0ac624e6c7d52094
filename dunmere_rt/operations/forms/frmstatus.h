#pragma once
// The connection retry window: shown while the program waits to try the
// QuickBooks connection again. It is not modal: the failed operation has
// ended, and each second its timer hands a tick to the operations
// (MainOperations::RetryTick), which count the wait, set the countdown text
// here and, when the wait is over, hide the window and run the operation again.
#include <QDialog>
#include <functional>
#include <string>

class QLabel;
class QPushButton;
class QTimer;

namespace dunmere_rt {

class frmstatus : public QDialog {
  Q_OBJECT
 public:
  explicit frmstatus(QWidget* parent = nullptr);

  // Shows the window on top with the attempt number and starts the countdown
  // timer; "Connecting..." is hidden.
  void ShowAct(int attempt);
  void SetCountdown(const std::string& text);
  // "Connecting..." while the operation is run again.
  void ShowConnecting();

  // Called every second while the window is shown (the owner calls RetryTick).
  std::function<void()> onTick;
  // The user gave up waiting (Cancel, Escape or the close box); the window is
  // hidden already.
  std::function<void()> onCancel;

  QTimer* tmrConnecttry;
  QLabel* Picture1;
  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label4;
  QLabel* lblattempt;
  QLabel* lblsecLeft;
  QLabel* lblconnecting;
  QPushButton* Command1;

 public slots:
  void tmrConnecttry_Timer();
  void Command1_Click();
  // Escape: as Cancel.
  void reject() override;

 protected:
  void hideEvent(QHideEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  bool inTick_ = false;
};

}  // namespace dunmere_rt
