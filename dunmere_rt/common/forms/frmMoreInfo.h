#pragma once
// The table details window: when a table of the open sync database was last
// populated or refreshed and from which company file (its history row), how
// many records it holds, and which database it lives in. Opened modally from
// a double click on a row of the table grid.
#include <QDialog>
#include <memory>
#include <string>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace platform::ado {
class Connection;
}

namespace dunmere_rt {

class frmMoreInfo : public QDialog {
  Q_OBJECT
 public:
  // Fills the window for the grid row's table and shows it modally. An empty
  // name shows nothing; an error while filling is told and nothing is shown.
  static void ShowInfo(QWidget* parent, const std::string& tableName, const std::string& lastModified,
                       const std::string& databaseKind);
  // A new connection to the configured database (the Access file, or the
  // server of the settings); null, after telling the user, when none is set.
  static std::shared_ptr<platform::ado::Connection> OpenDetailsConnection();

  explicit frmMoreInfo(QWidget* parent = nullptr);
  // Fills the labels; raises what the database raises.
  void Fill(const std::string& tableName, const std::string& lastModified);

  QGroupBox* Frame1;
  QLabel* lbltableName;
  QLabel* lbltime;
  QLineEdit* txtqb;
  QLabel* lblrecs;
  QLabel* lblDB;
  QLabel* lbldbtype;
  QPushButton* Command1;
};

}  // namespace dunmere_rt
