/*
 * Holds what list records have in common: identity, times, name, parent and depth, and the rules
 * for working out a full name. Static descriptors point at accessor functions, so schema code can
 * read and write these fields through a plain Record. Reading from XML and writing the add, modify
 * and return bodies are left to that schema code, steered by the record's own Schema(). The public
 * setters clear the stored full name, so that it is put together again from parent and name; the
 * accessors write the members directly and do not.
 */
#include "Pavimo60/namelists/ListObject.h"

#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/modQBObjLib.h"
#include "Pavimo60/session/pvErrors.h"
#include "Pavimo60/session/pvListObjectRef.h"
#include "Pavimo60/session/xmlBldr.h"
#include "platform/runtime/ComponentError.h"

namespace Pavimo60 {

using platform::Variant;
using schema::Kind;
using schema::Setter;

// The shared fields' accessors: the descriptors below point here.
struct ListObjectFields {
  // The cast is unchecked: a Record passed to these accessors must be a ListObject. Declares below
  // is the test for that.
  static const ListObject& L(const Record& r) { return static_cast<const ListObject&>(r); }
  static ListObject& L(Record& r) { return static_cast<ListObject&>(r); }
  static Variant GetListID(const Record& r) { return Variant(L(r).listId_); }
  static void SetListID(Record& r, const Variant& v) { L(r).listId_ = v.ToString(); }
  static Variant GetTimeCreated(const Record& r) { return Variant(L(r).timeCreated_); }
  static void SetTimeCreated(Record& r, const Variant& v) { L(r).timeCreated_ = v.ToDate(); }
  static Variant GetTimeModified(const Record& r) { return Variant(L(r).timeModified_); }
  static void SetTimeModified(Record& r, const Variant& v) { L(r).timeModified_ = v.ToDate(); }
  static Variant GetEditSequence(const Record& r) { return Variant(L(r).editSequence_); }
  static void SetEditSequence(Record& r, const Variant& v) { L(r).editSequence_ = v.ToString(); }
  static Variant GetName(const Record& r) { return Variant(L(r).name_); }
  // Writes the member directly, without the CheckModify and the clearing in ListObject::SetName.
  // Fields can thus be loaded in any order: a Name set after FullName does not wipe it.
  static void SetName(Record& r, const Variant& v) { L(r).name_ = v.ToString(); }
  // Goes through FullNameAsRead, so a type with fullNameBuilt gives the text that was stored, not
  // the one put together.
  static Variant GetFullName(const Record& r) { return Variant(L(r).FullNameAsRead()); }
  static void SetFullName(Record& r, const Variant& v) { L(r).fullName_ = v.ToString(); }
  static Variant GetParent(const Record& r) { return Variant(L(r).parent_->FullName()); }
  static void SetParent(Record& r, const Variant& v) { L(r).parent_->SetFullName(v.ToString()); }
  // The record keeps ownership of the reference; the pointer must not outlive it.
  static pvListObjectRef* RefParent(Record& r) { return L(r).parent_.get(); }
  static Variant GetSublevel(const Record& r) { return Variant(L(r).sublevel_); }
  static void SetSublevel(Record& r, const Variant& v) { L(r).sublevel_ = v.ToInt(); }
  static Variant GetUserData(const Record& r) { return L(r).userData_; }
  static void SetUserData(Record& r, const Variant& v) { L(r).userData_ = v; }
  static bool Declares(const Record& r) { return dynamic_cast<const ListObject*>(&r) != nullptr; }
};

using LF = ListObjectFields;
const schema::Field ListObject::kListID{"ListID", "ListID", Kind::Text, Setter::None, 0,
                                        &LF::GetListID, &LF::SetListID, nullptr, nullptr, nullptr, &LF::Declares};
const schema::Field ListObject::kTimeCreated{"TimeCreated", "TimeCreated", Kind::DateTime,
                                             Setter::None, 0, &LF::GetTimeCreated,
                                             &LF::SetTimeCreated, nullptr, nullptr, nullptr, &LF::Declares};
const schema::Field ListObject::kTimeModified{"TimeModified", "TimeModified", Kind::DateTime,
                                              Setter::None, 0, &LF::GetTimeModified,
                                              &LF::SetTimeModified, nullptr, nullptr, nullptr, &LF::Declares};
const schema::Field ListObject::kEditSequence{"EditSequence", "EditSequence", Kind::Text,
                                              Setter::None, 0, &LF::GetEditSequence,
                                              &LF::SetEditSequence, nullptr, nullptr, nullptr, &LF::Declares};
const schema::Field ListObject::kName{"Name", "Name", Kind::Text, Setter::None, 0, &LF::GetName,
                                      &LF::SetName, nullptr, nullptr, nullptr, &LF::Declares};
const schema::Field ListObject::kFullName{"FullName", "FullName", Kind::Text, Setter::None, 0,
                                          &LF::GetFullName, &LF::SetFullName, nullptr, nullptr, nullptr, &LF::Declares};
// The one descriptor here whose two names differ, and the one with a RefParent function. Its
// getter and setter handle the parent as text, by full name.
const schema::Field ListObject::kParentRef{"Parent", "ParentRef", Kind::Ref, Setter::None, 0,
                                           &LF::GetParent, &LF::SetParent, &LF::RefParent, nullptr, nullptr, &LF::Declares};
const schema::Field ListObject::kSublevel{"Sublevel", "Sublevel", Kind::Int16, Setter::None, 0,
                                          &LF::GetSublevel, &LF::SetSublevel, nullptr, nullptr, nullptr, &LF::Declares};
const schema::Field ListObject::kUserData{"UserData", "UserData", Kind::Value, Setter::None, 0,
                                          &LF::GetUserData, &LF::SetUserData, nullptr, nullptr, nullptr, &LF::Declares};

namespace {
// FullName, Parent and Sublevel are not in this list. The span below only views the array, which
// therefore has static storage.
const schema::Field* const kNamedReadFields[] = {
    &ListObject::kListID, &ListObject::kTimeCreated, &ListObject::kTimeModified,
    &ListObject::kEditSequence, &ListObject::kName, &ListObject::kUserData,
};
}  // namespace
const std::span<const schema::Field* const> ListObject::kNamedRead = kNamedReadFields;

// The parent reference is made for flat lists too, so the accessors and FullName can use parent_
// without a null check.
ListObject::ListObject(const schema::RecordSchema& s)
    : Record(s), parent_(schema::NewRef(s.listType)) {
  parent_->SetIsParentRef(true);
}

std::shared_ptr<pvErrors> ListObject::Errors() {
  // Made on first use, so a record whose errors are never asked for carries none.
  if (!errors_) errors_ = pvErrors::Create();
  return errors_;
}

ListObject::~ListObject() = default;

// The 0 returned here and by the next two methods is fixed and says nothing about success.
std::int32_t ListObject::XMLInsert(xmlBldr& b) {
  BuildAddXml(b);
  return 0;
}
std::int32_t ListObject::XMLQueryRs(xmlBldr& b) {
  BuildRetXml(b);
  return 0;
}
std::int32_t ListObject::XMLModify(xmlBldr& b) {
  BuildModXml(b);
  return 0;
}
Variant ListObject::FromDom(pugi::xml_node obj) {
  LoadFromDom(obj);
  return {};
}

// A flat list gives an empty text even though parent_ exists.
std::string ListObject::Parent() const {
  return Schema().hierarchical ? parent_->FullName() : std::string();
}

std::shared_ptr<pvListObjectRefs> ListObject::Children() {
  // Callers must expect null for a flat list. For a hierarchical one the collection is created
  // empty on the first call.
  if (!Schema().hierarchical) return nullptr;
  if (!children_) children_ = pvListObjectRefs::Create();
  return children_;
}

std::string ListObject::FullName() const {
  if (!Schema().hierarchical) return name_;
  // A stored full name wins unless the type has fullNameBuilt, which puts it together every time.
  // With parent "Jobs" and name "Roof" the result is "Jobs:Roof"; without a parent it is "Roof".
  if (!fullName_.empty() && !Schema().fullNameBuilt) return fullName_;
  const std::string& parent = parent_->FullName();
  return parent.empty() ? name_ : parent + ":" + name_;
}

std::string ListObject::FullNameAsRead() const {
  // With fullNameBuilt this may be empty, as after SetName, while FullName() still gives a name.
  return Schema().fullNameBuilt ? fullName_ : FullName();
}

bool ListObject::Validate() { return schema::ValidateRecord(*this); }

void ListObject::SetName(const std::string& name) {
  // The check comes before the change, so if it raises an error the old name stays. A schema whose
  // nameSetter is None is not checked.
  if (Schema().nameSetter != Setter::None) CheckModify(Schema().nameSetter == Setter::InsertOnly);
  name_ = name;
  // A renamed record's full name follows its new name.
  fullName_.clear();
}

void ListObject::SetParent(const std::string& fullName) {
  parent_->SetFullName(fullName);
  // The stored full name still holds the old parent's path and would otherwise win in FullName().
  fullName_.clear();
}

// Sets parent and depth together. The depth is one more than the number of colons: "A" gives 1,
// "A:B" gives 2, and an empty parent gives 0 for the top level.
void ListObject::PlaceUnder(const std::string& parentFullName) {
  SetParent(parentFullName);
  std::int16_t depth = 0;
  if (!parentFullName.empty()) {
    depth = 1;
    for (char c : parentFullName)
      if (c == ':') ++depth;
  }
  sublevel_ = depth;
}

void ListObject::LoadFromDom(pugi::xml_node node) { schema::ReadRecord(*this, node); }
// The three writers differ only in the schema body they pass on: add, mod or ret. A change to what
// is sent belongs in the schema, not here.
void ListObject::BuildAddXml(xmlBldr& b) const { schema::WriteBody(*this, Schema().add, b); }
void ListObject::BuildModXml(xmlBldr& b) const { schema::WriteBody(*this, Schema().mod, b); }
void ListObject::BuildRetXml(xmlBldr& b) const { schema::WriteBody(*this, Schema().ret, b); }

}  // namespace Pavimo60
