/*
 * Holds the header fields, line collections and linked transactions that transaction types share,
 * and moves them between QuickBooks XML and memory. Field descriptors point at accessor functions,
 * and the schema routines use the type's schema to read a record and to write its Add, Mod and Ret
 * bodies. A load that brings no lines is flagged; ReadLinesOnFirstUse then goes through
 * TxnCollection::GetMe, which comes back into ReadLinesFrom. The checked setters apply the setter
 * rule, store the value and mark the field as set.
 */
#include "Pavimo60/records/TxnRecord.h"

#include <string_view>

#include "Pavimo60/records/TxnCollection.h"
#include "Pavimo60/records/TxnLines.h"
#include "Pavimo60/records/txnLinkedTransactions.h"
#include "Pavimo60/session/DomainHooks.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/VersionGates.h"
#include "Pavimo60/session/pvErrors.h"
#include "Pavimo60/session/pvListObject.h"
#include "Pavimo60/session/pvListObjectRef.h"
#include "Pavimo60/session/xmlBldr.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/ComponentError.h"
#include "platform/xml/Xml.h"

namespace Pavimo60 {

using platform::Variant;
using schema::Kind;
using schema::Setter;

// The shared fields' accessors: the descriptors below point here.
struct TxnRecordFields {
  // The cast is unchecked, so these accessors are for a TxnRecord only; Declares below makes the
  // checked cast that tells whether a record is one.
  static const TxnRecord& T(const Record& r) { return static_cast<const TxnRecord&>(r); }
  static TxnRecord& T(Record& r) { return static_cast<TxnRecord&>(r); }
  static Variant GetTxnID(const Record& r) { return Variant(T(r).txnId_); }
  static void SetTxnID(Record& r, const Variant& v) { T(r).txnId_ = v.ToString(); }
  static Variant GetTimeCreated(const Record& r) { return Variant(T(r).timeCreated_); }
  static void SetTimeCreated(Record& r, const Variant& v) { T(r).timeCreated_ = v.ToDate(); }
  static Variant GetTimeModified(const Record& r) { return Variant(T(r).timeModified_); }
  static void SetTimeModified(Record& r, const Variant& v) { T(r).timeModified_ = v.ToDate(); }
  static Variant GetEditSequence(const Record& r) { return Variant(T(r).editSequence_); }
  static void SetEditSequence(Record& r, const Variant& v) { T(r).editSequence_ = v.ToString(); }
  static Variant GetTxnNumber(const Record& r) { return Variant(T(r).txnNumber_); }
  static void SetTxnNumber(Record& r, const Variant& v) { T(r).txnNumber_ = v.ToLong(); }
  static Variant GetTxnDate(const Record& r) { return Variant(T(r).txnDate_); }
  static void SetTxnDate(Record& r, const Variant& v) { T(r).txnDate_ = v.ToDate(); }
  static Variant GetRefNumber(const Record& r) { return Variant(T(r).refNumber_); }
  static void SetRefNumber(Record& r, const Variant& v) { T(r).refNumber_ = v.ToString(); }
  static Variant GetUserData(const Record& r) { return T(r).userData_; }
  static void SetUserData(Record& r, const Variant& v) { T(r).userData_ = v; }
  static Variant GetNone(const Record&) { return {}; }
  static void SetNone(Record&, const Variant&) {}
  static RecordLines* Lines1(Record& r) { return T(r).lines_[0].get(); }
  static RecordLines* Lines2(Record& r) { return T(r).lines_[1].get(); }
  static bool Declares(const Record& r) { return dynamic_cast<const TxnRecord*>(&r) != nullptr; }
};

using TF = TxnRecordFields;
// The name is pasted into the descriptor and both accessors: PV_TXN_FIELD(TxnID, ...) defines
// kTxnID and needs GetTxnID and SetTxnID above, so a new shared field starts with its two
// accessors.
#define PV_TXN_FIELD(Name, Elem, Kind_)                                                                      \
  const schema::Field TxnRecord::k##Name{#Name, Elem, Kind::Kind_, Setter::None, 0, &TF::Get##Name, &TF::Set##Name, \
                                         nullptr, nullptr, nullptr, &TF::Declares};
PV_TXN_FIELD(TxnID, "TxnID", Text)
PV_TXN_FIELD(TimeCreated, "TimeCreated", DateTime)
PV_TXN_FIELD(TimeModified, "TimeModified", DateTime)
PV_TXN_FIELD(EditSequence, "EditSequence", Text)
PV_TXN_FIELD(TxnNumber, "TxnNumber", Int32)
PV_TXN_FIELD(TxnDate, "TxnDate", Date)
PV_TXN_FIELD(RefNumber, "RefNumber", Text)
PV_TXN_FIELD(UserData, "UserData", Value)
#undef PV_TXN_FIELD
const schema::Field TxnRecord::kLines1{"ItemLines", "", Kind::Lines, Setter::None, 0, &TF::GetNone, &TF::SetNone,
                                       nullptr, nullptr, &TF::Lines1, &TF::Declares};
