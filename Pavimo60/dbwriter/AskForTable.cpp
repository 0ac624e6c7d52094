// The writer's own questions to QuickBooks: the deletions aside, what befell
// a table's records without a change of their own (the values QuickBooks
// keeps, a change of type), asked by the table's refresh.
#include "Pavimo60/dbwriter/WriterState.h"
#include "Pavimo60/dbwriter/modAccess.h"
#include "Pavimo60/session/QbxmlRules.h"
#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/xmlBldr.h"
#include "platform/runtime/Text.h"

namespace Pavimo60::modAccess::detail {

void IncludeOnly(xmlBldr& b, std::span<const std::string> elements) {
  const auto& session = SessionState::Current();
  // QuickBooks refuses a request naming an element its version lacks whole.
  if (session.IsQBOnline || session.SessionQBXMLVersionNumber < QbVersion(4)) return;
  for (const auto& e : elements) b.CreateElement("IncludeRetElement", e);
}

pugi::xml_node AskForTable(xmlBldr& b, std::shared_ptr<pugi::xml_document>& doc, const std::string& table,
                             const std::string& failure, const char* routine, bool (*taken)(pugi::xml_node)) {
  auto refused = [&](const std::string& why) {
    std::string text = failure + " (" + why + "); the table was left as it was.";
    LogErrorLine(kErrQuickBooksStatus, text, routine, table, "", "", "");
    platform::Raise(kErrQuickBooksStatus, "Pavimo:ModAccess", text);
  };
  doc = b.NewSendRequest();
  auto response = doc ? FirstResponseElement(*doc) : pugi::xml_node();
  if (!response) refused(b.ErrMsg().empty() ? "QuickBooks' answer did not read" : b.ErrMsg());
  const auto status = response.attribute("statusCode").as_llong(-1);
  if (!StatusSucceeded(status) && !(taken && taken(response)))
    refused("QuickBooks answered " + platform::IntToText(std::int64_t(status)) + " (" +
            response.attribute("statusMessage").value() + ")");
  return response;
}

}  // namespace Pavimo60::modAccess::detail
