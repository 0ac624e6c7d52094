#pragma once
// VendorDocument: the layer the vendor documents with item and expense
// lines share (bills, item receipts) between the transaction header and
// their own type. It holds both line collections and their lazy read, the
// vendor and payables-account lets, the application fields as the only
// custom fields a commit saves, and the line check of Validate.
//
// A document type names Vendor and PayablesAccount ("APAccountRef") in its
// own field list with Setter::None (their lets are here), gives its change
// rules and its Company collection, and adds its own quirks through the
// hooks below.
#include <memory>
#include <span>
#include <string>

#include "Pavimo60/purchases/txnExpenseLine.h"
#include "Pavimo60/records/RecordSchema.h"
#include "Pavimo60/records/RecordTypeCatalogue.h"
#include "Pavimo60/records/TxnRecord.h"
#include "Pavimo60/sales/txnItemLine.h"

namespace Pavimo60 {

class Vendor;

class VendorDocument : public TxnRecord {
 public:
  // The shared fields in the type's own table.
  struct Fields {
    const schema::Field* vendor;
    const schema::Field* payablesAccount;
  };
  template <class T>
  static const Fields& FieldsOf() {
    static const Fields f{&T::kFields[T::F_Vendor], &T::kFields[T::F_PayablesAccount]};
    return f;
  }
  // The change rules of the lets: the date's, and every other one's.
  struct Rules {
    schema::Setter txnDate;
    schema::Setter other;
  };

  ~VendorDocument() override;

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

  // Commits only the application fields; the number of errors it left.
  std::int32_t SaveDataExtensions(const std::string& ListOrTxnId) override;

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
  const Fields* fields_;
  Rules rules_;
  CollectionSlot collection_;
  std::shared_ptr<txnItemLines> items_;
  std::shared_ptr<txnExpenseLines> expenses_;
};

}  // namespace Pavimo60
