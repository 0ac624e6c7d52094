/*
 * Lets the user enter, test and save a MySQL, Oracle or SQL Server connection, or hand one back
 * for a new database. Both entry points create a modal dialog and call Run, which lays out the
 * form for the kind of server and loads what is stored. Edits to the fields rebuild the connection
 * string; connection_ keeps it in clear while the box shows it with passwords masked. The global
 * gNewConnection holds a string the user typed and is emptied when the default is in use. The
 * updating_ flag keeps the code's own changes from being taken for the user's.
 */
#include "dunmere_rt/database/forms/frmAdvanced.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "dunmere_rt/common/AppGlobals.h"
#include "dunmere_rt/common/HelpTopics.h"
#include "dunmere_rt/common/forms/FormKit.h"
#include "dunmere_rt/common/forms/ScopedWindowUi.h"
#include "dunmere_rt/common/modGeneralInfo.h"
#include "dunmere_rt/database/modDB.h"
#include "dunmere_rt/settings/SettingsModel.h"
#include "dunmere_rt/settings/modRegistry.h"
#include "platform/ado/Ado.h"
#include "platform/ado/ConnectionString.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Text.h"

namespace dunmere_rt {

using forms::Q;
using forms::S;

namespace {

// The settings value holding the page about the old-client authentication of
// MySQL servers that the failed test offers to open, and its default.
constexpr std::string_view kOldClientPageValue = "MySqlOldClientHelpAddress";
constexpr std::string_view kOldClientPageDefault = "https://dev.mysql.com/doc/refman/5.7/en/old-client.html";

std::string OldClientPage() {
  std::string a = modRegistry::GetSetting(kOldClientPageValue);
  return a.empty() ? std::string(kOldClientPageDefault) : a;
}

QLabel* NewLabel(QWidget* parent, const char* name, const QString& text) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(name);
  return l;
}

QLineEdit* NewBox(QWidget* parent, const char* name) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  return e;
}

QCheckBox* NewCheck(QWidget* parent, const char* name, const QString& text, bool ticked) {
  auto* c = new QCheckBox(text, parent);
  c->setObjectName(name);
  c->setChecked(ticked);
  return c;
}

QPushButton* NewButton(QWidget* parent, const char* name, const QString& text) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(name);
  // Buttons in a QDialog are auto-default, so without this Enter in a text box would press one of
  // them.
  b->setAutoDefault(false);
  return b;
}

void SetBase(QWidget* w, const QColor& c) {
  QPalette p = w->palette();
  p.setColor(QPalette::Base, c);
  w->setPalette(p);
}

void SetTextColour(QWidget* w, const QColor& c) {
  QPalette p = w->palette();
  p.setColor(QPalette::Text, c);
  w->setPalette(p);
}

// A connection-string value that cannot end the value or add attributes.
std::string OdbcValue(const std::string& v) { return platform::ado::QuoteConnectionValue(v, true); }
// The flag picks the quoting: true for the ODBC string of MySQL, false for the OLE DB strings of
// Oracle and SQL Server.
std::string OleDbValue(const std::string& v) { return platform::ado::QuoteConnectionValue(v, false); }

}  // namespace

