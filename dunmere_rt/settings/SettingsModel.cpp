/*
 * Moves the settings between the registry key, the live SettingsModel and the desktop autostart
 * entry. LoadConfig resets the model and lets ReadConfig fill it, mostly through Reader, which
 * notes a value it cannot read and leaves the field alone. SaveConfig validates, gathers its
 * registry writes in one list, updates the autostart entry, applies the list and then signals the
 * schedule. The company path, refresh minutes and start time also live in the G() globals, so
 * loading, validating and saving change shared state as well as the model.
 */
#include "dunmere_rt/settings/SettingsModel.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>

#include "dunmere_rt/common/AppGlobals.h"
#include "dunmere_rt/common/FileSafety.h"
#include "dunmere_rt/common/UiPort.h"
#include "dunmere_rt/common/modMistrel.h"
#include "dunmere_rt/settings/RefreshTables.h"
#include "dunmere_rt/settings/modRegistry.h"
#include "platform/registry/Registry.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Text.h"
#include "platform/shell/Folders.h"

namespace dunmere_rt {

namespace reg = platform::registry;
using platform::OleDate;

namespace {

const std::string& Key() {
  static const std::string k(modRegistry::kSettingsKey);
  return k;
}

std::string TwoDigits(int v) { return platform::ZeroPadded(v, 2); }

std::string TimeText(OleDate t) {
  auto p = t.Parts();
  return TwoDigits(p.hour) + ":" + TwoDigits(p.minute) + ":" + TwoDigits(p.second);
}

std::optional<OleDate> ParseTime(std::string_view text) { return OleDate::ParseTimeOfDay(text); }

// Reads the settings key value by value; a value that cannot be read keeps
// the field's default and is noted.
class Reader {
 public:
  // Holds a reference, so the notes land in the caller's list and outlast the Reader; that list
  // must live at least as long.
  explicit Reader(std::vector<std::string>& problems) : problems_(problems) {}
  std::string Text(std::string_view name) { return modRegistry::GetSetting(name); }
  // A tick box: a number ("0", "1", "2").
  void Tick(std::string_view name, int& field) {
    std::string t = Text(name);
    // Empty text keeps the field without noting a problem.
    if (t.empty()) return;
    // The limits are those of a 16-bit integer: "40000" parses but is noted as unreadable.
    // ReadConfig relies on this when it narrows the refresh minutes.
    if (auto n = platform::ParseInt(platform::Trim(t)); n && *n >= -32768 && *n <= 32767) field = int(*n);
    else Bad(name, t);
  }
  void Tick(std::string_view name, bool& field) {
    // Starting from the field's present state means an empty or unreadable value writes the same
    // state back. Any number but 0 ticks the box.
    int v = field ? 1 : 0;
    Tick(name, v);
    field = v != 0;
  }
  // An option: "True"/"False" (any case) or a number.
  bool Option(std::string_view name, bool& field) {
    // The result is true only when the field was set. Empty text gives false without a note,
    // unreadable text gives false with one. Any number but 0, such as "-1", counts as true.
    std::string t(platform::Trim(Text(name)));
    if (t.empty()) return false;
    if (platform::IEquals(t, "True")) field = true;
    else if (platform::IEquals(t, "False")) field = false;
    else if (auto n = platform::ParseDouble(t)) field = *n != 0;
    else return Bad(name, t), false;
    return true;
  }
  void Date(std::string_view name, OleDate& field) {
    std::string t = Text(name);
    if (auto d = OleDate::ParseIso(platform::Trim(t))) field = d->DatePart();
    else Bad(name, t);
  }
  bool Time(std::string_view name, OleDate& field) {
    std::string t = Text(name);
    if (auto d = ParseTime(t)) return field = *d, true;
    Bad(name, t);
    return false;
  }
  void Bad(std::string_view name, const std::string& text) {
    problems_.push_back(std::string(name) + ": \"" + text + "\" cannot be read; the default is used.");
  }

