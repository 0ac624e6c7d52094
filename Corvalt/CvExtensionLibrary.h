#pragma once
// The classes that may run as engine extensions, a list of their own apart
// from the process's class factory: a task's RunProgId, which comes from a
// configuration file other programs write, can name only a class registered
// here, never any other creatable class.
//
// Extension libraries come only from the host's own "extensions" folder
// beside its program. A library is loaded only when it and the folder belong
// to the user running the host (or to root) and no other user can write
// them; each exports CorvaltRegisterExtensions, which registers its classes.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/Text.h"

namespace Corvalt {

class CvTaskInterface;

class ExtensionRegistry {
 public:
  using Maker = std::function<std::shared_ptr<CvTaskInterface>()>;
  static ExtensionRegistry& Instance();

  void Register(std::string_view runProgId, Maker maker);
  bool IsRegistered(std::string_view runProgId) const;
  // Raises kCvExtensionNotRegistered for a class not registered here.
  std::shared_ptr<CvTaskInterface> Create(std::string_view runProgId) const;

 private:
  mutable std::mutex mu_;
  std::map<std::string, Maker, platform::ILess> makers_;
};

// The entry point an extension library exports.
extern "C" using RegisterExtensionsFn = void(ExtensionRegistry&);
inline constexpr const char* kRegisterExtensionsSymbol = "CorvaltRegisterExtensions";

// The folder the host takes its extension libraries from: "extensions"
// beside the running program.
std::string HostExtensionsFolder();
// Loads every "*.so" of the folder that passes the ownership and permission
// checks and registers its extensions. Returns one line per library loaded
// or refused (with the reason); a missing folder gives none.
std::vector<std::string> LoadExtensionLibraries(const std::string& folder);

}  // namespace Corvalt
