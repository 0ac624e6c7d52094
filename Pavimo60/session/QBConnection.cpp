#include "Pavimo60/session/QBConnection.h"

#include <chrono>
#include <mutex>
#include <set>

#include "Pavimo60/enums/LibraryStartup.h"
#include "Pavimo60/enums/PVEnum.h"
#include "Pavimo60/enums/modQBObjLib.h"
#include "Pavimo60/catalogue/RecordTypeCatalogue.h"
#include "Pavimo60/session/DBInterface.h"
#include "Pavimo60/session/DomainHooks.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/RequestTrace.h"
#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/modSystem.h"
#include "Pavimo60/session/xmlBldr.h"
#include "platform/runtime/ClassFactory.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/ProgramWait.h"
#include "platform/ado/Ado.h"
#include "platform/registry/Registry.h"
#include "platform/shell/Folders.h"
#include "platform/runtime/Text.h"

namespace Pavimo60 {

using platform::ComponentError;
using platform::Currency;
using platform::qbxmlrp::RequestProcessor;

namespace {

constexpr const char* kRP1 = "QBXMLRP.RequestProcessor";
constexpr const char* kRP2 = "QBXMLRP2.RequestProcessor";
constexpr const char* kMakersRP = "PavimoRqP.RequestProcessor";
constexpr const char* kLibraryVersion = "6.0.1";
// A QuickBooks that answered nothing must not pass as connected: before a
// named file opens, the processor is given time to start QuickBooks.
constexpr std::chrono::milliseconds kOpenFileWait{3000};

// The named company files a session of the current run has begun on, for
// every thread of the process; `runs` counts the QuickBooksRun objects alive.
struct RunWaits {
  std::mutex lock;
  int runs = 0;
  std::set<std::string> opened;
};
RunWaits& Waits() {
  static RunWaits w;
  return w;
}

bool OpenedInThisRun(const std::string& path) {
  auto& w = Waits();
  std::lock_guard g(w.lock);
  return w.runs > 0 && w.opened.count(path) > 0;
}

void NoteOpenedInThisRun(const std::string& path) {
  auto& w = Waits();
  std::lock_guard g(w.lock);
  if (w.runs > 0) w.opened.insert(path);
}

std::shared_ptr<RequestProcessor> MakeProcessor(const std::string& className) {
  return platform::ClassFactory::Instance().CreateAs<RequestProcessor>(className);
}

std::shared_ptr<RequestProcessor> TryMakeProcessor(const std::string& className) {
  try {
    return MakeProcessor(className);
  } catch (const std::exception&) {
    return nullptr;
  }
}

ComponentError AsComponentError(const std::exception& e) {
  if (auto* ce = dynamic_cast<const ComponentError*>(&e)) return *ce;
  return ComponentError(platform::HResult(0x80004005u), src::kPavimo, e.what());
}

// Runs one step of letting a processor or session go. Nothing may escape it:
// it runs in a destructor, at a thread's end, or after a failure whose own
// error the caller must see, and the processor is let go whatever it answers.
template <class F>
void Quietly(F&& step) noexcept {
  try {
    step();
  } catch (...) {
  }
}

// Ends the session and the connection a thread holds, ignoring every failure,
// and forgets them, so that nothing can be sent on them afterwards.
void EndSessionQuietly(SessionState& s) {
  if (s.RequestProcessor) {
    if (!s.SessionTicket.empty() && !s.SubscriptionOnly)
      Quietly([&] { s.RequestProcessor->EndSession(s.SessionTicket); });
    Quietly([&] { s.RequestProcessor->CloseConnection(); });
  }
  s.RequestProcessor.reset();
  s.SessionTicket.clear();
  if (s.SecondRequestProcessor) {
    if (!s.SecondSessionTicket.empty())
      Quietly([&] { s.SecondRequestProcessor->EndSession(s.SecondSessionTicket); });
    Quietly([&] { s.SecondRequestProcessor->CloseConnection(); });
  }
  s.SecondRequestProcessor.reset();
  s.SecondSessionTicket.clear();
  s.SubscriptionOnly = false;
  // The session a client opened with Connect is gone with it.
  s.OpenedByConnect = false;
}

// A connect replaces the thread's processor and ticket when it makes its
// own: the old processor is let go without EndSession or CloseConnection (a
// released processor takes its connection with it), and OpenedByConnect
// stays as it was. A desktop connect ends the subscription-only state, so the
// next CloseConnection ends the new session.
void StartNewConnect(SessionState& s) { s.SubscriptionOnly = false; }

// The end of the session when the last QBConnection of the thread goes, or
// when the thread's library data is released.
void EndSessionOfThread(SessionState& s) {
  EndSessionQuietly(s);
  if (!s.DebugLogPath.empty()) {
    RequestTrace::CloseSessionTrace(s.DebugLogPath);
    s.DebugLogPath.clear();
  }
  s.CompanyPath.clear();
  s.OpenedByConnect = false;
  s.Company.reset();
}

bool TextToBoolean(const std::string& text) {
  if (platform::IEquals(text, "true")) return true;
  if (platform::IEquals(text, "false")) return false;
  auto v = platform::ParseDouble(platform::Trim(text));
  if (!v) platform::vb::RaiseVb(platform::vb::kTypeMismatch, src::kPavimo);
  return *v != 0;
}

std::int16_t RoundedInt16(Currency c) { return platform::Variant(c).ToInt(); }

}  // namespace

Currency LeadingDecimal(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  std::size_t start = i;
  bool point = false;
  while (i < text.size()) {
    if (platform::IsAsciiDigit(text[i])) {
      ++i;
    } else if (text[i] == '.' && !point) {
      point = true;
      ++i;
    } else {
      break;
    }
  }
  std::string_view number = text.substr(start, i - start);
  if (!number.empty() && number.back() == '.') number.remove_suffix(1);
  if (number.empty() || number == ".") return {};
  auto c = Currency::Parse(number);
  return c ? *c : Currency();
}

// ---------------------------------------------------------------- lifetime

std::shared_ptr<QBConnection> QBConnection::Create() {
  EnsureLibraryStarted();
  return std::make_shared<QBConnection>();
}

QBConnection::QBConnection() : thread_(std::this_thread::get_id()) {
  SessionState::OnThreadEnd = &EndSessionOfThread;
  auto& s = SessionState::Current();
  ++s.LiveConnectionCount;
}

QBConnection::~QBConnection() {
  // Only the own thread's session is touched; while the thread's library
  // data is being released there is none to touch.
  if (std::this_thread::get_id() != thread_) return;
  SessionState* s = SessionState::Find();
  if (!s) return;
  if (--s->LiveConnectionCount > 0) return;
  Quietly([&] { EndSessionOfThread(*s); });
}

void QBConnection::RequireOwnThread() const {
  if (std::this_thread::get_id() != thread_)
    platform::Raise(platform::HResult(0x8001010Eu), src::kQBConnection,
                    "The object belongs to another thread.");
}

std::shared_ptr<Pavimo60::AuthPreferences> QBConnection::AuthPreferences() {
  if (!authPreferences_) authPreferences_ = AuthPreferences::Create();
  return authPreferences_;
}

void QBConnection::RaiseRecordProcessed2(std::int32_t& currentRecord, std::int32_t& totalRecord,
                                         bool& cancel) {
  auto keep = shared_from_this();
  RecordProcessed2.Raise(currentRecord, totalRecord, cancel);
}

// ---------------------------------------------------------------- processor choice

std::shared_ptr<RequestProcessor> QBConnection::CreateRequestProcessor() {
  if (!requestProcessorProgId_.empty()) return MakeProcessor(requestProcessorProgId_);
  auto first = TryMakeProcessor(kRP1);
  if (first) {
    if (useRequestProcessor1_) return first;
    try {
      if (first->MajorVersion() >= 3) {
        if (auto second = TryMakeProcessor(kRP2)) return second;
      }
    } catch (const std::exception&) {
    }
    return MakeProcessor(kRP1);
  }
  if (auto second = TryMakeProcessor(kRP2)) return second;
  return MakeProcessor(kRP1);
}

// ---------------------------------------------------------------- connect

void QBConnection::WriteAuthPreferences(RequestProcessor& rp, bool withFlags) {
  auto mine = AuthPreferences();
  auto theirs = rp.AuthPreferences();
  if (!theirs) platform::vb::RaiseVb(platform::vb::kObjectVariableNotSet);
  if (withFlags) theirs->PutAuthFlags(mine->GetAuthFlags());
  theirs->PutPersonalDataPref(mine->GetPersonalDataPref());
  theirs->PutIsReadOnly(mine->GetIsReadOnly());
  theirs->PutUnattendedModePref(mine->GetUnattendedModePref());
}

void QBConnection::ReadAuthPreferences() {
  if (!useOpenConnection2_) return;
  auto& s = SessionState::Current();
  auto theirs = s.RequestProcessor->AuthPreferences();
  if (!theirs) platform::vb::RaiseVb(platform::vb::kObjectVariableNotSet);
  auto mine = AuthPreferences();
  mine->PutIsReadOnly(theirs->GetIsReadOnly(s.SessionTicket));
  mine->PutPersonalDataPref(theirs->GetPersonalDataPref(s.SessionTicket));
  mine->PutUnattendedModePref(theirs->GetUnattendedModePref(s.SessionTicket));
  mine->SetWasAuthPreferencesObeyed(theirs->WasAuthPreferencesObeyed(s.SessionTicket));
}

void QBConnection::OpenSession(const std::string& appID, const std::string& appName,
                               qbEnumFileOpenMode openMode, const std::string& companyPath) {
  auto& s = SessionState::Current();
  if (companyPath == "QBOE") {
    s.IsQBOnline = true;
    useOpenConnection2_ = true;
    s.RequestProcessor = CreateRequestProcessor();
    connectionPreference_ = qbConnectionType::RemoteQBOE;
    s.RequestProcessor->OpenConnection2(appID, appName, qbConnectionType::RemoteQBOE);
    s.SessionTicket = s.RequestProcessor->BeginSession("", openMode);
    s.CompanyPath = s.RequestProcessor->GetCurrentCompanyFileName(s.SessionTicket);
    return;
  }
  s.RequestProcessor = CreateRequestProcessor();
  auto& rp = *s.RequestProcessor;
  if (requestProcessorProgId_ == kMakersRP) {
    rp.OpenConnection(appID, appName, platform::qbxmlrp::kPavimoRqPIdentifier);
  } else if (useOpenConnection2_) {
    rp.OpenConnection2(appID, appName, connectionPreference_);
    WriteAuthPreferences(rp, true);
  } else {
    rp.OpenConnection(appID, appName);
  }
  if (!companyPath.empty()) {
    if (!OpenedInThisRun(companyPath)) platform::ProgramWait(kOpenFileWait);
    s.SessionTicket = rp.BeginSession(companyPath, openMode);
    NoteOpenedInThisRun(companyPath);
    ReadAuthPreferences();
    s.CompanyPath = companyPath;
  } else {
    s.SessionTicket = rp.BeginSession("", openMode);
    s.CompanyPath = rp.GetCurrentCompanyFileName(s.SessionTicket);
  }
}

void QBConnection::ReadVersionsForSession() {
  auto& s = SessionState::Current();
  auto versions = s.RequestProcessor->QBXMLVersionsForSession(s.SessionTicket);
  if (versions.empty()) platform::vb::RaiseVb(platform::vb::kSubscriptOutOfRange);
  s.SessionQBXMLVersion = versions.back();
}

QuickBooksRun::QuickBooksRun() {
  auto& w = Waits();
  std::lock_guard g(w.lock);
  ++w.runs;
}

QuickBooksRun::~QuickBooksRun() {
  auto& w = Waits();
  std::lock_guard g(w.lock);
  if (--w.runs == 0) w.opened.clear();
}

std::int32_t QBConnection::Connect(const std::string& appID, const std::string& appName,
                                   qbEnumFileOpenMode openMode, const std::string& companyPath) {
  RequireOwnThread();
  auto& s = SessionState::Current();
  StartNewConnect(s);
  try {
    s.SessionAppName = appName;
    s.IsQBOnline = false;
    OpenSession(appID, appName, openMode, companyPath);
    ReadVersionsForSession();
    LoadHostInfo(Via::Connect);
    LoadCompany();
    if (!s.IsQBOnline) LoadPreferences();
  } catch (const std::exception& e) {
    FailConnect(AsComponentError(e), Via::Connect);
  }
  {
    auto keep = shared_from_this();
    ConnectionOpened.Raise();
  }
  s.OpenedByConnect = true;
  return 0;
}

std::int32_t QBConnection::Connect2(const std::string& appID, const std::string& appName,
                                    qbEnumFileOpenMode openMode, const std::string& companyPath,
                                    qbConnectionType connectionPreference) {
  connectionPreference_ = connectionPreference;
  useOpenConnection2_ = true;
  return Connect(appID, appName, openMode, companyPath);
}

std::int32_t QBConnection::ConnectForWeb(const std::string& appID, const std::string& appName,
                                         qbEnumFileOpenMode openMode,
                                         const std::string& companyPath) {
  return Connect(appID, appName, openMode, companyPath);
}

void QBConnection::RegisterQBOEApp(const std::string& appID, const std::string& appName,
                                   const std::string& appLogin) {
  // The name becomes one key below the online processor's key: it may not
  // reach a key of another application or above.
  bool bad = appName.empty() || appName == "." || appName == "..";
  for (char c : appName)
    if (c == '\\' || c == '/' || static_cast<unsigned char>(c) < 0x20) bad = true;
  if (bad)
    platform::Raise(platform::vb::kInvalidProcedureCall, src::kPavimo,
                    "The application name cannot be used as a registry key name: \"" + appName +
                        "\"");
  namespace reg = platform::registry;
  // The registration is a convenience for the online processor: a registry
  // that cannot be written does not stop the connect.
  try {
    std::string key = "Software\\Intuit\\QBOEQBXMLRP\\" + appName;
    if (reg::CreateKey(reg::Root::LocalMachine, key) != reg::status::kSuccess) return;
    reg::SetValue(reg::Root::LocalMachine, key, "AppID", reg::Value::Text(appID));
    reg::SetValue(reg::Root::LocalMachine, key, "AppLogin", reg::Value::Text(appLogin));
  } catch (const std::exception&) {
  }
}

std::int32_t QBConnection::ConnectQBOE(const std::string& appID, const std::string& appName,
                                       qbEnumFileOpenMode openMode, const std::string& appLogin) {
  RequireOwnThread();
  RegisterQBOEApp(appID, appName, appLogin);
  return Connect(appID, appName, openMode, "QBOE");
}

platform::Variant QBConnection::ConnectForSubscriptions(const std::string& appID,
                                                        const std::string& appName) {
  RequireOwnThread();
  auto& s = SessionState::Current();
  EndSessionQuietly(s);
  s.RequestProcessor = CreateRequestProcessor();
  s.RequestProcessor->OpenConnection(appID, appName);
  s.SubscriptionOnly = true;
  qbxmlVersion_ = platform::IntToText(s.RequestProcessor->MajorVersion()) + "." +
                  platform::IntToText(s.RequestProcessor->MinorVersion());
  s.SessionQBXMLVersion = qbxmlVersion_;
  return {};
}

std::int32_t QBConnection::ConnectForSubscriptions2(const std::string& appID,
                                                    const std::string& appName,
                                                    qbConnectionType connectionPreference) {
  RequireOwnThread();
  auto& s = SessionState::Current();
  EndSessionQuietly(s);
  s.RequestProcessor = CreateRequestProcessor();
  WriteAuthPreferences(*s.RequestProcessor, false);
  s.RequestProcessor->OpenConnection2(appID, appName, connectionPreference);
  s.SubscriptionOnly = true;
  qbxmlVersion_ = platform::IntToText(s.RequestProcessor->MajorVersion()) + "." +
                  platform::IntToText(s.RequestProcessor->MinorVersion());
  s.SessionQBXMLVersion = qbxmlVersion_;
  return 0;
}

std::int32_t QBConnection::ConnectForDB(const std::string& appID, const std::string& appName,
                                        qbEnumFileOpenMode openMode,
                                        const std::string& companyPath) {
  RequireOwnThread();
  auto& s = SessionState::Current();
  StartNewConnect(s);
  try {
    s.SessionAppName = appName;
    if (!companyPath.empty()) s.CompanyPath = companyPath;
    s.RequestProcessor = CreateRequestProcessor();
    s.RequestProcessor->OpenConnection(appID, appName);
    s.SessionTicket = s.RequestProcessor->BeginSession(companyPath, openMode);
    if (companyPath.empty())
      s.CompanyPath = s.RequestProcessor->GetCurrentCompanyFileName(s.SessionTicket);
    ReadVersionsForSession();
    LoadHostInfo(Via::ForDB);
    LoadCompany();
    LoadPreferences();
  } catch (const std::exception& e) {
    FailConnect(AsComponentError(e), Via::ForDB);
  }
  return 0;
}

void QBConnection::FailConnect(const ComponentError& e, Via via) {
  auto& s = SessionState::Current();
  // SessionTicket, the version texts and whatever the host query stored keep
  // their values; no event is raised.
  if (via == Via::Connect) {
    s.CompanyPath.clear();
    // A missing object (no processor, or an answer without the element
    // asked for) leaves the processor where it is.
    if (e.Number == platform::vb::kObjectVariableNotSet)
      throw ComponentError(err::kQuickBooksNotInstalled, src::kPavimoLower,
                           "QuickBooks is not installed.");
  }
  if (s.RequestProcessor) Quietly([&] { s.RequestProcessor->CloseConnection(); });
  s.RequestProcessor.reset();
  throw ComponentError(e.Number, via == Via::Connect ? src::kPavimo : src::kPavimoDB, e.Description);
}

// ---------------------------------------------------------------- host, company, preferences

void QBConnection::LoadHostInfo(Via via) {
  auto& s = SessionState::Current();
  auto b = xmlBldr::Create();
  auto doc = b->QueryFullTableExecute("HostQueryRq", 0);
  auto rs = RequireFirstResponseElement(*doc);
  auto hostRet = rs.first_child();
  while (hostRet && hostRet.type() != pugi::node_element) hostRet = hostRet.next_sibling();
  if (!hostRet) platform::vb::RaiseVb(platform::vb::kObjectVariableNotSet);
  ParseHostRet(hostRet);

  if (platform::Variant(majorVersion_).ToInt() < 10)
    platform::Raise(err::kQuickBooksTooOld, via == Via::ForDB ? src::kPavimoDB : src::kPavimo,
                    "Pavimo must have QuickBooks Pro 2002 or higher installed");
  s.SessionQBXMLVersion = qbxmlVersion_;
  std::string_view prefix = std::string_view(s.SessionQBXMLVersion).substr(0, 2);
  s.IsNonUSEdition = prefix == "CA" || prefix == "UK" || prefix == "OZ" || prefix == "AU";
  s.IsUKEdition = prefix == "UK";
  s.IsAustralianEdition = prefix == "OZ" || prefix == "AU";
  s.SessionQBXMLVersionNumber =
      s.IsNonUSEdition ? LeadingDecimal(platform::Utf8Mid(s.SessionQBXMLVersion, 2, 10))
                       : LeadingDecimal(s.SessionQBXMLVersion);
}

void QBConnection::ParseHostRet(pugi::xml_node hostRet) {
  // A host record describes one QuickBooks; nothing of an earlier one stays.
  productName_.clear();
  majorVersion_.clear();
  minorVersion_.clear();
  qbxmlVersion_.clear();
  isAutomaticLogin_ = false;
  qbFileMode_.clear();
  auto& s = SessionState::Current();
  for (auto c = hostRet.first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element) continue;
    std::string_view name = c.name();
    std::string text = c.text().get();
    if (name == "ProductName") productName_ = text;
    else if (name == "MajorVersion") majorVersion_ = text;
    else if (name == "MinorVersion") minorVersion_ = text;
    else if (name == "SupportedQBXMLVersion") qbxmlVersion_ = text;
    else if (name == "Country") s.Country = text;
    else if (name == "IsAutomaticLogin") isAutomaticLogin_ = TextToBoolean(text);
    else if (name == "QBFileMode") qbFileMode_ = text;
  }
}

