/*
 * Asks for a report name in a modal dialog that lives on GetName's stack. GetName fills in a
 * suggested name, runs the dialog and reads the text back before the dialog is destroyed. The OK
 * button and Enter in the text box both lead to Accept, which closes the dialog only if there is
 * some text.
 */
#include "fennick6/forms/frmMemReport.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "Pavimo60/enums/EnumTypes.h"
#include "Pavimo60/reports/Report.h"
#include "Pavimo60/session/PavimoGlobals.h"
#include "platform/controlhost/FormKit.h"

namespace Fennick6 {

frmMemReport::frmMemReport(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmMemReport"));
  setWindowTitle(QStringLiteral("Memorize Report"));
  auto* v = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(QStringLiteral("Name:")));
  txtReportName = new QLineEdit;
  txtReportName->setObjectName(QStringLiteral("txtReportName"));
  txtReportName->setMinimumWidth(260);
  row->addWidget(txtReportName);
  v->addLayout(row);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  cmdOk = new QPushButton(QStringLiteral("OK"));
  cmdOk->setObjectName(QStringLiteral("cmdOk"));
  Command2 = new QPushButton(QStringLiteral("Cancel"));
  Command2->setObjectName(QStringLiteral("Command2"));
  // Enter in the text box is handled by the box itself, never a default button.
  cmdOk->setAutoDefault(false);
  Command2->setAutoDefault(false);
  buttons->addWidget(cmdOk);
  buttons->addWidget(Command2);
  v->addLayout(buttons);
  controlhost::BoldButtonsWhileFocused(this);
  connect(txtReportName, &QLineEdit::textChanged, this, [this](const QString& t) { cmdOk->setEnabled(!t.isEmpty()); });
  connect(txtReportName, &QLineEdit::returnPressed, this, [this] { controlhost::Guarded(this, [&] { Accept(); }); });
  connect(cmdOk, &QPushButton::clicked, this, [this] { controlhost::Guarded(this, [&] { Accept(); }); });
  connect(Command2, &QPushButton::clicked, this, &QDialog::reject);
}

void frmMemReport::Accept() {
  // Enter in the box gets here even while the OK button is disabled, so the button's state alone
  // would not keep an empty name out.
  if (txtReportName->text().isEmpty()) {
    controlhost::ShowMessageBox(this, "Name cannot be blank. Please specify a name", controlhost::mb::kExclamation,
                                "Warning");
    return;
  }
  accept();
}

std::string frmMemReport::GetName(QWidget* parent, const Pavimo60::Report& report) {
  frmMemReport f(parent);
  f.txtReportName->setText(controlhost::Q(Pavimo60::PavimoGlobals::EStr(report.BaseReport(), Pavimo60::voeReport)));
  // textChanged is not emitted when the text set equals the old one, so an empty suggestion would
  // leave OK enabled without this line.
  f.cmdOk->setEnabled(!f.txtReportName->text().isEmpty());
  // With the suggestion selected, typing replaces it at once.
  f.txtReportName->selectAll();
  if (f.exec() != QDialog::Accepted) return {};
  return controlhost::S(f.txtReportName->text());
}

}  // namespace Fennick6
