// What the operation files of MainOperations share: the program's name as
// QuickBooks sees it, the waits, and a few small helpers.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Pavimo60/enums/EnumTypes.h"

namespace platform::ado {
class Connection;
class Recordset;
}  // namespace platform::ado
namespace Pavimo60 {
class Address;
}
namespace dunmere_rt {
class TableGridModel;
}

namespace dunmere_rt::ops_shared {

inline constexpr const char* kAppName = "Dunmere Real Time";
inline constexpr std::int32_t kDataBaseTableNameEnum = Pavimo60::voeDataBaseTableName;
inline constexpr auto kRetryWait = std::chrono::seconds(30);
// A loader that reports nothing for this long is taken as lost.
inline constexpr auto kLoaderSilence = std::chrono::minutes(30);

constexpr std::int32_t E(std::uint32_t v) { return static_cast<std::int32_t>(v); }

bool IsItemTable(const std::string& name);
std::shared_ptr<platform::ado::Connection> OpenConnection(const std::string& connectionString);
void SetText(platform::ado::Recordset& rs, const std::string& column, const std::string& value);
void SetAddress(platform::ado::Recordset& rs, const std::string& prefix, const std::shared_ptr<Pavimo60::Address>& a);
// The number in a version text after its letters ("CA12.0" -> 12.0).
double VersionNumber(std::string_view v);
// The server connection string that reaches the new database itself: the
// string the creation was given names only the server.
std::string ForDatabase(const std::string& connectionString, const std::string& name);
// The owner may not write the file: it was made read-only on purpose.
bool IsReadOnlyFile(const std::string& path);
// The names a table's row stands for in what the commits store: its own,
// or those of the kinds its group is loaded through (the bill payments), each
// without the quotes a reserved name may be stored with.
std::vector<std::string> PartsOf(const std::string& tableName);
// Two notes of one line, either of them possibly empty.
std::string JoinNotes(const std::string& first, const std::string& second);

// The tables each row's load emptied, history rows and all, for holding
// another company file's records, told on the row's line (as its commits
// stored them: nothing a rollback undid). A table a later row of the run
// loaded again is left out of the note once the run ends.
class EmptiedTables {
 public:
  explicit EmptiedTables(TableGridModel& grid);
  // The run's end: each note leaves out the tables loaded again since (as
  // each row's end does for the rows before it).
  ~EmptiedTables();
  EmptiedTables(const EmptiedTables&) = delete;
  EmptiedTables& operator=(const EmptiedTables&) = delete;
  // A row's load begins.
  void Begin();
  // The row's load ended, its line saying `reason`: the reason with the note
  // of what it emptied beside its own table.
  std::string End(int row, const std::string& reason);

 private:
  struct Told {
    int row;
    std::string reason;
    std::vector<std::string> tables;  // lower case
    std::string note;                 // as the line tells it now
  };
  // The notes of the rows told leave out the tables loaded again since.
  void Settle();
  TableGridModel& grid_;
  std::uint64_t runMark_ = 0, rowMark_ = 0;
  std::vector<Told> told_;
};

}  // namespace dunmere_rt::ops_shared
