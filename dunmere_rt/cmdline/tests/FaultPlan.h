#pragma once
// Aiming the simulated QuickBooks' faults at one request of a program run:
// a run under a plan whose only fault lies beyond reach counts its requests
// by name, and a later run meets its fault at the same number.
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "dunmere_rt/cmdline/tests/RunProgram.h"
#include "qbsim/QbSim.h"

namespace dunmere_rt::testing {

// The names of the requests that a run of `args` sends, in order.
inline std::vector<std::string> CountedRequests(const std::string& company, const std::vector<std::string>& args) {
  QbSim::Fault never;
  never.atRequest = 1 << 30;
  never.kind = QbSim::Fault::Kind::Transport;
  QbSim::SetFaultPlan(company, {never});
  RunProgram(args);
  auto names = QbSim::PlannedRequests(company);
  QbSim::ClearFaultPlan(company);
  return names;
}

// The number of the nth request named `name` (a negative nth counts from
// the last); 0 when there is none.
inline int RequestNumber(const std::vector<std::string>& names, const std::string& name, int nth) {
  std::vector<int> at;
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) at.push_back(int(i) + 1);
  int k = nth < 0 ? int(at.size()) + nth : nth - 1;
  return k >= 0 && k < int(at.size()) ? at[std::size_t(k)] : 0;
}

// Runs `args` with one fault at request `at`.
inline ProcResult RunWithFault(const std::string& company, const std::vector<std::string>& args, int at,
                               QbSim::Fault::Kind kind, int status = 0) {
  QbSim::Fault f;
  f.atRequest = at;
  f.kind = kind;
  f.statusCode = status;
  QbSim::SetFaultPlan(company, {f});
  ProcResult r = RunProgram(args);
  QbSim::ClearFaultPlan(company);
  return r;
}

// Plans a pause of `ms` at the nth request named `name` of a run of `args`
// (counted first), so that another program can act while the run waits for
// QuickBooks there; the request's number, 0 when the run sends none.
inline int PlanPauseAt(const std::string& company, const std::vector<std::string>& args, const std::string& name,
                       int nth, int ms) {
  const int at = RequestNumber(CountedRequests(company, args), name, nth);
  if (at <= 0) return 0;
  QbSim::Fault pause;
  pause.atRequest = at;
  pause.kind = QbSim::Fault::Kind::Delay;
  pause.delayMs = ms;
  QbSim::SetFaultPlan(company, {pause});
  return at;
}

// Waits, in real time and for a minute at most, until a run started under the
// plan has reached request `at` (or `ended` says it ended first).
template <class Ended = bool (*)()>
void AwaitRequest(const std::string& company, int at, Ended ended = [] { return false; }) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (int(QbSim::PlannedRequests(company).size()) < at && !ended() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

}  // namespace dunmere_rt::testing
