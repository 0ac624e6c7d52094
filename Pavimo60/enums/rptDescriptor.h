#pragma once
// rptDescriptor: one report of the report catalogue (enumeration table 30):
// code, display name and qbXML report type of a report, its query family, its
// report group and what the report needs or refuses. As a pvEnumValue its
// XMLTag is the stored tag alone, empty when none was set.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "Pavimo60/enums/EnumTypes.h"
#include "Pavimo60/enums/pvEnumValue.h"

namespace Pavimo60 {

namespace detail {
struct ReportRow;
}

class rptDescriptor : public pvEnumValue {
 public:
  static std::shared_ptr<rptDescriptor> Create();
  // Library-internal: a descriptor over a built-in row, its texts not copied.
  static std::shared_ptr<rptDescriptor> CreateOver(const detail::ReportRow& row);

  bool HasTxns() const { return hasTxns_; }
  bool NeedEntity() const { return needEntity_; }
  bool NeedAccount() const { return needAccount_; }
  bool NoDateAllowed() const { return noDateAllowed_; }
  bool NoCalendarAllowed() const { return noCalendarAllowed_; }
  qbEnumReportType ReportType() const { return reportType_; }
  qbEnumReportGroups ReportGroup() const { return reportGroup_; }
  std::string XMLTag() const override { return std::string(StoredXMLTag()); }
  // The qbXML report type: the stored tag, else the collection key. It names
  // the report in a request and finds it again in a saved one.
  std::string ReportTypeTag() const { return StoredXMLTag().empty() ? CollectionKey() : std::string(StoredXMLTag()); }

  // Library-internal setters. SetCode raises 6 for a code outside the 16-bit range.
  void SetCode(std::int32_t code);
  void SetReportType(qbEnumReportType type) { reportType_ = type; }
  void SetReportGroup(qbEnumReportGroups group) { reportGroup_ = group; }
  void SetNeedAccount(bool v) { needAccount_ = v; }
  void SetNeedEntity(bool v) { needEntity_ = v; }
  void SetNoCalendarAllowed(bool v) { noCalendarAllowed_ = v; }
  void SetNoDateAllowed(bool v) { noDateAllowed_ = v; }
  void SetHasTxns(bool v) { hasTxns_ = v; }

  rptDescriptor(Internal key, std::int16_t code, std::string_view staticText, std::string_view staticTag)
      : pvEnumValue(key, code, staticText, staticTag) {}

 private:
  qbEnumReportType reportType_ = qbEnumReportType(0);
  qbEnumReportGroups reportGroup_ = qbEnumReportGroups(0);
  bool needAccount_ = false;
  bool needEntity_ = false;
  bool noCalendarAllowed_ = false;
  bool noDateAllowed_ = false;
  bool hasTxns_ = false;
};

}  // namespace Pavimo60
