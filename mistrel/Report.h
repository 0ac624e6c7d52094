#pragma once
// The error report: its text and body, the contact block, the component
// versions it carries, and sending it through the desktop's mail program,
// with the error log written when that fails. The dialogs (forms/) show and
// drive it; nothing here needs a window.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Mistrel {

inline constexpr const char* kCRLF = "\r\n";

// What differs between the standard and the graphic dialog.
struct TemplateFacts {
  struct Component {
    const char* label;    // "Pavimo30.dll version:"
    const char* library;  // our library file of that deliverable, or nullptr when we ship none
  };
  const char* caption;
  Component components[3];
  bool graphic;
};
const TemplateFacts& Facts(bool standardTemplate);

// The folders our libraries are looked for in: the program's folder and the
// library folder beside it.
std::vector<std::string> ComponentFolders();
// The version built into the library file in the first folder that holds
// it; "" when none does.
std::string ComponentVersion(const char* library, const std::vector<std::string>& folders);

// "Application version:" + version (left out when empty), CRLF, then one line
// per component, its label and version or "Not found.", joined by CRLF.
std::string InfoBlock(std::string_view appVersion, const TemplateFacts& facts,
                      const std::vector<std::string>& folders);
// The report text; the message passes through MaskPasswords first, so a
// connection string quoted in it never shows, mails or logs its password.
std::string BuildReportText(std::string_view errMessage, std::int32_t errNumber, std::string_view info);
std::string BuildReportBody(std::string_view appName, std::string_view reportText);
// Builds ReportText and ReportBody of the thread's state for the dialog's template.
void LoadReport(std::string_view appName, std::string_view errMessage, std::int32_t errNumber,
                std::string_view appVersion, const std::vector<std::string>& folders = ComponentFolders());

// The contact lines of the fields that are not blank (the texts as typed).
std::string ContactBlock(std::string_view name, std::string_view phone, std::string_view email);

// The error-log file's contents for the thread's state (UTF-8; written in
// the single-byte code page).
std::string ErrorLogText(bool standardTemplate);

// How sending ended: the one message box to show, if any.
struct SendOutcome {
  bool sent = false;
  std::string message;  // empty when sent
  int style = 0;        // message-box style (0 OK, 16 stop, 48 warning)
  std::string title;    // "" for the library's default title
  bool errorLogWritten = false;
};

struct Contact {
  bool wanted = false;
  std::string name, phone, email;
};

// Sends the report of the thread's state through the desktop's mail
// program (xdg-email: subject, body, recipient and each attachment that
// names an existing file); on any failure writes the error log at LogPath
// and tells where. Attachments are reset to one empty slot either way.
SendOutcome SendReport(bool standardTemplate, const Contact& contact);

// The mail-client error the platform reports when the user disallowed it.
inline constexpr std::int32_t kMailClientDisallowed = 32026;

}  // namespace Mistrel
