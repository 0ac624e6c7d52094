#pragma once
// The QuickBooks-update component: writes a sync database's changes back
// into QuickBooks table by table through the worker's session. It is a
// separate product; a build that has it registers a class under
// kUpdateComponentClass, and without one every update and full
// synchronisation task ends saying that it is not installed.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/runtime/Variant.h"

namespace Pavimo60 {
class QBConnection;
}

namespace Corvalt {

inline constexpr const char* kUpdateComponentClass = "DunmereUpdater.QBUpdate";

// The work object the component hands out for one run.
class UpdateWork {
 public:
  virtual ~UpdateWork() = default;
  virtual void Open() = 0;
  virtual void Close() = 0;
  virtual std::int32_t ErrorCount() const = 0;
};

class UpdateComponent : public virtual platform::Object {
 public:
  virtual void SetAppName(const std::string& appName) = 0;
  virtual void SetDBConnectString(const std::string& connectionString) = 0;
  virtual void SetQBConnection(std::shared_ptr<Pavimo60::QBConnection> session) = 0;
  virtual void Initialise(bool& ok) = 0;
  virtual std::shared_ptr<UpdateWork> Work() = 0;
  // True for a QuickBooks update, False for a full synchronisation.
  virtual void SetMode(bool& update) = 0;
  virtual void SetTracePath(const std::string& folder) = 0;
  // One of kUpdateTableNames (upper case).
  virtual void UpdateTable(const std::string& kind, std::int32_t& flags) = 0;
  virtual void UpdateAll(std::int32_t& flags) = 0;
  virtual void Finish(platform::Variant& result) = 0;
};

// The table names an update run accepts, upper case.
bool IsUpdateTableName(const std::string& upper);
// The registered component; raises kCvUpdaterNotInstalled when there is none.
std::shared_ptr<UpdateComponent> CreateUpdateComponent();

}  // namespace Corvalt
