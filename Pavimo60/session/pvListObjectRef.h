#pragma once
// List references: one entry of a QuickBooks list named the way qbXML's
// ...Ref aggregates name it, by ListID, FullName or both. Every list, item and
// transaction class holds one pvListObjectRef per entry it points to, and
// every hierarchical list object keeps its children in a pvListObjectRefs.
//
// A reference is resolved only when someone asks, through the collection of
// its list type in the thread's Company.Lists. The module routines below are
// the reference operations of the list, item and transaction classes: the
// validity tests of their Validate, the parent lookup, the reference writer
// and the linking of children after a load.
#include <cstdint>
#include <memory>
#include <string>

#include <pugixml.hpp>

#include "Pavimo60/enums/EnumTypes.h"
#include "platform/runtime/Currency.h"
#include "platform/runtime/KeyedCollection.h"
#include "platform/runtime/Variant.h"

namespace Pavimo60 {

class pvList;
class pvListObject;
class xmlBldr;

class pvListObjectRef : public virtual platform::Object {
 public:
  // Library only: the objects that hold references make them.
  static std::shared_ptr<pvListObjectRef> Create();

  const std::string& ListID() const { return listId_; }
  voEnumListType List() const { return list_; }
  const std::string& FullName() const { return fullName_; }
  // The entry named by FullName, looked up on first use and kept until
  // FullName or ListID changes. None when FullName is empty (ListID alone is
  // not consulted) or when the collection answers none; a none is not kept,
  // so the next call tries again.
  std::shared_ptr<pvListObject> Object();

  // An object is held without keeping it alive (a client's object that
  // points back at its owner must not form a cycle); any other value is copied.
  void SetUserData(const platform::Variant& v);
  platform::Variant UserData() const;

  // Library only.
  // Stores ListID and forgets the resolved entry.
  void SetListID(std::string listId);
  // Stores the list type; the resolved entry stays.
  void SetListType(voEnumListType listType);
  // Stores FullName and forgets the resolved entry. A FullName that names
  // another entry (empty, or different other than in letter case) also
  // empties ListID, so a writer that prefers the ListID never sends the old
  // entry's; callers that set both set FullName first.
  void SetFullName(std::string fullName);
  void SetIsParentRef(bool v) { isParentRef_ = v; }
  bool IsParentRef() const { return isParentRef_; }
  // Reads the direct "ListID" and "FullName" children of a ...Ref element;
  // other children are ignored and absent ones keep their field. An element
  // that renames the reference without a ListID of its own empties ListID.
  platform::Variant FromDom(pugi::xml_node obj);
  // Writes tag holding "ListID" when ListID is known, else "FullName" when
  // that is, else nothing. An empty tag becomes the list type's key followed
  // by "Ref" ("AccountRef"), also left in `tag`.
  void WriteXml(xmlBldr& builder, std::string& tag) const;

  pvListObjectRef() = default;
  pvListObjectRef(const pvListObjectRef&) = delete;
  pvListObjectRef& operator=(const pvListObjectRef&) = delete;

 private:
  std::string listId_;
  voEnumListType list_ = voEnumListType(0);
  std::string fullName_;
  // Not kept alive here: a child's reference to its parent and the parent's
  // references to its children would otherwise hold each other.
  std::weak_ptr<pvListObject> resolved_;
  platform::Variant userData_;
  std::weak_ptr<platform::Object> userObject_;
  bool userIsObject_ = false;
  bool isParentRef_ = false;
};

// An ordered collection of references, 1-based, keyed by each reference's
// FullName at the time it was added (letter case ignored).
class pvListObjectRefs : public virtual platform::Object {
 public:
  using Refs = platform::KeyedCollection<std::shared_ptr<pvListObjectRef>>;

  // Library only: made with the object that holds it.
  static std::shared_ptr<pvListObjectRefs> Create();

  // A new reference filled FullName first, then ListID, then list type. A
  // FullName already held raises 457 and changes nothing.
  std::shared_ptr<pvListObjectRef> Add(const std::string& FullName, voEnumListType ListType,
                                       const std::string& ListID = {});
  // True when Item would succeed; never raises.
  bool ItemExists(const platform::Variant& vntIndexKey) const;
  // A text is a FullName (5 when absent), a number a 1-based position (9).
  std::shared_ptr<pvListObjectRef> Item(const platform::Variant& vntIndexKey) const;
  void Clear() { refs_.Clear(); }
  // The entry the reference at vKey resolves to (modQBObjLib::ResolveListRef);
  // not kept.
  std::shared_ptr<pvListObject> Object(const platform::Variant& vKey) const;
  std::int32_t Count() const { return std::int32_t(refs_.Count()); }
  void Remove(const platform::Variant& vntIndexKey);

  Refs::CIter begin() const { return refs_.begin(); }
  Refs::CIter end() const { return refs_.end(); }

 private:
  Refs refs_;
};

namespace modQBObjLib {

// The collection of a list type in the thread's Company.Lists. A list type
// without a row in the list-type table raises 0x800403EB ("Pavimo:
// TypeCodes", "Unknown Code"); no Company on the thread raises 91; a type the
// Company keeps no collection for raises Lists' unknown-key error.
std::shared_ptr<pvList> ListCollection(voEnumListType listType);
// The collection key of a list type ("Account" for 1), raising as above.
std::string ListTypeKey(voEnumListType listType);

// The entry a reference names, not kept: the member keyed by its FullName,
// else GetByListID when it has a ListID, else GetByFullName, whose find
// fills the reference's ListID.
std::shared_ptr<pvListObject> ResolveListRef(pvListObjectRef& ref);
bool ListRefResolves(pvListObjectRef& ref);
// True at once for an empty reference; otherwise whether it resolves.
bool ListRefIsValid(pvListObjectRef& ref);
// The member under key, else GetByFullName(key).
std::shared_ptr<pvListObject> FindListObject(const std::string& key, voEnumListType listType);
// The parent entry of obj, none at the top of the list. A parent that cannot
// be found adds 0x800403F2 "Invalid parent specified" (field "Parent") to
// obj's Errors.
std::shared_ptr<pvListObject> ResolveParent(pvListObject& obj, voEnumListType listType);
// Writes nothing on a session older than minVersion; else tag holding
// "FullName" when FullName is known or force is set (then perhaps empty),
// else "ListID" when that is known, else nothing.
void WriteListRef(const pvListObjectRef& ref, xmlBldr& builder, const std::string& tag, bool force,
                  platform::Currency minVersion);
// After a load: each member whose parent is in the same list is added to that
// parent's Children (FullName and list type, no ListID). Failures propagate.
void LinkChildren(pvList& list);
// After adding one member: the same link for obj, every failure ignored.
void LinkChild(pvList& list, pvListObject& obj);

}  // namespace modQBObjLib
}  // namespace Pavimo60
