#pragma once
// "log properties": one entry of the error-log viewer (date, value, subject
// and description), filled by the viewer and shown modally.
#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace Mistrel::forms {

class frmDetail : public QDialog {
  Q_OBJECT
 public:
  explicit frmDetail(QWidget* parent = nullptr);
  // Does nothing: the viewer fills the labels itself.
  void LoadDetail() {}

  QLabel* lbldet[3];  // Date, Value, Subject
  QPlainTextEdit* Text1;
  QPushButton* cmdOk;
};

}  // namespace Mistrel::forms
