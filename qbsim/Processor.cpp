// The simulated request processor: connections, sessions and tickets, the
// fault plan, and the company-file functions of QbSim.h.
#include <time.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "platform/qbxmlrp/RequestProcessor.h"
#include "qbsim/CompanyFile.h"
#include "qbsim/Engine.h"
#include "qbsim/QbSim.h"
#include "platform/runtime/ClassFactory.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Text.h"
#include "platform/xml/Xml.h"

namespace QbSim {

namespace rperr = platform::qbxmlrp::rperr;
namespace xml = platform::xml;
using platform::qbxmlrp::AuthPreferences;
using platform::qbxmlrp::ConnectionType;
using platform::qbxmlrp::FileOpenMode;

namespace {

const char* const kSource = "QBXMLRP2";

// The one way this file raises a processor error with its source name set. It does not return, so
// callers may use it as a guard without a return after it.
[[noreturn]] void Fail(platform::ErrNum n, const std::string& msg) { platform::Raise(n, kSource, msg); }

// Builds a braced identifier of 32 random hex digits in groups of 8, 4, 4, 4 and 12, which makes
// 38 characters with the hyphens and braces. The generator is one per thread, so tickets can be
// made on several threads without a lock.
std::string NewTicket() {
  static thread_local std::mt19937_64 rng{std::random_device{}()};
  static const char* hex = "0123456789ABCDEF";
  std::string g = "{";
  for (int i = 0; i < 32; ++i) {
    if (i == 8 || i == 12 || i == 16 || i == 20) g += '-';
    // The low four bits of the random number give 0 to 15, one of the 16 digits.
    g += hex[rng() & 15];
  }
  return g + "}";
}

// The CPU time (user and system) the processors of this process spend in
// their callers' threads, kept when QBSIM_CPU_FILE names a file and written
// there in seconds as the process ends: a benchmark of a program that talks
// to the simulator in its own process then tells the program's cost from the
// simulator's. Nothing is measured when it is not set.
class CpuTally {
 public:
  // Never destroyed: a processor may end after the static objects do.
  static CpuTally& Get() {
    static CpuTally* t = new CpuTally;
    return *t;
  }
  bool On() const { return !path_.empty(); }
  // Relaxed order is enough because the sum is the only thing shared: no other data is published
  // through it.
  void Add(std::int64_t ns) { ns_.fetch_add(ns, std::memory_order_relaxed); }

 private:
  // The variable is read once, when the tally is first asked for, so setting it later in the
  // process has no effect. The exit handler is registered only when there is a file to write.
  CpuTally() {
    if (const char* p = std::getenv("QBSIM_CPU_FILE")) path_ = p;
    if (On()) std::atexit([] { Get().Write(); });
  }
  // Replaces the file's content with the total in seconds: 1500000000 ns is written as "1.500000".
  // A file that cannot be opened is passed over without an error.
  void Write() const {
    if (FILE* f = std::fopen(path_.c_str(), "w")) {
      std::fprintf(f, "%.6f\n", double(ns_.load()) / 1e9);
      std::fclose(f);
    }
  }
  std::string path_;
  std::atomic<std::int64_t> ns_{0};
};

// The thread's CPU time from here to the end of the scope, added to the
// tally (once for nested scopes).
class CpuSpent {
 public:
  // Only the outermost scope on a thread measures. An inner one finds depth_ above 0, leaves on_
  // false and so adds nothing when it ends; otherwise the same time would be counted twice. The
  // clock is read last so that the setup here stays out of the figure.
  CpuSpent() {
    if (depth_ > 0 || !CpuTally::Get().On()) return;
    on_ = true;
    ++depth_;
    start_ = Now();
  }
  // Runs when a call leaves by an exception too, so failed calls are counted and depth_ comes back
  // to 0 for the next call on the thread.
  ~CpuSpent() {
    if (!on_) return;
    CpuTally::Get().Add(Now() - start_);
    --depth_;
  }
  CpuSpent(const CpuSpent&) = delete;
  CpuSpent& operator=(const CpuSpent&) = delete;