// Builds the form first and connects the signals last, so the starting values set here run no
// handler. The widgets have the dialog or its banner as parent, and Qt deletes them with it.
frmAdvanced::frmAdvanced(QWidget* parent) : QDialog(parent) {
  setObjectName("frmAdvanced");
  setWindowTitle("Advanced Option: Database Connection");
  setModal(true);
  auto* layout = new QVBoxLayout(this);

  banner_ = new QFrame(this);
  banner_->setObjectName("banner");
  // Without this the frame would not paint its background, and the white set below would not show.
  banner_->setAutoFillBackground(true);
  {
    QPalette p = banner_->palette();
    p.setColor(QPalette::Window, Qt::white);
    banner_->setPalette(p);
  }
  auto* bannerLayout = new QHBoxLayout(banner_);
  auto* bannerText = new QVBoxLayout;
  Label4 = NewLabel(banner_, "Label4", "Please enter the Server name, database name and other connection parameter.");
  Label5 = NewLabel(banner_, "Label5", "It is highly recommended that you test your connection before saving the setting.");
  Label4->setWordWrap(true);
  Label5->setWordWrap(true);
  bannerText->addWidget(Label4);
  bannerText->addWidget(Label5);
  bannerLayout->addLayout(bannerText, 1);
  picnew = NewLabel(banner_, "picnew", "New database");
  picSql = NewLabel(banner_, "picSql", "Microsoft SQL Server");
  picMysql = NewLabel(banner_, "picMysql", "MySQL");
  picOracle = NewLabel(banner_, "picOracle", "Oracle");
  for (auto* pic : {picnew, picSql, picMysql, picOracle}) {
    QFont f = pic->font();
    f.setBold(true);
    pic->setFont(f);
    bannerLayout->addWidget(pic);
  }
  layout->addWidget(banner_);

  auto* grid = new QGridLayout;
  int row = 0;
  Label3 = NewLabel(this, "Label3", "Enter Server Name");
  txtServerName = NewBox(this, "txtServerName");
  // The label takes row and the box row++, so a pair shares one line and the next pair starts a
  // new one. Check boxes span both columns.
  grid->addWidget(Label3, row, 0);
  grid->addWidget(txtServerName, row++, 1);
  Label1 = NewLabel(this, "Label1", "Enter Database Name");
  txtDBName = NewBox(this, "txtDBName");
  grid->addWidget(Label1, row, 0);
  grid->addWidget(txtDBName, row++, 1);
  lblport = NewLabel(this, "lblport", "Enter Port Number");
  txtport = NewBox(this, "txtport");
  grid->addWidget(lblport, row, 0);
  grid->addWidget(txtport, row++, 1);
  chkWin = NewCheck(this, "chkWin", "Use &Windows NT authentication", true);
  grid->addWidget(chkWin, row++, 0, 1, 2);
  lblusername = NewLabel(this, "lblusername", "Enter User Name");
  txtUserName = NewBox(this, "txtUserName");
  grid->addWidget(lblusername, row, 0);
  grid->addWidget(txtUserName, row++, 1);
  lblpassword = NewLabel(this, "lblpassword", "Enter Password");
  txtPassword = NewBox(this, "txtPassword");
  txtPassword->setEchoMode(QLineEdit::Password);
  grid->addWidget(lblpassword, row, 0);
  grid->addWidget(txtPassword, row++, 1);
  chkDefault = NewCheck(this, "chkDefault", "Use Default", true);
  grid->addWidget(chkDefault, row++, 0, 1, 2);
  Label2 = NewLabel(this, "Label2", "Connection String:");
  grid->addWidget(Label2, row++, 0, 1, 2);
  txtconn = new QPlainTextEdit(this);
  txtconn->setObjectName("txtconn");
  txtconn->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Read-only does more than block typing: ConnectionEdited and CommitConnection take it as the
  // sign that the string was built from the fields and is not the user's own.
  txtconn->setReadOnly(true);
  // Tab leaves the box instead of putting a tab character into the string, and leaving is what
  // commits an edited string.
  txtconn->setTabChangesFocus(true);
  txtconn->setFixedHeight(70);
  {
    QFont f = txtconn->font();
    f.setBold(true);
    txtconn->setFont(f);
  }
  SetBase(txtconn, QColor(224, 240, 255));
  grid->addWidget(txtconn, row++, 0, 1, 2);
  chkOverwrite = NewCheck(this, "chkOverwrite", "Overwrite, if the database exists", false);
  grid->addWidget(chkOverwrite, row++, 0, 1, 2);
  chkUseExisting = NewCheck(this, "chkUseExisting", "Use existing database to create the new tables.", false);
  grid->addWidget(chkUseExisting, row++, 0, 1, 2);
  layout->addLayout(grid);

  auto* buttons = new QHBoxLayout;
  cmdTest = NewButton(this, "cmdTest", "Test Connection");
  // The doubled ampersand shows as a single one; one alone would mark a shortcut key.
  Command1 = NewButton(this, "Command1", "Save && Close");
  Command2 = NewButton(this, "Command2", "Cancel");
  cmdHelp = NewButton(this, "cmdHelp", "Help");
  buttons->addWidget(cmdTest);
  buttons->addStretch();
  buttons->addWidget(Command1);
  buttons->addWidget(Command2);
  buttons->addWidget(cmdHelp);
  layout->addLayout(buttons);

  // Matches chkWin, which starts ticked: Windows authentication needs no user name or password.
  DisableTextBox(txtUserName);
  DisableTextBox(txtPassword);

  // Makes a slot that runs a member function inside forms::Guarded. The pointer is captured by
  // value because the slot lives on after this call has returned.
  auto guarded = [this](void (frmAdvanced::*member)()) {
    return [this, member] { forms::Guarded(this, [&] { (this->*member)(); }); };
  };
  for (auto* box : {txtServerName, txtport, txtUserName, txtPassword})
    connect(box, &QLineEdit::textChanged, this, guarded(&frmAdvanced::FieldChanged));
  // The database name stays editable while a custom string is in use, unlike the four boxes above.
  // Without the test for "Use Default", typing a name would replace the custom string with a built
  // one.
  connect(txtDBName, &QLineEdit::textChanged, this, [this] {
    forms::Guarded(this, [&] {
      if (chkDefault->isChecked()) FieldChanged();
    });
  });
  connect(txtconn, &QPlainTextEdit::textChanged, this, guarded(&frmAdvanced::ConnectionEdited));
  txtconn->installEventFilter(this);
  // The signal clicked comes from the user only, not from setChecked. Code that sets a box itself
  // must therefore also do what the handler would, as LoadConnectionSettings does by calling
  // ApplyUseDefault.
  connect(chkWin, &QCheckBox::clicked, this, guarded(&frmAdvanced::WinClicked));
  connect(chkDefault, &QCheckBox::clicked, this, guarded(&frmAdvanced::ApplyUseDefault));
  connect(chkOverwrite, &QCheckBox::clicked, this, guarded(&frmAdvanced::OverwriteClicked));
  connect(cmdTest, &QPushButton::clicked, this, guarded(&frmAdvanced::TestClicked));
  connect(Command1, &QPushButton::clicked, this, guarded(&frmAdvanced::SaveClicked));
  connect(Command2, &QPushButton::clicked, this, guarded(&frmAdvanced::CancelClicked));
  connect(cmdHelp, &QPushButton::clicked, this, [this] {
    forms::Guarded(this, [&] {
      forms::ScopedWindowUi ui(this);
      ShowHelpTopic(helpctx::kServerConnection);
    });
  });
  forms::BoldButtonsWhileFocused(this);
}

