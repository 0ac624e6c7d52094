/*
 * Runs a collection of QuickBooks transactions whose differences between types come from a profile
 * and a catalogue row. New members pass through BeginAdd and EndAdd; Commit then validates them,
 * lets AppendMemberRequest write an add or modify for each, and hands the answers back by member
 * position to the Commit... methods, which reload or report. Where automatic numbers are wanted,
 * Commit sends one member twice, first with the thread's session state swapped to a second
 * connection. Delete and Void send their own single request. A dispatch table exposes the same
 * methods by name, turning positional or named arguments into typed calls.
 */
#include "Pavimo60/records/TxnCollection.h"

#include "Pavimo60/enums/modQBObjLib.h"
#include "Pavimo60/records/RecordLines.h"
#include "Pavimo60/catalogue/RecordTypeCatalogue.h"
#include "Pavimo60/session/ByNameArgs.h"
#include "Pavimo60/session/CommitAnswer.h"
#include "Pavimo60/session/DBInterface.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/VersionGates.h"
#include "Pavimo60/session/modQBObjLib.h"
#include "Pavimo60/session/pvErrors.h"
#include "Pavimo60/session/xmlBldr.h"
#include "platform/runtime/ClassFactory.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/KeyedItem.h"
#include "platform/runtime/Text.h"
#include "platform/runtime/ThreadContext.h"
#include "platform/xml/Xml.h"

