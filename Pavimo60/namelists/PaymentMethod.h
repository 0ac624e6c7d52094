#pragma once
// Payment methods: a flat list of the ways customers pay. Entries are added
// and deleted, never modified: the name and the active flag are given once,
// through PaymentMethods::Add.
#include <memory>
#include <string>

#include "Pavimo60/namelists/ActiveListObject.h"

namespace Pavimo60 {

class PaymentMethod : public ActiveListObject {
 public:
  static const schema::RecordSchema kSchema;
  // Library only: made by its collection.
  static std::shared_ptr<PaymentMethod> Create();
  PaymentMethod();
};

class PaymentMethods : public ListCollection {
 public:
  static const schema::CollectionProfile kProfile;
  static std::shared_ptr<PaymentMethods> Create();
  PaymentMethods();

  // Master only (0x800403FD otherwise). A New member; a name already held
  // raises 457 and adds nothing.
  std::shared_ptr<PaymentMethod> Add(const std::string& Name = {}, bool IsActive = true);
  std::shared_ptr<PaymentMethod> PaymentMethodAt(const platform::Variant& vntIndexKey) const;
};

}  // namespace Pavimo60