void QBConnection::LoadCompany() {
  auto& s = SessionState::Current();
  // The previous company's record never stands in for this one.
  s.Company.reset();
  try {
    auto b = xmlBldr::Create();
    b->NewClear();
    const char* request = RequestOf("Company");
    b->OpenAggregateOnly(request);
    if (!s.DataExtensionOwnerID.empty()) b->CreateElement("OwnerID", s.DataExtensionOwnerID);
    b->EndAggregate(request);
    auto doc = b->NewSendRequest();
    if (b->ErrNumber() != 0) return;
    auto company = ReadCompanyRecord(RequireFirstResponseElement(*doc));
    // Only a record read whole stands for the company: a half-read one would
    // pass checks such as the sample-company guard.
    s.Company = company;
  } catch (const std::exception&) {
    // The session is left without a Company, so QBConnection.Company raises
    // 0x800403E8 rather than hand out a record that could not be read.
  }
}

void QBConnection::LoadPreferences() {
  auto& s = SessionState::Current();
  if (s.SessionQBXMLVersionNumber > QbVersion(1)) {
    auto b = xmlBldr::Create();
    auto doc = b->QueryFullTableExecute("PreferencesQueryRq", 0);
    auto rs = FirstResponseElement(*doc);
    pugi::xml_node record;
    for (auto c = rs.first_child(); c; c = c.next_sibling())
      if (c.type() == pugi::node_element) {
        record = c;
        break;
      }
    if (s.Company && record) ReadCompanyPreferences(*s.Company, record);
  }
  // Without a company record there is nothing to ask; the connect stands.
  if (s.SessionQBXMLVersionNumber >= QbVersion(7) && s.Company) AskUnitsOfMeasure(*s.Company);
}

