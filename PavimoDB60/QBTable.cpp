/*
 * Keeps the table catalogue and decides which of its tables the connected QuickBooks can be asked
 * for. The state is per thread: the first use starts the library and loads the catalogue, and
 * later lookups on that thread share it. Rows are found by key, position or enum value. Whether a
 * row can be selected depends on the open company's qbXML version, its country and the online
 * edition flag.
 */
#include "PavimoDB60/QBTable.h"

#include <limits>

#include "PavimoDB60/LibraryState.h"
#include "PavimoDB60/PvDatabaseErrors.h"
#include "Pavimo60/enums/LibraryStartup.h"
#include "Pavimo60/session/LogFile.h"
#include "Pavimo60/session/PavimoGlobals.h"
#include "Pavimo60/session/QBConnection.h"
#include "Pavimo60/session/SessionState.h"
#include "platform/runtime/Text.h"
#include "platform/runtime/ThreadContext.h"
#include "platform/runtime/ComponentError.h"

namespace PavimoDB60 {

using platform::Currency;

// ---------------------------------------------------------------- thread data

LibraryState& LibraryState::Current() {
  auto& ctx = platform::ThreadContext::Current();
  if (auto* s = ctx.Find<LibraryState>()) return *s;
  Pavimo60::EnsureLibraryStarted();
  // Registered before the catalogue is loaded, so that a Create call made during the load finds
  // this state instead of starting a second load.
  auto& s = ctx.Get<LibraryState>(platform::EndOrder::Default);
  s.catalogue = LoadTableCatalogue();
  return s;
}

std::shared_ptr<Pavimo60::QBConnection> ThreadQBConnection() { return Pavimo60::PavimoGlobals::QBConnection(); }

// The session's log is picked up once per thread state, on the first call; a log the session sets
// later is not followed.
void WriteLibraryLog(std::int32_t statusCode, std::string_view description) {
  try {
    auto& s = LibraryState::Current();
    if (!s.logTaken) {
      s.libraryLog = Pavimo60::SessionState::Current().DBLog;
      s.logTaken = true;
    }
    if (s.libraryLog && !s.libraryLog->LogPath().empty()) s.libraryLog->LogEntry(statusCode, description);
  } catch (...) {
    // a log that cannot be written never stops the library
  }
}

// ---------------------------------------------------------------- QBTable

std::shared_ptr<QBTable> QBTable::Create() {
  LibraryState::Current();
  return std::shared_ptr<QBTable>(new QBTable());
}

std::shared_ptr<QBTables> QBTable::ChildTables() {
  if (!childTables_) childTables_ = QBTables::Create();
  return childTables_;
}

// Checked before narrowing: 40000 raises an overflow instead of wrapping to -25536.
std::int16_t QBTable::Code() const {
  if (enumValue_ < std::numeric_limits<std::int16_t>::min() || enumValue_ > std::numeric_limits<std::int16_t>::max())
    platform::vb::RaiseVb(platform::vb::kOverflow);
  return std::int16_t(enumValue_);
}

namespace {
// A version text as a number ("CA3.0" reads as 3.0): the first run of digits
// and one point.
double VersionNumber(std::string_view text) {
  // With no digit in the text the run is empty and the result is 0. A second point ends the run,
  // so "1.2.3" reads as 1.2.
  std::size_t i = 0;
  while (i < text.size() && !(text[i] >= '0' && text[i] <= '9')) ++i;
  std::size_t j = i;
  bool point = false;
  while (j < text.size() && ((text[j] >= '0' && text[j] <= '9') || (text[j] == '.' && !point))) {
    if (text[j] == '.') point = true;
    ++j;
  }
  return platform::ParseDouble(text.substr(i, j - i)).value_or(0.0);
}
}  // namespace

// Without an open company this raises instead of returning false, so a caller needs a connection
// first.
bool QBTable::CanSelect() const {
  auto conn = ThreadQBConnection();
  if (conn->CompanyPath().empty())
    platform::Raise(err::kNotConnectedToQuickBooks, "", msg::kNotConnectedToQuickBooks);
  return SelectableBy(conn->qbXMLVersionNumber(), conn->IsUSProduct());
}

bool QBTable::SelectableBy(float qbXMLVersion, bool usProduct) const {
  // The single-precision version read back through its shortest text, so
  // that 2.1 compares as 2.1.
  double version = platform::ParseDouble(platform::DoubleToText(double(qbXMLVersion), 7)).value_or(0);
  // A version of zero or less marks a row that is never selectable. The small tolerance absorbs
  // rounding: 2.1f widened directly would be about 2.0999999 and fail against 2.1.
  if (selectableVersion_.Raw() <= 0 || selectableVersion_.ToDouble() > version + 1e-9) return false;
  if (internationalSupport_ == qbNationalUSOnly && !usProduct) return false;
  if (internationalSupport_ == qbNationalCDNOnly && usProduct) return false;
  if (LibraryState::Current().isOnlineEdition) {
    if (qboeVersion_.Raw() == 0) return false;
    // The online edition is compared by the session's version text, not by the version passed in.
    return VersionNumber(Pavimo60::SessionState::Current().SessionQBXMLVersion) + 1e-9 >= qboeVersion_.ToDouble();
  }
  return true;
}

// ---------------------------------------------------------------- QBTables

std::shared_ptr<QBTables> QBTables::Create() {
  LibraryState::Current();
  return std::shared_ptr<QBTables>(new QBTables());
}

// Searches the thread's catalogue, not this object's own rows, and gives null when no row matches.
std::shared_ptr<QBTable> QBTables::ItemByEnumVal(std::int32_t table) const {
  for (const auto& row : *LibraryState::Current().catalogue)
    if (row->EnumValue() == table) return row;
  return nullptr;
}

std::shared_ptr<QBTable> QBTables::Item(const platform::Variant& v) const {
  if (v.IsString()) return rows_.Item(std::string_view(v.ToString()));
  // A negative number becomes 0 first, since the cast would turn it into a huge position.
  return rows_.Item(std::size_t(v.ToLong() < 0 ? 0 : v.ToLong()));
}

bool QBTables::ItemExists(const platform::Variant& vntIndexKey) const {
  try {
    return Item(vntIndexKey) != nullptr;
  } catch (const platform::ComponentError&) {
    return false;  // no table of that key or number
  }
}

// The key drops spaces but keeps case, while a missing table name is also lowercased: "Sales
// Order" gives key "SalesOrder" and table "salesorder".
std::shared_ptr<QBTable> QBTables::Add(const std::string& name, const std::string& tableName, std::int32_t enumValue,
                                       std::int32_t objectType, Currency selectableVersion, bool isAggregate,
                                       bool isTxn, bool hasLineItems, bool hasLinkedTxns, bool hasDataExts,
                                       bool canSelectChildren, const std::string& parentName, bool, bool) {
  auto row = QBTable::Create();
  row->SetName(name);
  row->SetTableName(tableName.empty() ? MakeTableKey(name) : tableName);
  row->SetEnumValue(enumValue);
  row->SetSelectableVersion(selectableVersion);
  row->SetIsAggregate(isAggregate);
  row->SetIsTxn(isTxn);
  row->SetHasLineItems(hasLineItems);
  row->SetHasLinkedTxns(hasLinkedTxns);
  row->SetHasDataExts(hasDataExts);
  row->SetCanSelectChildren(canSelectChildren);
  row->SetParentName(parentName);
  row->SetObjectType(objectType);
  rows_.Add(row, RemoveSeparators(name));
  return row;
}

// Keyed by the name as it stands, spaces included.
void QBTables::AddItem(const std::shared_ptr<QBTable>& table) {
  if (!table) platform::vb::RaiseVb(platform::vb::kObjectVariableNotSet);
  rows_.Add(table, table->Name());
}

std::string MakeTableKey(std::string_view name) { return platform::ToLower(RemoveSeparators(name)); }

std::string RemoveSeparators(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (c != ' ') out.push_back(c);
  return out;
}

// The shared catalogue itself, not a copy: rows added through it are seen by ItemByEnumVal on this
// thread.
std::shared_ptr<QBTables> ThreadCatalogue() { return LibraryState::Current().catalogue; }

}  // namespace PavimoDB60
