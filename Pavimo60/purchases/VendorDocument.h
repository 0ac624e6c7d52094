#pragma once
// VendorDocument: the layer the vendor documents with item and expense
// lines share (bills, item receipts, vendor credits) between the transaction
// header and their own type. It holds the family's header (the field group
// and body segments below), both line collections, the vendor and
// payables-account lets, the date and number lets under the type's rules,
// the application fields as the only custom fields a commit saves, and the
// line check of Validate.
//
// A document type names the header group in its own field list (the lets of
// the vendor and the payables account are here), gives its change rules and
// its Company collection, and adds its own quirks through the hooks below.
#include <memory>
#include <span>
#include <string>

#include "Pavimo60/purchases/txnExpenseLine.h"
#include "Pavimo60/records/RecordSchema.h"
#include "Pavimo60/catalogue/RecordTypeCatalogue.h"
#include "Pavimo60/records/TxnCollection.h"
#include "Pavimo60/records/TxnRecord.h"
#include "Pavimo60/sales/txnItemLine.h"
#include "Pavimo60/sales/txnSalesBodies.h"
#include "platform/runtime/Event.h"

// The header every vendor document has, in its field list: the vendor and
// the payables account `Account` (its property name: a vendor credit's is
// "APAccount", the others' "PayablesAccount"), both through the lets below;
// the memo under the type's change rule `Rule`, the exchange rate under its
// date rule `DateRule`, and the currency.
#define PV_VENDOR_HEADER_FIELDS(X, Account, DateRule, Rule)     \
  X(Vendor, "VendorRef", Ref, None, voListVendors)              \
  X(Account, "APAccountRef", Ref, None, voListAccounts)         \
  X(Memo, "Memo", Text, Rule, 0)                                \
  X(ExchangeRate, "ExchangeRate", Single, DateRule, 0)          \
  X(CurrencyRef, "CurrencyRef", Ref, None, voListCurrencies)

// The segments of the vendor documents' element lists, over the type T.
#define PV_VENDOR_F(T, Name) &F(T::F_##Name)
// Add and Mod: the vendor, the payables account (from qbXML 2.0) and the
// date every body leads with; the number once its let ran; the memo and the
// exchange rate; the expense lines before the item lines.
#define PV_VENDOR_LEAD(T)                                                                          \
  {PV_VENDOR_F(T, Vendor), ::Pavimo60::schema::When::NotEmpty},                                    \
      {.field = &T::kFields[::Pavimo60::VendorDocument::PayablesIndex<T>()], .when = ::Pavimo60::schema::When::NotEmpty,       \
       .minVersion = ::platform::Currency::FromInt(2)},                                            \
      {&::Pavimo60::TxnRecord::kTxnDate}
#define PV_VENDOR_REF_NUMBER {.field = &::Pavimo60::TxnRecord::kRefNumber, .when = ::Pavimo60::schema::When::Changed}
#define PV_VENDOR_MEMO_AND_RATE(T)                                                                       \
  {PV_VENDOR_F(T, Memo)}, {.field = &F(T::F_ExchangeRate),                                     \
                           .when = ::Pavimo60::schema::When::Hook,                                       \
                           .write = &::Pavimo60::salesbodies::WriteExchangeRate<T>,                      \
                           .whenHook = &::Pavimo60::salesbodies::Exchanged<T>}
#define PV_VENDOR_LINES {.field = &::Pavimo60::TxnRecord::kLines2}, {.field = &::Pavimo60::TxnRecord::kLines1}
// Ret: the identity, vendor and date; the lines, the open amount and
// UserData that close the echo.
#define PV_VENDOR_RET_LEAD(T) \
  PV_TXN_RET_IDENTITY, {PV_VENDOR_F(T, Vendor), ::Pavimo60::schema::When::NotEmpty}, {&::Pavimo60::TxnRecord::kTxnDate}
#define PV_VENDOR_RET_END(T) \
  PV_VENDOR_LINES, {PV_VENDOR_F(T, OpenAmount)}, {.write = &::Pavimo60::salesbodies::WriteUserDataText}

