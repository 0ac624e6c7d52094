/*
 * Lets a test drive the simulator as a client program would. NewCompany creates a file in the test
 * directory, a Client opens a session on its path, Send wraps a request body in the envelope, and
 * Response parses the text that comes back. Added joins sending, checking and reading the new id
 * into one step.
 */
#pragma once
// Shared pieces of the simulator's tests: a client of the request processor
// made through the class factory, and small readers of the answers.
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <memory>
#include <string>

#include "platform/qbxmlrp/RequestProcessor.h"
#include "qbsim/QbSim.h"
#include "platform/runtime/ClassFactory.h"
#include "platform/testing/TestEnv.h"
#include "platform/xml/Xml.h"

namespace QbSimTest {

using platform::qbxmlrp::FileOpenMode;
using platform::qbxmlrp::RequestProcessor;

inline std::string Header(const std::string& version = "13.0") {
  return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><!DOCTYPE QBXML PUBLIC '-//INTUIT//DTD QBXML QBD " +
         version + "//EN' >";
}
// A request in the envelope the system writes.
inline std::string Envelope(const std::string& body, const std::string& onError = "continueOnError",
                            const std::string& version = "13.0") {
  return Header(version) + "<QBXML><QBXMLMsgsRq onError = \"" + onError + "\">" + body +
         "</QBXMLMsgsRq></QBXML>";
}

// Holds one session for as long as the object lives. The connection is opened first, and the
// ticket BeginSession returns goes with each request until the destructor ends the session.
struct Client {
  std::shared_ptr<RequestProcessor> rp;
  std::string ticket;
  explicit Client(const std::string& path, const std::string& cls = "QBXMLRP2.RequestProcessor") {
    rp = platform::ClassFactory::Instance().CreateAs<RequestProcessor>(cls);
    rp->OpenConnection("", "QbSim tests");
    ticket = rp->BeginSession(path, FileOpenMode::DontCare);
  }
  ~Client() {
    // An exception leaving a destructor ends the program, so errors on closing are swallowed and
    // the test's own result stands.
    try {
      rp->EndSession(ticket);
      rp->CloseConnection();
    } catch (...) {
    }
  }
  std::string Send(const std::string& body, const std::string& onError = "continueOnError") {
    return rp->ProcessRequest(ticket, Envelope(body, onError));
  }
};

// The parsed response and its message set.
struct Response {
  // Owns the nodes: msgs and what Rs returns are handles into it, usable only while this Response
  // lives.
  pugi::xml_document doc;
  pugi::xml_node msgs;
  explicit Response(const std::string& text) {
    auto r = platform::xml::Parse(doc, text);
    EXPECT_TRUE(r.ok) << text;
    msgs = platform::xml::Child(doc.document_element(), "QBXMLMsgsRs");
  }
  pugi::xml_node Rs(size_t i = 0) {
    auto all = platform::xml::ChildElements(msgs);
    return i < all.size() ? all[i] : pugi::xml_node();
  }
  // An absent answer or attribute gives -999; as_int's own default is 0, which would read as
  // success.
  int Status(size_t i = 0) { return Rs(i).attribute("statusCode").as_int(-999); }
  std::vector<std::string> Values(const char* field, size_t i = 0) {
    std::vector<std::string> out;
    for (auto r : platform::xml::ChildElements(Rs(i))) out.push_back(platform::xml::ChildText(r, field));
    return out;
  }
};

// Sends one add, which must succeed; the new record's ListID or TxnID.
inline std::string Added(Client& c, const std::string& rq) {
  Response r(c.Send(rq));
  EXPECT_EQ(r.Status(), 0) << rq << "\n" << r.Rs().attribute("statusMessage").value();
  auto ret = r.Rs().first_child();
  std::string id = platform::xml::ChildText(ret, "ListID");
  return id.empty() ? platform::xml::ChildText(ret, "TxnID") : id;
}

inline std::string NewCompany(const std::string& name = "company.qbw", QbSim::HostInfo host = {}) {
  auto path = (platform::testing::TestDir() / name).string();
  QbSim::CreateCompany(path, host);
  return path;
}

inline std::string Fixture(const std::string& name) {
  auto p = platform::testing::FixturesDir() / name;
  FILE* f = fopen(p.c_str(), "rb");
  EXPECT_TRUE(f) << p;
  std::string s;
  // EXPECT_TRUE records a failure but goes on, so a null file has to be stopped here.
  if (!f) return s;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
  fclose(f);
  return s;
}

}  // namespace QbSimTest
