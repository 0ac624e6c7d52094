// Report answers computed from the company's records: transaction lists
// (TxnListByDate and the custom transaction detail with the columns asked
// for, in their order), the profit-and-loss summary from the income, cost
// and expense accounts, and the customer balance summary with jobs under
// their customers. Options a report refuses are answered with 3151 naming the
// element, an unknown column with 3110. Canned answers stored for a report
// (SetReport) are looked up before these.
#include <algorithm>
#include <map>
#include <set>

#include "platform/qbxmlrp/sim/Engine.h"
#include "platform/runtime/Currency.h"
#include "platform/runtime/OleDate.h"
#include "platform/runtime/Text.h"
#include "platform/xml/Xml.h"

namespace QbSim {

namespace xml = platform::xml;

namespace {

std::string Attr(std::string_view v) { return xml::EscapeText(v); }

// One transaction as the lists show it.
struct TxnRow {
  // Values are kept as the text found in the record. A field stays empty when its element is
  // absent, and TxnList then writes no cell for it.
  std::string id, type, date, ref, name, entityId, entityType, memo, account, split, amount, openBalance, cls;
};

// Order is precedence: Transactions takes the first of these present in a record and ignores the
// rest.
const char* const kEntityRefs[] = {"CustomerRef", "VendorRef", "PayeeEntityRef", "EntityRef", "EmployeeRef"};

// The first element present wins, so a record with both TotalAmount and Subtotal shows its
// TotalAmount. The result is empty when none of the four is there.
std::string FirstAmount(pugi::xml_node r) {
  for (const char* e : {"TotalAmount", "Amount", "Subtotal", "AmountDue"})
    if (auto c = xml::Child(r, e)) return xml::Text(c);
  return {};
}

// Names the other side of a transaction from its lines, one name per line, an account being
// preferred to an item. No named line gives an empty text and one gives its name. Two or more give
// "-SPLIT-", even if they repeat the same name, since duplicates are not merged.
std::string SplitOf(pugi::xml_node r) {
  std::vector<std::string> names;
  for (auto c : xml::ChildElements(r)) {
    std::string_view n = c.name();
    // The size test must come first: for a name shorter than 7 characters, size() - 7 would wrap
    // around and substr would throw. Journal lines are named in full because they do not end in
    // "LineRet".
    if (n.size() < 7 || (n.substr(n.size() - 7) != "LineRet" && n != "JournalDebitLine" && n != "JournalCreditLine"))
      continue;
    for (const char* ref : {"AccountRef", "ItemRef"})
      if (auto a = xml::Child(c, ref)) {
        names.push_back(xml::ChildText(a, "FullName"));
        break;
      }
  }
  if (names.empty()) return {};
  return names.size() == 1 ? names[0] : "-SPLIT-";
}

// A column of the transaction reports: its qbXML type, title, data type and value.
struct Column {
  const char* type;
  const char* title;
  const char* dataType;
  // Null marks a column that has no field in TxnRow; TxnList works those out by type name:
  // ClearedStatus, Debit and Credit. A new column with a null value needs its own branch there, or
  // its cells stay empty.
  std::string TxnRow::*value;
};
const Column kColumns[] = {
    {"TxnType", "Type", "STRTYPE", &TxnRow::type},          {"Date", "Date", "DATETYPE", &TxnRow::date},
    {"TxnNumber", "Num", "STRTYPE", &TxnRow::ref},          {"RefNumber", "Num", "STRTYPE", &TxnRow::ref},
    {"Name", "Name", "STRTYPE", &TxnRow::name},             {"Memo", "Memo", "STRTYPE", &TxnRow::memo},
    {"Account", "Account", "STRTYPE", &TxnRow::account},    {"Class", "Class", "STRTYPE", &TxnRow::cls},
    {"ClearedStatus", "Clr", "STRTYPE", nullptr},           {"SplitAccount", "Split", "STRTYPE", &TxnRow::split},
    {"Debit", "Debit", "AMTTYPE", nullptr},                 {"Credit", "Credit", "AMTTYPE", nullptr},
    {"Amount", "Amount", "AMTTYPE", &TxnRow::amount},       {"OpenBalance", "Open Balance", "AMTTYPE", &TxnRow::openBalance},
    {"TxnId", "Trans #", "STRTYPE", &TxnRow::id},           {"TxnID", "Trans #", "STRTYPE", &TxnRow::id},
};
// Matches without regard to case and returns a pointer into the constant table, so callers may
// keep it. Null means the column is unknown, which TxnList turns into error 3110.
const Column* FindColumn(std::string_view type) {
  for (const auto& c : kColumns)
    if (platform::IEquals(c.type, type)) return &c;
  return nullptr;
}

// The options each computed report refuses, by report type.
struct Refusal {
  const char* report;
  const char* element;
};
// The mere presence of the element triggers the refusal, whatever its text. Reports not listed
// here ignore options they do not use.
const Refusal kRefused[] = {
    {"TxnListByDate", "ReportBasis"},
    {"CustomerBalanceSummary", "ReturnRows"},
    {"CustomerBalanceSummary", "ReportBasis"},
};

// Used for two decisions: whether TxnList puts an amount under Debit or Credit, and whether
// Postings takes an item's sale or purchase account.
bool IsCustomerSide(std::string_view type) {
  for (const char* t : {"Invoice", "SalesReceipt", "ReceivePayment", "CreditMemo", "Estimate", "SalesOrder", "Charge"})
    if (type == t) return true;
  return false;
}

// Serves a single request. Run sets the period first, and the report methods then read it from
// from_ and to_. The file is held by reference and the request node is only a handle, so both the
// file and the request's document must outlive this object.
class Reporter {
 public:
  Reporter(CompanyFile& file, pugi::xml_node rq, std::int64_t now) : file_(file), rq_(rq), now_(now) {}

