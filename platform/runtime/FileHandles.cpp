/*
 * Raises the process's soft limit on open files and reports the limits as they then stand.
 */
#include "platform/runtime/FileHandles.h"

#include <sys/resource.h>

namespace platform {

namespace {
long AsLong(rlim_t v) { return v == RLIM_INFINITY ? -1 : long(v); }
}  // namespace

FileHandleLimit RaiseFileHandleLimit(long wanted) {
  struct rlimit lim {};
  if (::getrlimit(RLIMIT_NOFILE, &lim) != 0) return {-1, -1};
  const rlim_t want = rlim_t(wanted);
  if (lim.rlim_cur != RLIM_INFINITY && lim.rlim_cur < want) {
    struct rlimit raised = lim;
    // With a hard limit of 4096, a wanted 8192 becomes 4096. If setrlimit fails, lim keeps the
    // values first read.
    raised.rlim_cur = (lim.rlim_max == RLIM_INFINITY || lim.rlim_max >= want) ? want : lim.rlim_max;
    if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) lim = raised;
  }
  return {AsLong(lim.rlim_cur), AsLong(lim.rlim_max)};
}

}  // namespace platform
