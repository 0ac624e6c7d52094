#pragma once
// frmAddressDetails ("Edit Address Information"): the address lines and a
// box each for city, state, postal code and country, limited to the lengths
// the address accepts. "OK" writes what changed into the address; "Cancel"
// (or Escape) leaves the address as it was.
#include <QDialog>
#include <QString>
#include <memory>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace Pavimo60 {
class Address;
}

namespace Tamsin6 {

class frmAddressDetails : public QDialog {
  Q_OBJECT
 public:
  explicit frmAddressDetails(QWidget* owner = nullptr);

  // Fills the dialog from the address and shows it modally, owned by owner.
  static void ShowDetails(const std::shared_ptr<Pavimo60::Address>& address, QWidget* owner);
  void Fill(const std::shared_ptr<Pavimo60::Address>& address);

  QPlainTextEdit* txtAddress;
  QLineEdit* txtCity;
  QLineEdit* txtState;
  QLineEdit* txtPostalCode;
  QLineEdit* txtCountry;
  QPushButton* cmdOK;
  QPushButton* cmdCancel;

 private:
  void Save();
  std::shared_ptr<Pavimo60::Address> address_;
  QString filledLines_;  // the lines box as Fill wrote it
};

}  // namespace Tamsin6