  Answer Run(const std::string& request, const std::string& reportType) {
    // Refusals are tested before the dates, so a request that has both a refused element and a bad
    // period is answered with 3151, not 3020.
    for (const auto& r : kRefused)
      if (reportType == r.report && xml::Child(rq_, r.element))
        return Error(3151, std::string("The element \"") + r.element + "\" is not allowed in a request for the report \"" +
                               reportType + "\".");
    // Besides validating, Period fills from_ and to_, so it has to run before any of the report
    // methods below.
    if (!Period()) return Error(3020, "The report period is not a valid date range.");
    // "Blank" stands for the unnamed label column. TxnList expects it at index 0 and does not look
    // it up in kColumns.
    if (reportType == "TxnListByDate" && request == "GeneralDetailReportQueryRq")
      return TxnList(reportType, {"Blank", "TxnType", "Date", "RefNumber", "Name", "Memo", "Account", "SplitAccount", "Amount"});
    if (reportType == "CustomTxnDetail" && request == "CustomDetailReportQueryRq") {
      std::vector<std::string> cols{"Blank"};
      for (auto c : xml::Children(rq_, "IncludeColumn")) cols.push_back(std::string(platform::Trim(xml::Text(c))));
      // A size of 1 means that only "Blank" is there, so the request named no column and the
      // default set is used.
      if (cols.size() == 1) for (const char* c : {"TxnType", "Date", "TxnNumber", "Name", "Memo", "Account", "Amount"}) cols.push_back(c);
      return TxnList(reportType, cols);
    }
    if (reportType == "ProfitAndLossStandard" && request == "GeneralSummaryReportQueryRq") return ProfitAndLoss();
    if (reportType == "CustomerBalanceSummary" && request == "GeneralSummaryReportQueryRq") return CustomerBalances();
    // A combination of request and report type not handled above is answered with an empty report
    // rather than an error.
    return Empty(reportType);
  }

 private:
  // The period of the request: ReportPeriod, or the macro seen from the
  // company's clock; none for all dates.
  bool Period() {
    // An explicit ReportPeriod wins over a macro. A missing date or the word "None" leaves that
    // end open, and only a non-empty text that is not an ISO date makes the method fail. With
    // neither element both ends stay empty, which means all dates.
    if (auto p = xml::Child(rq_, "ReportPeriod")) {
      from_ = std::string(platform::Trim(xml::ChildText(p, "FromReportDate")));
      to_ = std::string(platform::Trim(xml::ChildText(p, "ToReportDate")));
      if (from_ == "None") from_.clear();
      if (to_ == "None") to_.clear();
      return (from_.empty() || platform::OleDate::ParseIso(from_)) && (to_.empty() || platform::OleDate::ParseIso(to_));
    }
    if (auto m = xml::Child(rq_, "ReportDateMacro")) MacroRange(platform::Trim(xml::Text(m)), now_, from_, to_);
    return true;
  }

