#pragma once
// UndepositedFund and UndepositedFunds: the payments QuickBooks holds for
// deposit (a received payment, a sales receipt, or an invoice's payment
// line), read-only, and their collection, which only queries.
//
// GetAll reads them with one bare request; into the database it writes them
// and looks up nothing. Filled into members, it may also look up their
// sources (received payments, sales receipts, invoices, each one request
// for every fund of that type) for the payment method and the source's
// reference number. Two funds of one transaction (two payment lines of an
// invoice) are both kept, the second without a key, and each finds its
// source line by TxnID and TxnLineID; a fund of a type with no source to
// look up is left as read.
#include <cstdint>
#include <memory>
#include <string>

#include "Pavimo60/records/TxnCollection.h"
#include "Pavimo60/records/TxnRecord.h"
#include "platform/runtime/Currency.h"

namespace Pavimo60 {

#define PV_UNDEPOSITEDFUND_FIELDS(X)                  \
  X(TxnLineId, "TxnLineID", Text, None, 0)            \
  X(TxnType, "TxnType", Enum, None, voeTxnType)       \
  X(Customer, "CustomerRef", Ref, None, voListCustomers) \
  X(Amount, "Amount", Currency, None, 0)              \
  X(PaymentMethod, "", Text, None, 0)

class UndepositedFund : public TxnRecord {
  PV_RECORD_FIELDS(PV_UNDEPOSITEDFUND_FIELDS)

 public:
  static const schema::RecordSchema kSchema;
  static std::shared_ptr<UndepositedFund> Create();
  UndepositedFund();
  ~UndepositedFund() override;

  // Library only: the source's values.
  void SetRefNumber(const std::string& v);
  void SetPaymentMethod(const std::string& v) { m_PaymentMethod = v; }

 protected:
  void OnLineEvent(voEnumEventTypes, std::string&) override {}
};

class UndepositedFunds : public TxnCollectionOf<UndepositedFunds, UndepositedFund> {
 public:
  static const schema::TxnProfile kProfile;
  // Every fund; with a path written there (nothing looked up), else loaded,
  // and with IncludeTxns their sources looked up. Count afterwards.
  std::int32_t GetAll(bool IncludeTxns, const std::string& sMDBPath = {});

  platform::Variant Invoke(std::string_view member, const platform::DispatchArgs& args) override;

 private:
  void LoadSourceDetails();
};

}  // namespace Pavimo60