std::string QBConnection::LastOpenCompanyFile() const {
  // QuickBooks' settings file sits in its program folder, which the platform
  // layer places with the other machine-level files.
  try {
    return modSystem::ReadIniValue(
        platform::shell::JoinPath(platform::shell::ProgramFilesFolder(),
                                  "Intuit\\QuickBooks Pro\\qbw.ini"),
        "PREFS", "DataFile");
  } catch (const std::exception&) {
    return {};  // no settings file that can be read names no last file
  }
}

// ---------------------------------------------------------------- close

void QBConnection::CloseConnection() {
  RequireOwnThread();
  auto& s = SessionState::Current();
  // A failure of QuickBooks here reaches the caller at once: the processor
  // stays, the remaining steps are not taken and no event is raised, so a
  // later CloseConnection can try again.
  if (s.RequestProcessor) {
    if (!s.SubscriptionOnly && !s.SessionTicket.empty()) s.RequestProcessor->EndSession(s.SessionTicket);
    s.RequestProcessor->CloseConnection();
  }
  s.RequestProcessor.reset();
  s.SessionTicket.clear();
  if (!s.SecondSessionTicket.empty()) {
    if (s.SecondRequestProcessor) {
      s.SecondRequestProcessor->EndSession(s.SecondSessionTicket);
      s.SecondRequestProcessor->CloseConnection();
    }
    s.SecondRequestProcessor.reset();
    s.SecondSessionTicket.clear();
  }
  s.CompanyPath.clear();
  {
    auto keep = shared_from_this();
    ConnectionClosed.Raise();
  }
  s.OpenedByConnect = false;
}

