#pragma once
// xmlBldr: composes one qbXML request at a time from text fragments, sends it
// through the calling thread's QuickBooks session and gives back the response
// document with its status.
//
// A builder holds no connection of its own: every write and send reads the
// session state of the thread it runs on. Requests are one line of text; the
// fragments are joined once, when the whole text is needed.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Currency.h"
#include "platform/runtime/OleDate.h"
#include "platform/runtime/Variant.h"

namespace Pavimo60 {

class pvBase;

// A response (or request file) document. Shared, since collections, the
// writer and their callers all walk the same response.
using XmlDocument = pugi::xml_document;
using XmlDocumentPtr = std::shared_ptr<pugi::xml_document>;

// The status stored when a response does not parse or carries no status: a
// reply that cannot be read must never pass for success.
constexpr platform::ErrNum kErrResponseUnreadable = platform::HResult(0x80040405u);

// Walks a qbXML response to its first response aggregate (QBXML, its message
// set, the first response in it), skipping declarations, comments and
// whitespace. An empty node when the document has no such shape.
pugi::xml_node FirstResponseElement(const pugi::xml_document& doc);
// As FirstResponseElement, but raises 91 (missing object) when a level is
// absent, as walking an absent node does.
pugi::xml_node RequireFirstResponseElement(const pugi::xml_document& doc);

// A qbXML version number (6.0, 13.0) as the fixed-point value the version
// gates compare.
inline platform::Currency QbVersion(std::int64_t major, std::int64_t minorTenths = 0) {
  return platform::Currency::FromRaw(major * 10000 + minorTenths * 1000);
}

class xmlBldr : public virtual platform::Object {
 public:
  static std::shared_ptr<xmlBldr> Create();
  xmlBldr();

  // Fragment buffer.
  std::string InsertRawXML(std::string_view xml);
  platform::Variant GetXML();
  void Clear();
  std::size_t FragmentCount() const { return fragments_.size(); }

  // Headers.
  void CreateTop();
  void CreateRptTop();

  // Element writers. Tag names must be XML names; values are escaped.
  void CreateElement(std::string_view tag, std::string_view value,
                     platform::Currency minVersion = {});
  void CreateElement2(std::string_view tag, std::string_view value, bool forceNull,
                      platform::Currency minVersion);
  void CreateDateElement(std::string_view tag, platform::OleDate d, platform::Currency minVersion);
  void CreateBlankTag(std::string_view tag);
  void EnterValueOnly(std::string_view value);

  // Aggregate writers.
  void OpenAggregate(std::string_view tag, std::string_view attrib, std::string_view value);
  void OpenAggregateOnly(std::string_view tag, std::string_view metaData = {},
                         std::string_view iterator = {}, std::string_view iteratorId = {});
  // An empty tag closes the most recently opened aggregate (one name, not a
  // stack); the name closed is written back into `tag`.
  void EndAggregate(std::string& tag);
  void EndAggregate(std::string_view tag = {});
  const std::string& LastAggregate() const { return lastAggregate_; }

  // Envelopes and request files.
  void NewClear();
  void NewClearSubscriptions();
  void IOClear();
  std::int32_t SaveToFile(const std::string& path);
  XmlDocumentPtr ReadXml(const std::string& path);

  // Object blocks, keyed by the object type's collection key.
  void InsertAddRq(pvBase& o, std::int32_t requestId);
  void InsertModRq(pvBase& o, std::int32_t requestId);
  void InsertQueryRs(pvBase& o, std::int32_t requestId);

  // One-shot requests.
  std::string XMLInsertBegin(std::string_view queryType, std::string_view insertCmd);
  XmlDocumentPtr XMLInsertFinish(std::string_view queryType, std::string_view insertCmd);
  XmlDocumentPtr QueryFullTableExecute(std::string_view queryName, std::int32_t maxRows);
  XmlDocumentPtr QuerySingleExecute(std::string_view queryType, std::string_view value,
                                    std::string_view identifier, std::int32_t maxRows,
                                    std::int32_t objType, std::string_view filterType = {},
                                    bool includeDataExtensions = false);
  std::string XMLQuerySingleExecute(std::string_view queryType, std::string_view value,
                                    std::string_view identifier, std::int32_t maxRows,
                                    std::int32_t objType, std::string_view filterType = {},
                                    bool includeDataExtensions = false);

  // Filters.
  platform::Variant InsertAccountFilter(const std::vector<std::string>& accounts, bool withChildren);
  platform::Variant InsertEntityFilter(const std::vector<std::string>& entities, bool withChildren);
  std::int32_t InsertDateFilter(std::string_view filterType, platform::OleDate fromDate = {},
                                platform::OleDate toDate = {}, std::int32_t dateMacro = 0);
  void AddDataExtTag(bool add, std::int32_t objectType);

  // Sending.
  // `textsInElements`: the answer keeps a text in its element (see
  // platform::xml::ParseOwned), for a caller whose readers read it so.
  XmlDocumentPtr SendToQB(bool textsInElements = false);
  XmlDocumentPtr NewSendRequest(bool textsInElements = false);
  XmlDocumentPtr NewSendSubscriptionRequest();
  std::string XMLSendToQB();

  // Status of the last send (0 for success; a QuickBooks status code or an
  // error number otherwise).
  std::int32_t ErrNumber() const;
  std::string ErrMsg() const { return errMessage_; }

  const std::string& TracePath() const { return tracePath_; }
  void SetTracePath(std::string path) { tracePath_ = std::move(path); }

  // The request as last joined.
  const std::string& RequestText() const { return requestText_; }

 private:
  void AppendFragment(std::string text);
  void JoinFragments();
  void WriteTrace(std::string_view text);
  void WriteEnvelopeStart();
  void WriteSingleQuery(std::string_view queryType, std::string_view value,
                        std::string_view identifier, std::int32_t maxRows, std::int32_t objType,
                        std::string_view filterType, bool includeDataExtensions);
  void InsertNameFilter(std::string_view aggregate, const std::vector<std::string>& names,
                        bool withChildren);
  void InsertBlock(pvBase& o, std::int32_t requestId, std::string_view outer,
                   std::string_view inner, int writer);
  bool HasAppFieldsForType(std::int32_t objectType);
  std::string Exchange(bool allowSubscription);
  void StoreFailure(const platform::ComponentError& e);
  void ReadStatus(const pugi::xml_document& doc, bool parsed, const std::string& parseError);

  std::string tracePath_;
  std::string requestText_;
  std::string errNumberText_;
  std::string errMessage_;
  std::vector<std::string> fragments_;
  std::string lastAggregate_;
};

}  // namespace Pavimo60
