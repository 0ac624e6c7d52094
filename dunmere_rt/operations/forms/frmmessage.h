#pragma once
// The data-file size alert: before Populate copies a large company file, the
// user continues, cancels, or narrows the data with the filters first. The
// operations store the tick box's choice (ALERTFILESIZE) from the answer.
#include <QDialog>
#include <functional>
#include <string>

#include "dunmere_rt/operations/OperationsUi.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace dunmere_rt {

class frmmessage : public QDialog {
  Q_OBJECT
 public:
  explicit frmmessage(QWidget* parent = nullptr);

  // Shows the message modally; the button pressed and the tick box. Escape
  // and the close box answer Cancel: nobody agreed to the long run.
  AlertResult ShowAlert(const std::string& text);

  // Set Filter: the owner opens the settings window on its Filters tab
  // (modally, above this alert, which stays open).
  std::function<void()> onSetFilter;

  QLabel* Picture1;
  QLabel* Label1;
  QCheckBox* chkDontShow;
  QPushButton* cmdSetfilter;
  QPushButton* cmdContinue;
  QPushButton* cmdCancel;

 public slots:
  void cmdSetfilter_Click();
  void cmdContinue_Click();
  void cmdCancel_Click();

 private:
  AlertAnswer answer_ = AlertAnswer::Cancel;
};

}  // namespace dunmere_rt
