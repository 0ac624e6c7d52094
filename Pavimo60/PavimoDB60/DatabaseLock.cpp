#include "Pavimo60/PavimoDB60/DatabaseLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>

#include "Pavimo60/PavimoDB60/PvDatabaseErrors.h"
#include "platform/ado/Ado.h"
#include "platform/ado/ConnectionString.h"
#include "platform/runtime/Text.h"
#include "platform/shell/Folders.h"

namespace PavimoDB60 {

namespace ado = platform::ado;

// What one process holds for one database: the locked file or the
// connection that owns the server's named lock, and how many runs of the
// process share it.
struct DatabaseLock::Hold {
  std::string key;
  int fd = -1;
  std::shared_ptr<ado::Connection> connection;
  std::string releaseSql;  // gives the server's named lock back
  int users = 0;
};

namespace {

// Every hold of the process, by database. Taking and dropping a hold happen
// under the one mutex, so a hold is never released while another thread of
// the process takes it again.
std::mutex& HoldsMutex() {
  static std::mutex m;
  return m;
}
std::map<std::string, std::shared_ptr<DatabaseLock::Hold>>& Holds() {
  static std::map<std::string, std::shared_ptr<DatabaseLock::Hold>> holds;
  return holds;
}

[[noreturn]] void RaiseInUse(const std::string& what) {
  platform::Raise(err::kDatabaseInUse, src::kPavimoDB,
                  "The database " + what +
                      " is being populated or refreshed by another run. Try again when that run has finished.");
}

bool IsFileLocation(const std::string& location, std::string& file) {
  std::string upper = platform::ToUpper(location);
  if (upper.ends_with(".MDB") || upper.ends_with(".ACCDB")) {
    file = location;
    return true;
  }
  auto target = ado::ParseTarget(location);
  if (target.kind != ado::DatabaseKind::Access) return false;
  file = target.filePath;
  return true;
}

std::string FileKey(const std::string& file) {
  std::error_code ec;
  auto native = platform::shell::NativePath(file);
  auto canonical = std::filesystem::weakly_canonical(native, ec);
  return "file:" + (ec ? native : canonical).string();
}

void LockFile(DatabaseLock::Hold& hold, const std::string& file) {
  std::filesystem::path db = hold.key.substr(5);
  std::string lockPath = db.string() + ".lock";
  // Readable by everyone whatever the umask: another user's run must be able
  // to open it to take the lock (flock works on a file opened for reading).
  int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd >= 0) ::fchmod(fd, 0644);
  if (fd < 0 && errno == EEXIST) fd = ::open(lockPath.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0 && errno == EACCES) fd = ::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  std::error_code ec;
  if (fd < 0 && std::filesystem::exists(lockPath, ec))
    platform::Raise(err::kDatabaseInUse, src::kPavimoDB,
                    "The database " + file + " cannot be locked for this run: " + std::strerror(errno) + " (" +
                        lockPath + ")");
  // No lock file can be made beside it (a folder the user may not write):
  // the database file itself is locked.
  if (fd < 0) fd = ::open(db.c_str(), O_RDONLY | O_CLOEXEC);
  // No file at all: there is nothing to protect, and opening the database
  // tells the user so in its own words.
  if (fd < 0) return;
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    int e = errno;
    ::close(fd);
    if (e == EWOULDBLOCK) RaiseInUse(file);
    platform::Raise(err::kDatabaseInUse, src::kPavimoDB,
                    "The database " + file + " cannot be locked for this run: " + std::strerror(e));
  }
  hold.fd = fd;
}

void LockServer(DatabaseLock::Hold& hold, const std::string& connectionString) {
  auto target = ado::ParseTarget(connectionString);
  std::string sql;
  if (target.kind == ado::DatabaseKind::MySQL)
    // Server-wide names of at most 64 characters; the database's own name
    // comes from the server, so nothing of the caller's text enters the statement.
    sql = "SELECT GET_LOCK(CONCAT('kelvaro.sync:', LEFT(IFNULL(DATABASE(), ''), 50)), 0)";
  else if (target.kind == ado::DatabaseKind::SqlServer)
    // An application lock is kept per database already.
    sql = "SET NOCOUNT ON; DECLARE @r int; EXEC @r = sp_getapplock @Resource = 'kelvaro.sync', "
          "@LockMode = 'Exclusive', @LockOwner = 'Session', @LockTimeout = 0; SELECT CASE WHEN @r >= 0 THEN 1 "
          "ELSE 0 END";
  else
    return;  // no named lock that every user of the kind may take
  auto conn = ado::Connection::Create();
  conn->Open(connectionString);
  auto rs = ado::Recordset::Create();
  rs->Open(sql, conn);
  bool got = !rs->Eof() && rs->Fields().Item(0L).Value().ToLong() == 1;
  rs->Close();
  if (!got) RaiseInUse(target.database.empty() ? std::string("on the server") : target.database);
  hold.connection = std::move(conn);
  // The server ends a session some time after the client has gone: the lock
  // is given back at once, so that the next run of this process finds it free.
  hold.releaseSql = target.kind == ado::DatabaseKind::MySQL
                        ? "SELECT RELEASE_LOCK(CONCAT('kelvaro.sync:', LEFT(IFNULL(DATABASE(), ''), 50)))"
                        : "EXEC sp_releaseapplock @Resource = 'kelvaro.sync', @LockOwner = 'Session'";
}

void Release(DatabaseLock::Hold& hold) noexcept {
  if (hold.fd >= 0) ::close(hold.fd);  // closing drops the flock
  hold.fd = -1;
  // Ending the session drops the server's named lock too, but later.
  if (hold.connection && !hold.releaseSql.empty()) {
    try {
      hold.connection->Execute(hold.releaseSql);
    } catch (...) {
    }
  }
  hold.connection.reset();
}

}  // namespace

std::shared_ptr<DatabaseLock> DatabaseLock::Acquire(const std::string& location) {
  std::string file;
  bool isFile = IsFileLocation(location, file);
  std::string key;
  if (isFile) {
    key = FileKey(file);
  } else {
    // The database, whichever driver or provider string names it.
    auto t = ado::ParseTarget(location);
    key = "server:" + platform::IntToText(int(t.kind)) + "|" +
          platform::ToLower(t.server + "|" + t.port + "|" + t.database);
  }
  std::lock_guard<std::mutex> guard(HoldsMutex());
  auto& holds = Holds();
  auto it = holds.find(key);
  if (it == holds.end()) {
    auto hold = std::make_shared<Hold>();
    hold->key = key;
    if (isFile)
      LockFile(*hold, file);
    else
      LockServer(*hold, location);
    it = holds.emplace(key, std::move(hold)).first;
  }
  ++it->second->users;
  return std::shared_ptr<DatabaseLock>(new DatabaseLock(it->second));
}

DatabaseLock::DatabaseLock(std::shared_ptr<Hold> hold) : hold_(std::move(hold)) {}

DatabaseLock::~DatabaseLock() {
  std::lock_guard<std::mutex> guard(HoldsMutex());
  if (--hold_->users > 0) return;
  Release(*hold_);
  Holds().erase(hold_->key);
}

}  // namespace PavimoDB60
