/*
 * Runs one commit from an empty error list to the final raise or error count. The collection
 * constructs a run, writes its requests through Builder while reporting positions to Sent or
 * Unsent, then calls Finish once. Finish sends the message, matches the answers to the sent
 * positions and hands them to the Committable, and only then decides how failures are reported.
 */
#include "Pavimo60/records/CommitRun.h"

#include <algorithm>

#include "Pavimo60/session/CommitAnswer.h"
#include "Pavimo60/session/Invariant.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/pvErrors.h"
#include "Pavimo60/session/xmlBldr.h"
#include "platform/runtime/ComponentError.h"

namespace Pavimo60 {

namespace {

constexpr const char* kAnswerOfNoRequest = "QuickBooks answered a request the commit did not send";
constexpr const char* kRequestUnanswered = "QuickBooks gave no answer to this member's request";

}  // namespace

bool ApplyCommitAnswer(Committable& target, const CommitAnswer& a, pvErrors& errors,
                       const std::string& refusedField) {
  if (a.Succeeded()) {
    target.CommitAccepted(a.position, a);
    return true;
  }
  // The collection has the first say: when it noted the refusal itself, the usual errors are
  // skipped. Either way the member counts as not accepted.
  if (target.CommitRefused(a.position, a, errors)) return false;
  ReportRefusedMember(a, errors, target.CommitKey(a.position), target.CommitErrors(a.position), refusedField);
  return false;
}

void NoteUnmatchedAnswer(const CommitAnswer& a, pvErrors& errors) {
  if (a.Succeeded()) errors.Add(err::kCommitFailed, a.requestID, kAnswerOfNoRequest);
  else errors.Add(a.status ? ErrNum(*a.status) : err::kQuickBooksRefused, a.requestID, a.message);
}

CommitRun::CommitRun(pvErrors& errors, std::string source, std::string refusedField, Messages messages)
    : errors_(errors),
      source_(std::move(source)),
      refusedField_(std::move(refusedField)),
      builder_(xmlBldr::Create()),
      messages_(messages) {
  // Cleared here and not in Finish, so the validation errors added while the requests are written
  // still count at the end.
  errors_.Clear();
  if (messages_ == Messages::Subscriptions) builder_->NewClearSubscriptions();
  else builder_->NewClear();
}

CommitRun::~CommitRun() = default;

void CommitRun::Sent(std::size_t position) {
  // Answers are matched back by position: a request is numbered once, from
  // 1, while the message is still being written.
  PV_INVARIANT(!finished_ && position >= 1);
  PV_INVARIANT(std::find(sent_.begin(), sent_.end(), position) == sent_.end());
  sent_.push_back(position);
}

void CommitRun::Unsent(std::size_t position) {
  PV_INVARIANT(!finished_);
  unsent_.push_back(position);
}

std::int32_t CommitRun::Finish(Committable& target) {
  // One message is sent once, and every request in it is a member's.
  PV_INVARIANT(!finished_);
  // Set before anything is sent, so a run that raises halfway cannot be finished again.
  finished_ = true;
  auto& b = *builder_;
  bool unreadable = false;
  if (!sent_.empty()) {
    auto doc = messages_ == Messages::Subscriptions ? b.NewSendSubscriptionRequest() : b.NewSendRequest();
    const std::size_t count = target.CommitCount();
    // Positions start at 1, so one extra slot lets them serve as the index: with 3 members, slots
    // 1 to 3 are used and 0 is idle.
    std::vector<bool> answered(count + 1, false);
    for (std::size_t p : sent_) PV_INVARIANT(p <= count);
    std::vector<std::size_t> accepted;
    bool anyAnswer = false;
    for (auto rs = FirstResponseElement(*doc); rs; rs = rs.next_sibling()) {
      if (rs.type() != pugi::node_element) continue;
      anyAnswer = true;
      CommitAnswer a = ReadCommitAnswer(rs, count);
      bool sent = a.position != 0 && std::find(sent_.begin(), sent_.end(), a.position) != sent_.end();
      // With 1 and 3 sent and answers for 3, 3 and 2, the first 3 is applied; the second 3 and the
      // 2 are noted as unmatched. Testing sent first also keeps answered from being indexed by a
      // position outside its range.
      if (!sent || answered[a.position]) {
        NoteUnmatchedAnswer(a, errors_);
        continue;
      }
      answered[a.position] = true;
      if (ApplyCommitAnswer(target, a, errors_, refusedField_)) accepted.push_back(a.position);
    }
    // A reply that could not be read at all fails the commit by its status;
    // one that was read must answer every request.
    unreadable = !anyAnswer && b.ErrNumber() != 0;
    if (!unreadable)
      for (std::size_t p : sent_)
        if (!answered[p]) errors_.Add(err::kCommitFailed, target.CommitKey(p), kRequestUnanswered);
    target.CommitAnswered(accepted);
    for (std::size_t p : accepted) target.CommitSaveExtras(p);
  }
  // Stands outside the block above, so these members are served even when no request was sent.
  for (std::size_t p : unsent_) target.CommitSaveExtras(p);
  // Errors already noted take precedence: with one validation error and an unreadable reply, error
  // mode raises kCommitErrors, not the builder's status.
  unreadable = unreadable && errors_.Count() == 0;
  if (SessionState::Current().ErrorMode) {
    if (errors_.Count() != 0) platform::Raise(err::kCommitErrors, source_, msg::kCommitErrors);
    if (unreadable) platform::Raise(b.ErrNumber(), source_, b.ErrMsg());
  }
  // Without error mode nothing is raised, so the status goes into Errors and the returned count
  // shows the failure.
  if (unreadable) errors_.Add(b.ErrNumber(), "", b.ErrMsg());
  return errors_.Count();
}

}  // namespace Pavimo60
