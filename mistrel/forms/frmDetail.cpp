/*
 * Builds the window for one log entry as a grid of captions and values, and leaves the values
 * empty for the caller to fill through the public members.
 */
#include "mistrel/forms/frmDetail.h"

#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "mistrel/forms/Host.h"

namespace Mistrel::forms {

frmDetail::frmDetail(QWidget* parent) : QDialog(parent) {
  setObjectName("frmDetail");
  setWindowTitle("log properties");
  auto* grid = new QGridLayout(this);
  const char* captions[] = {"Date:", "Subject:", "Value:"};
  // The value labels stand beside their captions in the order Date, Subject, Value.
  const int index[] = {0, 2, 1};
  for (int row = 0; row < 3; ++row) {
    grid->addWidget(new QLabel(captions[row], this), row, 0);
    auto* value = new QLabel(this);
    value->setObjectName(QString("lbldet%1").arg(index[row]));
    lbldet[index[row]] = value;
    grid->addWidget(value, row, 1);
  }
  grid->addWidget(new QLabel("Description:", this), 3, 0, Qt::AlignTop);
  Text1 = new QPlainTextEdit(this);
  Text1->setObjectName("Text1");
  Text1->setReadOnly(true);
  grid->addWidget(Text1, 3, 1);
  cmdOk = new QPushButton("ok", this);
  cmdOk->setObjectName("cmdOk");
  grid->addWidget(cmdOk, 4, 1, Qt::AlignRight);
  BoldWhileFocused(cmdOk);
  // Guarded keeps an exception from leaving the slot.
  connect(cmdOk, &QPushButton::clicked, this, [this] { Guarded(this, [this] { accept(); }); });
}

}  // namespace Mistrel::forms
