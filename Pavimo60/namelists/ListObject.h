#pragma once
// ListObject: one record of a QuickBooks list, for every list type. It holds
// what all lists share (identity, name, place in a hierarchy, errors, state);
// a type adds its own fields through its field list (RecordSchema.h) and
// describes its bodies and rules in its schema, which the engine reads.
//
// States: New (made by a collection's Add, or before a query's record is
// read), Clean (read from QuickBooks), Dirty (a Clean record whose modifiable
// field was changed). Only a collection makes list objects.
#include <cstdint>
#include <memory>
#include <string>

#include <pugixml.hpp>

#include "Pavimo60/records/Record.h"
#include "Pavimo60/records/RecordSchema.h"
#include "Pavimo60/session/pvListObject.h"
#include "platform/runtime/OleDate.h"
#include "platform/runtime/Variant.h"

namespace Pavimo60 {

class pvErrors;
class pvListObjectRef;
class pvListObjectRefs;

class ListObject : public Record, public virtual pvListObject {
 public:
  ~ListObject() override;

  // pvBase
  std::int32_t XMLInsert(xmlBldr& cxmlbldr) override;
  std::int32_t XMLQueryRs(xmlBldr& cxmlbldr) override;
  // A type without a Mod body raises 0x800403EB with its refusal text.
  std::int32_t XMLModify(xmlBldr& cxmlbldr) override;
  voEnumListObjectType ObjectType() const override { return Schema().objectType; }
  platform::Variant FromDom(pugi::xml_node obj) override;

  // pvListObject
  std::string ListID() const override { return listId_; }
  std::string Name() const override { return name_; }
  std::string CollectionKey() const override { return FullName(); }
  // Made on first use: a load makes thousands of records, most of them never
  // asked for errors or jobs.
  std::shared_ptr<pvErrors> Errors() override;
  bool SupportsChildren() const override { return Schema().hierarchical; }
  // The parent's full name; empty in a flat list.
  std::string Parent() const override;
  // None in a flat list.
  std::shared_ptr<pvListObjectRefs> Children() override;
  // Name in a flat list; in a hierarchy the full name QuickBooks gave, else
  // the parent's full name, ":" and Name (always so where the schema builds
  // it).
  std::string FullName() const override;
  // What an echo writes as FullName: the element as read where the schema
  // builds the full name (empty for a record never read), else FullName.
  std::string FullNameAsRead() const;
  std::int16_t Sublevel() const override { return sublevel_; }
  voEnumObjectState ObjectState() const override { return schema::ReportedState(*this, state_); }
  bool Validate() override;

  platform::OleDate TimeCreated() const { return timeCreated_; }
  platform::OleDate TimeModified() const { return timeModified_; }
  const std::string& EditSequence() const { return editSequence_; }
  // An object is held as a reference, any other value as a copy.
  const platform::Variant& UserData() const { return userData_; }
  void SetUserData(const platform::Variant& v) { userData_ = v; }

  // Library only.
  void SetObjectState(voEnumObjectState state) override { state_ = state; }
  // By the schema's rule for the name.
  void SetName(const std::string& name);
  // The parent's full name (hierarchical lists).
  void SetParent(const std::string& fullName);
  void SetSublevel(std::int16_t n) { sublevel_ = n; }
  // A new record's place in a hierarchy: its parent's full name, and its
  // depth (0 at the top, else the number of parts of the parent's name).
  void PlaceUnder(const std::string& parentFullName);
  void SetFullName(const std::string& fullName) { fullName_ = fullName; }
  pvListObjectRef& ParentRef() const { return *parent_; }
  // Reads a Ret element (the record ends Clean).
  void LoadFromDom(pugi::xml_node node);
  void BuildAddXml(xmlBldr& builder) const;
  void BuildModXml(xmlBldr& builder) const;
  void BuildRetXml(xmlBldr& builder) const;

  // The fields every list has, for the schemas' element lists.
  static const schema::Field kListID;
  static const schema::Field kTimeCreated;
  static const schema::Field kTimeModified;
  static const schema::Field kEditSequence;
  static const schema::Field kName;
  static const schema::Field kFullName;
  static const schema::Field kParentRef;
  static const schema::Field kSublevel;
  static const schema::Field kUserData;
  // What a flat list's reader accepts of these: identity, times, name and
  // UserData (its own fields come from its field list).
  static const std::span<const schema::Field* const> kNamedRead;

 protected:
  explicit ListObject(const schema::RecordSchema& schema);

 private:
  std::string listId_;
  platform::OleDate timeCreated_;
  platform::OleDate timeModified_;
  std::string editSequence_;
  std::string name_;
  std::string fullName_;
  std::int16_t sublevel_ = 0;
  platform::Variant userData_;
  std::shared_ptr<pvListObjectRef> parent_;
  std::shared_ptr<pvListObjectRefs> children_;
  std::shared_ptr<pvErrors> errors_;
  voEnumObjectState state_ = voObjectStateNew;

  friend struct ListObjectFields;
};

// The head every list's Ret echo starts with: identity, times as dates, name.
#define PV_LIST_RET_HEAD                                                                \
  {&::Pavimo60::ListObject::kListID},                                                   \
      {.field = &::Pavimo60::ListObject::kTimeCreated, .dateOnly = true},               \
      {.field = &::Pavimo60::ListObject::kTimeModified, .dateOnly = true},              \
      {&::Pavimo60::ListObject::kEditSequence}, {&::Pavimo60::ListObject::kName}

// The name rule every list type's validation starts with.
#define PV_LIST_NAME_REQUIRED                                                            \
  {::Pavimo60::schema::Check::Required, &::Pavimo60::ListObject::kName, 0, ::Pavimo60::err::kNameNull, "Name", \
   ::Pavimo60::msg::kNameNull}

// The head of a hierarchical list's Ret echo (times as dates), with the
// type's active flag.
#define PV_HIERARCHY_RET_HEAD(activeField)                                              \
  PV_LIST_RET_HEAD, {&::Pavimo60::ListObject::kFullName}, {activeField},                \
      {&::Pavimo60::ListObject::kParentRef, ::Pavimo60::schema::When::NotEmpty},        \
      {&::Pavimo60::ListObject::kSublevel}

}  // namespace Pavimo60
