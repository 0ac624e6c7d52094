#pragma once
// The built-in contents of the enumeration tables and of the report catalogue:
// constant rows shared by every thread. A thread's tables point into these
// texts instead of copying them (see pvEnumValue).
#include <cstdint>
#include <span>
#include <string_view>

namespace Pavimo60::detail {

struct EnumRow {
  std::int16_t code;
  std::string_view text;
  std::string_view tag = {};  // empty: the tag is the collection key
};

struct EnumTableDef {
  std::string_view key;  // the table's key in Enumerations
  std::span<const EnumRow> rows;
};

struct ReportRow {
  std::int16_t code;
  std::string_view description;
  std::int8_t reportType;   // qbEnumReportType
  std::int8_t reportGroup;  // qbEnumReportGroups
  bool needAccount;
  bool needEntity;
  bool noCalendarAllowed;
  bool noDateAllowed;
  bool hasTxns;
  std::string_view tag = {};
};

// The 56 numbered tables; element n - 1 is table n.
std::span<const EnumTableDef> BuiltInTables();
std::span<const EnumRow> DoneStatusRows();
// Tables 31 and 32, the report fields and date macros.
std::span<const EnumRow> ReportFieldRows();
std::span<const EnumRow> ReportDateMacroRows();
// The 89 reports in code order.
std::span<const ReportRow> ReportCatalogueRows();

}  // namespace Pavimo60::detail
