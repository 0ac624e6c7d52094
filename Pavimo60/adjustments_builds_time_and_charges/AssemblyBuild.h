#pragma once
// AssemblyBuild and AssemblyBuilds: one QuickBooks assembly build (a quantity
// of an inventory assembly item built from its components) and its
// collection, a schema with its hooks on the transaction extension of the
// record engine.
//
// A build is added and read; every let of a loaded one marks it Dirty, and a
// commit holding a Dirty build raises 0x800403EB ("Modify not allowed") and
// sends nothing. The component lines of an answer are passed over. Validate
// tests no rule and keeps Errors: a build QuickBooks refused once is not
// sent again until the client clears its Errors.
//
// The collection has four queries and no custom fields or line items; its
// members are unkeyed, and Validate names a failing member by its key. Only
// the Company holds it.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "Pavimo60/records/TxnCollection.h"
#include "Pavimo60/records/TxnRecord.h"

namespace Pavimo60 {

#define PV_ASSEMBLYBUILD_FIELDS(X)                                       \
  X(Item, "ItemInventoryAssemblyRef", Ref, None, voListItems)            \
  X(Memo, "Memo", Text, Modify, 0)                                       \
  X(IsPending, "IsPending", Bool, None, 0)                               \
  X(QuantityToBuild, "QuantityToBuild", Single, Modify, 0)               \
  X(QuantityCanBuild, "QuantityCanBuild", Single, None, 0)               \
  X(QuantityOnHand, "QuantityOnHand", Single, None, 0)                   \
  X(QuantityOnSalesOrder, "QuantityOnSalesOrder", Single, None, 0)

class AssemblyBuild : public TxnRecord {
  PV_RECORD_FIELDS(PV_ASSEMBLYBUILD_FIELDS)

 public:
  static const schema::RecordSchema kSchema;
  static std::shared_ptr<AssemblyBuild> Create();
  AssemblyBuild();
  ~AssemblyBuild() override;

  // Lets (the generated ones too: Memo, QuantityToBuild).
  void SetTxnDate(platform::OleDate d);
  void SetRefNumber(const std::string& v);
  // An assembly item only: anything else (none, an empty name) raises
  // 0x800407DE and keeps the build as it was.
  void SetItem(const std::string& name);
  // True while Errors is empty (nothing clears it here).
  bool Validate() override;

 protected:
  void OnLineEvent(voEnumEventTypes, std::string&) override {}

 private:
  static bool ReadHook(Record& r, pugi::xml_node child);
  static const schema::Element kAdd[];
  static const schema::Field* const kReadFields[];
};

class AssemblyBuilds : public TxnCollectionOf<AssemblyBuilds, AssemblyBuild> {
 public:
  static const schema::TxnProfile kProfile;

  // Master only (0x800403FD). A TxnDate of 0 is today, also in the caller's
  // argument; an empty Item leaves the build without one.
  std::shared_ptr<AssemblyBuild> Add(const std::string& Item, platform::OleDate& TxnDate, const std::string& RefNumber,
                                     const std::string& Memo, float QuantityToBuild);

  platform::Variant Invoke(std::string_view member, const platform::DispatchArgs& args) override;
};

}  // namespace Pavimo60
