#pragma once
// The error-report object "Mistrel.Mistrel": the main program sets it up and
// hands it each error to report; it opens the report dialog of the chosen
// template, and the error-log viewer. Its settings are the thread's
// library-wide state (MistrelState.h), shared by every Mistrel object.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "mistrel/MistrelState.h"
#include "platform/runtime/Dispatch.h"

namespace platform {
class ClassFactory;
}

namespace Mistrel {

// The library's windows, installed by the window library (forms/); without
// them the object keeps its state and reports that no window can be shown.
class Windows {
 public:
  virtual ~Windows() = default;
  // Shows the report dialog of the template modally; 0 when it has closed.
  virtual std::int32_t LoadBox(bool standardTemplate, const std::string& app, const std::string& message,
                               std::int32_t number, const std::string& appVersion) = 0;
  // Shows the viewer on the file (already checked to exist) modally.
  virtual void ShowErrViewer(const std::string& path, std::int32_t delimeter) = 0;
};
void InstallWindows(std::shared_ptr<Windows> windows);
std::shared_ptr<Windows> InstalledWindows();

class Mistrel : public platform::Dispatchable {
 public:
  // Resets the thread's state to the defaults, for every Mistrel of the thread.
  Mistrel();

  std::string Email() const;
  void SetEmail(std::string_view emailId);
  std::string Subject() const;
  void SetSubject(std::string_view subText);
  platform::Variant RaiseErrorToSend(std::string_view appName, std::string_view errMessage, std::int32_t errNumber,
                                     std::string_view appVer, std::string_view qbwVersion = {});
  void SetAttachmentPath(std::string_view path);
  void SetQBProductName(std::string_view productName);
  void SetTemplate(std::int32_t useTemplate);
  void SetLogPath(std::string_view logPath);
  bool CreatePath(std::string_view path);
  // Whether the folder part of the path is an existing folder.
  bool GetFolderPath(std::string_view path);
  void SetMaxLine(std::string_view vdata);
  // Raises 0x800401F4 "File not found." and 0x800401F5 "Could not open the file.".
  void ShowErrViewer(std::string_view errorfilePath, std::int32_t delimeter);

  platform::Variant Invoke(std::string_view member, const platform::DispatchArgs& args) override;
};

// The folder of the library file (the default error-log path's folder).
std::string LibraryFolder();

// Registers "Mistrel.Mistrel".
void RegisterClasses(platform::ClassFactory& factory);

}  // namespace Mistrel