  // Leaves ReportRet open, so the caller must close it. The basis is only echoed, with "Accrual"
  // as the default; no calculation in this class depends on it. An empty title falls back to the
  // report type.
  std::string Header(const std::string& reportType, const std::string& title) {
    std::string basis = xml::ChildText(rq_, "ReportBasis");
    std::string sub = from_.empty() && to_.empty() ? "All Transactions" : from_ + " through " + to_;
    return "<ReportRet><ReportTitle>" + xml::EscapeText(title.empty() ? reportType : title) + "</ReportTitle><ReportSubtitle>" +
           xml::EscapeText(sub) + "</ReportSubtitle><ReportBasis>" + (basis.empty() ? "Accrual" : xml::EscapeText(basis)) +
           "</ReportBasis>";
  }
  static std::string Counts(std::size_t rows, std::size_t columns, int titleRows) {
    return "<NumRows>" + platform::IntToText(std::int64_t(rows)) + "</NumRows><NumColumns>" +
           platform::IntToText(std::int64_t(columns)) + "</NumColumns><NumColTitleRows>" + platform::IntToText(titleRows) +
           "</NumColTitleRows>";
  }
  // The value attribute is left out when the title is null or empty, as for the label column. The
  // dataType is written unescaped, so it must be a plain literal like those in kColumns.
  static std::string ColDesc(std::size_t id, const char* title, const char* dataType, const std::string& type) {
    return "<ColDesc colID=\"" + platform::IntToText(std::int64_t(id)) + "\" dataType=\"" + dataType +
           "\"><ColTitle titleRow=\"1\"" + (title && *title ? std::string(" value=\"") + Attr(title) + "\"" : std::string()) +
           " /><ColType>" + xml::EscapeText(type) + "</ColType></ColDesc>";
  }

  // ISO dates sort as text in date order, so plain string comparison is enough, and both ends are
  // inclusive. Cutting to 10 characters drops a time: "2024-03-31T10:00:00" becomes "2024-03-31"
  // and still falls in a period ending that day.
  bool InPeriod(const std::string& date) const {
    std::string d = date.substr(0, 10);
    return (from_.empty() || d >= from_) && (to_.empty() || d <= to_);
  }

  // The entity and transaction-type filters of the request.
  bool Passes(const TxnRow& t) {
    // Criteria inside the entity filter are alternatives: one hit is enough. A filter with none of
    // the known elements restricts nothing, which is why any is tracked apart from hit. The entity
    // filter and the type filter below must both pass.
    if (auto f = xml::Child(rq_, "ReportEntityFilter")) {
      bool any = false, hit = false;
      for (auto c : xml::ChildElements(f)) {
        std::string_view n = c.name();
        std::string v(platform::Trim(xml::Text(c)));
        if (n == "EntityTypeFilter") { any = true; hit = hit || platform::IEquals(v, t.entityType); }
        else if (n == "FullName") { any = true; hit = hit || platform::IEquals(v, t.name); }
        else if (n == "ListID") { any = true; hit = hit || v == t.entityId; }
        else if (n == "FullNameWithChildren") {
          any = true;
          // The added colon keeps "Smith" from matching "Smithson" while it still matches
          // "Smith:Kitchen".
          hit = hit || platform::IEquals(v, t.name) || platform::IStartsWith(t.name, v + ":");
        } else if (n == "ListIDWithChildren") {
          any = true;
          // The id itself is compared first because ParentChainHas looks only at ancestors, not at
          // the starting record.
          hit = hit || v == t.entityId || ParentChainHas(t.entityId, v);
        }
      }
      if (any && !hit) return false;
    }
    if (auto f = xml::Child(rq_, "ReportTxnTypeFilter")) {
      bool hit = false;
      for (auto c : xml::Children(f, "TxnTypeFilter")) {
        std::string v(platform::Trim(xml::Text(c)));
        // Two filter names differ from the record types: "Payment" stands for ReceivePayment, and
        // "BillPayment" for the types that begin with it, such as BillPaymentCheck. The call
        // rfind(..., 0) == 0 is a prefix test.
        hit = hit || v == "All" || v == t.type || (v == "Payment" && t.type == "ReceivePayment") ||
              (v == "BillPayment" && t.type.rfind("BillPayment", 0) == 0);
      }
      // Unlike the entity filter, a type filter that holds no TxnTypeFilter lets nothing through.
      if (!hit) return false;
    }
    return true;
  }
  // Climbs from a record to its parents with one query per level. It gives up at a missing record,
  // at a null parent or after 32 levels, so records that name each other as parent cannot loop
  // forever.
  bool ParentChainHas(const std::string& id, const std::string& ancestor) {
    std::string cur = id;
    for (int depth = 0; depth < 32 && !cur.empty(); ++depth) {
      Stmt s(file_.db(), "SELECT parent_id FROM records WHERE id=?");
      s.Bind(1, cur);
      if (!s.Step() || s.IsNull(0)) return false;
      cur = s.Text(0);
      if (cur == ancestor) return true;
    }
    return false;
  }
  // Looks up the record type behind an id and remembers it for this request. An id without a
  // record is remembered as an empty type, so it is not queried again either.
  std::string EntityType(const std::string& id) {
    auto it = entityTypes_.find(id);
    if (it != entityTypes_.end()) return it->second;
    Stmt s(file_.db(), "SELECT type FROM records WHERE id=?");
    s.Bind(1, id);
    std::string type = s.Step() ? s.Text(0) : std::string();
    return entityTypes_[id] = type;
  }

