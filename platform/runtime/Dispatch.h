#pragma once
// Late-bound calls by member name with positional and named arguments, as the
// loader and the database library call collection queries. Each class keeps
// one DispatchTable; names match without regard to case; a missing member
// raises 438. An argument left out arrives as Variant::Missing(), and the
// member applies its default in its body.
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Text.h"
#include "platform/runtime/Variant.h"

namespace platform {

struct NamedArg {
  std::string name;
  Variant value;
};

class DispatchArgs {
 public:
  DispatchArgs() = default;
  DispatchArgs(std::vector<Variant> positional, std::vector<NamedArg> named = {})
      : positional_(std::move(positional)), named_(std::move(named)) {}
  // The argument at 0-based `position` or called `name`; Missing when absent.
  Variant Get(std::size_t position, std::string_view name) const {
    for (auto& n : named_)
      if (IEquals(n.name, name)) return n.value;
    if (position < positional_.size()) return positional_[position];
    return Variant::Missing();
  }
  const std::vector<Variant>& Positional() const { return positional_; }
  const std::vector<NamedArg>& Named() const { return named_; }
  // An argument passed by reference: the member writes its value back here
  // and the caller reads it with Get after the call. One not given stays so.
  void SetByRef(std::size_t position, std::string_view name, Variant value) const {
    for (auto& n : named_)
      if (IEquals(n.name, name)) {
        n.value = std::move(value);
        return;
      }
    if (position < positional_.size()) positional_[position] = std::move(value);
  }

 private:
  mutable std::vector<Variant> positional_;
  mutable std::vector<NamedArg> named_;
};

// Objects callable by name.
class Dispatchable : public virtual Object {
 public:
  virtual Variant Invoke(std::string_view member, const DispatchArgs& args) = 0;
};

template <class T>
class DispatchTable {
 public:
  using Member = std::function<Variant(T&, const DispatchArgs&)>;
  DispatchTable& Add(std::string_view name, Member m) {
    members_[std::string(name)] = std::move(m);
    return *this;
  }
  bool Has(std::string_view name) const { return members_.count(name) != 0; }
  Variant Invoke(T& self, std::string_view name, const DispatchArgs& args) const {
    auto it = members_.find(name);
    if (it == members_.end()) vb::RaiseVb(vb::kObjectDoesntSupport, std::string(name));
    return it->second(self, args);
  }

 private:
  std::map<std::string, Member, ILess> members_;
};

// Calls a member of an object held in a Variant; raises 438 when the object
// cannot be called by name, 91 when there is no object.
Variant CallByName(const Variant& target, std::string_view member, const DispatchArgs& args = {});

}  // namespace platform
