#pragma once
// What the connection control does, without its window: it keeps the
// settings of a QuickBooks connection (application identifier and name, open
// mode, company file), connects the library's shared session object with
// them on request, takes back the company file actually opened, renames the
// customer custom-field descriptors after the company's fields and tells the
// host (NewConnection). Connected is cleared when the shared session closes;
// the session is closed when the control goes, for every object of the
// thread.
//
// A session refused because the company file is open in another mode
// (0x8004040A) is shown as a warning and Connect returns that number, so a
// host that checks the result stops instead of working without a session.
// Every other failure is raised again with the source "uxRuzuzerari".
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/runtime/Event.h"

namespace Pavimo60 {
class Company;
class QBConnection;
}  // namespace Pavimo60

namespace Fennick6 {

// The request processor's number for a file open in another mode.
inline constexpr std::int32_t kOtherOpenMode = static_cast<std::int32_t>(0x8004040Au);
inline constexpr const char* kConnectionSource = "uxRuzuzerari";

class uxConnectionCore {
 public:
  uxConnectionCore();
  ~uxConnectionCore();
  uxConnectionCore(const uxConnectionCore&) = delete;
  uxConnectionCore& operator=(const uxConnectionCore&) = delete;

  std::string AppID;
  std::string AppName = "QBApp";
  std::int32_t ConnectMode = 0;  // qbEnumFileOpenMode: 0 single, 1 multi, 2 either
  std::string CompanyPath;
  // False while the host designs its form: the run-time-only lets refuse.
  bool UserMode = true;

  bool Connected() const { return connected_; }
  // 387 at design time.
  void SetConnected(bool v);
  const std::shared_ptr<Pavimo60::QBConnection>& QBConnection() const { return connection_; }
  // 383 at design time. An object with a company file open raises
  // NewConnection with its Company.
  void SetQBConnection(std::shared_ptr<Pavimo60::QBConnection> c);

  // 0 when connected; kOtherOpenMode after the warning (shown through
  // `warn`, given the error's description).
  std::int32_t Connect(const std::function<void(const std::string&)>& warn);

  platform::Event<std::shared_ptr<Pavimo60::Company>&> NewConnection;

 private:
  std::shared_ptr<Pavimo60::QBConnection> connection_;
  std::shared_ptr<Pavimo60::QBConnection> mConn_;  // the shared object, whose events reach the control
  platform::Connection closed_;
  bool connected_ = false;
};

}  // namespace Fennick6