frmAdvanced::~frmAdvanced() = default;

// ---------------------------------------------------------------- entry points

bool frmAdvanced::ShowConnection(QWidget* parent, SettingsModel& settings, const std::string& kind) {
  if (kind.empty()) return false;
  frmAdvanced dialog(parent);
  // Must be set before Run: without settings LoadConnectionSettings loads nothing and
  // SaveConnectionSettings refuses.
  dialog.settings_ = &settings;
  // Another part may have stored a database since the settings were loaded.
  settings.ReadServerSettings();
  // The kind is compared with upper-case names throughout, so it is converted once here.
  dialog.Run(platform::ToUpper(kind));
  // Only SaveClicked sets saved_, so a cancelled window answers false.
  return dialog.saved_;
}

NewServerDatabase frmAdvanced::ShowNewDatabase(QWidget* parent, MainOperations& ops, const std::string& kind) {
  frmAdvanced dialog(parent);
  dialog.setWindowTitle("Please enter the database name");
  // Must be set before Run, which copies it into the mode that the layout and the string builder
  // go by.
  dialog.mNewDatabaseRequested = true;
  // The caption is also state: SaveClicked compares it with this very text to tell creating from
  // saving, so the two must change together.
  dialog.Command1->setText("Create database");
  const std::string upper = platform::ToUpper(kind);
  dialog.cmdTest->setEnabled(upper == "ORACLE");
  dialog.Run(upper);
  if (!dialog.created_) return {};
  // The creation stores the string the user typed here, not one stored before.
  ops.mNewConnection = G().gNewConnection;
  // The string goes back in clear, not as the box shows it. A built one names no database, except
  // for Oracle, so the name travels separately.
  return NewServerDatabase{Text(dialog.txtDBName), dialog.connection_, dialog.chkUseExisting->isChecked(),
                           dialog.chkOverwrite->isChecked()};
}

