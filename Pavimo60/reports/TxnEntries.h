#pragma once
// TxnEntries: the TxnIDs of every transaction of one type, as strings,
// without building transaction objects; the loader lists a table's
// transactions with it before fetching them by ID. Bills, invoices, purchase
// orders and time tracking can be listed. A refused query keeps its status
// in StatusCode and StatusMessage rather than passing for an empty list.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Pavimo60/reports/ListEntries.h"

namespace Pavimo60 {

class TxnEntries : public platform::Dispatchable {
 public:
  static std::shared_ptr<TxnEntries> Create();

  std::int32_t TxnType() const { return txnType_; }
  // Only qbTxnBill, qbTxnInvoice, qbTxnPurchaseOrder and qbTxnTimeTracking;
  // any other raises 0x80040B5E and the old type stays.
  void SetTxnType(std::int32_t v);
  std::vector<std::int32_t> Fields() const { return fields_; }
  void SetFields(std::vector<std::int32_t> v) { fields_ = std::move(v); }
  std::int32_t Count() const { return count_; }
  FieldValueTable FieldValueStrings() const { return values_; }
  const FieldValueTable& Values() const { return values_; }
  std::int32_t StatusCode() const { return statusCode_; }
  const std::string& StatusMessage() const { return statusMessage_; }

  // Every transaction of TxnType; MaxReturned 0 for no limit. Always 0.
  std::int32_t GetAll(std::int32_t MaxReturned = 0);

  // The element of a field code: only voFldTxnId has one.
  static std::string FieldTag(std::int32_t code);
  void ParseQueryRs(std::string_view response);

  platform::Variant Invoke(std::string_view member, const platform::DispatchArgs& args) override;

 private:
  TxnEntries() = default;
  std::string TxnTag() const;

  std::int32_t txnType_ = 0;
  std::vector<std::int32_t> fields_{voFldTxnId};
  std::int32_t count_ = 0;
  FieldValueTable values_;
  std::int32_t statusCode_ = 0;
  std::string statusMessage_;
};

}  // namespace Pavimo60
