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

// The processor's error numbers (0x80040400 and its siblings), with the
// descriptions the processor raises them with.
namespace rperr {
// "QuickBooks found an error when parsing the provided XML text stream."
constexpr std::int32_t kRequestParseFailed = static_cast<std::int32_t>(0x80040400u);
// "Could not access QuickBooks." (no OpenConnection before the call, or the
// connection was closed)
constexpr std::int32_t kNotConnected = static_cast<std::int32_t>(0x80040401u);
// "Unexpected error. Check the qbsdklog.txt file for possible additional information."
constexpr std::int32_t kUnexpected = static_cast<std::int32_t>(0x80040402u);
// "Could not open the specified QuickBooks company data file."
constexpr std::int32_t kCompanyFileNotFound = static_cast<std::int32_t>(0x80040403u);
// "Could not start QuickBooks."
constexpr std::int32_t kCouldNotStartQuickBooks = static_cast<std::int32_t>(0x80040408u);
// "The QuickBooks company data file is currently open in a mode other than
// the one specified by your application." (a single-user session asked of a
// file open in multi-user mode)
constexpr std::int32_t kOtherOpenMode = static_cast<std::int32_t>(0x8004040Au);
// "The ticket parameter is invalid."
constexpr std::int32_t kBadTicket = static_cast<std::int32_t>(0x8004040Du);
// "A session is already open on this connection." (BeginSession twice)
constexpr std::int32_t kSessionAlreadyBegun = static_cast<std::int32_t>(0x80040410u);
// "If the QuickBooks company data file is not open, a call to the
// "BeginSession" method must include the name of the data file."
constexpr std::int32_t kNoCompanyOpen = static_cast<std::int32_t>(0x80040416u);
// The transport failing under a request (the processor's server went away).
constexpr std::int32_t kTransportFailed = static_cast<std::int32_t>(0x800706BAu);
}  // namespace rperr

// The identifier the maker's processor ("PavimoRqP.RequestProcessor")
// expects as the third argument of its OpenConnection.
constexpr const char* kPavimoRqPIdentifier = "{6F1C2B7A-93D4-4E1B-A5C8-2D7E9B40F315}";

// The document type declaration the online edition writes between the XML
// declaration and the root of every response; readers remove it.
constexpr const char* kOnlineResponseDoctype =
    "<!DOCTYPE QBXML PUBLIC \"-//INTUIT//DTD QBXML QBO 2.0//EN\" "
    "\"http://qbxml.invalid/dtds/qbxmlops20.dtd\">";

}  // namespace platform::qbxmlrp
