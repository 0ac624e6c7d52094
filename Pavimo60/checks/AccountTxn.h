#pragma once
// AccountTxn: the layer the check and the card transactions (charge and
// credit) share between the transaction header and their own types: an
// account paying a payee, item and expense lines whose sum is the amount,
// the lets of TxnDate and RefNumber under the type's change rule, the
// header's sales-tax code the item lines share, and the application's
// custom fields.
#include <cstdint>
#include <memory>
#include <string>

#include "Pavimo60/company/DataExtensions.h"
#include "Pavimo60/purchases/txnExpenseLine.h"
#include "Pavimo60/records/RecordSchema.h"
#include "Pavimo60/catalogue/RecordTypeCatalogue.h"
#include "Pavimo60/records/TxnRecord.h"
#include "Pavimo60/sales/txnItemLine.h"
#include "platform/runtime/Event.h"

// The header the check and the card transactions have, in their field
// lists, under the type's change rule `Rule` (the account, whose let is each
// type's own, stands in the type's list).
#define PV_ACCOUNT_TXN_FIELDS(X, Rule)                                      \
  X(PayeeEntity, "PayeeEntityRef", Ref, Rule, voListEntity)                 \
  X(Amount, "Amount", Currency, Rule, 0)                                    \
  X(Memo, "Memo", Text, Rule, 0)                                            \
  X(Address, "Address", Aggregate, None, Pavimo60::Address)                 \
  X(AmountIncludesVAT, "AmountIncludesVAT", Bool, Modify, 0)                \
  PV_TXN_TAX_TOTALS(X)                                                      \
  X(ExchangeRate, "ExchangeRate", Single, Rule, 0)                          \
  X(CurrencyRef, "CurrencyRef", Ref, None, voListCurrencies)                \
  X(AmountInHomeCurrency, "AmountInHomeCurrency", Currency, None, 0)

namespace Pavimo60 {

class AccountTxn : public TxnRecord {
 public:
  ~AccountTxn() override;

  // Declared for callers that listen; none of these types raises it.
  platform::Event<std::int32_t, std::string> Warning;

  // The lines; one read without them reads them first through its master
  // collection (its header, unsaved edits and state stay).
  txnItemLines& ItemLines();
  txnExpenseLines& ExpenseLines();

  // Under the type's change rule.
  void SetTxnDate(platform::OleDate d);
  void SetRefNumber(const std::string& v);

  // The application's custom fields (owner type the record's).
  std::shared_ptr<DataExtensions> ApplicationFields() { return AppFieldValues(); }

 protected:
  // The shared fields in the type's own table.
  struct Fields {
    const schema::Field* amount;
    const schema::Field* address;
  };
  template <class T>
  static const Fields& FieldsOf() {
    static const Fields f{&F(T::F_Amount), &F(T::F_Address)};
    return f;
  }
  // The type's constructor then marks its printed address as no list
  // entry's (its members exist only then).
  AccountTxn(const schema::RecordSchema& schema, const Fields& fields, schema::Setter rule,
             CollectionSlot collection);

  // The header's sales-tax code `field` under the rule: a name that does not
  // resolve raises 0x800407DF and keeps the old code; the item lines share
  // the reference (each re-derives its own) and Amount follows.
  void LetSalesTaxCode(const schema::Field& field, const std::string& name);
  // Hands the header's tax-code reference to the item lines (the type's
  // constructor, once its reference exists).
  void ShareHeaderTaxCode(std::shared_ptr<pvListObjectRef> code);
  // After a read: the printed address is as QuickBooks sent it.
  static void AfterReadAddress(Record& r);

  void OnLineEvent(voEnumEventTypes id, std::string& param) override;
  void RecalcAmount();

  std::shared_ptr<txnItemLines> items_;
  std::shared_ptr<txnExpenseLines> expenses_;

 private:
  const Fields* fields_;
  schema::Setter rule_;
  CollectionSlot collection_;
};

}  // namespace Pavimo60
