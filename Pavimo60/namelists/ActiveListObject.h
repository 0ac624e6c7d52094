#pragma once
// ActiveListObject: a list entry with an active flag, given once by its
// collection's Add (or read from QuickBooks) and never changed afterwards.
// The simple name lists derive from it; their own fields and schemas sit in
// their own files. Also the hierarchy's shared pieces: the element lists,
// rules and Add of the four tree-shaped simple lists (classes, customer,
// vendor and job types), which differ only in their codes and in how their
// echo spells IsActive.
#include <memory>
#include <span>
#include <string>

#include "Pavimo60/namelists/ListCollection.h"
#include "Pavimo60/namelists/ListObject.h"

namespace Pavimo60 {

#define PV_ACTIVELIST_FIELDS(X) X(IsActive, "IsActive", Bool, None, 0)

class ActiveListObject : public ListObject {
  PV_RECORD_FIELDS(PV_ACTIVELIST_FIELDS)

 public:
  static const schema::Field& kIsActive;
  // Library only: stored without the modify check (the collection's Add gives
  // it while the entry is New).
  void SetIsActive(bool v) { m_IsActive = v; }

 protected:
  explicit ActiveListObject(const schema::RecordSchema& s) : ListObject(s) { m_IsActive = true; }
};

namespace flat {

// The reader's elements and the echo's elements of a flat list with an
// active flag (payment methods, customer messages, currencies, price levels,
// unit-of-measure sets); the Add body of those that send the name and the
// flag alone, and the name rules of those whose names are limited to 31
// characters.
extern const std::span<const schema::Field* const> kRead;
extern const std::span<const schema::Element> kRet;
extern const std::span<const schema::Element> kAdd;
extern const std::span<const schema::Rule> kNameRules;

}  // namespace flat

namespace hierarchy {

// The reader's elements, the Add body, the echo's elements and the rules of a
// tree-shaped simple list.
extern const std::span<const schema::Field* const> kRead;
extern const std::span<const schema::Element> kAdd;
extern const std::span<const schema::Element> kRet;
extern const std::span<const schema::Rule> kRules;

// The parent check of a New entry. The lookup may ask QuickBooks through the
// list's master collection, whose query empties that collection's Errors;
// since a commit validates its members while walking that very collection,
// the entries collected for earlier members are put back, ahead of whatever
// the lookup itself reported.
void CheckParent(Record& record);

// The Add of a tree-shaped list: master only (0x800403FD), the name, active
// flag and parent given while New, filed under its full name (457 when held)
// and linked into its parent's Children when the parent is a member. The
// depth stays 0: only QuickBooks reports it.
std::shared_ptr<ActiveListObject> Add(ListCollection& list, const std::string& Name,
                                      bool IsActive, const std::string& ParentFullName);

}  // namespace hierarchy

// A tree-shaped simple list in one declaration: the entry class `Entry` and
// its collection `Plural` with its Add and its typed `EntryAt`. Their schema
// and profile are one line each of TreeLists.cpp.
#define PV_TREE_LIST(Entry, Plural)                                                         \
  class Entry : public ActiveListObject {                                                   \
   public:                                                                                  \
    static const schema::RecordSchema kSchema;                                              \
    /* Library only: made by its collection. */                                             \
    static std::shared_ptr<Entry> Create();                                                 \
    Entry();                                                                                \
  };                                                                                        \
  class Plural : public ListCollection {                                                    \
   public:                                                                                  \
    static const schema::CollectionProfile kProfile;                                        \
    static std::shared_ptr<Plural> Create();                                                \
    Plural();                                                                               \
    /* Master only (0x800403FD otherwise). A New member filed under its full name (457 */ \
    /* when held) and linked into its parent's Children when the parent is a member.  */ \
    std::shared_ptr<Entry> Add(const std::string& Name = {}, bool IsActive = true,          \
                               const std::string& ParentFullName = {});                     \
    std::shared_ptr<Entry> Entry##At(const platform::Variant& vntIndexKey) const;           \
  };

}  // namespace Pavimo60