const schema::Field TxnRecord::kLines2{"ExpenseLines", "", Kind::Lines, Setter::None, 0, &TF::GetNone, &TF::SetNone,
                                       nullptr, nullptr, &TF::Lines2, &TF::Declares};

namespace {
const schema::Field* const kTxnReadFields[] = {PV_TXN_READ_HEADER};
const schema::Field* const kTxnReadWithLinesFields[] = {PV_TXN_READ_HEADER, &TxnRecord::kLines1};

const SessionState& S() { return SessionState::Current(); }
}  // namespace
const std::span<const schema::Field* const> TxnRecord::kTxnRead = kTxnReadFields;
const std::span<const schema::Field* const> TxnRecord::kTxnReadWithLines = kTxnReadWithLinesFields;

// Either collection may be null, and one that is not a TxnLines gets no owner type or sink here.
// The event handler captures this, so the record has to stay at the address where it was
// constructed.
TxnRecord::TxnRecord(const schema::RecordSchema& schema, std::shared_ptr<RecordLines> items,
                     std::shared_ptr<RecordLines> expenses)
    : Record(schema),
      sink_(pvEventSink::Create()),
      linkedTxns_(txnLinkedTransactions::Create()),
      lines_{std::move(items), std::move(expenses)} {
  linkedTxns_->SetOwnerType(schema.objectType);
  for (const auto& l : lines_)
    if (auto* txnLines = dynamic_cast<TxnLines*>(l.get())) {
      txnLines->SetOwnerType(schema.objectType);
      txnLines->SetEventSink(sink_);
    }
  // The sink calls the header's hook; the header outlives its sink's use
  // (lines hold the sink, the header holds the lines).
  sinkConnection_ = sink_->voEvent.Connect([this](voEnumEventTypes& id, std::string& param) { OnLineEvent(id, param); });
}

TxnRecord::~TxnRecord() = default;

// Afterwards the collections report no adds or removals and give new lines no sink. A line made
// earlier keeps the sink that Prepare handed to it.
void TxnRecord::DetachLineSinks() {
  for (const auto& l : lines_)
    if (auto* txnLines = dynamic_cast<TxnLines*>(l.get())) txnLines->SetEventSink(nullptr);
}

std::int32_t TxnRecord::XMLInsert(xmlBldr& b) {
  schema::WriteBody(*this, Schema().add, b);
  return 0;
}
std::int32_t TxnRecord::XMLModify(xmlBldr& b) {
  schema::WriteBody(*this, Schema().mod, b);
  return 0;
}
std::int32_t TxnRecord::XMLQueryRs(xmlBldr& b) {
  schema::WriteBody(*this, Schema().ret, b);
  return 0;
}
Variant TxnRecord::FromDom(pugi::xml_node node) {
  LoadFromDom(node);
  return Variant(std::int32_t(0));
}

platform::OleDate TxnRecord::Today() { return platform::Clock::NowDate().DatePart(); }

// Stores the date directly, so no setter rule runs and the field is not marked as set here.
void TxnRecord::ApplyAddDefaults() { txnDate_ = Today(); }

std::shared_ptr<pvErrors> TxnRecord::Errors() {
  if (!errors_) errors_ = pvErrors::Create();
  return errors_;
}

voEnumObjectState TxnRecord::ObjectState() const { return schema::ReportedState(*this, state_); }

namespace {
bool IsLineElement(const RecordLines& lines, std::string_view name, bool& group, int& kind) {
  // A spec with its own kindOf decides alone, and a negative kind means the element is no line.
  // Without kindOf, kind keeps the value the caller gave it.
  if (lines.Spec().kindOf) {
    group = false;
    kind = lines.Spec().kindOf(name);
    return kind >= 0;
  }
  // The length test makes the match exact: for a base name InvoiceLine, InvoiceLineRet matches and
  // InvoiceLineRetX does not. An empty base name matches nothing.
  auto is = [&](std::string_view base) {
    return !base.empty() && name.size() == base.size() + 3 && name.substr(0, base.size()) == base &&
           name.substr(base.size()) == "Ret";
  };
  // A line also under its bare name, as the reader takes it.
  if (is(lines.BaseName(false)) || (!lines.BaseName(false).empty() && name == lines.BaseName(false))) {
    group = false;
    return true;
  }
  if (is(lines.BaseName(true))) {
    group = true;
    return true;
  }
  return false;
}
}  // namespace