 private:
  // The clock belongs to the calling thread, so start and end must be read on the same thread, as
  // they are for an object on the stack. Time spent sleeping or blocked does not count.
  static std::int64_t Now() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    // Widened before multiplying so that the seconds are scaled in 64 bits: 2 s and 5 ns give
    // 2000000005.
    return std::int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
  }
  static thread_local int depth_;
  bool on_ = false;
  std::int64_t start_ = 0;
};
thread_local int CpuSpent::depth_ = 0;

// The file that stands for the one open in QuickBooks when a caller names none. It is read from
// the environment at each call; an empty result means no company is open, which the callers turn
// into kNoCompanyOpen.
std::string OpenCompanyPath() {
  const char* c = std::getenv("QBSIM_COMPANY");
  return c ? std::string(c) : std::string();
}

// The first request element of a message ("CustomerQueryRq").
std::string FirstRequestName(const std::string& request) {
  auto p = request.find("MsgsRq");
  if (p == std::string::npos) return {};
  p = request.find('<', p);
  if (p == std::string::npos) return {};
  auto e = request.find_first_of(" />\t\r\n", p + 1);
  return request.substr(p + 1, e == std::string::npos ? std::string::npos : e - p - 1);
}

// The answer with its first response's first record once more: as a record
// of no type beside it (its ID made a ghost's), or as itself at the end of
// the response. An answer without records stays as it is.
std::string WithRecordAgain(const std::string& out, bool foreign) {
  // The search starts at the message set and wants a blank after "QueryRs", so it finds the
  // opening tag of a query response that has attributes. Answers to adds, changes and deletions do
  // not match and go back unchanged.
  auto rs = out.find("QueryRs ", out.find("<QBXMLMsgsRs>"));
  if (rs == std::string::npos) return out;
  auto rsOpen = out.rfind('<', rs);
  std::string rsName = out.substr(rsOpen + 1, rs + 7 - rsOpen - 1);
  auto begin = out.find('>', rs);
  // A response tag that closes itself holds no record.
  if (begin == std::string::npos || out[begin - 1] == '/') return out;
  begin = out.find('<', begin);
  if (begin == std::string::npos || out.compare(begin, 2, "</") == 0) return out;
  auto nameEnd = out.find_first_of(" />", begin + 1);
  std::string name = out.substr(begin + 1, nameEnd - begin - 1);
  auto end = out.find("</" + name + ">", begin);
  if (end == std::string::npos) return out;
  // Moves past the closing tag: "</", the name and ">" are the name's length plus 3, so end is the
  // first character after the record.
  end += name.size() + 3;
  std::string record = out.substr(begin, end - begin);
  if (!foreign) {
    auto close = out.find("</" + rsName + ">", end);
    if (close == std::string::npos) return out;
    return out.substr(0, close) + record + out.substr(close);
  }
  // Swaps the element name and keeps the rest. The record is "<" + name + rest + "</" + name +
  // ">", so the rest starts at name.size() + 1 and is 2 * name.size() + 4 shorter than the whole.
  // For CustomerRet, 11 characters, that is 26 shorter. Attributes of the opening tag stay in the
  // rest.
  std::string ghost = "<MysteryThingRet" + record.substr(name.size() + 1, record.size() - 2 * name.size() - 4) +
                      "</MysteryThingRet>";
  // TxnID is tried first because a transaction also carries the ListIDs of the records it refers
  // to, and marking one of those would leave its own ID as it was. One ID is changed, then the
  // loop stops.
  for (const char* tag : {"<TxnID>", "<ListID>"})
    if (auto id = ghost.find(tag); id != std::string::npos) {
      ghost.insert(id + std::string_view(tag).size(), "GHOST-");
      break;
    }
  return out.substr(0, end) + ghost + out.substr(end);
}

// The fault planned for this request of the file, if any. The count is kept
// in the file so that every session and process shares it; while a plan is
// set, each request's name is kept by its number, so that a test can aim a
// fault at the request of one table.
std::optional<Fault> NextFault(CompanyFile& f, const std::string& request) {
  {
    Stmt any(f.db(), "SELECT 1 FROM faults LIMIT 1");
    if (!any.Step()) return std::nullopt;
  }
  // Reading the count, raising it and looking up the fault happen in one write transaction, so two
  // processes on the same file cannot take the same number.
  Txn t(f.db(), true);
  // Requests are numbered from 1: SetFaultPlan stores 0, so the first request after it gets 1 and
  // meets the fault planned at 1. A missing or unreadable count is taken as 0.
  std::int64_t n = platform::ParseInt(f.Meta("request_count")).value_or(0) + 1;
  f.SetMeta("request_count", platform::IntToText(n));
  Stmt(f.db(), "INSERT OR REPLACE INTO fault_requests(at, name) VALUES(?,?)").Bind(1, n).Bind(2, FirstRequestName(request)).Run();
  std::optional<Fault> out;
  Stmt s(f.db(), "SELECT kind, code, message, delay FROM faults WHERE at=?");
  s.Bind(1, n);
  if (s.Step()) {
    Fault fault;
    fault.atRequest = int(n);
    std::string k = s.Text(0);
    // These texts must match the ones SetFaultPlan writes. Any other text is read as a delay, so a
    // new kind has to be added in both places.
    fault.kind = k == "Transport" ? Fault::Kind::Transport
                 : k == "Malformed" ? Fault::Kind::Malformed
                 : k == "Truncated" ? Fault::Kind::Truncated
                 : k == "Status"    ? Fault::Kind::Status
                 : k == "RequestId" ? Fault::Kind::RequestId
                 : k == "ForeignRecord" ? Fault::Kind::ForeignRecord
                 : k == "DuplicateRecord" ? Fault::Kind::DuplicateRecord
                                    : Fault::Kind::Delay;
    fault.statusCode = int(s.Int(1));
    fault.statusMessage = s.Text(2);
    fault.delayMs = int(s.Int(3));
    out = fault;
  }
  // Committed before the fault takes effect, so a request that then fails in transport still uses
  // up its number, and sending it again meets the next number rather than the same fault.
  t.Commit();
  return out;
}

// Holds what the application asked for and gives it back; the company file named to the getters
// makes no difference. The processor hands over the ticket when a session begins, so the object
// must be fetched before BeginSession for that session's ticket to be known here.
class SimAuthPreferences : public AuthPreferences {
 public:
  void PutAuthFlags(std::int32_t flags) override { flags_ = flags; put_ = true; }
  std::int32_t GetAuthFlags() override { return flags_; }
  void PutPersonalDataPref(std::int32_t pref) override { personal_ = pref; put_ = true; }
  std::int32_t GetPersonalDataPref(const std::string&) override { return personal_; }
  void PutIsReadOnly(bool readOnly) override { readOnly_ = readOnly; put_ = true; }
  bool GetIsReadOnly(const std::string&) override { return readOnly_; }
  void PutUnattendedModePref(std::int32_t pref) override { unattended_ = pref; put_ = true; }
  std::int32_t GetUnattendedModePref(const std::string&) override { return unattended_; }
  // This QuickBooks grants what the application asks for.
  bool WasAuthPreferencesObeyed(const std::string& ticket) override {
    // True needs at least one preference to have been put and the ticket of the latest session
    // begun. The empty ticket is refused first, since ticket_ is empty until a session begins.
    return put_ && !ticket.empty() && ticket == ticket_;
  }
  void SessionBegun(const std::string& ticket) { ticket_ = ticket; }