std::string frmAdvanced::GetConnString(const std::string& kind) {
  // A custom string wins over the fields, and the kind passed is then not looked at.
  if (!G().gNewConnection.empty()) return G().gNewConnection;
  return BuildConnectString(kind);
}

// Prepares the window for one kind, given in upper case, and shows it until it is closed. A kind
// other than MYSQL and ORACLE gets the SQL Server picture. The entry points ignore the result and
// go by saved_ and created_.
int frmAdvanced::Run(const std::string& kind) {
  chkOverwrite->setText("Overwrite, if the database exists");
  picMysql->setVisible(kind == "MYSQL");
  picOracle->setVisible(kind == "ORACLE");
  picSql->setVisible(kind != "MYSQL" && kind != "ORACLE");
  if (kind == "ORACLE") chkOverwrite->setText("Overwrite tables if they exist");
  // The request is dropped as soon as the window is saved or cancelled, while the mode copied here
  // stays as it was for this showing.
  mNewDatabaseMode = mNewDatabaseRequested;
  mDatabaseKind = kind;
  ApplyKindLayout();
  bool loaded = false;
  if (mNewDatabaseMode) {
    chkOverwrite->setEnabled(true);
    chkUseExisting->setEnabled(true);
  } else {
    picnew->hide();
    // Has to come after ApplyKindLayout, which enables this box for every kind.
    chkOverwrite->setEnabled(false);
    chkUseExisting->setEnabled(false);
    if ((loaded = LoadConnectionSettings())) {
      Label5->setText("It is highly recommended that you test your connection before saving the setting.");
      Command1->setText("Save && Close");
      cmdTest->setEnabled(true);
    }
  }
  // "Use Default" is ticked: a custom string typed at an earlier showing no
  // longer stands for this connection.
  if (!loaded && chkDefault->isChecked()) G().gNewConnection.clear();
  return exec();
}

// ---------------------------------------------------------------- layout and loading

void frmAdvanced::ApplyKindLayout() {
  // Setting the server name below would otherwise rebuild the string through FieldChanged halfway
  // through the layout. It is built once at the end instead.
  updating_ = true;
  chkOverwrite->setEnabled(true);
  txtServerName->show();
  Label3->show();
  Label1->setText("Enter Database Name");
  const bool sql = mDatabaseKind == "SQLSERVER", mysql = mDatabaseKind == "MYSQL", oracle = mDatabaseKind == "ORACLE";
  if (sql || mysql || oracle) {
    Label1->setText(oracle ? "Enter TNS Service Name" : "Enter Database Name");
    txtServerName->setVisible(!oracle);
    Label3->setVisible(!oracle);
    txtport->setVisible(mysql);
    lblport->setVisible(mysql);
    chkWin->setVisible(sql);
    chkUseExisting->setVisible(!oracle);
    EnableTextBox(txtDBName);
    // SQL Server opens with Windows authentication, which leaves these two unused; MySQL and
    // Oracle need them.
    if (sql) {
      DisableTextBox(txtUserName);
      DisableTextBox(txtPassword);
    } else {
      EnableTextBox(txtUserName);
      EnableTextBox(txtPassword);
    }
    // Oracle gets "(local)" too, but in a hidden box, and hidden boxes are saved as empty.
    txtServerName->setText(mysql ? "localhost" : "(local)");
  } else {
    txtServerName->setText("(local)");
  }
  updating_ = false;
  // The empty kind means "keep the present one". Called only after updating_ is lowered, since
  // SetConnection lowers it as well.
  SetConnection(BuildConnectString(""));
  // The box is read-only rather than disabled, so it is greyed by colour and its text can still be
  // selected and copied.
  SetTextColour(txtconn, palette().color(QPalette::Disabled, QPalette::Text));
}