namespace Pavimo60 {

using platform::Variant;

// ---------------------------------------------------------------- numbering round

namespace {
constexpr const char* kSecondProcessor = "QBXMLRP.RequestProcessor";
}

// Processor and ticket are tested separately, so a call that finds both does nothing, and one that
// follows a failed BeginSession tries only that step again. It must run before a NumberingRound is
// built, because the constructor copies the second processor and ticket into the session as they
// stand.
void NumberingRound::OpenSecondSession() {
  auto& s = SessionState::Current();
  if (!s.SecondRequestProcessor) {
    auto rp = platform::ClassFactory::Instance().CreateAs<platform::qbxmlrp::RequestProcessor>(kSecondProcessor);
    // Kept for the thread whatever follows: a later switch does not open it again.
    s.SecondRequestProcessor = rp;
    rp->OpenConnection("", s.SessionAppName);
  }
  // The session's own company file, not whichever QuickBooks has open: the
  // numbered transaction must land where the rest of the session writes.
  if (s.SecondSessionTicket.empty())
    s.SecondSessionTicket = s.SecondRequestProcessor->BeginSession(s.CompanyPath, platform::qbxmlrp::FileOpenMode::DontCare);
}

// Saves the four session values before overwriting them. While the object is active, whatever
// reads the session's processor, ticket or version gets the second session at qbXML 2.1; the raw
// 21000 is 2.1 held in ten-thousandths.
NumberingRound::NumberingRound() {
  auto& s = SessionState::Current();
  processor_ = s.RequestProcessor;
  ticket_ = s.SessionTicket;
  versionText_ = s.SessionQBXMLVersion;
  version_ = s.SessionQBXMLVersionNumber;
  active_ = true;
  s.RequestProcessor = s.SecondRequestProcessor;
  s.SessionTicket = s.SecondSessionTicket;
  s.SessionQBXMLVersionNumber = platform::Currency::FromRaw(21000);
  // A version text that starts with a digit, such as "8.0", becomes "2.1". One with a two-letter
  // prefix keeps the prefix, so "CA8.0" becomes "CA2.0", while the numeric version is 2.1 in both
  // cases.
  const bool numeric = !versionText_.empty() && (versionText_[0] >= '0' && versionText_[0] <= '9');
  s.SessionQBXMLVersion = numeric ? "2.1" : versionText_.substr(0, 2) + "2.0";
}

// Clearing active_ first makes a second call do nothing, so an explicit Restore and the
// destructor's call can both happen without writing old values over later changes.
void NumberingRound::Restore() {
  if (!active_) return;
  active_ = false;
  auto& s = SessionState::Current();
  s.RequestProcessor = processor_;
  s.SessionTicket = ticket_;
  s.SessionQBXMLVersion = versionText_;
  s.SessionQBXMLVersionNumber = version_;
}

// Restoring here brings the session back when a pass leaves by an exception too.
NumberingRound::~NumberingRound() { Restore(); }

// ---------------------------------------------------------------- members

namespace {
}  // namespace

// A null row name is looked up as an empty one. A row that is not found, or that has an empty
// request name, raises, so a collection cannot be built on a type that has no request to send.
schema::TxnTarget schema::TargetOf(const TxnProfile& profile) {
  const RecordType* row = FindRecordType(profile.row ? profile.row : "");
  if (!row || !*row->request) platform::vb::RaiseVb(platform::vb::kInvalidProcedureCall);
  // The last value becomes commitSavesValues: it is true unless the row carries
  // kCommitLeavesValues, and CommitSaveExtras reads it to decide whether custom fields are saved
  // after a commit.
  return {row->request, std::string(row->RequestTable()), voEnumListObjectType(row->objectType),
          !row->Has(kCommitLeavesValues)};
}

// The profile is kept by pointer and must outlive the collection. The row lookup for emptying_ is
// not tested because TargetOf raises for an unknown row; since C++ initialises members in
// declaration order, target_ has to stay declared before emptying_.
TxnCollection::TxnCollection(const schema::TxnProfile& profile)
    : profile_(&profile),
      target_(schema::TargetOf(profile)),
      errors_(pvErrors::Create()),
      emptying_(&schema::EmptyingFor(FindRecordType(profile.row)->collection)) {}

TxnCollection::~TxnCollection() = default;

// Created on first use and then kept. Commit and DeleteOrVoid work with builders of their own, so
// neither writes into this one.
xmlBldr& TxnCollection::Builder() {
  if (!builder_) builder_ = xmlBldr::Create();
  return *builder_;
}

std::shared_ptr<TxnRecord> TxnCollection::Member(const Variant& key) const {
  return platform::ItemAt(members_, key);
}

bool TxnCollection::ItemExists(const Variant& key) const {
  return platform::HasItemAt(members_, key);
}

// Drops the member from the collection only; Delete is the call that also sends a request to
// QuickBooks.
void TxnCollection::Remove(const Variant& key) {
  platform::RemoveItemAt(members_, key);
}

// Both checks come before the assignment and apply to False as well as True, so a refused call
// leaves the switch as it was.
void TxnCollection::SetIncludeDataExtensions(bool v) {
  if (!profile_->dataExtensions) platform::vb::RaiseVb(platform::vb::kObjectDoesntSupport);
  modQBObjLib::RequireQBXMLVersion(2);
  includeDataExtensions_ = v;
}

void TxnCollection::SetIncludeLinkedTxns(bool v) {
  // linkedTxnsFrom holds a version in ten-thousandths: 30000 divided by 10000 asks for version 3.
  // Zero, or a row that is not found, means no version check.
  if (const RecordType* row = FindRecordType(profile_->row); row && row->linkedTxnsFrom != 0)
    modQBObjLib::RequireQBXMLVersion(std::int16_t(row->linkedTxnsFrom / 10000));
  includeLinkedTxns_ = v;
}

void TxnCollection::SetAutoNumbers(bool v) {
  // Switched off first, so that a failure to open the second session leaves numbering off. At 2.1
  // or below the request is ignored without an error, since the session has no higher version to
  // run the second pass on.
  autoNumbers_ = false;
  if (!v || SessionState::Current().SessionQBXMLVersionNumber <= platform::Currency::FromRaw(21000)) return;
  NumberingRound::OpenSecondSession();
  autoNumbers_ = true;
}

// Compares object identity, not TxnId, and counts from one. Zero is free to mean "not a member",
// which Commit relies on.
std::int32_t TxnCollection::IndexOfMember(const TxnRecord& member) const {
  std::int32_t i = 0;
  for (const auto& m : members_) {
    ++i;
    if (m.get() == &member) return i;
  }
  return 0;
}

// Temporary keys count as well, because EndAdd stores them as the member's TxnId.
bool TxnCollection::ContainsTxnId(const std::string& TxnId) const {
  for (const auto& m : members_)
    if (m->TxnId() == TxnId) return true;
  return false;
}

// The common gate for writing: BeginAdd, DeleteOrVoid and Commit call it before they change or
// send anything.
void TxnCollection::RequireWrites() const {
  if (profile_->queryOnly) platform::vb::RaiseVb(platform::vb::kObjectDoesntSupport);
}

// First half of an add: the member gets its defaults but is not in the collection until EndAdd, so
// the caller can fill it in between.
std::shared_ptr<TxnRecord> TxnCollection::BeginAdd() {
  RequireWrites();
  errors_->Clear();
  auto m = profile_->newMember();
  m->ApplyAddDefaults();
  // Raised while the new member is still held only by m, so it is dropped and members_ stays
  // unchanged, although the earlier errors have been cleared by then.
  if (!isMaster_) platform::Raise(err::kMasterOnly, profile_->className, msg::kMasterOnly);
  return m;
}

namespace {
// The temporary keys of new documents: one counter per thread, shared by
// every collection that gives them, and apart from the pending keys of new
// names (a customer made while a document is filled takes none of these).
struct TempKeyCounter {
  std::int32_t value = 0;
};
std::int32_t NextTempKey() {
  auto& counter = platform::ThreadContext::Current().Get<TempKeyCounter>();
  // Tested before the increment because signed overflow is undefined in C++. The first key is 1
  // and the last that can be given is INT32_MAX; after that each call raises.
  if (counter.value == INT32_MAX) platform::vb::RaiseVb(platform::vb::kOverflow);
  return ++counter.value;
}
}  // namespace

void TxnCollection::EndAdd(const std::shared_ptr<TxnRecord>& m) {
  // Without pending keys the member goes in unkeyed and can be reached by position only.
  if (!profile_->pendingKeys) {
    members_.Add(m);
    return;
  }
  // "CreditMemo7", "JournalEntry8": one counter for every collection's Add.
  std::string id = std::string(profile_->className) + platform::IntToText(NextTempKey());
  // The temporary key serves as both TxnId and collection key, so a document can be found by
  // either before QuickBooks has given it an id.
  m->SetTxnId(id);
  m->SetCollectionKey(id);
  members_.Add(m, id);
}

// ---------------------------------------------------------------- delete and void

std::int32_t TxnCollection::DeleteOrVoid(const std::string& TxnId, bool bRemove, bool isVoid) {
  RequireWrites();
  // Noted before any query runs, so it tells whether the caller's collection held the document at
  // the start.
  bool held = ContainsTxnId(TxnId);
  std::string type;
  if (profile_->memberKind && !isVoid) {
    // The kind QuickBooks keeps it as names the delete: found first.
    auto m = GetByTxnID(TxnId, false, {});
    if (!m) platform::Raise(err::kInvalidListOrTxnID, profile_->className, msg::kInvalidListOrTxnID);
    type = profile_->memberKind(*m);
    held = true;
  } else {
    type = modQBObjLib::EnumToText(target_.objectType, voeObjectType);
  }
  // A separate builder keeps this request apart from anything being built in the collection's own.
  auto b = xmlBldr::Create();
  const char* rq = isVoid ? "TxnVoidRq" : "TxnDelRq";
  b->NewClear();
  b->OpenAggregate(rq, "requestID", "1");
  b->CreateElement(isVoid ? "TxnVoidType" : "TxnDelType", type);
  b->CreateElement("TxnID", TxnId);
  b->EndAggregate(rq);
  b->NewSendRequest();
  // The raise comes before the removal, so a refused delete or void leaves the member in place.
  if (b->ErrNumber() != 0)
    platform::Raise(isVoid ? err::kVoidRefused : err::kDeleteRefused, profile_->className, b->ErrMsg());
  // Positions count from one: if the third member has the id, the loop stops with i at 3. The
  // removal depends on held because a search that matched nothing would end on the last member.
  // Removing by position also works for members that were added without a key.
  if (bRemove && held) {
    std::size_t i = 0;
    for (const auto& m : members_) {
      ++i;
      if (m->TxnId() == TxnId) break;
    }
    members_.Remove(i);
  }
  // Failures leave by an exception, so a normal return carries no further information.
  return 0;
}

std::int32_t TxnCollection::Delete(const std::string& TxnId, bool bRemove) { return DeleteOrVoid(TxnId, bRemove, false); }

std::int32_t TxnCollection::Void(const std::string& TxnId, bool bRemove) {
  // A type QuickBooks never voids has no such member.
  if (!profile_->voidable) platform::vb::RaiseVb(platform::vb::kObjectDoesntSupport);
  return DeleteOrVoid(TxnId, bRemove, true);
}

// ---------------------------------------------------------------- validate and commit

bool TxnCollection::Validate() {
  // Goes through every member even after a failure, so one call reports all the invalid ones. n
  // counts valid members too: if only the third fails, the Position style records "3".
  errors_->Clear();
  std::size_t n = 0;
  bool failed = false;
  for (const auto& m : members_) {
    ++n;
    if (m->Validate()) continue;
    switch (profile_->validateField) {
      case schema::ValidateField::Position:
        errors_->Add(err::kValidateFailed, platform::IntToText(std::int64_t(n)), msg::kValidateFailed);
        break;
      case schema::ValidateField::CollectionKey:
        errors_->Add(err::kValidateFailed, m->CollectionKey(), msg::kValidateFailed);
        break;
      case schema::ValidateField::None: failed = true; break;
    }
  }
  // The None style records no error entry, so the flag has to be tested beside the count;
  // otherwise an invalid member of such a type would pass.
  return !failed && errors_->Count() == 0;
}

// True when a request was written. A Dirty member of a type QuickBooks
// cannot modify gets the refusal in its own and the collection's Errors, and
// the others still go.
bool TxnCollection::AppendMemberRequest(TxnRecord& m, xmlBldr& b, std::size_t position) {
  // OwnState and ObjectState are asked separately. Under ModWhenChanged, a member whose own state
  // is clean still goes as a modify when ObjectState answers Dirty.
  const auto own = m.OwnState();
  bool mod = own == voObjectStateDirty;
  if (own == voObjectStateClean) {
    switch (profile_->cleanSends) {
      case schema::CleanSends::Nothing: return false;
      case schema::CleanSends::ModWhenChanged: mod = m.ObjectState() == voObjectStateDirty; break;
      case schema::CleanSends::ModWhenLinesChanged:
        // A type may lack either line slot, so its presence is tested before its changes are
        // looked at.
        mod = (m.LinesSlot(0) && schema::PartChanged(m, TxnRecord::kLines1)) ||
              (m.LinesSlot(1) && schema::PartChanged(m, TxnRecord::kLines2));
        break;
    }
    // A link the caller added to a loaded document goes in its Mod.
    if (!mod && profile_->cleanSends != schema::CleanSends::Nothing && m.HasLinksForMod()) mod = true;
    // A clean member with nothing to send writes no request and records no error; Commit uses that
    // to tell it from a refused one.
    if (!mod) return false;
  }
  if (own == voObjectStateNew) {
    if (profile_->memberKind) {
      // The request is named after the member's kind: a kind of "Check" gives CheckAddRq around
      // CheckAdd. The requestID carries the member's position, and the inner aggregate must be
      // closed before the outer.
      const std::string kind = profile_->memberKind(m);
      b.OpenAggregate(kind + "AddRq", "requestID", platform::IntToText(std::int64_t(position)));
      b.OpenAggregateOnly(kind + "Add");
      m.XMLInsert(b);
      b.EndAggregate(kind + "Add");
      b.EndAggregate(kind + "AddRq");
    } else {
      b.InsertAddRq(m, std::int32_t(position));
    }
    return true;
  }
  // New members have returned above, as have clean ones with nothing to send, so a member that
  // arrives here without mod is in a state other than New, Dirty or Clean.
  if (!mod) modQBObjLib::RaiseObjectError(profile_->className, msg::kUnknownObjectState);
  // A null result means the modify is allowed; otherwise it is the text of the refusal.
  if (const char* refusal = schema::RefusalNow(m.Schema().mod)) {
    // All or nothing: the raise leaves the commit before anything is sent.
    if (profile_->refusedMod == schema::RefusedMod::Raises)
      modQBObjLib::RaiseObjectError(m.Schema().className, profile_->refusedModText ? profile_->refusedModText : refusal);
    // The entry in the member's own Errors also keeps Commit from counting it as unsent.
    m.Errors()->Add(err::kInternal, "", refusal);
    errors_->Add(err::kCommitFailed, CommitKey(position), msg::kCommitFailed);
    return false;
  }
  b.InsertModRq(m, std::int32_t(position));
  return true;
}

std::int32_t TxnCollection::Commit(const std::shared_ptr<TxnRecord>& member) {
  // A null member commits the whole collection, otherwise just the given one. Only a single member
  // can take the numbering round, and an invalid or foreign one is sent down the ordinary path,
  // which records the matching error.
  RequireWrites();
  if (!isMaster_) platform::Raise(err::kMasterOnly, profile_->className, msg::kMasterOnly);
  const bool numbering = member && autoNumbers_;
  if (!numbering || !member->Validate() || IndexOfMember(*member) == 0) {
    CommitRun run(*errors_, profile_->className, msg::kQuickBooksField);
    auto& b = run.Builder();
    if (!member) {
      std::size_t n = 0;
      for (const auto& m : members_) {
        // Counted before validation so that n stays the position in members_. If the second of
        // three is invalid, the requests carry 1 and 3.
        ++n;
        // Rekeyed before validation, so an error for the third member is filed under "3" and not
        // under its former key.
        if (!profile_->commitKeepsKeys && profile_->commitKeysPositions)
          m->SetCollectionKey(platform::IntToText(std::int64_t(n)));
        if (!m->Validate()) {
          errors_->Add(err::kValidateFailed, m->CollectionKey(), msg::kValidateFailed);
          continue;
        }
        // Unsent is for a member that has an id, had nothing to write and shows no errors. A
        // refused modify has an entry in its own Errors and is left out.
        if (AppendMemberRequest(*m, b, n)) run.Sent(n);
        else if (!m->TxnId().empty() && m->Errors()->Count() == 0) run.Unsent(n);
      }
    } else if (!member->Validate()) {
      // Validity is tested before membership, so an object that is both invalid and foreign is
      // reported as invalid, with field 0.
      const std::int32_t field = profile_->invalidMemberFieldZero ? 0 : IndexOfMember(*member);
      errors_->Add(err::kValidateFailed, platform::IntToText(field), msg::kValidateFailed);
    } else if (std::int32_t pos = IndexOfMember(*member); pos == 0) {
      errors_->Add(err::kNotMember, profile_->notMemberField ? profile_->notMemberField : profile_->className,
                   msg::kNotMember);
    } else if (AppendMemberRequest(*member, b, std::size_t(pos))) {
      run.Sent(std::size_t(pos));
    } else if (!member->TxnId().empty() && member->Errors()->Count() == 0) {
      run.Unsent(std::size_t(pos));
    }
    // Reached in each case above, even when only an error was recorded and no request was written.
    return run.Finish(*this);
  }
  // The numbering round: the add (or first modify) through the second
  // session at qbXML 2.1, so QuickBooks gives the number; then a modify at
  // the session's own version carries what 2.1 cannot.
  const std::size_t pos = std::size_t(IndexOfMember(*member));
  // Does nothing when SetAutoNumbers has already opened the session, but both second-session
  // values must be in place before round copies them.
  NumberingRound::OpenSecondSession();
  {
    // The first pass records its errors; they raise once the session is back.
    // Custom fields wait for the second pass, on the session's own version.
    struct PassScope {
      TxnCollection& c;
      // Read by the member initialiser, before the constructor body turns ErrorMode off, so the
      // caller's setting is what gets saved.
      bool errorMode = SessionState::Current().ErrorMode;
      explicit PassScope(TxnCollection& t) : c(t) {
        SessionState::Current().ErrorMode = false;
        c.skipExtras_ = true;
      }
      ~PassScope() {
        SessionState::Current().ErrorMode = errorMode;
        c.skipExtras_ = false;
      }
    } pass(*this);
    // The order of pass, round and run matters. run is built and finished while the session is
    // swapped; on leaving the block they go in reverse, so the session is restored before
    // ErrorMode comes back.
    NumberingRound round;
    CommitRun run(*errors_, profile_->className, msg::kQuickBooksField);
    if (AppendMemberRequest(*member, run.Builder(), pos)) run.Sent(pos);
    // The returned count is not needed, since errors_ is read directly below.
    run.Finish(*this);
  }
  if (errors_->Count() == 0) {
    CommitRun run(*errors_, profile_->className, msg::kQuickBooksField);
    // Marked Dirty so that AppendMemberRequest takes the modify path; a member left clean by the
    // reload could otherwise be skipped.
    member->SetObjectState(voObjectStateDirty);
    if (AppendMemberRequest(*member, run.Builder(), pos)) run.Sent(pos);
    return run.Finish(*this);
  }
  // Reached only when the first pass recorded errors. PassScope has put ErrorMode back by now, so
  // the caller's setting decides between raising and returning the count.
  if (SessionState::Current().ErrorMode)
    platform::Raise(err::kCommitErrors, profile_->className, msg::kCommitErrors);
  return errors_->Count();
}

std::string TxnCollection::CommitKey(std::size_t position) const {
  // The label for a member's errors. With commitKeepsKeys the fourth member is "4" whatever its
  // key; otherwise its collection key is used, and "4" only if that is empty.
  if (profile_->commitKeepsKeys) return platform::IntToText(std::int64_t(position));
  const auto& m = members_.Item(position);
  return m->CollectionKey().empty() ? platform::IntToText(std::int64_t(position)) : m->CollectionKey();
}

pvErrors& TxnCollection::CommitErrors(std::size_t position) { return *members_.Item(position)->Errors(); }

namespace {
// The custom-field values of each line, by position, kept across a reload
// that makes new line objects.
struct LineValues {
  // The shared pointers keep the old values alive after the reload has replaced the lines that
  // owned them.
  std::vector<std::vector<std::shared_ptr<pvDataExtension>>> lines;
  void Take(const TxnRecord& m) {
    if (auto* l = m.LinesSlot(0))
      for (const auto& line : *l) {
        // An entry is added even for a line without custom fields, so that index i still means the
        // same line in Give.
        auto& kept = lines.emplace_back();
        if (auto* owner = dynamic_cast<DataExtensionsOwner*>(line.get())) kept = owner->CustomFields()->Entries();
      }
  }
  void Give(const TxnRecord& m) const {
    auto* l = m.LinesSlot(0);
    if (!l) return;
    std::size_t i = 0;
    for (const auto& line : *l) {
      // Lines are paired by position. If three were kept and four come back, the fourth gets
      // nothing; if two come back, the third set is not used.
      if (i >= lines.size()) break;
      auto* owner = dynamic_cast<DataExtensionsOwner*>(line.get());
      for (const auto& v : lines[i])
        if (owner && v->ObjectState() != voObjectStateClean) {
          auto fresh = owner->CustomFields()->Item(Variant(v->Name()));
          // A value QuickBooks held goes as a modify, a new one as an add.
          if (v->OriginalValue().IsEmpty() == false) fresh->SetOriginalValue(v->OriginalValue().ToString());
          fresh->SetValue(v->Value());
          // Set last, so the value ends in the kept state whatever SetValue does to it.
          fresh->SetObjectState(v->ObjectState());
        }
      ++i;
    }
  }
};
}  // namespace

// The member reads what QuickBooks holds now; the line custom-field values
// set before the commit move onto the reloaded lines.
void TxnCollection::CommitAccepted(std::size_t position, const CommitAnswer& a) {
  auto& m = members_.Item(position);
  // An answer without a returned record leaves the member as it was, its line values included.
  if (!a.ret) return;
  LineValues kept;
  // Must come before LoadFromDom, which replaces the line objects these values hang on.
  kept.Take(*m);
  m->LoadFromDom(a.ret);
  kept.Give(*m);
}

// A type that keeps QuickBooks' message whole records it as sent.
bool TxnCollection::CommitRefused(std::size_t position, const CommitAnswer& a, pvErrors& errors) {
  // False leaves the reporting to the caller; true says it has been done here.
  if (profile_->cutsErrorLead) return false;
  // The answer is const, so a copy takes the full statusMessage read from the node in place of the
  // message it came with.
  CommitAnswer whole = a;
  whole.message = platform::xml::Attr(a.node, "statusMessage");
  ReportRefusedMember(whole, errors, CommitKey(position), CommitErrors(position), msg::kQuickBooksField);
  return true;
}

void TxnCollection::CommitSaveExtras(std::size_t position) {
  // Skipped in the first pass of a numbering round, where skipExtras_ is set, and for types whose
  // row leaves the values alone. Below qbXML 2 it also does nothing, without an error.
  if (skipExtras_ || !target_.commitSavesValues) return;
  if (SessionState::Current().SessionQBXMLVersionNumber < platform::Currency::FromInt(2)) return;
  auto m = members_.Item(position);
  // Saves under the member's current TxnId. A new document with a pending key carries that
  // temporary id until it is reloaded, so this belongs after CommitAccepted.
  m->SaveDataExtensions(m->TxnId());
}

// ---------------------------------------------------------------- by name

namespace {
using namespace byname;

using A = const platform::DispatchArgs&;
using C = TxnCollection;

// The list queries end in PaidStatus and sMDBPath (and the date queries'
// entity); a type whose queries take no paid status by position has the path
// one place up.
struct Tail {
  std::size_t paid, path;
};
// With at = 4, a positional paid status gives paid 4 and path 5; otherwise path is 4 and paid is
// SIZE_MAX, a position no call reaches, so PaidStatus can then be given by name only. getAll
// matters just for AllButGetAll.
Tail TailOf(const C& c, std::size_t at, bool getAll) {
  const auto args = c.Profile().paidStatusArgs;
  const bool positional = args == schema::PaidStatusArgs::Every ||
                          (args == schema::PaidStatusArgs::AllButGetAll && !getAll);
  return positional ? Tail{at, at + 1} : Tail{SIZE_MAX, at};
}

// The queries, each by its arguments' positions and names.
void AddQueries(platform::DispatchTable<C>& t) {
  t.Add("GetAll", [](C& c, A a) {
    const Tail at = TailOf(c, 2, true);
    return Variant(c.GetAll(Bool(a, 0, "IncludeLineItems", true), Long(a, 1, "MaxReturned"),
                            Long(a, at.paid, "PaidStatus", 1), Text(a, at.path, "sMDBPath")));
  });
  t.Add("GetByDateSpan", [](C& c, A a) {
    // With a positional paid status the path is at 6, Entity at 7 and WithChildren at 8; without
    // one, each moves down by one.
    const Tail at = TailOf(c, 5, false);
    return Variant(c.GetByDateSpan(Date(a, 0, "FromDate"), Date(a, 1, "ToDate"), Bool(a, 2, "UseModifiedDate", false),
                                   Bool(a, 3, "IncludeLineItems", true), Long(a, 4, "MaxReturned"),
                                   Long(a, at.paid, "PaidStatus", 1), Text(a, at.path, "sMDBPath"),
                                   Text(a, at.path + 1, "Entity"), Bool(a, at.path + 2, "WithChildren", false)));
  });
  t.Add("GetByDateMacro", [](C& c, A a) {
    // UseModifiedDate comes last here, three places after the path, while GetByDateSpan takes it
    // third.
    const Tail at = TailOf(c, 3, false);
    return Variant(c.GetByDateMacro(Long(a, 0, "DateMacro"), Bool(a, 1, "IncludeLineItems", true),
                                    Long(a, 2, "MaxReturned"), Long(a, at.paid, "PaidStatus", 1),
                                    Text(a, at.path, "sMDBPath"), Text(a, at.path + 1, "Entity"),
                                    Bool(a, at.path + 2, "WithChildren", false),
                                    Bool(a, at.path + 3, "UseModifiedDate", false)));
  });
  auto byEntity = [](C& c, A a) {
    const Tail at = TailOf(c, 4, false);
    return Variant(c.GetByEntity(Texts(a, 0, "EntityList"), Bool(a, 1, "WithChildren", false),
                                 Bool(a, 2, "IncludeLineItems", true), Long(a, 3, "MaxReturned"),
                                 Long(a, at.paid, "PaidStatus", 1), Text(a, at.path, "sMDBPath")));
  };
  t.Add("GetByEntity", byEntity);
  t.Add("GetByEntityV", byEntity);
  t.Add("GetByAccount", [](C& c, A a) {
    const Tail at = TailOf(c, 4, false);
    return Variant(c.GetByAccount(Texts(a, 0, "AccountList"), Bool(a, 1, "WithChildren", false),
                                  Bool(a, 2, "IncludeLineItems", true), Long(a, 3, "MaxReturned"),
                                  Long(a, at.paid, "PaidStatus", 1), Text(a, at.path, "sMDBPath")));
  });
  // Takes no paid status at all, so its positions are fixed and TailOf is not needed.
  t.Add("GetByAccountAndEntity", [](C& c, A a) {
    // IncludeLineItems may come as any value: null reads as False, left out as True.
    Variant lines = a.Get(4, "IncludeLineItems");
    bool include = Omitted(lines) ? true : (!lines.IsNull() && lines.ToBool());
    return Variant(c.GetByAccountAndEntity(Text(a, 0, "Account"), Bool(a, 1, "AccountWithChildren", false),
                                           Text(a, 2, "Entity"), Bool(a, 3, "EntityWithChildren", false), include,
                                           Long(a, 5, "MaxReturned"), Text(a, 6, "sMDBPath")));
  });
  t.Add("GetByRefNumber", [](C& c, A a) {
    const Tail at = TailOf(c, 4, false);
    return Variant(c.GetByRefNumber(Text(a, 0, "FromRefNumber"), Text(a, 1, "ToRefNumber"),
                                    Bool(a, 2, "IncludeLineItems", true), Long(a, 3, "MaxReturned"),
                                    Long(a, at.paid, "PaidStatus", 1), Text(a, at.path, "sMDBPath")));
  });
  t.Add("GetByRefNumberMatch", [](C& c, A a) {
    const Tail at = TailOf(c, 4, false);
    return Variant(c.GetByRefNumberMatch(Text(a, 0, "MatchString"), qbEnumMatchType(Long(a, 1, "MatchType")),
                                         Bool(a, 2, "IncludeLineItems", true), Long(a, 3, "MaxReturned"),
                                         Long(a, at.paid, "PaidStatus", 1), Text(a, at.path, "sMDBPath")));
  });
  // Returns an empty value: this query reports no count to a caller by name.
  t.Add("GetMultiple", [](C& c, A a) {
    c.GetMultiple(Texts(a, 0, "TxnIds"), Bool(a, 1, "IncludeLineItems", true), Text(a, 2, "sMDBPath"));
    return Variant();
  });
  t.Add("GetByTxnID", [](C& c, A a) {
    return ObjectOrNothing(c.GetByTxnID(Text(a, 0, "TxnId"), Bool(a, 1, "IncludeLineItems", true), Text(a, 2, "sMDBPath")));
  });
  t.Add("GetBySingleEntity", [](C& c, A a) {
    return Variant(c.GetBySingleEntity(Text(a, 0, "Entity"), Bool(a, 1, "WithChildren", false),
                                       Bool(a, 2, "IncludeLineItems", true), Text(a, 3, "sMDBPath")));
  });
  // PaidStatus follows the path here, at a fixed place, so the shift made by TailOf does not
  // apply.
  t.Add("GetBySingleAccount", [](C& c, A a) {
    return Variant(c.GetBySingleAccount(Text(a, 0, "Account"), Bool(a, 1, "WithChildren", false),
                                        Bool(a, 2, "IncludeLineItems", true), Text(a, 3, "sMDBPath"),
                                        Long(a, 4, "PaidStatus", 1)));
  });
}

void AddSwitches(platform::DispatchTable<C>& t) {
  // A value sets the switch; none reads it.
  t.Add("IncludeDataExtensions", [](C& c, A a) {
    if (!c.Profile().dataExtensions) platform::vb::RaiseVb(platform::vb::kObjectDoesntSupport);
    Variant v = a.Get(0, "IncludeDataExtensions");
    if (Omitted(v)) return Variant(c.IncludeDataExtensions());
    c.SetIncludeDataExtensions(v.ToBool());
    return Variant();
  });
  // Reading is answered before the profile is tested, so a type without links still reports its
  // switch and refuses only a change. IncludeDataExtensions refuses both.
  t.Add("IncludeLinkedTxns", [](C& c, A a) {
    Variant v = a.Get(0, "IncludeLinkedTxns");
    if (Omitted(v)) return Variant(c.IncludeLinkedTxns());
    // A type without links has no such switch.
    if (!c.Profile().linkedTxns) platform::vb::RaiseVb(platform::vb::kObjectDoesntSupport);
    c.SetIncludeLinkedTxns(v.ToBool());
    return Variant();
  });
}

// The collection's own work: its count, commits, validation, deletes and members.
void AddMembers(platform::DispatchTable<C>& t) {
  t.Add("Count", [](C& c, A) { return Variant(c.Count()); });
  t.Add("Commit", [](C& c, A) { return Variant(c.Commit(nullptr)); });
  // Commit, CommitAll and Commit2 do the same work; the profile decides which of the latter two a
  // type has. They pass no member, so none of them starts a numbering round.
  t.Add("CommitAll", [](C& c, A) {
    if (!c.Profile().commitAll) platform::vb::RaiseVb(platform::vb::kObjectDoesntSupport);
    return Variant(c.Commit(nullptr));
  });
  t.Add("Commit2", [](C& c, A) {
    if (!c.Profile().commit2 || c.Profile().queryOnly) platform::vb::RaiseVb(platform::vb::kObjectDoesntSupport);
    return Variant(c.Commit(nullptr));
  });
  t.Add("Validate", [](C& c, A) { return Variant(c.Validate()); });
  t.Add("Clear", [](C& c, A) {
    c.Clear();
    return Variant();
  });
  t.Add("Delete", [](C& c, A a) { return Variant(c.Delete(Text(a, 0, "TxnId"), Bool(a, 1, "bRemove", true))); });
  t.Add("Void", [](C& c, A a) { return Variant(c.Void(Text(a, 0, "TxnId"), Bool(a, 1, "bRemove", true))); });
  // The members by position or key, as every collection offers them.
  t.Add("Item", [](C& c, A a) { return ObjectOrNothing(c.Member(a.Get(0, "vntIndexKey"))); });
  t.Add("ItemExists", [](C& c, A a) { return Variant(c.ItemExists(a.Get(0, "vntIndexKey"))); });
  t.Add("Remove", [](C& c, A a) {
    c.Remove(a.Get(0, "vntIndexKey"));
    return Variant();
  });
  t.Add("Errors", [](C& c, A) { return Variant(std::shared_ptr<platform::Object>(c.Errors())); });
}

const platform::DispatchTable<TxnCollection>& Table() {
  // Built once, on the first call, and shared by all collections: the handlers capture nothing and
  // receive the collection as an argument.
  static const auto table = [] {
    platform::DispatchTable<C> t;
    AddQueries(t);
    AddSwitches(t);
    AddMembers(t);
    return t;
  }();
  return table;
}

}  // namespace

Variant TxnCollection::Invoke(std::string_view member, const platform::DispatchArgs& args) {
  return Table().Invoke(*this, member, args);
}

Variant TxnCollection::InvokeWithoutLines(std::string_view member, const platform::DispatchArgs& a,
                                          std::initializer_list<std::string_view> absent) {
  using namespace byname;
  using platform::IEquals;
  // For types whose queries take no IncludeLineItems, so the later arguments move up: MaxReturned
  // is first here and second in the table. Lines are passed as False and PaidStatus as 1, the
  // table's own default.
  if (IEquals(member, "GetAll")) return Variant(GetAll(false, Long(a, 0, "MaxReturned"), 1, Text(a, 1, "sMDBPath")));
  if (IEquals(member, "GetByDateSpan"))
    return Variant(GetByDateSpan(Date(a, 0, "FromDate"), Date(a, 1, "ToDate"), Bool(a, 2, "UseModifiedDate", false),
                                 false, Long(a, 3, "MaxReturned"), 1, Text(a, 4, "sMDBPath")));
  // UseModifiedDate sits second in this form, and no entity can be given.
  if (IEquals(member, "GetByDateMacro"))
    return Variant(GetByDateMacro(Long(a, 0, "DateMacro"), false, Long(a, 2, "MaxReturned"), 1, Text(a, 3, "sMDBPath"),
                                  {}, false, Bool(a, 1, "UseModifiedDate", false)));
  // Tested after the three queries above, so naming one of those in absent has no effect.
  for (std::string_view name : absent)
    if (IEquals(member, name)) platform::vb::RaiseVb(platform::vb::kObjectDoesntSupport);
  // The qualified call goes to this class's table even if a derived class overrides Invoke; an
  // unqualified one could lead such an override back into itself without end.
  return TxnCollection::Invoke(member, a);
}

}  // namespace Pavimo60
