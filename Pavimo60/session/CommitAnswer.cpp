/*
 * Turns one answer element of a commit batch into a plain record, and files a refusal both with
 * the collection and with the member concerned.
 */
#include "Pavimo60/session/CommitAnswer.h"

#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/pvErrors.h"
#include "platform/runtime/Text.h"
#include "platform/xml/Xml.h"

namespace Pavimo60 {

CommitAnswer ReadCommitAnswer(pugi::xml_node rs, std::size_t memberCount) {
  CommitAnswer a;
  a.node = rs;
  a.requestID = platform::xml::Attr(rs, "requestID");
  a.status = platform::ParseInt(platform::Trim(platform::xml::Attr(rs, "statusCode")));
  a.message = platform::xml::Attr(rs, "statusMessage");
  std::string_view lead = msg::kQuickBooksErrorPrefix;
  // Anything before the lead goes too; a message without it stays whole.
  if (auto at = a.message.find(lead); at != std::string::npos) a.message = a.message.substr(at + lead.size());
  auto position = platform::ParseInt(platform::Trim(a.requestID));
  // With two members, "2" gives position 2, while "0", "3" or unreadable text leaves 0.
  if (position && *position >= 1 && *position <= std::int64_t(memberCount)) a.position = std::size_t(*position);
  if (auto children = platform::xml::ChildElements(rs); !children.empty()) a.ret = children.front();
  return a;
}

void ReportRefusedMember(const CommitAnswer& answer, pvErrors& collectionErrors, const std::string& memberKey,
                         pvErrors& memberErrors, std::string_view refusedField) {
  collectionErrors.Add(err::kCommitFailed, memberKey, msg::kCommitFailed);
  // Status 3100 is filed under Name, whatever refusedField says; other refusals, even one without
  // a readable status, carry QuickBooks' own message.
  if (answer.status && *answer.status == 3100)
    memberErrors.Add(err::kNameExists, "Name", msg::kNameExists);
  else
    memberErrors.Add(err::kQuickBooksRefused, std::string(refusedField), answer.message);
}

}  // namespace Pavimo60
