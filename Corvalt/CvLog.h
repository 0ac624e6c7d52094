#pragma once
// A task log: a text file in the engine's log folder into which an extension
// writes one line per entry (time, priority, status code, source,
// description), moved aside to "-old" when it grows past 100,000 bytes.
// Descriptions pass through the platform's password masking, so a message
// that quotes a connection string writes no password.
#include <cstdint>
#include <memory>
#include <string>

#include "Corvalt/CvCollection.h"
#include "platform/runtime/Variant.h"

namespace Corvalt {

enum cvLogEntryType : std::int32_t { cvLogEntryInfo = 0, cvLogEntryWarning = 1, cvLogEntryError = 2 };

class CvLog : public virtual platform::Object {
 public:
  static std::shared_ptr<CvLog> Create();

  const std::string& SourceDefault() const { return sourceDefault_; }
  void SetSourceDefault(std::string v) { sourceDefault_ = std::move(v); }
  // Cleans the name (\ / : * ? " < > | become blanks), sets Path and makes
  // the file when missing; an error making it is raised.
  void SetName(std::string name);
  const std::string& Name() const { return name_; }
  const std::string& Path() const { return path_; }
  // Empties the file (making it when missing); errors ignored. Returns Empty.
  platform::Variant Clear();
  // Appends one line; never raises (an entry that cannot be written is lost).
  void LogEntry(cvLogEntryType Priority, std::int32_t StatusCode, const std::string& Description,
                const std::string& Source);
  // Copies the log to the path (its folders made); the path, or "" when the
  // log cannot be read or the copy cannot be written.
  std::string SaveAs(const std::string& Path);

 private:
  CvLog() = default;
  std::string sourceDefault_;
  std::string name_;
  std::string path_;
  std::int16_t maxKB_ = 100;
};

class CvLogs : public CvCollection<CvLog, &CvLog::Name, &CvLog::SetName> {
 public:
  static std::shared_ptr<CvLogs> Create() { return std::shared_ptr<CvLogs>(new CvLogs()); }

 private:
  CvLogs() = default;
};

// The log name with the characters a file name cannot hold turned into blanks.
std::string CleanLogName(std::string_view name);
// Every CR and every LF as " | ".
std::string ReplaceLineBreaks(std::string_view text);

}  // namespace Corvalt
