/*
 * Builds a fixed warning window, an icon beside a column of text lines with one OK button below,
 * which only closes it.
 */
#include "tamsin6/forms/frmDateWarning.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "platform/controlhost/FormKit.h"

namespace Tamsin6 {

frmDateWarning::frmDateWarning(QWidget* parent) : QDialog(parent) {
  setObjectName("frmDateWarning");
  setWindowTitle("Warning");
  // Closing must not delete the window: it may live on the stack, and its owner may still ask it
  // something after OK, as the forms test does with isVisible.
  setAttribute(Qt::WA_DeleteOnClose, false);
  auto* icon = new QLabel(this);
  icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
  auto* text = new QVBoxLayout;
  // One label for each line; the empty string gives a blank row between the forms and the years.
  for (const char* line : {"The date is formatted wrong, or is out of range.", "The date format should be one of these:",
                           "MM/DD/YY", "MM/DD/YYYY", "MMDDYY", "", "The years may be between 1901 and 9999.",
                           "Examples:  12/15/03 121503 12/15/2003 12152003"})
    text->addWidget(new QLabel(line, this));
  Command1 = new QPushButton("OK", this);
  auto* row = new QHBoxLayout;
  row->addWidget(icon, 0, Qt::AlignTop);
  row->addLayout(text);
  auto* top = new QVBoxLayout(this);
  top->addLayout(row);
  top->addWidget(Command1, 0, Qt::AlignHCenter);
  controlhost::BoldButtonsWhileFocused(this);
  connect(Command1, &QPushButton::clicked, this, [this] { accept(); });
}

}  // namespace Tamsin6
