#pragma once
// AppliedPayment: the layer the payments applied to other transactions share
// (a customer's payment received, a payment of vendor bills) between the
// transaction header and their own type. It holds the applied-to lines, the
// date and number lets and the lets that look a name up first, all under the
// type's change rule, the application's custom fields as the only ones a
// commit saves, and the family's header (the field group below), schema and
// profile. QuickBooks has no Mod for either payment.
#include <cstdint>
#include <memory>
#include <string>

#include "Pavimo60/company/DataExtensions.h"
#include "Pavimo60/payments/txnAppliedTo.h"
#include "Pavimo60/records/RecordSchema.h"
#include "Pavimo60/records/TxnCollection.h"
#include "Pavimo60/records/TxnRecord.h"
#include "Pavimo60/sales/txnSalesBodies.h"
#include "Pavimo60/session/PavimoErrors.h"

// The header every applied payment has, in its field list: the memo and the
// exchange rate under the type's change rule `Rule`, and the currency.
#define PV_PAYMENT_HEADER_FIELDS(X, Rule)  \
  X(Memo, "Memo", Text, Rule, 0)           \
  X(ExchangeRate, "ExchangeRate", Single, Rule, 0) \
  X(CurrencyRef, "CurrencyRef", Ref, None, voListCurrencies)

// The exchange rate in an Add body of type T, when the document is in
// another currency.
#define PV_PAYMENT_RATE(T)                                                                          \
  {.field = &F(T::F_ExchangeRate), .when = ::Pavimo60::schema::When::Hook,               \
   .write = &::Pavimo60::salesbodies::WriteExchangeRate<T>,                                        \
   .whenHook = &::Pavimo60::salesbodies::Exchanged<T>}

namespace Pavimo60 {

// The profile an applied payment's collection starts from: no linked
// transactions (nor on a re-read), no Void, no entity filter on date queries,
// nothing sent for a loaded payment and no MaxReturned on name queries;
// `adjust` sets what the type does otherwise.
template <class T, class Adjust>
constexpr schema::TxnProfile PaymentProfile(const char* className, const char* row, Adjust adjust) {
  return schema::ProfileOf<T>(className, row, [&](schema::TxnProfile& p) {
    p.linkedTxns = false;
    p.voidable = false;
    p.entityOnDateQueries = false;
    p.cleanSends = schema::CleanSends::Nothing;
    p.reReadLinks = false;
    p.maxOnNameQueries = false;
    adjust(p);
  });
}

// The schema an applied payment starts from: a Mod refused, no echo, the
// read limited to the type's read list, a payment read known by its TxnID,
// the type's fields and its Create; `adjust` gives the read list, the Add
// body, the rules and what the type does otherwise.
template <class T, class Adjust>
schema::RecordSchema PaymentSchema(const char* className, voEnumListObjectType objectType, Adjust adjust);

class AppliedPayment : public TxnRecord {
 public:
  ~AppliedPayment() override;

  txnAppliedTos& AppliedToTxns() const { return *applied_; }
  // Nothing assigns it.
  std::int32_t TxnState() const { return 0; }

  // Under the type's change rule.
  void SetTxnDate(platform::OleDate d);
  void SetRefNumber(const std::string& v);

  // The application's custom fields (owner type the record's, the
  // registered GUID); a commit saves only these.
  std::shared_ptr<DataExtensions> ApplicationFields() { return AppFieldValues(); }

 protected:
  AppliedPayment(const schema::RecordSchema& schema, schema::Setter rule);

  // The let of a reference under the rule, the name looked up first: one
  // that resolves to nothing raises `error` (Source "Pavimo:" and the
  // class), the empty name changes nothing.
  void LetLookedUp(const schema::Field& field, const std::string& name, ErrNum error, const char* message);

 private:
  schema::Setter rule_;
  std::shared_ptr<txnAppliedTos> applied_;
};

template <class T, class Adjust>
schema::RecordSchema PaymentSchema(const char* className, voEnumListObjectType objectType, Adjust adjust) {
  return TxnSchema<T>(className, objectType, [&](schema::RecordSchema& s) {
    s.mod = TxnRecord::kNoMod;
    s.afterRead = &TxnRecord::KeyByTxnId;
    s.readOwnFields = false;
    adjust(s);
  });
}

}  // namespace Pavimo60
