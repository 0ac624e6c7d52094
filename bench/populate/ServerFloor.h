#pragma once
// The MariaDB side of the populate bench: servers of its own on loopback,
// and the floor a populate into one is set against, a raw client loading
// the same rows into the program's own empty schema.
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/testing/OwnMariaDb.h"

namespace bench {

// A MariaDB server of the bench's own (platform::testing::OwnMariaDb), with
// the server options given, on a data folder made anew under `dir`; stopped
// when it goes.
class BenchServer {
 public:
  static std::unique_ptr<BenchServer> Start(const std::filesystem::path& dir, const std::vector<std::string>& options);
  ~BenchServer();
  BenchServer(const BenchServer&) = delete;
  BenchServer& operator=(const BenchServer&) = delete;

  // An ODBC connection string without a database.
  const std::string& Connection() const { return server_->Connection(); }
  // The user and system time the server's process has used so far.
  double CpuSeconds() const;

 private:
  explicit BenchServer(std::unique_ptr<platform::testing::OwnMariaDb> server) : server_(std::move(server)) {}
  std::unique_ptr<platform::testing::OwnMariaDb> server_;
};

// Every row of a database's tables as a raw client holds them before it
// sends them: column by column in parameter arrays of 400 rows, each value
// in the C type of its column (whole numbers, floats, timestamps; the rest,
// decimals included, as text).
struct RawServerRows;
std::shared_ptr<const RawServerRows> ReadServerRows(const std::string& connection);
std::int64_t RowCount(const RawServerRows& rows);

// What one load cost: wall seconds, and the statements it sent (INSERT
// executions and commits).
struct RawLoad {
  double seconds = 0;
  long inserts = 0, commits = 0;
};
// The rows into the (empty) tables of the database `connection` names:
// one prepared INSERT a table, its rows in parameter arrays of 400, one
// transaction a table.
RawLoad LoadServerRows(const std::string& connection, const RawServerRows& rows);

// CHECKSUM TABLE of every table of the database, by table name.
std::map<std::string, std::string> TableChecksums(const std::string& connection);

}  // namespace bench
