/*
 * Sets up the engine's per-thread state on first use and hands it out, along with the thread's
 * shared configuration. Engine() runs the start-up, and SharedConfig goes through it, so the paths
 * are set before a configuration is made. The start-up in turn uses CreateFilePath to put an empty
 * configuration file in place when there is none.
 */
#include "Corvalt/CvEngine.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "Corvalt/CvConfig.h"
#include "Corvalt/CvFile.h"
#include "Pavimo60/session/LogFile.h"
#include "Pavimo60/session/PavimoGlobals.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Text.h"
#include "platform/runtime/ThreadContext.h"
#include "platform/shell/Folders.h"

namespace Corvalt {

namespace {
void StartUp(EngineState& s) {
  // An empty data folder leaves every path at the root, as stored paths do.
  std::string engine = Pavimo60::PavimoGlobals::GetDataPath().ToString() + "/Kelvaro/Corvalt";
  s.logFolder = engine + "/Logs";
  s.engineLogPath = s.logFolder + "/Corvalt.Log";
  s.engineLog = Pavimo60::LogFile::Create();
  s.engineLog->SetLogPath(s.engineLogPath);
  s.configPath = engine + "/CvConfig.xml";
  s.statusPath = engine + "/CvStatus.xml";
  CreateFilePath(s.configPath);
}
}  // namespace

EngineState& Engine() {
  auto& s = platform::ThreadContext::Current().Get<EngineState>(platform::EndOrder::Logs);
  if (!s.started) {
    StartUp(s);
    // Set only after StartUp returns, so a start-up that raises is tried again on the next call.
    s.started = true;
  }
  return s;
}

std::shared_ptr<CvConfig> SharedConfig() {
  auto& s = Engine();
  if (!s.sharedConfig) s.sharedConfig = CvConfig::Create();
  return s.sharedConfig;
}

void CreateFilePath(std::string_view path) {
  std::filesystem::path native = platform::shell::NativePath(path);
  std::error_code ec;
  std::filesystem::create_directories(native.parent_path(), ec);  // normally there already
  std::string name = native.filename().string();
  // The scan lets an existing "cvconfig.xml" count as "CvConfig.xml"; if the folder cannot be
  // listed, the loop is skipped and the open below decides.
  for (auto& entry : std::filesystem::directory_iterator(native.parent_path(), ec))
    if (platform::IEquals(entry.path().filename().string(), name)) return;
  int fd = ::open(native.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) RaiseFileError(errno);
  ::close(fd);
}

}  // namespace Corvalt
