// The small helpers the operation files share.
#include "dunmere_rt/operations/OperationsShared.h"


#include <filesystem>
#include <fstream>
#include <set>

#include "PavimoDB60/PvDatabase.h"
#include "PavimoDB60/QBTable.h"
#include "Pavimo60/catalogue/RecordTypeCatalogue.h"
#include "Pavimo60/company/Company.h"
#include "Pavimo60/dbwriter/RunContents.h"
#include "Pavimo60/records/Address.h"
#include "Pavimo60/session/PavimoGlobals.h"
#include "Pavimo60/session/QBConnection.h"
#include "Pavimo60/session/pvErrors.h"
#include "Pavimo60/session/pvList.h"
#include "dunmere_rt/common/AppGlobals.h"
#include "dunmere_rt/common/modGeneralInfo.h"
#include "dunmere_rt/common/modMistrel.h"
#include "dunmere_rt/database/DbAccess.h"
#include "dunmere_rt/database/modDB.h"
#include "dunmere_rt/operations/Messages.h"
#include "dunmere_rt/operations/OperationsUi.h"
#include "dunmere_rt/operations/TableGridModel.h"
#include "dunmere_rt/settings/Notices.h"
#include "dunmere_rt/settings/SettingsModel.h"
#include "dunmere_rt/settings/modRegistry.h"
#include "platform/ado/Ado.h"
#include "platform/ado/Commits.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Dispatch.h"
#include "platform/runtime/Text.h"