 private:
  std::int32_t flags_ = 0, personal_ = 0, unattended_ = 0;
  bool readOnly_ = false, put_ = false;
  std::string ticket_;
};

// Which request processor is being played. Rp1 has neither OpenConnection2 nor AuthPreferences,
// Online also takes "QBOE" as a company path, and Maker wants the calling library's identifier in
// OpenConnection.
enum class Flavor { Rp1, Rp2, Online, Maker };

// One connection with at most one session on it: OpenConnection, BeginSession, any number of
// ProcessRequest calls, EndSession, CloseConnection. connected_ marks the connection and a
// non-empty ticket_ marks the session. While ticket_ is set file_ is set too, which is what lets
// the methods that call Check use file_ without testing it.
class SimProcessor : public platform::qbxmlrp::RequestProcessor {
 public:
  explicit SimProcessor(Flavor f) : flavor_(f) {}
  // The file is let go in the body, while the measuring scope is alive. Left to the member's own
  // destruction it would happen after the scope had ended, and the cost of closing would be
  // missed.
  ~SimProcessor() override {
    CpuSpent spent;
    file_.reset();
  }

  void OpenConnection(const std::string& appID, const std::string& appName) override {
    if (flavor_ == Flavor::Maker)
      Fail(rperr::kUnexpected, "This request processor needs the identifier of the calling library.");
    Open(appID, appName);
  }
  void OpenConnection(const std::string& appID, const std::string& appName,
                      const std::string& identifier) override {
    // The form with an identifier exists for one flavor only; the others answer as an object
    // without that method would.
    if (flavor_ != Flavor::Maker) platform::vb::RaiseVb(platform::vb::kObjectDoesntSupport, kSource);
    if (identifier != platform::qbxmlrp::kPavimoRqPIdentifier)
      Fail(rperr::kUnexpected, "This request processor does not know the calling library.");
    Open(appID, appName);
  }
  // The connection type is accepted but makes no difference here.
  void OpenConnection2(const std::string& appID, const std::string& appName,
                       ConnectionType) override {
    if (flavor_ == Flavor::Rp1) platform::vb::RaiseVb(platform::vb::kObjectDoesntSupport, kSource);
    Open(appID, appName);
  }

