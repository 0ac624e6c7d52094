#pragma once
// What the process's commits made true, and a way to stop them for good.
//
// A caller notes a fact with the transaction that makes it true
// (Connection::NoteOnCommit: "this transaction stores table X's rows"); the
// fact counts once the outermost commit of that transaction has ended, and
// never when it rolls back or the connection closes first. Every commit of
// every connection passes one gate, and the facts it carries are counted
// inside it, so what CommittedSince tells is exactly what the databases hold
// once the gate is stopped.
//
// StopCommits is for a process that is about to end without finishing its
// work (an interrupted run): a commit that begins after it waits until the
// process ends, so nothing is stored after the caller has read what was.
// There is no way back; nothing else may call it.
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace platform::ado {

// A mark of the facts committed so far: CommittedSince(mark) tells those
// committed after it.
std::uint64_t CommitMark();
// The facts committed after `mark`, each once, in no particular order.
std::vector<std::string> CommittedSince(std::uint64_t mark);

// Stops every later commit of the process and waits, up to `bound`, for the
// ones in progress to end. True when none is in progress any more; false
// when one still is at the bound (its outcome is then unknown).
bool StopCommits(std::chrono::milliseconds bound);

namespace detail {
// Held by the connection across its engine's commit and the counting of the
// facts it carries; blocks for good once the commits are stopped.
class CommitSection {
 public:
  CommitSection();
  ~CommitSection();
  CommitSection(const CommitSection&) = delete;
  CommitSection& operator=(const CommitSection&) = delete;
  // The commit ended: its facts count from now on.
  void Committed(std::vector<std::string>& facts);
};
}  // namespace detail

}  // namespace platform::ado
