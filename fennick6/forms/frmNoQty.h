#pragma once
// "Warning": an inventory item cannot be sold in the quantity wanted. Shows
// the quantity on hand, on other sales orders and available, each as
// FormatQuantity writes it; the caller decides when it applies.
#include <string>

#include <QDialog>

class QLabel;

namespace Pavimo60 {
class ItemInventory;
}

namespace Fennick6 {

class frmNoQty : public QDialog {
  Q_OBJECT
 public:
  explicit frmNoQty(QWidget* parent = nullptr);
  // The item's name and quantities; shown modally, owned by the main form.
  // Below qbXML 2.0 the quantity on sales orders raises before the window
  // shows.
  void ShowQtyWarning(const Pavimo60::ItemInventory& item);
  void ShowQtyWarning(const std::string& name, float quantityOnHand, float quantityOnSalesOrder);

  QLabel* Label1(int i) const { return label1_[i]; }
  QLabel* Label2(int i) const { return label2_[i]; }

 private:
  QLabel* label1_[5];
  QLabel* label2_[3];
};

}  // namespace Fennick6