 private:
  std::vector<std::string>& problems_;
};

bool FileExists(const std::string& stored) {
  // The error code overload makes a failed lookup, such as a folder that may not be read, count as
  // "no file" instead of throwing.
  std::error_code ec;
  return !stored.empty() && std::filesystem::is_regular_file(platform::shell::NativePath(stored), ec);
}

std::string ProgramPath() {
  char buf[4096];
  // readlink does not end the text with a null, so the string is built from the returned length.
  // If the link cannot be read, the folder falls back to ".".
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  std::string folder = n > 0 ? std::filesystem::path(std::string(buf, std::size_t(n))).parent_path().string() : ".";
  return folder + "/DunmereRT";
}

// A desktop-entry Exec argument in double quotes.
std::string QuoteExec(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    // These four characters keep a special meaning inside double quotes, so each gets a backslash:
    // a$b becomes "a\$b".
    if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

}  // namespace

const std::vector<std::string>& RefreshRateEntries() {
  // Built once, on first use. The order is part of the stored format, because RefreshRate holds an
  // index into this list: 0 is "Day", 1 the log-on entry, 2 to 5 the minutes, 6 "1 Hours" and 51
  // "23:30 Hours". Other code tests for index 1 directly, so inserting or moving an entry changes
  // what saved settings mean.
  static const std::vector<std::string> entries = [] {
    std::vector<std::string> e{"Day", "time I log on to windows."};
    for (int m : {5, 10, 15, 30}) e.push_back(platform::IntToText(m) + " mins");
    for (int n = 1; n <= 23; ++n) {
      e.push_back(platform::IntToText(n) + " Hours");
      e.push_back(platform::IntToText(n) + ":30 Hours");
    }
    return e;
  }();
  return entries;
}

std::int16_t RefreshIntervalMinutes(const std::string& entry) {
  // Skips whatever is not a digit, so text without digits gives 0.
  auto digits = [](std::string_view s) {
    long v = 0;
    for (char c : s)
      if (platform::IsAsciiDigit(c)) v = v * 10 + (c - '0');
    return v;
  };
  long minutes = 0;
  // For "1:30 Hours" the suffix is cut and "1:30" trimmed, then split at the colon: 1 * 60 + 30 =
  // 90. "2 Hours" has no colon and gives 120.
  if (entry.size() >= 5 && entry.compare(entry.size() - 5, 5, "Hours") == 0) {
    std::string_view t = platform::Trim(std::string_view(entry).substr(0, entry.size() - 5));
    auto colon = t.find(':');
    if (colon == std::string_view::npos) minutes = digits(t) * 60;
    else minutes = digits(t.substr(0, colon)) * 60 + digits(t.substr(colon + 1));
  } else {
    // Two characters hold every minute entry: "5 mins" gives "5 " and so 5, "15 mins" gives 15.
    // "Day" has no digits there and yields 0.
    minutes = digits(platform::Trim(std::string_view(entry).substr(0, 2)));
  }
  // Checked before the cast, which would otherwise change the value silently. The list's own
  // entries stay far below, at most 1410.
  if (minutes > 32767) platform::vb::RaiseVb(platform::vb::kOverflow);
  return std::int16_t(minutes);
}

std::string TimeUntilStart(OleDate now, OleDate startTime) {
  auto n = now.Parts(), s = startTime.Parts();
  // Adding a day's 1440 minutes first keeps the difference positive. At 20:00 with a start of
  // 13:15 it is 795 + 1440 - 1200 = 1035, shown as "17 Hours 15 mins". A start later than now
  // gives more than 24 hours, so the caller asks only when the start time has passed.
  int diff = (s.hour * 60 + s.minute) + 1440 - (n.hour * 60 + n.minute);
  return platform::IntToText(diff / 60) + " Hours " + platform::IntToText(diff % 60) + " mins";
}

SettingsModel::SettingsModel() = default;
SettingsModel::~SettingsModel() = default;
SettingsModel::SettingsModel(SettingsModel&&) noexcept = default;
SettingsModel& SettingsModel::operator=(SettingsModel&&) noexcept = default;

std::string SettingsModel::DatabasesKey() { return Key() + "\\Databases"; }

std::string SettingsModel::AutostartFile() {
  return platform::shell::JoinPath(platform::shell::UserAppDataFolder(), "autostart/Dunmere.desktop");
}

void SettingsModel::ResetToInitialStates() {
  // The two callbacks and the table selection are carried over, since a reload must not cut the
  // model off from its window. Everything else, the database list and server values included,
  // returns to its default.
  SettingsModel fresh;
  fresh.onScheduleChanged = std::move(onScheduleChanged);
  fresh.showConnection = std::move(showConnection);
  fresh.selectTables_ = std::move(selectTables_);
  *this = std::move(fresh);
}

void SettingsModel::LoadConfig(bool loadTray) {
  ResetToInitialStates();
  // Set before the read, so that a stored date that is missing or unreadable leaves today in
  // place.
  OleDate today = platform::Clock::NowDate().DatePart();
  DTPsdate = DTPedate = today;
  ReadConfig(loadTray);
  // ReadConfig settles only Access or not for the schedule. With the refresh on, SaveConfig stores
  // the scheduled kind under "Database", so the exact kind is taken from there. Any other text
  // keeps what ReadConfig chose.
  if (chkDBRefresh) {
    std::string kind = platform::ToUpper(modRegistry::GetSetting("Database"));
    auto choose = [&](bool& which) {
      // Clears all four before setting one, which keeps the options exclusive.
      optScheduleAccessDb = optScheduleSqlDb = optScheduleMySqlDb = optScheduleOracleDb = false;
      which = true;
    };
    if (kind == "MYSQL") choose(optScheduleMySqlDb);
    else if (kind == "SQLSERVER") choose(optScheduleSqlDb);
    else if (kind == "ORACLE") choose(optScheduleOracleDb);
  }
}

void SettingsModel::ReadConfig(bool loadTray) {
  auto& g = G();
  problems_.clear();
  refused_.clear();
  try {
    CheckOwnerOnly(reg::HiveFile(reg::Root::LocalMachine), "settings file");
  } catch (const platform::ComponentError& e) {
    // Keeping the text is what makes SaveConfig refuse later. The return leaves the fields as they
    // were before the read, which under LoadConfig means the initial states.
    refused_ = e.Description;
    Ui().MsgBox(e.Description, mb::kCritical);
    return;
  }

  // Without a settings key there is nothing to read, so the first-run choices are set here. They
  // differ in places from the field defaults: chkShowTaskBarWin is off here but true in the class.
  if (!reg::KeyExists(reg::Root::LocalMachine, Key())) {
    ckMistrel = true;
    fpRefreshRate = -1;
    optGetall = true;
    optUseDateFilter = false;
    chkUseNamefilter = false;
    ClickUseNamefilter();
    chkUseItemNameFilter = false;
    ClickUseItemNameFilter();
    optAccess = true;
    optSQLServer = optMySQL = optOracle = false;
    chkShowTaskBarWin = false;
    chkDBRefresh = false;
    chk2003 = true;
    dtpStartTime = platform::Clock::NowDate().TimePart();
    ClickDBRefresh();
    // An open database becomes the first, ticked row of the list, so there is something to
    // schedule from the start.
    if (!g.gDatabasePath.empty()) {
      std::string p = g.gDatabasePath;
      vaSpread1.EditDatabaseList(p, "ADD");
    }
    return;
  }

  Reader r(problems_);
  // 1. The refresh rate, and the start time unless the schedule runs at log-on.
  if (std::string t = r.Text("RefreshRate"); !t.empty()) {
    // -1 is accepted as "none chosen"; the highest valid index is 51.
    auto n = platform::ParseInt(platform::Trim(t));
    if (n && *n >= -1 && *n < std::int64_t(RefreshRateEntries().size())) fpRefreshRate = int(*n);
    else r.Bad("RefreshRate", t);
  }
  // Must follow the rate, because StartTimeEnabled looks at fpRefreshRate. The global start time
  // changes only if the stored text could be parsed.
  if (StartTimeEnabled() && r.Time("StartTime", dtpStartTime)) g.gStartTime = dtpStartTime;
  // 2. The scheduled databases.
  LoadDatabaseList();
  // 3. Name filters.
  txtFromName = r.Text("Filter-CustFromName");
  txtToName = r.Text("Filter-CustToName");
  // The tick has no stored value of its own: it is on exactly when one of the two names is
  // present.
  chkUseNamefilter = !txtFromName.empty() || !txtToName.empty();
  ClickUseNamefilter();
  txtItemfrom = r.Text("Filter-ItemFromName");
  txtItemto = r.Text("Filter-ItemToName");
  chkUseItemNameFilter = !txtItemfrom.empty() || !txtItemto.empty();
  ClickUseItemNameFilter();
  // 4. Transaction filter.
  r.Option("Filter-TransactionAll", optGetall);
  optUseDateFilter = !optGetall;
  // 5. Database kind.
  std::string kind = platform::ToUpper(r.Text("Database"));
  // All four are cleared first so that exactly one ends up set. An empty or unknown kind counts as
  // Access.
  optAccess = optMySQL = optSQLServer = optOracle = false;
  if (kind == "MYSQL") optMySQL = true;
  else if (kind == "SQLSERVER") optSQLServer = true;
  else if (kind == "ORACLE") optOracle = true;
  else optAccess = true;
  // 6. Date range.
  if (!optGetall) {
    // Read only with the filter on, since a save with "all transactions" does not write them and
    // older values may still be in the key.
    r.Date("Filter-Transaction-StartDate", DTPsdate);
    r.Date("Filter-Transaction-EndDate", DTPedate);
    if (!r.Option("Filter-Transaction-UseModifiedDate", optModifiedDate))
      r.Bad("Filter-Transaction-UseModifiedDate", "");
    optTransDate = !optModifiedDate;
  }
  // 7. Error reporting, start-up, alerts, the scheduled kind and table choice.
  r.Tick("Mistrel", ckMistrel);
  r.Tick("AutoRun", chkAutoRun);
  if (std::string t = r.Text("ALERTFILESIZE"); !t.empty()) chkFileSizeAlert = t != "DONTSHOW";
  r.Tick("Show2003", chk2003);
  r.Option("ScheduleAccess", optScheduleAccessDb);
  // Anything but Access is taken as SQL Server for now; LoadConfig replaces this with the exact
  // kind when the refresh is on.
  optScheduleSqlDb = !optScheduleAccessDb;
  r.Option("RefreshAllTable", optAllTable);
  OptSelectTable = !optAllTable;
  // 9. Write mode and company file.
  r.Option("OverWrite", optOverwrite);
  optAppend = !optOverwrite;
  g.gCompanyPath = r.Text("CompanyPath");
  // The tick follows from the path: it is set only if the stored company file still exists. A
  // missing file is reported and its path cleared from the globals, so the next successful save
  // stores it as empty unless another is chosen.
  chkAutoQB = false;
  lblCompPath = "(No Company file currently selected.)";
  if (!g.gCompanyPath.empty()) {
    if (FileExists(g.gCompanyPath)) {
      lblCompPath = g.gCompanyPath;
      chkAutoQB = true;
    } else {
      Ui().MsgBox(g.gCompanyPath + " not found.", mb::kExclamation);
      g.gCompanyPath.clear();
    }
  }
  // 10. Tray options.
  if (loadTray) {
    r.Tick("TaskBar", chkTaskbar);
    std::string t = r.Text("ShowInSysTray");
    // A missing value means shown; other text than "true", in any case, means hidden.
    chkShowTaskBarWin = t.empty() || platform::ToUpper(t) == "TRUE";
  }
  // 11. Schedule switch, interval, private reports.
  r.Tick("DoRefresh", chkDBRefresh);
  // Runs after the list was loaded, so EditDatabaseList can recognise the open database as already
  // present and leave the saved tick alone. If it is new, it becomes the only ticked row.
  ClickDBRefresh();
  // Tick needs an int, so the value passes through a local. Its range check makes the cast back
  // lossless, and an empty value keeps the present minutes.
  int minutes = g.gRefreshMinutes;
  r.Tick("RefreshMultiplier", minutes);
  g.gRefreshMinutes = std::int16_t(minutes);
  int priv = 0;
  r.Tick("PrivateUserReports", priv);
  g.gPrivateUserReports = priv != 0;
  // The connection dialog's values.
  ReadServerSettings();

  for (auto& p : problems_) modMistrel::WriteErrorLog(p, platform::vb::kTypeMismatch, "ReadConfig");
}

void SettingsModel::ReadServerSettings() {
  // These texts are taken as they come, without Reader, and replace any unsaved edits in server.
  auto text = [](std::string_view name) { return modRegistry::GetSetting(name); };
  server.DatabaseName = text("DatabaseName");
  server.Database = text("Database");
  server.Connection = text("Connection");
  server.NewConnection = text("NewConnection");
  server.ServerName = text("ServerName");
  server.Port = text("Port");
  server.UserName = text("UserName");
  server.UseWin = text("UseWin");
  server.DBDefaultConn = text("DBDefaultConn");
  server.Password = text("Password");
}

void SettingsModel::LoadDatabaseList() {
  vaSpread1.Clear();
  std::vector<reg::NamedValue> values;
  // A key that cannot be listed, for instance because it does not exist, leaves the list empty
  // without a message.
  if (reg::EnumValues(reg::Root::LocalMachine, DatabasesKey(), values) != reg::status::kSuccess) return;
  for (auto& v : values) {
    if (v.value.type != reg::ValueType::String) continue;
    // Stored text may carry its terminating null, which would spoil the file lookup and path
    // comparisons. Without one, find returns npos and the whole text is kept.
    std::string path = v.value.data.substr(0, v.value.data.find('\0'));
    if (!FileExists(path)) continue;  // gone since: dropped, and from the key at the next save
    vaSpread1.Append(path, platform::IEquals(v.name, "Active"));
  }
}

void SettingsModel::ClickDBRefresh() {
  auto& g = G();
  if (chkDBRefresh && g.gIsAccess && !g.gDatabasePath.empty()) {
    // EditDatabaseList takes a non-const reference, so it gets a copy rather than the global
    // itself.
    std::string p = g.gDatabasePath;
    vaSpread1.EditDatabaseList(p, "ADD");
  }
}

void SettingsModel::ClickUseNamefilter() {
  // The names must go with the tick: a save writes them whatever the tick says, and the next load
  // would turn the filter on again from them.
  if (!chkUseNamefilter) txtFromName.clear(), txtToName.clear();
}

void SettingsModel::ClickUseItemNameFilter() {}  // the item names stay, greyed

void SettingsModel::ClickAutoQB() {
  // Only the label changes here. The path stays in the globals, so ticking the box again brings it
  // back until ValidateSettings clears it.
  const auto& path = G().gCompanyPath;
  lblCompPath = chkAutoQB && !path.empty() ? path : "(No Company file currently selected.)";
}

void SettingsModel::SelectRefreshRate(int index) {
  fpRefreshRate = index;
  // Index 1 is the log-on entry, shown as the greyed state 2. ValidateSettings turns that into 1
  // when the refresh is on, and only 1 makes SaveConfig write the autostart entry.
  chkAutoRun = index == 1 ? 2 : 0;
}

RefreshTableSelection& SettingsModel::SelectTables() {
  if (!selectTables_) {
    // Created before loading, so the returned reference is valid even if Load fails. The failure
    // is shown once; later calls reuse the same object without loading again.
    selectTables_ = std::make_shared<RefreshTableSelection>();
    try {
      selectTables_->Load();
    } catch (const platform::ComponentError& e) {
      Ui().MsgBox(e.Description, mb::kCritical);
    }
  }
  return *selectTables_;
}

bool SettingsModel::AnyRefreshTableSelected() { return SelectTables().AnyTableTicked(); }

namespace {

// Every registry change a save makes, in one list: the old settings stay
// whole until all of it is applied. False (the user told) when a value
// cannot be stored.
bool SettingsChanges(SettingsModel& m, std::vector<reg::Change>& changes, OleDate& startTime) {
  auto& g = G();
  // StoredText runs while the list is being built, so a value it rejects ends the save before the
  // registry is touched.
  auto set = [&](std::string_view name, const std::string& text) {
    changes.push_back({reg::Change::Kind::SetValue, Key(), std::string(name),
                       modRegistry::StoredText(Key(), name, text)});
  };
  auto tick = [](bool b) { return std::string(b ? "1" : "0"); };
  auto option = [](bool b) { return std::string(b ? "True" : "False"); };

  try {
    // The scheduled databases replace the old list in the same change.
    changes.push_back({reg::Change::Kind::DeleteTree, SettingsModel::DatabasesKey(), {}, {}});
    // Recreated after the delete so that the key exists even when the list has no rows. The order
    // matters: a delete placed later would drop the new values.
    changes.push_back({reg::Change::Kind::CreateKey, SettingsModel::DatabasesKey(), {}, {}});
    int counter = 0;
    for (auto& row : m.vaSpread1.Rows()) {
      if (row.path.empty()) continue;
      // Only unticked rows advance the counter: A, B ticked and C are stored as Database1, Active
      // and Database2. Two ticked rows would share the name "Active" and one path would be lost,
      // hence the rule of a single tick.
      std::string name = row.ticked ? "Active" : "Database" + platform::IntToText(++counter);
      changes.push_back(
          {reg::Change::Kind::SetValue, SettingsModel::DatabasesKey(), name, reg::Value::Text(row.path)});
    }
    set("Filter-CustFromName", m.txtFromName);
    set("Filter-CustToName", m.txtToName);
    set("Filter-ItemFromName", m.txtItemfrom);
    set("Filter-ItemToName", m.txtItemto);
    // With all transactions chosen, the dates are not written and the ones stored earlier stay in
    // the key.
    if (m.optGetall) {
      set("Filter-TransactionAll", "True");
    } else {
      set("Filter-TransactionAll", "False");
      set("Filter-Transaction-StartDate", m.DTPsdate.ToIsoDate());
      set("Filter-Transaction-EndDate", m.DTPedate.ToIsoDate());
      set("Filter-Transaction-UseModifiedDate", option(m.optModifiedDate));
    }
    set("Mistrel", tick(m.ckMistrel));
    set("TaskBar", tick(m.chkTaskbar));
    set("FirstTimeRefreshed", "true");
    set("AutoRun", platform::IntToText(m.chkAutoRun));
    set("OverWrite", option(m.optOverwrite));
    // One value serves two purposes: the current database kind while the refresh is off, the
    // scheduled kind while it is on.
    std::string kind;
    if (!m.chkDBRefresh) {
      kind = m.optAccess ? "Access" : m.optMySQL ? "MySql" : m.optSQLServer ? "SQLServer" : m.optOracle ? "Oracle" : "";
    } else {
      // The Oracle choice is stored as well: the kind the user scheduled.
      kind = m.optScheduleAccessDb   ? "Access"
             : m.optScheduleMySqlDb  ? "MySql"
             : m.optScheduleSqlDb    ? "SQLServer"
             : m.optScheduleOracleDb ? "Oracle"
                                     : "";
      set("RefreshAllTable", option(m.optAllTable));
    }
    // With no option set, the stored kind is left alone instead of being blanked.
    if (!kind.empty()) set("Database", kind);
    // Guards the lookup in the entries; with no rate chosen, the stored rate stays.
    if (m.fpRefreshRate >= 0 && m.fpRefreshRate < int(RefreshRateEntries().size())) {
      set("RefreshRate", platform::IntToText(m.fpRefreshRate));
      set("TimeinMin", RefreshRateEntries()[std::size_t(m.fpRefreshRate)]);
    }
    // Goes through the same text that is stored, so the running program uses the time the next
    // load will read. SaveConfig hands it to the globals only after the registry accepted the
    // changes.
    startTime = ParseTime(TimeText(m.dtpStartTime)).value_or(OleDate());
    set("StartTime", TimeText(m.dtpStartTime));
    set("RefreshMultiplier", platform::IntToText(g.gRefreshMinutes));
    set("StoredDate", platform::Clock::NowDate().ToIsoDate());
    set("DoRefresh", tick(m.chkDBRefresh));
    set("ShowInSysTray", m.chkShowTaskBarWin ? "true" : "false");
    set("ALERTFILESIZE", m.chkFileSizeAlert ? "SHOW" : "DONTSHOW");
    set("Show2003", tick(m.chk2003));
    set("CompanyPath", g.gCompanyPath);
  } catch (const platform::ComponentError& e) {
    // The list may be half filled by now, but the caller drops it on false.
    Ui().MsgBox(e.Description, mb::kCritical);
    return false;
  }
  return true;
}

}  // namespace

int SettingsModel::SaveConfig() {
  auto& g = G();
  if (!refused_.empty()) {
    Ui().MsgBox(refused_, mb::kCritical);
    return 1;
  }
  // Has to come before the list is built, because validation also corrects fields, such as swapped
  // dates or chkAutoRun, and the corrected values are the ones to store.
  if (!ValidateSettings()) return 1;

  std::vector<reg::Change> changes;
  OleDate startTime;
  if (!SettingsChanges(*this, changes, startTime)) return 1;

  // Start with the desktop session: the autostart entry first, so that a
  // failure of either step leaves the old state of both.
  std::string autostart = AutostartFile();
  auto native = platform::shell::NativePath(autostart);
  std::error_code ec;
  // The old entry is read into memory now, so it can be put back if the registry change fails
  // further down.
  bool hadEntry = std::filesystem::exists(native, ec);
  std::string oldEntry;
  if (hadEntry) {
    std::FILE* f = std::fopen(native.c_str(), "rb");
    if (f) {
      char buf[4096];
      std::size_t n;
      while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) oldEntry.append(buf, n);
      std::fclose(f);
    }
  }
  try {
    if (chkAutoRun == 1) {
      std::filesystem::create_directories(native.parent_path(), ec);
      WriteFileAtomically(native, "[Desktop Entry]\nType=Application\nName=Dunmere\nExec=" +
                                      QuoteExec(ProgramPath()) + "\nX-GNOME-Autostart-enabled=true\n");
    } else if (hadEntry && !std::filesystem::remove(native, ec) && ec) {
      // Reached only when the removal reported an error. An entry that vanished in the meantime
      // returns false without one and counts as removed.
      platform::Raise(platform::vb::kPermissionDenied, "Dunmere Real Time",
                      "The autostart entry " + autostart + " cannot be removed: " + ec.message());
    }
  } catch (const platform::ComponentError& e) {
    Ui().MsgBox(e.Description, mb::kCritical);
    return 1;
  }

