#pragma once
// Creation by class name ("QBXMLRP2.RequestProcessor", "Halverd.ExecuteBkgrd"),
// one factory per process. Each library registers its classes through its own
// exported RegisterClasses(ClassFactory&), which every program and test main calls.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Text.h"
#include "platform/runtime/Variant.h"

namespace platform {

class ClassFactory {
 public:
  using Maker = std::function<std::shared_ptr<Object>()>;
  static ClassFactory& Instance();

  void Register(std::string_view className, Maker maker);
  bool IsRegistered(std::string_view className) const;
  // Raises 429 "ActiveX component can't create object" for an unknown name.
  std::shared_ptr<Object> Create(std::string_view className) const;
  template <class T>
  std::shared_ptr<T> CreateAs(std::string_view className) const {
    auto o = std::dynamic_pointer_cast<T>(Create(className));
    if (!o) vb::RaiseVb(vb::kTypeMismatch);
    return o;
  }
  std::vector<std::string> Names() const;

 private:
  mutable std::mutex mu_;
  std::map<std::string, Maker, ILess> makers_;
};

// Registers the platform layer's own classes.
void RegisterClasses(ClassFactory& factory);

}  // namespace platform
