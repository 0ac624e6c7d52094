#pragma once
// "Select Fields": the user picks customer fields of the field dictionary
// and puts them in order. EditFields works on a field-list text (a leading
// word kept as it stands, then dictionary names separated by single blanks)
// and returns the edited text; Cancel or closing the window returns the
// text as given.
#include <string>
#include <vector>

#include <QDialog>

class QListWidget;

namespace Fennick6 {

class frmFields : public QDialog {
  Q_OBJECT
 public:
  explicit frmFields(QWidget* parent = nullptr);
  // An empty text raises 9, a word after the first that names no field 5,
  // before the dialog shows.
  std::string EditFields(const std::string& text);

  QListWidget* lstAvailable() const { return available_; }
  QListWidget* lstSelected() const { return selected_; }

 private:
  void Move(QListWidget* from, std::vector<std::string>& fromNames, QListWidget* to,
            std::vector<std::string>& toNames);
  void Swap(int by);
  void Ok();

  QListWidget* available_;
  QListWidget* selected_;
  std::vector<std::string> availableNames_, selectedNames_;
  std::string leading_, result_;
};

}  // namespace Fennick6
