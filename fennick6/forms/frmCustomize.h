#pragma once
// "Customize Invoice": shows a template's header fields on the Header tab
// (the rows of the title, date, number and the two addresses, matched by the
// field's name). It writes nothing back: EditForm returns False and the
// caller's template is unchanged.
#include <string>

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QTabWidget;

namespace Fennick6 {

class qbForm;

class frmCustomize : public QDialog {
  Q_OBJECT
 public:
  explicit frmCustomize(QWidget* parent = nullptr);
  // A field without a dictionary entry raises 91 before the dialog shows.
  bool EditForm(qbForm& form);

  static constexpr int kRows = 23;  // header rows 0 to 4, field rows 5 to 22
  QCheckBox* chkScreen(int i) const { return screen_[i]; }
  QLineEdit* txtTitle(int i) const { return title_[i]; }
  QLabel* lblRow(int i) const { return label_[i]; }
  QTabWidget* tabs() const { return tabs_; }
  // Fills the Header tab from the template; EditForm does it before it shows.
  void FillHeader(qbForm& form);

 private:
  QTabWidget* tabs_;
  QCheckBox* screen_[kRows];
  QLineEdit* title_[kRows];
  QLabel* label_[kRows];
  std::string keptXml_;
};

}  // namespace Fennick6
