#pragma once
// Classes: the list transactions and their lines are tagged with for reporting.
// Entries form a tree: an entry's full name is its parent's full name, ":"
// and its own name. Entries are added and deleted, never modified: name,
// active flag and parent are given once, through Classes::Add.
#include <memory>
#include <string>

#include "Pavimo60/namelists/ActiveListObject.h"

namespace Pavimo60 {

class Class : public ActiveListObject {
 public:
  static const schema::RecordSchema kSchema;
  // Library only: made by its collection.
  static std::shared_ptr<Class> Create();
  Class();
};

class Classes : public ListCollection {
 public:
  static const schema::CollectionProfile kProfile;
  static std::shared_ptr<Classes> Create();
  Classes();

  // Master only (0x800403FD otherwise). A New member filed under its full
  // name (457 when held) and linked into its parent's Children when the
  // parent is a member. Nothing is validated or sent here.
  std::shared_ptr<Class> Add(const std::string& Name = {}, bool IsActive = true,
                          const std::string& ParentFullName = {});
  std::shared_ptr<Class> ClassAt(const platform::Variant& vntIndexKey) const;
};

}  // namespace Pavimo60
