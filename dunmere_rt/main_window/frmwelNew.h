#pragma once
// The welcome window: shown on the first run and from the Help menu, with
// links into the help pages.
#include <QDialog>

class QLabel;
class QPushButton;

namespace dunmere_rt {

namespace forms {
class ClickableLabel;
}

class frmwelNew : public QDialog {
  Q_OBJECT
 public:
  explicit frmwelNew(QWidget* parent = nullptr);

  // Shows the window modally.
  static void ShowWelcome(QWidget* parent);

  QLabel* Picture1;
  QLabel* Picture2;
  QLabel* Picture3;
  QLabel* Picture4;
  forms::ClickableLabel* lblQB;
  forms::ClickableLabel* Label4;
  forms::ClickableLabel* lblDBStructure;
  QPushButton* cmdCancel;

 public slots:
  void lblQB_Click();
  void Label4_Click();
  void lblDBStructure_Click();
  void cmdCancel_Click();
};

}  // namespace dunmere_rt
