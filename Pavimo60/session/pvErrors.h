#pragma once
// The ordered list of errors an object or collection holds after Validate,
// Commit or a query: 1-based positions; only entries added with AddObject
// carry a key, so Add may file several equal errors.
#include <memory>
#include <string>
#include <string_view>

#include "Pavimo60/session/pvError.h"
#include "platform/runtime/KeyedCollection.h"
#include "platform/runtime/Variant.h"

namespace Pavimo60 {

class pvErrors : public virtual platform::Object {
 public:
  static std::shared_ptr<pvErrors> Create() { return std::shared_ptr<pvErrors>(new pvErrors()); }

  void Clear() { items_.Clear(); }
  // Appends an unkeyed error and returns it.
  std::shared_ptr<pvError> Add(ErrNum code, std::string sField, std::string sMsg);
  // By 1-based position (9 when outside 1 to Count) or key (5 when absent);
  // a text Variant is a key, a number a position.
  std::shared_ptr<pvError> Item(const platform::Variant& vntIndexKey) const;
  std::shared_ptr<pvError> Item(std::size_t position) const { return items_.Item(position); }
  std::int32_t Count() const { return std::int32_t(items_.Count()); }
  // Files the error under its CollectionKey (457 when that key is taken);
  // returns the new Count.
  std::int32_t AddObject(std::shared_ptr<pvError> oNew);
  void Remove(const platform::Variant& vntIndexKey);

  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  pvErrors() = default;
  platform::KeyedCollection<std::shared_ptr<pvError>> items_;
};

}  // namespace Pavimo60
