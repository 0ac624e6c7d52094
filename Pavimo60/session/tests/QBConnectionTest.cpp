// The QuickBooks session against the simulated QuickBooks: connecting to
// companies of every edition and version, what the thread shares, the end of
// the session, and the failure rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "Pavimo60/company/Company.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/QBConnection.h"
#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/xmlBldr.h"
#include "Pavimo60/enums/PVEnum.h"
#include "Pavimo60/enums/EnumTypes.h"
#include "Pavimo60/enums/modQBObjLib.h"
#include "platform/ado/Ado.h"
#include "qbsim/QbSim.h"
#include "platform/registry/Registry.h"
#include "platform/runtime/ClassFactory.h"
#include "platform/runtime/Clock.h"
#include "platform/shell/Folders.h"
#include "platform/testing/RecordingProcessor.h"
#include "platform/testing/TestEnv.h"

namespace Pavimo60 {
// Declared outside the unnamed namespace below; inside it, this would name a different function
// with internal linkage.
void RegisterClasses(platform::ClassFactory& factory);
}

// C linkage keeps the name unmangled, so it can be found by its plain name. The simulated
// QuickBooks goes into the same factory as the library's own classes, which is how
// "QBXMLRP2.RequestProcessor" can be created in these tests.
extern "C" void KelvaroRegisterTestClasses() {
  QbSim::RegisterClasses(platform::ClassFactory::Instance());
  Pavimo60::RegisterClasses(platform::ClassFactory::Instance());
}

namespace Pavimo60 {
namespace {

using platform::ComponentError;
using Mode = qbEnumFileOpenMode;

// Reads in binary so that line ends and NUL bytes are compared as written. A file that cannot be
// opened gives an empty string, not an error.
std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// The default name gives the same path on each call within a test; a test that needs several
// companies must name them.
std::string MakeCompany(const QbSim::HostInfo& host, const std::string& name = "co.qbw") {
  auto path = (platform::testing::TestDir() / name).string();
  QbSim::CreateCompany(path, host, "Kelvaro Test Co");
  return path;
}

// The major version defaults to one that connects; the tests of a too old QuickBooks pass "9"
// instead.
QbSim::HostInfo Host(std::string country, std::vector<std::string> versions,
                     std::string major = "23") {
  QbSim::HostInfo h;
  h.country = std::move(country);
  h.supportedVersions = std::move(versions);
  h.majorVersion = std::move(major);
  return h;
}

// One company to connect to and what the session must report about it. The version text keeps its
// country prefix while the number drops it: "CA3.0" goes with 3.0.
struct EditionCase {
  const char* name;
  const char* country;
  std::vector<std::string> versions;
  bool online;
  const char* version;
  double number;
  bool nonUS, uk, au;
};

// A fixed clock: opening a named file waits 3000 ms, which a fixed clock
// passes at once.
class QBConnectionTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::Clock::Set(std::chrono::system_clock::from_time_t(1700000000)); }
};

// Needs the same fixed clock as QBConnectionTest, since the desktop cases open a named file and
// would otherwise wait.
class Editions : public ::testing::TestWithParam<EditionCase> {
 protected:
  void SetUp() override { platform::Clock::Set(std::chrono::system_clock::from_time_t(1700000000)); }
};

