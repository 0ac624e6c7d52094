#pragma once
// Customer types: the list customers are grouped by.
// Entries form a tree: an entry's full name is its parent's full name, ":"
// and its own name. Entries are added and deleted, never modified: name,
// active flag and parent are given once, through CustomerTypes::Add.
#include <memory>
#include <string>

#include "Pavimo60/namelists/ActiveListObject.h"

namespace Pavimo60 {

class CustomerType : public ActiveListObject {
 public:
  static const schema::RecordSchema kSchema;
  // Library only: made by its collection.
  static std::shared_ptr<CustomerType> Create();
  CustomerType();
};

class CustomerTypes : public ListCollection {
 public:
  static const schema::CollectionProfile kProfile;
  static std::shared_ptr<CustomerTypes> Create();
  CustomerTypes();

  // Master only (0x800403FD otherwise). A New member filed under its full
  // name (457 when held) and linked into its parent's Children when the
  // parent is a member. Nothing is validated or sent here.
  std::shared_ptr<CustomerType> Add(const std::string& Name = {}, bool IsActive = true,
                          const std::string& ParentFullName = {});
  std::shared_ptr<CustomerType> CustomerTypeAt(const platform::Variant& vntIndexKey) const;
};

}  // namespace Pavimo60
