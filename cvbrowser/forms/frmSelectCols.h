#pragma once
// The column choice of one grid: the columns recorded for its table in two
// lists, visible and hidden, moved between them with the arrow buttons.
// "Ok" applies the choice to the grid; "Cancel" leaves the grid and puts
// back the flags as they were when the dialog opened.
#include <QDialog>
#include <memory>
#include <string>
#include <vector>

class QListWidget;
class QPushButton;

namespace cvbrowser {
class CvColumns;
class CvTables;
}  // namespace cvbrowser

namespace cvbrowser::forms {

class DataGrid;

class frmSelectCols : public QDialog {
  Q_OBJECT
 public:
  explicit frmSelectCols(QWidget* owner = nullptr);
  // Opens modally for the grid `spr` of the table `table`.
  void SelectColumns(DataGrid* spr, const std::string& table, CvTables& store);
  bool Cancelled() const { return cancelled_; }

  QListWidget* VisibleList() const { return List1; }
  QListWidget* HiddenList() const { return List2; }
  // The arrow buttons, "Ok" and "Cancel", as clicked.
  void Hide();
  void Show();
  void Ok();
  void Cancel();

 private:
  void FillLists();
  void Move(QListWidget* from, bool hidden);

  QListWidget* List1 = nullptr;
  QListWidget* List2 = nullptr;
  std::shared_ptr<CvColumns> columns_;
  std::vector<bool> opened_;
  DataGrid* grid_ = nullptr;
  bool cancelled_ = true;
};

}  // namespace cvbrowser::forms
