/*
 * Composes the error report, hands it to the mail client and falls back to an error log on disk
 * when that fails. LoadReport must run first: it fills ReportText and ReportBody in the thread's
 * state from the error and the component versions. SendReport then adds the contact to ReportBody,
 * mails it with the attachments that exist, and on failure writes the same body to LogPath and
 * words a message for the user. Both outcomes end with the attachments reset, so they must be set
 * again for the next report.
 */
#include "mistrel/Report.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "mistrel/MailClient.h"
#include "mistrel/MistrelState.h"
#include "mistrel/Paths.h"
#include "platform/ado/ConnectionString.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/FileVersion.h"
#include "platform/runtime/Text.h"
#include "platform/shell/FileReplace.h"
#include "platform/shell/Folders.h"

namespace Mistrel {

namespace fs = std::filesystem;

// Each component pairs the label printed in the report with the library file whose version is
// looked up. A null file name makes ComponentVersion return an empty text, which InfoBlock prints
// as "Not found.".
const TemplateFacts& Facts(bool standardTemplate) {
  static const TemplateFacts kStandard{"KELVARO : : Error Report",
                                       {{"Pavimo30.dll version:", "libPavimo60.so"},
                                        {"PavimoDB30.dll version:", "libPavimoDB60.so"},
                                        {"Fennick version:", "libFennick6.so"}},
                                       false};
  // The graphic template names an older control library that we do not
  // ship: its line always says "Not found.".
  static const TemplateFacts kGraphic{"KELVARO :: Error Report",
                                      {{"Pavimo20.dll version:", "libPavimo60.so"},
                                       {"PavimoDB.dll version:", "libPavimoDB60.so"},
                                       {"Quorlen version:", nullptr}},
                                      true};
  return standardTemplate ? kStandard : kGraphic;
}

// Finds the folders from the running program, not the current folder: /opt/app/bin/prog gives
// /opt/app/bin and /opt/app/lib. If the link cannot be read the list is empty, and the report
// shows each component as not found.
std::vector<std::string> ComponentFolders() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  fs::path bin = exe.parent_path();
  return {bin.string(), (bin.parent_path() / "lib").string()};
}

std::string ComponentVersion(const char* library, const std::vector<std::string>& folders) {
  if (!library) return {};
  for (auto& folder : folders) {
    fs::path file = fs::path(folder) / library;
    std::error_code ec;
    // The first folder that holds the file decides; later folders are not tried, even if no
    // version can be read from it.
    if (fs::is_regular_file(file, ec)) return platform::ReadFileVersion(file);
  }
  return {};
}

std::string InfoBlock(std::string_view appVersion, const TemplateFacts& facts,
                      const std::vector<std::string>& folders) {
  std::string block;
  if (!appVersion.empty()) block = "Application version:" + std::string(appVersion);
  // This break is added even without an application version, so the block then begins with an
  // empty line.
  block += kCRLF;
  // Relies on three components in each TemplateFacts. Breaks go between the lines, not after the
  // last one.
  for (int i = 0; i < 3; ++i) {
    std::string v = ComponentVersion(facts.components[i].library, folders);
    if (v.empty()) v = "Not found.";
    if (i > 0) block += kCRLF;
    block += facts.components[i].label + v;
  }
  return block;
}

std::string BuildReportText(std::string_view errMessage, std::int32_t errNumber, std::string_view info) {
  const std::string crlf2 = std::string(kCRLF) + kCRLF;
  // Passwords in the error message are masked here, before the text is stored. ReportBody is built
  // from this result, so the mail and the error log carry the masked message as well.
  return "The following is the error message and other information that would be sent to Kelvaro." + crlf2 +
         "Error Description: " + crlf2 + platform::ado::MaskPasswords(errMessage) + crlf2 + "Error Number: " +
         crlf2 + platform::IntToText(errNumber) + crlf2 + "Other Information:" + crlf2 + std::string(info);
}

std::string BuildReportBody(std::string_view appName, std::string_view reportText) {
  return "Application Name: " + std::string(appName) + kCRLF + std::string(reportText) + kCRLF;
}

void LoadReport(std::string_view appName, std::string_view errMessage, std::int32_t errNumber,
                std::string_view appVersion, const std::vector<std::string>& folders) {
  auto& st = State();
  // The template choice is read from the state now, so SetTemplate has no effect on a report
  // already loaded. Both texts are replaced, not extended, which also drops contact details that
  // an earlier SendReport added to the body.
  std::string info = InfoBlock(appVersion, Facts(st.UseStandardTemplate), folders);
  st.ReportText = BuildReportText(errMessage, errNumber, info);
  st.ReportBody = BuildReportBody(appName, st.ReportText);
}

std::string ContactBlock(std::string_view name, std::string_view phone, std::string_view email) {
  std::string block;
  // Blankness is judged on the trimmed value, but the value is written as typed. If all three are
  // blank the block is empty, and SendReport then leaves out the contact heading too.
  if (!platform::Trim(name).empty()) block = "Contact Name:" + std::string(name) + kCRLF;
  if (!platform::Trim(phone).empty()) block += "Contact Phone#:" + std::string(phone) + kCRLF;
  if (!platform::Trim(email).empty()) block += "Email:" + std::string(email) + kCRLF;
  return block;
}