// Fills the form from the stored settings and answers whether they fit the kind shown. On false
// the layout's defaults stay, except for the server name, which is taken over before the kinds are
// compared.
bool frmAdvanced::LoadConnectionSettings() {
  if (!settings_) return false;
  const ServerSettings& s = settings_->server;
  // No stored server keeps the kind's default ("localhost", "(local)"): an
  // empty name reaches no server.
  if (!s.ServerName.empty()) txtServerName->setText(Q(s.ServerName));
  // Settings that name no kind are accepted for the one shown, provided they hold a database name;
  // with neither there is nothing to load.
  if (!s.Database.empty() && platform::ToUpper(s.Database) != mDatabaseKind) return false;
  if (s.Database.empty() && s.DatabaseName.empty()) return false;
  updating_ = true;
  txtDBName->setText(Q(s.DatabaseName));
  txtServerName->show();
  Label3->show();
  if (mDatabaseKind != "MYSQL" && mDatabaseKind != "ORACLE") {
    chkWin->show();
    txtport->hide();
    lblport->hide();
    // Only the number 1 means yes: " 1 " counts after trimming, while an empty or unreadable value
    // falls back to 0.
    const bool win = platform::ParseInt(platform::Trim(s.UseWin)).value_or(0) == 1;
    chkWin->setChecked(win);
    if (win) {
      DisableTextBox(txtUserName);
      DisableTextBox(txtPassword);
      txtUserName->clear();
      txtPassword->clear();
    } else {
      EnableTextBox(txtUserName);
      EnableTextBox(txtPassword);
      txtUserName->setText(Q(s.UserName));
      txtPassword->setText(Q(s.Password));
    }
  } else if (mDatabaseKind == "ORACLE") {
    // The list type is spelled out because the widgets are of different classes, from which no
    // common type would be deduced.
    for (QWidget* w : std::initializer_list<QWidget*>{txtServerName, Label3, chkWin, chkUseExisting, txtport, lblport})
      w->hide();
    txtUserName->setText(Q(s.UserName));
    txtPassword->setText(Q(s.Password));
    EnableTextBox(txtUserName);
    EnableTextBox(txtPassword);
  } else {
    chkWin->hide();
    txtport->show();
    lblport->show();
    txtport->setText(Q(s.Port));
    txtUserName->setText(Q(s.UserName));
    txtPassword->setText(Q(s.Password));
    EnableTextBox(txtUserName);
    EnableTextBox(txtPassword);
  }
  updating_ = false;
  // The stored string lasts only if it is a custom one: with "Use Default" ticked, ApplyUseDefault
  // below builds it anew from the fields.
  SetConnection(s.Connection);
  chkDefault->setChecked(s.NewConnection.empty());
  // A custom string stored at an earlier run is still the user's custom
  // string: saving without retyping it must not forget it.
  if (!s.NewConnection.empty() && G().gNewConnection.empty()) G().gNewConnection = s.NewConnection;
  // Called by hand, since setChecked does not run the click handler. It must follow the lines
  // above, because it reads the box and, when that is ticked, clears gNewConnection.
  ApplyUseDefault();
  return true;
}

// ---------------------------------------------------------------- the connection string

