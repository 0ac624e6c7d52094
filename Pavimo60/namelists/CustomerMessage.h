#pragma once
// Customer messages: a flat list of the short texts that sales forms carry.
// Entries are added and deleted, never modified. The name can be written
// while the message is New; once it is in QuickBooks a new name is refused
// (0x800403EA), since no request could ever carry it there.
#include <memory>
#include <string>

#include "Pavimo60/namelists/ActiveListObject.h"

namespace Pavimo60 {

class CustomerMessage : public ActiveListObject {
 public:
  static const schema::RecordSchema kSchema;
  // Library only: made by its collection.
  static std::shared_ptr<CustomerMessage> Create();
  CustomerMessage();
};

class CustomerMessages : public ListCollection {
 public:
  static const schema::CollectionProfile kProfile;
  static std::shared_ptr<CustomerMessages> Create();
  CustomerMessages();

  // Clears Errors, then master only (0x800403FD otherwise). A New member; a
  // name already held raises 457 and adds nothing.
  std::shared_ptr<CustomerMessage> Add(const std::string& Name = {}, bool IsActive = true);
  std::shared_ptr<CustomerMessage> CustomerMessageAt(const platform::Variant& vntIndexKey) const;
};

}  // namespace Pavimo60