  std::string BeginSession(const std::string& companyPath, FileOpenMode mode) override {
    CpuSpent spent;
    if (!connected_) Fail(rperr::kNotConnected, "Could not access QuickBooks.");
    if (!ticket_.empty())
      Fail(rperr::kSessionAlreadyBegun, "A session is already open on this connection.");
    // An empty path asks for the company that is open at the moment; for the online flavor "QBOE",
    // in any case, means the same.
    std::string path = companyPath;
    if (path.empty() || (flavor_ == Flavor::Online && platform::IEquals(path, "QBOE")))
      path = OpenCompanyPath();
    if (path.empty())
      Fail(rperr::kNoCompanyOpen,
           "If the QuickBooks company data file is not open, a call to the \"BeginSession\" "
           "method must include the name of the data file.");
    // Opened into a local first: if the mode is refused below, file_ and ticket_ are still as they
    // were and the caller can try again with another mode.
    auto file = CompanyFile::Open(path);
    // The host's file mode stands for how the file is open in QuickBooks: a
    // file open for several users cannot give a single-user session.
    if (mode == FileOpenMode::SingleUser && platform::IEquals(file->Host().fileMode, "MultiUser"))
      Fail(rperr::kOtherOpenMode,
           "The QuickBooks company data file is currently open in a mode other than the one specified by "
           "your application.");
    file_ = std::move(file);
    ticket_ = NewTicket();
    // What the engine kept for an earlier session must not carry over into this one.
    state_ = SessionState{};
    if (auth_) auth_->SessionBegun(ticket_);
    return ticket_;
  }

  // Ends the session but keeps the connection and file_, so another session can begin, and
  // ProcessSubscription goes on using this file until the connection closes.
  void EndSession(const std::string& ticket) override {
    Check(ticket);
    ticket_.clear();
    state_ = SessionState{};
  }

  // Also ends a session that is still open, so EndSession need not come first. A new connection
  // has to be opened before the object can be used again.
  void CloseConnection() override {
    CpuSpent spent;
    if (!connected_) Fail(rperr::kNotConnected, "Could not access QuickBooks.");
    ticket_.clear();
    state_ = SessionState{};
    connected_ = false;
    file_.reset();
  }

  std::string ProcessRequest(const std::string& ticket, const std::string& request) override {
    CpuSpent spent;
    Check(ticket);
    return Run(*file_, state_, request, false);
  }

  // Subscriptions need a connection but no session. They go to the file this connection already
  // holds, even after EndSession, or else to the open company.
  std::string ProcessSubscription(const std::string& request) override {
    CpuSpent spent;
    if (!connected_) Fail(rperr::kNotConnected, "Could not access QuickBooks.");
    std::shared_ptr<CompanyFile> f = file_;
    if (!f) {
      std::string path = OpenCompanyPath();
      if (path.empty())
        Fail(rperr::kNoCompanyOpen,
             "If the QuickBooks company data file is not open, a call to the \"BeginSession\" "
             "method must include the name of the data file.");
      f = CompanyFile::Open(path);
    }
    // A state of its own, dropped afterwards, so that a subscription leaves the state of a running
    // session untouched.
    SessionState scratch;
    return Run(*f, scratch, request, true);
  }

  std::string GetCurrentCompanyFileName(const std::string& ticket) override {
    Check(ticket);
    return file_->Path();
  }
  std::vector<std::string> QBXMLVersionsForSession(const std::string& ticket) override {
    Check(ticket);
    return file_->Host().supportedVersions;
  }
  std::int16_t MajorVersion() override { return 13; }
  std::int16_t MinorVersion() override { return 0; }
  // Made at the first call and kept, so later calls give the same object and the preferences last
  // over the sessions of this processor.
  std::shared_ptr<platform::qbxmlrp::AuthPreferences> AuthPreferences() override {
    if (flavor_ == Flavor::Rp1) platform::vb::RaiseVb(platform::vb::kObjectDoesntSupport, kSource);
    if (!auth_) auth_ = std::make_shared<SimAuthPreferences>();
    return auth_;
  }

 private:
  // The application must give a name, while its ID may be empty and is not looked at.
  void Open(const std::string&, const std::string& appName) {
    if (appName.empty()) Fail(rperr::kUnexpected, "The application name is missing.");
    connected_ = true;
  }
  // The gate for the methods that take a ticket. The empty test matters: without it an empty
  // ticket would equal the empty ticket_ of a connection with no session.
  void Check(const std::string& ticket) {
    if (!connected_) Fail(rperr::kNotConnected, "Could not access QuickBooks.");
    if (ticket_.empty() || ticket != ticket_) Fail(rperr::kBadTicket, "The ticket parameter is invalid.");
  }