std::string frmAdvanced::BuildConnectString(const std::string& kind) {
  // Builds the string from the fields as they stand. It also has two lasting effects: a kind
  // passed in becomes the dialog's kind, and the result of an earlier test is dropped.
  const std::string server = Text(txtServerName), user = Text(txtUserName), password = Text(txtPassword);
  std::string database = Text(txtDBName);
  // With an empty kind, a database still to be created is left out of the string, since a server
  // would refuse a name it does not have. Oracle keeps it, because there the box holds the service
  // to connect to.
  if (!kind.empty()) mDatabaseKind = kind;
  else if (mNewDatabaseMode && mDatabaseKind != "ORACLE") database.clear();  // it does not exist yet
  std::string s;
  if (mDatabaseKind == "MYSQL") {
    s = "DRIVER={" + modDB::FindMySqlDriver() + "}; SERVER=" + OdbcValue(server) + "; DATABASE=" + OdbcValue(database) +
        "; UID=" + OdbcValue(user) + ";PWD=" + OdbcValue(password) + "; PORT=" + OdbcValue(Text(txtport)) +
        "; OPTION=3;";
  } else if (mDatabaseKind == "ORACLE") {
    s = "Provider=OraOLEDB.Oracle;Data Source=" + OleDbValue(database) + ";User Id=" + OleDbValue(user) +
        ";Password=" + OleDbValue(password);
  } else if (chkWin->isChecked()) {
    // Windows authentication sends the user's own login, so no name or password goes into the
    // string.
    s = "Provider=sqloledb;Data Source=" + OleDbValue(server) + ";Initial Catalog=" + OleDbValue(database) +
        ";Integrated Security=SSPI";
  } else {
    s = "Provider=sqloledb;Data Source=" + OleDbValue(server) + ";Initial Catalog=" + OleDbValue(database) +
        ";User Id=" + OleDbValue(user) + ";Password=" + OleDbValue(password);
  }
  // A test speaks only for the string it was run with, so after a field changes SaveClicked asks
  // for a new one.
  mConnectionTested = false;
  return s;
}

// Keeps the real string and shows the masked one. The flag stops ConnectionEdited from reading the
// masks back in as if they were typed. It is false on return, so a caller that still needs it
// raised must not call this in between.
void frmAdvanced::SetConnection(const std::string& text) {
  connection_ = text;
  updating_ = true;
  txtconn->setPlainText(Q(platform::ado::MaskPasswords(text)));
  updating_ = false;
}

// Takes over what the user types. A password left masked is filled in from the string as it was
// before the edit, so changing only the server name keeps the password.
void frmAdvanced::ConnectionEdited() {
  if (updating_ || txtconn->isReadOnly()) return;
  connection_ = platform::ado::RestoreMaskedPasswords(S(txtconn->toPlainText()), connection_);
}

void frmAdvanced::CommitConnection() {
  // Only a string the user can edit is the user's own: tabbing through the
  // built one must not turn it into a custom string.
  if (txtconn->isReadOnly()) return;
  // Until this point an edit lives in connection_ alone; from here on GetConnString and saving use
  // it as the custom string.
  G().gNewConnection = connection_;
  SetConnection(connection_);  // a password typed in clear is masked again
}

// Entering the string box selects all of it, and leaving it commits the edit. The events are only
// observed: they go on to the base class, so the box still handles them itself.
bool frmAdvanced::eventFilter(QObject* watched, QEvent* event) {
  if (watched == txtconn) {
    if (event->type() == QEvent::FocusIn)
      forms::Guarded(this, [&] { txtconn->selectAll(); });
    else if (event->type() == QEvent::FocusOut)
      forms::Guarded(this, [&] { CommitConnection(); });
  }
  return QDialog::eventFilter(watched, event);
}

void frmAdvanced::FieldChanged() {
  if (updating_) return;
  SetConnection(BuildConnectString(""));
}

// Switches between the built string and a custom one. Ticking rebuilds the string from the fields
// and forgets the custom one; unticking opens the string for editing.
void frmAdvanced::ApplyUseDefault() {
  if (chkDefault->isChecked()) {
    SetConnection(BuildConnectString(""));
    txtconn->setReadOnly(true);
    SetTextColour(txtconn, palette().color(QPalette::Disabled, QPalette::Text));
    G().gNewConnection.clear();
    for (auto* box : {txtServerName, txtport, txtUserName, txtPassword}) EnableTextBox(box);
  } else {
    // The user starts from the string shown so far. It becomes the custom string only when the
    // focus leaves the box.
    txtconn->setReadOnly(false);
    SetTextColour(txtconn, Qt::black);
    // The custom string replaces these fields, so they are closed. The database name stays open,
    // as it is saved in its own right.
    for (auto* box : {txtServerName, txtport, txtUserName, txtPassword}) DisableTextBox(box);
  }
}

void frmAdvanced::WinClicked() {
  const bool win = chkWin->isChecked();
  lblusername->setEnabled(!win);
  lblpassword->setEnabled(!win);
  if (win) {
    DisableTextBox(txtUserName);
    DisableTextBox(txtPassword);
  } else {
    EnableTextBox(txtUserName);
    EnableTextBox(txtPassword);
  }
  SetConnection(BuildConnectString(""));
}

