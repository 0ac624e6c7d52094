#pragma once
// SalesDocument: the layer every sales document (invoice, sales receipt,
// credit memo, estimate, sales order) shares between the transaction header
// and its own type. It holds the item lines and the tax state the lines
// report into, and the lets the documents have alike: TxnDate, RefNumber,
// the sales-tax item and codes (checked by the document's change rule), and
// the e-mail flag, Other and the non-US tax totals (changed on any version,
// a Clean document becomes Dirty).
//
// A document type takes the header group below into its field list and
// adds its own fields; the family's bodies (txnSalesBodies.h) place them,
// the type stating only where it writes otherwise. What it does otherwise
// at run time it states as Traits (its change rule, its Company collection,
// how the customer, terms, totals and preferences come in); the rest are
// overrides. The lets here raise with Source "Pavimo:" and the class name.
#include <initializer_list>
#include <memory>
#include <string>

#include "Pavimo60/records/RecordSchema.h"
#include "Pavimo60/catalogue/RecordTypeCatalogue.h"
#include "Pavimo60/records/TxnCollection.h"
#include "Pavimo60/records/TxnRecord.h"
#include "Pavimo60/sales/txnItemLine.h"
#include "Pavimo60/sales/txnSalesBodies.h"
#include "platform/runtime/Event.h"

// The header every sales document has, in its field list. `Rule` is the
// document's change rule for the fields a loaded document may change; the
// others are read, computed or set through the lets below (Setter::None).
// The type adds its own fields (template, ship-to address, terms, ...) and,
// where it has them, PV_TXN_TAX_TOTALS.
#define PV_SALES_HEADER_FIELDS(X, Rule)                                      \
  X(Customer, "CustomerRef", Ref, None, voListCustomers)                     \
  X(Class, "ClassRef", Ref, Rule, voListClasses)                             \
  X(BillTo, "BillAddress", Aggregate, None, Pavimo60::Address)               \
  X(DueDate, "DueDate", Date, Rule, 0)                                       \
  X(SalesRep, "SalesRepRef", Ref, Rule, voListSalesRep)                      \
  X(FOB, "FOB", Text, Rule, 0)                                               \
  X(Subtotal, "Subtotal", Currency, None, 0)                                 \
  X(SalesTaxItem, "ItemSalesTaxRef", Ref, None, voListItems)                 \
  X(SalesTaxPercentage, "SalesTaxPercentage", Currency, None, 0)             \
  X(SalesTaxTotal, "SalesTaxTotal", Currency, None, 0)                       \
  X(Memo, "Memo", Text, Rule, 0)                                             \
  X(CustomerMessage, "CustomerMsgRef", Ref, Rule, voListCustomerMessages)    \
  X(IsToBePrinted, "IsToBePrinted", Bool, Rule, 0)                           \
  X(IsToBeEmailed, "IsToBeEmailed", Bool, None, 0)                           \
  X(IsTaxIncluded, "IsTaxIncluded", Bool, Rule, 0)                           \
  X(SalesTaxCode, "CustomerSalesTaxCodeRef", Ref, None, voListSalesTaxCodes) \
  X(CDNCustomerTaxCode, "CustomerTaxCodeRef", Ref, None, voListTaxCodes)     \
  X(Other, "Other", Text, None, 0)                                           \
  X(ExchangeRate, "ExchangeRate", Single, Rule, 0)                           \
  X(CurrencyRef, "CurrencyRef", Ref, None, voListCurrencies)

