// The operations of the main program. The order of the steps follows what
// users of the program have always seen: lock, connect, check the database,
// walk the ticked rows top to bottom, write one status word per row, clean up.
// Each operation has a file of its own beside this one; this one holds what
// they share: the run result, the trace file and the window lock.
#include "dunmere_rt/operations/MainOperations.h"

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <optional>
#include <thread>

#include "PavimoDB60/DatabaseLock.h"
#include "PavimoDB60/PvDatabase.h"
#include "PavimoDB60/QBTable.h"
#include "Pavimo60/company/Company.h"
#include "Pavimo60/dbwriter/modAccess.h"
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
#include "dunmere_rt/operations/OperationsShared.h"
#include "dunmere_rt/operations/OperationsUi.h"
#include "dunmere_rt/operations/TableGridModel.h"
#include "dunmere_rt/settings/Notices.h"
#include "dunmere_rt/settings/SettingsModel.h"
#include "dunmere_rt/settings/modRegistry.h"
#include "platform/ado/Ado.h"
#include "platform/ado/AdoErrors.h"
#include "platform/ado/ConnectionString.h"
#include "platform/ado/LockWait.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Dispatch.h"
#include "platform/runtime/Text.h"
#include "platform/runtime/ThreadContext.h"
#include "platform/shell/Folders.h"

