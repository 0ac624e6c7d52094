#pragma once
// txnItemLine: the item line of every sales and purchase transaction, and
// txnItemLines, its collection. A line names an item, a quantity, a rate
// (Cost) and an amount; what it copies from its item, how its amount is
// computed and which elements it writes depend on its owner type (the
// transaction it belongs to). A group line holds its member lines in
// GroupLines. Lines report to their header through the header's event sink.
//
// Element lists by owner family (sales, purchase, purchase order,
// estimate) stand in the line's schema; the shared line collection
// (TxnLines) gives the owner, sink, change check and group lock, and
// txnItemLines adds the totals.
#include <cstdint>
#include <memory>
#include <string>

#include "Pavimo60/records/RecordSchema.h"
#include "Pavimo60/records/TxnLines.h"
#include "platform/runtime/Currency.h"
#include "platform/runtime/Event.h"
#include "platform/runtime/OleDate.h"

namespace Pavimo60 {

class ItemInventory;
class pvItem;

#define PV_TXNITEMLINE_FIELDS(X)                                         \
  X(Item, "ItemRef", Ref, None, voListItems)                             \
  X(Description, "Desc", Text, None, 0)                                  \
  X(Quantity, "Quantity", Single, None, 0)                               \
  X(Cost, "Rate", Single, None, 0)                                       \
  X(Amount, "Amount", Currency, None, 0)                                 \
  X(PrintItemsInGroup, "IsPrintItemsInGroup", Bool, None, 0)             \
  X(ServiceDate, "ServiceDate", Date, None, 0)                           \
  X(ReceivedQuantity, "ReceivedQuantity", Single, None, 0)               \
  X(Invoiced, "Invoiced", Currency, None, 0)                             \
  X(ManuallyClosed, "IsManuallyClosed", Bool, None, 0)                   \
  X(Class, "ClassRef", Ref, None, voListClasses)                         \
  X(Customer, "CustomerRef", Ref, None, voListCustomers)                 \
  X(SalesTaxCode, "SalesTaxCodeRef", Ref, None, voListSalesTaxCodes)     \
  X(TaxCode, "TaxCodeRef", Ref, None, voListTaxCodes)                    \
  X(OverrideAccount, "OverrideItemAccountRef", Ref, None, voListAccounts) \
  X(UnitOfMeasure, "UnitOfMeasure", Text, None, 0)                       \
  X(Other1, "Other1", Text, None, 0)                                     \
  X(Other2, "Other2", Text, None, 0)                                     \
  X(BillableStatus, "BillableStatus", Enum, None, voeBillableStatus)     \
  X(GroupLines, "", Lines, None, 0)

class txnItemLines;

// The cells of a line in a grid of text cells.
enum voEnumFldTxn : std::int32_t {
  voFldTxnItem = 1,
  voFldTxnQuantity = 2,
  voFldTxnDescription = 3,
  voFldTxnCost = 4,
  voFldTxnServiceDate = 5,
  voFldTxnClass = 6,
  voFldTxnAmount = 7,
  voFldTxnTax = 8,
  voFldTxnMarkup = 9,
  voFldTxnCustomer = 10,
};

class txnItemLine : public TxnLine {
  PV_RECORD_FIELDS(PV_TXNITEMLINE_FIELDS)

 public:
  static const schema::RecordSchema kSchema;       // a plain line
  static const schema::RecordSchema kGroupSchema;  // a group line (its members in GroupLines)
  static const schema::LinesSpec kLinesSpec;
  static std::shared_ptr<txnItemLine> Create();
  txnItemLine();
  ~txnItemLine() override;

  // The line's own word of a shortage (the header hears it through its
  // sink as well): a sales line of an inventory item asks for more than is
  // on hand and not on sales orders (qbXML above 2.0).
  platform::Event<std::shared_ptr<ItemInventory>> InsuficientQuantity;

  // The lets (each a line that is not New makes Dirty). Errors raise with
  // Source "Pavimo:txnItemLine" and leave what was stored before them.
  void SetItem(const std::string& name);
  void SetDescription(const std::string& v);
  void SetQuantity(float q);
  void SetCost(float x);
  void SetAmount(platform::Currency v);
  void SetCostIsPercent(bool v);
  void SetClass(const std::string& name);
  void SetUnitOfMeasure(const std::string& v);
  void SetCustomer(const std::string& name);
  void SetServiceDate(platform::OleDate d);
  void SetSalesTaxCode(const std::string& name);
  void SetTaxCode(const std::string& name);
  void SetOverrideAccount(const std::string& name);
  void SetOther1(const std::string& v);
  void SetOther2(const std::string& v);
  void SetBillableStatus(std::int32_t v);
  void SetMarkup(float v);
  void SetMarkupIsPercent(bool v);
  void SetInvoiced(platform::Currency v);
  void SetIsManuallyClosed(platform::Currency v);
  void SetLinkedTxnId(const std::string& v);
  void SetLinkedTxnLineId(const std::string& v);

