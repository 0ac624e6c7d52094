/*
 * Hands the header's event sink, owner type and sales-tax code down to each transaction line, and
 * decides which changes to the lines are allowed. A hand Add runs BeginAdd, then Prepare for the
 * new line, then EndAdd or one of the AbandonAdd calls. Prepare tells a caller's line from one
 * being read by the handAdd_ flag alone, so an Add must not finish without clearing it.
 */
#include "Pavimo60/records/TxnLines.h"


#include "Pavimo60/records/RecordSchema.h"
#include "Pavimo60/session/DomainHooks.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/pvErrors.h"
#include "Pavimo60/session/pvEventSink.h"
#include "Pavimo60/session/pvListObjectRef.h"
#include "platform/runtime/ComponentError.h"

namespace Pavimo60 {

namespace {
// The collection's name in its errors: its line class's, plural.
std::string LinesName(const RecordLines& lines) { return std::string(lines.Spec().line->className) + "s"; }
}  // namespace

void TxnLine::SetOwnerType(std::int32_t type) {
  ownerType_ = type;
  SetDataExtOwnerType(type);
}

void TxnLine::Tell(int eventId, std::string param) const {
  if (sink_) sink_->Raise(voEnumEventTypes(eventId), std::move(param));
}

std::shared_ptr<pvListObjectRef> TxnLine::PostingAccountRef(const std::string& name) const {
  auto ref = schema::NewRef(voListAccounts);
  ref->SetFullName(name);
  if (name.empty()) return ref;
  const std::string source = std::string(src::kClassSetterPrefix) + Schema().className;
  auto accountType = AccountTypeOf(ref->Object());
  if (!accountType) platform::Raise(err::kBadAccount, source, msg::kBadAccount);
  if (*accountType == 16) platform::Raise(err::kNonPostingAccount, source, msg::kNonPostingAccount);
  return ref;
}

voEnumObjectState TxnLines::ObjectState() const {
  if (state_ != voObjectStateClean) return state_;
  return Changed() ? voObjectStateDirty : voObjectStateClean;
}

std::shared_ptr<pvErrors> TxnLines::Errors() {
  if (!errors_) errors_ = pvErrors::Create();
  return errors_;
}

// Positions count from 1, and text is refused even when it holds digits. The value is not rounded:
// with two lines, 2 exists and 2.5 does not.
bool TxnLines::ItemExists(const platform::Variant& key) const {
  if (key.IsString() || !key.IsNumeric()) return false;
  double p = key.ToDouble();
  return p >= 1 && p <= double(Count());
}

void TxnLines::CheckGroupLock() const {
  if (isGroupLines_ && !buildingGroup_)
    platform::Raise(err::kGroupLineReadOnly, std::string(src::kClassSetterPrefix) + LinesName(*this),
                    msg::kGroupLineReadOnly);
}

void TxnLines::CheckChange() {
  // A New collection stays New and skips the version test. A loaded one raises at version 2.0
  // before its state is touched, while 2.1 passes and turns it Dirty.
  if (state_ == voObjectStateNew) return;
  if (SessionState::Current().SessionQBXMLVersionNumber <= platform::Currency::FromInt(2))
    platform::Raise(err::kFieldCannotBeModified, LinesName(*this), msg::kFieldCannotBeModified);
  state_ = voObjectStateDirty;
}

void TxnLines::Tell() const {
  if (sink_) sink_->Raise(voEventAmountChange, {});
}

void TxnLines::Remove(std::size_t position) {
  CheckChange();
  CheckGroupLock();
  RecordLines::Remove(position);
  Tell();
}

void TxnLines::Clear() {
  CheckChange();
  RecordLines::Clear();
}

void TxnLines::SetHeaderTaxCode(std::shared_ptr<pvListObjectRef> ref) {
  headerTaxCode_ = ref;
  for (const auto& l : *this) static_cast<TxnLine&>(*l).SetHeaderTaxCode(ref);
}

void TxnLines::BeginAdd() {
  CheckGroupLock();
  if (state_ != voObjectStateNew) state_ = voObjectStateDirty;
  Errors()->Clear();
  handAdd_ = true;
}

// Goes straight to RecordLines::Remove, because this class's own Remove would apply the version
// test and the group lock, and would send an event for a line the header was never told of.
void TxnLines::AbandonAdd(const std::shared_ptr<LineRecord>& line) {
  for (std::size_t i = 1; i <= Count(); ++i)
    if (LineAt(i) == line) {
      RecordLines::Remove(i);
      break;
    }
  AbandonAdd();
}

void TxnLines::EndAdd() {
  handAdd_ = false;
  if (!buildingGroup_) Tell();
}

void TxnLines::Prepare(LineRecord& l, bool) {
  auto& line = static_cast<TxnLine&>(l);
  line.SetOwnerType(OwnerType());
  // A group line read from QuickBooks tells the header of its changes as a
  // new one does.
  line.SetEventSink(sink_);
  // A read line keeps the codes QuickBooks gave it; a new one resolves its own.
  if (headerTaxCode_) {
    // The qualified call in the else branch skips any override, so for a read line the code is
    // stored and nothing more.
    if (handAdd_) line.SetHeaderTaxCode(headerTaxCode_);
    else line.TxnLine::SetHeaderTaxCode(headerTaxCode_);
  }
  if (!handAdd_) state_ = voObjectStateClean;
}

}  // namespace Pavimo60
