#include "platform/ado/Commits.h"

#include <condition_variable>
#include <mutex>
#include <unordered_map>

namespace platform::ado {

namespace {

struct Gate {
  std::mutex m;
  std::condition_variable cv;
  bool stopped = false;
  int inProgress = 0;
  std::uint64_t sequence = 0;  // one more for each commit that carried facts
  // Each fact with the sequence number of the last commit that carried it;
  // the facts are few (a table's name), so the map stays small however long
  // the process runs.
  std::unordered_map<std::string, std::uint64_t> facts;
};

// Never destroyed: a thread may still wait at the gate while the process ends.
Gate& TheGate() {
  static Gate* gate = new Gate;
  return *gate;
}

}  // namespace

std::uint64_t CommitMark() {
  Gate& g = TheGate();
  std::lock_guard lock(g.m);
  return g.sequence;
}

std::vector<std::string> CommittedSince(std::uint64_t mark) {
  Gate& g = TheGate();
  std::lock_guard lock(g.m);
  std::vector<std::string> out;
  for (const auto& [fact, at] : g.facts)
    if (at > mark) out.push_back(fact);
  return out;
}

bool StopCommits(std::chrono::milliseconds bound) {
  Gate& g = TheGate();
  std::unique_lock lock(g.m);
  g.stopped = true;
  return g.cv.wait_for(lock, bound, [&] { return g.inProgress == 0; });
}

namespace detail {

CommitSection::CommitSection() {
  Gate& g = TheGate();
  std::unique_lock lock(g.m);
  // Once the commits are stopped this waits until the process ends.
  g.cv.wait(lock, [&] { return !g.stopped; });
  ++g.inProgress;
}

CommitSection::~CommitSection() {
  Gate& g = TheGate();
  {
    std::lock_guard lock(g.m);
    --g.inProgress;
  }
  g.cv.notify_all();
}

void CommitSection::Committed(std::vector<std::string>& facts) {
  if (facts.empty()) return;
  Gate& g = TheGate();
  std::lock_guard lock(g.m);
  ++g.sequence;
  for (auto& f : facts) g.facts[std::move(f)] = g.sequence;
  facts.clear();
}

}  // namespace detail

}  // namespace platform::ado
