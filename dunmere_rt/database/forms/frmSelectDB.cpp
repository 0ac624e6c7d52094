/*
 * Lays out a modal choice between creating a database of one of four kinds and opening one from a
 * list, which the constructor fills with four command rows, then recent files from the registry
 * and the configured server database. Option clicks enable one half of the window and grey the
 * other. Ok runs OkSteps, which takes the new-database branch or reads one table row, located
 * through mNoRowPicked and currentRow_, and matches its text against the command rows. Results go
 * to G() and ops_ before accept(), except that OpenServerConnection accepts first and fills in the
 * result after its own dialog.
 */
#include "dunmere_rt/database/forms/frmSelectDB.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <filesystem>
#include <system_error>

#include "dunmere_rt/common/AppGlobals.h"
#include "dunmere_rt/common/forms/FormKit.h"
#include "dunmere_rt/common/forms/ScopedWindowUi.h"
#include "dunmere_rt/common/modGeneralInfo.h"
#include "dunmere_rt/common/modMistrel.h"
#include "dunmere_rt/database/forms/frmAdvanced.h"
#include "dunmere_rt/database/modDB.h"
#include "dunmere_rt/operations/MainOperations.h"
#include "dunmere_rt/settings/SettingsModel.h"
#include "dunmere_rt/settings/modRegistry.h"
#include "platform/controlhost/CellColumns.h"
#include "platform/registry/Registry.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Text.h"
#include "platform/shell/Folders.h"

