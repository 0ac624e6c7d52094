/*
 * Queries entities of mixed kinds into one list, where each answer element picks the class of its
 * member and the kind made last is noted as a number. The base collection does the querying and
 * reaches back through two hooks in the profile, one that makes a member and one that notes its
 * kind. Deleting uses the same kind table in the other direction, from number to object type.
 * Committing sends nothing: it collects validation errors and raises on a member with changes to
 * send.
 */
#include "Pavimo60/names/Entities.h"

#include "Pavimo60/company/CollectionMaker.h"
#include "Pavimo60/enums/LibraryStartup.h"
#include "Pavimo60/names/Customer.h"
#include "Pavimo60/names/Employee.h"
#include "Pavimo60/names/NameArgs.h"
#include "Pavimo60/names/OtherName.h"
#include "Pavimo60/names/Vendor.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/modQBObjLib.h"
#include "Pavimo60/session/pvErrors.h"
#include "Pavimo60/session/xmlBldr.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Text.h"

namespace Pavimo60 {

using namespace schema;
using platform::Variant;

namespace {

constexpr const char* kPartialMessage =
    "Insufficient permissions to fully perform requested operation. Only Customer and OtherNames returned.";

// The kinds by their object type: qbEnumEntityType and the type Delete sends.
struct Kind {
  std::int32_t entityType;
  voEnumListObjectType objectType;
};
// Read both ways: NoteKind looks up the number for an object type, Delete the object type for a
// number, so 4 and voObjectTypeVendor must stay on one row.
constexpr Kind kKinds[] = {
    {1, voObjectTypeCustomer},
    {2, voObjectTypeEmployee},
    {3, voObjectTypeOtherName},
    {4, voObjectTypeVendor},
};

}  // namespace

// The element name must match exactly. Any other name raises instead of being skipped, so a new
// kind needs a line here as well as a row in kKinds.
std::shared_ptr<ListObject> Entities::EntityFor(pugi::xml_node ret) {
  std::string_view name = ret.name();
  if (name == "CustomerRet") return Customer::Create();
  if (name == "EmployeeRet") return Employee::Create();
  if (name == "OtherNameRet") return OtherName::Create();
  if (name == "VendorRet") return Vendor::Create();
  modQBObjLib::RaiseObjectError("Entities", msg::kUnknownEntity);
}

// The downcast holds because this hook is set in the Entities profile, so the collection passed in
// must be an Entities. An object type without a row leaves the earlier number in place.
void Entities::NoteKind(ListCollection& c, const ListObject& m) {
  for (const auto& k : kKinds)
    if (k.objectType == m.ObjectType()) static_cast<Entities&>(c).lastEntityType_ = k.entityType;
}

// Designated initializers must follow the order in which CollectionProfile declares its members,
// so a new entry goes in at its declared place, not simply at the end.
const CollectionProfile Entities::kProfile{
    .className = "Entity",
    .row = "Entity",
    .listType = voListEntity,
    .objectType = voObjectTypeEntity,
    .record = &Customer::kSchema,
    .newMember = [] { return std::shared_ptr<ListObject>(Customer::Create()); },
    .memberFor = &Entities::EntityFor,
    // The filtered queries ask for active entities only.
    .nameFiltersAll = false,
    .dateSpanAll = false,
    .partialStatus = 3260,
    .partialMessage = kPartialMessage,
    .memberBuilt = &Entities::NoteKind,
};

std::shared_ptr<Entities> Entities::Create() {
  EnsureLibraryStarted();
  return std::make_shared<Entities>();
}

Entities::Entities() : ListCollection(kProfile) {}

// The kind is the caller's, not lastEntityType_. With 2, DeleteAs gets voObjectTypeEmployee; with
// 5 no row matches and the loop falls through to the raise, after the lookup has already replaced
// what it replaces.
std::int32_t Entities::Delete(const std::string& ListID, std::int32_t EntityType, bool bRemove) {
  GetByListID(ListID, std::string());
  for (const auto& k : kKinds)
    if (k.entityType == EntityType) return DeleteAs(ListID, bRemove, k.objectType);
  platform::Raise(err::kInvalidEnumValue, ClassName(), msg::kInvalidEnumValue);
}

std::int32_t Entities::GetByListIDs(const std::vector<std::string>& sListID, const std::string& sMDBPath) {
  QueryByIds("ListID", sListID, sMDBPath, DefaultTarget());
  return 0;
}

std::int32_t Entities::GetByFullNames(const std::vector<std::string>& sFullNames, const std::string& sMDBPath,
                                      std::string* sXmlRet) {
  QueryByIds("FullName", sFullNames, sMDBPath, DefaultTarget(), sXmlRet);
  return 0;
}

std::int32_t Entities::Commit(const std::shared_ptr<ListObject>& member) {
  RequireMaster();
  auto& errors = *Errors();
  errors.Clear();
  // Each raise leaves the function, which is why the cases have no break. A state outside the
  // three drops out of the switch to the last raise.
  auto refuse = [&](ListObject& m) {
    switch (m.ObjectState()) {
      case voObjectStateClean: return;
      case voObjectStateNew: modQBObjLib::RaiseObjectError(ClassName(), msg::kInsertNotAllowed);
      case voObjectStateDirty: modQBObjLib::RaiseObjectError(ClassName(), msg::kModifyNotAllowed);
    }
    modQBObjLib::RaiseObjectError(ClassName(), msg::kUnknownObjectState);
  };
  // An invalid member is recorded and the loop goes on, but a valid New or Dirty one raises at
  // once. With members invalid, Dirty, invalid, one error is recorded and the third is not
  // validated.
  auto check = [&](ListObject& m) {
    if (!m.Validate()) errors.Add(err::kValidateFailed, m.CollectionKey(), msg::kValidateFailed);
    else refuse(m);
  };
  if (!member) {
    for (const auto& m : *this) check(*m);
  } else if (!member->Validate()) {
    // Validation comes before the membership test, so an invalid member of another collection is
    // reported as invalid, not as a stranger. IndexOf answers 0 for one that is not held.
    errors.Add(err::kValidateFailed, member->CollectionKey(), msg::kValidateFailed);
  } else if (IndexOf(*member) == 0) {
    errors.Add(err::kNotMember, ClassName(), msg::kNotMember);
  } else {
    refuse(*member);
  }
  // Two invalid members raise kCommitErrors in error mode; otherwise the caller just gets 2 back
  // and has to look at the count.
  if (SessionState::Current().ErrorMode) {
    if (errors.Count() != 0) platform::Raise(err::kCommitErrors, ClassName(), msg::kCommitErrors);
    // Nothing was sent: the status is the one the last query left.
    if (Builder().ErrNumber() != 0) platform::Raise(Builder().ErrNumber(), ClassName(), Builder().ErrMsg());
  }
  return errors.Count();
}

Variant Entities::Invoke(std::string_view member, const platform::DispatchArgs& a) {
  using namespace namearg;
  auto is = [&](const char* m) { return platform::IEquals(member, m); };
  if (is("GetByListIDs")) return Variant(GetByListIDs(Texts(a, 0, "sListID"), Text(a, 1, "sMDBPath")));
  if (is("GetByFullNames")) return Variant(GetByFullNames(Texts(a, 0, "sFullNames"), Text(a, 1, "sMDBPath")));
  if (is("Commit")) return Variant(Commit(nullptr));
  if (is("LastEntityType")) return Variant(LastEntityType());
  return ListCollection::Invoke(member, a);
}

PV_COMPANY_COLLECTION(Entities)

}  // namespace Pavimo60
