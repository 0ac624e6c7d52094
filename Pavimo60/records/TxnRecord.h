#pragma once
// TxnRecord: the header of every transaction (invoice, sales receipt, bill,
// ...), the transaction extension of the record engine. It holds what every
// transaction has (identity, TxnNumber, TxnDate, RefNumber and its "set"
// flag, CollectionKey, UserData, errors, state), up to two line collections
// (item lines, expense lines), the linked transactions, the custom fields
// and the event sink through which the lines report to it.
//
// A type adds its own fields through its field list (RecordSchema.h), lists
// the shared fields below in its element lists, and gives its quirks as
// hooks: the line events (OnLineEvent), the lets that resolve a reference.
//
// State: New (made by Add), Clean (read), Dirty (a loaded header whose field
// was set through its rule). A Clean header reports Dirty when its addresses
// or lines changed (PartsState::AnyPart), never for its links or custom
// fields; a link the caller added goes out in a Mod all the same where the
// type's Mod carries links (HasLinksForMod).
//
// Lines are read with the header. A header read without them
// (LinesNotLoaded) fills them on first use (ReadLinesOnFirstUse) through its
// collection's re-read (ReadLinesFrom), which leaves the header, its unsaved
// edits and its state as they are.
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include <pugixml.hpp>

#include "Pavimo60/records/Record.h"
#include "Pavimo60/records/RecordLines.h"
#include "Pavimo60/records/RecordSchema.h"
#include "Pavimo60/catalogue/RecordTypeCatalogue.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/pvBase.h"
#include "Pavimo60/session/pvDataExtOwner.h"
#include "Pavimo60/session/pvEventSink.h"
#include "platform/runtime/OleDate.h"
#include "platform/runtime/Variant.h"

namespace Pavimo60 {

class pvErrors;
class pvListObjectRef;
class txnLinkedTransactions;

class TxnRecord : public Record, public pvBase, public DataExtensionsOwner {
 public:
  ~TxnRecord() override;

  // pvBase
  std::int32_t XMLInsert(xmlBldr& b) override;
  std::int32_t XMLQueryRs(xmlBldr& b) override;
  // A type without a Mod body raises 0x800403EB with its refusal text.
  std::int32_t XMLModify(xmlBldr& b) override;
  voEnumListObjectType ObjectType() const override { return Schema().objectType; }
  platform::Variant FromDom(pugi::xml_node node) override;

  const std::string& TxnId() const { return txnId_; }
  platform::OleDate TimeCreated() const { return timeCreated_; }
  platform::OleDate TimeModified() const { return timeModified_; }
  const std::string& EditSequence() const { return editSequence_; }
  std::int32_t TxnNumber() const { return txnNumber_; }
  platform::OleDate TxnDate() const { return txnDate_; }
  const std::string& RefNumber() const { return refNumber_; }
  // Whether RefNumber was set through its let (only then is it sent).
  bool RefNumberSet() const { return IsSet(kRefNumber); }
  const std::string& CollectionKey() const { return collectionKey_; }
  void SetCollectionKey(const std::string& key) { collectionKey_ = key; }
  const platform::Variant& UserData() const { return userData_; }
  void SetUserData(const platform::Variant& v) { userData_ = v; }

  std::shared_ptr<pvErrors> Errors() override;
  voEnumObjectState ObjectState() const override;
  void SetObjectState(voEnumObjectState state) override { state_ = state; }
  // The stored state alone (the validation rules look at it).
  voEnumObjectState OwnState() const { return state_; }
  txnLinkedTransactions& LinkedTxns() const { return *linkedTxns_; }
  // Whether the caller added a link that this type's Mod carries (a loaded
  // document then has something to send, its header unchanged or not).
  bool HasLinksForMod() const;
  // The non-US tax totals of a type whose field list takes PV_TXN_TAX_TOTALS
  // (438 on any other): non-US editions only (0x80040408), both ways; the
  // let marks a Clean record Dirty.
  void SetTax1TotalTotal(platform::Currency v);
  void SetTax2TotalTotal(platform::Currency v);
  platform::Currency Tax1Total() const;
  platform::Currency Tax2Total() const;
  bool Tax1TotalIsSet() const;
  bool Tax2TotalIsSet() const;
  // Body conditions: a non-US session and the total set by its let.
  static bool Tax1Set(const Record& r);
  static bool Tax2Set(const Record& r);
  // The schema's rules into Errors; a type that is never valid says so itself.
  virtual bool Validate() { return schema::ValidateRecord(*this); }