namespace Pavimo60 {

class Address;
class Customer;
class pvErrors;
class pvItemTax;

// The profile a sales document's collection starts from: members keyed by
// TxnID, the class named as its catalogue row, linked transactions asked
// for, the paid status before the line items and no MaxReturned on name
// queries; `adjust` sets what the type does otherwise.
template <class T, class Adjust>
constexpr schema::TxnProfile SalesProfile(const char* row, Adjust adjust) {
  return schema::ProfileOf<T>(row, row, [&](schema::TxnProfile& p) {
    p.linkedTxns = true;
    p.paidStatus = schema::PaidStatusPlace::BeforeLineItems;
    p.loadKey = schema::MemberKey::TxnId;
    p.maxOnNameQueries = false;
    adjust(p);
  });
}

// The schema a sales document starts from: the shared header read, the
// family's bodies with the type's differences, the reader hook of a document
// with links, the shared after-read hook, the type's fields and its Create;
// `adjust` gives the rules and what the type does otherwise (it runs in the
// type's scope, so it sees them).
template <class T, class Adjust>
schema::RecordSchema SalesSchema(const char* className, voEnumListObjectType objectType,
                                 const salesbodies::Differences& differences, Adjust adjust);

class SalesDocument : public TxnRecord {
 public:
  // The shared fields in the type's own table.
  struct Fields {
    const schema::Field* subtotal;
    const schema::Field* salesTaxItem;
    const schema::Field* salesTaxPercentage;
    const schema::Field* salesTaxTotal;
    const schema::Field* salesTaxCode;
    const schema::Field* cdnCustomerTaxCode;
    const schema::Field* isToBeEmailed;
    const schema::Field* other;
    const schema::Field* billTo;
    const schema::Field* shipTo;
    const schema::Field* customer;
    const schema::Field* dueDate;
    const schema::Field* fob;
    const schema::Field* isToBePrinted;
    const schema::Field* arAccount = nullptr;
    const schema::Field* terms = nullptr;
    const schema::Field* shipDate = nullptr;
    const schema::Field* shipMethod = nullptr;
  };
  template <class T>
  static const Fields& FieldsOf() {
    static const Fields f = [] {
      Fields x{&F(T::F_Subtotal),           &F(T::F_SalesTaxItem),
               &F(T::F_SalesTaxPercentage), &F(T::F_SalesTaxTotal),
               &F(T::F_SalesTaxCode),       &F(T::F_CDNCustomerTaxCode),
               &F(T::F_IsToBeEmailed),      &F(T::F_Other),
               &F(T::F_BillTo),             nullptr,
               &F(T::F_Customer),           &F(T::F_DueDate),
               &F(T::F_FOB),                &F(T::F_IsToBePrinted)};
      // A type whose public ship-to getter is gated keeps the address under
      // the element's name.
      if constexpr (requires { T::F_ShipAddress; }) x.shipTo = &F(T::F_ShipAddress);
      else x.shipTo = &F(T::F_ShipTo);
      if constexpr (requires { T::F_ARAccount; }) x.arAccount = &F(T::F_ARAccount);
      if constexpr (requires { T::F_Terms; }) x.terms = &F(T::F_Terms);
      if constexpr (requires { T::F_ShipDate; }) x.shipDate = &F(T::F_ShipDate);
      if constexpr (requires { T::F_ShipMethod; }) x.shipMethod = &F(T::F_ShipMethod);
      return x;
    }();
    return f;
  }

  ~SalesDocument() override;

  // Raised when a line reports a warning (an item with an expense account
  // but no sales-and-purchase part): its code and the code's text.
  platform::Event<std::int32_t, std::string> Warning;

  // The lines; a document read without them reads them first through its
  // collection (its header, unsaved edits and state stay as they are).
  txnItemLines& ItemLines();

  // Lets under the document's change rule; the resolving ones raise with
  // Source "Pavimo:" and the class name.
  void SetTxnDate(platform::OleDate d);
  void SetRefNumber(const std::string& v);
  // A sales-tax item (an item of another kind raises), which the lines must
  // not hold already.
  void SetSalesTaxItem(const std::string& name);
  // The header's code, which the lines share: each re-resolves its own.
  void SetSalesTaxCode(const std::string& name);
  // Non-US editions only.
  void SetCDNCustomerTaxCode(const std::string& name);
  // The receivables account of `field`, under the rule first (so an empty
  // name raises too): 0x800407E3 when it does not resolve, 0x800407E4 when
  // it is no receivables account; either way the old account stays.
  void LetARAccount(const schema::Field& field, const std::string& name);
  // Validate's check of a named receivables account, into Errors on field
  // "ARAccount" (an empty name passes).
  static void CheckARAccount(const std::string& name, pvErrors& errors);
  // The customer under the document's rule, looking the name up first, and
  // what it brings, each through its own let (an error there leaves the
  // customer and what was set before it): its terms where the type has
  // them, on other editions its tax code where the type takes that, else
  // its US sales-tax code and item; then its bill-to and ship-to addresses.
  virtual void SetCustomer(const std::string& name);

  // One value a collection's Add was given: a text or a date only when it
  // holds one, a flag always; a line of an address through the address's
  // own let.
  struct Given {
    Given(const schema::Field& f, const std::string& v) : field(&f), text(&v), value(v), given(!v.empty()) {}
    Given(const schema::Field& f, platform::OleDate v) : field(&f), date(v), value(v), given(!v.IsNone()) {}
    Given(const schema::Field& f, bool v) : field(&f), value(v), given(true) {}
    Given(Address& a, void (Address::*let)(std::string), const std::string& v)
        : text(&v), address(&a), addressLet(let), given(!v.empty()) {}
    const schema::Field* field = nullptr;
    const std::string* text = nullptr;
    platform::OleDate date{};
    platform::Variant value;
    Address* address = nullptr;
    void (Address::*addressLet)(std::string) = nullptr;
    bool given;
  };
  // The given values, each through the let of its field: the receivables
  // account and the customer first (so what the customer brings is in
  // place, and a value given after it replaces that), then the others in
  // order; the date and the number through their own lets, any other field
  // under its change rule. A value left out keeps what is there.
  void SetGiven(std::initializer_list<Given> values);

