#pragma once
// pvListObject: one entry of a QuickBooks list (accounts, names, items,
// classes, terms, ...), as list references, list collections and the database
// writer see it. A list object is also a pvBase, so its ObjectType and
// FromDom are the ones of that interface.
#include <cstdint>
#include <memory>
#include <string>

#include "Pavimo60/session/pvBase.h"

namespace Pavimo60 {

class pvErrors;
class pvListObjectRefs;

class pvListObject : public virtual pvBase {
 public:
  virtual std::string ListID() const = 0;
  virtual std::string Name() const = 0;
  // The key the object's collection keeps it under: its FullName for every
  // list but the to-do notes, which keep a key of their own.
  virtual std::string CollectionKey() const = 0;
  virtual std::shared_ptr<pvErrors> Errors() = 0;
  // Whether the list is hierarchical.
  virtual bool SupportsChildren() const = 0;
  // The parent's full name; empty at the top of the list.
  virtual std::string Parent() const = 0;
  // References to the direct children; none for a flat list.
  virtual std::shared_ptr<pvListObjectRefs> Children() = 0;
  // Name at the top of the list, else the parent's full name, ":" and Name.
  virtual std::string FullName() const = 0;
  // Depth in the list: 0 at the top.
  virtual std::int16_t Sublevel() const = 0;
  virtual voEnumObjectState ObjectState() const = 0;
  // Checks the fields into Errors; True when Errors is empty.
  virtual bool Validate() = 0;
};

}  // namespace Pavimo60