// Connects once per edition, then checks the facts held by the object, those shared through
// SessionState, and the requests that were sent.
TEST_P(Editions, ConnectSetsVersionsAndFlags) {
  const auto& c = GetParam();
  auto host = Host(c.country, c.versions);
  host.online = c.online;
  auto path = MakeCompany(host);
  ::setenv("QBSIM_COMPANY", path.c_str(), 1);
  auto trace = platform::testing::TestDir() / "connect.trace";

  auto qb = QBConnection::Create();
  // The trace must be open before Connect to catch the host and company queries, and is closed
  // again before the file is read.
  qb->SetDebugLogPath(trace.string());
  int opened = 0;
  auto conn = qb->ConnectionOpened.Connect([&] { ++opened; });
  // The online case passes "QBOE" in place of a file, so the company comes from the environment
  // variable. CompanyPath is still expected to be the real path in both cases.
  EXPECT_EQ(qb->Connect("", "Kelvaro Test", Mode::DontCare, c.online ? "QBOE" : path), 0);
  qb->SetDebugLogPath("");

  auto& s = SessionState::Current();
  EXPECT_EQ(opened, 1);
  EXPECT_TRUE(s.OpenedByConnect);
  EXPECT_EQ(qb->qbxmlVersion(), c.version);
  EXPECT_EQ(s.SessionQBXMLVersion, c.version);
  EXPECT_FLOAT_EQ(qb->qbXMLVersionNumber(), float(c.number));
  EXPECT_EQ(s.IsNonUSEdition, c.nonUS);
  EXPECT_EQ(s.IsUKEdition, c.uk);
  EXPECT_EQ(s.IsAustralianEdition, c.au);
  EXPECT_EQ(qb->IsUSProduct(), !c.nonUS);
  EXPECT_EQ(qb->IsQBOnline(), c.online);
  EXPECT_EQ(qb->Country().ToString(), c.country);
  EXPECT_EQ(qb->CompanyPath(), path);
  EXPECT_EQ(qb->QBMajorVersion(), 23);
  EXPECT_EQ(qb->ProductName(), host.productName);
  EXPECT_EQ(qb->Company()->CompanyName(), "Kelvaro Test Co");

  // Preferences are read from desktop editions above qbXML 1.0 only.
  std::string log = ReadAll(trace);
  bool prefsAsked = log.find("<PreferencesQueryRq") != std::string::npos;
  // US20 at 2.0 must ask for preferences; US10 at exactly 1.0 must not, and neither must the
  // online company despite its 6.0.
  EXPECT_EQ(prefsAsked, !c.online && c.number > 1) << log;
  EXPECT_NE(log.find("<HostQueryRq requestID = \"1\"></HostQueryRq>"), std::string::npos);
  EXPECT_NE(log.find("<CompanyQueryRq></CompanyQueryRq>"), std::string::npos);
}

