/*
 * Keeps a process-wide table from class name to maker function and builds objects by running the
 * maker found there. A mutex guards each use of the table.
 */
#include "platform/runtime/ClassFactory.h"

#include "platform/runtime/ComponentError.h"

namespace platform {

ClassFactory& ClassFactory::Instance() {
  static ClassFactory f;
  return f;
}

void ClassFactory::Register(std::string_view name, Maker maker) {
  std::lock_guard<std::mutex> lock(mu_);
  makers_[std::string(name)] = std::move(maker);
}

bool ClassFactory::IsRegistered(std::string_view name) const {
  std::lock_guard<std::mutex> lock(mu_);
  return makers_.count(name) != 0;
}

std::shared_ptr<Object> ClassFactory::Create(std::string_view name) const {
  Maker m;
  {
    std::lock_guard<std::mutex> lock(mu_);
    auto it = makers_.find(name);
    if (it == makers_.end()) vb::RaiseVb(vb::kCantCreateObject, std::string(name));
    // Copied so that the maker runs after the lock is released; a maker that itself calls Create
    // would otherwise block on this non-recursive mutex.
    m = it->second;
  }
  return m();
}

std::vector<std::string> ClassFactory::Names() const {
  std::lock_guard<std::mutex> lock(mu_);
  std::vector<std::string> out;
  for (auto& [k, v] : makers_) out.push_back(k);
  return out;
}

}  // namespace platform
