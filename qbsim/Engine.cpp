#include "qbsim/Engine.h"

#include <functional>

#include <algorithm>
#include <cstring>
#include <random>
#include <set>
#include <variant>

#include "platform/qbxmlrp/RequestProcessor.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/OleDate.h"
#include "platform/runtime/ReportDates.h"
#include "platform/runtime/Text.h"
#include "platform/xml/Xml.h"

namespace QbSim {

using platform::IEquals;
namespace xml = platform::xml;

namespace {

[[noreturn]] void ParseFailed() {
  platform::Raise(platform::qbxmlrp::rperr::kRequestParseFailed, "QBXMLRP2",
                  "QuickBooks found an error when parsing the provided XML text stream.");
}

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

std::string NewGuid() {
  static thread_local std::mt19937_64 rng{std::random_device{}()};
  static const char* hex = "0123456789abcdef";
  std::string g = "{";
  for (int i = 0; i < 32; ++i) {
    if (i == 8 || i == 12 || i == 16 || i == 20) g += '-';
    g += hex[rng() & 15];
  }
  return g + "}";
}

const char* const kReportRequests[] = {
    "GeneralSummaryReportQueryRq", "GeneralDetailReportQueryRq", "JobReportQueryRq",
    "TimeReportQueryRq",           "AgingReportQueryRq",         "BudgetSummaryReportQueryRq",
    "CustomDetailReportQueryRq",   "CustomSummaryReportQueryRq", "PayrollSummaryReportQueryRq",
    "PayrollDetailReportQueryRq"};

bool IsLineElement(std::string_view n) {
  return EndsWith(n, "LineRet") || EndsWith(n, "LineGroupRet") || EndsWith(n, "AppliedToTxnRet") ||
         n == "JournalDebitLine" || n == "JournalCreditLine" || n == "SalesTaxPaymentCheckLine";
}

using Param = std::variant<std::string, std::int64_t>;

void BindAll(Stmt& s, const std::vector<Param>& ps) {
  int i = 1;
  for (auto& p : ps) {
    if (auto str = std::get_if<std::string>(&p)) s.Bind(i++, *str);
    else s.Bind(i++, std::get<std::int64_t>(p));
  }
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

bool IsContinue(pugi::xml_node rq) {
  std::string it = xml::Attr(rq, "iterator");
  return it == "Continue" || it == "Stop";
}

// The answer of a query of one record, as its metaData asks: with the count
// of records beside them, or the count alone.
Answer OneRecord(pugi::xml_node rq, Answer a) {
  std::string metaData = xml::Attr(rq, "metaData");
  if (a.IsError() || (metaData != "MetaDataOnly" && metaData != "MetaDataAndResponseData")) return a;
  a.retCount = a.body.empty() ? 0 : 1;
  if (metaData == "MetaDataOnly") a.body.clear();
  return a;
}

std::optional<std::int64_t> MaxReturned(pugi::xml_node rq) {
  auto m = xml::Child(rq, "MaxReturned");
  if (!m) return std::nullopt;
  auto v = platform::ParseInt(platform::Trim(NodeText(m)));
  if (!v || *v < 0) ParseFailed();
  return v;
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

std::string Engine::Process(const std::string& request, bool subscription,
                            const Fault* statusFault) {
  pugi::xml_document doc;
  if (!xml::Parse(doc, request).ok) ParseFailed();

  HostInfo host = file_.Host();
  country_ = host.country;
  online_ = host.online;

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
    Answer a;
    if (statusFault && rq == requests.front()) {
      int code = statusFault->statusCode;
      a.code = code;
      a.severity = code == 0 || code == 1 ? "Info" : (code >= 500 && code < 1000) ? "Warn" : "Error";
      a.message = statusFault->statusMessage.empty() ? StatusMessageFor(code) : statusFault->statusMessage;
    } else {
      a = subscriptionSet ? Subscription(rq, name) : Dispatch(rq, name);
    }
    std::string rs = name.substr(0, name.size() - 2) + "Rs";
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

Answer Engine::Dispatch(pugi::xml_node rq, const std::string& name) {
  std::string_view n = name;
  if (n == "HostQueryRq") return OneRecord(rq, HostQuery());
  if (n == "CompanyQueryRq" || n == "PreferencesQueryRq") return OneRecord(rq, SingleQuery(rq, name));
  if (n == "CompanyActivityQueryRq") return OneRecord(rq, CompanyActivityQuery(rq));
  if (n == "ClearedStatusModRq") return ClearedStatusMod(rq);
  if (n == "ListDelRq") return ListDel(rq);
  if (n == "TxnDelRq") return TxnDel(rq);
  if (n == "TxnVoidRq") return TxnVoid(rq);
  if (n == "ListDeletedQueryRq") return DeletedQuery(rq, true);
  if (n == "TxnDeletedQueryRq") return DeletedQuery(rq, false);
  if (n == "TransactionQueryRq") return TransactionQuery(rq);
  if (n == "BillToPayQueryRq") return BillToPayQuery(file_, rq);
  if (n == "DataExtDefQueryRq") return DataExtDefQuery(rq);
  if (n == "DataExtDefAddRq") return DataExtDefAdd(rq);
  if (n == "DataExtDefModRq") return DataExtDefMod(rq);
  if (n == "DataExtDefDelRq") return DataExtDefDel(rq);
  if (n == "DataExtAddRq" || n == "DataExtModRq") return DataExtWrite(rq, false);
  if (n == "DataExtDelRq") return DataExtWrite(rq, true);
  if (n == "ListDisplayAddRq" || n == "ListDisplayModRq" || n == "TxnDisplayAddRq" ||
      n == "TxnDisplayModRq")
    return Answer{};
  for (auto r : kReportRequests)
    if (n == r) return ReportQuery(rq, name);
  if (n == "ReceivePaymentToDepositQueryRq") {
    // Payments waiting in undeposited funds, in their summary form, from the
    // index the company file keeps of them and of what each deposit holds.
    if (IsContinue(rq)) return ContinueIterator(rq);
    std::vector<std::int64_t> rowids;
    Stmt s(file_.db(), "SELECT rowid FROM to_deposit WHERE deposited=0 ORDER BY rowid");
    while (s.Step()) rowids.push_back(s.Int(0));
    return Page(rq, std::move(rowids), Shape{}, Render::ToDeposit);
  }
  if (EndsWith(n, "QueryRq")) {
    auto types = QueryTypes(n.substr(0, n.size() - 7));
    if (n == "EntityQueryRq" && file_.Meta("vendor_employee_access") == "none") {
      // A login without vendors and employees sees the rest, with a warning.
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

// The top-level elements of a stored record read from its text, where the
// text has the plain form the store writes: tags without attributes, no
// comments, CDATA, declarations, character references or NUL, and nested
// well within what a reader may walk. False for any other text, which is
// then left to the parsed record.
bool TopElements(std::string_view text, std::string_view& root, std::vector<TopElement>& out) {
  constexpr std::size_t kDepthLimit = 64;
  if (std::memchr(text.data(), '\0', text.size()) || FindByRare(text, "&#", 1)) return false;
  // A tag of a name and nothing else ("Name", "/Name", "Name/").
  auto plainTag = [](std::string_view tag) {
    std::string_view name = tag.substr(tag.starts_with('/') ? 1 : 0);
    if (name.empty() || !(platform::IsAsciiAlpha(name[0]) || name[0] == '_')) return false;
    for (char c : tag)
      if (c == '=' || c == '"' || c == '\'' || c == '!' || c == '?' || c == '<' || platform::IsAsciiSpace(c)) return false;
    return true;
  };
  auto nextLt = [&](std::size_t from) {
    const void* p = from < text.size() ? std::memchr(text.data() + from, '<', text.size() - from) : nullptr;
    return p ? std::size_t(static_cast<const char*>(p) - text.data()) : std::string_view::npos;
  };
  if (!text.starts_with('<')) return false;
  std::size_t gt = text.find('>');
  if (gt == std::string_view::npos) return false;
  root = text.substr(1, gt - 1);
  if (!plainTag(root) || root.front() == '/' || root.back() == '/') return false;
  const std::size_t closeAt = text.size() - std::min(text.size(), root.size() + 3);
  if (closeAt <= gt || text.substr(closeAt, 2) != "</" || text.substr(closeAt + 2, root.size()) != root ||
      text.back() != '>')
    return false;
  for (std::size_t pos = gt + 1; pos < closeAt;) {
    if (text[pos] != '<') return false;  // text of the record's own
    std::size_t e = text.find('>', pos);
    if (e == std::string_view::npos || e >= closeAt) return false;
    std::string_view tag = text.substr(pos + 1, e - pos - 1);
    if (!plainTag(tag) || tag.front() == '/') return false;
    TopElement el;
    if (tag.back() == '/') {
      el.name = tag.substr(0, tag.size() - 1);
      el.whole = text.substr(pos, e + 1 - pos);
      out.push_back(el);
      pos = e + 1;
      continue;
    }
    el.name = tag;
    std::size_t lt = nextLt(e + 1);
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
    // An element of elements: passed over tag by tag to its end, each end
    // tag matched to its start.
    std::vector<std::string_view> open{tag};
    std::size_t p = lt;
    while (!open.empty()) {
      if (p == std::string_view::npos || p >= closeAt) return false;
      std::size_t q = text.find('>', p);
      if (q == std::string_view::npos || q >= closeAt) return false;
      std::string_view t = text.substr(p + 1, q - p - 1);
      if (!plainTag(t)) return false;
      if (t.front() == '/') {
        if (t.substr(1) != open.back()) return false;
        open.pop_back();
      } else if (t.back() != '/') {
        open.push_back(t);
        if (open.size() > kDepthLimit) return false;
      }
      p = open.empty() ? q + 1 : nextLt(q + 1);
    }
    el.whole = text.substr(pos, p - pos);
    out.push_back(el);
    pos = p;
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
// List and transaction queries.

Answer Engine::Query(pugi::xml_node rq, const std::vector<const TypeInfo*>& types) {
  if (IsContinue(rq)) return ContinueIterator(rq);
  std::string iterator = xml::Attr(rq, "iterator");
  std::optional<std::int64_t> maxReturned = MaxReturned(rq);
  std::string metaData = xml::Attr(rq, "metaData");
  bool metaOnly = metaData == "MetaDataOnly";
  bool withMeta = metaOnly || metaData == "MetaDataAndResponseData";
  if (!iterator.empty() && iterator != "Start") ParseFailed();

  bool txn = types.front()->txn;
  Shape shape;
  shape.txn = txn;
  shape.fullNames = types.size() > 1 && std::string_view(types.front()->nameGroup) == "entity";
  shape.includeLines = IEquals(platform::Trim(ChildValue(rq, "IncludeLineItems")), "true") ||
                       platform::Trim(ChildValue(rq, "IncludeLineItems")) == "1";
  shape.includeLinked = IEquals(platform::Trim(ChildValue(rq, "IncludeLinkedTxns")), "true") ||
                        platform::Trim(ChildValue(rq, "IncludeLinkedTxns")) == "1";
  for (auto o : xml::Children(rq, "OwnerID")) shape.owners.push_back(std::string(platform::Trim(NodeText(o))));
  for (auto e : xml::Children(rq, "IncludeRetElement"))
    shape.retElements.push_back(std::string(platform::Trim(NodeText(e))));

  std::string where;
  std::vector<Param> ps;
  auto add = [&](const std::string& clause) {
    where += where.empty() ? " WHERE " : " AND ";
    where += clause;
  };
  {
    std::string in = "type IN (";
    for (size_t i = 0; i < types.size(); ++i) {
      in += i ? ",?" : "?";
      ps.push_back(std::string(types[i]->name));
    }
    add(in + ")");
  }

  // Asked for by ID or name: those records, in the order asked, whatever
  // their status; the ones QuickBooks cannot find make the answer partial.
  std::vector<std::string> ids, names;
  for (auto c : xml::Children(rq, txn ? "TxnID" : "ListID")) ids.push_back(std::string(platform::Trim(NodeText(c))));
  if (!txn)
    for (auto c : xml::Children(rq, "FullName")) names.push_back(NodeText(c));
  if (!ids.empty() || !names.empty()) {
    std::vector<std::int64_t> rowids;
    std::string missing;
    Stmt byId(file_.db(), "SELECT rowid FROM records" + where + " AND id=?");
    for (auto& id : ids) {
      auto p = ps;
      p.push_back(id);
      BindAll(byId, p);
      if (byId.Step()) rowids.push_back(byId.Int(0));
      else if (missing.empty()) missing = id;
      byId.Reset();
    }
    Stmt byName(file_.db(), "SELECT rowid FROM records" + where + " AND name=? COLLATE NOCASE");
    for (auto& nm : names) {
      auto p = ps;
      p.push_back(nm);
      BindAll(byName, p);
      if (byName.Step()) rowids.push_back(byName.Int(0));
      else if (missing.empty()) missing = nm;
      byName.Reset();
    }
    Answer a;
    if (maxReturned && rowids.size() > std::size_t(*maxReturned)) rowids.resize(std::size_t(*maxReturned));
    if (!metaOnly) Emit(a, rowids, 0, rowids.size(), shape, Render::Record);
    if (withMeta) a.retCount = std::int64_t(rowids.size());
    if (!missing.empty()) {
      a.code = 500;
      a.severity = "Warn";
      a.message = "The query request has not been fully completed. There was a required element (\"" +
                  missing + "\") that could not be found in QuickBooks.";
    }
    return a;
  }

  // Filters.
  // Templates have no active status to filter on: a template query answers
  // every template.
  if (!txn && types.front()->hasActive && std::string_view(types.front()->name) != "Template") {
    std::string status = std::string(platform::Trim(ChildValue(rq, "ActiveStatus")));
    if (status.empty() || status == "ActiveOnly") add("active=1");
    else if (status == "InactiveOnly") add("active=0");
    else if (status != "All") ParseFailed();
  }
  auto modifiedRange = [&](pugi::xml_node holder) {
    auto f = xml::Child(holder, "FromModifiedDate");
    auto t = xml::Child(holder, "ToModifiedDate");
    if (f) {
      auto v = ParseDateTime(NodeText(f));
      if (!v) ParseFailed();
      add("modified >= ?");
      ps.push_back(*v);
    }
    if (t) {
      auto v = ParseDateTime(NodeText(t), true);
      if (!v) ParseFailed();
      add("modified <= ?");
      ps.push_back(*v);
    }
  };
  modifiedRange(rq);
  if (auto m = xml::Child(rq, "ModifiedDateRangeFilter")) modifiedRange(m);
  if (auto d = xml::Child(rq, "TxnDateRangeFilter")) {
    std::string from = ChildValue(d, "FromTxnDate"), to = ChildValue(d, "ToTxnDate");
    std::string macro = ChildValue(d, "DateMacro");
    if (!macro.empty()) MacroRange(platform::Trim(macro), now_, from, to);
    if (!from.empty()) {
      if (!ParseDateTime(from)) ParseFailed();
      add("txn_date >= ?");
      ps.push_back(std::string(platform::Trim(from)).substr(0, 10));
    }
    if (!to.empty()) {
      if (!ParseDateTime(to)) ParseFailed();
      add("txn_date <= ?");
      ps.push_back(std::string(platform::Trim(to)).substr(0, 10));
    }
  }
  auto refFilter = [&](pugi::xml_node f, const char* idCol, const char* nameCol) {
    if (!f) return;
    std::string clause;
    auto orAdd = [&](const std::string& c) { clause += clause.empty() ? c : " OR " + c; };
    for (auto c : xml::Children(f, "ListID")) {
      orAdd(std::string(idCol) + "=?");
      ps.push_back(std::string(platform::Trim(NodeText(c))));
    }
    for (auto c : xml::Children(f, "FullName")) {
      orAdd(std::string(nameCol) + "=? COLLATE NOCASE");
      ps.push_back(NodeText(c));
    }
    std::string withChildren = ChildValue(f, "FullNameWithChildren");
    if (auto lc = xml::Child(f, "ListIDWithChildren")) {
      if (auto row = file_.ById(platform::Trim(NodeText(lc)))) withChildren = row->name;
      else withChildren = "\x01no such record";
    }
    if (!withChildren.empty()) {
      orAdd(std::string("(") + nameCol + "=? COLLATE NOCASE OR substr(" + nameCol + ",1,length(?)+1)=?||':' COLLATE NOCASE)");
      ps.push_back(withChildren);
      ps.push_back(withChildren);
      ps.push_back(withChildren);
    }
    if (!clause.empty()) add("(" + clause + ")");
  };
  refFilter(xml::Child(rq, "EntityFilter"), "entity_id", "entity_name");
  refFilter(xml::Child(rq, "AccountFilter"), "account_id", "account_name");
  auto textFilter = [&](pugi::xml_node f, const char* valueName, const char* col) {
    if (!f) return;
    std::string crit = std::string(platform::Trim(ChildValue(f, "MatchCriterion")));
    std::string v = ChildValue(f, valueName);
    std::string c = col;
    if (crit == "StartsWith") add("substr(" + c + ",1,length(?))=? COLLATE NOCASE");
    else if (crit == "Contains") add("instr(lower(" + c + "),lower(?))>0");
    else if (crit == "EndsWith") add("substr(" + c + ",-length(?))=? COLLATE NOCASE");
    else ParseFailed();
    ps.push_back(v);
    if (crit != "Contains") ps.push_back(v);
  };
  textFilter(xml::Child(rq, "NameFilter"), "Name", "name");
  textFilter(xml::Child(rq, "RefNumberFilter"), "RefNumber", "ref_number");
  auto rangeFilter = [&](pugi::xml_node f, const char* fromName, const char* toName, const char* col) {
    if (!f) return;
    if (auto fr = xml::Child(f, fromName)) {
      add(std::string(col) + ">=? COLLATE NOCASE");
      ps.push_back(NodeText(fr));
    }
    if (auto to = xml::Child(f, toName)) {
      add(std::string(col) + "<=? COLLATE NOCASE");
      ps.push_back(NodeText(to));
    }
  };
  rangeFilter(xml::Child(rq, "NameRangeFilter"), "FromName", "ToName", "name");
  rangeFilter(xml::Child(rq, "RefNumberRangeFilter"), "FromRefNumber", "ToRefNumber", "ref_number");
  {
    auto refs = xml::Children(rq, "RefNumber");
    auto refsCase = xml::Children(rq, "RefNumberCaseSensitive");
    if (!refs.empty() || !refsCase.empty()) {
      std::string clause;
      for (auto r : refs) {
        clause += clause.empty() ? "ref_number=? COLLATE NOCASE" : " OR ref_number=? COLLATE NOCASE";
        ps.push_back(NodeText(r));
      }
      for (auto r : refsCase) {
        clause += clause.empty() ? "ref_number=?" : " OR ref_number=?";
        ps.push_back(NodeText(r));
      }
      add("(" + clause + ")");
    }
  }
  {
    // AccountType is not an indexed column: it is matched in the stored
    // record, where it stands once, at the top level.
    static const char* const kAccountTypes[] = {
        "AccountsPayable", "AccountsReceivable", "Bank", "CostOfGoodsSold", "CreditCard", "Equity",
        "Expense", "FixedAsset", "Income", "LongTermLiability", "NonPosting", "OtherAsset",
        "OtherCurrentAsset", "OtherCurrentLiability", "OtherExpense", "OtherIncome"};
    auto accountTypes = xml::Children(rq, "AccountType");
    if (!accountTypes.empty() && std::string_view(types.front()->name) == "Account") {
      std::string clause;
      for (auto t : accountTypes) {
        std::string v(platform::Trim(NodeText(t)));
        if (std::find(std::begin(kAccountTypes), std::end(kAccountTypes), v) == std::end(kAccountTypes))
          ParseFailed();
        clause += clause.empty() ? "instr(xml, ?) > 0" : " OR instr(xml, ?) > 0";
        ps.push_back("<AccountType>" + v + "</AccountType>");
      }
      add("(" + clause + ")");
    }
  }
  std::string paid = std::string(platform::Trim(ChildValue(rq, "PaidStatus")));
  if (paid == "PaidOnly") add("paid=1");
  else if (paid == "NotPaidOnly") add("(paid IS NULL OR paid=0)");

  std::string order = txn ? " ORDER BY rowid" : " ORDER BY name COLLATE NOCASE, rowid";
  std::vector<std::int64_t> rowids;
  {
    Stmt s(file_.db(), "SELECT rowid FROM records" + where + order);
    BindAll(s, ps);
    while (s.Step()) rowids.push_back(s.Int(0));
  }
  FilterByTotalBalance(file_, rq, rowids);

  return Page(rq, std::move(rowids), shape, Render::Record);
}

Answer Engine::ContinueIterator(pugi::xml_node rq) {
  std::string iterator = xml::Attr(rq, "iterator");
  std::string iteratorID = xml::Attr(rq, "iteratorID");
  std::string metaData = xml::Attr(rq, "metaData");
  bool metaOnly = metaData == "MetaDataOnly";
  bool withMeta = metaOnly || metaData == "MetaDataAndResponseData";
  std::optional<std::int64_t> maxReturned = MaxReturned(rq);
  auto it = session_.iterators.find(iteratorID);
  if (it == session_.iterators.end())
    return Error(3391, "The iterator \"" + iteratorID +
                           "\" is not valid. It may have expired or been stopped.");
  Answer a;
  if (iterator == "Stop") {
    session_.iterators.erase(it);
    a.remaining = 0;
    a.iteratorID = iteratorID;
    return a;
  }
  Iterator& iter = it->second;
  std::size_t left = iter.rowids.size() - iter.pos;
  std::size_t n = maxReturned ? std::min<std::size_t>(left, std::size_t(*maxReturned)) : left;
  if (!metaOnly) Emit(a, iter.rowids, iter.pos, n, iter.shape, iter.render);
  iter.pos += n;
  if (withMeta) a.retCount = std::int64_t(n);
  a.remaining = std::int64_t(iter.rowids.size() - iter.pos);
  a.iteratorID = iteratorID;
  if (iter.pos >= iter.rowids.size()) session_.iterators.erase(it);
  if (n == 0 && !metaOnly) {
    Answer none = NoMatch();
    none.remaining = a.remaining;
    none.iteratorID = a.iteratorID;
    if (withMeta) none.retCount = 0;
    return none;
  }
  return a;
}

Answer Engine::Page(pugi::xml_node rq, std::vector<std::int64_t> rowids, const Shape& shape,
                    Render render) {
  std::string metaData = xml::Attr(rq, "metaData");
  std::string iterator = xml::Attr(rq, "iterator");
  bool metaOnly = metaData == "MetaDataOnly";
  bool withMeta = metaOnly || metaData == "MetaDataAndResponseData";
  std::optional<std::int64_t> maxReturned = MaxReturned(rq);
  if (!iterator.empty() && iterator != "Start") ParseFailed();

  if (iterator == "Start") {
    Answer a;
    std::size_t n = maxReturned ? std::min<std::size_t>(rowids.size(), std::size_t(*maxReturned))
                                : rowids.size();
    if (metaOnly) {
      a.retCount = std::int64_t(rowids.size());
      if (rowids.empty()) {
        Answer none = NoMatch();
        none.retCount = 0;
        return none;
      }
      return a;
    }
    if (rowids.empty()) {
      Answer none = NoMatch();
      if (withMeta) none.retCount = 0;
      none.remaining = 0;
      none.iteratorID = NewGuid();
      return none;
    }
    Emit(a, rowids, 0, n, shape, render);
    if (withMeta) a.retCount = std::int64_t(n);
    a.remaining = std::int64_t(rowids.size() - n);
    a.iteratorID = NewGuid();
    if (n < rowids.size()) {
      Iterator it;
      it.rowids = std::move(rowids);
      it.pos = n;
      it.shape = shape;
      it.render = render;
      session_.iterators[a.iteratorID] = std::move(it);
    }
    return a;
  }

  if (maxReturned && rowids.size() > std::size_t(*maxReturned)) rowids.resize(std::size_t(*maxReturned));
  if (rowids.empty()) {
    Answer none = NoMatch();
    if (withMeta) none.retCount = 0;
    return none;
  }
  Answer a;
  if (withMeta) a.retCount = std::int64_t(rowids.size());
  if (!metaOnly) Emit(a, rowids, 0, rowids.size(), shape, render);
  return a;
}

namespace {
std::string DeletedSummary(bool list, Stmt& s) {
  std::string b = list ? "<ListDeletedRet><ListDelType>" : "<TxnDeletedRet><TxnDelType>";
  b += xml::EscapeText(s.Text(0));
  b += list ? "</ListDelType><ListID>" : "</TxnDelType><TxnID>";
  b += xml::EscapeText(s.Text(1));
  b += list ? "</ListID>" : "</TxnID>";
  b += "<TimeCreated>" + FormatDateTime(s.Int(3)) + "</TimeCreated>";
  b += "<TimeDeleted>" + FormatDateTime(s.Int(4)) + "</TimeDeleted>";
  if (!s.IsNull(2) && !s.Text(2).empty()) {
    b += list ? "<FullName>" : "<RefNumber>";
    b += xml::EscapeText(s.Text(2));
    b += list ? "</FullName>" : "</RefNumber>";
  }
  b += list ? "</ListDeletedRet>" : "</TxnDeletedRet>";
  return b;
}
}  // namespace

void Engine::Emit(Answer& a, const std::vector<std::int64_t>& rowids, std::size_t from,
                  std::size_t count, const Shape& shape, Render render) {
  AnswerRecords r;
  if (from < rowids.size())
    r.rowids.assign(rowids.begin() + std::ptrdiff_t(from),
                    rowids.begin() + std::ptrdiff_t(std::min(rowids.size(), from + count)));
  r.shape = shape;
  r.render = render;
  a.records = std::move(r);
}

void Engine::WriteRecords(std::string& out, const AnswerRecords& records) {
  const Render render = records.render;
  const Shape& shape = records.shape;
  const char* sql = "SELECT type, xml FROM records WHERE rowid=?";
  if (render == Render::Transaction) sql = "SELECT '', summary FROM txn_summary WHERE rowid=?";
  if (render == Render::ToDeposit) sql = "SELECT '', summary FROM to_deposit WHERE rowid=?";
  if (render == Render::ListDeleted || render == Render::TxnDeleted)
    sql = "SELECT del_type,id,name,created,deleted FROM deleted WHERE rowid=?";
  Stmt s(file_.db(), sql);
  const std::size_t start = out.size();
  for (std::size_t i = 0; i < records.rowids.size(); ++i) {
    s.Bind(1, records.rowids[i]);
    if (s.Step()) {
      switch (render) {
        case Render::Record: ShapeRecord(out, s.View(1), shape); break;
        case Render::Transaction:
        case Render::ToDeposit: out.append(s.View(1)); break;
        case Render::ListDeleted:
        case Render::TxnDeleted: out += DeletedSummary(render == Render::ListDeleted, s); break;
        case Render::DataExtDef: {
          pugi::xml_document d;
          if (!xml::Parse(d, s.View(1)).ok) break;
          auto r = d.document_element();
          // The ID is the simulator's own key; QuickBooks' record has none.
          if (auto id = xml::Child(r, "ListID")) r.remove_child(id);
          out += Serialize(r);
          break;
        }
      }
    }
    s.Reset();
    // Room for the rest, by the average of the first few: a block grows its
    // response once or twice rather than by doubling all the way.
    constexpr std::size_t kSample = 8;
    if (i + 1 == kSample && records.rowids.size() > kSample)
      out.reserve(start + (out.size() - start) / kSample * records.rowids.size() * 9 / 8);
  }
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
// Deleted records.

Answer Engine::DeletedQuery(pugi::xml_node rq, bool list) {
  if (IsContinue(rq)) return ContinueIterator(rq);
  const char* typeTag = list ? "ListDelType" : "TxnDelType";
  std::string where = " WHERE kind=?";
  std::vector<Param> ps{std::string(list ? "List" : "Txn")};
  auto types = xml::Children(rq, typeTag);
  if (types.empty()) ParseFailed();
  where += " AND del_type IN (";
  for (size_t i = 0; i < types.size(); ++i) {
    where += i ? ",?" : "?";
    ps.push_back(std::string(platform::Trim(NodeText(types[i]))));
  }
  where += ")";
  if (auto f = xml::Child(rq, "DeletedDateRangeFilter")) {
    if (auto fr = xml::Child(f, "FromDeletedDate")) {
      auto v = ParseDateTime(NodeText(fr));
      if (!v) ParseFailed();
      where += " AND deleted >= ?";
      ps.push_back(*v);
    }
    if (auto to = xml::Child(f, "ToDeletedDate")) {
      auto v = ParseDateTime(NodeText(to), true);
      if (!v) ParseFailed();
      where += " AND deleted <= ?";
      ps.push_back(*v);
    }
  }
  Stmt s(file_.db(), "SELECT rowid FROM deleted" + where + " ORDER BY rowid");
  BindAll(s, ps);
  std::vector<std::int64_t> rowids;
  while (s.Step()) rowids.push_back(s.Int(0));
  return Page(rq, std::move(rowids), Shape{}, list ? Render::ListDeleted : Render::TxnDeleted);
}

// ---------------------------------------------------------------------------
// Every transaction in its summary form.

Answer Engine::TransactionQuery(pugi::xml_node rq) {
  if (IsContinue(rq)) return ContinueIterator(rq);
  // Transactions are the records without a name group.
  std::string where = " WHERE grp IS NULL";
  std::vector<Param> ps;
  auto f = xml::Child(rq, "TransactionModifiedDateRangeFilter");
  if (f) {
    if (auto fr = xml::Child(f, "FromModifiedDate")) {
      auto v = ParseDateTime(NodeText(fr));
      if (!v) ParseFailed();
      where += " AND modified >= ?";
      ps.push_back(*v);
    }
    if (auto to = xml::Child(f, "ToModifiedDate")) {
      auto v = ParseDateTime(NodeText(to), true);
      if (!v) ParseFailed();
      where += " AND modified <= ?";
      ps.push_back(*v);
    }
  }
  if (auto d = xml::Child(rq, "TransactionDateRangeFilter")) {
    std::string from = ChildValue(d, "FromTxnDate"), to = ChildValue(d, "ToTxnDate");
    std::string macro = ChildValue(d, "DateMacro");
    if (!macro.empty()) MacroRange(platform::Trim(macro), now_, from, to);
    if (!from.empty()) { where += " AND txn_date >= ?"; ps.push_back(from.substr(0, 10)); }
    if (!to.empty()) { where += " AND txn_date <= ?"; ps.push_back(to.substr(0, 10)); }
  }
  std::set<std::string> typeFilter;
  if (auto t = xml::Child(rq, "TransactionTypeFilter"))
    for (auto n : xml::Children(t, "TxnTypeFilter")) typeFilter.insert(std::string(platform::Trim(NodeText(n))));
  if (!typeFilter.empty() && !typeFilter.count("All")) {
    where += " AND type IN (";
    bool first = true;
    for (auto& t : typeFilter) {
      where += first ? "?" : ",?";
      first = false;
      ps.push_back(t);
    }
    where += ")";
  }
  Stmt s(file_.db(), "SELECT rowid FROM records" + where + " ORDER BY rowid");
  BindAll(s, ps);
  std::vector<std::int64_t> rowids;
  while (s.Step()) rowids.push_back(s.Int(0));
  return Page(rq, std::move(rowids), Shape{}, Render::Transaction);
}

// ---------------------------------------------------------------------------
// Custom fields.

Answer Engine::DataExtDefQuery(pugi::xml_node rq) {
  if (IsContinue(rq)) return ContinueIterator(rq);
  std::vector<std::string> owners;
  for (auto o : xml::Children(rq, "OwnerID")) owners.push_back(std::string(platform::Trim(NodeText(o))));
  std::vector<std::string> assigned;
  for (auto o : xml::Children(rq, "AssignToObject")) assigned.push_back(std::string(platform::Trim(NodeText(o))));
  Stmt s(file_.db(), "SELECT rowid, xml FROM records WHERE type='DataExtDef' ORDER BY rowid");
  std::vector<std::int64_t> rowids;
  while (s.Step()) {
    pugi::xml_document d;
    if (!xml::Parse(d, s.Text(1)).ok) continue;
    auto r = d.document_element();
    std::string owner = ChildValue(r, "OwnerID");
    if (!owners.empty() && std::none_of(owners.begin(), owners.end(),
                                        [&](auto& o) { return IEquals(o, owner); }))
      continue;
    if (!assigned.empty()) {
      bool any = false;
      for (auto t : xml::Children(r, "AssignToObject"))
        if (std::find(assigned.begin(), assigned.end(), NodeText(t)) != assigned.end()) any = true;
      if (!any) continue;
    }
    rowids.push_back(s.Int(0));
  }
  return Page(rq, std::move(rowids), Shape{}, Render::DataExtDef);
}

Answer Engine::DataExtDefAdd(pugi::xml_node rq) {
  auto add = xml::Child(rq, "DataExtDefAdd");
  if (!add) ParseFailed();
  std::string owner = ChildValue(add, "OwnerID"), name = ChildValue(add, "DataExtName");
  if (name.empty()) ParseFailed();
  std::string key = "DEF-" + owner + "-" + name;
  if (file_.ById(key))
    return Error(3100, "The name \"" + name + "\" of the list element is already in use.");
  pugi::xml_document d;
  auto r = d.append_child("DataExtDefRet");
  r.append_child("ListID").text().set(key.c_str());
  for (auto c : xml::ChildElements(add)) r.append_copy(c);
  file_.Put(r, *FindType("DataExtDef"));
  r.remove_child("ListID");
  Answer a;
  a.body = Serialize(r);
  return a;
}

// A definition is renamed (DataExtNewName), and assigned to or removed from
// object types; its type never changes. The answer is the whole definition.
Answer Engine::DataExtDefMod(pugi::xml_node rq) {
  auto mod = xml::Child(rq, "DataExtDefMod");
  if (!mod) ParseFailed();
  std::string owner = ChildValue(mod, "OwnerID"), name = ChildValue(mod, "DataExtName");
  std::string key = "DEF-" + owner + "-" + name;
  auto row = file_.ById(key);
  if (!row) return Error(3120, "Object \"" + name + "\" specified in the request cannot be found.");
  pugi::xml_document d;
  xml::Parse(d, row->xml);
  auto r = d.document_element();
  std::string newName = ChildValue(mod, "DataExtNewName");
  std::string newKey = newName.empty() ? key : "DEF-" + owner + "-" + newName;
  if (newKey != key && file_.ById(newKey))
    return Error(3100, "The name \"" + newName + "\" of the list element is already in use.");
  for (auto c : xml::Children(mod, "AssignToObject")) {
    bool held = false;
    for (auto a : xml::Children(r, "AssignToObject"))
      if (NodeText(a) == NodeText(c)) held = true;
    if (!held) r.append_copy(c);
  }
  for (auto c : xml::Children(mod, "RemoveFromObject"))
    for (auto a : xml::Children(r, "AssignToObject"))
      if (NodeText(a) == NodeText(c)) {
        r.remove_child(a);
        break;
      }
  if (newKey != key) {
    if (auto n = xml::Child(r, "DataExtName")) n.text().set(newName.c_str());
    if (auto id = xml::Child(r, "ListID")) id.text().set(newKey.c_str());
    file_.Remove(key);
  }
  file_.Put(r, *FindType("DataExtDef"));
  if (auto id = xml::Child(r, "ListID")) r.remove_child(id);
  Answer a;
  a.body = Serialize(r);
  return a;
}

Answer Engine::DataExtDefDel(pugi::xml_node rq) {
  std::string owner = ChildValue(rq, "OwnerID"), name = ChildValue(rq, "DataExtName");
  std::string key = "DEF-" + owner + "-" + name;
  if (!file_.ById(key))
    return Error(3120, "Object \"" + name + "\" specified in the request cannot be found.");
  file_.Remove(key);
  Answer a;
  a.body = "<DataExtDefDelRet><OwnerID>" + xml::EscapeText(owner) + "</OwnerID><DataExtName>" +
           xml::EscapeText(name) + "</DataExtName><TimeDeleted>" + FormatDateTime(now_) +
           "</TimeDeleted></DataExtDefDelRet>";
  return a;
}

Answer Engine::DataExtWrite(pugi::xml_node rq, bool del) {
  auto op = xml::Child(rq, del ? "DataExtDel" : (xml::Child(rq, "DataExtAdd") ? "DataExtAdd" : "DataExtMod"));
  if (!op) ParseFailed();
  std::string owner = ChildValue(op, "OwnerID"), name = ChildValue(op, "DataExtName");
  std::string id;
  if (auto ref = xml::Child(op, "ListObjRef")) {
    id = ChildValue(ref, "ListID");
    if (id.empty()) {
      std::string type = ChildValue(op, "ListDataExtType");
      std::vector<const TypeInfo*> ts = QueryTypes(type == "Item" ? "Item" : type);
      if (auto row = file_.ByName(ChildValue(ref, "FullName"), ts)) id = row->id;
    }
  } else {
    id = ChildValue(op, "TxnID");
  }
  auto row = file_.ById(id);
  if (!row) return Error(3120, "Object \"" + id + "\" specified in the request cannot be found.");
  Stmt def(file_.db(), "SELECT xml FROM records WHERE id=?");
  def.Bind(1, "DEF-" + owner + "-" + name);
  if (!def.Step())
    return Error(3120, "Object \"" + name + "\" specified in the request cannot be found.");
  pugi::xml_document dd;
  xml::Parse(dd, def.Text(0));
  std::string dataType = ChildValue(dd.document_element(), "DataExtType");

  pugi::xml_document d;
  xml::Parse(d, row->xml);
  auto top = d.document_element();
  // A line's value (TxnLineID given) is kept in that line, a group's member
  // lines included.
  auto r = top;
  std::string lineId = ChildValue(op, "TxnLineID");
  if (!lineId.empty()) {
    std::function<pugi::xml_node(pugi::xml_node)> find = [&](pugi::xml_node n) -> pugi::xml_node {
      for (auto c : xml::ChildElements(n)) {
        if (ChildValue(c, "TxnLineID") == lineId) return c;
        if (auto inner = find(c)) return inner;
      }
      return {};
    };
    r = find(top);
    if (!r) return Error(3120, "Object \"" + lineId + "\" specified in the request cannot be found.");
  }
  pugi::xml_node existing;
  for (auto e : xml::Children(r, "DataExtRet"))
    if (IEquals(ChildValue(e, "OwnerID"), owner) && ChildValue(e, "DataExtName") == name) existing = e;
  if (existing) r.remove_child(existing);
  std::string body;
  if (!del) {
    auto e = r.append_child("DataExtRet");
    e.append_child("OwnerID").text().set(owner.c_str());
    e.append_child("DataExtName").text().set(name.c_str());
    e.append_child("DataExtType").text().set(dataType.c_str());
    e.append_child("DataExtValue").text().set(ChildValue(op, "DataExtValue").c_str());
    body = Serialize(e);
  } else {
    body = "<DataExtDelRet><OwnerID>" + xml::EscapeText(owner) + "</OwnerID><DataExtName>" +
           xml::EscapeText(name) + "</DataExtName><TimeDeleted>" + FormatDateTime(now_) +
           "</TimeDeleted></DataExtDelRet>";
  }
  file_.Put(top, *FindType(row->type));
  Answer a;
  a.body = body;
  return a;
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