platform::Variant QBConnection::CloseConnectionDB() {
  if (!SessionState::Current().OpenedByConnect) CloseConnection();
  return {};
}

// ---------------------------------------------------------------- session facts

void QBConnection::qbxmlVersionOverride(const std::string& vData) {
  SessionState::Current().SessionQBXMLVersion = vData;
}

std::string QBConnection::CompanyPath() const { return SessionState::Current().CompanyPath; }

std::shared_ptr<Pavimo60::Company> QBConnection::Company() const {
  auto c = SessionState::Current().Company;
  if (!c)
    platform::Raise(err::kNotConnected, src::kQBConnection,
                    "QBConnect has not been called, or it failed");
  return c;
}

bool QBConnection::IsQBOnline() const { return SessionState::Current().IsQBOnline; }

std::int16_t QBConnection::QBMajorVersion() const { return RoundedInt16(LeadingDecimal(majorVersion_)); }
std::int16_t QBConnection::QBMinorVersion() const { return RoundedInt16(LeadingDecimal(minorVersion_)); }

float QBConnection::qbXMLVersionNumber() const {
  return static_cast<float>(SessionState::Current().SessionQBXMLVersionNumber.ToDouble());
}

platform::Variant QBConnection::Country() const {
  return platform::Variant(SessionState::Current().Country);
}

