/*
 * Builds qbXML request text as a list of fragments, sends it through the session's request
 * processor and keeps the status of the answer. Writers append in call order and check names, not
 * nesting, so callers must open and close blocks in pairs: an envelope method first, then the
 * content, then the send method that closes that envelope. A send joins the fragments into the
 * request text, traces and exchanges it, and for most routes parses the answer and reads its
 * status. Version, online flag, ticket and processor come from the shared SessionState at the
 * moment of use. Request files use the same writers with another root element.
 */
#include "Pavimo60/session/xmlBldr.h"

#include <filesystem>
#include <fstream>

#include "Pavimo60/session/XmlEscape.h"
#include "Pavimo60/enums/LibraryStartup.h"
#include "Pavimo60/session/ModConvertDtypes.h"
#include "Pavimo60/session/QbxmlRules.h"
#include "Pavimo60/session/RequestTrace.h"
#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/pvBase.h"
#include "Pavimo60/session/xmlBldrServices.h"
#include "platform/qbxmlrp/RequestProcessor.h"
#include "platform/runtime/Text.h"
#include "platform/xml/Xml.h"

namespace Pavimo60 {

using platform::ComponentError;
using platform::Currency;
using platform::ErrNum;
using platform::IntToText;
using platform::OleDate;
using ModConvertDtypes::DateToQBDate;
using ModConvertDtypes::DateToQBDateTime;

namespace {

// Put as Source on errors raised here and on those Exchange passes on, so callers see one
// component whatever failed beneath it.
constexpr const char* kSource = "XMLBldr";

// Tag, attribute and filter names go into the request unescaped, so they must
// be names: a text from outside (a filter name, an identifier) must not be
// able to close an element or open another one.
void RequireName(std::string_view name) {
  if (!platform::xml::IsXmlName(name))
    platform::Raise(platform::vb::kInvalidProcedureCall, kSource,
                    "Not a valid XML name: \"" + std::string(name) + "\"");
}

// Skips text, comments and other nodes that may stand before the first element.
pugi::xml_node FirstElementChild(pugi::xml_node n) {
  for (auto c = n.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element) return c;
  return {};
}

// The element right inside <QBXML> of a request text, found by scanning the
// prolog (declaration, DOCTYPE, comments, processing instructions). Empty
// when the text has no QBXML root.
std::string_view MessageSetName(std::string_view t) {
  // The scan position, shared by the three helpers below. It never goes beyond t.size(), which
  // matters because compare throws when its start lies past the end.
  std::size_t i = 0;
  auto skipSpace = [&] {
    while (i < t.size() && platform::IsAsciiSpace(t[i])) ++i;
  };
  auto skipMarkup = [&]() -> bool {  // skips one <? ?>, <!-- -->, <! > item
    if (t.compare(i, 2, "<?") == 0) {
      auto e = t.find("?>", i + 2);
      if (e == std::string_view::npos) return false;
      i = e + 2;
      return true;
    }
    // Has to be tested before the plain "<!" case: a comment may contain '>', and the shorter rule
    // would stop there.
    if (t.compare(i, 4, "<!--") == 0) {
      auto e = t.find("-->", i + 4);
      if (e == std::string_view::npos) return false;
      i = e + 3;
      return true;
    }
    // Ends at the first '>', which fits the DOCTYPE lines that CreateTop writes.
    if (t.compare(i, 2, "<!") == 0) {
      auto e = t.find('>', i + 2);
      if (e == std::string_view::npos) return false;
      i = e + 1;
      return true;
    }
    // False means that no markup item starts here or that one is not closed. In the second case
    // readName then yields something like "?xml", which is not QBXML, and the result is empty.
    return false;
  };
  // Leaves i on the character that ended the name. For "<QBXML>" it returns "QBXML" with i on the
  // '>'.
  auto readName = [&]() -> std::string_view {
    if (i >= t.size() || t[i] != '<') return {};
    std::size_t s = ++i;
    while (i < t.size() && !platform::IsAsciiSpace(t[i]) && t[i] != '>' && t[i] != '/') ++i;
    return t.substr(s, i - s);
  };
  for (;;) {
    skipSpace();
    if (!skipMarkup()) break;
  }
  if (readName() != "QBXML") return {};
  // Steps over any attributes of the root, from the end of its name to the end of its tag.
  auto close = t.find('>', i);
  if (close == std::string_view::npos) return {};
  i = close + 1;
  for (;;) {
    skipSpace();
    if (!skipMarkup()) break;
  }
  return readName();
}

// Own request files hold the Windows-1252 upper half as numeric references
// (&#128; for the euro sign); an XML parser reads those as C1 controls, so they
// are turned back into their characters before loading.
std::string DecodeCp1252References(std::string_view t) {
  std::string out;
  // Enough for the whole result: a replaced reference has six characters and becomes at most three
  // bytes, so the text can only shrink.
  out.reserve(t.size());
  std::size_t i = 0;
  while (i < t.size()) {
    // Matches exactly three digits, as in "&#128;". The length test comes first so that t[i + 5]
    // is inside the text.
    if (i + 6 <= t.size() && t.compare(i, 2, "&#") == 0 && t[i + 5] == ';' && platform::IsAsciiDigit(t[i + 2]) && platform::IsAsciiDigit(t[i + 3]) &&
        platform::IsAsciiDigit(t[i + 4])) {
      int n = (t[i + 2] - '0') * 100 + (t[i + 3] - '0') * 10 + (t[i + 4] - '0');
      // From 160 to 255 Windows-1252 and Unicode agree, so the parser reads those references
      // correctly, and larger numbers such as 937 are Unicode already. Only 128 to 159 differ: 128
      // becomes the euro sign, U+20AC.
      if (n >= 128 && n <= 159) {
        platform::Utf8Append(out, platform::Cp1252CodePoint(static_cast<unsigned char>(n)));
        i += 6;
        continue;
      }
    }
    out.push_back(t[i++]);
  }
  return out;
}

}  // namespace

// Goes down from the root to the message set and to the first element in it. An empty node comes
// back if any level is missing, so it can be called on the empty document of an unreadable answer.
pugi::xml_node FirstResponseElement(const pugi::xml_document& doc) {
  auto root = doc.document_element();
  if (!root) return {};
  auto msgs = FirstElementChild(root);
  if (!msgs) return {};
  return FirstElementChild(msgs);
}

// For callers that cannot go on without an element: the empty node becomes an error here.
pugi::xml_node RequireFirstResponseElement(const pugi::xml_document& doc) {
  auto n = FirstResponseElement(doc);
  if (!n) platform::vb::RaiseVb(platform::vb::kObjectVariableNotSet);
  return n;
}

std::shared_ptr<xmlBldr> xmlBldr::Create() {
  // The library must be started before the first builder exists, so builders should be made
  // through Create.
  EnsureLibraryStarted();
  return std::make_shared<xmlBldr>();
}

// Room for a typical small request; the list grows beyond 16 when needed.
xmlBldr::xmlBldr() { fragments_.reserve(16); }

// ---------------------------------------------------------------- fragments

void xmlBldr::AppendFragment(std::string text) { fragments_.push_back(std::move(text)); }

// The text goes in as it is, with no escaping and no check, so the caller must pass well-formed
// XML. The returned string is always empty.
std::string xmlBldr::InsertRawXML(std::string_view xml) {
  AppendFragment(std::string(xml));
  return {};
}

// Adds up the sizes first so that the joined text needs one allocation. The fragments stay, so
// joining again gives the same text, and requestText_ keeps the last joined version even after
// Clear.
void xmlBldr::JoinFragments() {
  std::size_t total = 0;
  for (auto& f : fragments_) total += f.size();
  std::string out;
  out.reserve(total);
  for (auto& f : fragments_) out += f;
  requestText_ = std::move(out);
}

// Looking at the text also replaces what RequestText returns, since both use requestText_.
platform::Variant xmlBldr::GetXML() {
  JoinFragments();
  return platform::Variant(requestText_);
}

// Empties the fragments alone. The joined text, the last aggregate name, the trace path and the
// stored status remain.
void xmlBldr::Clear() { fragments_.clear(); }

// ---------------------------------------------------------------- headers

void xmlBldr::CreateTop() {
  Clear();
  auto& s = SessionState::Current();
  // Tested before the online flag, so an online session at version 1.0 still gets a header.
  if (s.SessionQBXMLVersion.empty() || s.SessionQBXMLVersion == "1.0") {
    AppendFragment(
        "<?xml version=\"1.0\" ?><!DOCTYPE QBXML PUBLIC '-//INTUIT//DTD QBXML QBD 1.0//EN' >");
  } else if (s.IsQBOnline) {
    // The online edition takes the root element alone.
  } else {
    // The version text is inserted unchanged, so "CA3.0" gives "QBD CA3.0//EN".
    AppendFragment("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><!DOCTYPE QBXML PUBLIC "
                   "'-//INTUIT//DTD QBXML QBD " +
                   s.SessionQBXMLVersion + "//EN' >");
  }
}

void xmlBldr::CreateRptTop() { AppendFragment("<?xml version=\"1.0\" ?>"); }

// ---------------------------------------------------------------- elements

static bool VersionPasses(Currency minVersion) {
  // Equality passes: a minimum of 6 is met by a session at 6. Before any session the number is 0,
  // and an element with a minimum above 0 is left out.
  return SessionState::Current().SessionQBXMLVersionNumber.Raw() >= minVersion.Raw();
}

void xmlBldr::CreateElement(std::string_view tag, std::string_view value, Currency minVersion) {
  // Checked before the version gate, so a bad name is refused on every session and not just on
  // those new enough to write the element.
  RequireName(tag);
  if (!VersionPasses(minVersion)) return;
  std::string f;
  auto escaped = EscapeXml(value);
  // The 5 stands for the characters "<", ">", "</" and ">". For Memo without a value that is 8 + 0
  // + 5 = 13, the length of "<Memo></Memo>".
  f.reserve(tag.size() * 2 + escaped.size() + 5);
  f += '<';
  f += tag;
  f += '>';
  f += escaped;
  f += "</";
  f += tag;
  f += '>';
  AppendFragment(std::move(f));
}

void xmlBldr::CreateElement2(std::string_view tag, std::string_view value, bool forceNull,
                             Currency minVersion) {
  if (value.empty() && !forceNull) {
    // The name is checked even when nothing is written, so a wrong tag shows up whatever the value
    // is.
    RequireName(tag);
    return;
  }
  CreateElement(tag, value, minVersion);
}

void xmlBldr::CreateDateElement(std::string_view tag, OleDate d, Currency minVersion) {
  RequireName(tag);
  if (d.IsNone()) return;
  // The missing date was dealt with above, so the value is forced through and the version gate
  // alone decides.
  CreateElement2(tag, DateToQBDate(d), true, minVersion);
}

void xmlBldr::CreateBlankTag(std::string_view tag) {
  RequireName(tag);
  AppendFragment(platform::Concat({"<", tag, "/>"}));
}

// Writes the value without a tag, so the caller has to have opened the element around it.
void xmlBldr::EnterValueOnly(std::string_view value) { AppendFragment(EscapeXml(value)); }

// ---------------------------------------------------------------- aggregates

void xmlBldr::OpenAggregate(std::string_view tag, std::string_view attrib, std::string_view value) {
  RequireName(tag);
  RequireName(attrib);
  AppendFragment(platform::Concat({"<", tag, " ", attrib, " = \"", EscapeXml(value), "\">"}));
  // Remembered only after the name has passed and the fragment is in, so a refused call leaves the
  // earlier name in place.
  lastAggregate_ = std::string(tag);
}

void xmlBldr::OpenAggregateOnly(std::string_view tag, std::string_view metaData,
                                std::string_view iterator, std::string_view iteratorId) {
  RequireName(tag);
  std::string f = platform::Concat({"<", tag});
  // The iterator arguments count only when metaData is given. Then the iterator attribute is
  // written even if it is empty, while iteratorID appears only when it has a value.
  if (!metaData.empty()) {
    // The iterator ID comes from a response: escaped like every other value.
    f += " metaData=\"" + EscapeXml(metaData) + "\" iterator=\"" + EscapeXml(iterator) + "\"";
    if (!iteratorId.empty()) f += " iteratorID=\"" + EscapeXml(iteratorId) + "\"";
    f += " ";
  }
  f += ">";
  AppendFragment(std::move(f));
  lastAggregate_ = std::string(tag);
}

void xmlBldr::EndAggregate(std::string& tag) {
  // The caller's variable receives the remembered name. That name is not taken away afterwards, so
  // a second unnamed end would write it again. If nothing was ever opened the name is empty, and
  // the check below refuses it.
  if (tag.empty()) tag = lastAggregate_;
  RequireName(tag);
  AppendFragment("</" + tag + ">");
}

void xmlBldr::EndAggregate(std::string_view tag) {
  // A view cannot be written to, so the name is copied and the filled-in value is dropped.
  std::string t(tag);
  EndAggregate(t);
}

// ---------------------------------------------------------------- envelopes

void xmlBldr::WriteEnvelopeStart() {
  // CreateTop also empties the buffer, so the one-shot requests below may start here without a
  // Clear of their own.
  CreateTop();
  OpenAggregateOnly("QBXML");
  OpenAggregate("QBXMLMsgsRq", "onError", "continueOnError");
}

void xmlBldr::NewClear() {
  Clear();
  WriteEnvelopeStart();
}

// The name of this message set is what later makes Exchange choose the subscription call.
// NewSendSubscriptionRequest closes these two elements.
void xmlBldr::NewClearSubscriptions() {
  Clear();
  CreateTop();
  OpenAggregateOnly("QBXML");
  OpenAggregateOnly("QBXMLSubscriptionMsgsRq");
}

// A request file has its own root and neither a declaration nor a DOCTYPE. SaveToFile writes the
// matching ends.
void xmlBldr::IOClear() {
  Clear();
  OpenAggregateOnly("Pavimo");
  OpenAggregate("QBXMLMsgsRq", "onError", "continueOnError");
}

std::int32_t xmlBldr::SaveToFile(const std::string& path) {
  // Closes what IOClear opened. The fragments are not cleared, so another file has to begin with a
  // new IOClear, or these ends would be in the text twice.
  EndAggregate("QBXMLMsgsRq");
  EndAggregate("Pavimo");
  JoinFragments();
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  if (!f) platform::vb::RaiseVb(platform::vb::kPathNotFound, kSource);
  // The file is single-byte text, not the UTF-8 held in memory. ReadXml undoes this conversion.
  auto bytes = SingleByteFileText(requestText_);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  f.write("\r\n", 2);
  f.close();
  // Written data may still sit in the stream's buffer, so the state is checked after close, when a
  // full disk or a similar failure has shown itself.
  if (!f) platform::vb::RaiseVb(platform::vb::kPathFileAccessError, kSource);
  return 0;
}

XmlDocumentPtr xmlBldr::ReadXml(const std::string& path) {
  auto doc = std::make_shared<XmlDocument>();
  std::error_code ec;
  // The form with an error code does not throw. A missing file, a folder or an unreadable path all
  // lead to the empty document.
  if (!std::filesystem::is_regular_file(path, ec)) return doc;
  std::ifstream f(path, std::ios::binary);
  if (!f) return doc;
  std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  // The bytes become UTF-8 first, because the decoding step appends UTF-8 characters to the text
  // it copies.
  auto text = DecodeCp1252References(platform::Cp1252ToUtf8(bytes));
  // The parser may leave the part it had read so far, so reset makes a broken file look the same
  // as a missing one.
  if (!platform::xml::Parse(*doc, text).ok) doc->reset();
  return doc;
}

// ---------------------------------------------------------------- object blocks

void xmlBldr::InsertBlock(pvBase& o, std::int32_t requestId, std::string_view outer,
                          std::string_view inner, int writer) {
  // The names come from the object type: the key "Customer" gives CustomerAddRq outside and
  // CustomerAdd inside.
  std::string key = ObjectTypeKey(o.ObjectType());
  std::string outerName = key + std::string(outer);
  std::string innerName = key + std::string(inner);
  OpenAggregate(outerName, "requestID", IntToText(requestId));
  OpenAggregateOnly(innerName);
  if (writer == 0) o.XMLInsert(*this);
  else if (writer == 1) o.XMLModify(*this);
  else o.XMLQueryRs(*this);
  // Closed by name, because the object's writer may have opened aggregates of its own and changed
  // the remembered one.
  EndAggregate(innerName);
  EndAggregate(outerName);
}

void xmlBldr::InsertAddRq(pvBase& o, std::int32_t requestId) {
  InsertBlock(o, requestId, "AddRq", "Add", 0);
}
void xmlBldr::InsertModRq(pvBase& o, std::int32_t requestId) {
  InsertBlock(o, requestId, "ModRq", "Mod", 1);
}
void xmlBldr::InsertQueryRs(pvBase& o, std::int32_t requestId) {
  InsertBlock(o, requestId, "QueryRs", "Ret", 2);
}

// ---------------------------------------------------------------- one-shot requests

std::string xmlBldr::XMLInsertBegin(std::string_view queryType, std::string_view insertCmd) {
  try {
    WriteEnvelopeStart();
    // This pair sends request ID 2, while the query methods use 1.
    OpenAggregate(queryType, "requestID", "2");
    OpenAggregateOnly(insertCmd);
  } catch (const ComponentError& e) {
    // A refused name is stored and not raised. The return value is an empty string either way, so
    // the caller has to look at ErrNumber before XMLInsertFinish, whose send clears the stored
    // status.
    StoreFailure(e);
  }
  return {};
}

XmlDocumentPtr xmlBldr::XMLInsertFinish(std::string_view queryType, std::string_view insertCmd) {
  try {
    // The reverse order of XMLInsertBegin. The caller must pass the same two names, as nothing
    // compares them.
    EndAggregate(insertCmd);
    EndAggregate(queryType);
    EndAggregate("QBXMLMsgsRq");
    EndAggregate("QBXML");
    return SendToQB();
  } catch (const ComponentError& e) {
    StoreFailure(e);
  }
  // Reached only after a stored failure. An answer that arrived but could not be read gives an
  // empty document instead.
  return nullptr;
}

XmlDocumentPtr xmlBldr::QueryFullTableExecute(std::string_view queryName, std::int32_t maxRows) {
  WriteEnvelopeStart();
  OpenAggregate(queryName, "requestID", "1");
  // 0 means no limit: the element is left out and not sent as a zero. Errors from this method are
  // raised to the caller, unlike those of the insert pair.
  if (maxRows != 0) CreateElement("MaxReturned", IntToText(maxRows));
  EndAggregate(queryName);
  EndAggregate("QBXMLMsgsRq");
  EndAggregate("QBXML");
  return SendToQB();
}

// Leaves the message set and the root open, since its two callers close them in different places.
void xmlBldr::WriteSingleQuery(std::string_view queryType, std::string_view value,
                               std::string_view identifier, std::int32_t maxRows,
                               std::int32_t objType, std::string_view filterType,
                               bool includeDataExtensions) {
  WriteEnvelopeStart();
  OpenAggregate(queryType, "requestID", "1");
  // qbXML expects its elements in a fixed order, so the row limit goes before the filter and the
  // owner after it.
  if (maxRows != 0) CreateElement("MaxReturned", IntToText(maxRows));
  if (!filterType.empty()) {
    OpenAggregateOnly(filterType);
    CreateElement(identifier, value);
    EndAggregate(filterType);
  } else {
    CreateElement(identifier, value);
  }
  AddDataExtTag(includeDataExtensions, objType);
  EndAggregate(queryType);
}

XmlDocumentPtr xmlBldr::QuerySingleExecute(std::string_view queryType, std::string_view value,
                                           std::string_view identifier, std::int32_t maxRows,
                                           std::int32_t objType, std::string_view filterType,
                                           bool includeDataExtensions) {
  WriteSingleQuery(queryType, value, identifier, maxRows, objType, filterType,
                   includeDataExtensions);
  EndAggregate("QBXMLMsgsRq");
  EndAggregate("QBXML");
  return SendToQB();
}

// Same request as QuerySingleExecute, but the caller gets the answer as text. XMLSendToQB closes
// the envelope, so it is not closed here.
std::string xmlBldr::XMLQuerySingleExecute(std::string_view queryType, std::string_view value,
                                           std::string_view identifier, std::int32_t maxRows,
                                           std::int32_t objType, std::string_view filterType,
                                           bool includeDataExtensions) {
  WriteSingleQuery(queryType, value, identifier, maxRows, objType, filterType,
                   includeDataExtensions);
  return XMLSendToQB();
}

// ---------------------------------------------------------------- filters

void xmlBldr::InsertNameFilter(std::string_view aggregate, const std::vector<std::string>& names,
                               bool withChildren) {
  OpenAggregateOnly(aggregate);
  if (withChildren) {
    // Only the first name can be used in this form, and front() on an empty list is undefined, so
    // an empty list is raised as an error.
    if (names.empty()) platform::vb::RaiseVb(platform::vb::kSubscriptOutOfRange, kSource);
    CreateElement("FullNameWithChildren", names.front());
  } else {
    // An empty list is allowed here and gives a filter with nothing in it.
    for (auto& n : names) CreateElement("FullName", n);
  }
  EndAggregate(aggregate);
}

platform::Variant xmlBldr::InsertAccountFilter(const std::vector<std::string>& accounts,
                                               bool withChildren) {
  InsertNameFilter("AccountFilter", accounts, withChildren);
  return {};
}

platform::Variant xmlBldr::InsertEntityFilter(const std::vector<std::string>& entities,
                                              bool withChildren) {
  InsertNameFilter("EntityFilter", entities, withChildren);
  return {};
}

std::int32_t xmlBldr::InsertDateFilter(std::string_view filterType, OleDate fromDate,
                                       OleDate toDate, std::int32_t dateMacro) {
  std::string type(filterType);
  std::string aggregate = type + "DateRangeFilter";
  // The type is checked as part of the joined name, so a bad type is refused before any tag is
  // built from it.
  RequireName(aggregate);
  bool modified = type == "Modified" || type == "TransactionModified";
  // "Txn" gives FromTxnDate and ToTxnDate. Both modified types share the tags FromModifiedDate and
  // ToModifiedDate and carry a time as well.
  std::string fromTag = modified ? "FromModifiedDate" : "From" + type + "Date";
  std::string toTag = modified ? "ToModifiedDate" : "To" + type + "Date";
  auto text = [&](OleDate d) { return modified ? DateToQBDateTime(d) : DateToQBDate(d); };
  // The macro key is looked up before anything is written, so an unknown code
  // leaves no half-written filter behind.
  std::string macro = dateMacro != 0 ? DateMacroKey(dateMacro) : std::string();
  OpenAggregateOnly(aggregate);
  if (!fromDate.IsNone()) CreateElement(fromTag, text(fromDate));
  if (!toDate.IsNone()) CreateElement(toTag, text(toDate));
  // Dates and macro do not exclude each other here: a caller that passes both gets both written.
  // With none of them the filter is written empty.
  if (dateMacro != 0) CreateElement("DateMacro", macro);
  EndAggregate(aggregate);
  return 0;
}

void xmlBldr::AddDataExtTag(bool add, std::int32_t objectType) {
  // Sessions below version 2 get no OwnerID, so the caller need not test the version.
  if (!add || SessionState::Current().SessionQBXMLVersionNumber < QbVersion(2)) return;
  CreateElement("OwnerID", "0");
  const std::string owner = SessionState::Current().DataExtensionOwnerID;
  // The session's own owner follows the public "0" only when it is set and the object type has
  // application fields.
  if (!owner.empty() && HasAppFieldsForType(objectType)) CreateElement("OwnerID", owner);
}

bool xmlBldr::HasAppFieldsForType(std::int32_t t) {
  for (std::int32_t a : ApplicationFieldObjectTypes()) {
    // Type 57 is not looked up itself: it counts as present when the list holds 14, 20, 21 or 26.
    // Any other type must be in the list.
    if (t == 57) {
      if (a == 14 || a == 20 || a == 21 || a == 26) return true;
    } else if (a == t) {
      return true;
    }
  }
  return false;
}

// ---------------------------------------------------------------- sending

void xmlBldr::WriteTrace(std::string_view text) {
  RequestTrace::WriteEntry(text, tracePath_);
}

void xmlBldr::StoreFailure(const ComponentError& e) {
  // Kept as text because ReadStatus puts the statusCode attribute into the same field. ErrNumber
  // turns it into a number on request.
  errNumberText_ = IntToText(e.Number);
  errMessage_ = e.Description;
}

std::int32_t xmlBldr::ErrNumber() const {
  std::string_view t = errNumberText_;
  std::size_t i = 0;
  // Takes a sign and the digits at the start and ignores the rest, so "500 x" gives 500. An empty
  // text or one without digits gives 0.
  if (i < t.size() && (t[i] == '-' || t[i] == '+')) ++i;
  while (i < t.size() && platform::IsAsciiDigit(t[i])) ++i;
  auto v = platform::ParseInt(t.substr(0, i));
  if (!v) return 0;
  // A value outside 32 bits, such as 3000000000, gives 0 instead of being cut to some other
  // number.
  if (*v > INT32_MAX || *v < INT32_MIN) return 0;
  return static_cast<std::int32_t>(*v);
}

// Joins, traces and hands the request to the processor; returns the response
// text. Any failure is stored and raised again with the builder's Source; a
// failure before the hand-over leaves the fragments in place.
std::string xmlBldr::Exchange(bool allowSubscription) {
  try {
    JoinFragments();
    // Traced before the processor is looked for, so a request that could not be sent still appears
    // in the trace.
    WriteTrace("<OUTGOING>");
    WriteTrace(requestText_);
    WriteTrace("</OUTGOING>");
    auto& s = SessionState::Current();
    auto rp = s.RequestProcessor;
    if (!rp) platform::vb::RaiseVb(platform::vb::kObjectVariableNotSet, kSource);
    // By the request's own message set, never by a value that merely holds
    // the name.
    std::string response =
        allowSubscription && MessageSetName(requestText_) == "QBXMLSubscriptionMsgsRq"
            ? rp->ProcessSubscription(requestText_)
            : rp->ProcessRequest(s.SessionTicket, requestText_);
    return response;
  } catch (const ComponentError& e) {
    StoreFailure(e);
    // Number and description stay as they were and only the Source changes, so the thrown error
    // matches the stored one.
    throw ComponentError(e.Number, kSource, e.Description);
  } catch (const std::exception& e) {
    // Other exceptions carry no number, so they get this fixed one and the caller has a single
    // error type to catch.
    ComponentError ce(platform::HResult(0x80004005u), kSource, e.what());
    StoreFailure(ce);
    throw ce;
  }
}

void xmlBldr::ReadStatus(const pugi::xml_document& doc, bool parsed, const std::string& parseError) {
  // The document is not looked at in this case, and the number set here differs from 0, so half an
  // answer does not pass for success.
  if (!parsed) {
    errNumberText_ = IntToText(kErrResponseUnreadable);
    errMessage_ = "The response from QuickBooks could not be read: " + parseError;
    return;
  }
  // May be an empty node. The loop then has no attributes to visit, and the missing status is
  // reported below.
  auto first = FirstResponseElement(doc);
  bool haveCode = false;
  for (auto a = first.first_attribute(); a; a = a.next_attribute()) {
    std::string_view name = a.name();
    if (name == "statusCode") {
      errNumberText_ = a.value();
      haveCode = true;
      // "No match" is a success: the caller sees an empty answer, no error.
      if (ErrNumber() != 0 && StatusSucceeded(ErrNumber())) errNumberText_.assign(1, '0');
    } else if (name == "statusMessage") {
      errMessage_ = a.value();
    }
  }
  // An answer without a statusCode counts as an error, and the text set here replaces any
  // statusMessage found on the way.
  if (!haveCode) {
    errNumberText_ = IntToText(kErrResponseUnreadable);
    errMessage_ = "The response from QuickBooks carries no status.";
  }
}

XmlDocumentPtr xmlBldr::SendToQB(bool textsInElements) {
  // A new send never reports the status of an earlier one.
  errNumberText_.clear();
  errMessage_.clear();
  std::string response = Exchange(true);
  // Comes after the exchange on purpose: if that throws, the fragments are still there.
  // RequestText keeps the sent text in both cases.
  Clear();
  WriteTrace("<RETURNS>");
  // The trace gets the answer as received, before the online DOCTYPE is cut out for the parser.
  WriteTrace(response);
  WriteTrace("</RETURNS>");
  if (SessionState::Current().IsQBOnline)
    response = platform::ReplaceAll(response, platform::qbxmlrp::kOnlineResponseDoctype, "");
  // The answer is held once: the document is parsed in its text and keeps
  // it, rather than a copy of the text beside it. Half a response is never
  // walked as if it were whole: the document is empty then.
  platform::xml::ParseResult r;
  XmlDocumentPtr doc = platform::xml::ParseOwned(std::move(response), r, textsInElements);
  ReadStatus(*doc, r.ok, r.error);
  // Never null: when parsing failed the caller gets an empty document and finds the reason in
  // ErrNumber and ErrMsg.
  return doc;
}

XmlDocumentPtr xmlBldr::NewSendRequest(bool textsInElements) {
  // Started before anything is sent, so the builder's own trace file holds this request alone. The
  // other send methods do not start one.
  if (!tracePath_.empty()) RequestTrace::StartBuilderTrace(tracePath_);
  EndAggregate("QBXMLMsgsRq");
  EndAggregate("QBXML");
  auto doc = SendToQB(textsInElements);
  if (!tracePath_.empty()) RequestTrace::EndBuilderTrace(tracePath_);
  return doc;
}

// To be used after NewClearSubscriptions, whose two elements it closes. SendToQB then finds the
// subscription message set in the text and picks the matching call.
XmlDocumentPtr xmlBldr::NewSendSubscriptionRequest() {
  EndAggregate("QBXMLSubscriptionMsgsRq");
  EndAggregate("QBXML");
  return SendToQB();
}

// Returns the answer unparsed, with its DOCTYPE. No status is read, so ErrNumber still tells of an
// earlier send unless this one fails, and the fragments are kept.
std::string xmlBldr::XMLSendToQB() {
  EndAggregate("QBXMLMsgsRq");
  EndAggregate("QBXML");
  // Passing false sends the text as an ordinary request whatever message set it holds.
  std::string response = Exchange(false);
  WriteTrace("<RETURNS>");
  WriteTrace(response);
  WriteTrace("</RETURNS>");
  return response;
}

}  // namespace Pavimo60
