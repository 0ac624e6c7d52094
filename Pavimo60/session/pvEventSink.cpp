/*
 * Passes a line's event to the handlers connected to voEvent, or drops it unqueued while the sink
 * is disabled.
 */
#include "Pavimo60/session/pvEventSink.h"

#include "Pavimo60/enums/LibraryStartup.h"

namespace Pavimo60 {

std::shared_ptr<pvEventSink> pvEventSink::Create() {
  EnsureLibraryStarted();
  return std::make_shared<pvEventSink>();
}

platform::Variant pvEventSink::Raise(voEnumEventTypes EventId, std::string EventParam) {
  if (disabled_) return {};
  voEvent.Raise(EventId, EventParam);
  return {};
}

}  // namespace Pavimo60
