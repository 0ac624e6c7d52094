/*
 * Makes report descriptors, either blank after starting the library or filled from a built-in row,
 * and range-checks codes set later.
 */
#include "Pavimo60/enums/rptDescriptor.h"

#include "Pavimo60/enums/EnumTableData.h"
#include "Pavimo60/enums/LibraryStartup.h"
#include "platform/runtime/ComponentError.h"

namespace Pavimo60 {

std::shared_ptr<rptDescriptor> rptDescriptor::Create() {
  EnsureLibraryStarted();
  return std::make_shared<rptDescriptor>(Internal{}, std::int16_t(0), std::string_view{},
                                         std::string_view{});
}

std::shared_ptr<rptDescriptor> rptDescriptor::CreateOver(const detail::ReportRow& row) {
  // The descriptor only views the row's texts, so they must outlive it. Unlike Create, this does
  // not start the library.
  auto d = std::make_shared<rptDescriptor>(Internal{}, row.code, row.description, row.tag);
  d->reportType_ = qbEnumReportType(row.reportType);
  d->reportGroup_ = qbEnumReportGroups(row.reportGroup);
  d->needAccount_ = row.needAccount;
  d->needEntity_ = row.needEntity;
  d->noCalendarAllowed_ = row.noCalendarAllowed;
  d->noDateAllowed_ = row.noDateAllowed;
  d->hasTxns_ = row.hasTxns;
  return d;
}

void rptDescriptor::SetCode(std::int32_t code) {
  // Checked before narrowing: 40000 would otherwise wrap to -25536 and be stored.
  if (code < INT16_MIN || code > INT16_MAX) platform::vb::RaiseVb(platform::vb::kOverflow);
  pvEnumValue::SetCode(std::int16_t(code));
}

}  // namespace Pavimo60
