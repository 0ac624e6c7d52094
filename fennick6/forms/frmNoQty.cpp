/*
 * Shows an item's stock figures in a fixed grid of labels, as a modal warning. The overload that
 * takes an item reads its figures and hands them to the one that takes numbers, which formats
 * them, works out the quantity available and shows the window.
 */
#include "fennick6/forms/frmNoQty.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "Pavimo60/items/ItemInventory.h"
#include "fennick6/forms/uxForms.h"
#include "fennick6/uxGlobals.h"
#include "platform/controlhost/FormKit.h"
#include "platform/runtime/Currency.h"

namespace Fennick6 {

frmNoQty::frmNoQty(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Warning");
  auto* grid = new QGridLayout(this);
  label1_[0] = new QLabel("You don't have sufficient quantity available to sell the item:", this);
  label1_[1] = new QLabel(this);
  label1_[2] = new QLabel("Quantity on hand", this);
  label1_[3] = new QLabel("Quantity on other Sales Orders", this);
  label1_[4] = new QLabel("Quantity available", this);
  for (auto*& l : label2_) {
    l = new QLabel(this);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  }
  grid->addWidget(label1_[0], 0, 0, 1, 2);
  grid->addWidget(label1_[1], 1, 0, 1, 2);
  grid->addWidget(label1_[2], 2, 0);
  grid->addWidget(label2_[0], 2, 1);
  grid->addWidget(label1_[3], 3, 0);
  grid->addWidget(label2_[1], 3, 1);
  auto* line = new QFrame(this);
  line->setFrameShape(QFrame::HLine);
  grid->addWidget(line, 4, 0, 1, 2);
  grid->addWidget(label1_[4], 5, 0);
  grid->addWidget(label2_[2], 5, 1);
  auto* ok = new QPushButton("Ok", this);
  ok->setDefault(true);
  grid->addWidget(ok, 6, 1);
  connect(ok, &QPushButton::clicked, this, [this] { accept(); });
}

void frmNoQty::ShowQtyWarning(const Pavimo60::ItemInventory& item) {
  // Read into a local first: this call may raise, and no label has been changed at that point.
  float onSalesOrder = item.QuantityOnSalesOrder();
  ShowQtyWarning(item.Name(), item.QuantityOnHand(), onSalesOrder);
}

void frmNoQty::ShowQtyWarning(const std::string& name, float onHand, float onSalesOrder) {
  label1_[1]->setText(controlhost::Q(name));
  auto shown = [](double v) { return controlhost::Q(FormatQuantity(platform::Currency::FromDouble(v))); };
  label2_[0]->setText(shown(onHand));
  label2_[1]->setText(shown(onSalesOrder));
  // Available is on hand less other orders: 1234.5 and 7 give 1227.5. Both floats are widened
  // first, so the difference is not rounded to float; it is negative when the orders exceed the
  // stock.
  label2_[2]->setText(shown(double(onHand) - double(onSalesOrder)));
  ShowOwned(this, false);
}

}  // namespace Fennick6
