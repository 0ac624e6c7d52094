#pragma once
// Sales representatives: a flat list keyed by short initials, each pointing
// to the name entity (employee, vendor or other name) that acts as the
// representative. Entries are added and deleted, never modified: the
// initials, the active flag and the entity are given while the entry is New.
#include <memory>
#include <string>

#include "Pavimo60/namelists/ActiveListObject.h"

namespace Pavimo60 {

#define PV_SALESREP_FIELDS(X)                \
  X(Initial, "Initial", Text, None, 0)       \
  X(Entity, "SalesRepEntityRef", Ref, InsertOnly, voListEntity)

class SalesRep : public ActiveListObject {
  PV_RECORD_FIELDS(PV_SALESREP_FIELDS)

 public:
  static const schema::RecordSchema kSchema;
  // Library only: made by its collection.
  static std::shared_ptr<SalesRep> Create();
  SalesRep();

  // A representative has no name: the initials are its full name and key.
  std::string Name() const override { return {}; }
  std::string FullName() const override { return Initial(); }
  // Library only: insert-only (0x800403EA once the entry is not New).
  void SetInitial(const std::string& initial);
};

class SalesReps : public ListCollection {
 public:
  static const schema::CollectionProfile kProfile;
  static std::shared_ptr<SalesReps> Create();
  SalesReps();

  // Clears Errors, then master only (0x800403FD otherwise). A New member
  // filed under its initials; initials already held raise 457.
  std::shared_ptr<SalesRep> Add(const std::string& Initial = {}, bool IsActive = true,
                                const std::string& EntityFullName = {});
  std::shared_ptr<SalesRep> SalesRepAt(const platform::Variant& vntIndexKey) const;
};

}  // namespace Pavimo60
