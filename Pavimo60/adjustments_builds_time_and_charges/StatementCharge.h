#pragma once
// StatementCharge and StatementCharges: one QuickBooks statement charge (one
// item charged to a customer on an Accounts Receivable account, with its
// quantity, rate and amount, the linked payments and the application's custom
// fields) and its collection, a schema with its hooks on the transaction
// extension of the record engine.
//
// A loaded charge refuses changes on sessions of qbXML 2.0 and older
// (0x800403EA, Source "Charge"); above, every let that changes what a Mod
// sends marks it Dirty, the quantity, rate, description and dates too. The
// open balance is QuickBooks' and never sent. Quantity and Rate give Amount;
// Amount gives Rate (a quantity of 0 becoming 1); an item brings its price and
// description. Reading a charge replaces its linked transactions. A charge
// has no lines, no echo body and no validation rule.
//
// The collection's members are unkeyed (a charge GetByTxnID fetches is keyed
// by its TxnID); every query asks for the linked transactions when the switch
// is on (qbXML 3.0 and later); a Clean charge sends nothing; a commit saves no
// custom fields (each charge's SaveDataExtensions does).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "Pavimo60/company/DataExtensions.h"
#include "Pavimo60/records/TxnCollection.h"
#include "Pavimo60/records/TxnRecord.h"

namespace Pavimo60 {

#define PV_STATEMENTCHARGE_FIELDS(X)                                          \
  X(Customer, "CustomerRef", Ref, None, voListCustomers)                      \
  X(Item, "ItemRef", Ref, None, voListItems)                                  \
  X(Quantity, "Quantity", Currency, None, 0)                                  \
  X(Rate, "Rate", Currency, None, 0)                                          \
  X(Amount, "Amount", Currency, None, 0)                                      \
  X(BalanceRemaining, "BalanceRemaining", Currency, None, 0)                  \
  X(Description, "Desc", Text, AboveV2, 0)                                    \
  X(ARAccount, "ARAccountRef", Ref, None, voListAccounts)                     \
  X(Class, "ClassRef", Ref, None, voListClasses)                              \
  X(BilledDate, "BilledDate", Date, AboveV2, 0)                               \
  X(DueDate, "DueDate", Date, AboveV2, 0)                                     \
  X(OverrideItemAccount, "OverrideItemAccountRef", Ref, None, voListAccounts) \
  X(IsPaid, "IsPaid", Bool, AboveV2, 0)

class StatementCharge : public TxnRecord {
  PV_RECORD_FIELDS(PV_STATEMENTCHARGE_FIELDS)

 public:
  static const schema::RecordSchema kSchema;
  static std::shared_ptr<StatementCharge> Create();
  StatementCharge();
  ~StatementCharge() override;

  // A new charge starts on the company's first receivable account, unchecked.
  void ApplyAddDefaults() override;

  // Lets (the generated ones too: Description, BilledDate, DueDate, IsPaid).
  void SetTxnDate(platform::OleDate d);
  void SetRefNumber(const std::string& v);
  // Amount := Rate × Quantity after each.
  void SetQuantity(platform::Currency v);
  void SetRate(platform::Currency v);
  // Quantity 1 when it was 0; Rate := Amount ÷ Quantity; Amount as given.
  void SetAmount(platform::Currency v);
  // No check, no state change: QuickBooks' figure, never sent.
  void SetBalanceRemaining(platform::Currency v) { m_BalanceRemaining = v; }
  // A service, inventory, non-inventory or other-charge item brings its
  // price (0 for a percentage) and description, a quantity of 1 when none,
  // and the amount; none raises 0x800407D1, any other kind 0x800407D2.
  void SetItem(const std::string& name);
  // A name that is no customer raises 0x800407E2; an empty one changes nothing.
  void SetCustomer(const std::string& name);
  // A receivable account only: none 0x800407E3, another type 0x800407E4.
  void SetARAccount(const std::string& name);
  // A name that is no class raises 0x800407DD; an empty one clears it.
  void SetClass(const std::string& name);
  // qbXML 3.0 (0x800403ED); the name as given.
  void SetOverrideItemAccount(const std::string& name);

  // The application's custom fields (owner type 48).
  std::shared_ptr<DataExtensions> ApplicationFields() { return AppFieldValues(); }

 protected:
  void OnLineEvent(voEnumEventTypes, std::string&) override {}

 private:
  void RecalcAmount();
  static bool ReadHook(Record& r, pugi::xml_node child);
  static const schema::Element kAdd[];
  static const schema::Element kMod[];
  static const schema::Field* const kReadFields[];
};

class StatementCharges : public TxnCollectionOf<StatementCharges, StatementCharge> {
 public:
  static const schema::TxnProfile kProfile;

  // Master only (0x800403FD). The values through the charge's lets: the
  // customer always, then the account, item, description, quantity, rate
  // and amount when given, the balance, billed date, class, due date and
  // reference number always, the date when given. A let's raise adds nothing.
  std::shared_ptr<StatementCharge> Add(const std::string& ARAccount = {}, const std::string& Customer = {},
                                       const std::string& RefNumber = {}, const std::string& Item = {},
                                       const std::string& Description = {}, platform::Currency Rate = {},
                                       platform::Currency Amount = {}, platform::Currency Quantity = {},
                                       platform::OleDate TxnDate = {}, platform::OleDate BilledDate = {},
                                       platform::OleDate DueDate = {}, platform::Currency BalanceRemaining = {},
                                       const std::string& Class = {});

  // Reads the charge again from QuickBooks into the same object (its links
  // replaced); a refusal or no answer leaves it and puts the status in Errors.
  void GetMe(StatementCharge& charge);

  platform::Variant Invoke(std::string_view member, const platform::DispatchArgs& args) override;
};

}  // namespace Pavimo60