  // qbXML 6.0 and later; no rule beyond marking a Clean document Dirty.
  void SetIsToBeEmailed(bool v);
  void SetOther(const std::string& v);

  // After a read: the addresses are as QuickBooks sent them, and the loaded
  // code decides the taxability at the next recalculation (so a line change
  // keeps the tax of a taxable document).
  static void AfterReadHeader(Record& r);
  // Validate's header check of a New or Dirty document: the receivables
  // account where the type has one, a customer where it needs one, each line (trailing ones
  // neither failed nor kept by the type's rule removed), and a line at least
  // unless the type lets a link stand for lines.
  static void CheckHeader(Record& r);
  // Today's date; where the type says so, due and ship dates of today and
  // the company's preferences (taxable code, FOB, tax item, ship method,
  // to-be-printed flag), a default that does not resolve left empty and
  // logged. A document read from QuickBooks takes none.
  void ApplyAddDefaults() override;

 protected:
  // What a type does otherwise at run time.
  struct Traits {
    schema::Setter rule;  // the change rule of a loaded document
    CollectionSlot collection;
    bool passesWarnings = false;    // a line's warning is raised as Warning
    bool taxCodeByEdition = false;  // the customer's tax code on other editions
    bool termsSetDueDate = false;   // resolved terms set the due date
    // The lines' subtotal plus the sales tax, at each recalculation.
    const schema::Field* runningTotal = nullptr;
    // The trailing lines Validate keeps; whether a link stands for lines.
    bool (*keepsLine)(const txnItemLine&) = &salesbodies::KeepsItemOrDescription;
    bool linksStandForLines = false;
    bool requiresCustomer = true;
    bool takesPreferences = false;    // ApplyAddDefaults
  };
  SalesDocument(const schema::RecordSchema& schema, const Fields& fields, const Traits& traits);

  // The tax item of the last recalculation; none when it does not resolve.
  const std::shared_ptr<pvItemTax>& TaxItem() const { return taxItem_; }
  // Hands the header's tax-code reference to the lines (the type's
  // constructor, once its reference exists).
  void ShareHeaderTaxCode(std::shared_ptr<pvListObjectRef> code);

  // The terms let under the document's rule, looking the name up first
  // (false when nothing was stored); where the type says so, terms that
  // resolve set the due date from the transaction date.
  bool LetTerms(const std::string& name);
  // The terms a customer brings, through the type's terms let.
  virtual void TakeTerms(const std::string& name) { LetTerms(name); }

  // What a line tells every sales document: an amount changed (the totals
  // follow), whether the header's tax item holds a tax (then the line's
  // query is answered empty), and a warning where the type passes them on.
  void OnLineEvent(voEnumEventTypes id, std::string& param) override;
  void RaiseLineWarning(const std::string& param);

  // The subtotal of the lines, the sales tax and the running total; a type
  // adds what else follows from them.
  virtual void RecalcTotals();
  void RecalcSalesTax();

  // A document read from QuickBooks is taxable as the sales-tax code it was
  // read with says; the code is resolved at the next recalculation, not
  // while reading (the type's after-read hook calls this).
  void TaxabilityFromLoadedCode() { taxabilityPending_ = true; }

 private:
  // A default from the company's preferences through its let (a new
  // document); one that does not resolve is left empty and logged, so a
  // document is never refused for a preference naming an entry since gone.
  void ApplyDefault(const std::string& value, void (SalesDocument::*let)(const std::string&), const char* what);