  // Every transaction of the period, by date, then as entered. Time records
  // are not transactions of the books and are left out.
  std::vector<TxnRow> Transactions() {
    std::vector<TxnRow> out;
    std::string where = " WHERE grp IS NULL AND type <> 'TimeTracking'";
    // The numbered placeholders keep the bind positions fixed: with only an end date the text
    // contains just ?2, and Bind(2, to_) still reaches it. Each condition here must pair with the
    // Bind under the same test below.
    if (!from_.empty()) where += " AND txn_date >= ?1";
    if (!to_.empty()) where += " AND txn_date <= ?2";
    Stmt s(file_.db(), "SELECT type, xml FROM records" + where + " ORDER BY txn_date, rowid");
    if (!from_.empty()) s.Bind(1, from_);
    if (!to_.empty()) s.Bind(2, to_);
    while (s.Step()) {
      auto ti = FindType(s.Text(0));
      // The query also returns list records such as customers and accounts; the type table tells
      // which ones are transactions.
      if (!ti || !ti->txn) continue;
      pugi::xml_document d;
      // A record whose XML cannot be parsed is left out instead of failing the whole report.
      if (!xml::Parse(d, s.Text(1)).ok) continue;
      auto r = d.document_element();
      TxnRow t;
      t.type = s.Text(0);
      t.id = xml::ChildText(r, "TxnID");
      t.date = xml::ChildText(r, "TxnDate");
      // The query filtered on the txn_date column; this tests the date inside the record itself,
      // which is the one the report shows.
      if (!InPeriod(t.date)) continue;
      t.ref = xml::ChildText(r, "RefNumber");
      for (const char* e : kEntityRefs)
        if (auto c = xml::Child(r, e)) {
          t.name = xml::ChildText(c, "FullName");
          t.entityId = xml::ChildText(c, "ListID");
          // CustomerRef and VendorRef tell the type by their name. The other references do not
          // settle it here, so the type is read from the referenced record.
          t.entityType = std::string_view(e) == "CustomerRef" ? "Customer"
                         : std::string_view(e) == "VendorRef" ? "Vendor"
                                                                : EntityType(t.entityId);
          break;
        }
      t.memo = xml::ChildText(r, "Memo");
      // Again the first reference present wins, so a record with both ARAccountRef and
      // DepositToAccountRef shows the receivable account.
      for (const char* e : {"ARAccountRef", "APAccountRef", "AccountRef", "BankAccountRef", "DepositToAccountRef",
                            "CreditCardAccountRef"})
        if (auto c = xml::Child(r, e)) {
          t.account = xml::ChildText(c, "FullName");
          break;
        }
      if (auto c = xml::Child(r, "ClassRef")) t.cls = xml::ChildText(c, "FullName");
      t.split = SplitOf(r);
      t.amount = FirstAmount(r);
      // There is no break here, unlike in the loops above: if a record has both elements,
      // OpenAmount overwrites BalanceRemaining.
      for (const char* e : {"BalanceRemaining", "OpenAmount"})
        if (auto c = xml::Child(r, e)) t.openBalance = xml::Text(c);
      // The filters read the type, name, entity id and entity type, so this test has to follow the
      // code that fills them.
      if (!Passes(t)) continue;
      out.push_back(std::move(t));
    }
    return out;
  }

