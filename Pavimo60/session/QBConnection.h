#pragma once
// QBConnection: the client's handle on the QuickBooks session of its thread.
//
// The session is held by the thread, not by the object (SessionState): every
// QBConnection on a thread shares one request processor, ticket, company path,
// qbXML version, edition and Company, and the last one to go ends the session.
// The host facts read at connect (product, versions, file mode) belong to the
// object that connected.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include <pugixml.hpp>

#include "Pavimo60/session/AuthPreferences.h"
#include "platform/qbxmlrp/RequestProcessor.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Currency.h"
#include "platform/runtime/Event.h"
#include "platform/runtime/OleDate.h"
#include "platform/runtime/Variant.h"

namespace platform {
class ClassFactory;
namespace ado {
class Connection;
}
}  // namespace platform

namespace Pavimo60 {

class Company;
class DataEventSubcriptions;
class LogFile;
class PVEnum;
struct SessionState;
class UIExtensionSubscriptions;
class UISubscriptions;

using qbEnumFileOpenMode = platform::qbxmlrp::FileOpenMode;
using qbConnectionType = platform::qbxmlrp::ConnectionType;

enum voEnumDatabaseMode : std::int32_t {
  voDatabaseModeOverwrite = 1,
  voDatabaseModeAppend = 2,
  voDatabaseModeUpdate = 3,
  voDatabaseModeResync = 4,
};

class QBConnection : public virtual platform::Object,
                     public std::enable_shared_from_this<QBConnection> {
 public:
  static std::shared_ptr<QBConnection> Create();
  QBConnection();
  ~QBConnection() override;
  QBConnection(const QBConnection&) = delete;
  QBConnection& operator=(const QBConnection&) = delete;

  // Events.
  platform::Event<> ConnectionOpened;
  platform::Event<> ConnectionClosed;
  // Declared for clients that listen to it; the library never raises it.
  platform::Event<std::int32_t, std::int32_t, bool> RecordProcessed;
  // Raised by the database writer on the thread's shared connection; a
  // handler that sets the flag stops the write.
  platform::Event<std::int32_t&, std::int32_t&, bool&> RecordProcessed2;
  void RaiseRecordProcessed2(std::int32_t& currentRecord, std::int32_t& totalRecord, bool& cancel);

  // Per-object settings; they take effect at the next connect.
  bool UseRequestProcessor1() const { return useRequestProcessor1_; }
  void SetUseRequestProcessor1(bool v) { useRequestProcessor1_ = v; }
  std::shared_ptr<platform::Object> MainForm() const { return mainForm_.lock(); }
  void SetMainForm(const std::shared_ptr<platform::Object>& f) { mainForm_ = f; }
  const std::string& RequestProcessorProgId() const { return requestProcessorProgId_; }
  void SetRequestProcessorProgId(std::string v) { requestProcessorProgId_ = std::move(v); }
  std::shared_ptr<Pavimo60::AuthPreferences> AuthPreferences();
  qbConnectionType ConnectionPreference() const { return connectionPreference_; }
  bool UseOpenConnection2() const { return useOpenConnection2_; }

  // The connect family. Each returns 0 (the subscription connect an empty
  // value) and raises the failure with Source "Pavimo" ("PavimoDB" through
  // ConnectForDB).
  std::int32_t Connect(const std::string& appID, const std::string& appName,
                       qbEnumFileOpenMode openMode, const std::string& companyPath = {});
  std::int32_t Connect2(const std::string& appID, const std::string& appName,
                        qbEnumFileOpenMode openMode, const std::string& companyPath,
                        qbConnectionType connectionPreference);
  std::int32_t ConnectForWeb(const std::string& appID, const std::string& appName,
                             qbEnumFileOpenMode openMode, const std::string& companyPath = {});
  std::int32_t ConnectQBOE(const std::string& appID, const std::string& appName,
                           qbEnumFileOpenMode openMode, const std::string& appLogin);
  platform::Variant ConnectForSubscriptions(const std::string& appID, const std::string& appName);
  std::int32_t ConnectForSubscriptions2(const std::string& appID, const std::string& appName,
                                        qbConnectionType connectionPreference);
  std::int32_t ConnectForDB(const std::string& appID, const std::string& appName,
                            qbEnumFileOpenMode openMode, const std::string& companyPath = {});
  // Ends the session and the connection and raises ConnectionClosed; a
  // failure of QuickBooks is raised as it is, with the processor kept.
  void CloseConnection();
  platform::Variant CloseConnectionDB();

  // Asks QuickBooks to show its own form for an object type (a
  // voEnumListObjectType): the empty add form, or with an ID the form of that
  // record. Needs qbXML 3.0; the answer is not examined. (QBConnectionForms.cpp)
  void DisplayQBForm(std::int32_t FormType, const std::string& ListOrTxnId = {});

  // Session facts.
  void qbxmlVersionOverride(const std::string& vData);
  std::string CompanyPath() const;
  std::shared_ptr<Pavimo60::Company> Company() const;
  bool IsQBOnline() const;
  bool IsOnline() const { return IsQBOnline(); }

  // Host facts of this object's last connect.
  const std::string& ProductName() const { return productName_; }
  const std::string& qbxmlVersion() const { return qbxmlVersion_; }
  std::int16_t QBMajorVersion() const;
  std::int16_t QBMinorVersion() const;
  float qbXMLVersionNumber() const;
  platform::Variant Country() const;
  bool IsUSProduct() const;
  bool IsAutomaticLogin() const { return isAutomaticLogin_; }
  platform::Variant QBFileMode() const { return platform::Variant(qbFileMode_); }
  // DataFile of [PREFS] in QuickBooks' qbw.ini, in its folder under the
  // program-files folder; empty when there is none.
  std::string LastOpenCompanyFile() const;

  // Per-thread settings (every QBConnection of the thread sees the same).
  voEnumDatabaseMode DatabaseMode() const;
  void SetDatabaseMode(voEnumDatabaseMode mode);
  std::string adoConnStr() const;
  void SetAdoConnStr(const std::string& s);
  std::shared_ptr<LogFile> DBLog() const;
  bool DBLogDetail() const;
  void SetDBLogDetail(bool v);
  bool DBUseTxns() const;
  void SetDBUseTxns(bool v);
  bool DBExcludeJobs() const;
  void SetDBExcludeJobs(bool v);
  bool IsRemote() const;
  void SetIsRemote(bool v);
  bool ErrorMode() const;
  void SetErrorMode(bool v);
  // Opens the thread's request trace (header line) or, with an empty path,
  // closes the open one (closing line). Failures leave no trace open.
  void SetDebugLogPath(const std::string& path);
  std::int32_t RegisterEventGUID(const std::string& guid);
  std::int32_t RegisterDataExtensionsGUID(const std::string& guid);
  // The connection's subscription collections, made on first use and kept
  // for its life; the data-event one is the master collection.
  // (reports/Subscriptions.cpp)
  std::shared_ptr<DataEventSubcriptions> DataEventSubscriptions();
  std::shared_ptr<Pavimo60::UISubscriptions> UISubscriptions();
  std::shared_ptr<Pavimo60::UIExtensionSubscriptions> UIExtensionSubscriptions();
  static std::string version();
  static std::string PavimoVersion() { return version(); }

  // The thread's enumeration tables. FieldNames gives the table that holds the
  // field names' rows (56), not the empty one of the same enumeration.
  std::shared_ptr<PVEnum> MatchTypes() const;
  std::shared_ptr<PVEnum> Operators() const;
  std::shared_ptr<PVEnum> FieldNames() const;
  std::shared_ptr<PVEnum> ItemTypes() const;
  std::shared_ptr<PVEnum> AccountTypes() const;
  std::shared_ptr<PVEnum> Months() const;
  std::shared_ptr<PVEnum> ListTypes() const;
  std::shared_ptr<PVEnum> DateMacros() const;
  std::shared_ptr<PVEnum> AvailableFields() const;
  std::shared_ptr<PVEnum> AvailableReports() const;
  std::shared_ptr<PVEnum> ReportGroups() const;
  std::shared_ptr<PVEnum> ReportDateMacros() const;
  std::shared_ptr<PVEnum> ReportColumnSortFields() const;
  std::shared_ptr<PVEnum> EmployeeTypes() const;
  std::shared_ptr<PVEnum> GenderTypes() const;
  std::shared_ptr<PVEnum> EntityTypes() const;
  std::shared_ptr<PVEnum> DataExtensionDataTypes() const;
  std::shared_ptr<PVEnum> ObjectTypes() const;
  std::shared_ptr<PVEnum> ReportAccountFilters() const;
  platform::Variant TxnTypes() const;

  // The thread's database connection, made (closed) on first read.
  std::shared_ptr<platform::ado::Connection> adoConnection() const;
  void SetAdoConnection(std::shared_ptr<platform::ado::Connection> c);

  // Hand-over of a query response to the database writer.
  platform::Variant UpdateDatabase(const pugi::xml_document& xmlDom, const std::string& databasePath,
                                   const std::string& tableName, platform::OleDate startTime);
  void SendOutputToDB(const pugi::xml_document& domDoc, const std::string& mdbPath,
                      const std::string& tableName, std::int32_t totalRecs,
                      std::int32_t currentRec, bool& cancelRet, platform::OleDate& startDate);
  void DBInitDynamicRefresh();
  void DBUpdateDynamicRefresh();

 private:
  enum class Via { Connect, ForDB };
  std::shared_ptr<platform::qbxmlrp::RequestProcessor> CreateRequestProcessor();
  void OpenSession(const std::string& appID, const std::string& appName,
                   qbEnumFileOpenMode openMode, const std::string& companyPath);
  void EndOpenSession();
  void WriteAuthPreferences(platform::qbxmlrp::RequestProcessor& rp, bool withFlags);
  void ReadAuthPreferences();
  void RegisterQBOEApp(const std::string& appID, const std::string& appName,
                       const std::string& appLogin);
  void ReadVersionsForSession();
  void LoadHostInfo(Via via);
  void ParseHostRet(pugi::xml_node hostRet);
  void LoadCompany();
  void LoadPreferences();
  [[noreturn]] void FailConnect(const platform::ComponentError& e, Via via);
  void RequireOwnThread() const;

  std::thread::id thread_;
  bool useRequestProcessor1_ = false;
  std::weak_ptr<platform::Object> mainForm_;
  std::string requestProcessorProgId_;
  std::string productName_;
  std::string majorVersion_;
  std::string minorVersion_;
  std::string qbxmlVersion_;
  bool isAutomaticLogin_ = false;
  std::string qbFileMode_;
  qbConnectionType connectionPreference_ = qbConnectionType::Unknown;
  bool useOpenConnection2_ = false;
  std::shared_ptr<Pavimo60::AuthPreferences> authPreferences_;
  std::shared_ptr<DataEventSubcriptions> dataEventSubscriptions_;
  std::shared_ptr<Pavimo60::UISubscriptions> uiSubscriptions_;
  std::shared_ptr<Pavimo60::UIExtensionSubscriptions> uiExtensionSubscriptions_;
};

// One run of the program's work (a command-line command, a task of the
// engine): while one of these lives, anywhere in the process, the wait before
// a session begins on a named company file is made once per file. QuickBooks
// has the file open after the run's first session on it, so the sessions that
// follow (a loader's on its own thread) begin at once. Without a run every
// connect to a named file waits.
class QuickBooksRun {
 public:
  QuickBooksRun();
  ~QuickBooksRun();
  QuickBooksRun(const QuickBooksRun&) = delete;
  QuickBooksRun& operator=(const QuickBooksRun&) = delete;
};

// The numeric value of the longest leading decimal number of a text (digits
// with at most one point), 0 when there is none, held to four places.
platform::Currency LeadingDecimal(std::string_view text);

// Registers the session's creatable classes ("Pavimo60.QBConnection",
// "Pavimo60.XMLBLDR", "Pavimo60.AuthPreferences", "Pavimo60.DBInterface").
void RegisterSessionClasses(platform::ClassFactory& factory);

}  // namespace Pavimo60
