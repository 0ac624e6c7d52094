/*
 * Gives callers one object over the calling thread's engine state. Create runs the start-up first,
 * and the configuration is fetched through SharedConfig on each call, so the object keeps no copy
 * of it.
 */
#include "Corvalt/CvGlobals.h"

#include "Corvalt/CvConfig.h"
#include "Corvalt/CvEngine.h"
#include "Corvalt/CvErrors.h"
#include "Corvalt/CvTask.h"
#include "Corvalt/modGUID.h"

namespace Corvalt {

std::shared_ptr<CvGlobals> CvGlobals::Create() {
  Engine();
  return std::shared_ptr<CvGlobals>(new CvGlobals());
}

std::shared_ptr<CvConfig> CvGlobals::Config() const { return SharedConfig(); }

std::string CvGlobals::CreateGUID() const { return Corvalt::CreateGUID(); }

std::string CvGlobals::GetTaskName(const std::string& Handle) const {
  for (const auto& t : *SharedConfig()->Tasks())
    if (t->Handle() == Handle) return t->Name();
  platform::Raise(kCvError, "Corvalt:GetTaskName", "Invalid task handle");
}

}  // namespace Corvalt