  // Resolves all columns before reading any transaction, so an unknown one fails early. Index 0 of
  // columns is the label column and is not copied to cols, hence cols[i] has colID i + 2. For
  // TxnListByDate, 9 entries give NumColumns 9, 8 looked-up columns and the IDs 2 to 9 for them.
  Answer TxnList(const std::string& reportType, const std::vector<std::string>& columns) {
    std::vector<const Column*> cols;
    for (std::size_t i = 1; i < columns.size(); ++i) {
      auto c = FindColumn(columns[i]);
      if (!c) return Error(3110, "The column \"" + columns[i] + "\" is not a column of the report \"" + reportType + "\".");
      cols.push_back(c);
    }
    auto txns = Transactions();
    std::string body = Header(reportType, reportType == "TxnListByDate" ? "Transaction List by Date" : "Custom Transaction Detail Report");
    body += Counts(txns.size(), columns.size(), 1);
    body += ColDesc(1, "", "STRTYPE", "Blank");
    for (std::size_t i = 0; i < cols.size(); ++i) body += ColDesc(i + 2, cols[i]->title, cols[i]->dataType, cols[i]->type);
    body += "<ReportData>";
    std::size_t n = 0;
    for (const auto& t : txns) {
      body += "<DataRow rowNumber=\"" + platform::IntToText(std::int64_t(++n)) + "\">";
      // The row type is the entity type with a small first letter, "Customer" becoming "customer",
      // or "name" when the type could not be found. A transaction without an entity gets no
      // RowData.
      if (!t.name.empty())
        body += "<RowData rowType=\"" + Attr(t.entityType.empty() ? "name" : platform::ToLower(t.entityType.substr(0, 1)) + t.entityType.substr(1)) +
                "\" value=\"" + Attr(t.name) + "\" />";
      for (std::size_t i = 0; i < cols.size(); ++i) {
        std::string v;
        std::string_view type = cols[i]->type;
        // Columns with a member pointer copy that field; the branches after it serve the ones
        // whose pointer is null. An amount goes under either Debit or Credit, so one of the two
        // cells stays empty.
        if (cols[i]->value) v = t.*(cols[i]->value);
        else if (type == "ClearedStatus") v = file_.Cleared(t.id, "") == "Cleared" ? "X" : "";
        else if (type == "Debit") v = IsCustomerSide(t.type) ? t.amount : "";
        else if (type == "Credit") v = IsCustomerSide(t.type) ? "" : t.amount;
        // Empty cells are not written, so the position of a ColData within its row says nothing;
        // only its colID identifies the column.
        if (v.empty()) continue;
        body += "<ColData colID=\"" + platform::IntToText(std::int64_t(i + 2)) + "\" value=\"" + Attr(v) + "\" />";
      }
      body += "</DataRow>";
    }
    body += "</ReportData></ReportRet>";
    Answer a;
    a.body = std::move(body);
    return a;
  }

  // Columns of a summary: total only, or one per month of the period.
  struct Span {
    // Both dates are inclusive ISO texts, and an empty one leaves that end open.
    std::string title, from, to;
  };
  // Splits by month only if that was asked for and both ends are known; otherwise there is a
  // single TOTAL. For 2024-01-15 through 2024-03-10 the spans are Jan (01-15 to 01-31), Feb (02-01
  // to 02-29), Mar (03-01 to 03-10) and TOTAL over the whole period.
  std::vector<Span> Columns() {
    std::string by(platform::Trim(xml::ChildText(rq_, "SummarizeColumnsBy")));
    if (by != "Month" || from_.empty() || to_.empty()) return {{"TOTAL", from_, to_}};
    std::vector<Span> out;
    auto f = platform::OleDate::ParseIso(from_)->Parts();
    for (int y = f.year, m = f.month;; ) {
      static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
      std::string start = platform::OleDate::FromParts(y, m, 1).ToIsoDate();
      int ny = m == 12 ? y + 1 : y, nm = m == 12 ? 1 : m + 1;
      // The day before the first of the next month is the month's last day, which handles month
      // lengths and leap years without a table.
      std::string end = platform::OleDate::FromParts(ny, nm, 1).AddDays(-1).ToIsoDate();
      if (start > to_) break;
      // Clamping with max and min cuts the first and last month to the requested period, so no
      // month column reaches outside it.
      out.push_back({std::string(kMonths[m - 1]) + " " + platform::IntToText(y), std::max(start, from_), std::min(end, to_)});
      y = ny;
      m = nm;
      // Bounds the width of the report: the loop stops once 241 months are listed. Later months
      // then have no column of their own but still count in TOTAL, which covers the full period.
      if (out.size() > 240) break;
    }
    out.push_back({"TOTAL", from_, to_});
    return out;
  }
  // The row count is part of the header, so callers build their rows first and call this last. The
  // extra column in Counts is the label column.
  std::string SummaryHeader(const std::string& reportType, const std::string& title, const std::vector<Span>& spans,
                            std::size_t rows) {
    std::string body = Header(reportType, title) + Counts(rows, spans.size() + 1, 1);
    body += ColDesc(1, "", "STRTYPE", "Label");
    for (std::size_t i = 0; i < spans.size(); ++i) body += ColDesc(i + 2, spans[i].title.c_str(), "AMTTYPE", spans[i].title == "TOTAL" ? "Total" : "Amount");
    return body;
  }
  static std::string Money(platform::Currency c) { return c.ToFixed(2); }
  // Writes a cell for each value, zeros included, unlike the transaction lists. The values must be
  // in the order of the spans, since v[i] becomes colID i + 2.
  std::string Cells(const std::string& label, const std::vector<platform::Currency>& v) {
    std::string s = "<ColData colID=\"1\" value=\"" + Attr(label) + "\" />";
    for (std::size_t i = 0; i < v.size(); ++i)
      s += "<ColData colID=\"" + platform::IntToText(std::int64_t(i + 2)) + "\" value=\"" + Money(v[i]) + "\" />";
    return s;
  }
  // The counter n is shared by all kinds of rows of a report and raised before use: starting from
  // 0, the first row is 1 and the final n is the number of rows. An empty rowType leaves out
  // RowData, as subtotals and totals need.
  std::string Row(const char* kind, std::size_t& n, const std::string& rowType, const std::string& rowValue,
                  const std::string& label, const std::vector<platform::Currency>& v) {
    std::string s = std::string("<") + kind + " rowNumber=\"" + platform::IntToText(std::int64_t(++n)) + "\">";
    if (!rowType.empty()) s += "<RowData rowType=\"" + rowType + "\" value=\"" + Attr(rowValue) + "\" />";
    return s + Cells(label, v) + "</" + kind + ">";
  }
  static std::string TextRow(std::size_t& n, const std::string& text) {
    return "<TextRow rowNumber=\"" + platform::IntToText(std::int64_t(++n)) + "\" value=\"" + Attr(text) + "\" />";
  }

