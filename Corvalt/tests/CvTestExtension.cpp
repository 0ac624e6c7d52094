/*
 * Provides an extension whose run is directed by the XML in its task's parameters and whose
 * observations land in one process-wide record. A run first waits if it is told to hold, then
 * records what the runtime gives it, and after that logs, throws or reports progress as asked.
 * Tests register it under kTestExtension, read the record through Seen and let a held run go with
 * ReleaseHeld.
 */
#include "CvTestExtension.h"

#include <pugixml.hpp>

#include <condition_variable>
#include <mutex>

#include "Corvalt/CvExtensionLibrary.h"
#include "Corvalt/CvTaskInterface.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Text.h"

namespace Corvalt::testing {

namespace {
std::mutex g_mu;
std::mutex g_holdMu;
std::condition_variable g_holdCv;
// Guarded by g_holdMu. The flag stays set until a held run takes it, so a release that comes
// before the wait is not lost.
bool g_released = false;

class TestExtension : public CvTaskInterface {
 public:
  std::int32_t Run(CvRunTime& rt, std::string& config, bool&, std::string& status) override {
    pugi::xml_document doc;
    doc.load_buffer(config.data(), config.size(), pugi::parse_default, pugi::encoding_utf8);
    auto p = doc.child("Parameters");
    int progress = int(platform::ParseInt(p.child("Progress").text().get()).value_or(0));
    int result = int(platform::ParseInt(p.child("Result").text().get()).value_or(0));
    // The wait comes before g_mu is taken and before the record changes, so a held run does not
    // block others and is not yet counted in `runs`.
    if (p.child("Hold")) {
      std::unique_lock<std::mutex> hold(g_holdMu);
      g_holdCv.wait(hold, [] { return g_released; });
      // Taken back so that the next held run needs a release of its own.
      g_released = false;
    }
    std::lock_guard<std::mutex> lock(g_mu);
    auto& seen = Seen();
    ++seen.runs;
    seen.taskName = rt.TaskName();
    seen.config = config;
    seen.canceled = false;
    seen.reports = 0;
    try {
      seen.connectionString = rt.DBConnectionString();
      seen.hadDatabase = true;
    } catch (const platform::ComponentError&) {
      seen.hadDatabase = false;
    }
    if (std::string log = p.child("Log").text().get(); !log.empty()) rt.LogEntry(cvLogEntryInfo, 7, log);
    if (p.child("Throw")) platform::Raise(platform::kComponentErrorBase + 9, "Test", "thrown\nby the extension");
    for (int i = 1; i <= progress; ++i) {
      std::string message = "step";
      bool cancel = false;
      rt.RaiseStatusEvent(message, i, progress, cancel);
      // Counted before the cancel is looked at: a cancel answered on report 2 of 5 leaves
      // `reports` at 2.
      ++seen.reports;
      if (cancel) {
        seen.canceled = true;
        break;
      }
    }
    // "|" stands for a line break, which the configuration file cannot keep.
    status = platform::ReplaceAll(p.child("Status").text().get(), "|", "\r\n");
    return result;
  }
};
}  // namespace

ExtensionSeen& Seen() {
  static ExtensionSeen seen;
  return seen;
}

void ReleaseHeld() {
  std::lock_guard<std::mutex> lock(g_holdMu);
  g_released = true;
  g_holdCv.notify_all();
}

void RegisterTestExtension(ExtensionRegistry& registry) {
  // The factory makes a new object per call, which is why the record lives outside the class.
  registry.Register(kTestExtension, [] { return std::make_shared<TestExtension>(); });
}

}  // namespace Corvalt::testing
