/*
 * Leads the user through pages that fill in one database description, db_, and hands it back once
 * a name has been accepted. AddDatabase creates db_, resets the run's state and blocks in exec
 * until the dialog is hidden or closed. Next and Prev move step_ through the pages, with type_
 * choosing between the file page and the server page. The server page lets Next through only when
 * tested_ is set, which Test does after opening a connection. cancelled_ decides whether the
 * caller receives db_ or nullptr.
 */
#include "cvbrowser/forms/frmAddDB.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QEvent>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "Corvalt/CvConfig.h"
#include "Corvalt/CvDatabase.h"
#include "cvbrowser/AddDatabase.h"
#include "cvbrowser/forms/frmMain.h"
#include "cvbrowser/forms/frmOpen.h"
#include "platform/ado/Ado.h"
#include "platform/controlhost/FormKit.h"
#include "platform/controlhost/UserControl.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Text.h"

namespace cvbrowser::forms {

using controlhost::Q;
using controlhost::S;
namespace mb = controlhost::mb;

namespace {
// The type options in their order, and the kind each one sets.
constexpr std::array<int, 4> kTypeOfOption = {Corvalt::cvDBTypeAccess, Corvalt::cvDBTypeSQLServer,
                                              Corvalt::cvDBTypeMySQL, Corvalt::cvDBTypeOracle};

// Selects the box's whole text when it gets the focus; tells of leaving it.
class FocusRule : public QObject {
 public:
  FocusRule(QObject* parent, std::function<void(QLineEdit*)> left) : QObject(parent), left_(std::move(left)) {}
  bool eventFilter(QObject* o, QEvent* e) override {
    auto* box = qobject_cast<QLineEdit*>(o);
    // The selection is queued to run after the current event, because the box's own handling of
    // the focus or mouse click would otherwise undo it. With the box as context, the call is
    // dropped if the box is destroyed first.
    if (box && e->type() == QEvent::FocusIn) QTimer::singleShot(0, box, &QLineEdit::selectAll);
    if (box && e->type() == QEvent::FocusOut && left_) left_(box);
    // False lets the box handle the event as usual; this filter only watches.
    return false;
  }