  // Amounts posted to each account in a span, from the lines of the
  // transactions (item lines through the item's income or expense account).
  std::map<std::string, platform::Currency> Postings(const Span& span) {
    std::map<std::string, platform::Currency> out;
    // The period members hold the span's dates while this method runs. Do not return before they
    // are put back, or Header would later print the span as the period of the report.
    std::string saveFrom = from_, saveTo = to_;
    from_ = span.from;
    to_ = span.to;
    // The comparison with '' lets one statement serve open and closed ends, so both parameters are
    // bound every time.
    Stmt s(file_.db(), "SELECT type, xml FROM records WHERE grp IS NULL AND (?1 = '' OR txn_date >= ?1) AND (?2 = '' OR txn_date <= ?2)");
    s.Bind(1, from_).Bind(2, to_);
    while (s.Step()) {
      std::string type = s.Text(0);
      // Estimates, orders and time records do not post to accounts, so they must not reach the
      // totals.
      if (type == "Estimate" || type == "SalesOrder" || type == "PurchaseOrder" || type == "TimeTracking") continue;
      pugi::xml_document d;
      if (!xml::Parse(d, s.Text(1)).ok) continue;
      const bool sale = IsCustomerSide(type);
      // Lines of the three credit types are negated so that they offset ordinary lines on the same
      // account.
      const int sign = type == "CreditMemo" || type == "VendorCredit" || type == "CreditCardCredit" ? -1 : 1;
      for (auto line : xml::ChildElements(d.document_element())) {
        std::string_view ln = line.name();
        if (ln.size() < 7 || ln.substr(ln.size() - 7) != "LineRet") continue;
        auto amount = platform::Currency::Parse(xml::ChildText(line, "Amount"));
        if (!amount) continue;
        std::string account;
        // An account named on the line itself takes precedence; only then is the item's account
        // looked up. A line that yields no account is dropped.
        if (auto a = xml::Child(line, "AccountRef")) account = xml::ChildText(a, "FullName");
        else if (auto i = xml::Child(line, "ItemRef")) account = ItemAccount(xml::ChildText(i, "FullName"), sale);
        if (!account.empty()) out[account] += platform::Currency::FromRaw(amount->Raw() * sign);
      }
      // Journal lines do not end in "LineRet" and were passed over above. Debits add and credits
      // subtract: a debit of 50 and a credit of 20 to one account leave 30.
      for (const char* jl : {"JournalDebitLine", "JournalCreditLine"})
        for (auto line : xml::Children(d.document_element(), jl)) {
          auto amount = platform::Currency::Parse(xml::ChildText(line, "Amount"));
          if (!amount) continue;
          std::string account = xml::ChildText(xml::Child(line, "AccountRef"), "FullName");
          out[account] += std::string_view(jl) == "JournalDebitLine" ? *amount : platform::Currency::FromRaw(-amount->Raw());
        }
    }
    from_ = saveFrom;
    to_ = saveTo;
    return out;
  }
  std::string ItemAccount(const std::string& item, bool sale) {
    // An item can have different accounts for sales and purchases, so the direction is part of the
    // cache key. An item that is not found is cached with an empty account.
    auto key = item + (sale ? "|s" : "|p");
    auto it = itemAccounts_.find(key);
    if (it != itemAccounts_.end()) return it->second;
    std::string account;
    auto row = file_.ByName(item, QueryTypes("Item"));
    if (row) {
      pugi::xml_document d;
      if (xml::Parse(d, row->xml).ok) {
        auto r = d.document_element();
        // Some item types wrap their account references in one of these elements. If neither is
        // present, r stays on the item itself and the references are sought there.
        for (const char* agg : {"SalesOrPurchase", "SalesAndPurchase"})
          if (auto sp = xml::Child(r, agg)) r = sp;
        // The specific reference is tried before the plain AccountRef, which serves both
        // directions for items that have just one account.
        static const std::vector<const char*> kSale{"IncomeAccountRef", "AccountRef"};
        static const std::vector<const char*> kPurchase{"COGSAccountRef", "ExpenseAccountRef", "AccountRef"};
        for (const char* e : sale ? kSale : kPurchase)
          if (auto a = xml::Child(r, e)) {
            account = xml::ChildText(a, "FullName");
            break;
          }
      }
    }
    return itemAccounts_[key] = account;
  }
  // Accounts of a kind, by full name in the order of the chart.
  std::vector<std::string> AccountsOf(std::initializer_list<const char*> types) {
    std::vector<std::string> out;
    Stmt s(file_.db(), "SELECT name, xml FROM records WHERE type='Account' ORDER BY name");
    while (s.Step()) {
      pugi::xml_document d;
      if (!xml::Parse(d, s.Text(1)).ok) continue;
      // The account type is read from the record's XML, so each account has to be parsed to be
      // sorted into a kind.
      std::string t = xml::ChildText(d.document_element(), "AccountType");
      for (const char* want : types)
        if (t == want) out.push_back(s.Text(0));
    }
    return out;
  }

