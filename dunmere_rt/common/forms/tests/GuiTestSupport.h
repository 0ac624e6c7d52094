#pragma once
// The window tests' support is the control host's, shared with every Qt
// control library's tests.
#include "platform/controlhost/testing/GuiTestSupport.h"

namespace dunmere_rt::testing {
using namespace controlhost::testing;
}  // namespace dunmere_rt::testing
