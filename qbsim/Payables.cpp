// The simulated QuickBooks' payables answers: a vendor's open bills and
// credits (BillToPayQueryRq), and the total-balance filter of the name
// queries.
#include <algorithm>
#include <charconv>
#include <optional>
#include <string>
#include <vector>

#include "qbsim/Engine.h"
#include "qbsim/Sqlite.h"
#include "platform/runtime/Text.h"
#include "platform/xml/Xml.h"

namespace QbSim {

namespace xml = platform::xml;

namespace {

// An amount's text in cents (two decimals, as QuickBooks writes them); none
// for text that is no amount.
std::optional<std::int64_t> Cents(std::string_view text) {
  text = platform::Trim(text);
  if (text.empty()) return std::nullopt;
  double v = 0;
  auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return std::nullopt;
  return std::int64_t(v * 100 + (v < 0 ? -0.5 : 0.5));
}

bool Compare(const std::string& op, std::int64_t a, std::int64_t b) {
  if (op == "LessThan") return a < b;
  if (op == "LessThanEqual") return a <= b;
  if (op == "Equal") return a == b;
  if (op == "GreaterThan") return a > b;
  if (op == "GreaterThanEqual") return a >= b;
  return false;
}

std::string RecordXml(CompanyFile& file, std::int64_t rowid) {
  Stmt s(file.db(), "SELECT xml FROM records WHERE rowid=?");
  s.Bind(1, rowid);
  return s.Step() ? s.Text(0) : std::string();
}

// Whether a reference element names the record of that ListID or full name.
bool RefMatches(pugi::xml_node ref, const std::string& id, const std::string& name) {
  if (!ref) return false;
  if (!id.empty()) return platform::Trim(ChildValue(ref, "ListID")) == id;
  return platform::IEquals(ChildValue(ref, "FullName"), name);
}

}  // namespace

// TotalBalance where the record has one (a customer with jobs), else Balance.
void FilterByTotalBalance(CompanyFile& file, pugi::xml_node rq, std::vector<std::int64_t>& rowids) {
  auto f = xml::Child(rq, "TotalBalanceFilter");
  if (!f) return;
  std::string op(platform::Trim(ChildValue(f, "Operator")));
  auto amount = Cents(ChildValue(f, "Amount"));
  static const char* const kOperators[] = {"LessThan", "LessThanEqual", "Equal", "GreaterThan",
                                           "GreaterThanEqual"};
  if (!amount || std::find(std::begin(kOperators), std::end(kOperators), op) == std::end(kOperators))
    ParseFailed();
  std::vector<std::int64_t> kept;
  for (auto id : rowids) {
    pugi::xml_document d;
    if (!xml::Parse(d, RecordXml(file, id)).ok) continue;
    auto r = d.document_element();
    auto total = xml::Child(r, "TotalBalance");
    auto balance = Cents(total ? NodeText(total) : ChildValue(r, "Balance"));
    if (Compare(op, balance.value_or(0), *amount)) kept.push_back(id);
  }
  rowids = std::move(kept);
}

// The payee's bills not paid yet and its vendor credits with credit left,
// each in its own BillToPayRet; with an AP account only that account's.
Answer BillToPayQuery(CompanyFile& file, pugi::xml_node rq) {
  auto payee = xml::Child(rq, "PayeeEntityRef");
  if (!payee) ParseFailed();
  std::string id(platform::Trim(ChildValue(payee, "ListID")));
  std::string name = ChildValue(payee, "FullName");
  auto ap = xml::Child(rq, "APAccountRef");
  std::string apId = ap ? std::string(platform::Trim(ChildValue(ap, "ListID"))) : std::string();
  std::string apName = ap ? ChildValue(ap, "FullName") : std::string();
  std::string body;
  Stmt s(file.db(),
         "SELECT type, xml FROM records WHERE type IN ('Bill','VendorCredit') AND "
         "(entity_id=? OR (?='' AND entity_name=? COLLATE NOCASE)) ORDER BY rowid");
  s.Bind(1, id).Bind(2, id).Bind(3, name);
  while (s.Step()) {
    pugi::xml_document d;
    if (!xml::Parse(d, s.Text(1)).ok) continue;
    auto r = d.document_element();
    if (ap && !RefMatches(xml::Child(r, "APAccountRef"), apId, apName)) continue;
    bool bill = s.Text(0) == "Bill";
    auto copy = [&](const char* e) {
      if (auto c = xml::Child(r, e)) body += Serialize(c);
    };
    if (bill) {
      if (IsTrueText(ChildValue(r, "IsPaid"))) continue;
      std::string due = ChildValue(r, "AmountDue");
      if (due.empty()) due = ChildValue(r, "OpenAmount");
      if (Cents(due).value_or(0) == 0) continue;
      body += "<BillToPayRet><BillToPay>";
      copy("TxnID");
      body += "<TxnType>Bill</TxnType>";
      copy("APAccountRef");
      copy("TxnDate");
      copy("RefNumber");
      copy("DueDate");
      body += "<AmountDue>" + xml::EscapeText(due) + "</AmountDue>";
      body += "</BillToPay></BillToPayRet>";
    } else {
      std::string left = ChildValue(r, "CreditRemaining");
      if (left.empty()) left = ChildValue(r, "CreditAmount");
      if (Cents(left).value_or(0) == 0) continue;
      body += "<BillToPayRet><CreditToApply>";
      copy("TxnID");
      body += "<TxnType>VendorCredit</TxnType>";
      copy("APAccountRef");
      copy("TxnDate");
      copy("RefNumber");
      body += "<CreditRemaining>" + xml::EscapeText(left) + "</CreditRemaining>";
      body += "</CreditToApply></BillToPayRet>";
    }
  }
  if (body.empty()) return NoMatch();
  Answer a;
  a.body = body;
  return a;
}

}  // namespace QbSim
