/*
 * Queries QuickBooks for the transactions of one type and keeps the requested fields as text in a
 * table of columns, one per field code. A caller sets the type, then GetAll builds the request,
 * sends it and hands the answer to ParseQueryRs, which fills the count, the table and the status
 * together. The answer is scanned as text, record by record, instead of being loaded into a DOM.
 * Invoke offers the same members by name.
 */
#include "Pavimo60/reports/TxnEntries.h"

#include <pugixml.hpp>

#include "Pavimo60/enums/EnumTypes.h"
#include "Pavimo60/enums/LibraryStartup.h"
#include "Pavimo60/enums/modQBObjLib.h"
#include "Pavimo60/reports/LightScan.h"
#include "Pavimo60/session/ByNameArgs.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/xmlBldr.h"
#include "platform/runtime/Text.h"

namespace Pavimo60 {

using platform::Variant;
namespace ls = lightscan;

namespace {
constexpr const char* kFieldTagSource = "TxnEntries:FieldTag";
constexpr const char* kFeatureMissing = "This version of Pavimo does not support this feature.";
}  // namespace

std::shared_ptr<TxnEntries> TxnEntries::Create() {
  EnsureLibraryStarted();
  return std::shared_ptr<TxnEntries>(new TxnEntries());
}

void TxnEntries::SetTxnType(std::int32_t v) {
  if (v != qbTxnBill && v != qbTxnInvoice && v != qbTxnPurchaseOrder && v != qbTxnTimeTracking)
    platform::Raise(err::kLibraryFeatureMissing, src::kTxnEntries, kFeatureMissing);
  txnType_ = v;
}

std::string TxnEntries::FieldTag(std::int32_t code) {
  if (code != voFldTxnId) platform::Raise(err::kLibraryFeatureMissing, kFieldTagSource, kFeatureMissing);
  return "TxnID";
}

std::string TxnEntries::TxnTag() const { return modQBObjLib::EnumToXMLTag(txnType_, voeTxnType); }

// The type must be set first, since both the request and the expected answer take their element
// names from it: with the tag Bill, BillQueryRq is sent and BillQueryRs is looked for. The return
// value carries no result; callers read Count and StatusCode.
std::int32_t TxnEntries::GetAll(std::int32_t MaxReturned) {
  if (txnType_ == 0) platform::Raise(err::kTxnTypeNotSet, src::kTxnEntries, msg::kTxnTypeNotSet);
  const std::string query = TxnTag() + "QueryRq";
  auto b = xmlBldr::Create();
  b->NewClear();
  b->OpenAggregateOnly(query);
  if (MaxReturned > 0) b->CreateElement("MaxReturned", platform::IntToText(MaxReturned));
  // From version 4 on, the answer is narrowed to the wanted fields. For older sessions the element
  // is left out, and ParseQueryRs picks the fields out of whatever each record holds.
  if (SessionState::Current().SessionQBXMLVersionNumber >= QbVersion(4))
    for (auto code : fields_) b->CreateElement("IncludeRetElement", FieldTag(code));
  b->EndAggregate(std::string_view(query));
  std::string response = b->XMLSendToQB();
  ParseQueryRs(response);
  return 0;
}

void TxnEntries::ParseQueryRs(std::string_view text) {
  // The results of an earlier query go first, so a return before the record loop leaves Count at 0
  // and no old rows.
  count_ = 0;
  values_.clear();
  statusCode_ = 0;
  statusMessage_.clear();
  std::vector<std::string> open;
  for (auto code : fields_) open.push_back(platform::Concat({"<", FieldTag(code), ">"}));

  // 1. Declarations inside the answer are dropped.
  static constexpr std::string_view kDecl = "<?xml version=\"1.0\" ?>";
  // Must outlive the scan, because s becomes a view into it once a declaration has been cut out.
  std::string cleaned;
  std::string_view s = text;
  if (text.find(kDecl) != ls::npos) {
    cleaned.reserve(text.size());
    // Copies the stretches between declarations. With a single one at position 0, the first append
    // is empty, p moves to 22, and the second pass appends the rest and stops.
    for (std::size_t p = 0;;) {
      std::size_t at = text.find(kDecl, p);
      cleaned.append(text.substr(p, at == ls::npos ? ls::npos : at - p));
      if (at == ls::npos) break;
      p = at + kDecl.size();
    }
    s = cleaned;
  }
  // 2. The response element; a refusal is kept, "no match" is an empty list.
  std::size_t rsAt = 0;
  if (!detail::OpenResponse(s, platform::Concat({"<", TxnTag(), "QueryRs"}), rsAt, statusCode_, statusMessage_))
    return;
  pugi::xml_document doc;
  // 3. Record by record, one row each.
  auto tag = ls::NextTag(s, rsAt + 1);
  std::size_t pos = tag.found() ? tag.at : s.size();
  const std::size_t n = fields_.size();
  std::size_t rows = 0;
  while (tag.found() && pos < s.size() && tag.text.substr(0, 2) != "</") {
    std::size_t at = s.find(tag.text, pos);
    if (at == ls::npos) break;
    std::size_t begin = at + tag.text.size();
    std::size_t end = ls::Find(s, ls::ClosingTag(tag.text), begin);
    if (end == ls::npos || end == begin) break;
    // The columns are made at the first record, so an empty answer leaves the table without
    // columns.
    if (values_.empty()) values_.assign(n, {});
    // Each column grows by one empty string before the fields are looked up. A field missing from
    // the record stays empty, and the columns keep equal lengths, which the index [i][rows] relies
    // on.
    for (auto& col : values_) col.emplace_back();
    for (std::size_t i = 0; i < n; ++i) {
      auto sp = ls::Inside(s, open[i], begin, end + 1);
      if (sp.found()) values_[i][rows] = ls::Decode(s.substr(sp.begin, sp.size()), doc);
    }
    ++rows;
    // A closing tag is one character longer than its opening tag: for <BillRet>, 9 characters, the
    // scan moves 10 past end.
    pos = end + tag.text.size() + 1;
    tag = ls::NextTag(s, pos);
  }
  count_ = std::int32_t(rows);
}

namespace {

using namespace byname;

const platform::DispatchTable<TxnEntries>& Table() {
  using A = const platform::DispatchArgs&;
  static const auto table = [] {
    platform::DispatchTable<TxnEntries> t;
    detail::AddEntryMembers(t, "TxnType", &TxnEntries::TxnType, &TxnEntries::SetTxnType);
    t.Add("GetAll", [](TxnEntries& e, A a) { return Variant(e.GetAll(Long(a, 0, "MaxReturned"))); });
    return t;
  }();
  return table;
}

}  // namespace

Variant TxnEntries::Invoke(std::string_view member, const platform::DispatchArgs& args) {
  return Table().Invoke(*this, member, args);
}

}  // namespace Pavimo60