 private:
  std::function<void(QLineEdit*)> left_;
};
}  // namespace

// Builds the pages once, so an object used for several runs keeps the texts in its boxes. The
// pages must be added to frames_ in the order of Step (type 0, file 1, server 2, name 3), since
// ShowStep uses the step's number as the page index. The handlers write to db_, which exists only
// once AddDatabase has created it.
frmAddDB::frmAddDB(Corvalt::CvConfig& config, QWidget* parent) : QDialog(parent), config_(config) {
  setObjectName(QStringLiteral("frmAddDB"));
  setWindowTitle(QStringLiteral("Add Database"));
  resize(controlhost::TwipsToPixelsX(5625, this), controlhost::TwipsToPixelsY(4755, this));
  auto* v = new QVBoxLayout(this);
  frames_ = new QStackedWidget(this);
  v->addWidget(frames_, 1);
  auto* rule = new FocusRule(this, [this](QLineEdit* box) { BoxLeft(box); });
  auto box = [&](const char* name, QWidget* parent) {
    auto* b = new QLineEdit(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->installEventFilter(rule);
    return b;
  };

  auto* type = new QGroupBox(QStringLiteral("Database Type"), frames_);
  auto* tv = new QVBoxLayout(type);
  const char* options[] = {"Access", "SQL Server", "MySQL Server", "Oracle"};
  for (int i = 0; i < 4; ++i) {
    optDBType[std::size_t(i)] = new QRadioButton(QString::fromLatin1(options[i]), type);
    optDBType[std::size_t(i)]->setObjectName(QStringLiteral("optDBType_%1").arg(i));
    tv->addWidget(optDBType[std::size_t(i)]);
  }
  // Radio buttons with the same parent exclude each other, so from here on one option is checked
  // whenever Next looks for it.
  optDBType[0]->setChecked(true);
  frames_->addWidget(type);

  auto* file = new QGroupBox(QStringLiteral("Access Database Location"), frames_);
  auto* fv = new QVBoxLayout(file);
  fv->addWidget(new QLabel(QStringLiteral("Please select Access database file."), file));
  auto* fh = new QHBoxLayout();
  txtMDB = box("txtMDB", file);
  auto* browse = new QPushButton(QStringLiteral("Browse"), file);
  browse->setObjectName(QStringLiteral("cmdBrowse"));
  // Qt makes push buttons in a dialog automatic defaults, which Enter in a text box would press.
  // This is switched off for each button of the wizard, so Enter neither opens the file dialog nor
  // moves a page.
  browse->setAutoDefault(false);
  fh->addWidget(txtMDB, 1);
  fh->addWidget(browse);
  fv->addLayout(fh);
  fv->addStretch();
  frames_->addWidget(file);
  connect(browse, &QPushButton::clicked, this, [this] {
    QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Select Access Database File to Add"), QString(),
                                                QStringLiteral("Access database (*.MDB *.mdb)"));
    txtMDB->setText(path);
    db_->SetDBName(S(path));
  });

  auto* server = new QGroupBox(QStringLiteral("Connection Parameters"), frames_);
  auto* sf = new QFormLayout(server);
  txtServer = box("txtServer", server);
  txtDatabase = box("txtDatabase", server);
  chkSSPI = new QCheckBox(QStringLiteral("Use Integrated Security"), server);
  chkSSPI->setObjectName(QStringLiteral("chkSSPI"));
  txtUser = box("txtUser", server);
  txtPassword = box("txtPassword", server);
  txtPassword->setEchoMode(QLineEdit::Password);
  auto* test = new QPushButton(QStringLiteral("Test"), server);
  test->setObjectName(QStringLiteral("cmdTest"));
  test->setAutoDefault(false);
  sf->addRow(QStringLiteral("Server name"), txtServer);
  sf->addRow(QStringLiteral("Database Name"), txtDatabase);
  sf->addRow(chkSSPI);
  sf->addRow(QStringLiteral("User ID"), txtUser);
  sf->addRow(QStringLiteral("Password"), txtPassword);
  sf->addRow(test);
  frames_->addWidget(server);
  connect(test, &QPushButton::clicked, this, [this] { controlhost::Guarded(this, [&] { Test(); }); });
  // With integrated security on, the user and password boxes are greyed and locked, and UserName
  // leaves the user empty for SQL Server.
  connect(chkSSPI, &QCheckBox::toggled, this, [this](bool on) {
    for (QLineEdit* b : {txtUser, txtPassword}) {
      b->setEnabled(!on);
      b->setStyleSheet(on ? QStringLiteral("background-color: #E0E0E0") : QStringLiteral("background-color: white"));
    }
    tested_ = false;  // the login changed
  });
  // Any change of a server box after a test needs a new test.
  for (QLineEdit* b : {txtServer, txtDatabase, txtUser, txtPassword})
    connect(b, &QLineEdit::textEdited, this, [this] { tested_ = false; });

  auto* name = new QGroupBox(QStringLiteral("Assign Database Name"), frames_);
  auto* nv = new QVBoxLayout(name);
  nv->addWidget(new QLabel(QStringLiteral("Corvalt Database Name"), name));
  txtName = box("txtName", name);
  nv->addWidget(txtName);
  lblStatus = new QLabel(name);
  nv->addWidget(lblStatus);
  nv->addStretch();
  frames_->addWidget(name);

  auto* selections = new QGroupBox(QStringLiteral("Selections"), this);
  auto* sv = new QVBoxLayout(selections);
  lblType = new QLabel(selections);
  lblType->setObjectName(QStringLiteral("lblType"));
  lblMode = new QLabel(selections);
  lblMode->setObjectName(QStringLiteral("lblMode"));
  sv->addWidget(lblType);
  sv->addWidget(lblMode);
  v->addWidget(selections);

  auto* buttons = new QHBoxLayout();
  buttons->addStretch();
  // Makes one button of the bottom row and ties it to a member function. The pointer act is
  // captured by value, because the click comes long after this constructor's locals are gone.
  auto button = [&](const char* objectName, const QString& text, void (frmAddDB::*act)()) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(QString::fromLatin1(objectName));
    b->setAutoDefault(false);
    buttons->addWidget(b);
    connect(b, &QPushButton::clicked, this, [this, act] { controlhost::Guarded(this, [&] { (this->*act)(); }); });
    return b;
  };
  command1 = button("command1", QStringLiteral("Prev"), &frmAddDB::Prev);
  Command2 = button("Command2", QStringLiteral("Next"), &frmAddDB::Next);
  Command3 = button("Command3", QStringLiteral("Cancel"), &frmAddDB::Cancel);
  v->addLayout(buttons);
  controlhost::BoldButtonsWhileFocused(this);
}

