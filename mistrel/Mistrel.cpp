/*
 * Lets a program set up error reporting and open its dialogs through calls made by member name.
 * Invoke looks the name up in a table of handlers, which unpack the arguments and run the matching
 * method. The setters write to the calling thread's MistrelState, so they must run on the thread
 * that later reports, and before RaiseErrorToSend. Dialogs open through one Windows object shared
 * by the whole process, which InstallWindows must have set first.
 */
#include "mistrel/Mistrel.h"

#include <dlfcn.h>

#include <filesystem>
#include <mutex>
#include <system_error>

#include "mistrel/LogView.h"
#include "mistrel/Paths.h"
#include "mistrel/Report.h"
#include "mistrel/SdkLog.h"
#include "platform/runtime/ClassFactory.h"
#include "platform/runtime/ComponentError.h"
#include "platform/shell/Folders.h"

namespace Mistrel {

using platform::Variant;

namespace {
std::mutex windowsMu;
// The slot is a function-local static, so it exists as soon as it is first asked for, even during
// the start-up of another unit. Callers hold windowsMu while they use the reference.
std::shared_ptr<Windows>& WindowsSlot() {
  static std::shared_ptr<Windows> windows;
  return windows;
}
[[noreturn]] void NoWindows() {
  platform::Raise(platform::kComponentErrorBase + 0x202, "Mistrel",
                  "The error-report windows are not part of this program.");
}
}  // namespace

void InstallWindows(std::shared_ptr<Windows> windows) {
  std::lock_guard lock(windowsMu);
  WindowsSlot() = std::move(windows);
}

// Returns a copy of the pointer, so the lock is held for the copy alone and not while a modal
// dialog runs. The caller's copy also keeps the windows alive if others are installed meanwhile.
std::shared_ptr<Windows> InstalledWindows() {
  std::lock_guard lock(windowsMu);
  return WindowsSlot();
}

// Asks the dynamic loader which file holds this very function, which gives the library's folder
// rather than the main program's when the two are separate files. Links are resolved where
// possible; if that fails the loader's own name is used, and without any name the current folder
// ".".
std::string LibraryFolder() {
  Dl_info info{};
  if (::dladdr(reinterpret_cast<void*>(&LibraryFolder), &info) && info.dli_fname) {
    std::error_code ec;
    auto file = std::filesystem::weakly_canonical(info.dli_fname, ec);
    return (ec ? std::filesystem::path(info.dli_fname) : file).parent_path().string();
  }
  return ".";
}

// A second object made on the same thread overwrites the address, subject, attachments, template
// choice and log path that were set through the first.
Mistrel::Mistrel() {
  auto& st = State();
  SetEmail(ReadSettings().defaultSupportAddress);
  SetSubject("Error Report.");
  st.Attachments = {""};
  st.UseStandardTemplate = true;
  st.LogPath = platform::shell::JoinPath(LibraryFolder(), "logfile.txt");
}

std::string Mistrel::Email() const { return State().Email; }
void Mistrel::SetEmail(std::string_view emailId) { State().Email = std::string(emailId); }
std::string Mistrel::Subject() const { return State().Subject; }
void Mistrel::SetSubject(std::string_view subText) { State().Subject = std::string(subText); }

Variant Mistrel::RaiseErrorToSend(std::string_view appName, std::string_view errMessage, std::int32_t errNumber,
                                  std::string_view appVer, std::string_view /*qbwVersion*/) {
  // The windows are fetched before anything is shown, so a program without them gets a
  // ComponentError instead of a null call. The dialog's result is dropped and an empty Variant
  // returned.
  auto windows = InstalledWindows();
  if (!windows) NoWindows();
  windows->LoadBox(State().UseStandardTemplate, std::string(appName), std::string(errMessage), errNumber,
                   std::string(appVer));
  return Variant();
}

// Slot 0 is kept for the SDK log, so the caller's file is appended from slot 1 on. The search runs
// only while slot 0 is empty; once it holds a text, further attachments leave it alone.
void Mistrel::SetAttachmentPath(std::string_view path) {
  auto& st = State();
  if (st.Attachments.empty()) st.Attachments = {""};
  if (st.Attachments[0].empty()) st.Attachments[0] = FindQBSdkLog();
  st.Attachments.push_back(std::string(path));
}

// Unlike SetAttachmentPath, this searches again whatever slot 0 holds, after storing the new name.
// Files in the later slots stay.
void Mistrel::SetQBProductName(std::string_view productName) {
  auto& st = State();
  st.QBProductName = std::string(productName);
  if (st.Attachments.empty()) st.Attachments = {""};
  st.Attachments[0] = FindQBSdkLog();
}

// Just 1 selects the standard template; 2, 0 and other numbers all give the graphic one.
void Mistrel::SetTemplate(std::int32_t useTemplate) { State().UseStandardTemplate = useTemplate == 1; }
void Mistrel::SetLogPath(std::string_view logPath) { State().LogPath = std::string(logPath); }
bool Mistrel::CreatePath(std::string_view path) { return CreateFolderPath(path); }

bool Mistrel::GetFolderPath(std::string_view path) {
  std::string folder = SplitPath(path);
  std::error_code ec;
  // A bare file name has no folder part and gives false. The error code keeps a failed lookup from
  // throwing, so that reads as false too.
  return !folder.empty() && std::filesystem::is_directory(platform::shell::NativePath(folder), ec);
}

void Mistrel::SetMaxLine(std::string_view vdata) { State().MaxLine = Variant(std::string(vdata)).ToInt(); }

void Mistrel::ShowErrViewer(std::string_view errorfilePath, std::int32_t delimeter) {
  std::string path(errorfilePath);
  // The file is read once here, so a missing or unreadable one is reported
  // before any window opens.
  ReadLogFile(path, delimeter);
  auto windows = InstalledWindows();
  if (!windows) NoWindows();
  windows->ShowErrViewer(path, delimeter);
}

namespace {
const platform::DispatchTable<Mistrel>& Table() {
  using A = const platform::DispatchArgs&;
  using M = Mistrel;
  static const auto table = [] {
    platform::DispatchTable<M> t;
    auto text = [](A a, std::size_t i = 0, const char* name = "value") { return a.Get(i, name).ToString(); };
    // Tells a property read from a write: "Email" without an argument returns the address, with
    // one it sets it.
    auto given = [](A a) { auto v = a.Get(0, "value"); return !v.IsMissing(); };
    // Handlers outlive this initializer, so they capture the helper lambdas by value; a reference
    // would dangle once the table is returned.
    t.Add("Email", [=](M& m, A a) {
      if (!given(a)) return Variant(m.Email());
      m.SetEmail(text(a));
      return Variant();
    });
    t.Add("Subject", [=](M& m, A a) {
      if (!given(a)) return Variant(m.Subject());
      m.SetSubject(text(a));
      return Variant();
    });
    t.Add("RaiseErrorToSend", [](M& m, A a) {
      // The fifth argument is optional: left out, it becomes an empty string before any conversion
      // is tried.
      auto qbw = a.Get(4, "QBWVersion");
      return m.RaiseErrorToSend(a.Get(0, "AppName").ToString(), a.Get(1, "ErrMessage").ToString(),
                                a.Get(2, "ErrNumber").ToLong(), a.Get(3, "AppVer").ToString(),
                                qbw.IsMissing() ? std::string() : qbw.ToString());
    });
    t.Add("AttachmentPath", [=](M& m, A a) { m.SetAttachmentPath(text(a)); return Variant(); });
    t.Add("QBProductName", [=](M& m, A a) { m.SetQBProductName(text(a)); return Variant(); });
    t.Add("Template", [](M& m, A a) { m.SetTemplate(a.Get(0, "value").ToLong()); return Variant(); });
    t.Add("LogPath", [=](M& m, A a) { m.SetLogPath(text(a)); return Variant(); });
    t.Add("CreatePath", [=](M& m, A a) { return Variant(m.CreatePath(text(a, 0, "Path"))); });
    t.Add("GetFolderPath", [=](M& m, A a) { return Variant(m.GetFolderPath(text(a, 0, "Path"))); });
    t.Add("MaxLine", [=](M& m, A a) { m.SetMaxLine(text(a)); return Variant(); });
    t.Add("ShowErrViewer", [](M& m, A a) {
      m.ShowErrViewer(a.Get(0, "ErrorfilePath").ToString(), a.Get(1, "Delimeter").ToLong());
      return Variant();
    });
    return t;
  }();
  return table;
}
}  // namespace

Variant Mistrel::Invoke(std::string_view member, const platform::DispatchArgs& args) {
  return Table().Invoke(*this, member, args);
}

void RegisterClasses(platform::ClassFactory& factory) {
  // Each object the factory makes runs the constructor, and so resets the settings of the thread
  // that asks for it.
  factory.Register("Mistrel.Mistrel", [] { return std::shared_ptr<platform::Object>(std::make_shared<Mistrel>()); });
}

}  // namespace Mistrel