  bool CostIsPercent() const { return costIsPercent_; }
  bool QuantitySet() const { return quantitySet_; }
  bool AmountSet() const { return amountSet_; }
  bool IsTaxable() const;
  float Markup() const { return markup_; }
  bool MarkupIsPercent() const { return markupIsPercent_; }
  // -1 when closed, else 0.
  platform::Currency IsManuallyClosed() const;
  const std::string& LinkedTxnId() const { return linkedTxnId_; }
  const std::string& LinkedTxnLineId() const { return linkedTxnLineId_; }
  const std::string& TxnLineId() const { return TxnLineID(); }
  // The group line flag (also set on a group's member lines).
  bool IsGroup() const { return isGroup_; }
  bool IsGroupMemberLine() const;
  // The item the line names, resolved; none when it does not resolve.
  std::shared_ptr<pvItem> ItemObject() const;
  // The item's type, 99 (none) when it does not resolve.
  qbEnumItemType ItemType() const;
  txnItemLines& Members() const;

  // Grid editing: whether a cell may be edited, its text, and an edited text
  // applied through the lets above (their errors pass out unchanged). The
  // update answers false, doing nothing, for the text the cell already shows;
  // a cost ending in "%" loses the "%" in the caller's text.
  bool FieldCanBeUpdated(std::int32_t fld) const;
  std::string FieldDisplayString(std::int32_t fld) const;
  bool FieldUpdate(std::int32_t fld, std::string& data);

  // Library only.
  void SetOwnerType(std::int32_t type) override;
  void SetHeaderTaxCode(std::shared_ptr<pvListObjectRef> ref) override;
  void SetIsGroup(bool v);
  void SetBuildingGroup(bool v) { buildingGroup_ = v; }
  void SetGroupUnitQuantity(float v) { groupUnitQuantity_ = v; }
  float GroupUnitQuantity() const { return groupUnitQuantity_; }
  void ScaleToGroupQuantity(float q) { m_Quantity = groupUnitQuantity_ * q; }
  // Stores a computed amount: no check, no event.
  void StoreAmount(platform::Currency v) { m_Amount = v; }
  bool ValidateLine();
  // True on a purchase owner, false on a sales one; raises for any other.
  bool IsPurchaseOwner() const;

 private:
  // "#,###,###.#####" without a trailing ".": 3 gives "3", 1234.5 "1,234.5".
  static std::string FormatQuantity(float q);
  void RecalcAmount();
  // A group line hears its members through a sink of its own, which its
  // member collection hands to each member.
  void ListenToMembers();
  // The steps of SetItem: a group item, any other, and the two kinds whose
  // values need more than a few lines.
  void TakeGroupItem(const std::shared_ptr<pvListObjectRef>& ref, pvItem& item, bool purchase);
  void TakeItem(const std::shared_ptr<pvListObjectRef>& ref, pvItem& item, bool purchase, pvEventSink* sink);
  void TakePricedItem(const std::shared_ptr<pvListObjectRef>& ref, pvItem& item, qbEnumItemType type, bool purchase);
  void TakeSalesTaxItem(pvItem& item, qbEnumItemType type, pvEventSink* sink);
  void CheckQuantityOnHand();
  void ResolveSalesTaxCode();
  bool QueryItemTaxCode(const std::string& name);
  void RequireOwner(std::initializer_list<int> owners) const;
  [[noreturn]] void RaiseError(ErrNum number, const char* message) const;
  static bool ReadHook(Record& r, pugi::xml_node child);
  static void AfterRead(Record& r);

  bool costIsPercent_ = false;
  bool quantitySet_ = false;
  bool amountSet_ = false;
  mutable bool isTaxable_ = false;
  mutable bool taxabilityPending_ = false;
  bool isGroup_ = false;
  bool buildingGroup_ = false;
  float groupUnitQuantity_ = 0;
  float markup_ = 0;
  bool markupIsPercent_ = false;
  std::string linkedTxnId_;
  std::string linkedTxnLineId_;
  std::shared_ptr<pvEventSink> memberSink_;
  platform::Connection memberConnection_;
  friend struct ItemLineBody;
};

class txnItemLines : public TxnLines {
 public:
  explicit txnItemLines(std::int32_t ownerType = 0);

  std::shared_ptr<txnItemLine> Item(std::size_t position) const;
  // The group lock and change rule, then a New line with the given values
  // through the line's lets (each only when given: Class, UnitOfMeasure,
  // Customer, Quantity, Item, ServiceDate, Description); a let that raises
  // leaves the line out. Before the line at BeforeIndex when not 0.
  std::shared_ptr<txnItemLine> Add(const std::string& Item = {}, float Quantity = 0,
                                   const std::string& Description = {}, const std::string& Class = {},
                                   const std::string& Customer = {}, const std::string& UnitOfMeasure = {},
                                   platform::OleDate ServiceDate = {}, std::size_t BeforeIndex = 0);
  // The line total; percentage, subtotal, discount, tax and group lines get
  // their amounts on the way.
  platform::Currency Total();
  // The taxable part found by the last Total.
  platform::Currency TaxableTotal() const { return taxableTotal_; }

 private:
  platform::Currency taxableTotal_;
};

}  // namespace Pavimo60
