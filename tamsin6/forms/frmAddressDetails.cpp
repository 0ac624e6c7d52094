/*
 * Edits one address in a modal dialog. ShowDetails builds the dialog, Fill copies the address into
 * the boxes and remembers the lines box as filled, and OK runs Save, which writes back only
 * differing fields. The dialog shares the address with its caller, so a change is seen there as
 * soon as Save makes it.
 */
#include "tamsin6/forms/frmAddressDetails.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "Pavimo60/records/Address.h"
#include "platform/controlhost/FormKit.h"

namespace Tamsin6 {

using controlhost::Q;
using controlhost::S;

frmAddressDetails::frmAddressDetails(QWidget* owner) : QDialog(owner) {
  setObjectName("frmAddressDetails");
  setWindowTitle("Edit Address Information");
  setFont(QFont("Tahoma", 8));
  auto* frame = new QGroupBox(this);
  auto* grid = new QGridLayout(frame);
  txtAddress = new QPlainTextEdit(frame);
  txtAddress->setTabChangesFocus(true);
  txtCity = new QLineEdit(frame);
  txtState = new QLineEdit(frame);
  txtPostalCode = new QLineEdit(frame);
  txtCountry = new QLineEdit(frame);
  // Qt cuts typed text at these limits: 40 characters typed into the city leave 31.
  txtCity->setMaxLength(31);
  txtState->setMaxLength(21);
  txtPostalCode->setMaxLength(13);
  txtCountry->setMaxLength(31);
  int row = 0;
  grid->addWidget(new QLabel("Address", frame), row++, 0, 1, 2);
  grid->addWidget(txtAddress, row++, 0, 1, 2);
  // `row` runs on from the two full-width rows above, so these four pairs take rows 2 to 5, label
  // left and box right.
  for (auto [label, box] : {std::pair{"City", txtCity}, std::pair{"State / Province", txtState},
                            std::pair{"Zip / Postal Code", txtPostalCode}, std::pair{"Country / Region", txtCountry}}) {
    grid->addWidget(new QLabel(label, frame), row, 0);
    grid->addWidget(box, row++, 1);
  }
  cmdOK = new QPushButton("OK", this);
  cmdCancel = new QPushButton("Cancel", this);
  cmdOK->setDefault(true);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(cmdOK);
  buttons->addWidget(cmdCancel);
  buttons->addStretch();
  auto* top = new QHBoxLayout(this);
  top->addWidget(frame);
  top->addLayout(buttons);
  controlhost::BoldButtonsWhileFocused(this);
  connect(cmdOK, &QPushButton::clicked, this, [this] {
    // Save comes first: if a setter throws, accept is not reached and the dialog does not close as
    // if all had been written.
    controlhost::Guarded(this, [&] {
      Save();
      accept();
    });
  });
  // Escape answers Cancel (QDialog's reject).
  connect(cmdCancel, &QPushButton::clicked, this, [this] { reject(); });
}

// Needs a real address, since it is read at once. Line1 is always the first row, even when empty,
// while empty Line2 to Line4 are left out. Line5 is neither shown here nor written by Save.
void frmAddressDetails::Fill(const std::shared_ptr<Pavimo60::Address>& address) {
  address_ = address;
  std::string lines = address->Line1();
  for (const std::string& l : {address->Line2(), address->Line3(), address->Line4()})
    if (!l.empty()) lines += "\r\n" + l;
  txtAddress->setPlainText(controlhost::Lines(lines));
  // Read back from the box instead of kept from `lines`, because the editor has its own line ends
  // and Save compares against this same form.
  filledLines_ = txtAddress->toPlainText();
  txtCity->setText(Q(address->City()));
  txtState->setText(Q(address->State()));
  txtPostalCode->setText(Q(address->PostalCode()));
  txtCountry->setText(Q(address->Country()));
}

// Returns at once for a dialog that was never filled. City, state, postal code and country are
// compared one by one, the address lines as a block first.
void frmAddressDetails::Save() {
  if (!address_) return;
  Pavimo60::Address& a = *address_;
  // Only what changed is written, so an address the user did not touch
  // stays as it was (and Line4 is not asked for when unchanged).
  auto put = [](const std::string& now, const QString& typed, auto set) {
    std::string t = S(typed);
    if (t != now) set(std::move(t));
  };
  put(a.City(), txtCity->text(), [&](std::string v) { a.SetCity(std::move(v)); });
  put(a.State(), txtState->text(), [&](std::string v) { a.SetState(std::move(v)); });
  put(a.PostalCode(), txtPostalCode->text(), [&](std::string v) { a.SetPostalCode(std::move(v)); });
  put(a.Country(), txtCountry->text(), [&](std::string v) { a.SetCountry(std::move(v)); });
  // The lines box skips empty address lines, so its lines stand for Line1
  // to Line4 only once the user has rewritten them: left as filled, they are
  // not written (an empty Line2 would otherwise take Line3's text).
  if (txtAddress->toPlainText() == filledLines_) return;
  // After an edit the rows are numbered afresh. With Line1 "Acme", Line3 "Suite 5" and Line4
  // "Floor 2" the box holds three rows; once edited, they go to Line1 to Line3, and Line4 is
  // emptied because `line(3)` finds no row.
  QStringList lines = txtAddress->toPlainText().split(QChar('\n'));
  auto line = [&](int i) { return i < lines.size() ? lines[i] : QString(); };
  put(a.Line1(), line(0), [&](std::string v) { a.SetLine1(std::move(v)); });
  put(a.Line2(), line(1), [&](std::string v) { a.SetLine2(std::move(v)); });
  put(a.Line3(), line(2), [&](std::string v) { a.SetLine3(std::move(v)); });
  put(a.Line4(), line(3), [&](std::string v) { a.SetLine4(std::move(v)); });
}

void frmAddressDetails::ShowDetails(const std::shared_ptr<Pavimo60::Address>& address, QWidget* owner) {
  // exec returns only when the dialog is closed, so the local dialog outlives its use, and the
  // caller finds any change already in the address.
  frmAddressDetails dialog(owner);
  dialog.Fill(address);
  dialog.exec();
}

}  // namespace Tamsin6
