#pragma once
// txnExpenseLine: a line of a purchase transaction that books an amount
// straight to an account (with a memo, a customer or job, a class, a
// billable status and, outside the US editions, tax codes), and
// txnExpenseLines, its collection on the shared transaction lines.
//
// The owners are bills, checks, vendor credits, credit-card charges and
// credits and item receipts; each gives its lines its owner type and (all
// but the item receipt) its event sink.
//
// The tax-code references exist only on some editions: on a US edition the
// TaxCode and SalesTaxCode getters give the empty text (the lets refuse
// there), and the writer leaves both out.
#include <cstdint>
#include <memory>
#include <string>

#include "Pavimo60/records/RecordSchema.h"
#include "Pavimo60/records/TxnLines.h"
#include "platform/runtime/Currency.h"

namespace Pavimo60 {

#define PV_TXNEXPENSELINE_FIELDS(X)                                  \
  X(Account, "AccountRef", Ref, None, voListAccounts)                \
  X(Amount, "Amount", Currency, None, 0)                             \
  X(Memo, "Memo", Text, None, 0)                                     \
  X(Customer, "CustomerRef", Ref, None, voListCustomers)             \
  X(Class, "ClassRef", Ref, None, voListClasses)                     \
  X(SalesTaxCode, "SalesTaxCodeRef", Ref, None, voListSalesTaxCodes) \
  X(BillableStatus, "BillableStatus", Enum, None, voeBillableStatus) \
  X(TaxCode, "TaxCodeRef", Ref, None, voListTaxCodes)

class txnExpenseLine : public TxnLine {
  PV_RECORD_FIELDS(PV_TXNEXPENSELINE_FIELDS)

 public:
  static const schema::RecordSchema kSchema;
  static const schema::LinesSpec kLinesSpec;
  static std::shared_ptr<txnExpenseLine> Create();
  txnExpenseLine();
  ~txnExpenseLine() override;

  // Every let but SetAmountAsString marks the line (a line that is not New
  // becomes Dirty) after its version, edition and owner checks and before
  // its lookup, so a lookup that fails still leaves a loaded line Dirty.
  // Errors raise with Source "Pavimo:txnExpenseLine" and keep the old value.
  void SetAccount(const std::string& name);
  void SetCustomer(const std::string& name);
  void SetClass(const std::string& name);
  void SetMemo(const std::string& v);
  // The same value changes nothing; another marks, stores and tells the header.
  void SetAmount(platform::Currency v);
  // "#,##0.00", the empty text for 0.
  std::string AmountAsString() const;
  // A number in the regional symbols (sign, grouping, decimal); the empty
  // text is 0. No mark, no event.
  void SetAmountAsString(const std::string& text);
  // Needs qbXML 2.0; the value is stored unchecked.
  void SetBillableStatus(std::int32_t v);
  void SetTaxCode(const std::string& name);
  // Outside the US on qbXML above 5.0, for bills, checks, vendor credits and
  // credit-card charges and credits only.
  void SetSalesTaxCode(const std::string& name);
  const std::string& TxnLineId() const { return TxnLineID(); }
  // Checks nothing: clears the line's Errors and passes.
  bool ValidateLine();

 private:
  [[noreturn]] void RaiseError(ErrNum number, const char* message) const;
};

class txnExpenseLines : public TxnLines {
 public:
  explicit txnExpenseLines(std::int32_t ownerType = 0);

  std::shared_ptr<txnExpenseLine> Item(std::size_t position) const;
  // The change rule, then a New line with the values through its lets
  // (Account, Amount, Class, Customer, Memo); a let that raises leaves the
  // line out. The line tells the header nothing while it is filled; the
  // collection tells it once. Before the line at Before when not 0.
  std::shared_ptr<txnExpenseLine> Add(const std::string& Account = {}, platform::Currency Amount = {},
                                      const std::string& Memo = {}, const std::string& Class = {},
                                      const std::string& Customer = {}, std::size_t Before = 0);
  // The sum of the line amounts.
  platform::Currency Total() const;
};

}  // namespace Pavimo60
