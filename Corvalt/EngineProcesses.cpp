#include "Corvalt/EngineProcesses.h"

#include <signal.h>

#include <fstream>
#include <mutex>
#include <vector>

#include "platform/runtime/Text.h"

namespace Corvalt {

namespace {

struct Started {
  pid_t pid;
  std::string name;
  std::string startTime;  // field 22 of /proc/<pid>/stat: tells a reused pid apart
};

std::mutex g_mu;
std::vector<Started> g_started;

std::string StartTimeOf(pid_t pid) {
  std::ifstream in("/proc/" + platform::IntToText(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The command name may hold blanks and parentheses: count from the last ')'.
  auto close = stat.rfind(')');
  if (close == std::string::npos) return {};
  // Fields from the third on, separated by one blank each.
  auto fields = platform::Split(std::string_view(stat).substr(close + 2), " ");
  return fields.size() > 19 ? fields[19] : std::string();
}

bool StillThere(const Started& s) {
  std::string now = StartTimeOf(s.pid);
  return !now.empty() && now == s.startTime;
}

}  // namespace

void RecordStartedProcess(pid_t pid, std::string name) {
  std::lock_guard<std::mutex> lock(g_mu);
  g_started.push_back({pid, std::move(name), StartTimeOf(pid)});
}

int EndStartedProcesses(std::string_view name) {
  if (name.empty()) return 0;
  std::lock_guard<std::mutex> lock(g_mu);
  int ended = 0;
  std::vector<Started> keep;
  for (auto& s : g_started) {
    if (!StillThere(s)) continue;  // gone already: forgotten
    if (!platform::IEndsWith(s.name, name)) {
      keep.push_back(s);
      continue;
    }
    if (::kill(s.pid, SIGTERM) == 0) ++ended;
  }
  g_started = std::move(keep);
  return ended;
}

bool HasStartedProcess(std::string_view name) {
  std::lock_guard<std::mutex> lock(g_mu);
  for (auto& s : g_started)
    if (platform::IEndsWith(s.name, name) && StillThere(s)) return true;
  return false;
}

}  // namespace Corvalt
