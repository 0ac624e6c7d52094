#pragma once
// The engine's values kept once per thread: the paths of its files under the
// common data folder, the engine log, the three trace switches and the one
// shared configuration. The start-up runs on the first use on a thread.
#include <memory>
#include <string>
#include <string_view>

namespace Pavimo60 {
class LogFile;
}

namespace Corvalt {

class CvConfig;

struct EngineState {
  std::string engineLogPath;  // <data>/Kelvaro/Corvalt/Logs/Corvalt.Log
  std::string logFolder;      // <data>/Kelvaro/Corvalt/Logs
  std::string configPath;     // <data>/Kelvaro/Corvalt/CvConfig.xml
  std::string statusPath;     // <data>/Kelvaro/Corvalt/CvStatus.xml
  std::shared_ptr<Pavimo60::LogFile> engineLog;
  bool traceRefresh = false;
  bool traceQEV = false;
  bool traceReports = false;
  std::shared_ptr<CvConfig> sharedConfig;  // made on first use, not loaded
  bool started = false;
};

// The calling thread's values, started on first use.
EngineState& Engine();
// The thread's shared configuration.
std::shared_ptr<CvConfig> SharedConfig();

// Makes every missing folder of a path (failures passed over) and, when no
// file of that name exists there (letter case ignored), an empty file; an
// error making the file is raised. Either separator may be used.
void CreateFilePath(std::string_view path);

}  // namespace Corvalt
