#pragma once
// Estimate and Estimates: one QuickBooks estimate (a quote to a customer:
// header, addresses, item lines that may carry a markup, linked
// transactions, custom fields) and its collection, a schema with its hooks
// on the sales-document layer of the record engine.
//
// A loaded estimate refuses changes on sessions older than qbXML 3.0
// (0x800403EA, Source "Estimate"); the e-mail flag, Other and the non-US tax
// totals are changed without that refusal, the template without any check.
// The ship-to address exists from qbXML 7.0 (its getter refuses older
// sessions). A new estimate is active. Totals follow every line change:
// Total is the lines' subtotal plus the sales tax.
//
// The collection has linked transactions (asked for from qbXML 3.0), no
// Void and no GetMultiple, and no entity filter on its date queries; a Clean
// member whose lines changed goes as a Mod.
#include <cstdint>
#include <memory>
#include <string>

#include "Pavimo60/records/Address.h"
#include "Pavimo60/records/TxnCollection.h"
#include "Pavimo60/sales/SalesDocument.h"
#include "platform/runtime/Event.h"

namespace Pavimo60 {

// ShipAddress is the ship-to address as the engine reads and writes it; the
// public ShipTo gates it by version.
#define PV_ESTIMATE_FIELDS(X)                                                  \
  PV_SALES_HEADER_FIELDS(X, FromV3)                                            \
  X(Template, "TemplateRef", Ref, None, voListTemplates)                       \
  X(ShipAddress, "ShipAddress", Aggregate, None, Pavimo60::Address)            \
  X(IsActive, "IsActive", Bool, FromV3, 0)                                     \
  X(PONumber, "PONumber", Text, FromV3, 0)                                     \
  X(Terms, "TermsRef", Ref, None, voListTerms)                                 \
  X(Total, "TotalAmount", Currency, None, 0)                                   \
  X(TotalAmountInHomeCurrency, "TotalAmountInHomeCurrency", Currency, None, 0) \
  PV_TXN_TAX_TOTALS(X)

class Estimate : public SalesDocument {
  PV_RECORD_FIELDS(PV_ESTIMATE_FIELDS)

 public:
  static const schema::RecordSchema kSchema;
  static std::shared_ptr<Estimate> Create();
  Estimate();
  ~Estimate() override;

  // The ship-to address; 0x800403ED on sessions older than qbXML 7.0.
  Address& ShipTo() const;

  // Lets. The resolving ones raise with Source "Pavimo:Estimate".
  // The customer brings its terms, tax settings and both addresses.
  void SetCustomer(const std::string& name) override;
  // Resolved terms set the due date from the transaction date.
  void SetTerms(const std::string& name);
  // No check and no state change.
  void SetTemplate(const std::string& name);

 protected:
  void OnLineEvent(voEnumEventTypes id, std::string& param) override;
  void RecalcTotals() override;

 private:
  static const schema::Rule kRules[];
};

class Estimates : public TxnCollectionOf<Estimates, Estimate> {
 public:
  static const schema::TxnProfile kProfile;

  // Master only (0x800403FD). The customer first, so what it brings (terms,
  // tax settings, addresses) is in place; then only the values given, so an
  // Add that names only a customer keeps the customer's addresses.
  std::shared_ptr<Estimate> Add(const std::string& Customer = {}, const std::string& RefNumber = {},
                                platform::OleDate TxnDate = {}, const std::string& BillAddressLine1 = {},
                                const std::string& BillAddressLine2 = {}, const std::string& BillAddressLine3 = {},
                                const std::string& BillAddressCity = {}, const std::string& BillAddressState = {},
                                const std::string& BillAddressPostalCode = {},
                                const std::string& BillAddressCountry = {}, const std::string& Class = {},
                                const std::string& CustomerMessage = {}, platform::OleDate DueDate = {},
                                const std::string& FOB = {}, bool IsToBePrinted = false, const std::string& Memo = {},
                                const std::string& PONumber = {}, const std::string& SalesRep = {});
};

}  // namespace Pavimo60
