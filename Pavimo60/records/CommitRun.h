#pragma once
// CommitRun: the one commit routine of every collection (list collections,
// custom-field definitions and values, and the transaction collections to
// come).
//
// A commit sends one message with one request per member to be sent, each
// numbered by the member's 1-based position in its requestID, and matches
// every answer back by that attribute (read from the attribute itself, so a
// quote in a message cannot shift one value into another). The routine
//   - clears the collection's Errors and starts a builder of its own, so a
//     status an earlier query left never passes for the commit's;
//   - lets the collection write its requests (validation errors go into the
//     collection's Errors while it does);
//   - applies every answer: an accepted member reads what QuickBooks now
//     holds, a refused one gets the reason in its own Errors and the
//     collection notes the failure under the member's key;
//   - fails the commit for a reply it cannot match: an answer that names no
//     request sent (or one answered twice), a request left unanswered, or a
//     reply it could not read at all;
//   - tells the collection which members were taken (CommitAnswered);
//   - saves the custom-field values of the accepted members only, once every
//     answer was applied and before anything is raised;
//   - raises last, in error mode (the session's): 0x800403FF when Errors is
//     not empty, else the builder's status when the reply could not be read.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Pavimo60 {

class pvErrors;
class xmlBldr;
struct CommitAnswer;

// What the routine needs of a collection.
class Committable {
 public:
  virtual std::size_t CommitCount() const = 0;
  // The member's key in the collection's errors.
  virtual std::string CommitKey(std::size_t position) const = 0;
  virtual pvErrors& CommitErrors(std::size_t position) = 0;
  // QuickBooks took the member: it reads what QuickBooks answered.
  virtual void CommitAccepted(std::size_t position, const CommitAnswer& answer) = 0;
  // After every answer was applied, for each accepted member (custom-field
  // values follow their owner with the ID it now has).
  virtual void CommitSaveExtras(std::size_t /*position*/) {}
  // Once, after every answer was applied and before custom-field values are
  // saved or anything is raised: the positions QuickBooks took, in answer
  // order (a collection that reports its accepted members does it here).
  virtual void CommitAnswered(const std::vector<std::size_t>& /*accepted*/) {}
  // QuickBooks refused the member: true when the collection noted the
  // refusal itself (the subscription collections note it their own way);
  // false for the usual errors.
  virtual bool CommitRefused(std::size_t /*position*/, const CommitAnswer& /*answer*/, pvErrors& /*errors*/) {
    return false;
  }

 protected:
  ~Committable() = default;
};

// One matched answer applied (also for a collection's ProcessCommitResponse):
// accepted, the member reads it; refused, the member and the collection get
// the errors. True when accepted.
bool ApplyCommitAnswer(Committable& target, const CommitAnswer& answer, pvErrors& collectionErrors,
                       const std::string& refusedField);
// An answer that matches no request sent fails the commit: a refusal with
// QuickBooks' own status and message, an acceptance as 0x800403FA.
void NoteUnmatchedAnswer(const CommitAnswer& answer, pvErrors& collectionErrors);

class CommitRun {
 public:
  // `source` is the raise's source; `refusedField` the field of a refused
  // member's error.
  // Subscriptions go in the subscription message set, through the
  // processor's subscription call.
  enum class Messages { Requests, Subscriptions };
  CommitRun(pvErrors& errors, std::string source, std::string refusedField, Messages messages = Messages::Requests);
  ~CommitRun();
  CommitRun(const CommitRun&) = delete;
  CommitRun& operator=(const CommitRun&) = delete;

  xmlBldr& Builder() { return *builder_; }
  // The member at `position` has a request in the message.
  void Sent(std::size_t position);
  // The member at `position` needed no request (Clean, with its ID): its
  // changed custom-field values are saved all the same.
  void Unsent(std::size_t position);
  // Sends what was written (nothing when no request was), applies the
  // answers, and raises in error mode. Returns the number of errors. Once a
  // run, after its requests were written.
  std::int32_t Finish(Committable& target);

 private:
  pvErrors& errors_;
  std::string source_;
  std::string refusedField_;
  std::shared_ptr<xmlBldr> builder_;
  std::vector<std::size_t> sent_;
  Messages messages_;
  std::vector<std::size_t> unsent_;
  bool finished_ = false;
};

}  // namespace Pavimo60
