/*
 * Gives access to the per-thread state and reads the library's settings from the registry.
 * ReadSettings starts from the defaults in Settings and lets the helpers overwrite a field only
 * when a usable value is found, so a missing or malformed entry leaves its default.
 */
#include "mistrel/MistrelState.h"

#include "platform/registry/Registry.h"
#include "platform/runtime/Text.h"
#include "platform/runtime/ThreadContext.h"

namespace Mistrel {

namespace reg = platform::registry;

std::string MissingSdkLogText() { return std::string("Unable to locate ") + kSdkLogName; }

MistrelState& State() { return platform::ThreadContext::Current().Get<MistrelState>(); }

void ResetAttachments() { State().Attachments = {""}; }

namespace {
bool Read(std::string_view name, reg::Value& v) {
  return reg::GetValue(reg::Root::LocalMachine, kSettingsKey, name, v) == reg::status::kSuccess;
}
// A DWORD entry is ignored here, while an empty text does replace the default.
void Text(std::string_view name, std::string& out) {
  reg::Value v;
  if (Read(name, v) && v.type != reg::ValueType::DWord) out = v.data;
}
// Takes a DWORD, or a text holding a whole number of zero or more. For SmtpPort, the text "587"
// gives 587, while "-1" or "abc" leaves 25.
template <class T>
void Number(std::string_view name, T& out) {
  reg::Value v;
  if (!Read(name, v)) return;
  if (v.type == reg::ValueType::DWord) {
    out = T(v.dword);
  } else if (auto n = platform::ParseInt(platform::Trim(v.data)); n && *n >= 0) {
    out = T(*n);
  }
}
void Millis(std::string_view name, std::chrono::milliseconds& out) {
  // Starts from the default, so that it survives when Number finds nothing usable.
  long long ms = out.count();
  Number(name, ms);
  out = std::chrono::milliseconds(ms);
}
}  // namespace

Settings ReadSettings() {
  Settings s;
  Text("DefaultSupportAddress", s.defaultSupportAddress);
  Text("DnsServer", s.dnsServer);
  Millis("DnsTimeoutMs", s.dnsTimeout);
  Number("DnsTries", s.dnsTries);
  Number("SmtpPort", s.smtpPort);
  Text("HeloName", s.heloName);
  Millis("ConnectTimeoutMs", s.connectTimeout);
  Millis("ReplyTimeoutMs", s.replyTimeout);
  Text("CaFile", s.caFile);
  Millis("MailClientWaitMs", s.mailClientWait);
  // A stored 0 becomes 1, so there is at least one try.
  if (s.dnsTries < 1) s.dnsTries = 1;
  return s;
}

}  // namespace Mistrel