  // Queries the postings once per span and derives all rows from them. TOTAL is a span with its
  // own query, not a sum of the month columns.
  Answer ProfitAndLoss() {
    auto spans = Columns();
    std::vector<std::map<std::string, platform::Currency>> posted;
    for (const auto& sp : spans) posted.push_back(Postings(sp));
    // Adds the postings of the given accounts, matched by exact full name, into one value per
    // span. A parent account does not include its subaccounts, so a section total counts each
    // listed account once.
    auto sums = [&](const std::vector<std::string>& accounts, int sign) {
      std::vector<platform::Currency> v(spans.size());
      for (std::size_t i = 0; i < spans.size(); ++i)
        for (const auto& a : accounts)
          if (auto it = posted[i].find(a); it != posted[i].end()) v[i] += platform::Currency::FromRaw(it->second.Raw() * sign);
      return v;
    };
    // Works on its own copy of a. Both vectors must have one entry per span, as sums returns them,
    // because b is indexed without a check.
    auto minus = [](std::vector<platform::Currency> a, const std::vector<platform::Currency>& b) {
      for (std::size_t i = 0; i < a.size(); ++i) a[i] = platform::Currency::FromRaw(a[i].Raw() - b[i].Raw());
      return a;
    };
    std::size_t n = 0;
    std::string rows;
    // Appends a heading, one row per account and a subtotal, then returns the subtotal for the
    // calculations below. It writes to the shared rows and n, so the order of the calls is the
    // order of the report.
    auto section = [&](const std::string& title, const std::vector<std::string>& accounts, int sign, const std::string& totalLabel) {
      rows += TextRow(n, title);
      // The label is the part after the last colon, "Gas" for "Utilities:Gas", while RowData keeps
      // the full name.
      for (const auto& a : accounts) rows += Row("DataRow", n, "account", a, a.substr(a.rfind(':') == std::string::npos ? 0 : a.rfind(':') + 1), sums({a}, sign));
      auto total = sums(accounts, sign);
      rows += Row("SubtotalRow", n, "", "", totalLabel, total);
      return total;
    };
    auto income = AccountsOf({"Income"}), cogs = AccountsOf({"CostOfGoodsSold"}), expense = AccountsOf({"Expense"});
    rows += TextRow(n, "Ordinary Income/Expense");
    auto ti = section("Income", income, -1, "Total Income");
    auto tc = section("Cost of Goods Sold", cogs, 1, "Total COGS");
    auto gross = minus(ti, tc);
    rows += Row("SubtotalRow", n, "", "", "Gross Profit", gross);
    auto te = section("Expense", expense, 1, "Total Expense");
    // With section totals of 500, 200 and 120, gross profit is 300 and net income 180.
    auto net = minus(gross, te);
    rows += Row("SubtotalRow", n, "", "", "Net Ordinary Income", net);
    rows += Row("TotalRow", n, "", "", "Net Income", net);
    Answer a;
    a.body = SummaryHeader("ProfitAndLossStandard", "Profit & Loss", spans, n) + "<ReportData>" + rows + "</ReportData></ReportRet>";
    return a;
  }