namespace Pavimo60 {

class Vendor;

// The profile a vendor document's collection starts from: the class named
// as its catalogue row, linked transactions asked for (and on a re-read as
// the queries ask), no entity filter on date queries, the paid status before
// the line items, a loaded document sent when its lines changed and no
// MaxReturned on name queries; `adjust` sets what the type does otherwise.
template <class T, class Adjust>
constexpr schema::TxnProfile VendorProfile(const char* row, Adjust adjust) {
  return schema::ProfileOf<T>(row, row, [&](schema::TxnProfile& p) {
    p.linkedTxns = true;
    p.entityOnDateQueries = false;
    p.paidStatus = schema::PaidStatusPlace::BeforeLineItems;
    p.cleanSends = schema::CleanSends::ModWhenLinesChanged;
    p.reReadLinksAsQueries = true;
    p.maxOnNameQueries = false;
    adjust(p);
  });
}

// The schema a vendor document starts from: the shared read, the line check,
// the reader hook of the links, its own state, the type's fields and its
// Create; `adjust` gives the bodies and what the type does otherwise.
template <class T, class Adjust>
schema::RecordSchema VendorSchema(const char* className, voEnumListObjectType objectType, Adjust adjust);

class VendorDocument : public TxnRecord {
 public:
  // The shared fields in the type's own table.
  struct Fields {
    const schema::Field* vendor;
    const schema::Field* payablesAccount;
  };
  template <class T>
  static const Fields& FieldsOf() {
    static const Fields f{&F(T::F_Vendor), &T::kFields[PayablesIndex<T>()]};
    return f;
  }
  template <class T>
  static constexpr int PayablesIndex() {
    if constexpr (requires { T::F_APAccount; }) return T::F_APAccount;
    else return T::F_PayablesAccount;
  }
  // The change rules of the lets: the date's, and every other one's.
  struct Rules {
    schema::Setter txnDate;
    schema::Setter other;
  };

  ~VendorDocument() override;

  // Declared for callers that listen; no vendor document raises it.
  platform::Event<std::int32_t, std::string> Warning;

  // The lines; a document read without them reads them first through its
  // collection (its header, unsaved edits and state stay as they are).
  txnItemLines& ItemLines();
  txnExpenseLines& ExpenseLines();

  void SetTxnDate(platform::OleDate d);
  void SetRefNumber(const std::string& v);
  // A name that names no vendor (the empty one included) raises 0x800407D3
  // and changes nothing; otherwise the reference takes the name and the
  // vendor's ListID.
  void SetVendor(const std::string& name);
  // The vendor the document names; none when it names none.
  std::shared_ptr<::Pavimo60::Vendor> VendorObject() const;
  // Needs qbXML 2.0 (0x800403ED), the getter too; an unknown name (the
  // empty one included) raises 0x800403F6, another kind of account
  // 0x800407F1, both before the rule, so nothing changes.
  void SetAPAccount(const std::string& name);
  std::string APAccount() const;

  // What every vendor document reads besides its own fields.
  static const std::span<const schema::Field* const> kRead;
  // The validation rule: on a New or Dirty document a vendor; each item and
  // expense line validated (a failure in Errors under its number, counted
  // per collection); trailing item lines with neither an item nor a link
  // and trailing expense lines without an account dropped; at least one
  // line or link. Lines QuickBooks holds but that were never read stand as
  // they are and are not checked.
  static void CheckDocument(Record& r);
  static const std::span<const schema::Rule> kRules;
  // The same check for a type whose item lines are kept by `keepItem`, whose
  // links do not stand for lines and whose unread lines are checked as
  // none (a vendor credit's).
  template <bool (*KeepItem)(const txnItemLine&)>
  static void CheckWithoutLinks(Record& r) {
    static_cast<VendorDocument&>(r).CheckVendorAndLines(KeepItem, false);
  }
  // Reads a linked-transaction element into the links; false for any other.
  static bool ReadLinkedTxn(Record& r, pugi::xml_node child);

 protected:
  VendorDocument(const schema::RecordSchema& schema, const Fields& fields, Rules rules, CollectionSlot collection);

  // After a TxnDate let and after a vendor let (with the vendor found).
  virtual void DateChanged() {}
  virtual void VendorChanged(::Pavimo60::Vendor&) {}
  Rules DocumentRules() const { return rules_; }
  txnItemLines& Items() const { return *items_; }
  txnExpenseLines& Expenses() const { return *expenses_; }

 private:
  // `read`: links stand for lines, and a document QuickBooks holds whose
  // lines were never read is not checked for them.
  void CheckVendorAndLines(bool (*keepItem)(const txnItemLine&), bool read);
  const Fields* fields_;
  Rules rules_;
  CollectionSlot collection_;
  std::shared_ptr<txnItemLines> items_;
  std::shared_ptr<txnExpenseLines> expenses_;
};

template <class T, class Adjust>
schema::RecordSchema VendorSchema(const char* className, voEnumListObjectType objectType, Adjust adjust) {
  return TxnSchema<T>(className, objectType, [&](schema::RecordSchema& s) {
    s.read = VendorDocument::kRead;
    s.rules = VendorDocument::kRules;
    s.readHook = &VendorDocument::ReadLinkedTxn;
    adjust(s);
  });
}

}  // namespace Pavimo60
