#pragma once
// File systems a test mounts (a bind mount, a small tmpfs), in a mount
// namespace of the test process's own: the programs it starts see them,
// nothing outside the test does, and none outlives the process. Where the
// test may not mount (no rights, a container that forbids it) the mount
// reports false and the test skips that case.
#include <sched.h>
#include <sys/mount.h>

#include <string>

namespace dunmere_rt::testing {

inline bool UsePrivateMounts() {
  static const bool ok =
      ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
  return ok;
}

class TestMount {
 public:
  TestMount(const std::string& source, const std::string& target, const char* type, unsigned long flags,
            const std::string& options = {})
      : target_(target) {
    ok_ = UsePrivateMounts() &&
          ::mount(source.c_str(), target.c_str(), type, flags, options.empty() ? nullptr : options.c_str()) == 0;
  }
  ~TestMount() {
    if (ok_) ::umount2(target_.c_str(), MNT_DETACH);
  }
  TestMount(const TestMount&) = delete;
  TestMount& operator=(const TestMount&) = delete;
  explicit operator bool() const { return ok_; }

 private:
  std::string target_;
  bool ok_ = false;
};

}  // namespace dunmere_rt::testing
