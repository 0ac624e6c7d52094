/*
 * Asks for a table name in a modal prompt and leaves the answer in the program's globals. showForm
 * blocks until Ok or Cancelled has stored the result. The hourglass is switched off for the prompt
 * and on again when it ends, since the caller's work continues.
 */
#include "dunmere_rt/operations/forms/frmTableName.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "dunmere_rt/common/AppGlobals.h"
#include "dunmere_rt/common/forms/FormKit.h"

namespace dunmere_rt {

using forms::Q;
using forms::S;

frmTableName::frmTableName(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmTableName"));
  setWindowTitle(QStringLiteral("Enter table name"));
  auto* v = new QVBoxLayout(this);
  Label1 = new QLabel(QStringLiteral(
      "Please enter a table name to save the table in the database. You can either assign a new table name or select "
      "the name assigned the application."));
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setWordWrap(true);
  v->addWidget(Label1);
  Text1 = new QLineEdit;
  Text1->setObjectName(QStringLiteral("Text1"));
  v->addWidget(Text1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  Command1 = new QPushButton(QStringLiteral("ok"));
  Command1->setObjectName(QStringLiteral("Command1"));
  Command2 = new QPushButton(QStringLiteral("cancel"));
  Command2->setObjectName(QStringLiteral("Command2"));
  for (auto* b : {Command1, Command2}) {
    // In a dialog, Enter would otherwise also press an auto-default button; this way it reaches
    // only the returnPressed handler below.
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  v->addLayout(buttons);
  resize(420, 150);
  forms::BoldButtonsWhileFocused(this);
  // Only an empty text disables the button; a name made of spaces is accepted.
  connect(Text1, &QLineEdit::textChanged, this, [this](const QString& t) { Command1->setEnabled(!t.isEmpty()); });
  connect(Text1, &QLineEdit::returnPressed, this, [this] {
    // Enter still arrives while the button is disabled, so an empty name must be stopped here.
    if (Command1->isEnabled()) Ok();
  });
  connect(Command1, &QPushButton::clicked, this, [this] { Ok(); });
  connect(Command2, &QPushButton::clicked, this, [this] { Cancelled(); });
}

void frmTableName::showForm(const std::string& name) {
  controlhost::ScreenHourglass(false);
  Text1->setText(Q(name));
  // Set directly because setText sends no textChanged when the text stays the same, as with an
  // empty name on first use.
  Command1->setEnabled(!name.empty());
  Text1->selectAll();
  answered_ = false;
  // Escape or the window's close button ends this without either handler, leaving answered_ false.
  exec();
  // Closed without a button: nobody chose a name.
  if (!answered_) Cancelled();
}

void frmTableName::Ok() {
  auto& g = G();
  g.gTypedTableName = S(Text1->text());
  // Afterwards both globals hold the typed text, whatever name was offered.
  if (g.gTypedTableName != g.gReportTableName) g.gReportTableName = g.gTypedTableName;
  answered_ = true;
  controlhost::ScreenHourglass(true);
  accept();
}

void frmTableName::Cancelled() {
  auto& g = G();
  // The empty name tells the caller that the prompt was cancelled; the typed text is still kept
  // separately.
  g.gReportTableName.clear();
  g.gTypedTableName = S(Text1->text());
  answered_ = true;
  controlhost::ScreenHourglass(true);
  reject();
}

}  // namespace dunmere_rt
