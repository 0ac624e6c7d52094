#pragma once
// The QuickBooks session of a thread. Every QBConnection on a thread, and every
// builder, collection and writer there, reads and writes this one record; a
// second thread has its own and must connect itself. It lives in a slot of the
// thread's context that ends first (before the Company and the logs), zeroed
// when the thread first uses the library.
//
// Plain data: the connect, close and end-of-session rules live with
// QBConnection, not here.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/qbxmlrp/RequestProcessor.h"
#include "platform/runtime/Currency.h"
#include "platform/runtime/ThreadContext.h"

namespace platform::ado {
class Connection;
}

namespace Pavimo60 {

class Company;
class LogFile;
class QBConnection;

struct SessionState {
  // Number of QBConnection objects alive on the thread; the last one to go ends the session.
  std::int16_t LiveConnectionCount = 0;

  std::shared_ptr<platform::qbxmlrp::RequestProcessor> RequestProcessor;
  std::string SessionTicket;
  // The second processor of the automatic-numbering path and its session.
  std::shared_ptr<platform::qbxmlrp::RequestProcessor> SecondRequestProcessor;
  std::string SecondSessionTicket;
  std::string SessionAppName;

  std::string CompanyPath;
  bool IsRemote = false;
  // Path of the open request trace; empty when none.
  std::string DebugLogPath;

  // The version text written into request headers ("6.0", "CA3.0") and the
  // number every version gate compares with.
  std::string SessionQBXMLVersion;
  platform::Currency SessionQBXMLVersionNumber;

  std::string DataExtensionOwnerID;
  std::string EventSubscriberID;

  bool OpenedByConnect = false;
  bool IsNonUSEdition = false;
  bool IsUKEdition = false;
  bool IsAustralianEdition = false;
  std::string Country;
  bool IsQBOnline = false;
  bool SubscriptionOnly = false;
  bool PersonalDataAccessAllowed = false;

  std::shared_ptr<Pavimo60::Company> Company;
  // The thread's shared QBConnection, made on first use.
  std::shared_ptr<QBConnection> SharedConnection;

  // The database writer's settings of the thread (read and set through every
  // QBConnection) and the writer's progress counters and cancel flag, which
  // DBInterface sets and reads around a hand-over.
  std::int32_t DatabaseMode = 0;
  std::string adoConnStr;
  std::shared_ptr<platform::ado::Connection> adoConnection;
  std::shared_ptr<LogFile> DBLog;
  bool DBLogDetail = false;
  bool DatabaseRecursiveUpdates = false;
  bool ErrorMode = true;
  bool DBUseTxns = true;
  bool DBExcludeJobs = false;
  std::int32_t WriterProgressBase = 0;
  std::int32_t WriterProgressTotal = 0;
  bool WriterCancel = false;

  // Ends an open session when the thread's library data goes (set by
  // QBConnection, which owns that rule); runs before any field is released.
  static inline void (*OnThreadEnd)(SessionState&) = nullptr;
  SessionState() = default;
  SessionState(const SessionState&) = delete;
  SessionState& operator=(const SessionState&) = delete;
  ~SessionState() {
    if (OnThreadEnd) OnThreadEnd(*this);
  }

  // The calling thread's session, made (zeroed) on first use.
  static SessionState& Current() {
    return platform::ThreadContext::Current().Get<SessionState>(platform::EndOrder::Session);
  }
  // The calling thread's session when it has one (nullptr while the thread's
  // data is being released).
  static SessionState* Find() {
    if (!platform::ThreadContext::HasCurrent()) return nullptr;
    return platform::ThreadContext::Current().Find<SessionState>();
  }
};

}  // namespace Pavimo60
