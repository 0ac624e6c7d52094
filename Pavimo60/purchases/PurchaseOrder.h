#pragma once
// PurchaseOrder and PurchaseOrders: one QuickBooks purchase order (a
// non-posting order to a vendor: the vendor and its address, where the goods
// go, terms and dates, item lines, the transactions linked to it, custom
// fields) and its collection, a schema with its hooks on the transaction
// extension of the record engine.
//
// A loaded purchase order refuses changes on qbXML 2.0 and older
// (0x800403EA); the close flag, the e-mail flag, Other1 and Other2, the VAT
// flag and the non-US tax totals change without that refusal. The vendor
// brings its terms (and so the due date) and its address; the ship-to entity
// its ship-to address (a customer) or its address (a vendor or other name).
// A new purchase order ships to the company's own address.
#include <cstdint>
#include <memory>
#include <string>

#include "Pavimo60/records/Address.h"
#include "Pavimo60/records/TxnCollection.h"
#include "Pavimo60/records/TxnRecord.h"
#include "Pavimo60/sales/txnItemLine.h"
#include "platform/runtime/Event.h"

namespace Pavimo60 {

#define PV_PURCHASEORDER_FIELDS(X)                                              \
  X(Vendor, "VendorRef", Ref, None, voListVendors)                              \
  X(Class, "ClassRef", Ref, AboveV2, voListClasses)                             \
  X(ShipToEntity, "ShipToEntityRef", Ref, None, voListEntity)                   \
  X(Template, "TemplateRef", Ref, AboveV2, voListTemplates)                     \
  X(VendorAddress, "VendorAddress", Aggregate, None, Pavimo60::Address)         \
  X(ShipTo, "ShipAddress", Aggregate, None, Pavimo60::Address)                  \
  X(Terms, "TermsRef", Ref, None, voListTerms)                                  \
  X(DueDate, "DueDate", Date, AboveV2, 0)                                       \
  X(ExpectedDate, "ExpectedDate", Date, AboveV2, 0)                             \
  X(ShipMethod, "ShipMethodRef", Ref, AboveV2, voListShipMethods)               \
  X(FOB, "FOB", Text, AboveV2, 0)                                               \
  X(TotalAmount, "TotalAmount", Currency, None, 0)                              \
  X(Memo, "Memo", Text, AboveV2, 0)                                             \
  X(VendorMessage, "VendorMsg", Text, AboveV2, 0)                               \
  X(IsToBePrinted, "IsToBePrinted", Bool, AboveV2, 0)                           \
  X(IsToBeEmailed, "IsToBeEmailed", Bool, None, 0)                              \
  X(IsManuallyClosed, "IsManuallyClosed", Bool, None, 0)                        \
  X(IsFullyReceived, "IsFullyReceived", Bool, AboveV2, 0)                       \
  X(IsTaxIncluded, "IsTaxIncluded", Bool, AboveV2, 0)                           \
  X(SalesTaxCode, "SalesTaxCodeRef", Ref, None, voListSalesTaxCodes)            \
  X(Other1, "Other1", Text, None, 0)                                            \
  X(Other2, "Other2", Text, None, 0)                                            \
  PV_TXN_TAX_TOTALS(X)                                                          \
  X(AmountIncludesVAT, "AmountIncludesVAT", Bool, Modify, 0)

class PurchaseOrder : public TxnRecord {
  PV_RECORD_FIELDS(PV_PURCHASEORDER_FIELDS)

 public:
  static const schema::RecordSchema kSchema;
  static std::shared_ptr<PurchaseOrder> Create();
  PurchaseOrder();
  ~PurchaseOrder() override;

  // Declared for callers that listen; a purchase order never raises it.
  platform::Event<std::int32_t, std::string> Warning;

  // The lines; a purchase order read without them reads them first (its
  // header, unsaved edits and state stay as they are).
  txnItemLines& ItemLines();

