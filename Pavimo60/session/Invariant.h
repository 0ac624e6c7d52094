#pragma once
// An order the library's code relies on, checked where it is relied on. A
// broken one is a fault of the library, not of its caller, and nothing it
// would go on to do can be trusted: the check stops the program with the
// condition and its place, so a test that breaks it fails loudly whatever
// handlers stand between. The checks are cheap (never one per row) and stay
// in every build, the tests' included.
namespace Pavimo60 {
[[noreturn]] void InvariantBroken(const char* condition, const char* file, int line);
}  // namespace Pavimo60

#define PV_INVARIANT(condition) \
  ((condition) ? void(0) : ::Pavimo60::InvariantBroken(#condition, __FILE__, __LINE__))