bool QBConnection::IsUSProduct() const { return !SessionState::Current().IsNonUSEdition; }

// ---------------------------------------------------------------- settings

voEnumDatabaseMode QBConnection::DatabaseMode() const {
  return static_cast<voEnumDatabaseMode>(SessionState::Current().DatabaseMode);
}
void QBConnection::SetDatabaseMode(voEnumDatabaseMode mode) {
  SessionState::Current().DatabaseMode = mode;
}
std::string QBConnection::adoConnStr() const { return SessionState::Current().adoConnStr; }
void QBConnection::SetAdoConnStr(const std::string& v) { SessionState::Current().adoConnStr = v; }
std::shared_ptr<LogFile> QBConnection::DBLog() const { return SessionState::Current().DBLog; }
bool QBConnection::DBLogDetail() const { return SessionState::Current().DBLogDetail; }
void QBConnection::SetDBLogDetail(bool v) { SessionState::Current().DBLogDetail = v; }
bool QBConnection::DBUseTxns() const { return SessionState::Current().DBUseTxns; }
void QBConnection::SetDBUseTxns(bool v) { SessionState::Current().DBUseTxns = v; }
bool QBConnection::DBExcludeJobs() const { return SessionState::Current().DBExcludeJobs; }
void QBConnection::SetDBExcludeJobs(bool v) { SessionState::Current().DBExcludeJobs = v; }
bool QBConnection::IsRemote() const { return SessionState::Current().IsRemote; }
void QBConnection::SetIsRemote(bool v) { SessionState::Current().IsRemote = v; }
bool QBConnection::ErrorMode() const { return SessionState::Current().ErrorMode; }
void QBConnection::SetErrorMode(bool v) { SessionState::Current().ErrorMode = v; }