void TxnRecord::LoadFromDom(pugi::xml_node node) {
  // A load empties the links and (inside the engine) the lines without their
  // change rules: a reload after a commit works on every version.
  linkedTxns_->ClearForRead();
  schema::ReadRecord(*this, node);
  bool anyLine = false;
  for (const auto& l : lines_)
    if (l && l->Count() != 0) anyLine = true;
  // An answer without lines looks the same whether the query left them out or the transaction has
  // none, so both cases set the flag.
  linesNotLoaded_ = !anyLine;
}

void TxnRecord::ReadLinesFrom(pugi::xml_node node, bool withLinks) {
  for (const auto& l : lines_)
    if (l) l->ClearForRead();
  // Links are emptied only when the request asked for them; otherwise the answer could not fill
  // them again and the ones already held would be lost.
  if (withLinks) linkedTxns_->ClearForRead();
  bool anyLine = false;
  for (auto child : platform::xml::ChildElements(node)) {
    std::string_view name = child.name();
    if (withLinks && name == "LinkedTxn") {
      linkedTxns_->AddFromDom(child);
      continue;
    }
    for (const auto& l : lines_) {
      bool group = false;
      int kind = -1;
      // The first collection that knows the element takes it; an element that none of them knows
      // is skipped.
      if (!l || !IsLineElement(*l, name, group, kind)) continue;
      auto line = l->Add(group);
      if (l->Spec().setKind) l->Spec().setKind(*line, kind);
      schema::ReadRecord(*line, child);
      anyLine = true;
      break;
    }
  }
  linesNotLoaded_ = !anyLine;
}

void TxnRecord::KeyByTxnId(Record& r) {
  auto& t = static_cast<TxnRecord&>(r);
  t.SetCollectionKey(t.TxnId());
}

// Does nothing for a New record or one without a TxnID, since there is nothing to ask QuickBooks
// for, and nothing without a company. GetMe refills the lines through ReadLinesFrom; when it is
// refused, the status goes to the collection's Errors and the flag stays set, so the next use asks
// again.
void TxnRecord::ReadLinesOnFirstUse(CollectionSlot slot) {
  if (!linesNotLoaded_ || txnId_.empty() || state_ == voObjectStateNew) return;
  auto company = S().Company;
  if (!company) return;
  if (auto master = std::dynamic_pointer_cast<TxnCollection>(CompanyCollection(*company, slot))) master->GetMe(*this);
}

void TxnRecord::LetChecked(const schema::Field& field, const Variant& v, Setter rule) {
  // The rule comes before the store, so a setter it refuses leaves both the old value and the set
  // mark as they were.
  CheckSetter(rule);
  field.set(*this, v);
  MarkSet(field);
}

std::shared_ptr<platform::Object> TxnRecord::Lookup(std::int32_t listType, const std::string& name) {
  if (name.empty()) return nullptr;
  auto ref = schema::NewRef(listType);
  ref->SetFullName(name);
  return ref->Object();
}

bool TxnRecord::LetResolved(const schema::Field& field, const std::string& name, Resolve order, Setter rule,
                            ErrNum error, const char* message, std::shared_ptr<platform::Object>& resolved) {
  // The order decides what an empty name does. With RuleFirst the rule is checked, the empty name
  // is stored and the field is marked set; with LookupFirst the method returns false with the
  // field unchanged and the rule unchecked. A name that is not empty and does not resolve raises
  // under either order, before anything is stored. The object found goes back in resolved, so the
  // caller needs no second lookup.
  if (order == Resolve::RuleFirst) CheckSetter(rule);
  resolved = Lookup(field.arg, name);
  if (!resolved) {
    if (!name.empty()) RaiseError(error, message);
    if (order == Resolve::LookupFirst) return false;
  } else if (order == Resolve::LookupFirst) {
    CheckSetter(rule);
  }
  auto& ref = *field.ref(*this);
  ref.SetFullName(name);
  if (resolved)
    if (auto entry = std::dynamic_pointer_cast<pvListObject>(resolved)) ref.SetListID(entry->ListID());
  MarkSet(field);
  return true;
}

void TxnRecord::RaiseError(ErrNum number, const std::string& message) const {
  platform::Raise(number, std::string(src::kClassSetterPrefix) + Schema().className, message);
}

// Adds up what each line's Commit returns; lines that own no custom fields are passed over. The
// fields are committed under the transaction's ID and the line's TxnLineID, so the lines must
// carry their IDs before this runs.
std::int32_t TxnRecord::SaveLineDataExtensions(const std::string& TxnId) {
  std::int32_t errors = 0;
  for (const auto& l : lines_) {
    if (!l) continue;
    for (const auto& line : *l)
      if (auto* owner = dynamic_cast<DataExtensionsOwner*>(line.get())) {
        owner->SetDataExtOwnerType(Schema().objectType);
        errors += owner->CustomFields()->Commit(TxnId, line->TxnLineID());
      }
  }
  return errors;
}

