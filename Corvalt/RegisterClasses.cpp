/*
 * Fills a class factory with a maker for each creatable class of the library, keyed by its text
 * name, so that other code can create objects by name without including their headers.
 * Registration stores the makers and creates no object. The names are a contract: WorkTracker, for
 * one, asks for "Corvalt.BackWorker" to get its worker.
 */
#include "Corvalt/RegisterClasses.h"

#include "Corvalt/BackWorker.h"
#include "Corvalt/CvConfig.h"
#include "Corvalt/CvDatabase.h"
#include "Corvalt/CvExtension.h"
#include "Corvalt/CvGlobals.h"
#include "Corvalt/CvLog.h"
#include "Corvalt/CvQBFile.h"
#include "Corvalt/CvTask.h"
#include "Corvalt/CvTaskStatus.h"
#include "Corvalt/CvTaskInterface.h"
#include "Corvalt/Poller.h"
#include "Corvalt/Runner.h"
#include "Corvalt/WorkTracker.h"
#include "Corvalt/cvXMLBldr.h"
#include "platform/runtime/ClassFactory.h"

namespace Corvalt {

namespace {
// T needs a static Create returning a shared pointer that converts to platform::Object; a class
// without one fails to compile here.
template <class T>
void Add(platform::ClassFactory& f, const char* name) {
  f.Register(name, [] { return std::shared_ptr<platform::Object>(T::Create()); });
}
}  // namespace

// Has to run before the first task starts, since WorkTracker creates its worker through the
// factory in both of its modes.
void RegisterClasses(platform::ClassFactory& factory) {
  Add<CvGlobals>(factory, "Corvalt.CvGlobals");
  Add<CvConfig>(factory, "Corvalt.CvConfig");
  Add<CvTask>(factory, "Corvalt.CvTask");
  Add<CvTasks>(factory, "Corvalt.CvTasks");
  Add<CvDatabase>(factory, "Corvalt.CvDatabase");
  Add<CvDatabases>(factory, "Corvalt.CvDatabases");
  Add<CvQBFile>(factory, "Corvalt.CvQBFile");
  Add<CvQBFiles>(factory, "Corvalt.CvQBFiles");
  Add<CvExtension>(factory, "Corvalt.CvExtension");
  Add<CvExtensions>(factory, "Corvalt.CvExtensions");
  Add<CvTaskStatus>(factory, "Corvalt.CvTaskStatus");
  Add<CvTaskStatuses>(factory, "Corvalt.CvTaskStatuses");
  Add<CvLog>(factory, "Corvalt.CvLog");
  Add<CvLogs>(factory, "Corvalt.CvLogs");
  Add<cvXMLBldr>(factory, "Corvalt.cvXMLBldr");
  Add<BackWorker>(factory, "Corvalt.BackWorker");
  Add<WorkTracker>(factory, "Corvalt.WorkTracker");
  Add<Poller>(factory, "Corvalt.Poller");
  Add<Runner>(factory, "Corvalt.Runner");
  Add<CvRunTime>(factory, "Corvalt.CvRunTime");
  Add<CvTaskInterface>(factory, "Corvalt.CvTaskInterface");
}

}  // namespace Corvalt
