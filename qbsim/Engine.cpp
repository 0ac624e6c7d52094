#include "qbsim/Engine.h"

#include <algorithm>
#include <cstring>

#include "platform/qbxmlrp/RequestProcessor.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/OleDate.h"
#include "platform/runtime/ReportDates.h"
#include "platform/runtime/Text.h"
#include "platform/xml/Xml.h"

namespace QbSim {

using platform::IEquals;
namespace xml = platform::xml;

[[noreturn]] void ParseFailed() {
  platform::Raise(platform::qbxmlrp::rperr::kRequestParseFailed, "QBXMLRP2",
                  "QuickBooks found an error when parsing the provided XML text stream.");
}

namespace {

// The number of a qbXML version as a request names it ("4.0", "CA3.0"): the
// regional versions keep the number of the version they follow.
double VersionNumber(std::string_view v) {
  while (!v.empty() && platform::IsAsciiAlpha(v.front())) v.remove_prefix(1);
  return platform::ParseDouble(v).value_or(0);
}

// QuickBooks reads a request by the DTD of the version it names: an element
// or attribute that came with a later version makes the whole request text
// unparseable, not only the query that holds it. A program that forgets to
// leave one out of an older session's request must see that here as it
// would there.
void RefuseNewerThan(pugi::xml_node msgs, double version) {
  for (auto rq : xml::ChildElements(msgs)) {
    // Custom fields and the deleted records' queries came with 2.0.
    std::string_view request = rq.name();
    if (version < 2.0 && (request.starts_with("DataExt") || request == "ListDeletedQueryRq" ||
                          request == "TxnDeletedQueryRq"))
      ParseFailed();
    // A purchase order's and a statement charge's linked transactions came with 3.0.
    if (version < 3.0 && (request == "PurchaseOrderQueryRq" || request == "ChargeQueryRq") &&
        rq.child("IncludeLinkedTxns"))
      ParseFailed();
    auto refused = [&](pugi::xml_node n) {
      std::string_view name = n.name();
      if (version < 4.0 && name == "IncludeRetElement") return true;
      if (version < 2.0 && name == "OwnerID") return true;
      if (version < 5.0 && (n.attribute("iterator") || n.attribute("iteratorID"))) return true;
      return false;
    };
    if (refused(rq)) ParseFailed();
    for (auto n : rq.select_nodes(".//*"))
      if (refused(n.node())) ParseFailed();
  }
}

}  // namespace

bool IsContinue(pugi::xml_node rq) {
  std::string it = xml::Attr(rq, "iterator");
  return it == "Continue" || it == "Stop";
}

namespace {

// Whether `text` holds `part`. memmem, not find: find runs a memchr and a
// compare at every first character, and a record's text is full of '<'.
bool Holds(std::string_view text, std::string_view part) {
  return ::memmem(text.data(), text.size(), part.data(), part.size()) != nullptr;
}

// Where `part` first stands in `text`, found by its character at `rare`, one
// that stored records seldom hold (an upper-case E, a k): memchr skips a
// record many times faster than memmem's general matching does.
const char* FindByRare(std::string_view text, std::string_view part, std::size_t rare) {
  const char* const end = text.data() + text.size();
  for (const char* p = text.data() + rare; p < end;) {
    p = static_cast<const char*>(std::memchr(p, part[rare], std::size_t(end - p)));
    if (!p) break;
    const char* start = p - rare;
    if (std::size_t(end - start) >= part.size() && std::memcmp(start, part.data(), part.size()) == 0) return start;
    ++p;
  }
  return nullptr;
}

// Whether every custom-field value a stored record holds, in its header or
// its lines, belongs to an owner the query asked for, so that none is to be
// dropped. Read from the text as the store writes it, each DataExtRet opening
// with a plain OwnerID; anything else is left to the parsed record.
bool EveryCustomFieldAsked(std::string_view text, const std::vector<std::string>& owners) {
  constexpr std::string_view kOpen = "<DataExtRet><OwnerID>", kClose = "</OwnerID>";
  constexpr std::string_view kField = "<DataExtRet>";
  constexpr std::size_t kRare = 5;  // the E
  for (const char* at = FindByRare(text, kField, kRare); at;) {
    std::string_view rest(at, std::size_t(text.data() + text.size() - at));
    if (!rest.starts_with(kOpen)) return false;
    std::string_view owner = rest.substr(kOpen.size());
    std::size_t end = owner.find('<');
    if (end == std::string_view::npos || !owner.substr(end).starts_with(kClose)) return false;
    owner = owner.substr(0, end);
    for (char c : owner)
      if (c == '&' || platform::IsAsciiSpace(c)) return false;
    if (std::none_of(owners.begin(), owners.end(), [&](const std::string& o) { return IEquals(o, owner); }))
      return false;
    rest.remove_prefix(kOpen.size() + end + kClose.size());
    at = FindByRare(rest, kField, kRare);
  }
  return true;
}

bool EndsWith(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// Whether the edition answers a request: not one of a record type it keeps
// none of (or of its index of transactions).
bool EditionAnswers(std::string_view request, const std::string& country) {
  for (std::string_view suffix : {"QueryRq", "AddRq", "ModRq"}) {
    if (!EndsWith(request, suffix)) continue;
    std::string_view type = request.substr(0, request.size() - suffix.size());
    return !(FindType(type) || type == "Transaction") || EditionKeeps(country, type);
  }
  return true;
}

// Numeric references &#128; to &#159; stand for the Windows-1252 characters
// of those bytes (the escaping rule writes them so); read them back as such.
void FixCp1252(pugi::xml_node n) {
  for (auto c = n.first_child(); c; c = c.next_sibling()) {
    if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) {
      std::string_view v = c.value();
      bool has = false;
      for (size_t i = 0; i + 1 < v.size(); ++i)
        if (static_cast<unsigned char>(v[i]) == 0xC2 && static_cast<unsigned char>(v[i + 1]) >= 0x80 &&
            static_cast<unsigned char>(v[i + 1]) <= 0x9F)
          has = true;
      if (!has) continue;
      std::string out;
      for (char32_t cp : platform::Utf8Decode(v)) {
        if (cp >= 0x80 && cp <= 0x9F) cp = platform::Cp1252CodePoint(static_cast<unsigned char>(cp));
        platform::Utf8Append(out, cp);
      }
      c.set_value(out.c_str());
    } else if (c.type() == pugi::node_element) {
      FixCp1252(c);
    }
  }
  for (auto a = n.first_attribute(); a; a = a.next_attribute()) {
    std::string_view v = a.value();
    if (v.find('\xC2') == std::string_view::npos) continue;
    std::string out;
    for (char32_t cp : platform::Utf8Decode(v)) {
      if (cp >= 0x80 && cp <= 0x9F) cp = platform::Cp1252CodePoint(static_cast<unsigned char>(cp));
      platform::Utf8Append(out, cp);
    }
    a.set_value(out.c_str());
  }
}

std::string AttrEscape(std::string_view v) { return xml::EscapeText(v); }

const char* const kReportRequests[] = {
    "GeneralSummaryReportQueryRq", "GeneralDetailReportQueryRq", "JobReportQueryRq",
    "TimeReportQueryRq",           "AgingReportQueryRq",         "BudgetSummaryReportQueryRq",
    "CustomDetailReportQueryRq",   "CustomSummaryReportQueryRq", "PayrollSummaryReportQueryRq",
    "PayrollDetailReportQueryRq"};

bool IsLineElement(std::string_view n) {
  return EndsWith(n, "LineRet") || EndsWith(n, "LineGroupRet") || EndsWith(n, "AppliedToTxnRet") ||
         n == "JournalDebitLine" || n == "JournalCreditLine" || n == "SalesTaxPaymentCheckLine";
}

}  // namespace

// Date ranges of the date macros, seen from today: the platform's table, the
// one the object library fills a report's dates from.
bool MacroRange(std::string_view macro, std::int64_t now, std::string& from, std::string& to) {
  platform::OleDate f, t;
  if (!platform::ReportDateMacroRange(macro, platform::OleDate::FromTimeT(now), f, t)) return false;
  from = f.ToIsoDate();
  to = t.ToIsoDate();
  return true;
}

namespace {

// The answer of a query of one record, as its metaData asks: with the count
// of records beside them, or the count alone.
Answer OneRecord(pugi::xml_node rq, Answer a) {
  std::string metaData = xml::Attr(rq, "metaData");
  if (a.IsError() || (metaData != "MetaDataOnly" && metaData != "MetaDataAndResponseData")) return a;
  a.retCount = a.body.empty() ? 0 : 1;
  if (metaData == "MetaDataOnly") a.body.clear();
  return a;
}

}  // namespace

Answer Error(int code, std::string message) {
  Answer a;
  a.code = code;
  a.severity = "Error";
  a.message = std::move(message);
  return a;
}

Answer NoMatch() {
  Answer a;
  a.code = 1;
  a.severity = "Info";
  a.message = "A query request did not find a matching object in QuickBooks";
  return a;
}

std::string StatusMessageFor(int code) {
  switch (code) {
    case 0: return "Status OK";
    case 1: return "A query request did not find a matching object in QuickBooks";
    case 500: return "The query request has not been fully completed. There was a required element that could not be found in QuickBooks.";
    case 3070: return "The string in the field is too long.";
    case 3100: return "The name of the list element is already in use.";
    case 3120: return "Object specified in the request cannot be found.";
    case 3140: return "There is an invalid reference to QuickBooks in the request.";
    case 3170: return "There was an error when modifying the record. QuickBooks error message: The record is in use.";
    case 3175: return "There was an error when modifying the record. QuickBooks error message: Cannot perform this operation because the record is being used by another user.";
    case 3176: return "There was an error when deleting the record. QuickBooks error message: Cannot perform this operation because the record is in use.";
    case 3180: return "There was an error when saving the record. QuickBooks error message: The record could not be saved.";
    case 3200: return "The provided edit sequence is out-of-date.";
    case 3250: return "This feature is not enabled or not available in this version of QuickBooks.";
    case 3260: return "Insufficient permission level to perform this action.";
    case 3391: return "The iterator is not valid. It may have expired or been stopped.";
    default: return "QuickBooks error " + platform::IntToText(code) + ".";
  }
}

// ---------------------------------------------------------------------------
// The envelope.

namespace {

// The qbXML version a request names, in its DOCTYPE ("QBD 13.0") or its
// processing instruction (<?qbxml version="13.0"?>); empty when it names none.
std::string RequestedVersion(const pugi::xml_document& doc) {
  std::string version;
  for (auto n = doc.first_child(); n; n = n.next_sibling()) {
    if (n.type() == pugi::node_doctype) {
      std::string_view v = n.value();
      for (const char* key : {"QBD ", "QBO "}) {
        auto p = v.find(key);
        if (p == std::string_view::npos) continue;
        auto e = v.find("//EN", p);
        if (e == std::string_view::npos) ParseFailed();
        version = std::string(platform::Trim(v.substr(p + 4, e - p - 4)));
      }
    } else if (n.type() == pugi::node_pi && IEquals(n.name(), "qbxml")) {
      std::string_view v = n.value();
      auto p = v.find("version");
      if (p == std::string_view::npos) ParseFailed();
      auto q1 = v.find_first_of("\"'", p);
      if (q1 == std::string_view::npos) ParseFailed();
      auto q2 = v.find(v[q1], q1 + 1);
      if (q2 == std::string_view::npos) ParseFailed();
      version = std::string(v.substr(q1 + 1, q2 - q1 - 1));
    }
  }
  return version;
}

// The answer the fault plan forces on the first request.
Answer FaultAnswer(const Fault& fault) {
  Answer a;
  int code = fault.statusCode;
  a.code = code;
  a.severity = code == 0 || code == 1 ? "Info" : (code >= 500 && code < 1000) ? "Warn" : "Error";
  a.message = fault.statusMessage.empty() ? StatusMessageFor(code) : fault.statusMessage;
  return a;
}

// A response's start tag with its attributes in QuickBooks' order.
void AppendResponseStart(std::string& out, const std::string& rs, pugi::xml_node rq, const Answer& a) {
  out += '<';
  out += rs;
  if (auto id = rq.attribute("requestID")) {
    out += " requestID=\"";
    out += AttrEscape(id.value());
    out += '"';
  }
  out += " statusCode=\"" + platform::IntToText(a.code) + "\" statusSeverity=\"" + a.severity +
         "\" statusMessage=\"" + AttrEscape(a.message) + "\"";
  if (a.retCount) out += " retCount=\"" + platform::IntToText(*a.retCount) + "\"";
  if (a.remaining) out += " iteratorRemainingCount=\"" + platform::IntToText(*a.remaining) + "\"";
  if (!a.iteratorID.empty()) out += " iteratorID=\"" + a.iteratorID + "\"";
  out += '>';
}

}  // namespace

std::string Engine::Process(const std::string& request, bool subscription,
                            const Fault* statusFault) {
  pugi::xml_document doc;
  if (!xml::Parse(doc, request).ok) ParseFailed();

  HostInfo host = file_.Host();
  country_ = host.country;
  online_ = host.online;

  const std::string version = RequestedVersion(doc);
  if (version.empty()) {
    // The online edition takes requests that begin with the root element.
    if (!host.online) ParseFailed();
  } else {
    auto& vs = host.supportedVersions;
    if (std::find(vs.begin(), vs.end(), version) == vs.end()) ParseFailed();
  }

  auto root = doc.document_element();
  if (std::string_view(root.name()) != "QBXML") ParseFailed();
  auto msgs = xml::Child(root, subscription ? "QBXMLSubscriptionMsgsRq" : "QBXMLMsgsRq");
  if (!msgs) msgs = xml::Child(root, subscription ? "QBXMLMsgsRq" : "QBXMLSubscriptionMsgsRq");
  if (!msgs) ParseFailed();
  bool subscriptionSet = std::string_view(msgs.name()) == "QBXMLSubscriptionMsgsRq";
  std::string onError = xml::Attr(msgs, "onError");
  if (!subscriptionSet && !onError.empty() && onError != "stopOnError" &&
      onError != "continueOnError" && onError != "rollbackOnError")
    ParseFailed();
  bool stop = onError != "continueOnError";
  if (!version.empty() && !host.online) RefuseNewerThan(msgs, VersionNumber(version));
  FixCp1252(msgs);

  auto requests = xml::ChildElements(msgs);
  bool write = subscriptionSet;
  for (auto rq : requests) {
    std::string_view n = rq.name();
    if (!EndsWith(n, "Rq")) ParseFailed();
    if (!EndsWith(n, "QueryRq")) write = true;
  }

  now_ = NowSeconds();
  std::string out = "<?xml version=\"1.0\" ?>\n";
  if (host.online) out += platform::qbxmlrp::kOnlineResponseDoctype;
  out += subscriptionSet ? "<QBXML><QBXMLSubscriptionMsgsRs>" : "<QBXML><QBXMLMsgsRs>";
  Txn txn(file_.db(), write);
  for (auto rq : requests) {
    std::string name = rq.name();
    Answer a = statusFault && rq == requests.front() ? FaultAnswer(*statusFault)
               : subscriptionSet                     ? Subscription(rq, name)
                                                     : Dispatch(rq, name);
    std::string rs = name.substr(0, name.size() - 2) + "Rs";
    AppendResponseStart(out, rs, rq, a);
    const std::size_t bodyAt = out.size();
    out += a.body;
    if (a.records) WriteRecords(out, *a.records);
    if (out.size() == bodyAt) {
      out.back() = '/';
      out += '>';
    } else {
      out += "</" + rs + ">";
    }
    if (a.IsError() && stop) break;
  }
  out += subscriptionSet ? "</QBXMLSubscriptionMsgsRs></QBXML>\n" : "</QBXMLMsgsRs></QBXML>\n";
  txn.Commit();
  return out;
}

void Engine::Refresh() {
  HostInfo host = file_.Host();
  country_ = host.country;
  online_ = host.online;
  now_ = NowSeconds();
}

// The request families answered by their request's name alone, each by its
// handler; the list and transaction types' queries, adds and mods are found
// by their type's name in Dispatch.
const Engine::Family Engine::kFamilies[] = {
    {"HostQueryRq", [](Engine& e, pugi::xml_node rq, const std::string&) { return OneRecord(rq, e.HostQuery()); }},
    {"CompanyQueryRq", [](Engine& e, pugi::xml_node rq, const std::string& n) { return OneRecord(rq, e.SingleQuery(rq, n)); }},
    {"PreferencesQueryRq", [](Engine& e, pugi::xml_node rq, const std::string& n) { return OneRecord(rq, e.SingleQuery(rq, n)); }},
    {"CompanyActivityQueryRq", [](Engine& e, pugi::xml_node rq, const std::string&) { return OneRecord(rq, e.CompanyActivityQuery(rq)); }},
    {"ClearedStatusModRq", [](Engine& e, pugi::xml_node rq, const std::string&) { return e.ClearedStatusMod(rq); }},
    {"ListDelRq", [](Engine& e, pugi::xml_node rq, const std::string&) { return e.ListDel(rq); }},
    {"TxnDelRq", [](Engine& e, pugi::xml_node rq, const std::string&) { return e.TxnDel(rq); }},
    {"TxnVoidRq", [](Engine& e, pugi::xml_node rq, const std::string&) { return e.TxnVoid(rq); }},
    {"ListDeletedQueryRq", [](Engine& e, pugi::xml_node rq, const std::string&) { return e.DeletedQuery(rq, true); }},
    {"TxnDeletedQueryRq", [](Engine& e, pugi::xml_node rq, const std::string&) { return e.DeletedQuery(rq, false); }},
    {"TransactionQueryRq", [](Engine& e, pugi::xml_node rq, const std::string&) { return e.TransactionQuery(rq); }},
    {"BillToPayQueryRq", [](Engine& e, pugi::xml_node rq, const std::string&) { return BillToPayQuery(e.file_, rq); }},
    {"DataExtDefQueryRq", [](Engine& e, pugi::xml_node rq, const std::string&) { return e.DataExtDefQuery(rq); }},
    {"DataExtDefAddRq", [](Engine& e, pugi::xml_node rq, const std::string&) { return e.DataExtDefAdd(rq); }},
    {"DataExtDefModRq", [](Engine& e, pugi::xml_node rq, const std::string&) { return e.DataExtDefMod(rq); }},
    {"DataExtDefDelRq", [](Engine& e, pugi::xml_node rq, const std::string&) { return e.DataExtDefDel(rq); }},
    {"DataExtAddRq", [](Engine& e, pugi::xml_node rq, const std::string&) { return e.DataExtWrite(rq, false); }},
    {"DataExtModRq", [](Engine& e, pugi::xml_node rq, const std::string&) { return e.DataExtWrite(rq, false); }},
    {"DataExtDelRq", [](Engine& e, pugi::xml_node rq, const std::string&) { return e.DataExtWrite(rq, true); }},
    {"ListDisplayAddRq", [](Engine&, pugi::xml_node, const std::string&) { return Answer{}; }},
    {"ListDisplayModRq", [](Engine&, pugi::xml_node, const std::string&) { return Answer{}; }},
    {"TxnDisplayAddRq", [](Engine&, pugi::xml_node, const std::string&) { return Answer{}; }},
    {"TxnDisplayModRq", [](Engine&, pugi::xml_node, const std::string&) { return Answer{}; }},
    {"ReceivePaymentToDepositQueryRq", [](Engine& e, pugi::xml_node rq, const std::string&) { return e.ToDepositQuery(rq); }},
};

// Payments waiting in undeposited funds, in their summary form, from the
// index the company file keeps of them and of what each deposit holds.
Answer Engine::ToDepositQuery(pugi::xml_node rq) {
  if (IsContinue(rq)) return ContinueIterator(rq);
  std::vector<std::int64_t> rowids;
  Stmt s(file_.db(), "SELECT rowid FROM to_deposit WHERE deposited=0 ORDER BY rowid");
  while (s.Step()) rowids.push_back(s.Int(0));
  return Page(rq, std::move(rowids), Shape{}, Render::ToDeposit);
}

// A login without vendors and employees sees the other names of an entity
// query, with a warning.
Answer Engine::EntityQuery(pugi::xml_node rq, std::vector<const TypeInfo*> types) {
  std::erase_if(types, [](const TypeInfo* t) {
    return std::string_view(t->name) != "Customer" && std::string_view(t->name) != "OtherName";
  });
  Answer a = Query(rq, types);
  if (a.code == 0 || a.code == 1) {
    a.code = 3260;
    a.severity = "Warn";
    a.message = StatusMessageFor(3260);
  }
  return a;
}

Answer Engine::Dispatch(pugi::xml_node rq, const std::string& name) {
  std::string_view n = name;
  if (!EditionAnswers(n, country_)) return Error(3250, StatusMessageFor(3250));
  for (const Family& f : kFamilies)
    if (n == f.request) return f.handle(*this, rq, name);
  for (auto r : kReportRequests)
    if (n == r) return ReportQuery(rq, name);
  if (EndsWith(n, "QueryRq")) {
    auto types = QueryTypes(n.substr(0, n.size() - 7));
    if (n == "EntityQueryRq" && file_.Meta("vendor_employee_access") == "none") return EntityQuery(rq, std::move(types));
    if (!types.empty()) return Query(rq, types);
  }
  if (EndsWith(n, "AddRq")) {
    if (auto t = FindType(n.substr(0, n.size() - 5))) return Add(rq, *t);
  }
  if (EndsWith(n, "ModRq")) {
    if (auto t = FindType(n.substr(0, n.size() - 5))) return Mod(rq, *t);
  }
  // QuickBooks validates the request against its DTD and refuses it whole.
  ParseFailed();
}

// ---------------------------------------------------------------------------
// Record shaping.

namespace {
// A top-level element of a stored record: its name, its whole text and, for
// one that holds text alone, that text as stored.
struct TopElement {
  std::string_view name, whole, inner;
  bool textOnly = false;
};

// A tag of a name and nothing else ("Name", "/Name", "Name/").
bool PlainTag(std::string_view tag) {
  std::string_view name = tag.substr(tag.starts_with('/') ? 1 : 0);
  if (name.empty() || !(platform::IsAsciiAlpha(name[0]) || name[0] == '_')) return false;
  for (char c : tag)
    if (c == '=' || c == '"' || c == '\'' || c == '!' || c == '?' || c == '<' || platform::IsAsciiSpace(c)) return false;
  return true;
}

// Where the next '<' of `text` stands from `from` on; npos when none does.
std::size_t NextLt(std::string_view text, std::size_t from) {
  const void* p = from < text.size() ? std::memchr(text.data() + from, '<', text.size() - from) : nullptr;
  return p ? std::size_t(static_cast<const char*>(p) - text.data()) : std::string_view::npos;
}

// Where an element of elements that opened with `tag` ends (past its end
// tag), its first child's tag at `lt`: passed over tag by tag, each end tag
// matched to its start, never at or past `closeAt`; npos for any other text.
std::size_t PastElements(std::string_view text, std::string_view tag, std::size_t lt, std::size_t closeAt) {
  constexpr std::size_t kDepthLimit = 64;
  std::vector<std::string_view> open{tag};
  std::size_t p = lt;
  while (!open.empty()) {
    if (p == std::string_view::npos || p >= closeAt) return std::string_view::npos;
    std::size_t q = text.find('>', p);
    if (q == std::string_view::npos || q >= closeAt) return std::string_view::npos;
    std::string_view t = text.substr(p + 1, q - p - 1);
    if (!PlainTag(t)) return std::string_view::npos;
    if (t.front() == '/') {
      if (t.substr(1) != open.back()) return std::string_view::npos;
      open.pop_back();
    } else if (t.back() != '/') {
      open.push_back(t);
      if (open.size() > kDepthLimit) return std::string_view::npos;
    }
    p = open.empty() ? q + 1 : NextLt(text, q + 1);
  }
  return p;
}

// The top-level elements of a stored record read from its text, where the
// text has the plain form the store writes: tags without attributes, no
// comments, CDATA, declarations, character references or NUL, and nested
// well within what a reader may walk. False for any other text, which is
// then left to the parsed record.
bool TopElements(std::string_view text, std::string_view& root, std::vector<TopElement>& out) {
  if (std::memchr(text.data(), '\0', text.size()) || FindByRare(text, "&#", 1)) return false;
  if (!text.starts_with('<')) return false;
  std::size_t gt = text.find('>');
  if (gt == std::string_view::npos) return false;
  root = text.substr(1, gt - 1);
  if (!PlainTag(root) || root.front() == '/' || root.back() == '/') return false;
  const std::size_t closeAt = text.size() - std::min(text.size(), root.size() + 3);
  if (closeAt <= gt || text.substr(closeAt, 2) != "</" || text.substr(closeAt + 2, root.size()) != root ||
      text.back() != '>')
    return false;
  for (std::size_t pos = gt + 1; pos < closeAt;) {
    if (text[pos] != '<') return false;  // text of the record's own
    std::size_t e = text.find('>', pos);
    if (e == std::string_view::npos || e >= closeAt) return false;
    std::string_view tag = text.substr(pos + 1, e - pos - 1);
    if (!PlainTag(tag) || tag.front() == '/') return false;
    TopElement el;
    if (tag.back() == '/') {
      el.name = tag.substr(0, tag.size() - 1);
      el.whole = text.substr(pos, e + 1 - pos);
      out.push_back(el);
      pos = e + 1;
      continue;
    }
    el.name = tag;
    std::size_t lt = NextLt(text, e + 1);
    if (lt == std::string_view::npos || lt > closeAt) return false;
    std::string_view rest = text.substr(lt);
    if (rest.size() > tag.size() + 2 && rest[1] == '/' && rest.substr(2, tag.size()) == tag &&
        rest[tag.size() + 2] == '>') {
      el.textOnly = true;
      el.inner = text.substr(e + 1, lt - e - 1);
      el.whole = text.substr(pos, lt + tag.size() + 3 - pos);
      out.push_back(el);
      pos = lt + tag.size() + 3;
      continue;
    }
    const std::size_t end = PastElements(text, tag, lt, closeAt);
    if (end == std::string_view::npos) return false;
    el.whole = text.substr(pos, end - pos);
    out.push_back(el);
    pos = end;
  }
  return true;
}
}  // namespace

// The elements a query asks for (IncludeRetElement) picked from a stored
// record's text: each kept element as it is stored, and for an entity answer
// the FullName a name without one is given. False where the text or an
// element kept is not in the plain form this reads; the parsed record
// answers then.
bool PickedFromText(std::string& out, std::string_view text, const Shape& shape) {
  std::string_view root;
  std::vector<TopElement> top;
  if (!TopElements(text, root, top)) return false;
  auto asked = [&](std::string_view n) {
    return std::any_of(shape.retElements.begin(), shape.retElements.end(), [&](const std::string& e) { return e == n; });
  };
  const bool giveFullName = shape.fullNames && std::none_of(top.begin(), top.end(), [](const TopElement& e) {
                              return e.name == "FullName";
                            });
  std::string body;
  bool named = false;
  for (const auto& e : top) {
    // Lines and links a query leaves out stay out even when asked for.
    bool dropped = (shape.txn && !shape.includeLines && IsLineElement(e.name)) ||
                   (!shape.includeLinked && e.name == "LinkedTxn");
    if (asked(e.name) && !dropped) {
      if (!e.textOnly) return false;
      body += e.whole;
    }
    if (giveFullName && !named && e.name == "Name") {
      named = true;
      if (!e.textOnly) return false;
      if (asked("FullName")) {
        body += "<FullName>";
        body += e.inner;
        body += "</FullName>";
      }
    }
  }
  out += '<';
  out += root;
  if (body.empty()) {
    out += "/>";
  } else {
    out += '>';
    out += body;
    out += "</";
    out += root;
    out += '>';
  }
  return true;
}

void Engine::ShapeRecord(std::string& out, std::string_view text, const Shape& shape) {
  bool cut = !shape.retElements.empty();
  if (!cut && shape.txn && !shape.includeLines) {
    for (const char* m : {"LineRet>", "LineGroupRet>", "AppliedToTxnRet>", "<JournalDebitLine>",
                          "<JournalCreditLine>", "<SalesTaxPaymentCheckLine>"})
      if (Holds(text, m)) {
        cut = true;
        break;
      }
  }
  if (!cut && !shape.includeLinked && FindByRare(text, "<LinkedTxn>", 4)) cut = true;
  // Custom fields of owners not asked for are dropped; a stored record whose
  // fields are all asked for goes as it is stored.
  if (!cut && !EveryCustomFieldAsked(text, shape.owners)) cut = true;
  if (shape.fullNames) cut = true;
  if (!cut) {
    out.append(text);
    return;
  }
  if (!shape.retElements.empty() && PickedFromText(out, text, shape)) return;
  pugi::xml_document d;
  if (!xml::Parse(d, text).ok) {
    out.append(text);
    return;
  }
  auto r = d.document_element();
  // Vendors, employees and other names have no FullName of their own, but
  // the entity answer gives every name one.
  if (shape.fullNames && !r.child("FullName"))
    if (auto name = r.child("Name")) r.insert_child_after("FullName", name).text().set(name.text().get());
  std::vector<pugi::xml_node> drop;
  for (auto c : xml::ChildElements(r)) {
    std::string_view n = c.name();
    bool keep = true;
    if (shape.txn && !shape.includeLines && IsLineElement(n)) keep = false;
    if (!shape.includeLinked && n == "LinkedTxn") keep = false;
    if (n == "DataExtRet") {
      std::string owner = ChildValue(c, "OwnerID");
      keep = std::any_of(shape.owners.begin(), shape.owners.end(),
                         [&](const std::string& o) { return IEquals(o, owner); });
    }
    if (!shape.retElements.empty() &&
        std::none_of(shape.retElements.begin(), shape.retElements.end(), [&](const std::string& e) { return e == n; }))
      keep = false;
    if (!keep) drop.push_back(c);
  }
  // A line's custom-field values go with the owners asked for, as the header's
  // (a record without one is not walked for them).
  if (FindByRare(text, "<DataExtRet", 5))
    for (auto c : xml::ChildElements(r)) {
      std::vector<pugi::xml_node> unasked;
      for (auto e : xml::Children(c, "DataExtRet"))
        if (std::none_of(shape.owners.begin(), shape.owners.end(),
                         [&](const std::string& o) { return IEquals(o, ChildValue(e, "OwnerID")); }))
          unasked.push_back(e);
      for (auto e : unasked) c.remove_child(e);
    }
  if (shape.txn && !shape.includeLinked) {
    // Linked transactions inside lines (sales-order and estimate links) go too.
    for (auto c : xml::ChildElements(r))
      for (auto l : xml::Children(c, "LinkedTxn")) c.remove_child(l);
  }
  for (auto c : drop) r.remove_child(c);
  out += Serialize(r);
}

// ---------------------------------------------------------------------------
// Host, company, preferences.

Answer Engine::HostQuery() {
  HostInfo h = file_.Host();
  Answer a;
  std::string b = "<HostRet><ProductName>" + xml::EscapeText(h.productName) + "</ProductName>";
  b += "<MajorVersion>" + xml::EscapeText(h.majorVersion) + "</MajorVersion>";
  b += "<MinorVersion>" + xml::EscapeText(h.minorVersion) + "</MinorVersion>";
  b += "<Country>" + xml::EscapeText(h.country) + "</Country>";
  for (auto& v : h.supportedVersions) b += "<SupportedQBXMLVersion>" + xml::EscapeText(v) + "</SupportedQBXMLVersion>";
  b += std::string("<IsAutomaticLogin>") + (h.automaticLogin ? "true" : "false") + "</IsAutomaticLogin>";
  b += "<QBFileMode>" + xml::EscapeText(h.fileMode) + "</QBFileMode></HostRet>";
  a.body = b;
  return a;
}

Answer Engine::SingleQuery(pugi::xml_node rq, const std::string& name) {
  bool company = name == "CompanyQueryRq";
  if (!company && online_) return Error(3250, StatusMessageFor(3250));
  std::string text = file_.Single(company ? "Company" : "Preferences");
  if (text.empty()) return NoMatch();
  Shape shape;
  for (auto o : xml::Children(rq, "OwnerID")) shape.owners.push_back(std::string(platform::Trim(NodeText(o))));
  for (auto e : xml::Children(rq, "IncludeRetElement"))
    shape.retElements.push_back(std::string(platform::Trim(NodeText(e))));
  Answer a;
  ShapeRecord(a.body, text, shape);
  return a;
}

// The company's restore and condense times. A file keeps the record it was
// given (created, imported or set); an older file without one answers with
// the time of its first record for both, as a file never restored or
// condensed since it was made.
Answer Engine::CompanyActivityQuery(pugi::xml_node rq) {
  std::string text = file_.Single("CompanyActivity");
  if (text.empty()) {
    Stmt s(file_.db(), "SELECT min(created) FROM records WHERE created > 0");
    std::int64_t first = s.Step() && !s.IsNull(0) ? s.Int(0) : now_;
    std::string t = FormatDateTime(first);
    text = "<CompanyActivityRet><LastRestoreTime>" + t + "</LastRestoreTime><LastCondenseTime>" + t +
           "</LastCondenseTime></CompanyActivityRet>";
  }
  Shape shape;
  for (auto e : xml::Children(rq, "IncludeRetElement"))
    shape.retElements.push_back(std::string(platform::Trim(NodeText(e))));
  Answer a;
  ShapeRecord(a.body, text, shape);
  return a;
}

namespace {
bool HasLine(pugi::xml_node n, std::string_view lineId) {
  for (auto c : xml::ChildElements(n)) {
    if (std::string_view(c.name()) == "TxnLineID" && platform::Trim(NodeText(c)) == lineId) return true;
    if (c.first_child().type() == pugi::node_element && HasLine(c, lineId)) return true;
  }
  return false;
}
}  // namespace

// Marks a transaction, or one of its lines, cleared, not cleared or pending.
// QuickBooks answers with an empty ClearedStatusModRs; the status is kept
// beside the record, not in it, because no query answer carries it.
Answer Engine::ClearedStatusMod(pugi::xml_node rq) {
  auto mod = xml::Child(rq, "ClearedStatusMod");
  if (!mod) ParseFailed();
  std::string id(platform::Trim(ChildValue(mod, "TxnID")));
  std::string lineId(platform::Trim(ChildValue(mod, "TxnLineID")));
  std::string status(platform::Trim(ChildValue(mod, "ClearedStatus")));
  if (id.empty() || (status != "Cleared" && status != "NotCleared" && status != "Pending"))
    ParseFailed();
  auto row = file_.ById(id);
  const TypeInfo* type = row ? FindType(row->type) : nullptr;
  if (!type || !type->txn)
    return Error(3120, "Object \"" + id + "\" specified in the request cannot be found.");
  if (!lineId.empty()) {
    pugi::xml_document d;
    if (!xml::Parse(d, row->xml).ok || !HasLine(d.document_element(), lineId))
      return Error(3120, "Object \"" + lineId + "\" specified in the request cannot be found.");
  }
  file_.SetCleared(id, lineId, status);
  return Answer{};
}

// ---------------------------------------------------------------------------
// Reports: the canned answer stored for the report, else one computed from
// the company's records.

Answer Engine::ReportQuery(pugi::xml_node rq, const std::string& name) {
  std::string reportType;
  for (auto c : xml::ChildElements(rq))
    if (EndsWith(c.name(), "ReportType")) reportType = std::string(platform::Trim(NodeText(c)));
  Stmt s(file_.db(),
         "SELECT xml FROM reports WHERE request=? AND (report_type=? OR report_type='') "
         "ORDER BY report_type DESC");
  s.Bind(1, name).Bind(2, reportType);
  Answer a;
  if (s.Step()) {
    a.body = s.Text(0);
    return a;
  }
  return ComputedReport(file_, rq, name, reportType, now_);
}

// Subscriptions are answered in Subscriptions.cpp.

}  // namespace QbSim