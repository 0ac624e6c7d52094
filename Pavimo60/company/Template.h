#pragma once
// Form templates: the read-only list of the layouts QuickBooks prints sales
// and purchase forms with. They can be read (into objects or the sync
// database), looked up and deleted, never added or changed.
#include <memory>
#include <string>

#include "Pavimo60/namelists/ListCollection.h"
#include "Pavimo60/namelists/ListObject.h"

namespace Pavimo60 {

#define PV_TEMPLATE_FIELDS(X)                    \
  X(IsActive, "IsActive", Bool, None, 0)         \
  X(AppliesTo, "TemplateType", Enum, None, voeTxnType)

class Template : public ListObject {
  PV_RECORD_FIELDS(PV_TEMPLATE_FIELDS)

 public:
  static const schema::RecordSchema kSchema;
  // Library only: made by its collection.
  static std::shared_ptr<Template> Create();
  Template();
};

class Templates : public ListCollection {
 public:
  static const schema::CollectionProfile kProfile;
  static std::shared_ptr<Templates> Create();
  Templates();

  // Templates are never committed: nothing is sent, 0.
  std::int32_t Commit() override { return 0; }
  std::shared_ptr<Template> TemplateAt(const platform::Variant& vntIndexKey) const;
};

}  // namespace Pavimo60
