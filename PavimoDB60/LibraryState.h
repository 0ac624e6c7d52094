#pragma once
// The database library's module data of one thread: its catalogue, the
// application name and flags of the last Connect, and the database log it
// writes to. Made when the library first makes an object on the thread;
// nothing here is shared with another thread.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace Pavimo60 {
class LogFile;
class QBConnection;
}  // namespace Pavimo60

namespace PavimoDB60 {

class QBTables;

struct LibraryState {
  std::shared_ptr<QBTables> catalogue;
  std::string appName;
  bool isConnected = false;
  bool isOnlineEdition = false;
  std::shared_ptr<Pavimo60::LogFile> libraryLog;
  bool logTaken = false;

  // The calling thread's data; the first call starts the library there
  // (Pavimo60's start-up, then the catalogue).
  static LibraryState& Current();
};

// The thread's shared QuickBooks session object, made on first use.
std::shared_ptr<Pavimo60::QBConnection> ThreadQBConnection();

// One line in the thread's database log; never raises.
void WriteLibraryLog(std::int32_t statusCode, std::string_view description);

}  // namespace PavimoDB60
