/*
 * Prints the broken condition with its place to stderr, then aborts without unwinding the stack.
 */
#include "Pavimo60/session/Invariant.h"

#include <cstdio>
#include <cstdlib>

namespace Pavimo60 {

void InvariantBroken(const char* condition, const char* file, int line) {
  std::fprintf(stderr, "invariant broken at %s:%d: %s\n", file, line, condition);
  std::fflush(stderr);
  std::abort();
}

}  // namespace Pavimo60
