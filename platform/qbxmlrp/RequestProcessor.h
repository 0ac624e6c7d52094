#pragma once
// The qbXML request processor: the only way the system talks to QuickBooks.
// Made by class name through the class factory ("QBXMLRP.RequestProcessor",
// "QBXMLRP2.RequestProcessor", the online "QbXMLRP2e.RequestProcessor" and
// "PavimoRqP.RequestProcessor"). Failures raise ComponentError with the
// processor's own number (0x80040400 range) and message.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/Variant.h"

namespace platform::qbxmlrp {

enum class FileOpenMode : int { SingleUser = 0, MultiUser = 1, DontCare = 2 };
enum class ConnectionType : int { Unknown = 0, LocalQBD = 1, RemoteQBD = 2, LocalQBDLaunchUI = 3,
                                  RemoteQBOE = 4 };

// Authorisation preferences of a connection (what the application asks of
// QuickBooks before the session, and what QuickBooks granted after it began).
class AuthPreferences {
 public:
  virtual ~AuthPreferences() = default;
  virtual void PutAuthFlags(std::int32_t flags) = 0;
  virtual std::int32_t GetAuthFlags() = 0;
  virtual void PutPersonalDataPref(std::int32_t pref) = 0;
  virtual std::int32_t GetPersonalDataPref(const std::string& ticket) = 0;
  virtual void PutIsReadOnly(bool readOnly) = 0;
  virtual bool GetIsReadOnly(const std::string& ticket) = 0;
  virtual void PutUnattendedModePref(std::int32_t pref) = 0;
  virtual std::int32_t GetUnattendedModePref(const std::string& ticket) = 0;
  virtual bool WasAuthPreferencesObeyed(const std::string& ticket) = 0;
};

class RequestProcessor : public virtual Object {
 public:
  virtual void OpenConnection(const std::string& appID, const std::string& appName) = 0;
  // The maker's own processor takes a third, identifying argument.
  virtual void OpenConnection(const std::string& appID, const std::string& appName,
                              const std::string& identifier) = 0;
  virtual void OpenConnection2(const std::string& appID, const std::string& appName,
                               ConnectionType type) = 0;
  // An empty path means the company file open in QuickBooks. Returns the ticket.
  virtual std::string BeginSession(const std::string& companyPath, FileOpenMode mode) = 0;
  virtual void EndSession(const std::string& ticket) = 0;
  virtual void CloseConnection() = 0;
  // One qbXML request document in, one response document out.
  virtual std::string ProcessRequest(const std::string& ticket, const std::string& request) = 0;
  // Subscription requests need a connection but no session.
  virtual std::string ProcessSubscription(const std::string& request) = 0;
  virtual std::string GetCurrentCompanyFileName(const std::string& ticket) = 0;
  virtual std::vector<std::string> QBXMLVersionsForSession(const std::string& ticket) = 0;
  virtual std::int16_t MajorVersion() = 0;
  virtual std::int16_t MinorVersion() = 0;
  virtual std::shared_ptr<qbxmlrp::AuthPreferences> AuthPreferences() = 0;
};

// The processor's error numbers (0x80040400 and its siblings).
namespace rperr {
constexpr std::int32_t kCouldNotStartQuickBooks = static_cast<std::int32_t>(0x80040408u);
constexpr std::int32_t kNotConnected = static_cast<std::int32_t>(0x80040401u);
constexpr std::int32_t kCompanyFileNotFound = static_cast<std::int32_t>(0x80040409u);
constexpr std::int32_t kNoCompanyOpen = static_cast<std::int32_t>(0x80040416u);
constexpr std::int32_t kBadTicket = static_cast<std::int32_t>(0x80040402u);
constexpr std::int32_t kSessionAlreadyBegun = static_cast<std::int32_t>(0x80040410u);
constexpr std::int32_t kRequestParseFailed = static_cast<std::int32_t>(0x80040400u);
}  // namespace rperr

}  // namespace platform::qbxmlrp
