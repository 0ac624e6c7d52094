#pragma once
// What the transaction tests share: a document's bodies as the builder
// writes them, text searches over them, and the session values that gate
// what a body holds.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/pvBase.h"
#include "Pavimo60/session/xmlBldr.h"
#include "platform/runtime/Currency.h"

namespace Pavimo60::testing {

// The Add (or Mod) request of a document, as one message would carry it.
inline std::string Body(pvBase& o, bool mod = false) {
  auto b = xmlBldr::Create();
  if (mod) b->InsertModRq(o, 1);
  else b->InsertAddRq(o, 1);
  return b->GetXML().ToString();
}
// The echo of a document in a query response.
inline std::string Echo(pvBase& o) {
  auto b = xmlBldr::Create();
  b->InsertQueryRs(o, 1);
  return b->GetXML().ToString();
}
inline bool Has(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }
inline std::size_t Occurrences(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (auto p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

// Each part after the one before it; the first missing one, or empty.
inline std::string MissingInOrder(const std::string& text, const std::vector<std::string>& parts) {
  std::size_t at = 0;
  for (const auto& p : parts) {
    auto found = text.find(p, at);
    if (found == std::string::npos) return p;
    at = found + p.size();
  }
  return {};
}

// Requests sent straight to the session's QuickBooks, as another program
// would send them; the answer, each of whose requests must have succeeded.
inline std::string SendDirect(const std::string& requests) {
  auto& st = SessionState::Current();
  std::string text = "<?xml version=\"1.0\"?><?qbxml version=\"13.0\"?><QBXML><QBXMLMsgsRq onError=\"stopOnError\">" +
                     requests + "</QBXMLMsgsRq></QBXML>";
  std::string answer = st.RequestProcessor->ProcessRequest(st.SessionTicket, text);
  EXPECT_TRUE(Has(answer, "statusCode=\"0\"")) << answer;
  return answer;
}

// A document of type T read from its Ret element (it ends Clean).
template <class T>
std::shared_ptr<T> Loaded(const char* ret) {
  pugi::xml_document d;
  d.load_string(ret);
  auto doc = T::Create();
  doc->LoadFromDom(d.document_element());
  return doc;
}

// The session values a body depends on, set without a connection.
struct Session {
  platform::Currency version;
  bool nonUS = false, uk = false;
  std::string country = "US";
};
inline void Use(const Session& s) {
  auto& st = SessionState::Current();
  st.SessionQBXMLVersionNumber = s.version;
  st.IsNonUSEdition = s.nonUS;
  st.IsUKEdition = s.uk;
  st.IsAustralianEdition = false;
  st.Country = s.country;
}

}  // namespace Pavimo60::testing