void QBConnection::SetDebugLogPath(const std::string& path) {
  auto& s = SessionState::Current();
  if (!s.DebugLogPath.empty()) {
    bool closed = RequestTrace::CloseSessionTrace(s.DebugLogPath);
    s.DebugLogPath.clear();
    // A trace that could not be closed is not continued under a new name.
    if (!closed || path.empty()) return;
  } else if (path.empty()) {
    return;
  }
  RequestTrace::Header h{s.CompanyPath, qbxmlVersion_, productName_, majorVersion_, minorVersion_,
                         version()};
  if (RequestTrace::OpenSessionTrace(path, h)) s.DebugLogPath = path;
}

std::int32_t QBConnection::RegisterEventGUID(const std::string& guid) {
  SessionState::Current().EventSubscriberID = guid;
  return 0;
}

std::int32_t QBConnection::RegisterDataExtensionsGUID(const std::string& guid) {
  // Stored as given: it only ever goes out as element text, escaped there.
  SessionState::Current().DataExtensionOwnerID = guid;
  return 0;
}

std::string QBConnection::version() { return kLibraryVersion; }

// ---------------------------------------------------------------- enumeration tables

std::shared_ptr<PVEnum> QBConnection::MatchTypes() const { return modQBObjLib::EnumTable(20); }
std::shared_ptr<PVEnum> QBConnection::Operators() const { return modQBObjLib::EnumTable(11); }
std::shared_ptr<PVEnum> QBConnection::FieldNames() const { return modQBObjLib::EnumTable(56); }
std::shared_ptr<PVEnum> QBConnection::ItemTypes() const { return modQBObjLib::EnumTable(6); }
std::shared_ptr<PVEnum> QBConnection::AccountTypes() const { return modQBObjLib::EnumTable(7); }
std::shared_ptr<PVEnum> QBConnection::Months() const { return modQBObjLib::EnumTable(10); }
std::shared_ptr<PVEnum> QBConnection::ListTypes() const { return modQBObjLib::EnumTable(3); }
std::shared_ptr<PVEnum> QBConnection::DateMacros() const { return modQBObjLib::EnumTable(14); }
std::shared_ptr<PVEnum> QBConnection::AvailableFields() const { return modQBObjLib::EnumTable(31); }
std::shared_ptr<PVEnum> QBConnection::AvailableReports() const { return modQBObjLib::EnumTable(30); }
std::shared_ptr<PVEnum> QBConnection::ReportGroups() const { return modQBObjLib::EnumTable(36); }
std::shared_ptr<PVEnum> QBConnection::ReportDateMacros() const { return modQBObjLib::EnumTable(32); }
std::shared_ptr<PVEnum> QBConnection::ReportColumnSortFields() const { return modQBObjLib::EnumTable(39); }
std::shared_ptr<PVEnum> QBConnection::EmployeeTypes() const { return modQBObjLib::EnumTable(18); }
std::shared_ptr<PVEnum> QBConnection::GenderTypes() const { return modQBObjLib::EnumTable(17); }
std::shared_ptr<PVEnum> QBConnection::EntityTypes() const { return modQBObjLib::EnumTable(34); }
std::shared_ptr<PVEnum> QBConnection::DataExtensionDataTypes() const { return modQBObjLib::EnumTable(40); }
std::shared_ptr<PVEnum> QBConnection::ObjectTypes() const { return modQBObjLib::EnumTable(2); }
std::shared_ptr<PVEnum> QBConnection::ReportAccountFilters() const { return modQBObjLib::EnumTable(44); }
platform::Variant QBConnection::TxnTypes() const {
  return platform::Variant(std::shared_ptr<platform::Object>(modQBObjLib::EnumTable(33)));
}

