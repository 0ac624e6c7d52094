#pragma once
// "Application log viewer": a delimited log file as a table of four columns
// (Date, Value, Subject, Description), with open, reload, clear and details.
#include <QDialog>
#include <cstdint>
#include <string>

class QAction;
class QLabel;
class QPushButton;
class QTableWidget;
class QToolBar;

namespace Mistrel::forms {

class frmViewer : public QDialog {
  Q_OBJECT
 public:
  explicit frmViewer(QWidget* parent = nullptr);

  // Reads the file into the grid and, unless the viewer shows already,
  // shows it modally. Raises 0x800401F4 / 0x800401F5 for a missing or
  // unopenable file (the grid then keeps what it showed).
  static void ShowErrViewer(const std::string& path, std::int32_t delimeter);
  // The viewer of the thread while it is open, else none.
  static frmViewer* Open();

  // The toolbar's buttons by index (1 open, 2 reload, 3 clear, 4 details).
  void ToolbarButton(int index);
  void ShowDetails();

  QTableWidget* flex;
  QToolBar* Toolbar1;
  QAction* toolbarActions[4];
  QLabel* Label2;
  QLabel* picLoad;
  QPushButton* Command1;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FitColumns();
  // Each row as tall as its cells' wrapped texts (450 twips at least).
  void FitRows();
  void Fill(const std::string& path, std::int32_t delimeter);
  void PrepareGrid();
};

}  // namespace Mistrel::forms
