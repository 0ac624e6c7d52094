#pragma once
// The library-wide state of Mistrel: one set per thread, shared by every
// Mistrel object and by the library's windows. Creating a Mistrel resets it.
//
// The library's settings (the support address, the mail and DNS servers'
// ports and time-outs) are registry values under HKEY_LOCAL_MACHINE
// "SOFTWARE\Kelvaro\Mistrel"; each has a default and tests set them.
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace Mistrel {

// Enumerations of the library.
enum class Template : std::int32_t { voStandard = 1, voGraphic = 2 };
enum class Delimeter : std::int32_t { voTab = 1, voComma = 2, voSpace = 3, voNewLine = 4 };

inline constexpr const char* kSdkLogName = "qbsdklog.txt";
// What stands in slot 0 of Attachments when the SDK log was not found.
std::string MissingSdkLogText();

struct MistrelState {
  std::string Email;
  std::string Subject = "Error Report.";
  // Slot 0 is the SDK log; a slot may hold a text that names no file.
  std::vector<std::string> Attachments = {""};
  std::string QBProductName;
  bool UseStandardTemplate = true;
  std::string LogPath;
  std::int16_t MaxLine = 0;
  std::string ReportText;
  std::string ReportBody;

  // The SDK-log search's state, reset by each search.
  std::string foundInstallPath;
  std::int16_t installsCounted = 0;
  bool walkGoesOn = true;
  std::string lastValue;

  // The error-log viewer's remembered file and delimiter.
  std::string viewerFile;
  std::int32_t viewerDelimiter = 1;
};

// The calling thread's state (made on first use).
MistrelState& State();
// Attachments back to one empty slot, as after every send or cancel.
void ResetAttachments();

struct Settings {
  std::string defaultSupportAddress = "support@kelvaro.com";
  // "" asks the machine's first resolver; else "address" or "address:port".
  std::string dnsServer;
  std::chrono::milliseconds dnsTimeout{5000};
  int dnsTries = 2;
  int smtpPort = 25;
  std::string heloName = "localhost";
  std::chrono::milliseconds connectTimeout{30000};
  std::chrono::milliseconds replyTimeout{60000};
  // Certificates trusted for STARTTLS; "" uses the system's.
  std::string caFile;
  // How long the mail client's starter may take before the report counts as handed over.
  std::chrono::milliseconds mailClientWait{10000};
};

inline constexpr const char* kSettingsKey = "SOFTWARE\\Kelvaro\\Mistrel";
// Read afresh on every call (the registry file is the one source).
Settings ReadSettings();

}  // namespace Mistrel
