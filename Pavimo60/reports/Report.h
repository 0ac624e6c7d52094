#pragma once
// Report: one QuickBooks report query. Built from a catalogue report, a
// period, filters and the options of the report's family, it writes itself
// as one qbXML report request (SaveToXml, the form memorized reports keep),
// reads such a text back (LoadFromXml), runs through the thread's QuickBooks
// session (Refresh) and reads the answer into titles, column headers and
// rows, each row given an indent level and a full name.
#include <cstdint>
#include <memory>
#include <string>

#include <pugixml.hpp>

#include "platform/runtime/OleDate.h"
#include "platform/runtime/Variant.h"

namespace Pavimo60 {

class rptColumnHeaders;
class rptRows;
class rptFilters;
class xmlBldr;

class Report : public virtual platform::Object {
 public:
  static std::shared_ptr<Report> Create();

  // Results.
  const std::string& Title() const { return title_; }
  void SetTitle(std::string v) { title_ = std::move(v); }
  const std::string& Subtitle() const { return subtitle_; }
  void SetSubtitle(std::string v) { subtitle_ = std::move(v); }
  std::int32_t MaxRows() const { return maxRows_; }
  void SetMaxRows(std::int32_t v) { maxRows_ = v; }
  std::int32_t MaxColumns() const { return maxColumns_; }
  void SetMaxColumns(std::int32_t v) { maxColumns_ = v; }
  std::int32_t ColumnTitleRows() const { return columnTitleRows_; }
  void SetColumnTitleRows(std::int32_t v) { columnTitleRows_ = v; }
  const std::shared_ptr<rptColumnHeaders>& ColumnHeaders();
  void SetColumnHeaders(std::shared_ptr<rptColumnHeaders> v) { headers_ = std::move(v); }
  const std::shared_ptr<rptRows>& ReportRows();
  void SetReportRows(std::shared_ptr<rptRows> v) { rows_ = std::move(v); }

  // The request.
  bool DisplayReport() const { return displayReport_; }
  void SetDisplayReport(bool v) { displayReport_ = v; }
  std::int16_t BudgetFiscalYear() const { return budgetFiscalYear_; }
  void SetBudgetFiscalYear(std::int16_t v) { budgetFiscalYear_ = v; }
  std::int32_t BudgetCriterion() const { return budgetCriterion_; }
  void SetBudgetCriterion(std::int32_t v) { budgetCriterion_ = v; }
  std::int32_t BudgetSummarizeColumnsBy() const { return budgetColumns_; }
  void SetBudgetSummarizeColumnsBy(std::int32_t v) { budgetColumns_ = v; }
  std::int32_t BudgetSummarizeRowsBy() const { return budgetRows_; }
  void SetBudgetSummarizeRowsBy(std::int32_t v) { budgetRows_ = v; }
  std::int32_t BaseReport() const { return baseReport_; }
  void SetBaseReport(std::int32_t v) { baseReport_ = v; }
  platform::OleDate STartDate() const { return startDate_; }
  void SetSTartDate(platform::OleDate v) { startDate_ = v; }
  platform::OleDate EndDate() const { return endDate_; }
  void SetEndDate(platform::OleDate v) { endDate_ = v; }
  const std::shared_ptr<rptFilters>& Filters();
  void SetFilters(std::shared_ptr<rptFilters> v) { filters_ = std::move(v); }
  std::int32_t SummarizeRowsBy() const { return summarizeRowsBy_; }
  void SetSummarizeRowsBy(std::int32_t v) { summarizeRowsBy_ = v; }
  bool InUseAccountsOnly() const { return inUseAccountsOnly_; }
  void SetInUseAccountsOnly(bool v) { inUseAccountsOnly_ = v; }
  bool BalanceAsOfReportEndDate() const { return balanceAsOfEnd_; }
  void SetBalanceAsOfReportEndDate(bool v) { balanceAsOfEnd_ = v; }
  std::int32_t SummarizeColumnsBy() const { return summarizeColumnsBy_; }
  void SetSummarizeColumnsBy(std::int32_t v) { summarizeColumnsBy_ = v; }
  bool IncludeSubColumns() const { return includeSubColumns_; }
  void SetIncludeSubColumns(bool v) { includeSubColumns_ = v; }
  std::int32_t ReportCalendar() const { return reportCalendar_; }
  void SetReportCalendar(std::int32_t v) { reportCalendar_ = v; }
  std::int32_t ReturnRows() const { return returnRows_; }
  void SetReturnRows(std::int32_t v) { returnRows_ = v; }
  std::int32_t ReturnColumns() const { return returnColumns_; }
  void SetReturnColumns(std::int32_t v) { returnColumns_ = v; }
  platform::Variant UserData;
  std::int32_t DetailLevelFilter() const { return detailLevel_; }
  // Needs qbXML 3.0 (0x800403ED below it, the old value kept).
  void SetDetailLevelFilter(std::int32_t v);
  std::int32_t PostingStatusFilter() const { return postingStatus_; }
  void SetPostingStatusFilter(std::int32_t v);
  const std::string& Basis() const { return basis_; }
  // "Cash" or "Accrual" in any case; "" or "None" empty; else 0x80040A2A.
  void SetBasis(std::string_view v);
  std::int32_t DateMacro() const { return dateMacro_; }
  // Stores the macro and sets STartDate and EndDate from the clock.
  void SetDateMacro(std::int32_t v);