void frmAdvanced::OverwriteClicked() {
  // Only ticking needs a confirmation. When the answer is No, setChecked takes the tick away
  // without emitting clicked, so the handler is not entered again.
  if (!chkOverwrite->isChecked()) return;
  forms::ScopedWindowUi ui(this);
  if (Ui().MsgBox("Please note that overwriting the existing database will result in the loss of all your data"
                  " in the database.\n\nAre you sure you want to do this?",
                  mb::kYesNo | mb::kExclamation) == MsgResult::No)
    chkOverwrite->setChecked(false);
}

// ---------------------------------------------------------------- buttons

void frmAdvanced::TestClicked() {
  forms::ScopedWindowUi ui(this);
  // Building here also clears the tested mark, so a failed test of the default string leaves it
  // untested. A custom string is taken from connection_, because the box holds only masks for its
  // passwords.
  const std::string text = chkDefault->isChecked() ? BuildConnectString("") : connection_;
  if (text.empty()) return;
  // Created outside the try block so that the closing step below can reach it after a failure too.
  auto connection = platform::ado::Connection::Create();
  try {
    connection->SetCommandTimeout(G().gCommandTimeout);
    connection->Open(text, "", "");
    if (connection->State() == platform::ado::adStateOpen) {
      mConnectionTested = true;
      Ui().MsgBox("Connection established successfully.", mb::kInformation);
    }
  } catch (const platform::ComponentError& e) {
    // Database errors can repeat parts of the connection string. The password to hide is read from
    // the tested string, as a custom one may differ from the password box.
    const std::string password = platform::ado::ParseTarget(text).password;
    std::string message = "Error Description: " + platform::ado::MaskSecret(e.Description, password) +
                          "\nError Number: " + platform::IntToText(e.Number) +
                          "\nError Source: " + platform::ado::MaskSecret(e.Source, password);
    // This number is the general "unspecified error" and covers many failures, so the text must
    // match as well before the page is offered.
    if (e.Number == platform::HResult(0x80004005u) &&
        e.Description.find("Client does not support authentication protocol requested") != std::string::npos) {
      const std::string page = OldClientPage();
      message += "\n\nMySQL users using MySQL 4.1 or above version, please open the following link to get more "
                 "information on how to resolve this issue.\n\n" +
                 page + "\nDo you want to open the link now?";
      if (Ui().MsgBox(message, mb::kYesNo | mb::kCritical) == MsgResult::Yes) modGeneralInfo::OpenWebPage(page);
    } else {
      Ui().MsgBox(message, mb::kCritical);
    }
  }
  try {
    if (connection->State() == platform::ado::adStateOpen) connection->Close();
  } catch (...) {
    // the test's outcome was told; a close that fails changes nothing of it
  }
}