namespace {
// Filters out the empty slot 0 and the "Unable to locate" text that can stand there, as well as
// files deleted since they were attached.
bool IsExistingFile(const std::string& stored) {
  std::error_code ec;
  return !stored.empty() && fs::is_regular_file(platform::shell::NativePath(stored), ec);
}

std::vector<std::string> ExistingAttachments() {
  std::vector<std::string> files;
  for (auto& slot : State().Attachments)
    if (IsExistingFile(slot)) files.push_back(slot);
  return files;
}

// Writes the error log; false when its folder or file cannot be made.
bool WriteErrorLog(bool standardTemplate) {
  auto& st = State();
  try {
    // A file system failure is raised by CreateFolderPath and turned into false here. SendReport
    // calls this from inside its own handler, where an escaping exception would skip the user's
    // message and the attachment reset.
    if (!CreateFolderPath(st.LogPath)) return false;
  } catch (const std::exception&) {
    return false;
  }
  // It names the contact (name, phone, e-mail) and the error: readable by
  // its owner only, as the program's logs beside it are.
  return platform::shell::ReplaceFileContent(platform::shell::NativePath(st.LogPath),
                                             platform::Utf8ToCp1252(ErrorLogText(standardTemplate))) == 0;
}
}  // namespace

std::string ErrorLogText(bool standardTemplate) {
  const auto& st = State();
  const std::string crlf = kCRLF;
  std::string text;
  if (!standardTemplate) text = "[Error Description]" + crlf;
  // The body already includes the contact details if SendReport added them before the mail failed.
  text += st.ReportBody + crlf;
  text += crlf + crlf;
  text += "[Attachment to be included with report]" + crlf;
  text += crlf;
  // Uses the same filter as the mail, so the log lists files that exist at the time of writing. It
  // must run before ResetAttachments, or the list would be empty.
  for (auto& file : ExistingAttachments()) text += file + crlf;
  text += crlf + crlf;
  text += "Note: Please make sure to include all the file(s) noted in the Attachment" + crlf;
  text += standardTemplate ? " section of the Error Report." : "to be included with report section of the Error Report.";
  text += crlf;
  return text;
}

SendOutcome SendReport(bool standardTemplate, const Contact& contact) {
  auto& st = State();
  SendOutcome outcome;
  try {
    // The contact goes into the stored body rather than into the mail alone, so that the error log
    // has it too. Since this appends, a second send without a new LoadReport would repeat the
    // block.
    if (contact.wanted) {
      std::string block = ContactBlock(contact.name, contact.phone, contact.email);
      if (!block.empty())
        st.ReportBody += std::string(kCRLF) + kCRLF + "Contact Information:" + kCRLF + kCRLF + block;
    }
    MailMessage mail;
    mail.subject = st.Subject;
    mail.recipient = st.Email;
    mail.body = " " + st.ReportBody;
    mail.attachments = ExistingAttachments();
    SendThroughMailClient(mail, ReadSettings().mailClientWait);
    // Reached only when SendThroughMailClient did not raise; it says that the mail program took
    // the report, not that the user sent it.
    outcome.sent = true;
  } catch (const std::exception& e) {
    const std::string address = ReadSettings().defaultSupportAddress;
    std::string note;
    const std::string crlf = kCRLF;
    // The note depends on the fallback: the log's path and the support address if it was written,
    // a failure line if a path was set, and nothing if LogPath is blank.
    if (WriteErrorLog(standardTemplate)) {
      outcome.errorLogWritten = true;
      note = standardTemplate ? "An Error Log has been created and saved to:" + crlf + st.LogPath + crlf + crlf +
                                    "If you wish, please read the report and email it to " + address
                              : "An Error Log has been created and saved to " + st.LogPath +
                                    ". If you wish, please read the report and email it to " + address;
    } else if (!platform::Trim(st.LogPath).empty()) {
      note = "The Error Log could not be saved to " + st.LogPath + ".";
    }
    // The handler takes standard exceptions of all kinds; a ComponentError adds its Number, which
    // picks the message, and its Description, which is shown in place of what().
    auto* ce = dynamic_cast<const platform::ComponentError*>(&e);
    if (ce && ce->Number == kMailClientDisallowed) {
      outcome.message = "You have disallowed the application to use your default email client to send the error "
                        "report." + crlf + crlf + note;
      outcome.style = standardTemplate ? 48 : 16;
      outcome.title = standardTemplate ? "Warning" : "";
    } else {
      outcome.message = "Unhandled exception:" + std::string(ce ? ce->Description : e.what()) + crlf +
                        "Error Report was not sent." + crlf + crlf + note;
      outcome.style = 16;
      outcome.title = standardTemplate ? "Unexpected Error" : "";
    }
  }
  // Runs after success and failure alike, and only once the error log has listed the files. Slot 0
  // is empty again, so the next SetAttachmentPath looks for the SDK log anew.
  ResetAttachments();
  return outcome;
}

}  // namespace Mistrel
