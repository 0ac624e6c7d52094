/*
 * Holds the active flag's field and the element lists, rules and Add that simple name lists share.
 * The tables are plain static arrays, published as spans through the header, so list types can
 * point at the same data. In the hierarchy part, Add files a New entry without looking its parent
 * up here; the parent is resolved when the rules run and reach CheckParent. That check reads and
 * rewrites the Errors of the list's master collection, so its steps must keep their order.
 */
#include "Pavimo60/namelists/ActiveListObject.h"

#include <vector>

#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/pvError.h"
#include "Pavimo60/session/pvErrors.h"
#include "Pavimo60/session/pvList.h"
#include "Pavimo60/session/pvListObjectRef.h"

namespace Pavimo60 {

using namespace schema;

// The field table macro builds its entries for whichever class PV_CLASS names, so the define must
// come before it.
#define PV_CLASS ActiveListObject
PV_RECORD_FIELD_TABLE(PV_ACTIVELIST_FIELDS)
#undef PV_CLASS

// Other types' element tables, built as their files load, take its address:
// bound at compile time, it never depends on which file's globals come first.
constinit const Field& ActiveListObject::kIsActive = kFields[F_IsActive];

namespace flat {
namespace {

const Field* const kReadFields[] = {
    &ListObject::kEditSequence, &F(ActiveListObject::F_IsActive), &ListObject::kListID,
    &ListObject::kName,         &ListObject::kTimeCreated,     &ListObject::kTimeModified,
    &ListObject::kUserData,
};

const Element kRetElements[] = {
    PV_LIST_RET_HEAD,
    {&F(ActiveListObject::F_IsActive)},
    {&ListObject::kUserData},
};

const Element kAddElements[] = {
    {&ListObject::kName},
    {&F(ActiveListObject::F_IsActive)},
};

const Rule kNameRuleList[] = {
    {Check::Required, &ListObject::kName, 0, err::kNameNull, "Name", msg::kNameNull},
    {Check::MaxLength, &ListObject::kName, 31, err::kNameTooLong, "Name", msg::kNameTooLong},
};

}  // namespace

// The spans copy nothing; they stay valid because the arrays above live as long as the program.
const std::span<const Field* const> kRead = kReadFields;
const std::span<const Element> kRet = kRetElements;
const std::span<const Element> kAdd = kAddElements;
const std::span<const Rule> kNameRules = kNameRuleList;

}  // namespace flat

namespace hierarchy {
namespace {

const Field* const kReadFields[] = {
    &ListObject::kEditSequence, &ListObject::kFullName,     &F(ActiveListObject::F_IsActive),
    &ListObject::kListID,       &ListObject::kName,         &ListObject::kParentRef,
    &ListObject::kSublevel,     &ListObject::kTimeCreated,  &ListObject::kTimeModified,
    &ListObject::kUserData,
};

// An entry with an empty parent sends no ParentRef at all.
const Element kAddElements[] = {
    {&ListObject::kName},
    {&F(ActiveListObject::F_IsActive)},
    {&ListObject::kParentRef, When::NotEmpty},
};

const Element kRetElements[] = {
    PV_HIERARCHY_RET_HEAD(&F(ActiveListObject::F_IsActive)),
    {&ListObject::kUserData},
};

// The hook rule carries no field, code or message of its own; CheckParent does the reporting.
const Rule kRuleList[] = {
    {Check::Required, &ListObject::kName, 0, err::kNameNull, "Name", msg::kNameNull},
    {Check::MaxLength, &ListObject::kName, 31, err::kNameTooLong, "Name", msg::kNameTooLong},
    {Check::Hook, nullptr, 0, 0, nullptr, nullptr, &CheckParent},
};

}  // namespace

const std::span<const Field* const> kRead = kReadFields;
const std::span<const Element> kAdd = kAddElements;
const std::span<const Element> kRet = kRetElements;
const std::span<const Rule> kRules = kRuleList;

void CheckParent(Record& record) {
  auto& entry = dynamic_cast<ListObject&>(record);
  if (entry.Parent().empty()) return;
  // Taking the list type from the entry's schema lets one function serve all the tree-shaped
  // lists.
  voEnumListType listType = record.Schema().listType;
  auto errors = modQBObjLib::ListCollection(listType)->Errors();
  auto entries = [&] {
    std::vector<std::shared_ptr<pvError>> v;
    for (const auto& e : *errors) v.push_back(e);
    return v;
  };
  // Holding shared pointers keeps these entries alive when the lookup clears the collection.
  auto kept = entries();
  // With A and B kept and a lookup that clears and reports C, added is just C, so the list is
  // rebuilt as A, B, C. Without a clear it is already A, B, C with the same first object, and
  // rebuilding would double A and B.
  auto restore = [&] {
    if (kept.empty()) return;
    auto added = entries();
    // Nothing was cleared: the entries are all still there.
    if (added.size() >= kept.size() && added.front() == kept.front()) return;
    errors->Clear();
    for (const auto& e : kept) errors->Add(e->Number(), e->Field(), e->Description());
    for (const auto& e : added) errors->Add(e->Number(), e->Field(), e->Description());
  };
  try {
    modQBObjLib::ResolveParent(entry, listType);
  } catch (...) {
    // A throwing lookup may already have emptied Errors, so the entries go back before the
    // exception travels on.
    restore();
    throw;
  }
  restore();
}

std::shared_ptr<ActiveListObject> Add(ListCollection& list, const std::string& Name, bool IsActive,
                                      const std::string& ParentFullName) {
  auto entry = std::dynamic_pointer_cast<ActiveListObject>(list.NewMember());
  // Throws before AddNew, so a refused call files nothing.
  list.RequireMaster();
  entry->SetName(Name);
  entry->SetIsActive(IsActive);
  entry->SetParent(ParentFullName);
  entry->SetObjectState(voObjectStateNew);
  // Comes last because filing uses the full name, which needs both name and parent set.
  list.AddNew(entry);
  return entry;
}

}  // namespace hierarchy
}  // namespace Pavimo60