frmAddDB::~frmAddDB() = default;

// Each run starts with a fresh description, so the one returned by an earlier run is not changed
// by this one.
std::shared_ptr<Corvalt::CvDatabase> frmAddDB::AddDatabase(QWidget* owner) {
  PlaceBelowOwner(this, owner);
  db_ = Corvalt::CvDatabase::Create();
  // A test of an earlier run says nothing about this one.
  tested_ = false;
  command1->hide();
  Command2->setText(QStringLiteral("Next"));
  ShowStep(kType);
  lblType->clear();
  lblMode->clear();
  // Assumed before the dialog opens, so that leaving it in a way that sets nothing, such as
  // Escape, counts as cancelled. Only the name page of Next sets it to false.
  cancelled_ = true;
  exec();
  return cancelled_ ? nullptr : db_;
}

void frmAddDB::ShowStep(Step s) {
  step_ = s;
  frames_->setCurrentIndex(int(s));
}

void frmAddDB::closeEvent(QCloseEvent* e) {
  cancelled_ = true;
  QDialog::closeEvent(e);
}

// The type is checked too because the check box keeps its state while hidden: a tick made for SQL
// Server must not blank the user of a MySQL or Oracle login.
std::string frmAddDB::UserName() const {
  return type_ == Corvalt::cvDBTypeSQLServer && chkSSPI->isChecked() ? std::string() : S(txtUser->text());
}

// Carries the server page into db_. Test, Prev and leaving one of the four server boxes call it,
// so the description follows the boxes.
void frmAddDB::CopyServerBoxes() {
  db_->SetDBName(S(txtDatabase->text()));
  std::string server = S(txtServer->text());
  // "host:port" names a MySQL server on a port of its own.
  if (type_ == Corvalt::cvDBTypeMySQL) {
    // For "db1:3307" the last colon is at 3, so the port becomes "3307" and the server "db1". With
    // nothing or a non-digit after the colon, as in "db1:" or "db1:x", the text stays whole as the
    // server name.
    auto colon = server.rfind(':');
    if (colon != std::string::npos && colon + 1 < server.size() &&
        server.find_first_not_of("0123456789", colon + 1) == std::string::npos) {
      // The port must be read before the resize below cuts it off.
      db_->SetDBPort(server.substr(colon + 1));
      server.resize(colon);
    } else {
      // Clears a port left in db_ by an earlier text of the box.
      db_->SetDBPort("");
    }
  }
  db_->SetDBServer(server);
  db_->SetDBUser(UserName());
  db_->SetDBPassword(S(txtPassword->text()));
}

void frmAddDB::BoxLeft(QLineEdit* box) {
  if (box == txtServer || box == txtDatabase || box == txtUser || box == txtPassword) CopyServerBoxes();
}

// Tells whether the file page may be left, and stores the path when the file is found. The
// messages flag matters only for an empty box: Next passes true and is stopped with a message,
// Prev passes false and may go back. A path that is not found is reported and blocks both.
bool frmAddDB::CheckFile(bool messages) {
  const std::string path = S(txtMDB->text());
  switch (CheckAccessFile(path)) {
    case FileCheck::Found:
      db_->SetDBName(path);
      return true;
    case FileCheck::NotFound:
      BrowserMessage(this, "MDB file not found", mb::kInformation);
      txtMDB->setFocus();
      return false;
    case FileCheck::Empty:
      if (!messages) return true;
      BrowserMessage(this, "Please select Access database.", mb::kInformation);
      txtMDB->setFocus();
      return false;
  }
  return false;
}

