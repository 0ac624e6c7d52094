#pragma once
// A connected session on a fresh simulated company file, for the tests of the
// list engine and the company.
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "Pavimo60/session/QBConnection.h"
#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/pvErrors.h"
#include "qbsim/QbSim.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Currency.h"
#include "platform/runtime/OleDate.h"
#include "platform/runtime/Variant.h"
#include "platform/testing/TestEnv.h"
#include "platform/xml/Xml.h"

namespace Pavimo60::testing {

// The runtime's value types, named here once: a test's
// `using namespace testing;` brings them with the helpers.
using platform::ComponentError;
using platform::Currency;
using platform::OleDate;
using platform::Variant;

// The records of one response, wrapped as QuickBooks answers them.
inline std::string Response(const std::string& rsName, const std::string& records) {
  return "<?xml version=\"1.0\"?><QBXML><QBXMLMsgsRs><" + rsName +
         " requestID=\"1\" statusCode=\"0\" statusSeverity=\"Info\" statusMessage=\"Status OK\">" +
         records + "</" + rsName + "></QBXMLMsgsRs></QBXML>";
}

// An active account of the top level, as QuickBooks holds it.
inline std::string AccountRet(const char* id, const char* name, const char* type) {
  return std::string("<AccountRet><ListID>") + id + "</ListID><EditSequence>1</EditSequence><Name>" + name +
         "</Name><FullName>" + name + "</FullName><IsActive>true</IsActive><Sublevel>0</Sublevel><AccountType>" +
         type + "</AccountType></AccountRet>";
}

// The number `call` raises, 0 when it raises none.
inline ErrNum Raised(const std::function<void()>& call) {
  try {
    call();
  } catch (const platform::ComponentError& e) {
    return e.Number;
  }
  return 0;
}
// What `call` raised, its source and description with it; number 0 when
// it raised none.
inline ComponentError Thrown(const std::function<void()>& call) {
  try {
    call();
  } catch (const ComponentError& e) {
    return e;
  }
  return ComponentError{0, "", ""};
}
// The number and the field of the first error a Validate or a commit filed;
// 0 and "?" when there is none.
inline ErrNum FirstError(pvErrors& e) { return e.Count() ? e.Item(std::size_t(1))->Number() : 0; }
inline std::string FirstField(pvErrors& e) { return e.Count() ? e.Item(std::size_t(1))->Field() : "?"; }

// The requests `step` sent through the session, as its debug log holds them.
inline std::string SentBy(QBConnection& qb, const std::function<void()>& step) {
  static int traces = 0;
  auto trace = platform::testing::TestDir() / ("sent" + std::to_string(++traces) + ".log");
  qb.SetDebugLogPath(trace.string());
  step();
  qb.SetDebugLogPath("");
  std::ifstream in(trace);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// What a test on a company file of its own has: the file and the
// connection, records put into the file, a request made to fail, and the
// requests a step sent.
class CompanyFileTest : public ::testing::Test {
 protected:
  void Import(const std::string& rsName, const std::string& records) {
    QbSim::ImportResponse(path_, Response(rsName, records));
  }
  // The next request sent fails as a transport error: a test that expects
  // nothing to be sent would see it raise.
  void FailNextRequest() {
    QbSim::Fault f;
    f.kind = QbSim::Fault::Kind::Transport;
    QbSim::SetFaultPlan(path_, {f});
  }
  void StatusAtNextRequest(int code, std::string message = {}) {
    QbSim::Fault f;
    f.kind = QbSim::Fault::Kind::Status;
    f.statusCode = code;
    f.statusMessage = std::move(message);
    QbSim::SetFaultPlan(path_, {f});
  }
  // The requests (and answers) sent while `step` runs, as the trace keeps them.
  std::string Sent(const std::function<void()>& step) { return SentBy(*qb_, step); }
  // Connects to the file; the session's company is then `company_`.
  void Connect() {
    qb_ = QBConnection::Create();
    qb_->Connect("", "Kelvaro Test", qbEnumFileOpenMode::DontCare, path_);
    company_ = SessionState::Current().Company;
  }

  std::string path_;
  std::shared_ptr<QBConnection> qb_;
  std::shared_ptr<Company> company_;
};

class SessionTest : public CompanyFileTest {
 protected:
  void SetUp() override {
    // Opening a named file waits on the clock; a fixed one passes at once.
    platform::Clock::Set(std::chrono::system_clock::from_time_t(1700000000));
    path_ = (platform::testing::TestDir() / "company.qbw").string();
    QbSim::HostInfo host;
    host.supportedVersions = {"2.0", "6.0", "13.0"};
    QbSim::CreateCompany(path_, host, "Kelvaro Test Co");
    ::setenv("QBSIM_COMPANY", path_.c_str(), 1);
  }
};

// A small generated company with every feature (sales orders, units of
// measure, sites, currencies), connected.
class GeneratedCompanyTest : public CompanyFileTest {
 protected:
  void SetUp() override {
    platform::Clock::Set(std::chrono::system_clock::from_time_t(1700000000));
    path_ = (platform::testing::TestDir() / "company.qbw").string();
    QbSim::HostInfo host;
    host.productName = QbSim::kFullFeaturedProduct;
    host.country = Country();
    QbSim::GenerateOptions o;
    o.scale = Scale();
    QbSim::Generate(path_, host, o);
    Connect();
  }
  void TearDown() override { qb_->CloseConnection(); }
  // About the number of transactions generated; 40 writes every kind twice.
  virtual int Scale() const { return 10; }
  // The edition the company file is made for.
  virtual std::string Country() const { return "US"; }
  // A child's text of the record of that name, as the company file holds it.
  std::string Stored(const std::string& type, const std::string& name, const std::string& child) {
    pugi::xml_document d;
    platform::xml::Parse(d, QbSim::Dump(path_, type));
    for (auto r : d.document_element().first_child().first_child().children())
      if (platform::xml::ChildText(r, "Name") == name) return platform::xml::ChildText(r, child);
    return {};
  }
};

}  // namespace Pavimo60::testing
