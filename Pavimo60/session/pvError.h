#pragma once
// One validation or commit error of an object: a key inside its pvErrors, a
// number (a library number or a QuickBooks status code as QuickBooks gave it),
// what it is about, and the message. Only the library builds and fills one;
// clients read it.
#include <memory>
#include <string>

#include "Pavimo60/session/PavimoErrors.h"
#include "platform/runtime/Variant.h"

namespace Pavimo60 {

class pvError : public virtual platform::Object {
 public:
  static std::shared_ptr<pvError> Create() { return std::shared_ptr<pvError>(new pvError()); }

  const std::string& Key() const { return key_; }
  ErrNum Number() const { return number_; }
  const std::string& Field() const { return field_; }
  const std::string& Description() const { return description_; }
  // The key it is filed under in a pvErrors.
  const std::string& CollectionKey() const { return key_; }

  // Library only: fill a new error.
  void SetKey(std::string v) { key_ = std::move(v); }
  void SetNumber(ErrNum v) { number_ = v; }
  void SetField(std::string v) { field_ = std::move(v); }
  void SetDescription(std::string v) { description_ = std::move(v); }

 private:
  pvError() = default;
  std::string key_;
  ErrNum number_ = 0;
  std::string field_;
  std::string description_;
};

}  // namespace Pavimo60
