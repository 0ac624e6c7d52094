#pragma once
// pvItem: what transaction lines and the item collection need of any of the
// twelve item kinds. An item without separate sales and purchase parts gives
// the values of its single part on both sides.
#include <string>

#include "Pavimo60/session/pvListObject.h"

namespace Pavimo60 {

class pvItem : public virtual pvListObject {
 public:
  virtual qbEnumItemType ItemType() const = 0;
  virtual std::string SalesDescription() const = 0;
  virtual std::string PurchaseDescription() const = 0;
  virtual bool SalesCostIsPercent() const = 0;
  virtual bool PurchaseCostIsPercent() const = 0;
  // Prices and costs in double precision: qbXML carries five decimals.
  virtual double SalesCost() const = 0;
  virtual double PurchaseCost() const = 0;
  virtual std::string SalesTaxCode() const = 0;
  virtual bool HasSalesAndPurchase() const = 0;
  // True for a service, non-inventory or other-charge item without sales and
  // purchase parts whose account is an expense or other-expense account, and
  // for a group one of whose line items answers True.
  virtual bool ContainsExpenseAccount() const = 0;
  virtual void SetObjectState(voEnumObjectState state) = 0;

  // Library only: stores the new name as the item's Name. The item
  // collection's rename removes the item under its old key, calls this and
  // adds it again under the new one.
  virtual void SetName(const std::string& name) = 0;
};

}  // namespace Pavimo60