  // The request text: one report query element without declaration or
  // envelope. Empties the rows and counts first and may store defaults.
  std::string SaveToXml();
  // Runs the report; every failure is raised. Refresh2 also gives the whole
  // answer text.
  std::int32_t Refresh();
  std::int32_t Refresh2(std::string& sXmlRet);
  // Reads one report answer element; `doc` is the document it belongs to.
  void FromDom(pugi::xml_node obj, std::shared_ptr<pugi::xml_document> doc = nullptr);
  // Reads the children of a saved request element (and result elements).
  void FromDomString(pugi::xml_node obj);
  // Rebuilds the request from its text. A text that does not parse raises
  // 0x80040405 after the filters were cleared.
  platform::Variant LoadFromXml(const std::string& XMLString);
  const std::shared_ptr<pugi::xml_document>& DomDoc() const { return domDoc_; }

  // Library-internal: the indent pass over the rows read.
  void IndentRows();

 private:
  // The parts of SaveToXml's request by report family.
  void WriteBudgetTerms(xmlBldr& b) const;
  void WritePeriod(xmlBldr& b) const;
  void WriteDetailTerms(xmlBldr& b, int type);  // fills the defaults it writes
  void WriteSummaryTerms(xmlBldr& b, int type) const;
  Report() = default;
  std::shared_ptr<pugi::xml_document> RunReportQuery();
  void ReadResultElement(pugi::xml_node c);
  void IndentFromRowData();
  void IndentFromTotals();

  std::string title_, subtitle_;
  std::int32_t maxRows_ = 0, maxColumns_ = 0, columnTitleRows_ = 0;
  std::shared_ptr<rptColumnHeaders> headers_;
  std::shared_ptr<rptRows> rows_;
  bool displayReport_ = false;
  std::int16_t budgetFiscalYear_ = 0;
  std::int32_t budgetCriterion_ = 0, budgetColumns_ = 0, budgetRows_ = 0;
  std::int32_t baseReport_ = 0;
  platform::OleDate startDate_, endDate_;
  std::shared_ptr<rptFilters> filters_;
  std::int32_t summarizeRowsBy_ = 0, summarizeColumnsBy_ = 0;
  bool inUseAccountsOnly_ = false, balanceAsOfEnd_ = false, includeSubColumns_ = false;
  std::int32_t reportCalendar_ = 0, returnRows_ = 0, returnColumns_ = 0;
  std::int32_t detailLevel_ = 0, postingStatus_ = 0;
  std::string basis_;
  std::int32_t dateMacro_ = 0;
  std::shared_ptr<xmlBldr> builder_;
  std::shared_ptr<pugi::xml_document> domDoc_;
};

// The first and last day of a report date macro as seen from `now` (dates
// taken from now keep its time of day). False, dates untouched, for All,
// Custom and any value outside 2 to 24.
bool ReportMacroDates(std::int32_t macro, platform::OleDate now, platform::OleDate& start,
                      platform::OleDate& end);

}  // namespace Pavimo60
