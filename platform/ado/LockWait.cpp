// The process's wait receiver and the bound of a wait, shared by every kind
// of database (LockWait.h).
#include "platform/ado/LockWait.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string_view>

#include "platform/runtime/Text.h"

namespace platform::ado {

namespace {

std::mutex gReceiverMutex;
std::shared_ptr<const LockWaitReceiver> gReceiver;

std::shared_ptr<const LockWaitReceiver> CurrentReceiver() {
  std::lock_guard<std::mutex> lock(gReceiverMutex);
  return gReceiver;
}

}  // namespace

LockWaitReceiver SetLockWaitReceiver(LockWaitReceiver receiver) {
  auto next = receiver ? std::make_shared<const LockWaitReceiver>(std::move(receiver)) : nullptr;
  std::lock_guard<std::mutex> lock(gReceiverMutex);
  std::swap(gReceiver, next);
  return next ? *next : LockWaitReceiver{};
}

bool TellLockWait(const LockWait& w, bool& receiverFailed) noexcept {
  if (receiverFailed) return false;
  try {
    auto receiver = CurrentReceiver();
    return receiver && *receiver && (*receiver)(w);
  } catch (...) {
    // A receiver that fails is not asked again in this wait; the wait goes on.
    receiverFailed = true;
    return false;
  }
}

int LockWaitBoundSeconds(int commandTimeout) {
  // Longer than any block of the writer: a waiting reader or loader gets its turn.
  int bound = commandTimeout <= 0 ? 600 : std::max(commandTimeout, 60);
  if (const char* shorter = std::getenv(kLockWaitBoundVariable)) {
    const auto seconds = ParseInt(shorter);
    if (seconds && *seconds > 0 && *seconds < bound) bound = int(*seconds);
  }
  return bound;
}

}  // namespace platform::ado