// Checks the current page, stores its result and shows the following one. A check that fails
// returns with step_ unchanged, so the user stays on the page.
void frmAddDB::Next() {
  switch (step_) {
    case kType: {
      int option = 0;
      for (int i = 0; i < 4; ++i)
        if (optDBType[std::size_t(i)]->isChecked()) option = i;
      type_ = kTypeOfOption[std::size_t(option)];
      db_->SetDBTypeNumber(type_);
      lblType->setText(Q(db_->DBType()));
      command1->show();
      db_->SetIsNew(false);
      lblMode->setText(QStringLiteral("Add existing database"));
      if (type_ == Corvalt::cvDBTypeAccess) {
        ShowStep(kFile);
        return;
      }
      ShowStep(kServer);
      txtServer->setFocus();
      chkSSPI->setVisible(type_ == Corvalt::cvDBTypeSQLServer);
      // For Oracle the database name is not the user's to choose: the box is locked and filled
      // with a fixed name, which CopyServerBoxes then passes on like a typed one.
      txtDatabase->setEnabled(type_ != Corvalt::cvDBTypeOracle);
      if (type_ == Corvalt::cvDBTypeOracle) txtDatabase->setText(QStringLiteral("QuickBooks"));
      return;
    }
    case kFile:
      if (!CheckFile(true)) return;
      ShowStep(kName);
      Command2->setText(QStringLiteral("Save"));
      txtName->setFocus();
      return;
    case kServer:
      // tested_ survives going on to the name page and back, so an unchanged login need not be
      // tested twice; editing a server box clears it.
      if (!tested_) {
        BrowserMessage(this, "Please test connection before proceeding.", mb::kInformation);
        return;
      }
      ShowStep(kName);
      Command2->setText(QStringLiteral("Save"));
      txtName->setFocus();
      return;
    case kName: {
      const std::string name = S(txtName->text());
      if (name.empty()) {
        BrowserMessage(this, "Please enter a name for this database.", mb::kInformation);
        txtName->setFocus();
        return;
      }
      // The name must be new in the configuration. It is checked here, while the user can still
      // correct it, and not left to the caller.
      if (config_.Databases()->ItemExists(name)) {
        BrowserMessage(this, "A database with this name already exists.", mb::kInformation);
        txtName->setFocus();
        return;
      }
      Command2->setText(QStringLiteral("Next"));
      db_->SetName(name);
      db_->SetDBFormat("US");
      // Must be set before AddDatabase resumes, as it returns db_ only when this is false. Hiding
      // a modal dialog ends its exec loop, which is what lets AddDatabase go on.
      cancelled_ = false;
      hide();
      return;
    }
  }
}

// From the file or server page the way back is the type page, reached by the shared lines after
// the switch, where the Prev button disappears. The name page returns instead to whichever page
// type_ led through, and keeps the Prev button.
void frmAddDB::Prev() {
  switch (step_) {
    case kType: return;
    case kFile:
      if (!CheckFile(false)) return;
      // CheckFile accepts an empty box without storing it, so the text is copied here too; a path
      // the user has erased is then erased in db_ as well.
      db_->SetDBName(S(txtMDB->text()));
      break;
    case kServer: CopyServerBoxes(); break;
    case kName:
      Command2->setText(QStringLiteral("Next"));
      ShowStep(type_ == Corvalt::cvDBTypeAccess ? kFile : kServer);
      return;
  }
  ShowStep(kType);
  command1->hide();
}

void frmAddDB::Test() {
  // The boxes are copied first, so that the test uses what they show now, even if the box last
  // typed in has not lost the focus.
  CopyServerBoxes();
  const std::string password = S(txtPassword->text());
  try {
    const std::string cs = db_->ConnectionString();
    // Without a connection string there is nothing to open, so the test ends silently and tested_
    // stays as it was.
    if (cs.empty()) return;
    // This connection serves only the test and is closed again; what remains of it is tested_.
    auto conn = platform::ado::Connection::Create();
    conn->Open(cs, "", "");
    if (conn->State() == platform::ado::adStateOpen) {
      BrowserMessage(this, "Connection established successfully.", mb::kInformation);
      tested_ = true;
    }
    conn->Close();
  } catch (const platform::ComponentError& e) {
    // A failed attempt also withdraws an earlier success, so Next is blocked until a test
    // succeeds.
    tested_ = false;
    BrowserMessage(this, TestFailureText(e, password), mb::kCritical);
  }
}

// Hides the dialog rather than closing it, so closeEvent does not run and the flag has to be set
// here as well.
void frmAddDB::Cancel() {
  cancelled_ = true;
  hide();
}

}  // namespace cvbrowser::forms
