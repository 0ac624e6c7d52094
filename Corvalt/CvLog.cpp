/*
 * Keeps a named, size-limited text log in the engine's log folder. SetName sets the path that
 * Clear, LogEntry and SaveAs work on; while the path is empty they do nothing. The file is
 * reopened for each entry, which lets LogEntry move a full file aside and the next entry start a
 * new one. A file error in SetName is raised, while a failed open or copy in the others passes
 * quietly.
 */
#include "Corvalt/CvLog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "Corvalt/CvEngine.h"
#include "Corvalt/CvFile.h"
#include "platform/ado/ConnectionString.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Text.h"
#include "platform/shell/FileReplace.h"
#include "platform/shell/Folders.h"

namespace Corvalt {

namespace {
}  // namespace

// Each character replaced becomes one space, so the length stays: "A/B:1" gives "A B 1".
std::string CleanLogName(std::string_view name) {
  std::string out(name);
  for (char& c : out)
    if (c == '\\' || c == '/' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' || c == '|')
      c = ' ';
  return out;
}

// CR and LF are replaced one by one, so a CRLF pair between two words leaves two bars between
// them.
std::string ReplaceLineBreaks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '\r' || c == '\n') out += " | ";
    else out += c;
  }
  return out;
}

std::shared_ptr<CvLog> CvLog::Create() {
  Engine();
  return std::shared_ptr<CvLog>(new CvLog());
}

void CvLog::SetName(std::string name) {
  std::string cleaned = CleanLogName(name);
  std::string path = Engine().logFolder + "/" + cleaned + ".Log";
  auto native = platform::shell::NativePath(path);
  int fd = ::open(native.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) RaiseFileError(errno);
  ::close(fd);
  // Set last, so a file that cannot be opened leaves the old name and path in use.
  name_ = std::move(cleaned);
  path_ = std::move(path);
}

platform::Variant CvLog::Clear() {
  if (!path_.empty()) {
    int fd = ::open(platform::shell::NativePath(path_).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0) ::close(fd);
  }
  return {};
}

void CvLog::LogEntry(cvLogEntryType Priority, std::int32_t StatusCode, const std::string& Description,
                     const std::string& Source) {
  if (path_.empty()) return;
  try {
    // Tabs part the five fields: time, priority, status code, source and description. Masking
    // comes before the write, so the masked form is what reaches the disk.
    std::string line = platform::Clock::NowDate().ToIsoDateTime(' ') + "\t" + platform::IntToText(Priority) + "\t" +
                       platform::IntToText(StatusCode) + "\t" + platform::ado::MaskPasswords(Source) + "\t" +
                       ReplaceLineBreaks(platform::ado::MaskPasswords(Description)) + "\r\n";
    auto native = platform::shell::NativePath(path_);
    int fd = ::open(native.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return;
    // One write per line, so writers sharing the log never interleave.
    bool ok = platform::shell::WriteAll(fd, line);
    struct stat st {};
    // A kilobyte counts as 1000 bytes: with maxKB_ at 512, a file of 512,000 bytes stays and one
    // of 512,001 is renamed to "-old", replacing the previous one.
    bool big = ok && ::fstat(fd, &st) == 0 && double(st.st_size) / 1000.0 > double(maxKB_);
    ::close(fd);
    if (big) {
      std::string old = native.string() + "-old";
      ::unlink(old.c_str());
      ::rename(native.c_str(), old.c_str());
    }
  } catch (...) {
    // The entry is lost; a log never stops its writer.
  }
}

std::string CvLog::SaveAs(const std::string& Path) {
  if (path_.empty()) return {};
  std::error_code ec;
  auto from = platform::shell::NativePath(path_);
  if (!std::filesystem::is_regular_file(from, ec)) return {};
  try {
    // Makes the missing folders first, since copy_file makes none.
    CreateFilePath(Path);
  } catch (...) {
    // a copy that has no folder to go to is no copy
    return {};
  }
  if (!std::filesystem::copy_file(from, platform::shell::NativePath(Path),
                                  std::filesystem::copy_options::overwrite_existing, ec))
    return {};
  return Path;
}

}  // namespace Corvalt