void frmAdvanced::SaveClicked() {
  forms::ScopedWindowUi ui(this);
  // Pressing a button does not take the focus from the box on every platform, so a string still
  // being edited is committed here.
  if (txtconn->hasFocus()) CommitConnection();
  const std::string name = Text(txtDBName);
  if (name.empty()) {
    Ui().MsgBox("Please specify database name.", mb::kOkOnly);
    txtDBName->setFocus();
    return;
  }
  // The open database stays the one the program works on until it is closed:
  // the name only becomes the current database when none is open.
  if (!G().gConnection) G().gDatabasePath = name;
  // The same button serves both uses, and its caption tells which one this is.
  if (Command1->text() == "Create database") {
    // An empty name was turned away above, so this catches one made of blanks only.
    if (mDatabaseKind != "ORACLE" && platform::Trim(name).empty()) {
      Ui().MsgBox("Please enter a database name to create.", mb::kExclamation);
      txtDBName->setFocus();
      return;
    }
    // A name that reads as a number, such as "2024" or " 12 ", is refused.
    if (platform::ParseDouble(platform::Trim(name))) {
      Ui().MsgBox("Please enter a valid database name to create. Name cannot be numeric.", mb::kExclamation);
      txtDBName->setFocus();
      return;
    }
    mNewDatabaseRequested = false;
    // Nothing is created here: the flag tells ShowNewDatabase to hand the entered values to its
    // caller.
    created_ = true;
    accept();
    return;
  }
  const std::string kind = platform::ToUpper(mDatabaseKind);
  auto tested = [&] {
    if (mConnectionTested) return true;
    Ui().MsgBox("Please test the database connection before saving the setting.", mb::kExclamation);
    return false;
  };
  if (kind == "MYSQL" || kind == "ORACLE") {
    // The order matters: an untested connection is never written, and if writing fails the window
    // stays open with the entries intact.
    if (!tested() || !SaveConnectionSettings()) return;
  } else if (kind == "SQLSERVER") {
    // Checked before the test mark, so the user hears of the missing name first.
    if (!chkWin->isChecked() && platform::Trim(Text(txtUserName)).empty()) {
      Ui().MsgBox("User Name fields cannot be blank", mb::kCritical);
      txtUserName->setFocus();
      return;
    }
    if (!tested() || !SaveConnectionSettings()) return;
  }
  mNewDatabaseRequested = false;
  picnew->hide();
  saved_ = true;
  accept();
}

// Copies the form into the shared settings object and then stores it; the answer is whether
// storing succeeded. The object has already changed when storing fails.
bool frmAdvanced::SaveConnectionSettings() {
  if (!settings_) return false;
  ServerSettings& s = settings_->server;
  // A box hidden for this kind is stored as empty, so Oracle keeps neither a port nor the unused
  // "(local)". isHidden tells whether the box itself was hidden, whatever the state of the window
  // around it.
  auto shown = [](const QLineEdit* box) { return box->isHidden() ? std::string() : Text(box); };
  s.ServerName = shown(txtServerName);
  s.DatabaseName = shown(txtDBName);
  s.Port = shown(txtport);
  s.UserName = shown(txtUserName);
  s.Password = shown(txtPassword);
  // One character, "1" or "0", which LoadConnectionSettings reads back as a number.
  s.UseWin = std::string(1, chkWin->isChecked() ? '1' : '0');
  s.DBDefaultConn = std::string(1, chkDefault->isChecked() ? '1' : '0');
  s.Database = mDatabaseKind;
  if (!chkDefault->isChecked()) {
    std::string t = connection_;
    // The option belongs to the MySQL driver; other providers refuse a key they do not know.
    if (platform::ToUpper(mDatabaseKind) == "MYSQL" && t.find("OPTION") == std::string::npos) {
      // The separator is added only where it is missing: "SERVER=a" becomes "SERVER=a; OPTION=3;",
      // and so does "SERVER=a;". The view looks into t, so it must not be used once t has grown.
      std::string_view trimmed = platform::Trim(t);
      if (trimmed.empty() || trimmed.back() != ';') t += ";";
      t += " OPTION=3;";
    }
    s.Connection = t;
    s.NewConnection = G().gNewConnection;
  } else {
    // With the default in use gNewConnection is empty, and this empty value is what makes the next
    // load tick "Use Default".
    s.NewConnection = G().gNewConnection;
    s.Connection = connection_;
  }
  return settings_->SaveServerSettings();
}

void frmAdvanced::CancelClicked() { reject(); }

// Escape and the window's close button end here as well as Cancel, so the clean-up sits here and
// not in CancelClicked.
void frmAdvanced::reject() {
  mNewDatabaseRequested = false;
  picnew->hide();
  QDialog::reject();
}

// ---------------------------------------------------------------- text boxes

void frmAdvanced::EnableTextBox(QLineEdit* box) {
  box->setEnabled(true);
  SetBase(box, Qt::white);
}

void frmAdvanced::DisableTextBox(QLineEdit* box) {
  box->setEnabled(false);
  // Borrows the button colour of the box's own palette. Only the base colour is ever changed, so
  // repeated switching gives the same grey.
  SetBase(box, box->palette().color(QPalette::Button));
}

std::string frmAdvanced::Text(const QLineEdit* box) { return S(box->text()); }

}  // namespace dunmere_rt