  // Runs one request with the fault planned for it. Transport and Delay act before the engine,
  // Status is handed to it, and the other kinds spoil the finished answer. With those the request
  // has been carried out, so a change it made stays in the file although the caller cannot use the
  // answer or gets a wrong one. It is static because subscriptions bring their own state and
  // perhaps another file.
  static std::string Run(CompanyFile& f, SessionState& state, const std::string& request, bool sub) {
    auto fault = NextFault(f, request);
    if (fault) {
      switch (fault->kind) {
        case Fault::Kind::Transport:
          // Raised before the engine exists, so nothing of the request itself is carried out.
          platform::Raise(rperr::kTransportFailed, kSource, "The RPC server is unavailable.");
        case Fault::Kind::Delay:
          platform::Clock::Sleep(std::chrono::milliseconds(fault->delayMs));
          break;
        default:
          break;
      }
    }
    Engine e(f, state);
    std::string out = e.Process(request, sub, fault && fault->kind == Fault::Kind::Status ? &*fault : nullptr);
    // Keeps the first half by bytes, 500 of 1001, so the cut can fall inside a tag or a character.
    if (fault && fault->kind == Fault::Kind::Truncated) out.resize(out.size() / 2);
    if (fault && fault->kind == Fault::Kind::RequestId) {
      constexpr std::string_view kAttr = "requestID=\"";
      // Searching from the message set finds the first response's requestID. Its value, up to the
      // closing quote, is replaced by the fault's message text; an answer without the attribute
      // stays as it is.
      auto at = out.find(kAttr, out.find("<QBXMLMsgsRs>"));
      if (at != std::string::npos) {
        at += kAttr.size();
        out.replace(at, out.find('"', at) - at, platform::xml::EscapeText(fault->statusMessage));
      }
    }
    if (fault && (fault->kind == Fault::Kind::ForeignRecord || fault->kind == Fault::Kind::DuplicateRecord))
      out = WithRecordAgain(out, fault->kind == Fault::Kind::ForeignRecord);
    if (fault && fault->kind == Fault::Kind::Malformed) {
      // The 13 is the length of "<QBXMLMsgsRs>", so the head of the answer is kept and what
      // follows cannot be parsed because of the doubled '<'. Without that tag the broken tail is
      // the whole answer.
      auto p = out.find("<QBXMLMsgsRs>");
      out = out.substr(0, p == std::string::npos ? 0 : p + 13) + "<<QBXMLMsgsRs></QBXML>\n";
    }
    return out;
  }

  Flavor flavor_;
  bool connected_ = false;
  std::string ticket_;
  std::shared_ptr<CompanyFile> file_;
  SessionState state_;
  std::shared_ptr<SimAuthPreferences> auth_;
};

}  // namespace

// The class name a caller creates decides the flavor. Each creation gives a new processor with its
// own connection, ticket and file.
void RegisterClasses(platform::ClassFactory& factory) {
  factory.Register("QBXMLRP.RequestProcessor", [] { return std::make_shared<SimProcessor>(Flavor::Rp1); });
  factory.Register("QBXMLRP2.RequestProcessor", [] { return std::make_shared<SimProcessor>(Flavor::Rp2); });
  factory.Register("QbXMLRP2e.RequestProcessor", [] { return std::make_shared<SimProcessor>(Flavor::Online); });
  factory.Register("PavimoRqP.RequestProcessor", [] { return std::make_shared<SimProcessor>(Flavor::Maker); });
}

// ---------------------------------------------------------------------------
// Company files.