  Answer CustomerBalances() {
    auto spans = Columns();
    // Open balances: invoices and charges less payments and credits, by customer or job.
    std::vector<std::map<std::string, platform::Currency>> owed(spans.size());
    for (std::size_t i = 0; i < spans.size(); ++i) {
      Stmt s(file_.db(), "SELECT type, entity_name, xml FROM records WHERE type IN ('Invoice','Charge','ReceivePayment','CreditMemo') "
                         "AND (?1 = '' OR txn_date >= ?1) AND (?2 = '' OR txn_date <= ?2)");
      // A column counts only transactions dated inside its span, so a month column shows that
      // month's change and not a running balance.
      s.Bind(1, spans[i].from).Bind(2, spans[i].to);
      while (s.Step()) {
        pugi::xml_document d;
        if (!xml::Parse(d, s.Text(2)).ok) continue;
        auto amount = platform::Currency::Parse(FirstAmount(d.document_element()));
        if (!amount) continue;
        std::string type = s.Text(0);
        // An invoice of 300 and a payment of 120 for the same name leave 180.
        const bool less = type == "ReceivePayment" || type == "CreditMemo";
        owed[i][s.Text(1)] += less ? platform::Currency::FromRaw(-amount->Raw()) : *amount;
      }
    }
    std::vector<std::pair<std::string, std::string>> customers;  // full name, parent
    Stmt s(file_.db(), "SELECT name, parent_id FROM records WHERE type='Customer' ORDER BY name");
    while (s.Step()) customers.push_back({s.Text(0), s.IsNull(1) ? std::string() : s.Text(1)});
    std::size_t n = 0;
    std::string rows;
    std::vector<platform::Currency> grand(spans.size());
    // Returns one amount per span for a name. With withJobs it also adds the entries below
    // "name:", at whatever depth, so callers must not add the jobs to that result again.
    auto valuesOf = [&](const std::string& name, bool withJobs) {
      std::vector<platform::Currency> v(spans.size());
      for (std::size_t i = 0; i < spans.size(); ++i)
        for (const auto& [who, amount] : owed[i])
          if (who == name || (withJobs && platform::IStartsWith(who, name + ":"))) v[i] += amount;
      return v;
    };
    for (const auto& [name, parent] : customers) {
      // Jobs have a parent and are printed under their customer further down, so only top-level
      // customers start a block.
      if (!parent.empty()) continue;
      bool hasJobs = false;
      for (const auto& c : customers) hasJobs = hasJobs || platform::IStartsWith(c.first, name + ":");
      auto total = valuesOf(name, true);
      // The total already includes the jobs, and jobs themselves are skipped above, so each one
      // enters the grand total once.
      for (std::size_t i = 0; i < spans.size(); ++i) grand[i] += total[i];
      if (!hasJobs) {
        rows += Row("DataRow", n, "customer", name, name, total);
        continue;
      }
      rows += TextRow(n, name);
      // The customer's own row leaves out its jobs, which follow on rows of their own; the
      // subtotal after them brings both together.
      rows += Row("DataRow", n, "customer", name, name, valuesOf(name, false));
      for (const auto& c : customers)
        if (platform::IStartsWith(c.first, name + ":"))
          rows += Row("DataRow", n, "customer", c.first, c.first.substr(name.size() + 1), valuesOf(c.first, false));
      rows += Row("SubtotalRow", n, "", "", "Total " + name, total);
    }
    rows += Row("TotalRow", n, "", "", "TOTAL", grand);
    Answer a;
    a.body = SummaryHeader("CustomerBalanceSummary", "Customer Balance Summary", spans, n) + "<ReportData>" + rows +
             "</ReportData></ReportRet>";
    return a;
  }

  // Closes the report right after zero counts, without a ReportData element, so readers must cope
  // with its absence.
  Answer Empty(const std::string& reportType) {
    Answer a;
    a.body = Header(reportType, "") + Counts(0, 0, 0) + "</ReportRet>";
    return a;
  }

  CompanyFile& file_;
  pugi::xml_node rq_;
  std::int64_t now_;
  // ISO dates, empty for an open end. Period sets them, and Postings replaces them for a while.
  std::string from_, to_;
  std::map<std::string, std::string> entityTypes_, itemAccounts_;
};

}  // namespace

// Uses a fresh Reporter per call, so neither the period nor the cached entity types and item
// accounts carry over to the next request.
Answer ComputedReport(CompanyFile& file, pugi::xml_node rq, const std::string& name, const std::string& reportType,
                      std::int64_t now) {
  return Reporter(file, rq, now).Run(name, reportType);
}

}  // namespace QbSim
