#include "PavimoDB60/DatabaseLock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "PavimoDB60/PvDatabaseErrors.h"
#include "Pavimo60/dbwriter/RunContents.h"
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
  int fd = -1;  // the database file's descriptor while its lock is held (not owned)
  std::shared_ptr<ado::Connection> connection;
  std::string releaseSql;  // gives the server's named lock back
  std::vector<platform::Variant> lockName;  // its parameter: the database made, for a creation
  int users = 0;
  bool creating = false;  // a database's creation holds it, and shares it with no run
  std::unique_ptr<Pavimo60::DatabaseRun> run;
};

bool IsFileLocation(const std::string& location) {
  std::string upper = platform::ToUpper(location);
  return upper.ends_with(".MDB") || upper.ends_with(".ACCDB") ||
         (!location.empty() && location.find('=') == std::string::npos);
}

namespace {

// Every hold of the process, by database, and the descriptors of the database
// files it has locked, by file. Both change under the one mutex, so a hold is
// never released while another thread of the process takes it again.
std::mutex& HoldsMutex() {
  static std::mutex m;
  return m;
}
std::map<std::string, std::shared_ptr<DatabaseLock::Hold>>& Holds() {
  static std::map<std::string, std::shared_ptr<DatabaseLock::Hold>> holds;
  return holds;
}
using FileId = std::pair<dev_t, ino_t>;
std::map<FileId, int>& LockedFiles() {
  static std::map<FileId, int> files;
  return files;
}

[[noreturn]] void RaiseInUse(const std::string& what) {
  platform::Raise(err::kDatabaseInUse, src::kPavimoDB,
                  "The database " + what +
                      " is being populated or refreshed by another run. Try again when that run has finished.");
}

// The file a file location names: the location itself, or the data source
// of an Access provider's connection string.
bool FileOf(const std::string& location, std::string& file) {
  if (IsFileLocation(location)) {
    file = location;
    return true;
  }
  auto target = ado::ParseTarget(location);
  if (target.kind != ado::DatabaseKind::Access) return false;
  file = target.filePath;
  return true;
}

std::string IdKey(const FileId& id) {
  return "file:" + platform::IntToText(std::int64_t(id.first)) + ":" + platform::IntToText(std::int64_t(id.second));
}

// The descriptors of files removed since they were locked are closed, unless a
// hold still uses them: nobody reaches a removed file by its name any more.
void CloseRemovedFiles() {
  auto& files = LockedFiles();
  for (auto it = files.begin(); it != files.end();) {
    struct stat st {};
    bool inUse = Holds().count(IdKey(it->first)) > 0;
    if (!inUse && ::fstat(it->second, &st) == 0 && st.st_nlink == 0) {
      ::close(it->second);
      it = files.erase(it);
    } else {
      ++it;
    }
  }
}

// The lock on the database file itself (see the header), on the descriptor
// this process keeps for that file.
void LockFile(DatabaseLock::Hold& hold, const std::string& file, const FileId& id) {
  CloseRemovedFiles();
  auto& files = LockedFiles();
  int fd = -1;
  if (auto it = files.find(id); it != files.end()) {
    fd = it->second;
  } else {
    fd = ::open(platform::shell::NativePath(file).c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
      int e = errno;
      // A file this run may not write (its rights, a read-only mount, an
      // immutable file), one gone meanwhile or a folder of that name: the run
      // cannot change it, and its own checks tell the user in their words.
      if (e == EACCES || e == EPERM || e == EROFS || e == ENOENT || e == ETXTBSY || e == EISDIR) return;
      platform::Raise(err::kDatabaseInUse, src::kPavimoDB,
                      "The database " + file + " cannot be locked for this run: " + std::strerror(e));
    }
    // Kept whatever happens next: see the header on closing it.
    files.emplace(id, fd);
  }
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = off_t(DatabaseLock::kFileLockOffset);
  fl.l_len = 1;
  while (::fcntl(fd, F_OFD_SETLK, &fl) != 0) {
    int e = errno;
    if (e == EINTR) continue;
    if (e == EAGAIN || e == EACCES) RaiseInUse(file);
    platform::Raise(err::kDatabaseInUse, src::kPavimoDB,
                    "The database " + file + " cannot be locked for this run: " + std::strerror(e));
  }
  hold.fd = fd;
}

// The server's named lock of the database the connection string names: a
// run's, on a connection to that database, whose name the server gives; a
// creation's, on a connection without it (the database need not be there),
// by the name the string gives, which is the name the database is made with.
void LockServer(DatabaseLock::Hold& hold, const std::string& connectionString, bool creating) {
  auto target = ado::ParseTarget(connectionString);
  // Server-wide names of at most 64 characters; the database's name is a
  // bound value, never part of the statement's text.
  const std::string name = creating ? "LEFT(?, 50)" : "LEFT(IFNULL(DATABASE(), ''), 50)";
  std::string sql;
  if (target.kind == ado::DatabaseKind::MySQL)
    sql = "SELECT GET_LOCK(CONCAT('kelvaro.sync:', " + name + "), 0)";
  else if (target.kind == ado::DatabaseKind::SqlServer && !creating)
    // An application lock is kept per database already.
    sql = "SET NOCOUNT ON; DECLARE @r int; EXEC @r = sp_getapplock @Resource = 'kelvaro.sync', "
          "@LockMode = 'Exclusive', @LockOwner = 'Session', @LockTimeout = 0; SELECT CASE WHEN @r >= 0 THEN 1 "
          "ELSE 0 END";
  else
    return;  // no named lock that every user of the kind may take
  if (creating) hold.lockName = {platform::Variant(target.database)};
  auto conn = ado::Connection::Create();
  if (creating) {
    try {
      conn->Open(ado::WithoutDatabase(connectionString));
    } catch (const platform::ComponentError&) {
      return;  // nothing can be made there either: the creation says why in its own words
    }
  } else {
    conn->Open(connectionString);
  }
  if (target.kind == ado::DatabaseKind::MySQL) {
    // The hold's session is idle for the whole run: a server's wait_timeout
    // (2 s on some) would end it, and the lock with it, while the run went on
    // and a second run could begin. The longest timeout the server takes.
    try {
      conn->Execute("SET SESSION wait_timeout = 31536000");
    } catch (const platform::ComponentError&) {
      // a server that refuses it keeps its own timeout
    }
  }
  auto rs = ado::Recordset::Create();
  rs->Open(sql, conn, ado::adOpenForwardOnly, ado::adLockReadOnly, -1, hold.lockName);
  bool got = !rs->Eof() && rs->Fields().Item(0L).Value().ToLong() == 1;
  rs->Close();
  if (!got) RaiseInUse(target.database.empty() ? std::string("on the server") : target.database);
  hold.connection = std::move(conn);
  // The server ends a session some time after the client has gone: the lock
  // is given back at once, so that the next run of this process finds it free.
  hold.releaseSql = target.kind == ado::DatabaseKind::MySQL
                        ? "SELECT RELEASE_LOCK(CONCAT('kelvaro.sync:', " + name + "))"
                        : "EXEC sp_releaseapplock @Resource = 'kelvaro.sync', @LockOwner = 'Session'";
}

void Release(DatabaseLock::Hold& hold) noexcept {
  if (hold.fd >= 0) {
    // Unlocked, never closed: closing would drop the POSIX locks of this
    // process's SQLite connections on the file.
    struct flock fl {};
    fl.l_type = F_UNLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = off_t(DatabaseLock::kFileLockOffset);
    fl.l_len = 1;
    while (::fcntl(hold.fd, F_OFD_SETLK, &fl) != 0 && errno == EINTR) {
    }
  }
  hold.fd = -1;
  // Ending the session drops the server's named lock too, but later.
  if (hold.connection && !hold.releaseSql.empty()) {
    try {
      hold.connection->Execute(hold.releaseSql, hold.lockName);
    } catch (...) {
      // the session's end drops the server's lock all the same
    }
  }
  hold.connection.reset();
}

}  // namespace