std::shared_ptr<platform::ado::Connection> QBConnection::adoConnection() const {
  auto& s = SessionState::Current();
  if (!s.adoConnection) s.adoConnection = platform::ado::Connection::Create();
  return s.adoConnection;
}

void QBConnection::SetAdoConnection(std::shared_ptr<platform::ado::Connection> c) {
  SessionState::Current().adoConnection = std::move(c);
}

// ---------------------------------------------------------------- database pass-throughs

namespace {

// A client's answer handed to the writer. In update mode a table the writer
// finds empty takes the whole answer instead: written in overwrite mode with
// its history row stamped at the time of that load, and the session is left
// in overwrite mode, as a full load leaves it. (The database library loads
// such a table in full from QuickBooks itself; a client has only its answer.)
void HandOverToWriter(const pugi::xml_document& doc, const std::string& path, const std::string& table,
                      platform::OleDate& startDate) {
  auto& s = SessionState::Current();
  const bool update = s.DatabaseMode == voDatabaseModeUpdate;
  HandToDatabaseWriter(doc, path, table, startDate);
  if (!update || !RequireDatabaseWriter()->LastTableWasEmpty()) return;
  s.DatabaseMode = voDatabaseModeOverwrite;
  platform::OleDate load;  // none: the writer stamps the time of the load
  HandToDatabaseWriter(doc, path, table, load);
}

}  // namespace