// In each row the expected version is the last one the host lists. US130 has 13.0 after 6.0, which
// a comparison as text would order the other way. Australia is "AU" as a country but "OZ" in its
// version. The first field becomes part of the test name, so it has to be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Companies, Editions,
    ::testing::Values(
        EditionCase{"US10", "US", {"1.0"}, false, "1.0", 1.0, false, false, false},
        EditionCase{"US20", "US", {"1.0", "2.0"}, false, "2.0", 2.0, false, false, false},
        EditionCase{"US60", "US", {"5.0", "6.0"}, false, "6.0", 6.0, false, false, false},
        EditionCase{"US130", "US", {"1.0", "2.0", "6.0", "13.0"}, false, "13.0", 13.0, false,
                    false, false},
        EditionCase{"CA", "CA", {"2.0", "CA2.0", "CA3.0"}, false, "CA3.0", 3.0, true, false, false},
        EditionCase{"UK", "UK", {"2.0", "UK2.0"}, false, "UK2.0", 2.0, true, true, false},
        EditionCase{"AU", "AU", {"2.0", "OZ2.0"}, false, "OZ2.0", 2.0, true, false, true},
        EditionCase{"Online", "US", {"2.0", "6.0"}, true, "6.0", 6.0, false, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(QBConnectionTest, NamedFileWaitsThroughTheClockOpenFileDoesNot) {
  auto path = MakeCompany(Host("US", {"6.0"}));
  ::setenv("QBSIM_COMPANY", path.c_str(), 1);
  auto t0 = std::chrono::system_clock::from_time_t(1700000000);
  platform::Clock::Set(t0);
  auto qb = QBConnection::Create();
  qb->Connect("", "App", Mode::DontCare, path);
  // The wait moves the fixed clock on instead of sleeping, so the time that passed can be read
  // from the clock itself.
  EXPECT_GE(platform::Clock::Now() - t0, std::chrono::milliseconds(3000));
  auto t1 = platform::Clock::Now();
  // An empty file name means the company already open, here the one in QBSIM_COMPANY, so there is
  // nothing to wait for.
  qb->Connect("", "App", Mode::DontCare, "");
  EXPECT_LT(platform::Clock::Now() - t1, std::chrono::milliseconds(3000));
  EXPECT_EQ(qb->CompanyPath(), path);
}

// Within one run a named file is waited for once, whichever thread's
// session opens it first; another file, and the same file after the run,
// are waited for again. A connect that failed to begin waits again.
TEST_F(QBConnectionTest, ARunWaitsForEachNamedFileOnceOnEveryThread) {
  auto path = MakeCompany(Host("US", {"6.0"}));
  auto other = (platform::testing::TestDir() / "other.qbw").string();
  // A copy is a valid company under another path, which shows that the wait is remembered by file
  // and not by run alone.
  std::filesystem::copy_file(path, other);
  // Measures how far the fixed clock moved during the connect, so real running time does not
  // affect the answer.
  auto waited = [](const std::function<void()>& connect) {
    auto t0 = platform::Clock::Now();
    connect();
    return platform::Clock::Now() - t0 >= std::chrono::milliseconds(3000);
  };
  auto qb = QBConnection::Create();
  auto connectTo = [&](const std::string& file) { return [&qb, file] { qb->Connect("", "App", Mode::DontCare, file); }; };
  {
    // The scope of this object is the run: what has been waited for is forgotten when it is
    // destroyed at the closing brace.
    QuickBooksRun run;
    EXPECT_THROW(qb->Connect("", "App", Mode::DontCare, path + ".missing"), platform::ComponentError);
    // The first failure must not mark the file as waited for, so the second attempt has to wait
    // again.
    EXPECT_TRUE(waited([&] {
      EXPECT_THROW(qb->Connect("", "App", Mode::DontCare, path + ".missing"), platform::ComponentError);
    }));
    EXPECT_TRUE(waited(connectTo(path)));
    qb->CloseConnection();
    // Closing the connection does not end the run, so the same file opens without a second wait.
    EXPECT_FALSE(waited(connectTo(path)));
    // Starts as true so that the check after the join fails unless the thread really stored false.
    bool loaderWaited = true;
    std::thread([&] {
      loaderWaited = waited([&] { QBConnection::Create()->Connect("", "Loader", Mode::DontCare, path); });
      // The loader thread has a session of its own, which is ended on that thread before it
      // finishes.
      platform::ThreadContext::EndCurrent();
    }).join();
    EXPECT_FALSE(loaderWaited);
    EXPECT_TRUE(waited(connectTo(other)));
  }
  EXPECT_TRUE(waited(connectTo(path)));
}

// The second object never connects. Path, company, edition and version number reach it through the
// thread's session, while the product name and version text belong to the object that connected
// and stay empty here.
TEST_F(QBConnectionTest, ObjectsOfAThreadShareTheSessionButNotTheHostFacts) {
  auto path = MakeCompany(Host("UK", {"UK2.0"}));
  auto trace = platform::testing::TestDir() / "shared.trace";
  auto first = QBConnection::Create();
  first->Connect("", "App", Mode::DontCare, path);
  auto second = QBConnection::Create();
  EXPECT_EQ(second->CompanyPath(), path);
  EXPECT_EQ(second->Company(), first->Company());
  EXPECT_FALSE(second->IsUSProduct());
  EXPECT_FLOAT_EQ(second->qbXMLVersionNumber(), 2.0f);
  EXPECT_EQ(second->ProductName(), "");
  EXPECT_EQ(second->qbxmlVersion(), "");

  first->SetDebugLogPath(trace.string());
  // Releasing one keeps the session; releasing the last ends it.
  first.reset();
  auto& s = SessionState::Current();
  // The second object still holds the session, although it was the first one that opened it.
  EXPECT_FALSE(s.SessionTicket.empty());
  second.reset();
  EXPECT_TRUE(s.SessionTicket.empty());
  EXPECT_FALSE(s.RequestProcessor);
  EXPECT_FALSE(s.Company);
  std::string log = ReadAll(trace);
  // Ending the session also closes the trace, so the file has both its header and its end.
  // Searching backwards from position 0 is a starts-with test, and 14 is the length of the closing
  // tag with its CR and LF.
  EXPECT_EQ(log.rfind("<PavimoLog CompanyPath=\"", 0), 0u);
  EXPECT_EQ(log.substr(log.size() - 14), "</PavimoLog>\r\n");
}

// CloseConnectionDB goes by the OpenedByConnect flag. After Connect it does nothing and raises no
// event; after ConnectForDB on a closed session the flag is false and it closes. The counter
// therefore goes 0, 1, 2 over the three closes.
TEST_F(QBConnectionTest, CloseConnectionDBLeavesAClientsSessionOpen) {
  auto path = MakeCompany(Host("US", {"6.0"}));
  auto qb = QBConnection::Create();
  int closed = 0;
  auto conn = qb->ConnectionClosed.Connect([&] { ++closed; });
  qb->Connect("", "App", Mode::DontCare, path);
  qb->CloseConnectionDB();
  EXPECT_EQ(closed, 0);
  EXPECT_EQ(qb->CompanyPath(), path);

  qb->CloseConnection();
  EXPECT_EQ(closed, 1);
  qb->ConnectForDB("", "App", Mode::DontCare, path);
  EXPECT_FALSE(SessionState::Current().OpenedByConnect);
  qb->CloseConnectionDB();
  EXPECT_EQ(closed, 2);
  EXPECT_EQ(qb->CompanyPath(), "");
  // The facts of the last connect stay readable.
  EXPECT_FLOAT_EQ(qb->qbXMLVersionNumber(), 6.0f);
  EXPECT_NO_THROW(qb->Company());
}

// Every processor the session makes in these tests: the simulated one,
// behind a recorder of the calls made on it.
std::vector<std::shared_ptr<platform::testing::RecordingProcessor>>& Recorders() {
  static std::vector<std::shared_ptr<platform::testing::RecordingProcessor>> made;
  return made;
}
constexpr const char* kRecorded = "Tests.RecordingProcessor";

// A connected session on a good company (ticket T0, opened by Connect),
// then one step that fails; each case says what the thread's session holds
// afterwards.
struct FailureCase {
  const char* name;
  // What fails: a connect on another company (major version, HostRet, file,
  // processor), or a close whose EndSession is refused.
  enum Step { ConnectTooOld, ConnectNoHostRet, ConnectMissingFile, DBTooOld, DBNoProcessor, CloseRefused } step;
  std::int32_t number;
  // Tells the entry points apart: failures of Connect carry "Pavimo" or "pavimo", those of
  // ConnectForDB "PavimoDB", and a refused close keeps the processor's own source.
  const char* source;
  bool processorKept;        // the failing step's processor is still the thread's
  bool closedOnFailure;      // CloseConnection was called on it (never EndSession)
  // T0 means the ticket of the first connect is still there; NewTicket means a different one, not
  // empty, has replaced it.
  enum Ticket { T0, NewTicket } ticket;
  // Given is the path passed to the failing step, Good the path of the first company.
  enum Path { Empty, Given, Good } companyPath;
};

// Registers a class that wraps the simulated processor in a recorder. A test selects it by setting
// kRecorded as the program ID before it connects. The list is emptied before and after each test,
// so positions and counts start from zero.
class SessionFailures : public ::testing::TestWithParam<FailureCase> {
 protected:
  void SetUp() override {
    platform::Clock::Set(std::chrono::system_clock::from_time_t(1700000000));
    Recorders().clear();
    platform::ClassFactory::Instance().Register(kRecorded, [] {
      auto inner = platform::ClassFactory::Instance().CreateAs<platform::qbxmlrp::RequestProcessor>(
          "QBXMLRP2.RequestProcessor");
      Recorders().push_back(std::make_shared<platform::testing::RecordingProcessor>(inner));
      return std::shared_ptr<platform::Object>(Recorders().back());
    });
  }
  void TearDown() override { Recorders().clear(); }
};

// Opens a good session, makes one step fail, then compares the error, the calls on the processors,
// the ticket, the path, the flag and the events with the row.
TEST_P(SessionFailures, LeaveTheSessionAsTheRulesSay) {
  const auto& c = GetParam();
  auto good = MakeCompany(Host("US", {"6.0"}), "good.qbw");
  auto old = MakeCompany(Host("US", {"6.0"}, "9"), "old.qbw");
  auto noHost = MakeCompany(Host("US", {"6.0"}), "nohost.qbw");
  auto missing = (platform::testing::TestDir() / "missing.qbw").string();
  auto qb = QBConnection::Create();
  // Set before the first connect so that the processor behind T0 is recorded as well.
  qb->SetRequestProcessorProgId(kRecorded);
  int opened = 0, closed = 0;
  auto o = qb->ConnectionOpened.Connect([&] { ++opened; });
  auto cl = qb->ConnectionClosed.Connect([&] { ++closed; });
  qb->Connect("", "App", Mode::DontCare, good);
  auto& s = SessionState::Current();
  // A copy, not a reference: the failing step may overwrite the session's ticket.
  const std::string t0 = s.SessionTicket;
  auto first = Recorders().back();
  // Forgets the event of the good connect, so the final check counts the failing step alone.
  opened = 0;

  std::string given;
  auto run = [&] {
    switch (c.step) {
      case FailureCase::ConnectTooOld: given = old; qb->Connect("", "App", Mode::DontCare, old); break;
      case FailureCase::ConnectNoHostRet:
        given = noHost;
        // Request 1 is the host query. Refusing it leaves the session begun but without any host
        // facts.
        QbSim::SetFaultPlan(noHost, {{1, QbSim::Fault::Kind::Status, 3250, "", 0}});
        qb->Connect("", "App", Mode::DontCare, noHost);
        break;
      case FailureCase::ConnectMissingFile: given = missing; qb->Connect("", "App", Mode::DontCare, missing); break;
      case FailureCase::DBTooOld: given = old; qb->ConnectForDB("", "App", Mode::DontCare, old); break;
      case FailureCase::DBNoProcessor:
        given = missing;
        // Creating the processor fails before the file matters, so the error is about the class
        // and not about the missing file.
        qb->SetRequestProcessorProgId("No.Such.Processor");
        qb->ConnectForDB("", "App", Mode::DontCare, missing);
        break;
      case FailureCase::CloseRefused:
        // The processor does not know this ticket and refuses to end the session, which makes the
        // close itself fail.
        s.SessionTicket = "not-the-ticket";
        qb->CloseConnection();
        break;
    }
  };
  try {
    run();
    FAIL() << "no failure";
  } catch (const ComponentError& e) {
    EXPECT_EQ(e.Number, c.number);
    EXPECT_EQ(e.Source, c.source);
    if (c.step == FailureCase::ConnectNoHostRet) {
      EXPECT_EQ(e.Description, "QuickBooks is not installed.");
    }
    if (c.step == FailureCase::ConnectTooOld) {
      EXPECT_EQ(e.Description, "Pavimo must have QuickBooks Pro 2002 or higher installed");
    }
  }
  // A new processor replaces the one before without a word to QuickBooks;
  // one that could not be made leaves the old one to be closed.
  auto failing = c.step == FailureCase::CloseRefused || c.step == FailureCase::DBNoProcessor ? first : Recorders().back();
  if (failing != first) {
    // The replaced processor sees neither EndSession nor CloseConnection; these two calls are all
    // it ever gets.
    EXPECT_EQ(first->calls, (std::vector<std::string>{"OpenConnection", "BeginSession"}));
  }
  EXPECT_EQ(s.RequestProcessor == failing, c.processorKept);
  // When the processor is not kept the session must hold none at all, not merely a different one.
  if (!c.processorKept) {
    EXPECT_FALSE(s.RequestProcessor);
  }
  // CloseRefused is left out because there the refused EndSession is the failure under test.
  if (c.step != FailureCase::CloseRefused) {
    bool closedIt = !failing->calls.empty() && failing->calls.back() == "CloseConnection";
    EXPECT_EQ(closedIt, c.closedOnFailure);
    EXPECT_EQ(std::count(failing->calls.begin(), failing->calls.end(), "EndSession"), 0);
  }
  if (c.step == FailureCase::CloseRefused) {
    // The step planted this text over T0 itself, so a refused close is judged by the planted
    // ticket still being there, not by the row's ticket column.
    EXPECT_EQ(s.SessionTicket, "not-the-ticket");
  } else if (c.ticket == FailureCase::T0) {
    EXPECT_EQ(s.SessionTicket, t0);
  } else {
    EXPECT_FALSE(s.SessionTicket.empty());
    EXPECT_NE(s.SessionTicket, t0);
  }
  EXPECT_EQ(s.CompanyPath, c.companyPath == FailureCase::Empty ? "" : c.companyPath == FailureCase::Given ? given : good);
  // The good connect set the flag, and a failed ConnectForDB must not clear it.
  EXPECT_TRUE(s.OpenedByConnect);
  EXPECT_EQ(opened, 0);
  EXPECT_EQ(closed, 0);
}

// A too old QuickBooks is noticed after the session has begun, so its new ticket stays; a missing
// file never gets that far and T0 remains. A failed Connect empties the path, while a failed
// ConnectForDB leaves the path it was given. Sources are compared exactly, including the
// lower-case "pavimo".
INSTANTIATE_TEST_SUITE_P(
    Steps, SessionFailures,
    ::testing::Values(
        FailureCase{"ConnectTooOld", FailureCase::ConnectTooOld, err::kQuickBooksTooOld, "Pavimo", false, true,
                    FailureCase::NewTicket, FailureCase::Empty},
        FailureCase{"ConnectNoHostRet", FailureCase::ConnectNoHostRet, err::kQuickBooksNotInstalled, "pavimo",
                    true, false, FailureCase::NewTicket, FailureCase::Empty},
        FailureCase{"ConnectMissingFile", FailureCase::ConnectMissingFile,
                    platform::qbxmlrp::rperr::kCompanyFileNotFound, "Pavimo", false, true, FailureCase::T0,
                    FailureCase::Empty},
        FailureCase{"ForDBTooOld", FailureCase::DBTooOld, err::kQuickBooksTooOld, "PavimoDB", false, true,
                    FailureCase::NewTicket, FailureCase::Given},
        FailureCase{"ForDBNoProcessor", FailureCase::DBNoProcessor, platform::vb::kCantCreateObject, "PavimoDB",
                    false, true, FailureCase::T0, FailureCase::Given},
        FailureCase{"CloseRefused", FailureCase::CloseRefused, platform::qbxmlrp::rperr::kBadTicket, "QBXMLRP2",
                    true, false, FailureCase::T0, FailureCase::Good}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SessionFailures, AReconnectLetsTheOldProcessorGoUntold) {
  auto path = MakeCompany(Host("US", {"6.0"}));
  auto qb = QBConnection::Create();
  qb->SetRequestProcessorProgId(kRecorded);
  qb->Connect("", "App", Mode::DontCare, path);
  auto& s = SessionState::Current();
  // A weak pointer, so that watching the first processor does not keep it alive.
  std::weak_ptr<platform::qbxmlrp::RequestProcessor> first = s.RequestProcessor;
  // ConnectForDB after Connect: the client's flag stays, so CloseConnectionDB
  // still leaves the session alone.
  qb->ConnectForDB("", "App", Mode::DontCare, path);
  EXPECT_TRUE(s.OpenedByConnect);
  qb->Connect("", "App", Mode::DontCare, path);
  // Three connects make three processors. The first two must have been dropped without a closing
  // call; the third still serves the session.
  ASSERT_EQ(Recorders().size(), 3u);
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(Recorders()[i]->calls, (std::vector<std::string>{"OpenConnection", "BeginSession"})) << i;
  // The recorder list holds the last strong references to the replaced processors, so it must be
  // emptied before the check that the first one is gone.
  Recorders().clear();
  EXPECT_TRUE(first.expired());
  int closed = 0;
  auto cl = qb->ConnectionClosed.Connect([&] { ++closed; });
  // Leaves the session open because the flag from the first Connect survived the ConnectForDB in
  // between.
  qb->CloseConnectionDB();
  EXPECT_EQ(closed, 0);
  qb->CloseConnection();
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(s.RequestProcessor);
  EXPECT_TRUE(s.SessionTicket.empty());
}

TEST_F(QBConnectionTest, TheLastOpenCompanyFileComesFromQuickBooksProgramFolder) {
  auto qb = QBConnection::Create();
  // With no ini file present the answer is an empty string, not an error.
  EXPECT_EQ(qb->LastOpenCompanyFile(), "");
  // A file of that literal name in the working folder is not QuickBooks'.
  auto cwd = std::filesystem::current_path();
  std::filesystem::current_path(platform::testing::MakeTempDir("cwd"));
  { std::ofstream("c:\\Program Files\\Intuit\\QuickBooks Pro\\qbw.ini") << "[PREFS]\nDataFile=C:\\wrong.qbw\n"; }
  EXPECT_EQ(qb->LastOpenCompanyFile(), "");
  // The working folder belongs to the whole process, so it is put back before anything else runs.
  std::filesystem::current_path(cwd);
  auto folder = std::filesystem::path(platform::shell::ProgramFilesFolder()) / "Intuit" / "QuickBooks Pro";
  std::filesystem::create_directories(folder);
  {
    // Binary mode writes the CR, LF and NUL as given, and the enclosing block closes the file
    // before it is read back.
    std::ofstream out(folder / "qbw.ini", std::ios::binary);
    out << "[PREFS]\r\nDataFile=C:\\Books\\Sample Co.qbw";
    // The value ends at the NUL: the "junk" behind it on the same line must not appear in the
    // path.
    out.put('\0');
    out << "junk\r\n";
  }
  EXPECT_EQ(qb->LastOpenCompanyFile(), "C:\\Books\\Sample Co.qbw");
}

// Registration returns 0 and stores the text unchecked, even when it is empty or no GUID. Escaping
// happens when the request is built, so "a<b&c" is sent as "a&lt;b&amp;c".
TEST_F(QBConnectionTest, TheCustomFieldOwnerIsStoredAsGiven) {
  auto qb = QBConnection::Create();
  for (const char* owner : {"0", "6f1a2b3c-0000-4d5e-8f90-abcdef012345", "not a guid", ""}) {
    EXPECT_EQ(qb->RegisterDataExtensionsGUID(owner), 0);
    EXPECT_EQ(SessionState::Current().DataExtensionOwnerID, owner);
  }
  // Whatever it holds goes out as element text.
  auto path = MakeCompany(Host("US", {"6.0"}));
  auto trace = platform::testing::TestDir() / "owner.trace";
  qb->RegisterDataExtensionsGUID("a<b&c");
  qb->SetDebugLogPath(trace.string());
  qb->Connect("", "App", Mode::DontCare, path);
  qb->SetDebugLogPath("");
  EXPECT_NE(ReadAll(trace).find("<OwnerID>a&lt;b&amp;c</OwnerID>"), std::string::npos);
}

// The first connect puts a company in the thread's session, so this also shows that the second
// connect does not leave the old one behind. Unlike PavimoGlobals::Company, which returns an empty
// pointer in this state, the connection object raises.
TEST_F(QBConnectionTest, ACompanyQueryRefusedLeavesNoCompany) {
  auto path = MakeCompany(Host("US", {"6.0"}));
  auto first = QBConnection::Create();
  first->Connect("", "App", Mode::DontCare, path);
  ASSERT_TRUE(SessionState::Current().Company);
  // Request 1 is the host query, 2 the company query.
  QbSim::SetFaultPlan(path, {{2, QbSim::Fault::Kind::Status, 3250, "", 0}});
  auto qb = QBConnection::Create();
  qb->Connect("", "App", Mode::DontCare, path);
  try {
    qb->Company();
    FAIL();
  } catch (const ComponentError& e) {
    EXPECT_EQ(e.Number, err::kNotConnected);
    EXPECT_EQ(e.Source, "QBConnection");
    EXPECT_EQ(e.Description, "QBConnect has not been called, or it failed");
  }
}

// The owner ID has to be registered before connecting, since the connect sends the company query.
// The braces go out unchanged.
TEST_F(QBConnectionTest, OwnerIdGoesIntoTheCompanyQuery) {
  auto path = MakeCompany(Host("US", {"6.0"}));
  auto trace = platform::testing::TestDir() / "owner.trace";
  auto qb = QBConnection::Create();
  qb->RegisterDataExtensionsGUID("{11111111-2222-3333-4444-555555555555}");
  qb->SetDebugLogPath(trace.string());
  qb->Connect("", "App", Mode::DontCare, path);
  qb->SetDebugLogPath("");
  EXPECT_NE(ReadAll(trace).find("<CompanyQueryRq><OwnerID>{11111111-2222-3333-4444-555555555555}"
                                "</OwnerID></CompanyQueryRq>"),
            std::string::npos);
}

TEST_F(QBConnectionTest, VersionOverrideChangesHeadersOnly) {
  auto path = MakeCompany(Host("US", {"6.0"}));
  auto qb = QBConnection::Create();
  qb->Connect("", "App", Mode::DontCare, path);
  qb->qbxmlVersionOverride("2.0");
  // The builder is never given the connection, yet its header must carry the overridden version;
  // what the object reports about the host stays at 6.0.
  auto b = xmlBldr::Create();
  b->CreateTop();
  EXPECT_NE(b->GetXML().ToString().find("QBD 2.0//EN"), std::string::npos);
  EXPECT_FLOAT_EQ(qb->qbXMLVersionNumber(), 6.0f);
  EXPECT_EQ(qb->qbxmlVersion(), "6.0");
}

TEST_F(QBConnectionTest, OpenConnection2ExchangesAuthorisationPreferences) {
  auto path = MakeCompany(Host("US", {"6.0"}));
  auto qb = QBConnection::Create();
  qb->Connect("", "App", Mode::DontCare, path);
  // After a plain Connect no preferences have been exchanged, so this starts as false.
  EXPECT_FALSE(qb->AuthPreferences()->WasAuthPreferencesObeyed());

  qb->AuthPreferences()->PutIsReadOnly(true);
  qb->AuthPreferences()->PutPersonalDataPref(pdpNotNeeded);
  qb->AuthPreferences()->PutAuthFlags(SupportQBPro | SupportQBPremier | SupportQBEnterprise);
  qb->Connect2("", "App", Mode::DontCare, path, qbConnectionType::LocalQBD);
  EXPECT_TRUE(qb->AuthPreferences()->WasAuthPreferencesObeyed());
  EXPECT_TRUE(qb->AuthPreferences()->GetIsReadOnly());
  EXPECT_EQ(qb->AuthPreferences()->GetPersonalDataPref(), pdpNotNeeded);
  // The three flags combined with OR come back whole as 14, so none of them was lost on the way
  // through Connect2.
  EXPECT_EQ(qb->AuthPreferences()->GetAuthFlags(), 14);
}

// The application name becomes part of a registry key and the login ticket is stored beneath it.
// Afterwards the object is still set to use OpenConnection2 with the online connection type.
TEST_F(QBConnectionTest, OnlineConnectRegistersTheApplicationAndKeepsOpenConnection2) {
  auto host = Host("US", {"6.0"});
  host.online = true;
  auto path = MakeCompany(host);
  ::setenv("QBSIM_COMPANY", path.c_str(), 1);
  auto qb = QBConnection::Create();
  qb->ConnectQBOE("APPID", "Kelvaro Sync", Mode::DontCare, "login-ticket");
  EXPECT_TRUE(qb->IsQBOnline());
  EXPECT_TRUE(qb->UseOpenConnection2());
  EXPECT_EQ(qb->ConnectionPreference(), qbConnectionType::RemoteQBOE);
  EXPECT_EQ(qb->CompanyPath(), path);

  namespace reg = platform::registry;
  reg::Value v;
  ASSERT_EQ(reg::GetValue(reg::Root::LocalMachine, "Software\\Intuit\\QBOEQBXMLRP\\Kelvaro Sync",
                          "AppLogin", v),
            reg::status::kSuccess);
  EXPECT_EQ(v.data, "login-ticket");

  // A name that would reach another key is refused before anything is written.
  for (const char* bad : {"..\\Other", "a\\b", "", ".."}) {
    EXPECT_THROW(qb->ConnectQBOE("APPID", bad, Mode::DontCare, "x"), ComponentError) << bad;
  }
  EXPECT_FALSE(reg::KeyExists(reg::Root::LocalMachine, "Software\\Intuit\\Other"));
}

// Neither object is connected: the settings live in the thread's state, so a change through one is
// seen through the other. A new thread starts with its own defaults, where ErrorMode is true.
TEST_F(QBConnectionTest, SettingsAreSharedByTheThreadOnly) {
  auto a = QBConnection::Create();
  auto b = QBConnection::Create();
  EXPECT_TRUE(b->ErrorMode());
  a->SetErrorMode(false);
  a->SetDatabaseMode(voDatabaseModeUpdate);
  EXPECT_FALSE(b->ErrorMode());
  EXPECT_EQ(b->DatabaseMode(), voDatabaseModeUpdate);
  bool otherThread = true;
  std::thread([&] {
    otherThread = QBConnection::Create()->ErrorMode();
    platform::ThreadContext::EndCurrent();
  }).join();
  EXPECT_TRUE(otherThread);
}

// The factory returns a general object, so the cast proves that the registered name makes this
// class.
TEST_F(QBConnectionTest, CreatableByClassName) {
  auto o = platform::ClassFactory::Instance().Create("Pavimo60.QBConnection");
  EXPECT_TRUE(std::dynamic_pointer_cast<QBConnection>(o));
}

TEST_F(QBConnectionTest, TablesAndTheDatabaseConnectionOfTheThread) {
  auto qb = QBConnection::Create();
  // Each property hands out the thread's own table of that number.
  EXPECT_EQ(qb->ObjectTypes(), modQBObjLib::EnumTable(voeObjectType));
  EXPECT_EQ(qb->FieldNames(), modQBObjLib::EnumTable(voeFieldNames));
  EXPECT_EQ(qb->AvailableReports(), modQBObjLib::EnumTable(voeReport));
  // This property returns a more general type than PVEnum, hence the conversion before the
  // pointers can be compared.
  EXPECT_EQ(qb->TxnTypes().As<PVEnum>(), modQBObjLib::EnumTable(voeTxnType));
  auto c = qb->adoConnection();
  ASSERT_TRUE(c);
  // The database connection exists from the first request for it but is not opened, and another
  // object on the same thread gets the same one.
  EXPECT_EQ(c->State(), platform::ado::adStateClosed);
  EXPECT_EQ(QBConnection::Create()->adoConnection(), c);
}

TEST_F(QBConnectionTest, SessionTraceOpenAndClose) {
  auto dir = platform::testing::TestDir();
  auto qb = QBConnection::Create();
  // Closing when none is open writes nothing.
  qb->SetDebugLogPath("");
  // A folder that does not exist leaves no trace open and raises nothing.
  qb->SetDebugLogPath((dir / "missing" / "t.trace").string());
  // The path is recorded only when the trace could be opened, so an empty value here means that no
  // trace is active.
  EXPECT_EQ(SessionState::Current().DebugLogPath, "");
  // Before any connect the header has only the library's version.
  qb->SetDebugLogPath((dir / "t.trace").string());
  qb->SetDebugLogPath("");
  // The whole file is compared byte for byte, including the spaces around the equals sign of
  // MinorVersion and the CR LF line ends.
  EXPECT_EQ(ReadAll(dir / "t.trace"),
            "<PavimoLog CompanyPath=\"\" qbXMLVersion=\"\" ProductName=\"\" MajorVersion=\"\" "
            "MinorVersion = \"\" PavimoVersion=\"" +
                QBConnection::version() + "\">\r\n</PavimoLog>\r\n");
}

}  // namespace
}  // namespace Pavimo60
