/*
 * Holds the host's dialog function behind a mutex and calls it on request.
 */
#include "mistrel/forms/Host.h"

#include <mutex>

#include "platform/runtime/ComponentError.h"

namespace Mistrel::forms {

namespace {
std::mutex mu;
Host& Installed() {
  static Host host;
  return host;
}
}  // namespace

void SetHost(const Host& host) {
  std::lock_guard lock(mu);
  Installed() = host;
}

std::string OpenFileDialog(QWidget* parent, const std::string& title, const std::string& filter) {
  decltype(Host::openFileDialog) fn;
  {
    std::lock_guard lock(mu);
    // Copied under the lock and called after it is released, so an open dialog does not block
    // SetHost.
    fn = Installed().openFileDialog;
  }
  if (fn) return fn(parent, title, filter);
  platform::Raise(32755, "CommonDialog", "Cancel was selected.");
}

}  // namespace Mistrel::forms
