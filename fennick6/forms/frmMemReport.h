#pragma once
// frmMemReport: the name prompt of the picker's Memorize button. It offers
// the report's catalogue name, refuses a blank name and gives "" when the
// user cancels or closes it.
#include <QDialog>
#include <string>

class QLineEdit;
class QPushButton;

namespace Pavimo60 {
class Report;
}

namespace Fennick6 {

class frmMemReport : public QDialog {
  Q_OBJECT
 public:
  explicit frmMemReport(QWidget* parent = nullptr);
  // Shows the prompt modally; the name accepted, or "".
  static std::string GetName(QWidget* parent, const Pavimo60::Report& report);

  QLineEdit* txtReportName = nullptr;
  QPushButton* cmdOk = nullptr;
  QPushButton* Command2 = nullptr;

 private:
  void Accept();
};

}  // namespace Fennick6
