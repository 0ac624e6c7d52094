#pragma once
// The exclusive hold a populate or refresh run keeps on its sync database, so
// that two runs (two users, two programs, the schedule and a script) never
// write one database at once: two full loads into one table at the same time
// leave every record twice.
//
// An Access-kind file is held by a lock taken on the database file itself,
// so every name that reaches the file (a symlink, a hard link, a relative
// path, a bind mount of its folder) meets the same lock, and every user's run
// takes it whatever its KELVARO_ROOT. The lock is an open-file-description
// lock (F_OFD_SETLK) on one byte far beyond anything SQLite locks or writes:
// it conflicts between processes and between two opens in one process, and
// neither SQLite's locks nor ours disturb the other. The descriptor stays open
// for the life of the process and the lock is given back by unlocking it:
// closing a descriptor of the file would drop every POSIX lock the process's
// SQLite connections hold on it. A file that cannot be opened for writing is
// not locked: such a run cannot write the database either, and says so.
// A server database is held by a named lock of the server on a
// connection of its own (MySQL/MariaDB GET_LOCK, SQL Server sp_getapplock),
// which the server drops when the connection ends, so a killed run never
// leaves it held.
//
// Within one process the hold is shared: the main program takes it for the
// run and the loader threads' database objects take the same one again.
//
// Creating a database over one that is there (a file replaced, a server
// database dropped and made again) takes the same lock first, and shares it
// with nobody: a run is never left filling a database another program has
// replaced by an empty one, and no run begins on a database while it is
// being made again.
#include <memory>
#include <string>

namespace PavimoDB60 {

// Whether a database location names an Access-kind file rather than a server:
// by the file kinds' own extensions, or by holding no '=' at all, which no
// connection string lacks (a sync file named "books.db" is still a file).
bool IsFileLocation(const std::string& location);

class DatabaseLock {
 public:
  // The byte of an Access-kind file that a run locks (with F_OFD_SETLK). Far
  // past the largest database SQLite can hold, so no page and none of
  // SQLite's own lock bytes lie there.
  static constexpr long long kFileLockOffset = 1LL << 62;

  // Takes the lock of the database at `location` (an Access file path, or a
  // server connection string) without waiting. Raises kDatabaseInUse (source
  // "PavimoDB") when another run holds it; a lock the system cannot take for
  // another reason (no such file, a server that refuses) raises that error.
  static std::shared_ptr<DatabaseLock> Acquire(const std::string& location);

  // The hold of a database's creation at `location` (an Access file path, or
  // a connection string naming the server database to be made, which need
  // not exist yet), taken before anything there is replaced. Raises
  // kDatabaseInUse, as Acquire does, while a run of any process holds that
  // database, this one's included.
  static std::shared_ptr<DatabaseLock> AcquireToCreate(const std::string& location);

  ~DatabaseLock();
  DatabaseLock(const DatabaseLock&) = delete;
  DatabaseLock& operator=(const DatabaseLock&) = delete;

  struct Hold;

 private:
  explicit DatabaseLock(std::shared_ptr<Hold> hold);
  std::shared_ptr<Hold> hold_;
};

}  // namespace PavimoDB60
