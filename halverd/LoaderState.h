#pragma once
// What the loaders of one thread share: the QuickBooks-version switches that
// the caller sets through any loader of the thread.
#include "platform/runtime/ThreadContext.h"

namespace Halverd {

struct LoaderThreadState {
  bool QB2003 = false;
  bool QB2004 = false;
  bool IsCanadian = false;

  static LoaderThreadState& Current() { return platform::ThreadContext::Current().Get<LoaderThreadState>(); }
};

}  // namespace Halverd