namespace {

// Builds the company record from the host's country. "CA" gets Toronto, ON and a Canadian postal
// code, and a US edition gets Springfield, IL. Other countries get "Kent" as the region but keep
// the Springfield city and postal code.
std::string CompanyRet(const HostInfo& host, const std::string& name, bool sample) {
  std::string n = xml::EscapeText(name);
  bool ca = platform::IEquals(host.country, "CA");
  // The region element is State in a US edition and elsewhere whatever CountryFieldName gives for
  // Province in that country.
  const std::string tag(IsUSEdition(host.country) ? std::string_view("State")
                                                 : CountryFieldName("Province", host.country));
  const std::string region = "<" + tag + ">" + (ca ? "ON" : IsUSEdition(host.country) ? "IL" : "Kent") + "</" + tag + ">";
  std::string r = "<CompanyRet><IsSampleCompany>" + std::string(sample ? "true" : "false") +
                  "</IsSampleCompany><CompanyName>" + n + "</CompanyName><LegalCompanyName>" + n +
                  "</LegalCompanyName><Address><Addr1>" + n + "</Addr1><Addr2>100 Main Street</Addr2>"
                  "<City>" + std::string(ca ? "Toronto" : "Springfield") + "</City>" +
                  region +
                  "<PostalCode>" + std::string(ca ? "M5V 2T6" : "62701") + "</PostalCode><Country>" +
                  host.country + "</Country></Address><Phone>555-0100</Phone>"
                  "<Email>office@example.com</Email><FirstMonthFiscalYear>January</FirstMonthFiscalYear>"
                  "<FirstMonthIncomeTaxYear>January</FirstMonthIncomeTaxYear>"
                  "<TaxForm>Form1120</TaxForm></CompanyRet>";
  return r;
}

// The same settings for each company made here, whatever the host. ImportResponse can store others
// in their place.
std::string PreferencesRet() {
  return "<PreferencesRet><AccountingPreferences><IsUsingAccountNumbers>false</IsUsingAccountNumbers>"
         "<IsRequiringAccounts>true</IsRequiringAccounts><IsUsingClassTracking>true</IsUsingClassTracking>"
         "<IsUsingAuditTrail>true</IsUsingAuditTrail><IsAssigningJournalEntryNumbers>true"
         "</IsAssigningJournalEntryNumbers></AccountingPreferences>"
         "<FinanceChargePreferences><AnnualInterestRate>0.00</AnnualInterestRate>"
         "<MinFinanceCharge>0.00</MinFinanceCharge><GracePeriod>0</GracePeriod>"
         "<IsAssessingForOverdueCharges>false</IsAssessingForOverdueCharges>"
         "<CalculateChargesFrom>DueDate</CalculateChargesFrom><IsMarkedToBePrinted>false"
         "</IsMarkedToBePrinted></FinanceChargePreferences>"
         "<JobsAndEstimatesPreferences><IsUsingEstimates>true</IsUsingEstimates>"
         "<IsUsingProgressInvoicing>false</IsUsingProgressInvoicing><IsPrintingItemsWithZeroAmounts>"
         "false</IsPrintingItemsWithZeroAmounts></JobsAndEstimatesPreferences>"
         "<PurchasesAndVendorsPreferences><IsUsingInventory>true</IsUsingInventory>"
         "<DaysBillsAreDue>10</DaysBillsAreDue><IsAutomaticallyUsingDiscounts>false"
         "</IsAutomaticallyUsingDiscounts></PurchasesAndVendorsPreferences>"
         "<ReportsPreferences><AgingReportBasis>AgeFromDueDate</AgingReportBasis>"
         "<SummaryReportBasis>Accrual</SummaryReportBasis></ReportsPreferences>"
         "<SalesAndCustomersPreferences><IsTrackingReimbursedExpensesAsIncome>false"
         "</IsTrackingReimbursedExpensesAsIncome><IsAutoApplyingPayments>true</IsAutoApplyingPayments>"
         "</SalesAndCustomersPreferences>"
         "<SalesTaxPreferences><PaySalesTax>Monthly</PaySalesTax></SalesTaxPreferences>"
         "<TimeTrackingPreferences><FirstDayOfWeek>Monday</FirstDayOfWeek></TimeTrackingPreferences>"
         "<CurrentAppAccessRights><IsAutomaticLoginAllowed>true</IsAutomaticLoginAllowed>"
         "<IsPersonalDataAccessAllowed>true</IsPersonalDataAccessAllowed></CurrentAppAccessRights>"
         "<MultiCurrencyPreferences><IsMultiCurrencyOn>false</IsMultiCurrencyOn></MultiCurrencyPreferences>"
         "<MultiLocationInventoryPreferences><IsMultiLocationInventoryAvailable>false"
         "</IsMultiLocationInventoryAvailable><IsMultiLocationInventoryEnabled>false"
         "</IsMultiLocationInventoryEnabled></MultiLocationInventoryPreferences></PreferencesRet>";
}

}  // namespace

// Makes the file and fills in the records a company has one of, in one transaction. The file comes
// back open so that the caller can go on adding to it.
std::shared_ptr<CompanyFile> CreateCompanyFile(const std::string& path, const HostInfo& host,
                                               const std::string& companyName, bool sample) {
  auto f = CompanyFile::Create(path);
  Txn t(f->db(), true);
  f->SetHost(host);
  f->SetSingle("Company", CompanyRet(host, companyName, sample));
  f->SetSingle("Preferences", PreferencesRet());
  // One timestamp serves for both the last restore and the last condense, so a new company shows
  // its creation time for each.
  std::string made = FormatDateTime(NowSeconds());
  f->SetSingle("CompanyActivity", "<CompanyActivityRet><LastRestoreTime>" + made +
                                      "</LastRestoreTime><LastCondenseTime>" + made +
                                      "</LastCondenseTime></CompanyActivityRet>");
  t.Commit();
  return f;
}

void CreateCompany(const std::string& path, const HostInfo& host, const std::string& companyName) {
  CreateCompanyFile(path, host, companyName, false);
}

HostInfo GetHost(const std::string& path) { return CompanyFile::Open(path)->Host(); }

void SetHost(const std::string& path, const HostInfo& host) {
  auto f = CompanyFile::Open(path);
  Txn t(f->db(), true);
  f->SetHost(host);
  t.Commit();
}

void SetVendorEmployeeAccess(const std::string& path, bool allowed) {
  auto f = CompanyFile::Open(path);
  Txn t(f->db(), true);
  // Access is the normal case and is stored as an empty text; only "none" is written to deny it.
  f->SetMeta("vendor_employee_access", allowed ? "" : "none");
  t.Commit();
}

