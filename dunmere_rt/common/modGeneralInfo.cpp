/*
 * Free functions for small jobs on the settings registry, the desktop shell, folders and Access
 * databases. They keep no state of their own: results for other code go into the shared globals
 * from G(), and questions and messages reach the user through Ui(). The longest path is the table
 * check, where each table name the database reports passes through ListedAs into gDatabaseTables,
 * and once enough are found ListedTablesLacking compares them with the US and Canada layouts to
 * fill gMissingTables. gTableNames must be filled before that check, since a name outside it is
 * dropped.
 */
#include "dunmere_rt/common/modGeneralInfo.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <set>
#include <system_error>

#include "dunmere_rt/common/AppGlobals.h"
#include "dunmere_rt/common/UiPort.h"
#include "platform/ado/ConnectionString.h"
#include "dunmere_rt/settings/modRegistry.h"
#include "platform/ado/Ado.h"
#include "platform/registry/Registry.h"
#include "platform/runtime/Text.h"
#include "platform/shell/Folders.h"
#include "platform/shell/Process.h"
#include "PavimoDB60/AccessSchema.h"
#include "qbxml_templates/QbxmlTemplates.h"


namespace dunmere_rt::modGeneralInfo {

namespace reg = platform::registry;
using platform::ComponentError;

namespace {
std::string MruKey() { return std::string(modRegistry::kSettingsKey) + "\\MRUDB"; }

}  // namespace

// A setting that is absent or empty counts as yes; otherwise only the exact lower-case text "true"
// does.
bool IsShowInSysTray() {
  std::string v = modRegistry::GetSetting("ShowInSysTray");
  return v.empty() || v == "true";
}

// The verb and the show mode are accepted but have no effect. An empty file name fails before the
// desktop is asked.
bool ShellExecuteFile(std::string_view file, std::string_view /*verb*/, std::string_view folder, int /*showMode*/) {
  std::string target(file);
  if (target.empty()) return false;
  // A relative name is resolved against the folder here; an absolute one is used as it is, and the
  // folder is then only passed along.
  if (!folder.empty() && !platform::shell::NativePath(target).is_absolute())
    target = platform::shell::JoinPath(folder, target);
  return platform::shell::OpenWithDesktop(platform::shell::NativePath(target).string(),
                     folder.empty() ? std::string() : platform::shell::NativePath(folder).string());
}

// "/data/Logs/dunlog.txt" gives "dunlog.txt" and "/data/Logs/". A blank path changes neither
// global, and a bare file name changes gFileName alone, leaving gFolderPath at its earlier value.
void SplitFilePath(std::string_view path) {
  if (platform::Trim(path).empty()) return;
  std::size_t pos = path.find_last_of("\\/");
  auto& g = G();
  if (pos == std::string_view::npos) {
    g.gFileName = std::string(path);
    return;
  }
  g.gFileName = std::string(path.substr(pos + 1));
  g.gFolderPath = std::string(path.substr(0, pos + 1));
}

// The result is both returned and written back into name. It is empty when the database is already
// listed, compared without regard to case, and also when the list cannot be read, after the
// message is shown.
std::string GetFreeMRUName(std::string& name, std::string_view database) {
  try {
    reg::Status s = reg::CreateKey(reg::Root::LocalMachine, MruKey());
    if (s != reg::status::kSuccess)
      platform::Raise(s + modRegistry::kResultBase, "modGeneralInfo", "The recently-used list cannot be opened.");
    std::vector<reg::NamedValue> values;
    reg::EnumValues(reg::Root::LocalMachine, MruKey(), values);
    std::string wanted = platform::ToUpper(database);
    for (auto& v : values)
      if (platform::ToUpper(v.value.data) == wanted) return name = std::string();
    std::string base = name;
    int counter = 1;
    // Each new candidate is checked against the whole list again, as the entries come in no
    // assumed order. With "Shop" and "Shop2" taken, base "Shop" clashes, then "Shop2" does, and
    // "Shop3" is used; numbering starts at 2.
    for (bool clash = true; clash;) {
      clash = false;
      for (auto& v : values)
        if (v.name == name) {
          clash = true;
          name = base + platform::IntToText(++counter);
          break;
        }
    }
    return name;
  } catch (const ComponentError& e) {
    Ui().MsgBox(e.Description, mb::kCritical);
    return name = std::string();
  }
}

void AddToMRUList(std::string_view database, std::string& name) {
  try {
    GetFreeMRUName(name, database);
    // Empty stands for a database listed already or a list that failed to open; either way nothing
    // is written.
    if (name.empty()) return;
    modRegistry::SetRegValue(platform::Variant(std::string(database)), modRegistry::kRegSz, MruKey(), name);
  } catch (...) {
    // the recent list is a convenience: one that cannot be written stays as it was
  }
}

bool ConfirmTableSelection(TickGrid& grid, std::string_view operation) {
  auto& g = G();
  try {
    bool ticked = false;
    for (int row = 1; row <= grid.RowCount(); ++row) {
      if (!grid.Ticked(row)) continue;
      // The loop does not stop at the first tick, because a ticked "Items" row further down must
      // still set this flag.
      if (grid.TableName(row) == "Items") g.gItemsSelected = true;
      ticked = true;
    }
    if (ticked) return true;
    std::string op(operation);
    if (Ui().MsgBox("You have not selected any table to " + op + ". Do you want to " + op + " all the tables?",
                    mb::kYesNo | mb::kExclamation, g.gAppTitle) != MsgResult::Yes)
      return false;
    grid.SelectAll();
    return true;
  } catch (const ComponentError& e) {
    Ui().MsgBox(e.Description, mb::kCritical);
    return false;
  }
}

// The ending decides the driver, in either case of letters: an .mdb file goes through the ODBC
// Access driver, any other file through the ACE OLE DB provider.
std::string GetAccessConnectString(std::string_view path) {
  // The path is quoted where it holds a ';' or a quote, so it cannot add
  // attributes to the string.
  if (platform::IEndsWith(path, ".MDB"))
    return "Driver={Microsoft Access Driver (*.mdb)};Dbq=" + platform::ado::QuoteConnectionValue(path, true) +
           ";Uid=admin;Pwd=;";
  return "Provider=Microsoft.ACE.OLEDB.12.0;Data Source=" + platform::ado::QuoteConnectionValue(path) +
         ";Persist Security Info=False;";
}

namespace {

// The entry of the table grid a database table gives: its name, or the bill
// payments' for their check kind; none for a table the catalogue does not offer.
std::optional<std::string> ListedAs(const std::vector<std::string>& catalogue, const std::string& name) {
  // Tested before the catalogue, so this table gives no entry even when the catalogue names it.
  if (platform::IEquals(name, "BillPaymentCreditCard")) return std::nullopt;
  bool inCatalogue = false;
  for (auto& c : catalogue) inCatalogue = inCatalogue || platform::IEquals(c, name);
  if (!inCatalogue) return std::nullopt;
  // The name keeps the spelling it came in with, not the catalogue's, so callers compare it
  // ignoring case or lower it first.
  return platform::IEquals(name, "BillPaymentCheck") ? std::string("BillPayment") : name;
}

// The grid's entries a database created for the edition holds, lower case.
std::vector<std::string> ListedTablesMade(const std::vector<std::string>& catalogue,
                                          QbxmlTemplates::TemplateEdition edition) {
  std::vector<std::string> out;
  for (const auto& name : PavimoDB60::AccessTableNames(QbxmlTemplates::QbxmlTemplate::Get(edition))) {
    auto listed = ListedAs(catalogue, platform::ToLower(name));
    if (!listed) continue;
    std::string lower = platform::ToLower(*listed);
    // Two table names can end as the same entry, such as BillPaymentCheck and BillPayment; a
    // repeat would be counted twice as lacking.
    if (std::find(out.begin(), out.end(), lower) == out.end()) out.push_back(lower);
  }
  return out;
}

// The grid's entries of the database's layout that it lacks. The edition it
// was made for is the one it holds fewest tables of the other's alone (a
// creation that did not finish made only the first tables of its own), then
// the one it lacks fewest tables of; the US one when neither tells, as a
// database made without a company file has it.
std::vector<std::string> ListedTablesLacking(const std::vector<std::string>& catalogue,
                                             const std::vector<std::string>& listed) {
  using QbxmlTemplates::TemplateEdition;
  // Lower case to match the layouts, which ListedTablesMade returns lowered; the set lookups below
  // are exact.
  std::set<std::string> held;
  for (const auto& l : listed) held.insert(platform::ToLower(l));
  const std::vector<std::string> layouts[] = {ListedTablesMade(catalogue, TemplateEdition::US),
                                              ListedTablesMade(catalogue, TemplateEdition::Canada)};
  std::vector<std::string> lacking[2];
  std::size_t off[2] = {0, 0};
  for (int e = 0; e < 2; ++e) {
    for (const auto& t : layouts[e])
      if (!held.count(t)) lacking[e].push_back(t);
    const auto& mine = layouts[e];
    // Counts the held tables that this layout does not have, which is the evidence against the
    // edition.
    for (const auto& t : held)
      if (std::find(mine.begin(), mine.end(), t) == mine.end()) ++off[e];
  }
  // Strangers decide first, so off {2, 0} picks Canada whatever is lacking. With off {1, 1} the
  // shorter lacking list wins: 4 against 2 picks Canada. Both comparisons are strict, so a full
  // tie stays with the US.
  const bool canada = off[1] != off[0] ? off[1] < off[0] : lacking[1].size() < lacking[0].size();
  return lacking[canada ? 1 : 0];
}

}  // namespace

bool FindCatalogTablesInDB(const std::shared_ptr<platform::ado::Connection>& connection) {
  auto& g = G();
  std::vector<std::string> catalogue = g.gTableNames;
  // Both lists are emptied before anything can fail, so no table of a previously checked database
  // remains in them.
  g.gDatabaseTables.clear();
  g.gMissingTables.clear();
  try {
    if (!connection) platform::vb::RaiseVb(platform::vb::kObjectVariableNotSet);
    if (connection->State() != platform::ado::adStateOpen) {
      // The timeout is set only on a connection opened here; one that is already open keeps its
      // own. Neither is closed afterwards.
      connection->SetCommandTimeout(g.gCommandTimeout);
      connection->Open();
    }
    // The fourth restriction is the table type, which keeps views and system tables out of the
    // result.
    auto rs = connection->OpenSchema(platform::ado::adSchemaTables,
                                     {platform::Variant(), platform::Variant(), platform::Variant(),
                                      platform::Variant("TABLE")});
    if (rs) {
      for (; !rs->Eof(); rs->MoveNext()) {
        auto listed = ListedAs(catalogue, rs->Fields().Item("Table_name").Value().ToString());
        if (!listed) continue;
        // One entry per table, so the grid gets one row per table even when
        // the database holds both bill-payment names.
        bool already = false;
        for (auto& d : g.gDatabaseTables) already = already || platform::IEquals(d, *listed);
        if (!already) g.gDatabaseTables.push_back(*listed);
      }
      rs->Close();
    }
    // At 16 entries gMissingTables stays empty and the result is true; at 17 the lacking tables
    // are worked out and the result is false, even if some are missing.
    const bool recognised = IsRecognisedTableCount(g.gDatabaseTables.size());
    if (recognised) g.gMissingTables = ListedTablesLacking(catalogue, g.gDatabaseTables);
    return !recognised;
  } catch (const ComponentError& e) {
    // A provider's message may repeat parts of the connection string, so passwords are masked
    // before it is shown.
    Ui().MsgBox(platform::ado::MaskPasswords(e.Description), mb::kCritical);
    return true;
  }
}

// Asking also records the answer: the first call stores the value and returns true, and later
// calls find it and return false. Only its presence counts, not its text.
bool IsFirstRun() {
  if (!modRegistry::GetSetting("FirstTimer9").empty()) return false;
  modRegistry::CreateRegKey(modRegistry::kSettingsKey);
  modRegistry::SetRegValue(platform::Variant("False"), modRegistry::kRegSz, modRegistry::kSettingsKey, "FirstTimer9");
  return true;
}

// Builds the path one level at a time. "/data/app/Logs" splits into "", "data", "app" and "Logs",
// so "/data", "/data/app" and "/data/app/Logs" are made in turn where they do not exist.
bool CreateFolderPath(std::string_view path) {
  if (platform::Trim(path).empty()) return false;
  std::string p(path);
  for (auto& c : p)
    if (c == '\\') c = '/';
  auto parts = platform::Split(p, "/");
  std::string built = parts[0];
  bool absolute = p[0] == '/';
  for (std::size_t i = 1; i < parts.size(); ++i) {
    // Doubled or trailing separators leave empty parts, which add no level.
    if (parts[i].empty()) continue;
    built = built.empty() ? (absolute ? "/" + parts[i] : parts[i]) : built + "/" + parts[i];
    auto native = platform::shell::NativePath(built);
    std::error_code ec;
    // Anything of that name passes, a plain file included, so a caller that needs a folder checks
    // for one afterwards, as InitMistrel does.
    if (std::filesystem::exists(native, ec)) continue;
    if (!std::filesystem::create_directory(native, ec)) {
      // A system error is raised rather than returned, so callers have to handle both an exception
      // and a false result.
      if (ec) platform::Raise(platform::vb::kPathNotFound, "modGeneralInfo", ec.message() + ": " + built);
      return false;
    }
  }
  return true;
}

bool IsAutoConnect() { return !modRegistry::GetSetting("AutoConnect").empty(); }

// Looks for an interface other than loopback that is up and running. No host is contacted, so true
// means a network link exists, not that a site can be reached.
bool IsInternetConnected() {
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return false;
  bool up = false;
  for (ifaddrs* a = list; a && !up; a = a->ifa_next)
    up = a->ifa_addr && (a->ifa_flags & IFF_UP) && (a->ifa_flags & IFF_RUNNING) && !(a->ifa_flags & IFF_LOOPBACK);
  ::freeifaddrs(list);
  return up;
}

void OpenWebPage(std::string_view address) {
  // Unless the user said once not to ask again, the permission question
  // decides, each time anew.
  if (!IsAutoConnect()) {
    // The answer is kept in the shared globals; with AutoConnect set, the question is skipped and
    // gInternetAllowed is left as it was.
    G().gInternetAllowed = Ui().ConfirmWebBrowser();
    if (!G().gInternetAllowed) return;
  }
  if (!IsInternetConnected()) {
    Ui().MsgBox("No connection to the Internet found.", mb::kCritical);
    return;
  }
  // The desktop would open a file path or another scheme just as readily, so only web addresses
  // get through; others are dropped without a message.
  if (!platform::IStartsWith(address, "http://") && !platform::IStartsWith(address, "https://")) return;
  platform::shell::OpenWithDesktop(std::string(address), {});
}

int ResetFileAttributes(std::string_view path) {
  // chmod reports success as 0, which is turned into 1 for callers that expect non-zero.
  return ::chmod(platform::shell::NativePath(path).c_str(), 0600) == 0 ? 1 : 0;
}

}  // namespace dunmere_rt::modGeneralInfo