  // Lets. The rule refuses a change of a loaded purchase order on qbXML 2.0
  // and older; the resolving lets raise with Source "Pavimo:PurchaseOrder".
  // The date does not move the due date.
  void SetTxnDate(platform::OleDate d);
  void SetRefNumber(const std::string& v);
  // An empty name or one that names no vendor raises 0x800407D3 and changes
  // nothing; a vendor brings its terms (when it has any) and its address.
  void SetVendor(const std::string& name);
  // Terms that resolve set the due date from the transaction date; an empty
  // name changes nothing; purchase orders without terms keep their due date.
  void SetTerms(const std::string& name);
  // The rule first (a loaded purchase order is Dirty even when the name is
  // then refused); an empty name clears the reference and keeps ShipTo.
  void SetShipToEntity(const std::string& name);
  void SetSalesTaxCode(const std::string& name);
  // Sent in a Mod only, and only after this let (every read forgets it).
  void SetIsManuallyClosed(bool v);
  bool IsManuallyClosedSet() const { return manuallyClosedSet_; }
  // From qbXML 6.0 (0x800403ED before).
  void SetIsToBeEmailed(bool v);
  void SetOther1(const std::string& v);
  void SetOther2(const std::string& v);
  // Nothing sets it.
  float ExchangeRate() const { return 0.0f; }

  // What a new purchase order starts with: today's date and the company's
  // address as where the goods go.
  void ApplyAddDefaults() override;

 protected:
  void OnLineEvent(voEnumEventTypes id, std::string& param) override;

 private:
  void ComputeDueDate();
  void RecalcTotals();
  static bool ReadHook(Record& r, pugi::xml_node child);
  static void AfterRead(Record& r);
  static void CheckOrder(Record& r);
  static const schema::Element kAdd[];
  static const schema::Element kMod[];
  static const schema::Element kRet[];
  static const schema::Rule kRules[];
  static const schema::Field* const kReadFields[];

  std::shared_ptr<txnItemLines> lines_;
  bool manuallyClosedSet_ = false;
};

class PurchaseOrders : public TxnCollectionOf<PurchaseOrders, PurchaseOrder> {
 public:
  static const schema::TxnProfile kProfile;

  // Master only (0x800403FD). The date first (a TxnDate of 0 becomes today,
  // in the caller's variable too), then the vendor (its terms, due date and
  // address) and the values in their order: a due date given replaces the
  // terms' one, terms given replace the vendor's. Each address is replaced
  // as a whole (all seven parts, the empty ones included) when one of its
  // parts is given, else left alone.
  std::shared_ptr<PurchaseOrder> Add(
      const std::string& Vendor = {}, const std::string& Class = {}, platform::OleDate* TxnDate = nullptr,
      const std::string& RefNumber = {}, const std::string& ShipToEntity = {}, const std::string& ShipMethod = {},
      platform::OleDate DueDate = {}, platform::OleDate ExpectedDate = {}, const std::string& VendorMessage = {},
      const std::string& Memo = {}, const std::string& Terms = {}, const std::string& FOB = {},
      bool IsToBePrinted = false, const std::string& VendorAddressLine1 = {},
      const std::string& VendorAddressLine2 = {}, const std::string& VendorAddressLine3 = {},
      const std::string& VendorAddressCity = {}, const std::string& VendorAddressState = {},
      const std::string& VendorAddressPostalCode = {}, const std::string& VendorAddressCountry = {},
      const std::string& ShippingAddressLine1 = {}, const std::string& ShippingAddressLine2 = {},
      const std::string& ShippingAddressLine3 = {}, const std::string& ShippingAddressCity = {},
      const std::string& ShippingAddressState = {}, const std::string& ShippingAddressPostalCode = {},
      const std::string& ShippingAddressCountry = {});

  // Numbering through the thread's second session; stays False at qbXML 2.1
  // and older. With it on, a new purchase order committed alone is added
  // through the numbering round, so QuickBooks gives its number.
  bool AutoGeneratePONumbers() const { return autoNumbers_; }
  void SetAutoGeneratePONumbers(bool v);

  platform::Variant Invoke(std::string_view member, const platform::DispatchArgs& args) override;
};

}  // namespace Pavimo60
