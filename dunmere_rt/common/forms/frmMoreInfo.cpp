/*
 * Gathers the facts about one table of the sync database and shows them in a modal window.
 * ShowInfo builds the window, has Fill read the database, and runs the window only if that
 * succeeded; errors become a message box instead. Fill uses the program's shared connection from
 * the globals, or asks OpenDetailsConnection for a separate one. It then reads the table's history
 * row and counts its records through CountRecords, where a missing table is an expected result and
 * not an error.
 */
#include "dunmere_rt/common/forms/frmMoreInfo.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <optional>

#include "dunmere_rt/common/AppGlobals.h"
#include "dunmere_rt/common/forms/FormKit.h"
#include "dunmere_rt/common/modGeneralInfo.h"
#include "dunmere_rt/database/DbAccess.h"
#include "dunmere_rt/database/modDB.h"
#include "dunmere_rt/settings/modRegistry.h"
#include "platform/ado/Ado.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Text.h"

namespace dunmere_rt {

using forms::Q;
using platform::ComponentError;

namespace {

constexpr std::string_view kNoCount = "Could not retrieve information";
// The cast brings the code into the signed range of ComponentError::Number, where it is
// -2147217865; compared as an unsigned value it would not be the same type as the number raised.
constexpr std::int32_t kNoSuchTable = static_cast<std::int32_t>(0x80040E37u);

// The records of one table; none when the query gives no row or the table is
// not in the database (an older database without the credit-card half of the
// bill payments). A name that could not be a table name is never put into SQL.
std::optional<std::int64_t> CountRecords(const std::shared_ptr<platform::ado::Connection>& c,
                                         const std::string& table) {
  // An identifier cannot be bound as a parameter, so the name has to be checked before it is
  // joined to the statement.
  if (!platform::ado::IsValidIdentifier(table)) return std::nullopt;
  try {
    auto rs = dbaccess::OpenForReading("select count(*) from " + modDB::QuoteTableName(table), c);
    // A count over an empty table still gives a row holding 0, so "no records" and "no answer"
    // stay distinct for the caller.
    if (rs->Eof()) return std::nullopt;
    platform::Variant v = rs->Fields().Item(0L).Value();
    rs->Close();
    auto n = platform::ParseInt(v.ToString());
    return n;
  } catch (const ComponentError& e) {
    // Only the missing table is absorbed here; any other database error travels through Fill to
    // ShowInfo, which reports it.
    if (e.Number == kNoSuchTable) return std::nullopt;
    throw;
  }
}

// The captions share one object name, so a lookup by "Label1" cannot tell them apart. The value
// labels get names of their own from Value.
QLabel* Caption(QWidget* owner, const char* text) {
  auto* l = new QLabel(QString::fromUtf8(text), owner);
  l->setObjectName("Label1");
  return l;
}
QLabel* Value(QWidget* owner, const char* name, const char* text = "") {
  auto* l = new QLabel(QString::fromUtf8(text), owner);
  l->setObjectName(name);
  // Lets the user mark a value with the mouse and copy it.
  l->setTextInteractionFlags(Qt::TextSelectableByMouse);
  QFont f = l->font();
  f.setBold(true);
  l->setFont(f);
  return l;
}

}  // namespace

void frmMoreInfo::ShowInfo(QWidget* parent, const std::string& tableName, const std::string& lastModified,
                           const std::string& /*databaseKind*/) {
  // The kind of the open database decides the quoting (modDB::QuoteTableName)
  // and the kind shown comes from the settings, so the grid's kind is not needed.
  if (tableName.empty()) return;
  // The window lives on the stack: the early returns below destroy it before it was ever shown,
  // and the normal path destroys it once exec() ends.
  frmMoreInfo window(parent);
  try {
    window.Fill(tableName, lastModified);
  } catch (const ComponentError& e) {
    // The box belongs to the parent, since the details window is not visible at this point.
    // Database error texts may quote a connection string, so passwords are masked before they are
    // shown.
    forms::ShowMessageBox(parent,
                          e.Number == platform::vb::kObjectVariableNotSet
                              ? std::string("Unexpected error. Please reopen your database by clicking on 'Open "
                                            "Existing database'.")
                              : platform::ado::MaskPasswords(e.Description),
                          mb::kExclamation);
    return;
  } catch (const std::exception& e) {
    forms::ShowMessageBox(parent, e.what(), mb::kExclamation);
    return;
  }
  // Reached only after Fill has completed, so a half-filled window never appears.
  window.exec();
}

std::shared_ptr<platform::ado::Connection> frmMoreInfo::OpenDetailsConnection() {
  auto& g = G();
  std::shared_ptr<platform::ado::Connection> c;
  // Each kind of database has its own test for being configured: Access needs a path, a server
  // needs both a connection string and a database name. If the test fails, c stays null and the
  // user is told below.
  if (g.gIsAccess) {
    if (!g.gDatabasePath.empty()) c = dbaccess::NewConnection(modGeneralInfo::GetAccessConnectString(g.gDatabasePath));
  } else {
    std::string connection = modRegistry::GetSetting("Connection");
    if (!connection.empty() && !modRegistry::GetSetting("DatabaseName").empty())
      c = dbaccess::NewConnection(connection);
  }
  if (!c) {
    Ui().MsgBox("Unexpected error. Database Not set.", mb::kCritical);
    return nullptr;
  }
  // Opening may raise; the error is left to the caller, so a null result means only that nothing
  // is configured.
  dbaccess::EnsureOpen(c);
  return c;
}

frmMoreInfo::frmMoreInfo(QWidget* parent) : QDialog(parent) {
  setObjectName("frmMoreInfo");
  setWindowTitle(QStringLiteral("More Information : "));

  Frame1 = new QGroupBox(this);
  Frame1->setObjectName("Frame1");
  lbltableName = Value(Frame1, "lbltableName");
  lbltime = Value(Frame1, "lbltime", "N/A");
  // Fill clears the neighbouring labels but not this box, so "Not found." remains when the history
  // has no row or names no file.
  txtqb = new QLineEdit(QStringLiteral("Not found."), Frame1);
  txtqb->setObjectName("txtqb");
  txtqb->setReadOnly(true);
  txtqb->setMinimumWidth(300);
  lblrecs = Value(Frame1, "lblrecs", "N/A");
  lblDB = Value(Frame1, "lblDB");
  lblDB->setWordWrap(true);
  lbldbtype = Value(Frame1, "lbldbtype");
  Command1 = new QPushButton(QStringLiteral("Ok"), this);
  Command1->setObjectName("Command1");
  Command1->setDefault(true);
  connect(Command1, &QPushButton::clicked, this, &QDialog::accept);

  auto* grid = new QGridLayout(Frame1);
  grid->addWidget(Caption(Frame1, "Table Name:"), 0, 0);
  grid->addWidget(lbltableName, 0, 1);
  grid->addWidget(Caption(Frame1, "Last modified:"), 1, 0);
  grid->addWidget(lbltime, 1, 1);
  grid->addWidget(Caption(Frame1, "(Last populated or refreshed)"), 2, 1);
  grid->addWidget(Caption(Frame1, "QuickBooks file:"), 3, 0);
  grid->addWidget(txtqb, 3, 1);
  grid->addWidget(Caption(Frame1, "Records count:"), 4, 0);
  grid->addWidget(lblrecs, 4, 1);
  grid->addWidget(Caption(Frame1, "Database Name:"), 5, 0);
  grid->addWidget(lblDB, 5, 1);
  grid->addWidget(lbldbtype, 6, 1);
  grid->setColumnStretch(1, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(Command1);
  auto* all = new QVBoxLayout(this);
  all->addWidget(Frame1);
  all->addLayout(buttons);

  forms::BoldButtonsWhileFocused(this);
}

void frmMoreInfo::Fill(const std::string& tableName, const std::string& lastModified) {
  auto& g = G();
  lbltableName->setText(Q(tableName));
  lbltime->clear();
  lbldbtype->clear();
  lblDB->clear();
  setWindowTitle(Q("More Information on " + tableName + " table"));

  // The grid's row "Billpayment" stands for the check and credit-card tables.
  const std::string name = platform::ToLower(tableName == "Billpayment" ? std::string("BillPaymentCheck") : tableName);

  // The open database's connection, or one of our own (closed when it goes).
  std::shared_ptr<platform::ado::Connection> c = g.gConnection;
  // A connection object without a connection string counts as not set. Replacing the local pointer
  // leaves the program's shared connection untouched.
  if (!c || c->ConnectionString().empty()) c = OpenDetailsConnection();
  if (!c) {
    lblrecs->setText(Q(kNoCount));
  } else {
    // The shared connection may exist without being open; one from OpenDetailsConnection has
    // already been through this call.
    dbaccess::EnsureOpen(c);
    // The table's name is a value here, bound, never pasted into the SQL.
    auto rs = dbaccess::OpenForReading(
        "select QBWFile,ModifiedDate from " + modDB::QuoteTableName("history") + " where TableName=?", c,
        {platform::Variant(name)});
    // Without a history row, the text the grid passed in is the best known time.
    if (rs->Eof()) {
      lbltime->setText(Q(lastModified));
    } else {
      platform::Variant modified = rs->Fields().Item("ModifiedDate").Value();
      // A row that exists but has no date leaves the label blank; the grid's text is not used in
      // that case.
      lbltime->setText(Q(modified.IsNull() || modified.IsEmpty() ? std::string() : modified.ToString()));
      platform::Variant file = rs->Fields().Item("QBWFile").Value();
      std::string qbw = file.IsNull() || file.IsEmpty() ? std::string() : file.ToString();
      if (!qbw.empty()) txtqb->setText(Q(qbw));
    }
    // The history records are finished with before the counting queries run on the same
    // connection.
    rs->Close();

    if (name == "billpaymentcheck") {
      // A table the database lacks adds 0, so 2 checks and 3 card payments show 5, and 2 checks
      // without the card table show 2. A sum of 0 reads as no information, unlike a single empty
      // table below, which shows "0".
      std::int64_t sum = CountRecords(c, "billpaymentcheck").value_or(0) +
                         CountRecords(c, "billpaymentcreditcard").value_or(0);
      lblrecs->setText(sum == 0 ? Q(kNoCount) : Q(platform::IntToText(sum)));
    } else {
      auto n = CountRecords(c, name);
      lblrecs->setText(n ? Q(platform::IntToText(*n)) : Q(kNoCount));
    }
  }

  lblDB->setText(Q(g.gDatabasePath));
  if (g.gIsAccess) {
    lbldbtype->setText(QStringLiteral("(Database Type: Microsoft Access)"));
  } else {
    std::string kind = modRegistry::GetSetting("Database");
    lbldbtype->setText(Q("(Database Type: " + (kind.empty() ? std::string("SQL") : kind) + ")"));
  }
}

}  // namespace dunmere_rt