namespace dunmere_rt {

namespace reg = platform::registry;
using forms::Q;
using forms::S;

namespace {

// These texts are both row captions and command identifiers: SetupDatabaseList puts them in the
// Name column and OkSteps compares the picked row with them, so both sides must keep using the
// same constants.
constexpr const char* kMoreAccess = "More Access files...";
constexpr const char* kMoreSqlServer = "More SQL Server connections...";
constexpr const char* kMoreMySql = "More MySQL connections...";
constexpr const char* kMoreOracle = "More Oracle connections...";
const QColor kSelectionColour(225, 225, 252);

template <class W>
W* Named(W* w, const char* name) {
  w->setObjectName(name);
  return w;
}

std::string MruKey() { return std::string(modRegistry::kSettingsKey) + "\\MRUDB"; }

bool FileExists(const std::string& stored) {
  // The error_code overload returns false instead of throwing when the path cannot be examined,
  // and LoadRecentDatabases then drops the entry as it does for a missing file.
  std::error_code ec;
  return std::filesystem::exists(platform::shell::NativePath(stored), ec);
}

// The three kind flags always agree: an Access file must not keep the
// quoting of a MySQL or Oracle database chosen before.
void SetKindFlags(bool access, bool mysql, bool oracle) {
  // SQL Server has no flag of its own here: it is the state in which the three are false.
  auto& g = G();
  g.gIsAccess = access;
  g.gIsMySQL = mysql;
  g.gIsOracle = oracle;
}

}  // namespace

frmSelectDB::frmSelectDB(MainOperations& ops, SettingsModel& settings, QWidget* parent)
    : QDialog(parent), ops_(ops), settings_(settings) {
  setObjectName("frmSelectDB");
  setModal(true);
  auto* layout = new QVBoxLayout(this);

  // Qt makes radio buttons exclusive among siblings of one parent. This pair belongs to the window
  // and the four kinds below belong to Frame1, so picking a kind does not disturb the choice
  // between new and existing.
  optCreateNew = Named(new QRadioButton("Create a new database", this), "optCreateNew");
  optExistingDB = Named(new QRadioButton("Open an existing database", this), "optExistingDB");
  optExistingDB->setChecked(true);
  layout->addWidget(optCreateNew);

  Frame1 = Named(new QGroupBox(this), "Frame1");
  auto* kinds = new QGridLayout(Frame1);
  optAccess = Named(new QRadioButton("Microsoft Access database", Frame1), "optAccess");
  optSQL = Named(new QRadioButton("Microsoft SQL Server database", Frame1), "optSQL");
  optMySQL = Named(new QRadioButton("MySQL AB database", Frame1), "optMySQL");
  optOracle = Named(new QRadioButton("Oracle", Frame1), "optOracle");
  // One kind is checked from the start, so the new-database branch of OkSteps finds a choice even
  // when the user touches none of the four.
  optAccess->setChecked(true);
  kinds->addWidget(optAccess, 0, 0);
  kinds->addWidget(optSQL, 1, 0);
  kinds->addWidget(optMySQL, 2, 0);
  kinds->addWidget(optOracle, 3, 0);
  Label2 = Named(new QLabel("Database format to use", Frame1), "Label2");
  cmbDbformat = Named(new QComboBox(Frame1), "cmbDbformat");
  Label3 = Named(new QLabel("NOTE: Use a US format database for all versions of QuickBooks later than 2007.", Frame1),
                 "Label3");
  Label3->setWordWrap(true);
  kinds->addWidget(Label2, 0, 1);
  kinds->addWidget(cmbDbformat, 1, 1);
  kinds->addWidget(Label3, 2, 1, 2, 1);
  layout->addWidget(Frame1);
  // Matches the initial choice of an existing database; CreateNewClicked enables this same set and
  // ExistingClicked disables it again.
  for (QWidget* w : std::initializer_list<QWidget*>{optAccess, optSQL, optMySQL, optOracle, Label2, cmbDbformat, Label3})
    w->setEnabled(false);

  layout->addWidget(optExistingDB);
  // The list's own header row names its columns; no second row of titles above it.
  Frame2 = Named(new QGroupBox(this), "Frame2");
  auto* gridLayout = new QVBoxLayout(Frame2);
  vaSpread1 = Named(new QTableWidget(Frame2), "vaSpread1");
  gridLayout->addWidget(vaSpread1);
  layout->addWidget(Frame2);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  cmdOk = Named(new QPushButton("Ok", this), "cmdOk");
  cmdCancel = Named(new QPushButton("Cancel", this), "cmdCancel");
  cmdOk->setDefault(true);
  // An auto-default button becomes the dialog's default when it gets the focus; switching that off
  // keeps Ok in that role.
  cmdCancel->setAutoDefault(false);
  buttons->addWidget(cmdOk);
  buttons->addWidget(cmdCancel);
  layout->addLayout(buttons);
  resize(520, 460);

  // Load.
  setWindowTitle("Open or create a database");
  // Must come before LoadRecentDatabases: it creates the columns and zeroes the row counter that
  // AddRow appends by.
  SetupDatabaseList();
  {
    forms::ScopedWindowUi ui(this);
    LoadRecentDatabases();
  }
  currentRow_ = 0;
  auto& g = G();
  // Clears what an earlier run of this window may have left in the globals, so a cancel flag or
  // kind read afterwards stems from this one.
  g.gSelectionCancelled = false;
  g.gNewDatabaseKind.clear();
  for (const char* f : {"United States", "Canadian", "Australian", "United Kingdom", "New Zealand"}) cmbDbformat->addItem(f);
  cmbDbformat->setCurrentIndex(0);
  mNoRowPicked = true;

  // Wraps a parameterless member function in a closure that runs it through forms::Guarded. The
  // closure copies this and member, so it stays valid in the connections after the constructor has
  // returned.
  auto slot = [this](void (frmSelectDB::*member)()) {
    return [this, member] { forms::Guarded(this, [&] { (this->*member)(); }); };
  };
  connect(optCreateNew, &QRadioButton::clicked, this, slot(&frmSelectDB::CreateNewClicked));
  connect(optExistingDB, &QRadioButton::clicked, this, slot(&frmSelectDB::ExistingClicked));
  connect(optAccess, &QRadioButton::clicked, this, slot(&frmSelectDB::AccessClicked));
  connect(optSQL, &QRadioButton::clicked, this, [this] { forms::Guarded(this, [&] { EnableDatabaseList(false); }); });
  connect(optMySQL, &QRadioButton::clicked, this, slot(&frmSelectDB::MySqlClicked));
  connect(vaSpread1, &QTableWidget::cellClicked, this, [this](int, int) { mNoRowPicked = false; });
  connect(vaSpread1, &QTableWidget::cellDoubleClicked, this, [this](int, int) {
    forms::Guarded(this, [&] {
      mNoRowPicked = false;
      OkClicked();
    });
  });
  connect(cmdOk, &QPushButton::clicked, this, slot(&frmSelectDB::OkClicked));
  connect(cmdCancel, &QPushButton::clicked, this, slot(&frmSelectDB::CancelClicked));
  forms::BoldButtonsWhileFocused(this);
}

frmSelectDB::~frmSelectDB() = default;

std::string frmSelectDB::RemoveDigits(const std::string& text) {
  std::string out;
  for (char c : text)
    if (!platform::IsAsciiDigit(c)) out += c;
  return out;
}

// ---------------------------------------------------------------- the list

void frmSelectDB::SetupDatabaseList() {
  vaSpread1->setColumnCount(2);
  vaSpread1->setHorizontalHeaderLabels({"Name", "Type"});
  vaSpread1->verticalHeader()->setVisible(false);
  vaSpread1->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
  vaSpread1->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
  // A long path shows whole: the name column takes the rest, never less
  // than its paths need (the list scrolls sideways then).
  controlhost::FitColumnsToCells(vaSpread1);
  vaSpread1->setSelectionBehavior(QAbstractItemView::SelectRows);
  vaSpread1->setSelectionMode(QAbstractItemView::SingleSelection);
  vaSpread1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  QPalette p = vaSpread1->palette();
  p.setColor(QPalette::Highlight, kSelectionColour);
  p.setColor(QPalette::HighlightedText, Qt::black);
  vaSpread1->setPalette(p);
  // Counter and table are emptied together because AddRow derives its position from the counter.
  // The command rows then take table rows 0 to 3, and recent databases start at row 4.
  mFixedRows = 0;
  vaSpread1->setRowCount(0);
  for (const char* fixed : {kMoreAccess, kMoreSqlServer, kMoreMySql, kMoreOracle}) AddRow(fixed, "");
}

// Counts first and writes second: with four rows present, mFixedRows goes from 4 to 5, the table
// grows to five rows and the items land in row 4. setItem passes ownership of both items to the
// table.
void frmSelectDB::AddRow(const std::string& name, const std::string& type) {
  ++mFixedRows;
  vaSpread1->setRowCount(mFixedRows);
  auto* n = new QTableWidgetItem(Q(name));
  auto* t = new QTableWidgetItem(Q(type));
  for (auto* item : {n, t}) item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  vaSpread1->setItem(mFixedRows - 1, 0, n);
  vaSpread1->setItem(mFixedRows - 1, 1, t);
}

void frmSelectDB::LoadRecentDatabases() {
  // The recently used Access files; a file that has gone is forgotten.
  std::vector<reg::NamedValue> values;
  reg::Status s = reg::EnumValues(reg::Root::LocalMachine, MruKey(), values);
  // An absent key (kFileNotFound) just means there are no recent files, so the server database
  // below is still added; other failures leave before it.
  if (s == reg::status::kSuccess) {
    for (auto& v : values) {
      if (v.value.type != reg::ValueType::String) continue;
      // Cuts the data at its first NUL. Without one, find gives npos and substr keeps the whole
      // text.
      std::string path = v.value.data.substr(0, v.value.data.find('\0'));
      if (path.empty()) continue;
      if (!FileExists(path)) {
        // The loop walks the local vector, so deleting the registry value here does not upset the
        // iteration.
        reg::DeleteValue(reg::Root::LocalMachine, MruKey(), v.name);
        continue;
      }
      // The type comes from the value's name: "Access3" becomes "Access", which OkSteps
      // upper-cases to recognise an Access file.
      AddRow(path, RemoveDigits(v.name));
    }
  } else if (s != reg::status::kFileNotFound) {
    return;  // a registry that cannot be read ends the filling
  }
  // The configured server database.
  std::string name = modRegistry::GetSetting("DatabaseName");
  if (!name.empty()) AddRow(name, modRegistry::GetSetting("Database"));
}

void frmSelectDB::EnableDatabaseList(bool enable) {
  const QColor back = enable ? QColor(Qt::white) : QColor(224, 224, 224);
  const QColor text = enable ? QColor(Qt::black) : palette().color(QPalette::Disabled, QPalette::Text);
  // Colours are set on the items themselves, so this reaches just the rows that exist now. A row
  // added later keeps its default look until the next call, such as the one in showEvent.
  for (int r = 0; r < vaSpread1->rowCount(); ++r)
    for (int c = 0; c < vaSpread1->columnCount(); ++c)
      if (auto* item = vaSpread1->item(r, c)) {
        item->setBackground(back);
        item->setForeground(text);
      }
  vaSpread1->setEnabled(enable);
}

// ---------------------------------------------------------------- options

void frmSelectDB::showEvent(QShowEvent* event) {
  // Reads the radio button rather than assuming the default, so a SelectCreateNew made before the
  // window is shown still leaves the list greyed.
  EnableDatabaseList(!optCreateNew->isChecked());
  QDialog::showEvent(event);
}

void frmSelectDB::SelectCreateNew() {
  optCreateNew->setChecked(true);
  // setChecked does not emit clicked, so the handler has to be called by hand.
  CreateNewClicked();
}

void frmSelectDB::CreateNewClicked() {
  for (QWidget* w : std::initializer_list<QWidget*>{optAccess, optMySQL, optSQL, optOracle, Label2, cmbDbformat, Label3})
    w->setEnabled(true);
  // Called for its greying of the list; the kind that is checked stays as it was.
  AccessClicked();
}

void frmSelectDB::ExistingClicked() {
  QPalette p = vaSpread1->palette();
  p.setColor(QPalette::Base, Qt::white);
  vaSpread1->setPalette(p);
  EnableDatabaseList(true);
  for (QWidget* w : std::initializer_list<QWidget*>{optAccess, optMySQL, optSQL, optOracle, Label2, Label3, cmbDbformat})
    w->setEnabled(false);
}

void frmSelectDB::AccessClicked() {
  EnableDatabaseList(false);
  QPalette p = vaSpread1->palette();
  // EnableDatabaseList colours cells only. The Base role paints the empty area around them, and
  // ExistingClicked turns it white again.
  p.setColor(QPalette::Base, palette().color(QPalette::Button));
  vaSpread1->setPalette(p);
}

void frmSelectDB::MySqlClicked() {
  EnableDatabaseList(false);
  // Provisional: OkSteps clears this code and derives it again from the format selected at that
  // moment.
  ops_.gCountryCode = S(cmbDbformat->currentText()) == "Canadian" ? "CN" : "";
}

// ---------------------------------------------------------------- buttons

void frmSelectDB::OkClicked() {
  forms::ScopedWindowUi ui(this);
  try {
    OkSteps();
  } catch (const platform::ComponentError& e) {
    // The file dialog is called before gDatabasePath is assigned and before accept(), so a cancel
    // there keeps the old path and leaves this window open for another choice.
    if (e.Number == 32755) return;  // the file dialog was cancelled
    modMistrel::HandleError(e.Description, e.Number, e.Source, "");
  }
}

void frmSelectDB::OkSteps() {
  auto& g = G();
  // An empty kind is what marks the answer as an existing database; the branch for a new one fills
  // it in below.
  g.gNewDatabaseKind.clear();
  ops_.gCountryCode.clear();
  const std::string format = S(cmbDbformat->currentText());
  // The four formats other than "United States" share one code: "Australian" gives "CN", "United
  // States" leaves it empty. This runs before the branch, so it applies to existing databases too.
  if (format == "Canadian" || format == "Australian" || format == "United Kingdom" || format == "New Zealand")
    ops_.gCountryCode = "CN";

  if (!optExistingDB->isChecked()) {
    std::string kind;
    if (optAccess->isChecked()) {
      SetKindFlags(true, false, false);
      ops_.gNewAccessDatabase = true;
      kind = "ACCESS";
    } else {
      // With optMySQL checked, kind is "MYSQL" and the flags become false, true, false. SQL Server
      // is the fallback when neither of the other two is checked.
      kind = optMySQL->isChecked() ? "MYSQL" : optOracle->isChecked() ? "ORACLE" : "SQLSERVER";
      SetKindFlags(false, kind == "MYSQL", kind == "ORACLE");
    }
    g.gNewDatabaseKind = kind;
    accept();
    return;
  }

  // Qt counts rows from 0 and currentRow_ from 1: a click on the fifth row gives currentRow() 4
  // and currentRow_ 5, and cell() subtracts the 1 again. With nothing picked, currentRow_ keeps
  // its initial 0.
  if (!mNoRowPicked) {
    // Spread's active cell starts on the first row.
    currentRow_ = vaSpread1->currentRow() >= 0 ? vaSpread1->currentRow() + 1 : 1;
  }
  mNoRowPicked = false;
  auto cell = [&](int column) -> std::string {
    // Row 0 yields the header text "Name", which matches no command row and ends in the request to
    // select a database.
    if (currentRow_ == 0) return S(vaSpread1->horizontalHeaderItem(column)->text());
    auto* item = vaSpread1->item(currentRow_ - 1, column);
    return item ? S(item->text()) : std::string();
  };
  const std::string name = cell(0);
  if (name == kMoreAccess) {
    std::string path = Ui().OpenFileDialog("Open Dunmere Database",
                                           "Access 2003 (*.mdb) |*.mdb| Access 2007 (*.accdb)| *.accdb|");
    g.gDatabasePath = path;
    // An empty path skips accept(), so the window stays open.
    if (!path.empty()) {
      std::string entry = "Access";
      modGeneralInfo::AddToMRUList(path, entry);
      SetKindFlags(true, false, false);
      accept();
    }
  } else if (name == kMoreSqlServer) {
    OpenServerConnection("SQLSERVER");
  } else if (name == kMoreOracle) {
    OpenServerConnection("ORACLE");
  } else if (name == kMoreMySql) {
    // The driver is looked for before OpenServerConnection, because that call closes this window
    // at once; without a driver the user can still choose something else.
    if (!modDB::FindMySqlDriver().empty()) OpenServerConnection("MYSQL");
    else Ui().MsgBox("The MyODBC Driver must be installed to use a MySQL database.", mb::kOkOnly);
  } else if (name == "Name") {
    Ui().MsgBox("Please select a database.", mb::kExclamation);
  } else {
    g.gDatabasePath = name;
    // For a recent or configured row the second column decides the flags: "Access" gives true,
    // false, false, "MYSQL" gives false, true, false, and a type that is none of the three names
    // tested leaves them false.
    const std::string type = platform::ToUpper(cell(1));
    if (type == "ACCESS") SetKindFlags(true, false, false);
    else SetKindFlags(false, type == "MYSQL", type == "ORACLE");
    accept();
  }
}

void frmSelectDB::OpenServerConnection(const std::string& kind) {
  // The window is accepted whether or not the server dialog stores anything. A caller waiting in
  // exec() resumes only after this method returns, so the globals below are set by then. The
  // server dialog gets the parent as owner since this window is already hidden.
  accept();
  QWidget* owner = parentWidget();
  bool saved = false;
  {
    forms::ScopedWindowUi ui(owner);
    saved = frmAdvanced::ShowConnection(owner, settings_, kind);
  }
  // A stored connection is the database to open; after Cancel the choice
  // stays what it was, so no half-chosen server database is opened.
  if (saved) {
    G().gDatabasePath = settings_.server.DatabaseName;
    SetKindFlags(false, kind == "MYSQL", kind == "ORACLE");
  }
}

void frmSelectDB::CancelClicked() {
  // Set before reject(), so code reacting to the rejected signal already finds the flag.
  G().gSelectionCancelled = true;
  reject();
}

}  // namespace dunmere_rt
