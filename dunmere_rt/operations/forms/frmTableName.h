#pragma once
// The report export's table-name prompt: it offers a name and gives back
// the one accepted in gReportTableName ("" when cancelled) and the text as
// typed in gTypedTableName.
#include <QDialog>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace dunmere_rt {

class frmTableName : public QDialog {
  Q_OBJECT
 public:
  explicit frmTableName(QWidget* parent = nullptr);
  // Shows the prompt modally with the name.
  void showForm(const std::string& name);

  QLabel* Label1;
  QLineEdit* Text1;
  QPushButton* Command1;
  QPushButton* Command2;

 private:
  void Ok();
  void Cancelled();
  bool answered_ = false;
};

}  // namespace dunmere_rt
