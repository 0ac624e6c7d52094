/*
 * Turns a report's properties into a qbXML request, sends it and loads the answer back into
 * headers and rows. SaveToXml checks the base report and writes the terms its type allows;
 * RunReportQuery sends them, repeats once after one particular refusal, then calls FromDom and
 * IndentRows. LoadFromXml goes the other way and restores properties from a saved request. The
 * column headers serve both sides, as the columns to ask for and as those that were answered.
 * Building a request clears the rows of the previous run.
 */
#include "Pavimo60/reports/Report.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "Pavimo60/enums/EnumTypes.h"
#include "Pavimo60/enums/LibraryStartup.h"
#include "Pavimo60/enums/PVEnum.h"
#include "Pavimo60/enums/modQBObjLib.h"
#include "Pavimo60/enums/rptDescriptor.h"
#include "Pavimo60/reports/rptFilters.h"
#include "Pavimo60/reports/rptResults.h"
#include "Pavimo60/session/ModConvertDtypes.h"
#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/VersionGates.h"
#include "Pavimo60/session/xmlBldr.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/ReportDates.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Text.h"
#include "platform/xml/Xml.h"

namespace Pavimo60 {

using platform::OleDate;

namespace {

constexpr platform::ErrNum kInvalidBaseReport = platform::HResult(0x80040A29u);
constexpr platform::ErrNum kInvalidBasis = platform::HResult(0x80040A2Au);
constexpr const char* kReportsSource = "Pavimo:Reports";

// The request and type-element prefix of each report type (1 to 10).
constexpr std::array<const char*, 11> kPrefix = {
    "", "Aging", "BudgetSummary", "CustomSummary", "CustomDetail", "GeneralSummary",
    "GeneralDetail", "Job", "Time", "PayrollDetail", "PayrollSummary"};

// The numbers are positions in kPrefix. CustomSummary, type 3, belongs to this family despite its
// name, because it takes the same terms as the detail reports. BudgetSummary, type 2, is in
// neither family and has terms of its own.
bool DetailFamily(int t) { return t == 1 || t == 3 || t == 4 || t == 6 || t == 9; }
bool SummaryFamily(int t) { return t == 5 || t == 7 || t == 8 || t == 10; }

// The minor part is in tenths: (2, 1) asks for version 2.1 and (3) for 3.0.
bool SessionAtLeast(std::int64_t major, std::int64_t minorTenths = 0) {
  return SessionState::Current().SessionQBXMLVersionNumber >= QbVersion(major, minorTenths);
}

// Returns a reference, so the table has to keep the entry alive once the local pointer is gone. A
// code whose entry is not a report descriptor raises a type mismatch.
const rptDescriptor& CatalogueEntry(std::int32_t code) {
  auto v = modQBObjLib::EnumTable(voeReport)->ItemAt(code);
  auto d = std::dynamic_pointer_cast<rptDescriptor>(v);
  if (!d) platform::vb::RaiseVb(platform::vb::kTypeMismatch);
  return *d;
}

// The name of an element without a namespace prefix.
std::string_view LocalName(pugi::xml_node n) {
  // A prefixed name such as "x:ColDesc" becomes "ColDesc", and a name without a colon stays whole.
  std::string_view s = n.name();
  auto colon = s.find(':');
  return colon == std::string_view::npos ? s : s.substr(colon + 1);
}

// Surrounding blanks are allowed, but empty or other text raises a type mismatch, so a malformed
// count does not pass as 0.
std::int32_t NumberText(std::string_view text) {
  auto v = platform::ParseInt(platform::Trim(text));
  if (!v) platform::vb::RaiseVb(platform::vb::kTypeMismatch);
  return std::int32_t(*v);
}

// Null for any other value, 0 included, tells the caller to leave the element out of the request.
const char* ReturnWord(std::int32_t v) {
  switch (v) {
    case 1: return "ActiveOnly";
    case 2: return "NonZero";
    case 3: return "All";
    default: return nullptr;
  }
}

struct StringWriter : pugi::xml_writer {
  std::string out;
  // pugixml may deliver a document in several pieces, so each one is appended.
  void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
};

}  // namespace

// Gives false for a code outside the table and then leaves start and end as they were.
bool ReportMacroDates(std::int32_t macro, OleDate now, OleDate& start, OleDate& end) {
  // The qbXML names of the macros 1 to 25, in code order; the periods are the
  // platform's, the same table the simulated QuickBooks answers by.
  static constexpr const char* kTags[] = {
      "",          "All",           "Today",         "ThisWeek",      "ThisWeekToDate",    "ThisMonth",
      "ThisMonthToDate", "ThisQuarter", "ThisQuarterToDate", "ThisYear", "ThisYearToDate", "Yesterday",
      "LastWeek",  "LastWeekToDate", "LastMonth",    "LastMonthToDate", "LastQuarter",     "LastQuarterToDate",
      "LastYear",  "LastYearToDate", "NextWeek",     "NextFourWeeks", "NextMonth",         "NextQuarter",
      "NextYear",  "Custom"};
  // The empty entry at index 0 lets the code serve as the index: the table has 26 entries, so 25
  // is the last valid code, and 3 gives "ThisWeek".
  if (macro < 1 || macro >= std::int32_t(std::size(kTags))) return false;
  return platform::ReportDateMacroRange(kTags[macro], now, start, end);
}

std::shared_ptr<Report> Report::Create() {
  EnsureLibraryStarted();
  return std::shared_ptr<Report>(new Report());
}

// Headers, rows and filters are made when first asked for, so the rest of the class goes through
// these getters and not through the members, which may still be null.
const std::shared_ptr<rptColumnHeaders>& Report::ColumnHeaders() {
  if (!headers_) headers_ = rptColumnHeaders::Create();
  return headers_;
}
const std::shared_ptr<rptRows>& Report::ReportRows() {
  if (!rows_) rows_ = rptRows::Create();
  return rows_;
}
const std::shared_ptr<rptFilters>& Report::Filters() {
  if (!filters_) filters_ = rptFilters::Create();
  return filters_;
}

void Report::SetDetailLevelFilter(std::int32_t v) {
  // The version requirement comes before the assignment, so if it raises, the old filter is kept.
  modQBObjLib::RequireQBXMLVersion(3);
  detailLevel_ = v;
}
void Report::SetPostingStatusFilter(std::int32_t v) {
  modQBObjLib::RequireQBXMLVersion(3);
  postingStatus_ = v;
}

// Cash and Accrual are accepted in any case and stored in the spelling the request needs, so
// "CASH" becomes "Cash". An empty text or exactly "None" clears the basis, which leaves it out of
// the request; anything else raises and changes nothing.
void Report::SetBasis(std::string_view v) {
  std::string up = platform::ToUpper(v);
  if (up == "CASH") basis_ = "Cash";
  else if (up == "ACCRUAL") basis_ = "Accrual";
  else if (v.empty() || v == "None") basis_.clear();
  else platform::Raise(kInvalidBasis, "pavimo", "Basis must be Cash or Accural");
}

// The dates are worked out for the day of this call and are there for callers to read; the request
// carries the macro's name. The result of the lookup is ignored, so a code without a range keeps
// the earlier dates.
void Report::SetDateMacro(std::int32_t v) {
  dateMacro_ = v;
  ReportMacroDates(v, platform::Clock::NowDate(), startDate_, endDate_);
}

namespace {

std::string Tag(std::int32_t code, std::int32_t table) { return modQBObjLib::EnumToXMLTag(code, table); }

}  // namespace

void Report::WriteBudgetTerms(xmlBldr& b) const {
  // The year is sent in every budget request; 0 counts as not set and goes out as 2003.
  b.CreateElement("FiscalYear", platform::IntToText(budgetFiscalYear_ == 0 ? 2003 : budgetFiscalYear_));
  if (budgetCriterion_) b.CreateElement("BudgetCriterion", modQBObjLib::EnumToText(budgetCriterion_, voeReportBudgetCriterion));
  if (budgetColumns_)
    b.CreateElement("SummarizeBudgetColumnsBy", modQBObjLib::EnumToText(budgetColumns_, voeReportBudgetSumColsByEnum));
  if (budgetRows_)
    b.CreateElement("SummarizeBudgetRowsBy", modQBObjLib::EnumToText(budgetRows_, voeReportBudgetSumRowsByEnum));
}

// Expects a macro above 0, which SaveToXml checks first. A custom macro sends the two dates, and
// any other sends its name, so QuickBooks works out the period when the report runs.
void Report::WritePeriod(xmlBldr& b) const {
  if (dateMacro_ != DateMacroCustom) {
    b.CreateElement("ReportDateMacro", Tag(dateMacro_, voeReportDateMacro));
    return;
  }
  b.OpenAggregateOnly("ReportPeriod");
  // The start has to come before the end: FromDomString reads the two dates back by position, not
  // by name.
  b.CreateElement("FromReportDate", ModConvertDtypes::DateToQBDate(startDate_));
  b.CreateElement("ToReportDate", ModConvertDtypes::DateToQBDate(endDate_));
  b.EndAggregate("ReportPeriod");
}

// Not const, because the defaults chosen below are stored in the properties. After a first run
// they read as if the caller had set them, and they go into later requests too.
void Report::WriteDetailTerms(xmlBldr& b, int type) {
  if (SessionAtLeast(3) && postingStatus_ != 0)
    b.CreateElement("ReportPostingStatusFilter", Tag(postingStatus_, voeReportPostingStatusFilter));
  // A custom summary without settings gets one total column and income statement rows, and a
  // custom detail report gets total-only rows. The other types send these terms only when they are
  // set.
  if (summarizeColumnsBy_ == 0 && type == ReportTypeCustomSummary) summarizeColumnsBy_ = qbRptColSortTotalOnly;
  if (summarizeColumnsBy_ != 0) b.CreateElement("SummarizeColumnsBy", Tag(summarizeColumnsBy_, voeReportColSortFields));
  if (summarizeRowsBy_ == 0 && type == ReportTypeCustomDetail) summarizeRowsBy_ = qbRptColSortTotalOnly;
  if (summarizeRowsBy_ == 0 && type == ReportTypeCustomSummary) summarizeRowsBy_ = qbRptColSortIncomeStatement;
  if (summarizeRowsBy_ != 0) b.CreateElement("SummarizeRowsBy", Tag(summarizeRowsBy_, voeReportColSortFields));
  auto& headers = *ColumnHeaders();
  // A custom detail report without columns chosen by the caller gets these twelve. They go into
  // the same collection a caller would fill, so the code below writes both alike.
  if (!headers.UserSet() && type == ReportTypeCustomDetail) {
    for (int f : {qbFldTxnType, qbFldDate, qbFldTxnNumber, qbFldName, qbFldMemo, qbFldAccount, qbFldClass,
                  qbFldClearedStatus, qbFldSplitAccount, qbFldDebit, qbFldCredit, qbFldOpenBalance})
      headers.Add(f);
  }
  if (headers.UserSet()) {
    // A blank column is not asked for, nor one QuickBooks answered as
    // unsupported (Field 0): it has no tag, and asking for it would make
    // every later run of the report fail.
    for (const auto& h : headers)
      if (h->Field != qbFldBlank && h->Field != 0) b.CreateElement("IncludeColumn", Tag(h->Field, voeReportField));
  }
  if (inUseAccountsOnly_) b.CreateElement("IncludeAccounts", "InUse");
  if (balanceAsOfEnd_) b.CreateElement("ReportOpenBalanceAsOf", "ReportEndDate");
}

// Unlike WriteDetailTerms this changes no property; a term that is 0 or false is left out.
void Report::WriteSummaryTerms(xmlBldr& b, int type) const {
  if (summarizeColumnsBy_ != 0) b.CreateElement("SummarizeColumnsBy", Tag(summarizeColumnsBy_, voeReportColSortFields));
  if (includeSubColumns_) b.CreateElement("IncludeSubcolumns", "true");
  if (reportCalendar_ != 0) b.CreateElement("ReportCalendar", Tag(reportCalendar_, voeReportCalendar));
  // Time reports get neither element, even if the two properties are set.
  if (type != ReportTypeTime) {
    if (auto w = ReturnWord(returnRows_)) b.CreateElement("ReturnRows", w);
    if (auto w = ReturnWord(returnColumns_)) b.CreateElement("ReturnCols", w);
  }
}

// Besides building the text it clears the rows and the row and column counts, even when it raises
// afterwards. Saving the request of a report that has been run therefore loses its loaded rows.
std::string Report::SaveToXml() {
  ReportRows()->Clear();
  maxRows_ = maxColumns_ = columnTitleRows_ = 0;
  if (baseReport_ == 0) platform::Raise(kInvalidBaseReport, "Pavimo:Report", "Invalid BaseReport property.");
  const rptDescriptor& entry = CatalogueEntry(baseReport_);
  const int type = entry.ReportType();
  // Guards the index into kPrefix, whose entry 0 is an empty placeholder.
  if (type < 1 || type > 10) platform::vb::RaiseVb(platform::vb::kSubscriptOutOfRange);
  const std::string prefix = kPrefix[std::size_t(type)];
  auto b = xmlBldr::Create();
  const std::string request = prefix + "ReportQueryRq";
  b->OpenAggregateOnly(request);
  // The prefix names both the request and its type element: type 5 gives
  // GeneralSummaryReportQueryRq and GeneralSummaryReportType.
  b->CreateElement(prefix + "ReportType", entry.ReportTypeTag());
  if (displayReport_) b->CreateElement("DisplayReport", "1");
  // Budget reports take their own terms alone; period, filters, detail level and basis are not
  // written for them, even if set.
  if (type == ReportTypeBudget) {
    WriteBudgetTerms(*b);
  } else {
    // Terms are written in the order qbXML prescribes, with the period first, then the filters,
    // the family's own terms and the basis, so new ones must go in their proper place.
    if (!entry.NoDateAllowed() && dateMacro_ > 0) WritePeriod(*b);
    Filters()->Write(*b);
    if (type != ReportTypeTime && baseReport_ != qbRptPhysicalInventoryWorksheet && SessionAtLeast(3) &&
        detailLevel_ != 0)
      b->CreateElement("ReportDetailLevelFilter", Tag(detailLevel_, voeReportDetailLevelFilterEnum));
    if (DetailFamily(type)) WriteDetailTerms(*b, type);
    else if (SummaryFamily(type)) WriteSummaryTerms(*b, type);
    // The basis needs version 2.1 and is left out for aging, job and both payroll types. It is
    // dropped silently there, so the property may hold a value that has no effect.
    if (SessionAtLeast(2, 1) && !basis_.empty() && type != ReportTypeAging && type != ReportTypeJob &&
        type != ReportTypePayrollDetail && type != ReportTypePayrollSummary)
      b->CreateElement("ReportBasis", basis_);
  }
  b->EndAggregate(request);
  return b->GetXML().ToString();
}

// Restores properties from a saved request. Filters and column headers are replaced, while other
// properties that the text does not mention keep their present values.
platform::Variant Report::LoadFromXml(const std::string& XMLString) {
  pugi::xml_document doc;
  auto parsed = doc.load_buffer(XMLString.data(), XMLString.size(),
                                pugi::parse_default | pugi::parse_declaration | pugi::parse_comments,
                                pugi::encoding_utf8);
  // Cleared before the parse result is checked, so unreadable text raises with the filters already
  // gone.
  Filters()->Clear();
  if (!parsed) platform::Raise(kErrResponseUnreadable, "Pavimo:Report", "The saved report request cannot be read: " + std::string(parsed.description()));
  // The request element has to be the first node of the text. A first node without children, such
  // as an XML declaration, loads nothing.
  auto first = doc.first_child();
  if (first && first.first_child()) FromDomString(first);
  return {};
}

void Report::FromDomString(pugi::xml_node obj) {
  if (!obj.first_child()) return;
  ColumnHeaders()->Clear();
  std::int16_t counter = 0;
  for (auto c : obj.children()) {
    // The count is 16 bits wide and includes comments and text; the 32,768th child raises an
    // overflow instead of wrapping to a negative number.
    if (counter == 32767) platform::vb::RaiseVb(platform::vb::kOverflow);
    ++counter;
    if (c.type() != pugi::node_element) continue;
    std::string_view n = LocalName(c);
    std::string text = platform::xml::Text(c);
    auto key = [&](std::int32_t table) { return modQBObjLib::TextToEnum(text, table); };
    // Known request elements are matched first. The report type is recognised by its ending, since
    // its prefix differs by type: GeneralSummaryReportType ends in the ten letters of ReportType.
    // Names that match nothing here go to ReadResultElement, so text that also holds parts of an
    // answer can be loaded.
    if (n == "ReportDateMacro") SetDateMacro(key(voeReportDateMacro));
    else if (n.size() > 10 && n.substr(n.size() - 10) == "ReportType") baseReport_ = modQBObjLib::XMLTagToEnum(text, voeReport);
    else if (n == "ReportPeriod") {
      // The first date is the start and the second the end, whatever they are called. Given dates
      // turn the macro to custom, so that WritePeriod sends them again.
      std::vector<pugi::xml_node> kids = platform::xml::ChildElements(c);
      if (kids.size() > 0) startDate_ = ModConvertDtypes::TextToDate(platform::xml::Text(kids[0]));
      if (kids.size() > 1) endDate_ = ModConvertDtypes::TextToDate(platform::xml::Text(kids[1]));
      dateMacro_ = DateMacroCustom;
    } else if (n == "ReportAccountFilter") Filters()->AccountFilter()->FromDom(c);
    else if (n == "ReportEntityFilter") Filters()->EntityFilter()->FromDom(c);
    else if (n == "ReportItemFilter") Filters()->ItemFilter()->FromDom(c);
    else if (n == "ReportClassFilter") Filters()->ClassFilter()->FromDom(c);
    else if (n == "ReportTxnTypeFilter") Filters()->TxnTypes()->FromDom(c);
    else if (n == "SummarizeRowsBy") summarizeRowsBy_ = key(voeReportColSortFields);
    else if (n == "SummarizeColumnsBy") summarizeColumnsBy_ = key(voeReportColSortFields);
    else if (n == "IncludeColumn") ColumnHeaders()->Add(key(voeReportField));
    else if (n == "IncludeAccounts") inUseAccountsOnly_ = text != "All";
    else if (n == "ReportOpenBalanceAsOf") balanceAsOfEnd_ = text != "Today";
    else if (n == "ReturnRows") returnRows_ = key(voeReportRowColReturn);
    else if (n == "ReportBasis") basis_ = text;
    else if (n == "ReportPostingStatusFilter") postingStatus_ = key(voeReportPostingStatusFilter);
    else if (n == "ReportDetailLevelFilter") detailLevel_ = key(voeReportDetailLevelFilterEnum);
    else if (n == "FiscalYear") {
      auto v = platform::ParseDouble(platform::Trim(text));
      // Text that is not a number gives 0, which WriteBudgetTerms takes as no year set.
      budgetFiscalYear_ = std::int16_t(v ? platform::Variant(*v).ToLong() : 0);
    } else if (n == "BudgetCriterion") budgetCriterion_ = key(voeReportBudgetCriterion);
    else if (n == "SummarizeBudgetRowsBy") budgetRows_ = key(voeReportBudgetSumRowsByEnum);
    else if (n == "SummarizeBudgetColumnsBy") budgetColumns_ = key(voeReportBudgetSumColsByEnum);
    else if (n == "IncludeSubcolumns") includeSubColumns_ = platform::ToUpper(text) == "TRUE";
    else ReadResultElement(c);
  }
}

// Serves both FromDom and the end of FromDomString. Names it does not know are ignored, so
// additional elements in an answer do no harm.
void Report::ReadResultElement(pugi::xml_node c) {
  std::string_view n = LocalName(c);
  if (n == "ReportTitle") title_ = platform::xml::Text(c);
  else if (n == "ReportSubtitle") subtitle_ = platform::xml::Text(c);
  else if (n == "ReportBasis") SetBasis(platform::xml::Text(c));
  else if (n == "NumRows") maxRows_ = NumberText(platform::xml::Text(c));
  else if (n == "NumColumns") maxColumns_ = NumberText(platform::xml::Text(c));
  else if (n == "NumColTitleRows") columnTitleRows_ = NumberText(platform::xml::Text(c));
  else if (n == "ColDesc") ColumnHeaders()->NewHeader(0)->FromColDesc(c);
  else if (n == "ReportData") {
    // Rows are appended to what is there; on a refresh the collection is empty because SaveToXml
    // has cleared it.
    auto& rows = *ReportRows();
    for (auto r : c.children()) {
      if (r.type() != pugi::node_element) continue;
      auto row = rows.Add();
      row->FromRowElement(r);
      // Read after the row was added, so the index counts from 1 and agrees with rows.At.
      row->CollectionIndex = rows.Count();
    }
  }
}

// Takes the response element and reads the children of its first element. Without such an element
// the headers are emptied and the earlier document is kept.
void Report::FromDom(pugi::xml_node obj, std::shared_ptr<pugi::xml_document> doc) {
  ColumnHeaders()->Reset();
  pugi::xml_node ret;
  for (auto c : obj.children())
    if (c.type() == pugi::node_element) {
      ret = c;
      break;
    }
  if (!ret) return;
  std::int16_t counter = 0;
  for (auto c : ret.children()) {
    if (counter == 32767) platform::vb::RaiseVb(platform::vb::kOverflow);
    ++counter;
    if (c.type() == pugi::node_element) ReadResultElement(c);
  }
  // Sharing ownership keeps the answer's nodes alive as long as the report holds the document.
  domDoc_ = std::move(doc);
}

// Refresh and Refresh2 both run through here. A failure raises, so a normal return means status 0
// or a report that was sent with DisplayReport on.
std::shared_ptr<pugi::xml_document> Report::RunReportQuery() {
  if (!builder_) builder_ = xmlBldr::Create();
  bool firstAttempt = true;
  for (;;) {
    builder_->NewClear();
    // The request is built anew on each pass, which is how a property changed for the second
    // attempt gets into it.
    builder_->InsertRawXML(SaveToXml());
    auto doc = builder_->NewSendRequest();
    // A displayed report returns before its status is looked at and loads nothing, so its rows
    // stay empty.
    if (displayReport_) return doc;
    pugi::xml_node rs = doc ? FirstResponseElement(*doc) : pugi::xml_node();
    if (!rs)
      platform::Raise(kErrResponseUnreadable, kReportsSource,
                      "The QuickBooks answer holds no answer to the report request.");
    // By name: a response with a requestID carries the status in other positions.
    std::string code = rs.attribute("statusCode").value();
    std::string message = rs.attribute("statusMessage").value();
    if (code == "0") {
      FromDom(rs, doc);
      IndentRows();
      return doc;
    }
    // One second attempt without the option the message points to: ReturnRows if it is named
    // there, otherwise the basis. The option stays cleared on the object afterwards. If the second
    // answer has status 3151 as well, it is raised like any other refusal.
    if (code == "3151" && firstAttempt) {
      firstAttempt = false;
      if (message.find("ReturnRows") != std::string::npos) returnRows_ = 0;
      else basis_.clear();
      continue;
    }
    auto number = platform::ParseInt(code);
    if (!number) platform::Raise(kErrResponseUnreadable, kReportsSource, "The QuickBooks answer to the report request carries no status.");
    // The QuickBooks status becomes the error number and its message the error text, so callers
    // can tell refusals apart by number.
    platform::Raise(platform::ErrNum(*number), kReportsSource, message);
  }
}

std::int32_t Report::Refresh() {
  RunReportQuery();
  return 0;
}

// Also returns the whole answer as text, without added indentation. The output string is replaced
// after the query has succeeded, so an error leaves it untouched.
std::int32_t Report::Refresh2(std::string& sXmlRet) {
  auto doc = RunReportQuery();
  StringWriter w;
  if (doc) doc->save(w, "", pugi::format_raw, pugi::encoding_utf8);
  sXmlRet = std::move(w.out);
  return 0;
}

// ---------------------------------------------------------------- indenting

void Report::IndentRows() {
  try {
    // These reports carry the path of their groups in the row data; the others have to be worked
    // out from their total rows.
    switch (baseReport_) {
      case qbRptCheckDetail:
      case qbRptJournal:
      case qbRptTxnListByCustomer:
      case qbRptTxnListByDate:
      case qbRptTxnListByVendor:
      case qbRptPayrollTransactionDetail:
        IndentFromRowData();
        break;
      default:
        IndentFromTotals();
        break;
    }
  } catch (...) {
    // The levels only help a client show the rows; the run has succeeded.
  }
}

// Works from the last row up, because a heading stands above its data and gets its level from the
// path below it. Data with the path "A:B" gets level 2, the heading "B" above it level 1 and the
// heading "A" level 0.
void Report::IndentFromRowData() {
  auto& rows = *ReportRows();
  std::int16_t level = 0;
  std::vector<std::string> path;
  bool dataSeen = false;
  for (std::int32_t i = rows.Count(); i >= 1; --i) {
    rptRow& r = *rows.At(i);
    if (r.RowType == qbrptRowTypeData) {
      path = r.RowDataValue.empty() ? std::vector<std::string>{} : platform::Split(r.RowDataValue, ":");
      level = std::int16_t(path.size());
      dataSeen = true;
    } else if (r.RowType == qbRptRowTypeText) {
      // A heading that is not part of the current path counts as outermost.
      level = 0;
      for (std::size_t k = 0; k < path.size(); ++k)
        if (path[k] == r.Text) {
          level = std::int16_t(k);
          break;
        }
      if (!dataSeen) return;
    }
    // Rows of other types, such as totals, take the level last set by a row below them.
    r.IndentLevel = level;
  }
}

// Makes two independent passes. The first goes upwards and sets levels: a total row opens a group
// and the matching heading closes it. With Income, Sales and Total Income, the total opens INCOME
// at level 0, Sales gets level 1 and the heading Income returns to 0. The second goes downwards
// and sets full names.
void Report::IndentFromTotals() {
  auto& rows = *ReportRows();
  constexpr int kGroups = 31;
  // Holds the names of the open groups, outermost first; level is how many are open, so g[level -
  // 1] is the innermost.
  std::array<std::string, kGroups> g;
  int level = 0;
  // Cells count from 1, and names are compared in upper case. Rows without cells have to be sorted
  // out before this is called.
  auto firstCell = [](rptRow& r) { return platform::ToUpper(r.Columns().At(1)->Text); };
  auto open = [&](rptRow& r, std::string name) {
    // With 31 groups open there is no room for another; false ends the upward pass, and the rows
    // above keep the level they had.
    if (level >= kGroups) return false;
    g[std::size_t(level)] = std::move(name);
    r.IndentLevel = std::int16_t(level);
    ++level;
    return true;
  };
  for (std::int32_t i = rows.Count(); i >= 1; --i) {
    rptRow& r = *rows.At(i);
    if (r.RowType == qbRptRowTypeText) {
      std::string t = platform::ToUpper(r.Text);
      if (level == 0) {
        r.IndentLevel = 0;
        continue;
      }
      int k = level - 1;
      const std::string& name = g[std::size_t(k)];
      // The heading needs to begin with the group's name, not equal it: the subtotal "Net Ordinary
      // Income" opens ORDINARY INCOME, which the heading "Ordinary Income/Expense" closes.
      if (t.compare(0, name.size(), name) == 0) {
        r.IndentLevel = std::int16_t(k);
        level = k;
      } else if (t != "COST OF GOODS SOLD") {
        // A heading that closes no group stands inside the current one, at the level of its data.
        r.IndentLevel = std::int16_t(level);
      } else if (name == "COGS") {
        // This heading is spelled out while its total says "Total COGS", so the prefix test cannot
        // pair the two.
        r.IndentLevel = std::int16_t(k);
        level = k;
      }
      continue;
    }
    if (!r.HasCells()) continue;
    std::string c = firstCell(r);
    if (r.RowType == qbrptRowTypeData) {
      // A data row named like the innermost group is the group's own line. It closes the group and
      // gets the same level as the total: data "Utilities" under "Total Utilities" lines up with
      // it.
      if (level > 0 && g[std::size_t(level - 1)] == c) --level;
      r.IndentLevel = std::int16_t(level);
    } else if (r.RowType == qbRptRowTypeTotal || r.RowType == qbRptRowTypeSubTotal) {
      bool ok = true;
      // The order of the tests matters. "TOTAL " is cut off for either row type, a grand total
      // then keeps its whole name, and "NET " is cut off for subtotals alone. Gross profit opens
      // no group, because no heading of that name follows above it.
      if (c.rfind("TOTAL ", 0) == 0) ok = open(r, c.substr(6));
      else if (r.RowType == qbRptRowTypeTotal) ok = open(r, c);
      else if (c.rfind("NET ", 0) == 0) ok = open(r, c.substr(4));
      else if (c.rfind("GROSS PROFIT", 0) == 0) r.IndentLevel = std::int16_t(level - 1);
      else ok = open(r, c);
      if (!ok) break;
    }
  }
  // The full names, top to bottom.
  std::vector<std::string> parts{std::string()};
  // The position of the part being filled; parts has b + 1 entries at the start of each row, so a
  // name joins everything down to the current depth.
  std::size_t b = 0;
  auto joined = [&] {
    std::string s;
    for (std::size_t k = 0; k < parts.size(); ++k) {
      if (k) s += ':';
      s += parts[k];
    }
    return s;
  };
  for (std::int32_t i = 1; i <= rows.Count(); ++i) {
    rptRow& r = *rows.At(i);
    if (r.RowType == qbRptRowTypeText) {
      parts[b] = platform::ToUpper(r.Text);
      r.FullName = joined();
      // A heading opens an empty place below itself, which the following data rows overwrite in
      // turn. Income followed by Sales gives INCOME and then INCOME:SALES.
      parts.resize(b + 2);
      parts[b + 1].clear();
      ++b;
    } else if (!r.HasCells()) {
      continue;
    } else if (r.RowType == qbrptRowTypeData) {
      parts[b] = firstCell(r);
      r.FullName = joined();
    } else if (r.RowType == qbRptRowTypeTotal || r.RowType == qbRptRowTypeSubTotal) {
      // A total closes the deepest heading and takes that heading's full name, so Total Income is
      // named INCOME. At the outermost level the depth stays 0, since subtracting from an unsigned
      // 0 would wrap around.
      std::size_t c = b == 0 ? 0 : b - 1;
      parts.resize(c + 1);
      r.FullName = joined();
      b = c;
    }
  }
}

}  // namespace Pavimo60
