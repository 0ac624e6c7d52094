#pragma once
// Instruction counts beside CPU time, so that a figure holds on a machine
// busy with other work (CPU time there swings by a third; the count of
// instructions run does not). This machine's kernel gives no hardware
// counters, so the counts come from valgrind's callgrind where it is
// installed: a bench runs its measures once more under callgrind, either a
// whole program (RunCounted: every thread of it, start-up included) or
// regions of its own process (a bench re-run of itself with collection off,
// each CountedRegion switching it on and dumping its count under its name).
// Callgrind runs code some 50 times slower, so the counted runs are single
// runs, and KELVARO_BENCH_INSTRUCTIONS=0 leaves them out.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <valgrind/callgrind.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <istream>
#include <map>
#include <string>
#include <vector>

extern char** environ;

namespace bench {

inline bool CountingWanted() {
  const char* v = std::getenv("KELVARO_BENCH_INSTRUCTIONS");
  if (v && std::string(v) == "0") return false;
  return ::access("/usr/bin/valgrind", X_OK) == 0;
}

inline bool UnderCallgrind() { return RUNNING_ON_VALGRIND != 0; }

// A measured stretch of this process; counted only under callgrind started
// with collection off (RunCounted(..., false)), free otherwise.
class CountedRegion {
 public:
  explicit CountedRegion(std::string name) : name_(std::move(name)) {
    if (!UnderCallgrind()) return;
    CALLGRIND_ZERO_STATS;
    CALLGRIND_TOGGLE_COLLECT;
  }
  ~CountedRegion() {
    if (!UnderCallgrind()) return;
    CALLGRIND_TOGGLE_COLLECT;
    CALLGRIND_DUMP_STATS_AT(name_.c_str());
  }
  CountedRegion(const CountedRegion&) = delete;
  CountedRegion& operator=(const CountedRegion&) = delete;

 private:
  std::string name_;
};

// The instructions of every call into a function whose name holds `callee`
// made from a function outside `calleeObject` (a library's file name): what
// a part of a program reached through those functions cost, with everything
// it called. Read from one callgrind output file, where each call is given
// with its inclusive cost (on the line after its "calls="), and names and
// files may stand as "(id)" once given.
inline std::uint64_t CallsInto(std::istream& in, const std::string& callee, const std::string& calleeObject) {
  std::map<std::string, std::string> names;  // "ob(3)" -> the name
  auto name = [&](const std::string& kind, const std::string& rest) {
    // "(id) name", "(id)" or "name"
    if (rest.empty() || rest[0] != '(') return rest;
    std::size_t close = rest.find(')');
    std::string key = kind + rest.substr(0, close + 1);
    if (close + 1 < rest.size()) names[key] = rest.substr(close + 2);
    return names[key];
  };
  std::string line, ob, cfn;
  bool callLine = false, counted = false;
  std::uint64_t n = 0;
  while (std::getline(in, line)) {
    if (callLine) {
      // "<position> <inclusive cost>"
      callLine = false;
      std::size_t sp = line.find(' ');
      if (counted && sp != std::string::npos) n += std::strtoull(line.c_str() + sp + 1, nullptr, 10);
      continue;
    }
    auto is = [&](const char* key) { return line.rfind(key, 0) == 0; };
    if (is("ob=")) ob = name("ob", line.substr(3));
    else if (is("cob=")) name("ob", line.substr(4));
    else if (is("cfn=")) cfn = name("fn", line.substr(4));
    else if (is("fn=")) name("fn", line.substr(3));
    else if (is("calls=")) {
      callLine = true;
      counted = cfn.find(callee) != std::string::npos && !ob.ends_with(calleeObject);
    }
  }
  return n;
}

// Runs argv under callgrind (its output thrown away) and gives the
// instructions counted: under "total" for a whole program
// (collectAtStart), else under each CountedRegion's name; with `apart`
// (a callee and its library, as CallsInto takes them), the whole program's
// share spent in those calls too, under "apart". Empty when callgrind could
// not run.
inline std::map<std::string, std::uint64_t> RunCounted(const std::vector<std::string>& argv, bool collectAtStart,
                                                       const std::pair<std::string, std::string>& apart = {}) {
  std::map<std::string, std::uint64_t> out;
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("kelvaro-callgrind-" + std::to_string(::getpid()));
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::create_directories(dir);
  std::vector<std::string> all{"/usr/bin/valgrind", "--tool=callgrind", "-q",
                               "--callgrind-out-file=" + (dir / "cg.out").string()};
  if (!collectAtStart) all.push_back("--collect-atstart=no");
  all.insert(all.end(), argv.begin(), argv.end());
  std::vector<char*> args;
  for (auto& a : all) args.push_back(a.data());
  args.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int status = -1;
  if (posix_spawn(&pid, args[0], &fa, nullptr, args.data(), environ) == 0) ::waitpid(pid, &status, 0);
  posix_spawn_file_actions_destroy(&fa);
  if (status != 0) {
    fs::remove_all(dir, ec);
    return out;
  }
  // One file per dump: "desc: Trigger: Client Request: NAME" names a
  // region's, the program's end writes the last; "totals: N" is the count.
  for (const auto& e : fs::directory_iterator(dir)) {
    std::ifstream in(e.path());
    std::string line, name = "total";
    std::uint64_t n = 0;
    bool region = false;
    while (std::getline(in, line)) {
      const std::string trigger = "desc: Trigger: Client Request: ";
      if (line.rfind(trigger, 0) == 0) {
        name = line.substr(trigger.size());
        region = true;
      } else if (line.rfind("totals: ", 0) == 0 || line.rfind("summary: ", 0) == 0) {
        n = std::strtoull(line.c_str() + line.find(' ') + 1, nullptr, 10);
      }
    }
    if (collectAtStart ? !region : region) out[name] += n;
    if (collectAtStart && !region && !apart.first.empty()) {
      std::ifstream again(e.path());
      out["apart"] += CallsInto(again, apart.first, apart.second);
    }
  }
  fs::remove_all(dir, ec);
  return out;
}

// This program's own file, for a re-run of itself under callgrind.
inline std::string SelfPath() { return std::filesystem::read_symlink("/proc/self/exe").string(); }

// "1.23 G" and the like.
inline std::string Giga(std::uint64_t n) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.3f G", double(n) / 1e9);
  return buf;
}

}  // namespace bench
