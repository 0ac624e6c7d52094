#pragma once
// SalesReceipt and SalesReceipts: one QuickBooks sales receipt (a sale paid
// on the spot: header, addresses, item lines, custom fields) and its
// collection, a schema with its hooks on the transaction extension of the
// record engine.
//
// A loaded receipt refuses every rule setter on every version (0x800403EA)
// and has no Mod body; its state is its own (addresses and lines do not
// make it Dirty). It has no links, terms or receivables account; the
// customer brings its sales-tax code and tax item on every edition and its
// addresses. A new receipt takes nothing from the company's preferences.
#include <cstdint>
#include <memory>
#include <string>

#include "Pavimo60/records/Address.h"
#include "Pavimo60/records/TxnCollection.h"
#include "Pavimo60/sales/SalesDocument.h"
#include "platform/runtime/Event.h"

namespace Pavimo60 {

class pvItemTax;

#define PV_SALESRECEIPT_FIELDS(X)                                                \
  PV_SALES_HEADER_FIELDS(X, InsertOnly)                                          \
  X(Template, "TemplateRef", Ref, InsertOnly, voListTemplates)                   \
  X(ShipTo, "ShipAddress", Aggregate, None, Pavimo60::Address)                   \
  X(IsPending, "IsPending", Bool, InsertOnly, 0)                                 \
  X(CheckNumber, "CheckNumber", Text, InsertOnly, 0)                             \
  X(PaymentMethod, "PaymentMethodRef", Ref, InsertOnly, voListPaymentMethods)    \
  X(ShipDate, "ShipDate", Date, InsertOnly, 0)                                   \
  X(ShipMethod, "ShipMethodRef", Ref, InsertOnly, voListShipMethods)             \
  X(Total, "TotalAmount", Currency, None, 0)                                     \
  X(AmountIncludesVAT, "AmountIncludesVAT", Bool, Modify, 0)                     \
  X(DepositToAccount, "DepositToAccountRef", Ref, None, voListAccounts)          \
  PV_TXN_TAX_TOTALS(X)

class SalesReceipt : public SalesDocument {
  PV_RECORD_FIELDS(PV_SALESRECEIPT_FIELDS)

 public:
  static const schema::RecordSchema kSchema;
  static std::shared_ptr<SalesReceipt> Create();
  SalesReceipt();
  ~SalesReceipt() override;

  // Lets. The rule refuses a change of a loaded receipt on every version;
  // the resolving lets raise with Source "Pavimo:SalesReceipt".
  void SetCustomer(const std::string& name) override;
  // No check and no state change: the account may change on any receipt.
  void SetDepositToAccount(const std::string& name);

  // Commits only the application fields (the QuickBooks fields are the
  // caller's to commit); the number of errors of that commit.
  std::int32_t SaveDataExtensions(const std::string& ListOrTxnId) override;

  // A new receipt takes today's date only.
  void ApplyAddDefaults() override { TxnRecord::ApplyAddDefaults(); }

 private:
  static bool ReadHook(Record& r, pugi::xml_node child);
  static void AfterRead(Record& r);
  static void CheckLines(Record& r);
  static const schema::Rule kRules[];
};

class SalesReceipts : public TxnCollectionOf<SalesReceipts, SalesReceipt> {
 public:
  static const schema::TxnProfile kProfile;

  // Master only (0x800403FD). Only the values given are set; the customer
  // first, so its tax settings and addresses are in place before the
  // explicit values, which then go in the order the receipt's Add body
  // takes them (the check, deposit account and payment method before the
  // reference number and date).
  std::shared_ptr<SalesReceipt> Add(
      const std::string& Customer = {}, const std::string& CheckNumber = {}, const std::string& RefNumber = {},
      platform::OleDate TxnDate = {}, const std::string& DepositToAccount = {},
      const std::string& PaymentMethod = {}, const std::string& BillAddressLine1 = {},
      const std::string& BillAddressLine2 = {}, const std::string& BillAddressLine3 = {},
      const std::string& BillAddressCity = {}, const std::string& BillAddressState = {},
      const std::string& BillAddressPostalCode = {}, const std::string& BillAddressCountry = {},
      const std::string& ShipAddressLine1 = {}, const std::string& ShipAddressLine2 = {},
      const std::string& ShipAddressLine3 = {}, const std::string& ShipAddressCity = {},
      const std::string& ShipAddressState = {}, const std::string& ShipAddressPostalCode = {},
      const std::string& ShipAddressCountry = {}, const std::string& Class = {},
      const std::string& CustomerMessage = {}, platform::OleDate DueDate = {}, const std::string& FOB = {},
      bool IsPending = false, bool IsToBePrinted = false, const std::string& Memo = {},
      const std::string& SalesRep = {}, platform::OleDate ShipDate = {}, const std::string& ShipMethod = {});
};

}  // namespace Pavimo60
