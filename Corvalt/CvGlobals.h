#pragma once
// The engine's global object: the thread's shared configuration, GUID texts
// and a task's name by its handle.
#include <memory>
#include <string>

#include "platform/runtime/Variant.h"

namespace Corvalt {

class CvConfig;

class CvGlobals : public virtual platform::Object {
 public:
  static std::shared_ptr<CvGlobals> Create();
  std::shared_ptr<CvConfig> Config() const;
  std::string CreateGUID() const;
  // The Name of the first task of the shared configuration (as it stands,
  // not loaded) whose Handle equals the argument exactly; raises "Invalid
  // task handle" when there is none.
  std::string GetTaskName(const std::string& Handle) const;

 private:
  CvGlobals() = default;
};

}  // namespace Corvalt