platform::Variant QBConnection::UpdateDatabase(const pugi::xml_document& xmlDom,
                                               const std::string& databasePath,
                                               const std::string& tableName,
                                               platform::OleDate startTime) {
  HandOverToWriter(xmlDom, databasePath, tableName, startTime);
  return {};
}

void QBConnection::SendOutputToDB(const pugi::xml_document& domDoc, const std::string& mdbPath,
                                  const std::string& tableName, std::int32_t, std::int32_t,
                                  bool& cancelRet, platform::OleDate& startDate) {
  HandOverToWriter(domDoc, mdbPath, tableName, startDate);
  cancelRet = SessionState::Current().WriterCancel;
}

void QBConnection::DBInitDynamicRefresh() {
  SessionState::Current().DatabaseRecursiveUpdates = true;
  RequireDatabaseWriter()->InitDynamicRefresh();
}

void QBConnection::DBUpdateDynamicRefresh() { RequireDatabaseWriter()->ProcessDynamicRefresh(); }

// ---------------------------------------------------------------- classes

void RegisterSessionClasses(platform::ClassFactory& factory) {
  factory.Register("Pavimo60.QBConnection", [] { return QBConnection::Create(); });
  factory.Register("Pavimo60.XMLBLDR", [] { return xmlBldr::Create(); });
  factory.Register("Pavimo60.AuthPreferences", [] { return AuthPreferences::Create(); });
  factory.Register("Pavimo60.DBInterface", [] { return DBInterface::Create(); });
}

}  // namespace Pavimo60
