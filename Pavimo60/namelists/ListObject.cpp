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
  static Variant GetListID(const ListObject& o) { return Variant(o.listId_); }
  static void SetListID(ListObject& o, const Variant& v) { o.listId_ = v.ToString(); }
  static Variant GetTimeCreated(const ListObject& o) { return Variant(o.timeCreated_); }
  static void SetTimeCreated(ListObject& o, const Variant& v) { o.timeCreated_ = v.ToDate(); }
  static Variant GetTimeModified(const ListObject& o) { return Variant(o.timeModified_); }
  static void SetTimeModified(ListObject& o, const Variant& v) { o.timeModified_ = v.ToDate(); }
  static Variant GetEditSequence(const ListObject& o) { return Variant(o.editSequence_); }
  static void SetEditSequence(ListObject& o, const Variant& v) { o.editSequence_ = v.ToString(); }
  static Variant GetName(const ListObject& o) { return Variant(o.name_); }
  static void SetName(ListObject& o, const Variant& v) { o.name_ = v.ToString(); }
  static Variant GetFullName(const ListObject& o) { return Variant(o.FullName()); }
  static void SetFullName(ListObject& o, const Variant& v) { o.fullName_ = v.ToString(); }
  static Variant GetParent(const ListObject& o) { return Variant(o.parent_->FullName()); }
  static void SetParent(ListObject& o, const Variant& v) { o.parent_->SetFullName(v.ToString()); }
  static pvListObjectRef* RefParent(ListObject& o) { return o.parent_.get(); }
  static Variant GetSublevel(const ListObject& o) { return Variant(o.sublevel_); }
  static void SetSublevel(ListObject& o, const Variant& v) { o.sublevel_ = v.ToInt(); }
  static Variant GetUserData(const ListObject& o) { return o.userData_; }
  static void SetUserData(ListObject& o, const Variant& v) { o.userData_ = v; }
};

using F = ListObjectFields;
const schema::Field ListObject::kListID{"ListID", "ListID", Kind::Text, Setter::None, 0,
                                        &F::GetListID, &F::SetListID, nullptr};
const schema::Field ListObject::kTimeCreated{"TimeCreated", "TimeCreated", Kind::DateTime,
                                             Setter::None, 0, &F::GetTimeCreated,
                                             &F::SetTimeCreated, nullptr};
const schema::Field ListObject::kTimeModified{"TimeModified", "TimeModified", Kind::DateTime,
                                              Setter::None, 0, &F::GetTimeModified,
                                              &F::SetTimeModified, nullptr};
const schema::Field ListObject::kEditSequence{"EditSequence", "EditSequence", Kind::Text,
                                              Setter::None, 0, &F::GetEditSequence,
                                              &F::SetEditSequence, nullptr};
const schema::Field ListObject::kName{"Name", "Name", Kind::Text, Setter::None, 0, &F::GetName,
                                      &F::SetName, nullptr};
const schema::Field ListObject::kFullName{"FullName", "FullName", Kind::Text, Setter::None, 0,
                                          &F::GetFullName, &F::SetFullName, nullptr};
const schema::Field ListObject::kParentRef{"Parent", "ParentRef", Kind::Ref, Setter::None, 0,
                                           &F::GetParent, &F::SetParent, &F::RefParent};
const schema::Field ListObject::kSublevel{"Sublevel", "Sublevel", Kind::Int16, Setter::None, 0,
                                          &F::GetSublevel, &F::SetSublevel, nullptr};
const schema::Field ListObject::kUserData{"UserData", "UserData", Kind::Value, Setter::None, 0,
                                          &F::GetUserData, &F::SetUserData, nullptr};

ListObject::ListObject(const schema::RecordSchema& s)
    : schema_(&s),
      parent_(schema::NewRef(s.listType)),
      children_(pvListObjectRefs::Create()),
      errors_(pvErrors::Create()) {
  parent_->SetIsParentRef(true);
}

ListObject::~ListObject() = default;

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

std::string ListObject::Parent() const {
  return schema_->hierarchical ? parent_->FullName() : std::string();
}

std::shared_ptr<pvListObjectRefs> ListObject::Children() {
  return schema_->hierarchical ? children_ : nullptr;
}

std::string ListObject::FullName() const {
  if (!schema_->hierarchical) return name_;
  if (!fullName_.empty()) return fullName_;
  const std::string& parent = parent_->FullName();
  return parent.empty() ? name_ : parent + ":" + name_;
}

bool ListObject::Validate() { return schema::ValidateRecord(*this); }

void ListObject::CheckModify(bool insertOnly) {
  if (state_ == voObjectStateNew) return;
  if (insertOnly)
    platform::Raise(err::kFieldCannotBeModified, schema_->className, msg::kFieldCannotBeModified);
  state_ = voObjectStateDirty;
}

void ListObject::SetName(const std::string& name) {
  if (schema_->nameSetter != Setter::None) CheckModify(schema_->nameSetter == Setter::InsertOnly);
  name_ = name;
  // A renamed record's full name follows its new name.
  fullName_.clear();
}

void ListObject::SetParent(const std::string& fullName) {
  parent_->SetFullName(fullName);
  fullName_.clear();
}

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
void ListObject::BuildAddXml(xmlBldr& b) const { schema::WriteBody(*this, schema_->add, b); }
void ListObject::BuildModXml(xmlBldr& b) const { schema::WriteBody(*this, schema_->mod, b); }
void ListObject::BuildRetXml(xmlBldr& b) const { schema::WriteBody(*this, schema_->ret, b); }

}  // namespace Pavimo60
