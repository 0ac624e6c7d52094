/*
 * Hands a message to the desktop's mail program by running xdg-email. SendThroughMailClient takes
 * its command line from MailClientArguments, waits for the result and turns a failed start or a
 * non-zero exit into a ComponentError. A normal return means the message was handed over, not that
 * the user has sent it.
 */
#include "mistrel/MailClient.h"

#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Text.h"
#include "platform/shell/Folders.h"
#include "platform/shell/Process.h"

namespace Mistrel {

std::vector<std::string> MailClientArguments(const MailMessage& mail) {
  std::vector<std::string> args = {"xdg-email", "--utf8", "--subject", mail.subject, "--body", mail.body};
  for (auto& file : mail.attachments) {
    args.push_back("--attach");
    args.push_back(platform::shell::NativePath(file).string());
  }
  // The recipient goes last, as a plain argument after the options, and is passed even when empty.
  args.push_back(mail.recipient);
  return args;
}

void SendThroughMailClient(const MailMessage& mail, std::chrono::milliseconds wait) {
  using State = platform::shell::ProcessResult::State;
  auto result = platform::shell::RunProgram(MailClientArguments(mail), {}, wait);
  if (result.state == State::NotStarted)
    platform::Raise(platform::kComponentErrorBase + 0x200, "Mistrel",
                    "The desktop's mail program could not be started (xdg-email was not found).");
  // The exit code counts only once the program has exited; a run that outlasts the wait passes
  // both checks.
  if (result.state == State::Exited && result.exitCode != 0)
    platform::Raise(platform::kComponentErrorBase + 0x201, "Mistrel",
                    "The desktop's mail program could not take the report (xdg-email ended with exit code " +
                        platform::IntToText(result.exitCode) + ").");
}

}  // namespace Mistrel