namespace dunmere_rt {

namespace fs = std::filesystem;
using platform::ComponentError;
using platform::Variant;
using namespace ops_shared;

namespace {

// SQLite writes its log and shared-memory files beside the database, so the
// folder must take writes as well as the file.
bool CanWriteFileAndFolder(const std::string& stored) {
  const fs::path path = platform::shell::NativePath(stored);
  const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
  return ::access(path.c_str(), W_OK) == 0 && ::access(folder.c_str(), W_OK) == 0;
}

}  // namespace

bool RunResult::Succeeded() const {
  if (!started) return false;
  for (const auto& r : rows)
    if (r.status != msg::kPopulated && r.status != msg::kRefreshed && r.status != msg::kSkipped) return false;
  return true;
}

MainOperations::MainOperations(TableGridModel& grid, SettingsModel& settings) : grid_(grid), settings_(settings) {}

MainOperations::~MainOperations() {
  try {
    StopLoader();
  } catch (...) {
    // a destructor never throws
  }
}

std::string MainOperations::TracePath() const {
  std::string folder = modRegistry::GetAppDataPath() + "/Logs";
  // The loader appends to this file too and needs its folder to exist.
  std::error_code ec;
  fs::create_directories(folder, ec);
  return folder + "/DUNLOG2.TXT";
}

void MainOperations::WriteTrace(const std::string& text) {
  // The trace names the server, the database and the user: owner-only, as every log.
  trace_.Append(TracePath(), platform::Clock::NowDate().ToTraceStamp() + " " + text + "\r\n");
}

// The form the grid shows for a table's stored last update (its date as text),
// so a row just populated or refreshed reads like the others.
std::string MainOperations::NowText() const { return platform::Variant(platform::Clock::NowDate()).ToString(); }

struct MainOperations::RunWaits {
  std::string database;
  // Told once a run, from whichever thread waited first; shared with the
  // receiver, which a thread may still be in as the run ends.
  struct Told {
    std::atomic<bool> waiting{false}, goesOn{false};
    // A told wait ended without the run going on (it reached its bound, or
    // was given up): the run's time for the other program is spent, and a
    // later wait of the run is given up at once instead of waiting a bound
    // of its own for each table (a backup's read lock held for minutes).
    std::atomic<bool> spent{false};
    std::atomic<bool> unwatched{false};  // the server cannot show its waits: told once
  };
  std::shared_ptr<Told> told = std::make_shared<Told>();
  std::optional<platform::ado::ScopedLockWaitReceiver> receiver;
};

bool MainOperations::LockDatabaseForRun() {
  auto& g = G();
  // A scheduled run has nobody to click a box away: its log says why.
  auto tell = [&](const std::string& text, std::int32_t number) {
    if (mScheduledRun)
      modMistrel::WriteErrorLog(text, number, "Database");
    else
      OpsUi().MsgBox(text, mb::kCritical);
  };
  try {
    runLock_ = PavimoDB60::DatabaseLock::Acquire(g.gIsAccess ? g.gDatabasePath : mConnection);
  } catch (const ComponentError& e) {
    tell(platform::ado::MaskPasswords(e.Description), e.Number);
    return false;
  }
  const std::string name = g.gIsAccess ? g.gDatabasePath : mDatabaseName;
  WatchRunWaits(name);
  try {
    runConnection_ =
        OpenConnection(g.gIsAccess ? modGeneralInfo::GetAccessConnectString(g.gDatabasePath) : mConnection);
    bool waited = false;
    dbaccess::CheckWritable(runConnection_, [&](int seconds, bool first) {
      waited = true;
      if (first && !runWaits_->told->waiting.exchange(true)) TellRunWait(msg::DatabaseHeldWaiting(name, seconds));
      OpsUi().Yield();  // the window repaints, and Cancel can be pressed
      return mCancelLoader;
    });
    // A lock held as the run began and let go within the bound; the panel
    // moves on from the wait.
    if (waited && !runWaits_->told->goesOn.exchange(true)) TellRunWait(msg::DatabaseHeldGoesOn(name));
    // Each table's time of last update goes into the history: without it
    // whole, no table can be brought up to date, and the run stops here.
    if (std::string lacks = Pavimo60::modAccess::HistoryLacks(*runConnection_); !lacks.empty()) {
      EndRunHold();
      tell(lacks + ". " + MakeAgainAndLoad(), platform::ado::err::kNoSuchTable);
      return false;
    }
    return true;
  } catch (const ComponentError& e) {
    EndRunHold();
    if (e.Number == platform::ado::err::kTimeout && mCancelLoader) {
      OpsUi().Notice(msg::DatabaseHeldCancelled(name));  // the user's own choice: no box
      // No table was begun: each one asked for was left by the cancel, and
      // says so instead of what an earlier run wrote there.
      MarkAskedRows(msg::kCancelled);
    } else if (e.Number == platform::ado::err::kTimeout)
      tell(msg::DatabaseHeld(name), e.Number);
    else if (e.Number == platform::ado::err::kNoSuchTable)
      // The writable check writes into the history: a database without one
      // is no read-only one, and only making it again gives it back.
      tell(Pavimo60::modAccess::MissingTableText("history") + ". " + MakeAgainAndLoad(), e.Number);
    else if (g.gIsAccess && !CanWriteFileAndFolder(g.gDatabasePath))
      tell(msg::DatabaseReadOnly(name), e.Number);
    else
      tell(msg::DatabaseNotWritable(name, platform::ado::MaskPasswords(e.Description)), e.Number);
    return false;
  }
}

void MainOperations::EndRunHold() {
  runConnection_.reset();
  runLock_.reset();
  runWaits_.reset();
}

void MainOperations::WatchRunWaits(const std::string& database) {
  if (runWaits_ && runWaits_->database == database) return;
  runWaits_.reset();  // the receiver before this run's comes back first
  auto waits = std::make_shared<RunWaits>();
  waits->database = database;
  const std::thread::id here = std::this_thread::get_id();
  std::weak_ptr<platform::EventQueue> queue = platform::ThreadContext::Current().Queue();
  waits->receiver.emplace([this, told = waits->told, here, queue, database](const platform::ado::LockWait& w) {
    using Phase = platform::ado::LockWait::Phase;
    std::string text;
    if (w.phase == Phase::Ask) return told->spent.load();
    if (w.phase == Phase::Waiting && told->spent) return true;
    if (w.phase == Phase::Ended && !w.goesOn && told->waiting) told->spent = true;
    if (w.phase == Phase::Waiting && !told->waiting.exchange(true))
      text = msg::DatabaseHeldWaiting(database, w.boundSeconds);
    else if (w.phase == Phase::Ended && w.goesOn && told->waiting && !told->goesOn.exchange(true))
      text = msg::DatabaseHeldGoesOn(database);
    else if (w.phase == Phase::Unwatched && !told->unwatched.exchange(true))
      text = msg::DatabaseWaitsUnwatched(database, w.boundSeconds);
    if (std::this_thread::get_id() != here) {
      // A loader's or writer's thread: the window is told on its own thread,
      // and a cancel reaches that thread's call by the launcher.
      if (auto q = queue.lock(); q && !text.empty()) q->Post([text] { OpsUi().Notice(text); });
      return false;
    }
    if (!text.empty() && w.phase == Phase::Unwatched)
      OpsUi().Notice(text);  // a note on the server, not a wait: the panel stays as it is
    else if (!text.empty())
      TellRunWait(text);
    if (w.phase != Phase::Waiting) return false;
    OpsUi().Yield();  // the window repaints, and Cancel can be pressed
    return mCancelLoader;
  });
  runWaits_ = std::move(waits);
}

void MainOperations::TellRunWait(const std::string& text) {
  auto& ui = OpsUi();
  ui.Notice(text);
  const Panel panel = gLastOpIsRefresh ? Panel::Refresh : Panel::Populate;
  ui.SetPanelText(panel, "", text);
  ui.ShowPanel(panel, true);
}

void MainOperations::NoteTableFailure(const std::string& why) {
  if (!tableFailure_.empty()) return;  // the first failure is the cause; what follows comes of it
  std::string line;
  for (char c : why) line += (c == '\r' || c == '\n' || c == '\t') ? ' ' : c;
  tableFailure_ = platform::ado::MaskPasswords(platform::Trim(line));
  // A table the database lacks is mended by making the database again,
  // which only the program can say in its own commands.
  if (Pavimo60::modAccess::SaysTableMissing(tableFailure_))
    tableFailure_ += (tableFailure_.ends_with('.') ? " " : ". ") + MakeAgainAndLoad();
}

void MainOperations::MarkAskedRows(std::string_view status, const std::string& reason) {
  for (int r = 1; r <= grid_.RowCount(); ++r)
    if (grid_.Row(r).ticked) grid_.SetStatus(r, status, kStatusColour, reason);
}

std::string MainOperations::MakeAgainAndLoad() const {
  const auto& g = G();
  msg::RemadeDatabase d;
  d.file = g.gIsAccess;
  d.database = g.gIsAccess ? g.gDatabasePath : mDatabaseName;
  d.company = mCompanyPath.empty() ? g.gCompanyPath : mCompanyPath;
  d.connectGiven = mConnectionFromCommandLine;
  return msg::MakeAgainAndLoad(d);
}

void MainOperations::LockWindow(bool lock) {
  grid_.SetLocked(lock);
  OpsUi().SetLocked(lock);
}

}  // namespace dunmere_rt