// ---------------------------------------------------------------- conditions

bool TxnRecord::CountryNotUSAbove5(const Record&) {
  // The version bound is exclusive: 5.0 fails and 6.0 passes.
  return S().Country != "US" && S().SessionQBXMLVersionNumber > platform::Currency::FromInt(5);
}
bool TxnRecord::IsUS(const Record&) { return !S().IsNonUSEdition; }
bool TxnRecord::IsNonUS(const Record&) { return S().IsNonUSEdition; }
bool TxnRecord::IsUKOrAustralian(const Record&) { return S().IsUKEdition || S().IsAustralianEdition; }
bool TxnRecord::MultiCurrency(const Record&) {
  // Both tests come before the company is asked, because the call below dereferences it. Version
  // 8.0 itself passes.
  if (S().SessionQBXMLVersionNumber < platform::Currency::FromInt(8) || !S().Company) return false;
  return CompanyMultiCurrencyOn(*S().Company);
}

// ---------------------------------------------------------------- the tax totals

const schema::Field* TxnRecord::TaxTotalField(int which) const {
  const std::string_view name = which == 1 ? "Tax1TotalTotal" : "Tax2TotalTotal";
  // The type's own fields are searched before its read list. Null means the type has no such
  // total: Required turns that into an error, while the IsSet methods answer false.
  for (const auto& f : Schema().fields)
    if (name == f.name) return &f;
  for (const schema::Field* f : Schema().read)
    if (name == f->name) return f;
  return nullptr;
}

namespace {
const schema::Field& Required(const schema::Field* f) {
  if (!f) platform::vb::RaiseVb(platform::vb::kObjectDoesntSupport);
  return *f;
}
}  // namespace

void TxnRecord::SetTax1TotalTotal(platform::Currency v) {
  // Support is tested before the edition, so a type without this total gives the same error in
  // every edition.
  const auto& f = Required(TaxTotalField(1));
  modQBObjLib::RequireNonUSVersion(true);
  LetChecked(f, Variant(v), Setter::Modify);
}
void TxnRecord::SetTax2TotalTotal(platform::Currency v) {
  const auto& f = Required(TaxTotalField(2));
  modQBObjLib::RequireNonUSVersion(true);
  LetChecked(f, Variant(v), Setter::Modify);
}
platform::Currency TxnRecord::Tax1Total() const {
  const auto& f = Required(TaxTotalField(1));
  modQBObjLib::RequireNonUSVersion(true);
  return f.get(*this).ToCurrency();
}
platform::Currency TxnRecord::Tax2Total() const {
  const auto& f = Required(TaxTotalField(2));
  modQBObjLib::RequireNonUSVersion(true);
  return f.get(*this).ToCurrency();
}
// Unlike the getters, this runs no edition check and does not raise for a type without the total,
// so Tax1Set can use it as a plain condition.
bool TxnRecord::Tax1TotalIsSet() const {
  const auto* f = TaxTotalField(1);
  return f && IsSet(*f);
}
bool TxnRecord::Tax2TotalIsSet() const {
  const auto* f = TaxTotalField(2);
  return f && IsSet(*f);
}
bool TxnRecord::Tax1Set(const Record& r) { return IsNonUS(r) && static_cast<const TxnRecord&>(r).Tax1TotalIsSet(); }
bool TxnRecord::Tax2Set(const Record& r) { return IsNonUS(r) && static_cast<const TxnRecord&>(r).Tax2TotalIsSet(); }

// True only when the type's Mod body writes links and at least one link is New. The body is
// recognised by the address of WriteLinkToTxn, so a type that wrote its links through another
// function would not be counted.
bool TxnRecord::HasLinksForMod() const {
  bool carried = false;
  for (const auto& e : Schema().mod.elements)
    if (e.write == &TxnRecord::WriteLinkToTxn) carried = true;
  if (!carried) return false;
  for (const auto& l : *linkedTxns_)
    if (l->ObjectState() == voObjectStateNew) return true;
  return false;
}

// Static with a plain signature, so that a schema's element list can hold its address as a writer.
void TxnRecord::WriteLinkToTxn(const Record& r, xmlBldr& b) {
  static_cast<const TxnRecord&>(r).linkedTxns_->BuildLinkToTxnXml(b);
}
void TxnRecord::WriteLinkedTxns(const Record& r, xmlBldr& b) {
  static_cast<const TxnRecord&>(r).linkedTxns_->BuildLinkedTxnsXml(b);
}

}  // namespace Pavimo60
