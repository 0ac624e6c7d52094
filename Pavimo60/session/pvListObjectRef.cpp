/*
 * Turns a reference to a list entry, held by full name, ListID or both, into the entry itself,
 * writes references into requests and links parents with their children. Lookups try the members
 * of the company's list collection first and ask QuickBooks only when none matches. They reach
 * that collection through the session's current company, so one must be set. A reference caches
 * the entry its Object call found, and a change of name or ListID drops that cache.
 */
#include "Pavimo60/session/pvListObjectRef.h"

#include <limits>
#include <optional>

#include "Pavimo60/enums/LibraryStartup.h"
#include "Pavimo60/enums/PVEnum.h"
#include "Pavimo60/enums/modQBObjLib.h"
#include "Pavimo60/session/DomainHooks.h"
#include "Pavimo60/session/Lists.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/modQBObjLib.h"
#include "Pavimo60/session/pvErrors.h"
#include "Pavimo60/session/pvList.h"
#include "Pavimo60/session/pvListObject.h"
#include "Pavimo60/session/xmlBldr.h"
#include "platform/runtime/Text.h"
#include "platform/xml/Xml.h"
#include "platform/runtime/ComponentError.h"

namespace Pavimo60 {

using platform::Variant;

// ---------------------------------------------------------------- pvListObjectRef

std::shared_ptr<pvListObjectRef> pvListObjectRef::Create() {
  EnsureLibraryStarted();
  return std::make_shared<pvListObjectRef>();
}

std::shared_ptr<pvListObject> pvListObjectRef::Object() {
  // A reference that holds only a ListID gives null here; ResolveListRef is the routine that goes
  // by the ID.
  if (fullName_.empty()) return nullptr;
  if (auto held = resolved_.lock()) return held;
  auto list = modQBObjLib::ListCollection(list_);
  Variant key(fullName_);
  std::shared_ptr<pvListObject> found =
      list->ItemExists(key) ? list->Item(key) : list->GetByFullName(fullName_);
  // The hold is weak, so the reference does not keep the entry alive; once the entry is gone, or
  // when nothing was found, the next call looks again.
  resolved_ = found;
  return found;
}

void pvListObjectRef::SetUserData(const Variant& v) {
  if (v.IsObject()) {
    userObject_ = v.ToObject();
    userIsObject_ = true;
    userData_ = Variant();
  } else {
    userObject_.reset();
    userIsObject_ = false;
    userData_ = v;
  }
}

Variant pvListObjectRef::UserData() const {
  // The client's object is held weakly too: after its last owner releases it, the Variant returned
  // wraps a null object.
  if (userIsObject_) return Variant(userObject_.lock());
  return userData_;
}

void pvListObjectRef::SetListID(std::string listId) {
  listId_ = std::move(listId);
  resolved_.reset();
}

void pvListObjectRef::SetListType(voEnumListType listType) { list_ = listType; }

void pvListObjectRef::SetFullName(std::string fullName) {
  // QuickBooks compares names without regard to letter case: a change of case
  // still names the same entry, any other change names another one.
  bool renamed = !platform::IEquals(fullName, fullName_);
  fullName_ = std::move(fullName);
  resolved_.reset();
  if (fullName_.empty() || renamed) listId_.clear();
}

Variant pvListObjectRef::FromDom(pugi::xml_node obj) {
  std::optional<std::string> id, name;
  for (auto child : obj.children()) {
    if (child.type() != pugi::node_element) continue;
    std::string_view tag = child.name();
    if (tag == "ListID") id = platform::xml::Text(child);
    else if (tag == "FullName") name = platform::xml::Text(child);
  }
  // Compared before fullName_ is replaced: when "Rent" is held and the element brings only "Fuel",
  // the ID of "Rent" is dropped, while "RENT" would keep it.
  if (name && !id && !platform::IEquals(*name, fullName_)) listId_.clear();
  if (id) listId_ = std::move(*id);
  if (name) fullName_ = std::move(*name);
  if (id || name) resolved_.reset();
  return {};
}

namespace {

void WriteOne(xmlBldr& builder, std::string_view tag, std::string_view element,
              std::string_view value) {
  builder.OpenAggregateOnly(tag);
  builder.CreateElement(element, value);
  builder.EndAggregate(tag);
}

pvListObjectRefs& RequireChildren(pvListObject& parent) {
  auto children = parent.Children();
  if (!children) platform::vb::RaiseVb(platform::vb::kObjectVariableNotSet);
  return *children;
}

}  // namespace

void pvListObjectRef::WriteXml(xmlBldr& builder, std::string& tag) const {
  // The caller gets the default tag back through this argument, even when neither ID nor name is
  // held and nothing is written.
  if (tag.empty()) tag = modQBObjLib::ListTypeKey(list_) + "Ref";
  if (!listId_.empty()) WriteOne(builder, tag, "ListID", listId_);
  else if (!fullName_.empty()) WriteOne(builder, tag, "FullName", fullName_);
}

// ---------------------------------------------------------------- pvListObjectRefs

std::shared_ptr<pvListObjectRefs> pvListObjectRefs::Create() {
  EnsureLibraryStarted();
  return std::make_shared<pvListObjectRefs>();
}

std::shared_ptr<pvListObjectRef> pvListObjectRefs::Add(const std::string& FullName,
                                                       voEnumListType ListType,
                                                       const std::string& ListID) {
  auto ref = pvListObjectRef::Create();
  ref->SetFullName(FullName);
  // Must follow SetFullName, which clears the ListID when the name changes; in the other order the
  // ID passed in would be lost.
  ref->SetListID(ListID);
  ref->SetListType(ListType);
  refs_.Add(ref, FullName);
  return ref;
}

bool pvListObjectRefs::ItemExists(const Variant& vntIndexKey) const {
  try {
    if (vntIndexKey.IsString()) return refs_.Exists(vntIndexKey.ToString());
    auto position = vntIndexKey.ToLong();
    return position >= 1 && position <= Count();
  } catch (const platform::ComponentError&) {
    return false;  // a key that is neither a text nor a number names no entry
  }
}

std::shared_ptr<pvListObjectRef> pvListObjectRefs::Item(const Variant& vntIndexKey) const {
  if (vntIndexKey.IsString()) return refs_.Item(std::string_view(vntIndexKey.ToString()));
  auto position = vntIndexKey.ToLong();
  if (position < 1) platform::vb::RaiseVb(platform::vb::kSubscriptOutOfRange);
  return refs_.Item(std::size_t(position));
}

std::shared_ptr<pvListObject> pvListObjectRefs::Object(const Variant& vKey) const {
  // Resolved through the module routine, not the reference's own Object, so that a ListID can be
  // used when no member has the name.
  return modQBObjLib::ResolveListRef(*Item(vKey));
}

void pvListObjectRefs::Remove(const Variant& vntIndexKey) {
  if (vntIndexKey.IsString()) return refs_.Remove(std::string_view(vntIndexKey.ToString()));
  auto position = vntIndexKey.ToLong();
  if (position < 1) platform::vb::RaiseVb(platform::vb::kSubscriptOutOfRange);
  refs_.Remove(std::size_t(position));
}

// ---------------------------------------------------------------- module routines

namespace modQBObjLib {

std::string ListTypeKey(voEnumListType listType) {
  // The range is checked before narrowing to 16 bits, where 65537 would become 1 and name another
  // type.
  if (listType < std::numeric_limits<std::int16_t>::min() ||
      listType > std::numeric_limits<std::int16_t>::max())
    RaiseObjectError("TypeCodes", msg::kUnknownCode);
  return EnumTable(voeListType)->ItemByCode(std::int16_t(listType))->CollectionKey();
}

std::shared_ptr<pvList> ListCollection(voEnumListType listType) {
  std::string key = ListTypeKey(listType);
  auto company = SessionState::Current().Company;
  if (!company) platform::vb::RaiseVb(platform::vb::kObjectVariableNotSet);
  return CompanyLists(*company)->Item(Variant(key));
}

std::shared_ptr<pvListObject> ResolveListRef(pvListObjectRef& ref) {
  auto list = ListCollection(ref.List());
  Variant key(ref.FullName());
  if (list->ItemExists(key)) return list->Item(key);
  // With a ListID held, its answer is final: a failed ID query does not fall back to the name.
  if (!ref.ListID().empty()) return list->GetByListID(ref.ListID());
  auto found = list->GetByFullName(ref.FullName());
  // Keeping the ID lets a later call that finds no member of that name ask by ListID.
  if (found) ref.SetListID(found->ListID());
  return found;
}

bool ListRefResolves(pvListObjectRef& ref) { return ResolveListRef(ref) != nullptr; }

bool ListRefIsValid(pvListObjectRef& ref) {
  // An empty reference means no entry was chosen, which counts as valid and costs no lookup.
  if (ref.ListID().empty() && ref.FullName().empty()) return true;
  return ListRefResolves(ref);
}

std::shared_ptr<pvListObject> FindListObject(const std::string& key, voEnumListType listType) {
  auto list = ListCollection(listType);
  Variant k(key);
  if (list->ItemExists(k)) return list->Item(k);
  return list->GetByFullName(key);
}

std::shared_ptr<pvListObject> ResolveParent(pvListObject& obj, voEnumListType listType) {
  std::string parent = obj.Parent();
  if (parent.empty()) return nullptr;
  auto found = FindListObject(parent, listType);
  // Null is returned both for a top-level object and for a parent not found; only the second adds
  // an error to the object.
  if (!found) {
    if (auto errors = obj.Errors()) errors->Add(err::kInvalidParent, "Parent", msg::kInvalidParent);
  }
  return found;
}

void WriteListRef(const pvListObjectRef& ref, xmlBldr& builder, const std::string& tag, bool force,
                  platform::Currency minVersion) {
  if (SessionState::Current().SessionQBXMLVersionNumber < minVersion) return;
  // The name goes first here, the reverse of WriteXml; force writes an empty FullName even when a
  // ListID is held.
  if (!ref.FullName().empty() || force) WriteOne(builder, tag, "FullName", ref.FullName());
  else if (!ref.ListID().empty()) WriteOne(builder, tag, "ListID", ref.ListID());
}

// Links go to the direct parent alone: "A:B:C" is added to the children of "A:B", not of "A". A
// second pass while the first links are still there would add the same name again and raise 457.
void LinkChildren(pvList& list) {
  std::int32_t count = list.Count();
  for (std::int32_t i = 1; i <= count; ++i) {
    auto member = list.Item(Variant(i));
    if (!member) continue;
    std::string parent = member->Parent();
    if (parent.empty()) continue;
    Variant key(parent);
    // A parent the list does not hold is skipped, because Item would raise for it and end the
    // whole pass.
    if (!list.ItemExists(key)) continue;
    RequireChildren(*list.Item(key)).Add(member->FullName(), list.ListType());
  }
}

void LinkChild(pvList& list, pvListObject& obj) {
  try {
    std::string parent = obj.Parent();
    if (parent.empty()) return;
    RequireChildren(*list.Item(Variant(parent))).Add(obj.FullName(), list.ListType());
  } catch (const platform::ComponentError&) {
    // a parent the list does not hold has no children to link
  }
}

}  // namespace modQBObjLib
}  // namespace Pavimo60
