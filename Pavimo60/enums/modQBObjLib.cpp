#include "Pavimo60/enums/modQBObjLib.h"

#include <array>
#include <limits>

#include "Pavimo60/enums/EnumTableData.h"
#include "Pavimo60/enums/Enumerations.h"
#include "Pavimo60/enums/LibraryStartup.h"
#include "Pavimo60/enums/PVEnum.h"
#include "Pavimo60/enums/rptDescriptor.h"
#include "Pavimo60/session/LogFile.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/modSystem.h"
#include "platform/runtime/ThreadContext.h"
#include "platform/shell/Folders.h"

namespace Pavimo60 {
namespace {

constexpr int kTableCount = 56;

// The enumeration part of the library's per-thread module data. It is ended
// with the thread's logs, after the session and the company that read it.
struct EnumThreadData {
  bool started = false;  // the start-up has run on this thread
  std::shared_ptr<Enumerations> enumerations;
  std::array<std::shared_ptr<PVEnum>, kTableCount + 1> tables;  // [n] is table n
  std::shared_ptr<PVEnum> doneStatus;
};

EnumThreadData& ThreadData() {
  return platform::ThreadContext::Current().Get<EnumThreadData>(platform::EndOrder::Logs);
}

void FillReportCatalogue(PVEnum& table) {
  for (const auto& row : detail::ReportCatalogueRows()) table.AddObject(rptDescriptor::CreateOver(row));
}

// Table n of the thread's Enumerations, as the conversions read it.
std::shared_ptr<PVEnum> ConversionTable(std::int32_t table) {
  return modQBObjLib::ThreadEnumerations()->Item(table);
}

// The thread's database log, shared by the writer and the database library.
// A failure in any step leaves the log as far as it got and is not reported:
// the library works without a log.
void CreateDatabaseLog() {
  // Each step of the log's set-up; none stops the library (see above).
  auto step = [](auto&& f) {
    try {
      f();
      return true;
    } catch (...) {
      return false;  // the library works without a log, whatever stopped it
    }
  };
  std::shared_ptr<LogFile> log;
  if (!step([&] {
        log = LogFile::Create();
        SessionState::Current().DBLog = log;
      }))
    return;
  step([&] { log->SetMaxKB(100); });
  step([&] { log->SetSource("ModAccess"); });
  step([&] {
    std::string folder = modSystem::GetCommonAppDataPath();
    // Without the folder the log would go to the root of the file system.
    if (folder.empty()) folder = platform::shell::CommonAppDataFolder();
    log->SetLogPath(folder + "\\Kelvaro\\PavimoDB.Log");
  });
}

[[noreturn]] void RaiseInvalidValue() {
  platform::Raise(err::kInvalidEnumValue, src::kPavimo, msg::kInvalidEnumValue);
}
[[noreturn]] void RaiseInvalidString() {
  platform::Raise(err::kInvalidEnumString, src::kPavimo, msg::kInvalidEnumString);
}

// The value with that code in that table; any failure becomes
// err::kInvalidEnumValue, the failure itself not passed on.
std::shared_ptr<pvEnumValue> ValueOfCode(std::int32_t code, std::int32_t table) {
  try {
    auto t = ConversionTable(table);
    if (code < std::numeric_limits<std::int16_t>::min() || code > std::numeric_limits<std::int16_t>::max())
      RaiseInvalidValue();
    return t->ItemByCode(std::int16_t(code));
  } catch (const std::exception&) {
    RaiseInvalidValue();
  }
}

}  // namespace

namespace modQBObjLib {

std::string MakeCollectionKey(std::string_view text) {
  std::string key;
  key.reserve(text.size());
  for (char c : text)
    if (c != ' ') key.push_back(c);
  return key;
}

platform::Variant MakeCollectionKey(const platform::Variant& value) {
  if (!value.IsString()) return value;
  return platform::Variant(MakeCollectionKey(value.ToString()));
}

std::string EnumToText(std::int32_t code, std::int32_t table) {
  return ValueOfCode(code, table)->Description();
}

std::string EnumToXMLTag(std::int32_t code, std::int32_t table) {
  return TagOf(*ValueOfCode(code, table));
}

std::int32_t TextToEnum(std::string_view text, std::int32_t table) {
  try {
    if (const pvEnumValue* v = ConversionTable(table)->FindByKey(text)) return v->Code();
  } catch (const std::exception&) {
  }
  RaiseInvalidString();
}

std::int32_t XMLTagToEnum(std::string_view tag, std::int32_t table) {
  try {
    for (const auto& v : *ConversionTable(table))
      if (TagOf(*v) == tag) return v->Code();
  } catch (const std::exception&) {
  }
  RaiseInvalidString();
}

std::shared_ptr<Enumerations> ThreadEnumerations() {
  auto& data = ThreadData();
  if (!data.enumerations) data.enumerations = std::make_shared<Enumerations>();
  return data.enumerations;
}

std::shared_ptr<PVEnum> EnumTable(std::int32_t table) {
  if (table < 1 || table > kTableCount) platform::vb::RaiseVb(platform::vb::kSubscriptOutOfRange);
  auto& t = ThreadData().tables[std::size_t(table)];
  if (!t) platform::vb::RaiseVb(platform::vb::kObjectVariableNotSet);
  return t;
}

std::shared_ptr<PVEnum> DoneStatusTable() {
  auto& t = ThreadData().doneStatus;
  if (!t) platform::vb::RaiseVb(platform::vb::kObjectVariableNotSet);
  return t;
}

std::shared_ptr<pvEnumValue> NewReportDescriptor(std::int32_t code, std::string_view description,
                                                 qbEnumReportType reportType,
                                                 qbEnumReportGroups reportGroup, bool needAccount,
                                                 bool needEntity, bool noCalendarAllowed,
                                                 bool noDateAllowed, bool hasTxns,
                                                 std::string_view xmlTag) {
  auto d = rptDescriptor::Create();
  d->SetCode(code);
  d->SetDescription(description);
  d->SetReportType(reportType);
  d->SetXMLTag(xmlTag);
  d->SetReportGroup(reportGroup);
  d->SetNeedAccount(needAccount);
  d->SetNeedEntity(needEntity);
  d->SetNoCalendarAllowed(noCalendarAllowed);
  d->SetNoDateAllowed(noDateAllowed);
  d->SetHasTxns(hasTxns);
  return d;
}

void InitReportCatalogue() {
  auto& data = ThreadData();
  auto& table = data.tables[voeReport];
  if (!table) table = std::make_shared<PVEnum>();
  // The descriptors point into the built-in rows and are made when the
  // catalogue is first read.
  table->DeferFill(&FillReportCatalogue);
}

void Main() {
  // Every run resets these, also on a thread that is already set up.
  auto& session = SessionState::Current();
  session.DBUseTxns = true;
  session.ErrorMode = true;
  session.DatabaseRecursiveUpdates = false;

  auto& data = ThreadData();
  data.started = true;  // the objects made below must not start it again
  auto enumerations = ThreadEnumerations();
  if (enumerations->Count() != 0) return;

  const auto defs = detail::BuiltInTables();
  for (int n = 1; n <= kTableCount; ++n) {
    const auto& def = defs[std::size_t(n - 1)];
    auto table = PVEnum::CreateOver(def.rows);
    data.tables[std::size_t(n)] = table;
    enumerations->AddObject(table, def.key);
  }
  data.doneStatus = PVEnum::CreateOver(detail::DoneStatusRows());
  InitReportCatalogue();
  CreateDatabaseLog();
}

}  // namespace modQBObjLib

void EnsureLibraryStarted() {
  // Every object's Create asks, several times for each record a load reads:
  // once the start-up ran in this context, its serial number answers without
  // the slot lookup. A context that drops a slot or starts ending changes
  // its serial, so the slot is asked again then.
  thread_local std::uint64_t startedIn = 0;
  auto& context = platform::ThreadContext::Current();
  if (context.Serial() == startedIn) return;
  if (!ThreadData().started) modQBObjLib::Main();
  startedIn = context.Serial();
}

bool LibraryStartedOnThisThread() {
  auto* data = platform::ThreadContext::Current().Find<EnumThreadData>();
  return data && data->started;
}

}  // namespace Pavimo60