  reg::Status s = reg::Apply(reg::Root::LocalMachine, changes);
  if (s != reg::status::kSuccess) {
    // Undoes the autostart step: an entry that existed gets its old content back, and one that did
    // not is removed.
    if (hadEntry) {
      try {
        WriteFileAtomically(native, oldEntry);
      } catch (...) {
        // the registry's failure, told below, is the one the user sees
      }
    } else {
      std::filesystem::remove(native, ec);
    }
    Ui().MsgBox("The settings could not be saved (registry status " + platform::IntToText(s) +
                    "); the stored settings are unchanged.",
                mb::kCritical);
    return 1;
  }

  g.gStartTime = startTime;
  // At index 1 the refresh belongs to log-on, so the schedule is reported as stopped even though
  // the refresh is on.
  bool armed = chkDBRefresh && fpRefreshRate != 1;
  if (onScheduleChanged) onScheduleChanged(armed);
  Ui().SetStatusPanel(5, armed ? "Refresh Scheduled" : "dunmere RT");
  return 0;
}

bool SettingsModel::SaveServerSettings() {
  std::vector<reg::Change> changes;
  try {
    auto set = [&](std::string_view name, const std::string& text) {
      changes.push_back({reg::Change::Kind::SetValue, Key(), std::string(name),
                         modRegistry::StoredText(Key(), name, text)});
    };
    set("DatabaseName", server.DatabaseName);
    // An empty kind is skipped so that it does not wipe the one SaveConfig stored under the same
    // name.
    if (!server.Database.empty()) set("Database", server.Database);
    set("Connection", server.Connection);
    set("NewConnection", server.NewConnection);
    set("ServerName", server.ServerName);
    set("Port", server.Port);
    set("UserName", server.UserName);
    set("UseWin", server.UseWin);
    set("DBDefaultConn", server.DBDefaultConn);
    set("Password", server.Password);
  } catch (const platform::ComponentError& e) {
    Ui().MsgBox(e.Description, mb::kCritical);
    return false;
  }
  reg::Status s = reg::Apply(reg::Root::LocalMachine, changes);
  if (s != reg::status::kSuccess) {
    Ui().MsgBox("The connection settings could not be saved (registry status " + platform::IntToText(s) + ").",
                mb::kCritical);
    return false;
  }
  return true;
}

}  // namespace dunmere_rt