  // Library only.
  // Reads a Ret element (the record ends Clean); LinesNotLoaded says whether
  // QuickBooks sent no line.
  void LoadFromDom(pugi::xml_node node);
  bool LinesNotLoaded() const { return linesNotLoaded_; }
  // The re-read of a header read without its lines: only the lines (and the
  // links, when the answer carries them) are taken from `node`.
  void ReadLinesFrom(pugi::xml_node node, bool withLinks);
  // What a document made by Add starts with (today's dates, the company's
  // preferences); a document read from QuickBooks starts empty, so a Mod
  // never sends a value QuickBooks did not have. The base sets TxnDate.
  virtual void ApplyAddDefaults();
  // A pending TxnID the collection gives a New member ("Invoice12").
  void SetTxnId(const std::string& id) { txnId_ = id; }
  // The line collection in slot 0 (item lines) or 1 (expense lines); none
  // when the type has no such lines.
  RecordLines* LinesSlot(int slot) const { return lines_[slot].get(); }
  pvEventSink& EventSink() const { return *sink_; }

  // After a read: the record is known in its collection by its TxnID.
  static void KeyByTxnId(Record& r);
  // The Mod body of a type QuickBooks takes no change of: refused with
  // QuickBooks' own text.
  static constexpr schema::ElementList kNoMod{.elements = {}, .refusal = msg::kModRqNotSupported};

  // Resolves `name` through the list type's collection; the entry, or none.
  static std::shared_ptr<platform::Object> Lookup(std::int32_t listType, const std::string& name);

  // The shared fields for the schemas' element lists.
  static const schema::Field kTxnID;
  static const schema::Field kTimeCreated;
  static const schema::Field kTimeModified;
  static const schema::Field kEditSequence;
  static const schema::Field kTxnNumber;
  static const schema::Field kTxnDate;
  static const schema::Field kRefNumber;
  static const schema::Field kUserData;
  static const schema::Field kLines1;  // the lines of slot 0
  static const schema::Field kLines2;  // the lines of slot 1
  // What every reader accepts of these (the lines by their own element names).
  static const std::span<const schema::Field* const> kTxnRead;
  // The same and the lines of slot 0, for a type whose reader takes all of
  // its own fields besides.
  static const std::span<const schema::Field* const> kTxnReadWithLines;

  // ---- the shared conditions of the bodies (schema::WhenHook)
  static bool CountryNotUSAbove5(const Record&);  // Country not "US" and qbXML above 5.0
  static bool IsUS(const Record&);
  static bool IsNonUS(const Record&);
  static bool IsUKOrAustralian(const Record&);
  // qbXML 8.0 or later with multicurrency on in the company's preferences.
  static bool MultiCurrency(const Record&);
  // Writers of the shared elements (schema::WriteHook).
  static void WriteLinkToTxn(const Record&, xmlBldr&);   // the caller's new links
  static void WriteLinkedTxns(const Record&, xmlBldr&);  // every link (Ret echo)

 protected:
  // `items` and `expenses` are the type's line collections (none where it
  // has none); the sink goes to both, the owner type is the schema's.
  TxnRecord(const schema::RecordSchema& schema, std::shared_ptr<RecordLines> items,
            std::shared_ptr<RecordLines> expenses = nullptr);

  std::shared_ptr<RecordLines> LinesShared(int slot) const { return lines_[slot]; }
  // The sink the header hears its lines through, for line collections of
  // a type's own.
  const std::shared_ptr<pvEventSink>& EventSinkShared() const { return sink_; }
  // A type that hears nothing from its lines: they get no sink and raise
  // nothing.
  void DetachLineSinks();
  // The tax total field (1 or 2) of the type's list; none when it has none.
  const schema::Field* TaxTotalField(int which) const;
  // The let of a stored header value: `rule` as the field list gives it.
  void LetChecked(const schema::Field& field, const platform::Variant& v, schema::Setter rule);
  void SetTxnDateValue(platform::OleDate d) { txnDate_ = d; }
  static platform::OleDate Today();
  // The one lazy line read, which every line getter calls first: a record
  // QuickBooks holds that was read without its lines re-reads them through
  // the session company's collection in `slot`. Nothing happens for a New
  // record (QuickBooks holds none), one that has its lines, or a session
  // without a company.
  void ReadLinesOnFirstUse(CollectionSlot slot);

  // The two orders in which a let resolves a reference to a list entry.
  // Lookup first: an empty name that resolves to nothing changes nothing; a
  // name that resolves is checked by the rule, stored and followed up; one
  // that does not raises (error, message; Source "Pavimo:" and the class).
  // Rule first: the rule runs, then the lookup; an empty name stores an empty
  // reference and is followed up as well.
  enum class Resolve { LookupFirst, RuleFirst };
  // Returns the resolved entry (none for an empty name under RuleFirst) and
  // stores the name in the field's reference; false when nothing was stored
  // (LookupFirst with an empty name that did not resolve).
  bool LetResolved(const schema::Field& field, const std::string& name, Resolve order, schema::Setter rule,
                   ErrNum error, const char* message, std::shared_ptr<platform::Object>& resolved);
  // Raises number and message with Source "Pavimo:" and the class name.
  [[noreturn]] void RaiseError(ErrNum number, const std::string& message) const;

