#pragma once
// Vendor types: the list vendors are grouped by.
// Entries form a tree: an entry's full name is its parent's full name, ":"
// and its own name. Entries are added and deleted, never modified: name,
// active flag and parent are given once, through VendorTypes::Add.
#include <memory>
#include <string>

#include "Pavimo60/namelists/ActiveListObject.h"

namespace Pavimo60 {

class VendorType : public ActiveListObject {
 public:
  static const schema::RecordSchema kSchema;
  // Library only: made by its collection.
  static std::shared_ptr<VendorType> Create();
  VendorType();
};

class VendorTypes : public ListCollection {
 public:
  static const schema::CollectionProfile kProfile;
  static std::shared_ptr<VendorTypes> Create();
  VendorTypes();

  // Master only (0x800403FD otherwise). A New member filed under its full
  // name (457 when held) and linked into its parent's Children when the
  // parent is a member. Nothing is validated or sent here.
  std::shared_ptr<VendorType> Add(const std::string& Name = {}, bool IsActive = true,
                          const std::string& ParentFullName = {});
  std::shared_ptr<VendorType> VendorTypeAt(const platform::Variant& vntIndexKey) const;
};

}  // namespace Pavimo60