namespace dunmere_rt::ops_shared {

namespace fs = std::filesystem;
using platform::Variant;

bool IsItemTable(const std::string& name) {
  // Upper-casing first makes the prefix test ignore case, so "ItemInventory" passes while
  // "ItemReceipt" and "itemsites" don't.
  std::string u = platform::ToUpper(name);
  // Item receipts are transactions and item sites a list of their own: neither
  // comes with the combined item query.
  return u.rfind("ITEM", 0) == 0 && u != "ITEMRECEIPT" && u != "ITEMSITES";
}

std::shared_ptr<platform::ado::Connection> OpenConnection(const std::string& connectionString) {
  auto c = dbaccess::NewConnection(connectionString);
  dbaccess::EnsureOpen(c);
  return c;
}

void SetText(platform::ado::Recordset& rs, const std::string& column, const std::string& value) {
  rs[column].SetValue(Variant(value));
}

void SetAddress(platform::ado::Recordset& rs, const std::string& prefix,
                const std::shared_ptr<Pavimo60::Address>& a) {
  // A null address reads as empty text for each line, so the columns are still written and a
  // record holding an older address doesn't keep parts of it.
  auto get = [&](auto member) { return a ? std::string((a.get()->*member)()) : std::string(); };
  SetText(rs, prefix + "_Addr1", get(&Pavimo60::Address::Line1));
  SetText(rs, prefix + "_Addr2", get(&Pavimo60::Address::Line2));
  SetText(rs, prefix + "_Addr3", get(&Pavimo60::Address::Line3));
  // An address has three lines before qbXML 2.0, and asking for a fourth
  // raises there.
  SetText(rs, prefix + "_Addr4", G().gQBXML2Supported ? get(&Pavimo60::Address::Line4) : std::string());
  SetText(rs, prefix + "_City", get(&Pavimo60::Address::City));
  // The non-US tables hold the region in a Province column.
  const std::string region = prefix + (rs.Fields().Find(prefix + "_State") ? "_State" : "_Province");
  // With the prefix "Bill" this writes Bill_State where the recordset has that column and
  // Bill_Province otherwise; the second name is used without a lookup of its own.
  SetText(rs, region, get(&Pavimo60::Address::State));
  SetText(rs, prefix + "_PostalCode", get(&Pavimo60::Address::PostalCode));
  SetText(rs, prefix + "_Country", get(&Pavimo60::Address::Country));
}

double VersionNumber(std::string_view v) {
  std::size_t i = 0;
  while (i < v.size() && platform::IsAsciiAlpha(v[i])) ++i;
  // The number ends at the first character that is neither digit nor period, so "12.0 R3" gives
  // 12.0; text that doesn't parse as a number counts as 0.
  std::size_t j = i;
  while (j < v.size() && ((v[j] >= '0' && v[j] <= '9') || v[j] == '.')) ++j;
  return platform::ParseDouble(v.substr(i, j - i)).value_or(0);
}

std::string ForDatabase(const std::string& connectionString, const std::string& name) {
  // Only the part after the last backslash names the database: "C:\data\Books" gives "Books", and
  // a name without a backslash is taken whole.
  std::string db = name.substr(name.find_last_of('\\') == std::string::npos ? 0 : name.find_last_of('\\') + 1);
  for (std::string_view key : {std::string_view("DATABASE="), std::string_view("Initial Catalog=")}) {
    std::size_t at = platform::IFind(connectionString, key);
    if (at == std::string::npos) continue;
    // The server dialog leaves the name out ("DATABASE=;") while the database
    // does not exist yet: it goes in here.
    std::size_t v = at + key.size();
    std::size_t end = connectionString.find(';', v);
    // A database already named wins over `name`, and the string goes back unchanged; a value of
    // blanks alone counts as left out.
    if (!platform::Trim(std::string_view(connectionString).substr(v, end == std::string::npos ? std::string::npos : end - v)).empty())
      return connectionString;
    // The tail starts at the semicolon itself, which keeps the separator:
    // "SERVER=x;DATABASE=;UID=y" with "Books" becomes "SERVER=x;DATABASE=Books;UID=y". When the
    // key ends the string there is no tail to add.
    return connectionString.substr(0, v) + db + connectionString.substr(end == std::string::npos ? connectionString.size() : end);
  }
  // Neither key is present, so the name goes at the end, after a separator if one is lacking:
  // "SERVER=x" becomes "SERVER=x;DATABASE=Books;".
  std::string s = connectionString;
  if (!s.empty() && s.back() != ';') s += ';';
  return s + "DATABASE=" + db + ";";
}

bool IsReadOnlyFile(const std::string& path) {
  std::error_code ec;
  auto st = fs::status(path, ec);
  // A file that doesn't exist, or whose status can't be read, is reported as not read-only; the
  // error code overload keeps this from throwing.
  if (ec || !fs::exists(st)) return false;
  return (st.permissions() & fs::perms::owner_write) == fs::perms::none;
}

namespace {

// The tables the commits since `mark` stored a history row of.
std::set<std::string> LoadedSince(std::uint64_t mark) { return Pavimo60::TablesStoredSince(mark).history; }

// Gives an empty text when all the tables were loaded again, which JoinNotes then leaves out along
// with its separator.
std::string EmptiedNote(const std::vector<std::string>& tables, const std::set<std::string>& loaded) {
  std::vector<std::string> told;
  for (const auto& t : tables)
    if (!loaded.count(t)) told.push_back(ProperCase(t));
  return told.empty() ? std::string() : msg::EmptiedOfOtherCompany(told);
}

}  // namespace

// The run's mark is taken here, so the object has to be made before the run's first load commits.
// The grid is held by reference and must outlive it, since the destructor still writes to it.
EmptiedTables::EmptiedTables(TableGridModel& grid) : grid_(grid), runMark_(platform::ado::CommitMark()) {}

// Recomputes each kept note from the full table list. If row 2 emptied customer and vendor and row
// 5 then stores vendor history, row 2's line shrinks to name customer alone.
void EmptiedTables::Settle() {
  const std::set<std::string> loaded = LoadedSince(runMark_);
  for (auto& t : told_) {
    // Rows count from 1; one the grid no longer reaches is passed over.
    if (t.row < 1 || t.row > grid_.RowCount()) continue;
    const std::string note = EmptiedNote(t.tables, loaded);
    if (note == t.note) continue;
    t.note = note;
    const GridRow r = grid_.Row(t.row);
    // The status and colour are written back as read, and the text is built from the stored
    // reason, so the new note replaces the old one instead of being added to it.
    grid_.SetStatus(t.row, r.status, r.statusColour, JoinNotes(t.reason, note));
  }
}

// Destructors are noexcept by default, so an exception leaving this one would end the program;
// hence the catch around Settle.
EmptiedTables::~EmptiedTables() {
  try {
    Settle();
  } catch (...) {
    // The run has ended; a note that cannot be set keeps the words it had.
  }
}

void EmptiedTables::Begin() { rowMark_ = platform::ado::CommitMark(); }

// Pairs with Begin, which sets the mark the row's commits are counted from. The caller gets the
// text for the line back; this method doesn't set the row's own status.
std::string EmptiedTables::End(int row, const std::string& reason) {
  // The rows before tell no more what this one's load filled again: a
  // signal's report copies the lines as they stand.
  Settle();
  const Pavimo60::TablesStored stored = Pavimo60::TablesStoredSince(rowMark_);
  std::set<std::string> loaded = stored.history;
  // The row's own tables count as loaded even when no history row was stored for them, so the note
  // names only the others it emptied.
  for (const auto& p : PartsOf(grid_.Row(row).tableName)) loaded.insert(p);
  Told t{row, reason, {}, {}};
  for (const auto& e : stored.emptiedOfOtherFile)
    if (!loaded.count(e)) t.tables.push_back(e);
  // Moving the mark on keeps these commits from being counted again for a later row.
  rowMark_ = platform::ado::CommitMark();
  if (t.tables.empty()) return reason;
  // The list is already filtered, so an empty set is passed and each table in it is named.
  t.note = EmptiedNote(t.tables, {});
  const std::string out = JoinNotes(reason, t.note);
  // Moved only after the text is built, as `t` is not to be read afterwards. Rows that emptied
  // nothing else never get here, so Settle has no work for them.
  told_.push_back(std::move(t));
  return out;
}

std::vector<std::string> PartsOf(const std::string& tableName) {
  std::vector<std::string> out;
  // A name the catalogue doesn't know stands for itself, so the result is never empty. Names are
  // lower-cased because the sets they are looked up in compare exactly.
  if (const Pavimo60::RecordType* type = Pavimo60::FindRecordType(std::string_view(tableName)))
    for (const Pavimo60::RecordType* kind : Pavimo60::LoadedThrough(*type))
      out.push_back(platform::ToLower(kind->tableName));
  if (out.empty()) out.push_back(platform::ToLower(tableName));
  return out;
}

std::string JoinNotes(const std::string& first, const std::string& second) {
  if (first.empty() || second.empty()) return first + second;
  return first + "; " + second;
}

}  // namespace dunmere_rt::ops_shared
