#pragma once
// The exclusive hold a populate or refresh run keeps on its sync database, so
// that two runs (two users, two programs, the schedule and a script) never
// write one database at once: two full loads into one table at the same time
// leave every record twice.
//
// An Access-kind file is held by an advisory lock (flock) on a file beside
// it, "<database>.lock", which every user's run takes whatever its
// KELVARO_ROOT; the lock file holds nothing and stays. When that file cannot
// be made (a folder the user may not write), the database file itself is
// locked. A server database is held by a named lock of the server on a
// connection of its own (MySQL/MariaDB GET_LOCK, SQL Server sp_getapplock),
// which the server drops when the connection ends, so a killed run never
// leaves it held.
//
// Within one process the hold is shared: the main program takes it for the
// run and the loader threads' database objects take the same one again.
#include <memory>
#include <string>

namespace PavimoDB60 {

class DatabaseLock {
 public:
  // Takes the lock of the database at `location` (an Access file path, or a
  // server connection string) without waiting. Raises kDatabaseInUse (source
  // "PavimoDB") when another run holds it; a lock the system cannot take for
  // another reason (no such file, a server that refuses) raises that error.
  static std::shared_ptr<DatabaseLock> Acquire(const std::string& location);

  ~DatabaseLock();
  DatabaseLock(const DatabaseLock&) = delete;
  DatabaseLock& operator=(const DatabaseLock&) = delete;

  struct Hold;

 private:
  explicit DatabaseLock(std::shared_ptr<Hold> hold);
  std::shared_ptr<Hold> hold_;
};

}  // namespace PavimoDB60