  const Fields* fields_;
  Traits traits_;
  std::shared_ptr<txnItemLines> lines_;
  std::shared_ptr<pvItemTax> taxItem_;
  bool taxCodeIsTaxable_ = false;
  bool taxabilityPending_ = false;
};

// A sales collection's positional Add, from the type's list of arguments in
// their order: X(Kind, Name, Own) for a field of the document (Kind Text,
// Date or Bool), X(Kind, Name, Txn) for one of the transaction header, and
// PV_SALES_ADDRESS_ARGS(A, Bill, BillTo) for the seven lines of an address.
// PV_SALES_ADD(T, LIST) declares it; PV_SALES_ADD_DEFINITION(Ts, T, LIST)
// defines it (master only, 0x800403FD): every given value through
// SetGiven, then the commit round of a new member.
#define PV_SALES_ADDRESS_ARGS(A, Prefix, Part)                                                       \
  A(Prefix##AddressLine1, Part, SetLine1) A(Prefix##AddressLine2, Part, SetLine2)                    \
  A(Prefix##AddressLine3, Part, SetLine3) A(Prefix##AddressCity, Part, SetCity)                      \
  A(Prefix##AddressState, Part, SetState) A(Prefix##AddressPostalCode, Part, SetPostalCode)          \
  A(Prefix##AddressCountry, Part, SetCountry)
// The arguments of an invoice's and a credit memo's Add.
#define PV_SALES_RECEIVABLE_ADD(X, A)                                                                      \
  X(Text, Customer, Own) X(Text, RefNumber, Txn) X(Date, TxnDate, Txn) X(Text, ARAccount, Own)             \
  PV_SALES_ADDRESS_ARGS(A, Bill, BillTo) PV_SALES_ADDRESS_ARGS(A, Ship, ShipTo) X(Text, Class, Own)        \
  X(Text, CustomerMessage, Own) X(Date, DueDate, Own) X(Text, FOB, Own) X(Bool, IsPending, Own)            \
  X(Bool, IsToBePrinted, Own) X(Text, Memo, Own) X(Text, PONumber, Own) X(Text, SalesRep, Own)             \
  X(Date, ShipDate, Own) X(Text, ShipMethod, Own)
#define PV_SALES_ARG_Text const std::string&
#define PV_SALES_ARG_Date platform::OleDate
#define PV_SALES_ARG_Bool bool
#define PV_SALES_PARAM_DEFAULT(Kind, Name, Target) , PV_SALES_ARG_##Kind Name = {}
#define PV_SALES_ADDRESS_PARAM_DEFAULT(Name, Part, Let) , const std::string& Name = {}
#define PV_SALES_PARAM(Kind, Name, Target) , PV_SALES_ARG_##Kind Name
#define PV_SALES_ADDRESS_PARAM(Name, Part, Let) , const std::string& Name
#define PV_SALES_FIELD_Own(Doc, Name) F(Doc::F_##Name)
#define PV_SALES_FIELD_Txn(Doc, Name) ::Pavimo60::TxnRecord::k##Name
#define PV_SALES_GIVEN(Kind, Name, Target) , {PV_SALES_FIELD_##Target(Doc, Name), Name}
#define PV_SALES_ADDRESS_GIVEN(Name, Part, Let) , {doc->Part(), &::Pavimo60::Address::Let, Name}
#define PV_SALES_DROP_FIRST(first, ...) __VA_ARGS__
#define PV_SALES_APPLY(m, ...) m(__VA_ARGS__)
#define PV_SALES_ADD(T, LIST) \
  std::shared_ptr<T> Add(PV_SALES_APPLY(PV_SALES_DROP_FIRST, LIST(PV_SALES_PARAM_DEFAULT, PV_SALES_ADDRESS_PARAM_DEFAULT)))
#define PV_SALES_ADD_PARAMS(LIST) PV_SALES_APPLY(PV_SALES_DROP_FIRST, LIST(PV_SALES_PARAM, PV_SALES_ADDRESS_PARAM))
#define PV_SALES_GIVEN_VALUES(LIST) PV_SALES_APPLY(PV_SALES_DROP_FIRST, LIST(PV_SALES_GIVEN, PV_SALES_ADDRESS_GIVEN))
#define PV_SALES_ADD_DEFINITION(Ts, T, LIST)                             \
  std::shared_ptr<T> Ts::Add(PV_SALES_ADD_PARAMS(LIST)) {                \
    using Doc = T;                                                       \
    auto doc = std::static_pointer_cast<T>(BeginAdd());                  \
    doc->SetGiven({PV_SALES_GIVEN_VALUES(LIST)});                        \
    EndAdd(doc);                                                         \
    return doc;                                                          \
  }

template <class T, class Adjust>
schema::RecordSchema SalesSchema(const char* className, voEnumListObjectType objectType,
                                 const salesbodies::Differences& differences, Adjust adjust) {
  static const salesbodies::Bodies bodies = salesbodies::MakeBodies<T>(differences);
  static const schema::Rule rules[] = {
      {schema::Check::Hook, nullptr, 0, 0, nullptr, nullptr, &SalesDocument::CheckHeader},
  };
  return TxnSchema<T>(className, objectType, [&](schema::RecordSchema& s) {
    s.read = TxnRecord::kTxnReadWithLines;
    s.add = {bodies.add.Elements(), differences.boolText};
    s.mod = {bodies.mod.Elements(), differences.boolText};
    s.ret = {bodies.ret.Elements(), differences.boolText};
    s.rules = rules;
    s.readHook = &salesbodies::ReadLinksPassingAddressBlocks<T>;
    s.afterRead = &SalesDocument::AfterReadHeader;
    adjust(s);
  });
}

}  // namespace Pavimo60
