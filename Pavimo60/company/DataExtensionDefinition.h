#pragma once
// DataExtensionDefinition: one custom field: its owner ("0" for the fields
// QuickBooks shows, else an application's GUID), its name, its data type and
// the object types that carry it. Added as New, read Clean, Dirty after a
// rename or a change of its object types; a modify is addressed by the name
// last read and sends only the differences of the object types.
#include <cstdint>
#include <memory>
#include <string>

#include <pugixml.hpp>

#include "Pavimo60/company/dataExtAssignedTos.h"
#include "Pavimo60/enums/EnumTypes.h"
#include "Pavimo60/session/pvBase.h"

namespace Pavimo60 {

class pvErrors;
class xmlBldr;

class DataExtensionDefinition : public virtual pvBase {
 public:
  static std::shared_ptr<DataExtensionDefinition> Create();
  DataExtensionDefinition();

  // The definition's state; while it is Clean, its object types' state.
  voEnumObjectState ObjectState() const;
  const std::string& CollectionKey() const { return name_; }
  std::shared_ptr<pvErrors> Errors();
  const std::string& OwnerId() const { return ownerId_; }
  const std::string& Name() const { return name_; }
  const std::string& OriginalName() const { return originalName_; }
  qbEnumDataExtDataType DataType() const { return dataType_; }
  // Only while New (0x800403EA otherwise).
  void SetDataType(qbEnumDataExtDataType t);
  std::shared_ptr<dataExtAssignedTos> AssignedTos();
  std::shared_ptr<dataExtAssignedTos> OriginalAssignedTos() const { return originalAssignedTos_; }
  // A name must be given and hold at most 31 characters; a Clean
  // definition is valid at once.
  bool Validate();

  // pvBase. XMLQueryRs writes the definition's fields as a DataExtDefRet
  // holds them, so a saved file reads back.
  std::int32_t XMLInsert(xmlBldr& b) override;
  std::int32_t XMLModify(xmlBldr& b) override;
  std::int32_t XMLQueryRs(xmlBldr& b) override;
  voEnumListObjectType ObjectType() const override { return voObjectTypeDataExtensionDefinition; }
  platform::Variant FromDom(pugi::xml_node obj) override;

  // Library only.
  void SetObjectState(voEnumObjectState s) { state_ = s; }
  void SetOwnerId(const std::string& v) { ownerId_ = v; }
  // 0x800403F4 for an empty name; a definition that is not New becomes Dirty.
  void SetName(const std::string& text);
  void LoadFromDom(pugi::xml_node node);
  void BuildAddXml(xmlBldr& b);
  void BuildModXml(xmlBldr& b);

 private:
  std::string ownerId_;
  std::string name_;
  std::string originalName_;
  qbEnumDataExtDataType dataType_ = qbEnumDataExtDataType(0);
  std::shared_ptr<dataExtAssignedTos> assignedTos_;
  std::shared_ptr<dataExtAssignedTos> originalAssignedTos_;
  std::shared_ptr<pvErrors> errors_;
  voEnumObjectState state_ = voObjectStateNew;
};

}  // namespace Pavimo60
