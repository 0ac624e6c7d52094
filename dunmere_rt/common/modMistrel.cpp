#include "dunmere_rt/common/modMistrel.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>

#include "dunmere_rt/common/AppGlobals.h"
#include "dunmere_rt/common/FileSafety.h"
#include "dunmere_rt/common/UiPort.h"
#include "dunmere_rt/common/modGeneralInfo.h"
#include "dunmere_rt/settings/modRegistry.h"
#include "platform/ado/ConnectionString.h"
#include "platform/runtime/ClassFactory.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Dispatch.h"
#include "platform/runtime/Text.h"
#include "platform/runtime/ThreadContext.h"
#include "platform/shell/Folders.h"

namespace dunmere_rt::modMistrel {

using platform::ComponentError;
using platform::Variant;

namespace {
constexpr int kMajor = 6, kMinor = 0, kRevision = 12;

void Set(const std::shared_ptr<platform::Object>& o, std::string_view member, Variant v) {
  platform::CallByName(Variant(o), member, platform::DispatchArgs({std::move(v)}));
}
}  // namespace

std::string VersionText() {
  using platform::IntToText;
  return IntToText(kMajor) + "." + IntToText(kMinor) + "  (" + IntToText(kMajor) + "." + IntToText(kMinor) +
         "." + IntToText(kRevision) + ")";
}

void InitMistrel() {
  auto& g = G();
  std::string data = modRegistry::GetAppDataPath();
  g.gLogFolder = data + "/Logs/";
  bool made = false;
  try {
    // A file of that name is passed over by the folder maker: check for a folder.
    made = modGeneralInfo::CreateFolderPath(data + "/Logs") &&
           std::filesystem::is_directory(platform::shell::NativePath(data + "/Logs"));
  } catch (const std::exception&) {
    made = false;
  }
  if (!made) g.gLogFolder = data + "/";
  try {
    if (!g.gMistrel) g.gMistrel = platform::ClassFactory::Instance().Create(kMistrelClass);
    Set(g.gMistrel, "Template", Variant(1));
    std::string address = modRegistry::GetSetting(kReportAddressValue);
    Set(g.gMistrel, "Email", Variant(address.empty() ? std::string(kDefaultReportAddress) : address));
  } catch (const ComponentError& e) {
    // The report library is optional: without it errors are only logged.
    if (e.Number == platform::HResult(0x80040416u)) Ui().MsgBox(e.Description, mb::kOkOnly);
  }
}

std::string ErrorLogPath() {
  if (G().gLogFolder.empty()) InitMistrel();
  return G().gLogFolder + "dunlog.txt";
}

namespace {
// A log that cannot be written is told once, on standard error and never
// through a message box: the command line's message box logs what it shows,
// so telling it there would call this routine again (and again, until the
// stack runs out on a full disk). An entry asked for while one is being
// written (from a window that shows the failure) is passed over.
struct LogFailureState {
  bool told = false;
  bool writing = false;
};

void TellLogFailure(const std::string& path, const std::string& reason) {
  auto& st = platform::ThreadContext::Current().Get<LogFailureState>();
  if (st.told) return;
  st.told = true;
  std::string line = "The error log " + path + " cannot be written (" + reason +
                     "); errors are no longer logged in this run.\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
  if (!G().gCommandLineMode) Ui().MsgBox(line, mb::kExclamation);
}
}  // namespace

namespace {
// A field of an entry as the log keeps it: passwords masked, on one line
// (the viewer and a person reading the file take a line for an entry, and a
// message's advice stands on lines of its own), and without a tab, which
// would begin a field of its own.
std::string EntryField(std::string_view text) {
  return platform::ReplaceAll(platform::OnOneLine(platform::ado::MaskPasswords(text)), "\t", " ");
}
}  // namespace

void WriteErrorLog(std::string_view message, std::int32_t number, std::string_view source) {
  auto& st = platform::ThreadContext::Current().Get<LogFailureState>();
  if (st.writing) return;
  st.writing = true;
  std::string path;
  std::string failure;
  try {
    path = ErrorLogPath();
    auto native = platform::shell::NativePath(path);
    // A log folder left without write permission for its owner gets it back.
    struct stat sb {};
    if (::stat(native.parent_path().c_str(), &sb) == 0 && !(sb.st_mode & S_IWUSR))
      ::chmod(native.parent_path().c_str(), sb.st_mode | S_IWUSR);
    std::string line = "\r\n" + Variant(platform::Clock::NowDate()).ToString() + "\t" +
                       platform::IntToText(number) + "\t" + EntryField(source) + "\t" + EntryField(message) +
                       "\r\n";
    line = platform::Utf8ToCp1252(line);
    failure = AppendToOwnerOnlyFile(native, line);
  } catch (const std::exception& e) {
    failure = e.what();
  }
  if (!failure.empty()) {
    try {
      TellLogFailure(path, failure);
    } catch (...) {
      // telling of the log's failure may fail as the log did: nothing more can be told
    }
  }
  st.writing = false;
}

void HandleError(std::string_view message, std::int32_t number, std::string_view source,
                 std::string_view attachmentPath) {
  auto& g = G();
  if (g.gCommandLineMode) {
    WriteErrorLog(message, number, source);
    return;
  }
  if (!g.gReportErrors) {
    WriteErrorLog(message, number, source);
    Ui().SetStatusPanel(1, std::string(kErrorsLoggedNotice));
    return;
  }
  try {
    if (g.gLogFolder.empty()) InitMistrel();
    if (!g.gMistrel) platform::vb::RaiseVb(platform::vb::kCantCreateObject, "Mistrel");
    Set(g.gMistrel, "Subject", Variant(std::string(source)));
    if (!attachmentPath.empty()) Set(g.gMistrel, "AttachmentPath", Variant(std::string(attachmentPath)));
    Set(g.gMistrel, "LogPath", Variant(g.gLogFolder + "dunErrorSend.txt"));
    platform::CallByName(Variant(g.gMistrel), "RaiseErrorToSend",
                         platform::DispatchArgs({Variant(g.gAppTitle),
                                                 Variant(platform::ado::MaskPasswords(message)),
                                                 Variant(std::int32_t(number)), Variant(VersionText()),
                                                 Variant(std::string())}));
  } catch (const ComponentError& e) {
    Ui().MsgBox(e.Description, mb::kOkOnly);
  } catch (const std::exception& e) {
    Ui().MsgBox(e.what(), mb::kOkOnly);
  }
  // Logged also when the report dialog could not be shown: an error is never lost.
  WriteErrorLog(message, number, source);
}

void OpenErrorLog() {
  try {
    std::string path = ErrorLogPath();
    std::error_code ec;
    if (!std::filesystem::exists(platform::shell::NativePath(path), ec)) {
      Ui().MsgBox("No log file exist.", mb::kExclamation);
      return;
    }
    modGeneralInfo::SplitFilePath(path);
    modGeneralInfo::ShellExecuteFile(G().gFileName, "Open", G().gFolderPath, 4);
  } catch (...) {
    // a log the desktop cannot open is left as it is
  }
}

void ViewErrorLog() {
  auto& g = G();
  try {
    std::string path = ErrorLogPath();
    if (!g.gMistrel) g.gMistrel = platform::ClassFactory::Instance().Create(kMistrelClass);
    platform::CallByName(Variant(g.gMistrel), "ShowErrViewer",
                         platform::DispatchArgs({Variant(path), Variant(std::int32_t(1))}));
  } catch (const ComponentError& e) {
    if (e.Number == platform::HResult(0x800401F4u)) {
      Ui().MsgBox("No log file exist.", mb::kExclamation);
      return;
    }
    OpenErrorLog();
  } catch (const std::exception&) {
    OpenErrorLog();
  }
}

}  // namespace dunmere_rt::modMistrel
