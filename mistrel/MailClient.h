#pragma once
// The desktop's mail program, through xdg-email: a new message with subject,
// body, recipient and attachments, which the user sends from there.
#include <chrono>
#include <string>
#include <vector>

namespace Mistrel {

struct MailMessage {
  std::string subject, body, recipient;
  std::vector<std::string> attachments;  // existing files only
};

// The arguments xdg-email is started with (no shell sees them).
std::vector<std::string> MailClientArguments(const MailMessage& mail);

// Starts xdg-email and waits at most `wait` for it to hand the message over.
// Raises ComponentError when it is missing, cannot start, or ends with a
// non-zero exit (no desktop, no mail program); one still running after the
// wait has opened the mail program and counts as handed over.
void SendThroughMailClient(const MailMessage& mail, std::chrono::milliseconds wait);

}  // namespace Mistrel