namespace {

std::shared_ptr<DatabaseLock::Hold> TakeHold(const std::string& location, bool creating) {
  std::string file;
  bool isFile = FileOf(location, file);
  // The file by its identity, whichever name reached it; the database of a
  // server, whichever driver or provider string names it.
  const std::string key = Pavimo60::DatabaseIdentity(location);
  FileId id{};
  bool exists = false;
  if (isFile) {
    struct stat st {};
    // No file at all: there is nothing to protect, and opening the database
    // tells the user so in its own words.
    exists = ::stat(platform::shell::NativePath(file).c_str(), &st) == 0;
    if (exists) id = {st.st_dev, st.st_ino};
  }
  std::lock_guard<std::mutex> guard(HoldsMutex());
  auto& holds = Holds();
  auto it = holds.find(key);
  // A creation shares with no run, and a run with no creation.
  if (it != holds.end() && (creating || it->second->creating))
    RaiseInUse(isFile ? file : ado::ParseTarget(location).database);
  if (it == holds.end()) {
    auto hold = std::make_shared<DatabaseLock::Hold>();
    hold->key = key;
    hold->creating = creating;
    if (isFile && exists)
      LockFile(*hold, file, id);
    else if (!isFile)
      LockServer(*hold, location, creating);
    // What the run learns of the database's contents lives as long as its hold.
    if (!creating) hold->run = std::make_unique<Pavimo60::DatabaseRun>(location);
    it = holds.emplace(key, std::move(hold)).first;
  }
  ++it->second->users;
  return it->second;
}

}  // namespace

std::shared_ptr<DatabaseLock> DatabaseLock::Acquire(const std::string& location) {
  return std::shared_ptr<DatabaseLock>(new DatabaseLock(TakeHold(location, false)));
}

std::shared_ptr<DatabaseLock> DatabaseLock::AcquireToCreate(const std::string& location) {
  return std::shared_ptr<DatabaseLock>(new DatabaseLock(TakeHold(location, true)));
}

DatabaseLock::DatabaseLock(std::shared_ptr<Hold> hold) : hold_(std::move(hold)) {}

DatabaseLock::~DatabaseLock() {
  std::lock_guard<std::mutex> guard(HoldsMutex());
  if (--hold_->users > 0) return;
  Release(*hold_);
  hold_->run.reset();
  Holds().erase(hold_->key);
}

}  // namespace PavimoDB60
