/*
 * Both accessors go through the calling thread's context, so state and the fallback HeadlessUi
 * belong to one thread each.
 */
#include "dunmere_rt/common/AppGlobals.h"

#include "dunmere_rt/common/UiPort.h"
#include "platform/ado/Ado.h"
#include "platform/runtime/ThreadContext.h"

namespace dunmere_rt {

AppGlobals& G() { return platform::ThreadContext::Current().Get<AppGlobals>(platform::EndOrder::Session); }

UiPort& Ui() {
  auto& g = G();
  if (!g.ui) g.ui = std::make_shared<HeadlessUi>();
  return *g.ui;
}

}  // namespace dunmere_rt
