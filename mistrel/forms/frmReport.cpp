/*
 * Builds one dialog class in two looks, chosen by a constructor flag, and carries a report from
 * its wording to its sending. loadBox sets the texts, empties the contact fields, has LoadReport
 * prepare the report and then blocks in exec until the dialog closes. The buttons, the check box
 * and the link run their work through Guarded. The report's text and attachments live in the
 * library's shared state, not in the dialog, so the preview works on the same data.
 */
#include "mistrel/forms/frmReport.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "mistrel/MistrelState.h"
#include "mistrel/Report.h"
#include "mistrel/Smtp.h"
#include "mistrel/forms/Host.h"
#include "mistrel/forms/frmView.h"

namespace Mistrel::forms {

namespace {
QLabel* NewLabel(QWidget* parent, const char* name, const QString& text) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(name);
  l->setWordWrap(true);
  return l;
}
QLineEdit* NewText(QWidget* parent, const char* name, int maxLength) {
  auto* t = new QLineEdit(parent);
  t->setObjectName(name);
  t->setMaxLength(maxLength);
  return t;
}
}  // namespace

frmReport::frmReport(bool standardTemplate, QWidget* parent) : QDialog(parent), standard_(standardTemplate) {
  setObjectName(standard_ ? "frmmain" : "frmGraphic");
  setWindowTitle(Facts(standard_).caption);
  QFont font = this->font();
  if (standard_) {
    font.setFamily("Arial");
    setFont(font);
  } else {
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
  }
  auto* layout = new QVBoxLayout(this);
  if (!standard_) {
    auto* banner = NewLabel(this, "lblBanner", "ERROR OCCURED");
    banner->setStyleSheet("color: red; font-family: 'Arial Black'; font-weight: 900;");
    layout->addWidget(banner);
  }
  lblerr = NewLabel(this, "lblerr", "Error occured.");
  layout->addWidget(lblerr);
  layout->addWidget(NewLabel(this, "Label1", "Please tell Kelvaro about this error."));
  lblMore = NewLabel(this, "lblMore", QString());
  layout->addWidget(lblMore);
  auto* detailRow = new QHBoxLayout;
  auto* label5 = NewLabel(this, "Label5", "To see what data this report contains, ");
  // NewLabel turns wrapping on. It is off for this label and the link, and the spacing is zero, so
  // that the two read as one sentence on one line.
  label5->setWordWrap(false);
  detailRow->addWidget(label5);
  detailRow->setSpacing(0);
  lblclickdetail = NewLabel(this, "lblclickdetail", "<a href=\"#\">Click here.</a>");
  lblclickdetail->setTextFormat(Qt::RichText);
  lblclickdetail->setWordWrap(false);
  detailRow->addWidget(lblclickdetail);
  detailRow->addStretch();
  layout->addLayout(detailRow);

  Frame1 = new QGroupBox("Contact Information", this);
  Frame1->setObjectName("Frame1");
  auto* grid = new QGridLayout(Frame1);
  chkcontact = new QCheckBox("Please contact me for more information on this error.", Frame1);
  chkcontact->setObjectName("chkcontact");
  grid->addWidget(chkcontact, 0, 0, 1, 2);
  Label4 = NewLabel(Frame1, "Label4", "Contact Name :");
  Label3 = NewLabel(Frame1, "Label3", "Phone # :");
  Label8 = NewLabel(Frame1, "Label8", "Email :");
  txtname = NewText(Frame1, "txtname", 50);
  txtphone = NewText(Frame1, "txtphone", 50);
  txtEmail = NewText(Frame1, "txtEmail", 100);
  grid->addWidget(Label4, 1, 0);
  grid->addWidget(txtname, 1, 1);
  grid->addWidget(Label3, 2, 0);
  grid->addWidget(txtphone, 2, 1);
  grid->addWidget(Label8, 3, 0);
  grid->addWidget(txtEmail, 3, 1);
  layout->addWidget(Frame1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  cmdSend = new QPushButton("Send Error Report", this);
  cmdSend->setObjectName("cmdSend");
  cmdUnload = new QPushButton("Don't Send", this);
  cmdUnload->setObjectName("cmdUnload");
  for (auto* b : {cmdSend, cmdUnload}) {
    BoldWhileFocused(b);
    // Push buttons in a QDialog are auto-default, so Enter in a contact field would press one of
    // them. With this off, Enter there neither sends nor dismisses the report.
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  layout->addLayout(buttons);

  connect(chkcontact, &QCheckBox::toggled, this, [this](bool on) { Guarded(this, [&] { ContactToggled(on); }); });
  connect(cmdSend, &QPushButton::clicked, this, [this] { Guarded(this, [this] { SendReport(); }); });
  connect(cmdUnload, &QPushButton::clicked, this, [this] { Guarded(this, [this] { DontSend(); }); });
  connect(lblclickdetail, &QLabel::linkActivated, this, [this](const QString&) { Guarded(this, [this] { ShowPreview(); }); });
  // A new check box is already unticked and emits no toggled signal, so the matching locked, grey
  // state has to be set by hand.
  LockContactFields(true);
  SetContactBackground(false);
}

// Defined here, where Smtp.h makes SmtpSender a complete type: the header only declares it, and
// the unique_ptr needs the full type to delete it.
frmReport::~frmReport() = default;

// The sender is created at the first call and then kept, so the reference stays valid for as long
// as the dialog lives.
SmtpSender& frmReport::Smtp() {
  if (!smtp_) smtp_ = std::make_unique<SmtpSender>();
  return *smtp_;
}

void frmReport::SendEmail(const std::string& fromName, const std::string& toName, const std::string& subject,
                          const std::string& emailBody) {
  Smtp().SendEmail(fromName, toName, subject, emailBody);
}

std::int32_t frmReport::loadBox(const std::string& sApp, const std::string& sErrMsg, std::int32_t lErrNumber,
                                const std::string& sAppVer) {
  lblerr->setText(Q("An error has occurred in " + sApp));
  lblMore->setText(Q("We have created an error report that you can send to help improve " + sApp +
                     ". We will treat this report as confidential."));
  // Every report opens with the controls at their design values.
  chkcontact->setChecked(false);
  for (auto* t : {txtname, txtphone, txtEmail}) t->clear();
  // Must come before exec, because the preview can be opened as soon as the dialog shows and reads
  // the prepared report text.
  LoadReport(sApp, sErrMsg, lErrNumber, sAppVer);
  // setChecked(false) reaches ContactToggled only if the box was ticked. These calls give the
  // locked, grey look whatever state the dialog was left in.
  LockContactFields(true);
  SetContactBackground(false);
  exec();
  return 0;
}

// The flag is in the negative sense: true locks the fields. The list is typed as QWidget* because
// it mixes labels and line edits.
void frmReport::LockContactFields(bool disable) {
  for (QWidget* w : std::initializer_list<QWidget*>{Label4, Label3, Label8, txtname, txtphone, txtEmail})
    w->setEnabled(!disable);
}

void frmReport::SetContactBackground(bool white) {
  // Unticked, the fields take the template's grey: the button face, or the inactive border.
  QColor grey = standard_ ? controlhost::ToQColor(0x8000000Fu, QPalette::Button)
                          : controlhost::ToQColor(0x8000000Bu, QPalette::Mid);
  for (auto* t : {txtname, txtphone, txtEmail}) {
    QPalette p = t->palette();
    p.setColor(QPalette::Base, white ? QColor(Qt::white) : grey);
    p.setColor(QPalette::Disabled, QPalette::Base, white ? QColor(Qt::white) : grey);
    t->setPalette(p);
  }
}

void frmReport::ContactToggled(bool checked) {
  LockContactFields(!checked);
  SetContactBackground(checked);
}

// The preview runs modally on top of this dialog. An SDK log found or located there is stored in
// the shared attachment list, so it outlasts the preview.
void frmReport::ShowPreview() {
  frmView preview(this);
  preview.exec();
}

// Only this button resets the attachments without sending. The close box rejects the dialog
// without coming here, so the list survives it.
void frmReport::DontSend() {
  ResetAttachments();
  accept();
}

void frmReport::SendReport() {
  Contact contact{chkcontact->isChecked(), S(txtname->text()), S(txtphone->text()), S(txtEmail->text())};
  // The full qualification is needed: inside the class, a plain SendReport would find the member,
  // which takes no arguments.
  SendOutcome outcome = ::Mistrel::SendReport(standard_, contact);
  // A failed send is told to the user, and the dialog then closes just as after a successful one,
  // so there is no second try from here.
  if (!outcome.sent) MessageBox(this, outcome.message, outcome.style, outcome.title);
  accept();
}

}  // namespace Mistrel::forms
