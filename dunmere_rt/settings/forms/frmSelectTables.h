#pragma once
// The choice of tables for the scheduled refresh ("Selected Tables"): one
// tick-box row per catalogue table. The ticks live in the selection the
// settings hold (SettingsModel::SelectTables()), so they outlast the window
// for the whole run; "Ok" writes RefreshTable.xml, "Cancel" only hides.
#include <QDialog>

class QLabel;
class QPushButton;
class QTableWidget;

namespace dunmere_rt {

class RefreshTableSelection;

class frmSelectTables : public QDialog {
  Q_OBJECT
 public:
  explicit frmSelectTables(RefreshTableSelection& selection, QWidget* parent = nullptr);

  // The rows again from the selection.
  void Refresh();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void RowClicked(int row);
  void OkClicked();

  RefreshTableSelection& selection_;
  QLabel* Label1 = nullptr;
  QTableWidget* vaSpread1 = nullptr;
  QPushButton* Command1 = nullptr;
  QPushButton* Command2 = nullptr;
};

}  // namespace dunmere_rt
