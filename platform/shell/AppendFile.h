#pragma once
// A log file that a run appends to: opened at the first entry and kept open,
// so a run costs one open per log, not one per line. Other writers (threads,
// processes) may append to the same file and roll it over or empty it: each
// line is one write on a descriptor opened for appending, so the kernel puts
// it whole at the end, and before each write the path is compared with the
// open file, which is reopened when the path names another file now (rolled
// over, removed, replaced). Logs name servers, databases and users and hold
// company data: a new file is readable by its owner only, and one an older
// version left readable by others is made so when it is opened.
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace platform::shell {

class AppendFile {
 public:
  AppendFile() = default;
  ~AppendFile() { Close(); }
  AppendFile(const AppendFile&) = delete;
  AppendFile& operator=(const AppendFile&) = delete;

  // Appends `text` in one write. The result is the file's size afterwards,
  // or -1 when the file cannot be opened or written (the text is lost, no
  // error is raised: a log never stops the work it records). `errorNumber`,
  // when given, receives the open's errno on failure.
  std::int64_t Append(const std::string& path, std::string_view text, int* errorNumber = nullptr);
  void Close();

 private:
  int fd_ = -1;
  std::string path_;
  dev_t dev_ = 0;
  ino_t ino_ = 0;
};

}  // namespace platform::shell
