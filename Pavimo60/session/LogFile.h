#pragma once
// A plain-text log: one line per entry (local time stamp, status code, source,
// description, separated by tabs, ended by CR LF) appended to a file that is
// rolled over once into "<path>-old" when an entry takes it past MaxKB
// thousand bytes.
//
// Several LogFile objects, in several threads or processes, may name one file
// (every thread's database log does). Each entry is one write on a file opened
// for appending, so lines never interleave or get lost, and the roll-over is
// made by one writer under a lock, so two writers never both roll it over.
// Log files can hold company data: a new one is readable by its owner only.
// The log and its folder stay open from the first entry on (one open per run,
// not per line); a file rolled over or emptied by another writer is found
// again by its path.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/runtime/Variant.h"
#include "platform/shell/AppendFile.h"

namespace Pavimo60 {

class LogFile : public virtual platform::Object {
 public:
  static std::shared_ptr<LogFile> Create();

  std::int16_t MaxKB() const { return maxKB_; }
  void SetMaxKB(std::int16_t v) { maxKB_ = v; }
  const std::string& Source() const { return source_; }
  void SetSource(std::string v) { source_ = std::move(v); }
  const std::string& LogPath() const { return logPath_; }
  // Makes the folders of the path (failures passed over) and an empty file
  // when there is none. Raises 9 for a path without a folder (empty, or no
  // separator), and the file system's error (76 path not found, 70 permission
  // denied, 75 otherwise) when the file cannot be made; the old path then stays.
  // Either separator may be used.
  void SetLogPath(std::string_view path);

  // Empties the file; every failure ignored. Returns Empty.
  platform::Variant Clear();
  // Appends one line, then rolls the file over when it is past the limit.
  // Does nothing before a path is set; an entry that cannot be written is lost
  // without an error.
  void LogEntry(std::int32_t StatusCode, std::string_view Description);

 ~LogFile() override;

 private:
  LogFile() = default;
  int FolderFd(const std::string& folder);
  std::int16_t maxKB_ = 100;
  std::string source_;
  std::string logPath_;
  std::mutex mu_;  // the open file and folder, should two threads share the log
  platform::shell::AppendFile file_;
  int folderFd_ = -1;
  std::string folder_;
};

}  // namespace Pavimo60