// Stores the records of a qbXML answer and returns how many it took. The text is checked before
// the file is opened, so a bad document changes nothing. The names and status of the response
// elements are not looked at, only the records within them.
int ImportResponse(const std::string& path, const std::string& text) {
  pugi::xml_document doc;
  auto r = xml::Parse(doc, text);
  if (!r.ok) platform::Raise(platform::vb::kInvalidProcedureCall, "qbsim", "The document does not parse: " + r.error);
  auto root = doc.document_element();
  auto msgs = xml::Child(root, "QBXMLMsgsRs");
  if (std::string_view(root.name()) != "QBXML" || !msgs)
    platform::Raise(platform::vb::kInvalidProcedureCall, "qbsim",
                    "The document is not a qbXML response (QBXML/QBXMLMsgsRs).");
  auto f = CompanyFile::Open(path);
  Txn t(f->db(), true);
  int count = 0;
  for (auto rs : xml::ChildElements(msgs)) {
    for (auto rec : xml::ChildElements(rs)) {
      std::string n = rec.name();
      // "CustomerRet" gives the type "Customer". A name of three characters or fewer has no type
      // left before "Ret", and elements with other endings are not records.
      if (n.size() < 4 || n.substr(n.size() - 3) != "Ret") continue;
      std::string type = n.substr(0, n.size() - 3);
      if (type == "Company" || type == "Preferences" || type == "CompanyActivity") {
        f->SetSingle(type, Serialize(rec));
      } else if (type == "ListDeleted" || type == "TxnDeleted") {
        // Deleted list entries and transactions have the same shape under different element names,
        // so one flag picks the three names. A time that is missing or unreadable is stored as 0.
        bool list = type == "ListDeleted";
        f->LogDeleted(list, ChildValue(rec, list ? "ListDelType" : "TxnDelType"),
                      ChildValue(rec, list ? "ListID" : "TxnID"),
                      ChildValue(rec, list ? "FullName" : "RefNumber"),
                      ParseDateTime(ChildValue(rec, "TimeCreated")).value_or(0),
                      ParseDateTime(ChildValue(rec, "TimeDeleted")).value_or(0));
      } else if (type == "DataExtDef") {
        // A definition gets a ListID made of its owner and name, for example "DEF-0-Color", so
        // importing it again gives the same ID. It is added to a copy, which leaves the parsed
        // answer alone. This branch must stay ahead of the general one, which would store the
        // record without the ID.
        pugi::xml_document d;
        auto copy = d.append_copy(rec);
        copy.prepend_child("ListID").text().set(
            ("DEF-" + ChildValue(rec, "OwnerID") + "-" + ChildValue(rec, "DataExtName")).c_str());
        f->Put(copy, *FindType("DataExtDef"));
      } else if (auto ti = FindType(type)) {
        // QuickBooks' own answer: its names' balances already count its transactions.
        f->Put(rec, *ti, CompanyFile::Balances::AsGiven);
      } else {
        // Unknown record types are passed over and not counted.
        continue;
      }
      ++count;
    }
  }
  t.Commit();
  return count;
}

// Writes the stored records as a qbXML answer: one type, given as "Customer" or "CustomerRet", or
// everything when the name is empty. The match is case-sensitive and an unknown type is an error,
// while a known type without records just gives no response element.
std::string Dump(const std::string& path, const std::string& typeName) {
  auto f = CompanyFile::Open(path);
  std::string type = typeName;
  if (type.size() > 3 && type.substr(type.size() - 3) == "Ret") type.resize(type.size() - 3);
  if (!type.empty() && type != "Company" && type != "Preferences" && type != "CompanyActivity" &&
      !FindType(type))
    platform::Raise(platform::vb::kInvalidProcedureCall, "qbsim", "Unknown record type: " + typeName);
  // One transaction around all the reads, so that the parts of the dump show the same state of the
  // file.
  Txn t(f->db(), false);
  std::string out = "<?xml version=\"1.0\" ?>\n<QBXML>\n<QBXMLMsgsRs>\n";
  const char* ok = " statusCode=\"0\" statusSeverity=\"Info\" statusMessage=\"Status OK\">\n";
  for (const char* single : {"Company", "CompanyActivity", "Preferences"}) {
    if (!type.empty() && type != single) continue;
    std::string x = f->Single(single);
    if (x.empty()) continue;
    out += std::string("<") + single + "QueryRs" + ok + x + "\n</" + single + "QueryRs>\n";
  }
  for (auto& ti : AllTypes()) {
    // Transactions come in rowid order and lists by name without regard to case, with the rowid
    // settling equal names so that the output is stable.
    if (!type.empty() && type != ti.name) continue;
    Stmt s(f->db(), std::string("SELECT xml FROM records WHERE type=? ORDER BY ") +
                        (ti.txn ? "rowid" : "name COLLATE NOCASE, rowid"));
    s.Bind(1, ti.name);
    std::string body;
    while (s.Step()) body += s.Text(0) + "\n";
    if (body.empty()) continue;
    out += std::string("<") + ti.name + "QueryRs" + ok + body + "</" + ti.name + "QueryRs>\n";
  }
  out += "</QBXMLMsgsRs>\n</QBXML>\n";
  t.Commit();
  return out;
}