  // A line told the header something (voEnumEventTypes); param by reference.
  virtual void OnLineEvent(voEnumEventTypes id, std::string& param) = 0;

  // Commits each line's custom fields with its TxnLineID.
  std::int32_t SaveLineDataExtensions(const std::string& TxnId) override;

 private:
  friend struct TxnRecordFields;
  std::string txnId_;
  platform::OleDate timeCreated_;
  platform::OleDate timeModified_;
  std::string editSequence_;
  std::int32_t txnNumber_ = 0;
  platform::OleDate txnDate_;
  std::string refNumber_;
  platform::Variant userData_;
  std::string collectionKey_;
  bool linesNotLoaded_ = false;
  voEnumObjectState state_ = voObjectStateNew;
  std::shared_ptr<pvErrors> errors_;
  std::shared_ptr<pvEventSink> sink_;
  platform::Connection sinkConnection_;
  std::shared_ptr<txnLinkedTransactions> linkedTxns_;
  std::shared_ptr<RecordLines> lines_[2];
};

// The schema a transaction type T starts from: its class name and object
// type, its fields and its Create; `adjust` gives the rest (it runs in the
// type's scope, so it sees the type's bodies and hooks).
template <class T, class Adjust>
schema::RecordSchema TxnSchema(const char* className, voEnumListObjectType objectType, Adjust adjust) {
  schema::RecordSchema s{
      .className = className,
      .objectType = objectType,
      .read = {},
      .add = {},
      .mod = {},
      .ret = {},
      .rules = {},
      .fields = T::kFields,
      .make = [] { return std::shared_ptr<Record>(T::Create()); },
  };
  adjust(s);
  return s;
}

}  // namespace Pavimo60

// ---------------------------------------------------------------- groups and segments
//
// A transaction type's field list takes a shared group by naming it with the
// list's own X (and, for a family header, the type's change rule):
//   #define PV_BILL_FIELDS(X) X(Vendor, "VendorRef", Ref, None, voListVendors) PV_TXN_TAX_TOTALS(X)
// and its element lists are built from segments: the identity below, its
// family's header (SalesDocument.h, ...), then its own elements.

// The non-US tax totals: no public setter (the type's lets check the
// edition first).
#define PV_TXN_TAX_TOTALS(X)                        \
  X(Tax1TotalTotal, "Tax1Total", Currency, None, 0) \
  X(Tax2TotalTotal, "Tax2Total", Currency, None, 0)

// The non-US tax totals in a body of type T: each once set by its let, on a
// non-US session.
#define PV_TXN_TAX_TOTAL_ELEMENTS(T)                                                                        \
  {.field = &F(T::F_Tax1TotalTotal), .when = ::Pavimo60::schema::When::Hook,                      \
   .whenHook = &::Pavimo60::TxnRecord::Tax1Set},                                                           \
      {.field = &F(T::F_Tax2TotalTotal), .when = ::Pavimo60::schema::When::Hook,                  \
       .whenHook = &::Pavimo60::TxnRecord::Tax2Set}
// The identity a Mod body begins with.
#define PV_TXN_MOD_IDENTITY {&::Pavimo60::TxnRecord::kTxnID}, {&::Pavimo60::TxnRecord::kEditSequence}
// The identity a Ret echo begins with (its times as dates).
#define PV_TXN_RET_IDENTITY                                                \
  {&::Pavimo60::TxnRecord::kTxnID},                                        \
      {.field = &::Pavimo60::TxnRecord::kTimeCreated, .dateOnly = true},   \
      {.field = &::Pavimo60::TxnRecord::kTimeModified, .dateOnly = true},  \
      {&::Pavimo60::TxnRecord::kEditSequence}, {&::Pavimo60::TxnRecord::kTxnNumber}
// The header every reader takes (a type's read list adds its lines and the
// fields it reads of its own).
#define PV_TXN_READ_HEADER                                                                      \
  &::Pavimo60::TxnRecord::kTxnID, &::Pavimo60::TxnRecord::kTimeCreated,                         \
      &::Pavimo60::TxnRecord::kTimeModified, &::Pavimo60::TxnRecord::kEditSequence,             \
      &::Pavimo60::TxnRecord::kTxnNumber, &::Pavimo60::TxnRecord::kTxnDate,                     \
      &::Pavimo60::TxnRecord::kRefNumber, &::Pavimo60::TxnRecord::kUserData