// Writes the whole record anew. An empty time leaves its element out, so to change one time and
// keep the other the caller passes both.
void SetCompanyActivity(const std::string& path, const std::string& lastRestoreTime,
                        const std::string& lastCondenseTime) {
  auto f = CompanyFile::Open(path);
  std::string x = "<CompanyActivityRet>";
  if (!lastRestoreTime.empty())
    x += "<LastRestoreTime>" + xml::EscapeText(lastRestoreTime) + "</LastRestoreTime>";
  if (!lastCondenseTime.empty())
    x += "<LastCondenseTime>" + xml::EscapeText(lastCondenseTime) + "</LastCondenseTime>";
  x += "</CompanyActivityRet>";
  Txn t(f->db(), true);
  f->SetSingle("CompanyActivity", x);
  t.Commit();
}

std::string ClearedStatus(const std::string& path, const std::string& txnId,
                          const std::string& txnLineId) {
  auto f = CompanyFile::Open(path);
  return f->Cleared(txnId, txnLineId);
}

void SetReport(const std::string& path, const std::string& requestName, const std::string& reportType,
               const std::string& reportRetXml) {
  // Checked before the file is opened. What is stored is the parsed element written out again, so
  // an XML declaration around it is dropped.
  pugi::xml_document d;
  if (!xml::Parse(d, reportRetXml).ok || std::string_view(d.document_element().name()) != "ReportRet")
    platform::Raise(platform::vb::kInvalidProcedureCall, "qbsim", "A report answer is one ReportRet element.");
  auto f = CompanyFile::Open(path);
  Txn t(f->db(), true);
  Stmt s(f->db(), "INSERT OR REPLACE INTO reports(request,report_type,xml) VALUES(?,?,?)");
  s.Bind(1, requestName).Bind(2, reportType).Bind(3, Serialize(d.document_element())).Run();
  t.Commit();
}

// Replaces the plan, forgets the recorded request names and restarts the count, all in one
// transaction, so that another session does not meet the new plan with the old count. A fault's
// atRequest is counted from this call, the first request being 1.
void SetFaultPlan(const std::string& path, const std::vector<Fault>& faults) {
  auto f = CompanyFile::Open(path);
  Txn t(f->db(), true);
  f->db().Exec("DELETE FROM faults");
  // Files made before the request names were kept get their table here.
  f->db().Exec("CREATE TABLE IF NOT EXISTS fault_requests(at INTEGER PRIMARY KEY, name TEXT NOT NULL)");
  f->db().Exec("DELETE FROM fault_requests");
  f->SetMeta("request_count", "0");
  Stmt s(f->db(), "INSERT INTO faults(at,kind,code,message,delay) VALUES(?,?,?,?,?)");
  for (auto& x : faults) {
    // The texts NextFault reads back.
    const char* k = x.kind == Fault::Kind::Transport   ? "Transport"
                    : x.kind == Fault::Kind::Malformed ? "Malformed"
                    : x.kind == Fault::Kind::Truncated ? "Truncated"
                    : x.kind == Fault::Kind::Status    ? "Status"
                    : x.kind == Fault::Kind::RequestId ? "RequestId"
                    : x.kind == Fault::Kind::ForeignRecord ? "ForeignRecord"
                    : x.kind == Fault::Kind::DuplicateRecord ? "DuplicateRecord"
                                                       : "Delay";
    s.Bind(1, x.atRequest).Bind(2, k).Bind(3, x.statusCode).Bind(4, x.statusMessage).Bind(5, x.delayMs);
    s.Run();
    // Readies the statement for the next fault's values.
    s.Reset();
  }
  t.Commit();
}

// With an empty plan NextFault stops counting. The recorded names go too, so PlannedRequests has
// to be read before this call.
void ClearFaultPlan(const std::string& path) { SetFaultPlan(path, {}); }

// The request names recorded while a plan was set, in order: the request numbered 1 is at index 0.
// It is empty when the file has no such table yet.
std::vector<std::string> PlannedRequests(const std::string& path) {
  auto f = CompanyFile::Open(path);
  std::vector<std::string> out;
  {
    Stmt any(f->db(), "SELECT 1 FROM sqlite_master WHERE name = 'fault_requests'");
    if (!any.Step()) return out;
  }
  Stmt s(f->db(), "SELECT at, name FROM fault_requests ORDER BY at");
  while (s.Step()) {
    auto at = std::size_t(s.Int(0));
    // Grows the list to the request's number; a number with no row would leave an empty name in
    // its place, so the positions still match.
    if (out.size() < at) out.resize(at);
    out[at - 1] = s.Text(1);
  }
  return out;
}

}  // namespace QbSim
