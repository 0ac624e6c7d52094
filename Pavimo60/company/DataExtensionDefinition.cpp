/*
 * Holds one custom field and turns it into the elements of an add, a modify or a query answer. Its
 * name and object types are kept twice, as they stand now and as last read. LoadFromDom sets both
 * copies alike and BuildModXml sends what differs between them, so a modify depends on an earlier
 * read. ObjectState combines the stored state with that of the object types, and the builders
 * check neither state nor name length, so callers run Validate first.
 */
#include "Pavimo60/company/DataExtensionDefinition.h"

#include "Pavimo60/enums/modQBObjLib.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/modQBObjLib.h"
#include "Pavimo60/session/pvErrors.h"
#include "Pavimo60/session/xmlBldr.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Text.h"
#include "platform/xml/Xml.h"

namespace Pavimo60 {

namespace {
constexpr const char* kClass = "DataExtDef";

std::string TypeWord(std::int32_t code) { return modQBObjLib::EnumToXMLTag(code, voeObjectType); }
}  // namespace

std::shared_ptr<DataExtensionDefinition> DataExtensionDefinition::Create() {
  return std::make_shared<DataExtensionDefinition>();
}

DataExtensionDefinition::DataExtensionDefinition()
    : originalAssignedTos_(dataExtAssignedTos::Create()) {}

std::shared_ptr<pvErrors> DataExtensionDefinition::Errors() {
  if (!errors_) errors_ = pvErrors::Create();
  return errors_;
}

std::shared_ptr<dataExtAssignedTos> DataExtensionDefinition::AssignedTos() {
  if (!assignedTos_) assignedTos_ = dataExtAssignedTos::Create();
  return assignedTos_;
}

voEnumObjectState DataExtensionDefinition::ObjectState() const {
  // A change of object types does not touch state_. Asking the list while state_ is Clean lets
  // such a change alone still lead to a modify request.
  if (state_ == voObjectStateClean && assignedTos_) return assignedTos_->ObjectState();
  return state_;
}

void DataExtensionDefinition::SetDataType(qbEnumDataExtDataType t) {
  if (state_ != voObjectStateNew) platform::Raise(err::kFieldCannotBeModified, kClass, msg::kFieldCannotBeModified);
  dataType_ = t;
}

void DataExtensionDefinition::SetName(const std::string& text) {
  if (text.empty()) platform::Raise(err::kNameNull, "Name", msg::kNameNull);
  // A New definition stays New when renamed, so it is still sent as an add.
  if (state_ != voObjectStateNew) state_ = voObjectStateDirty;
  name_ = text;
}

bool DataExtensionDefinition::Validate() {
  auto e = Errors();
  e->Clear();
  // The stored state is tested here, not ObjectState(), so a change of object types alone passes
  // at once. A rename of a read definition goes on to the name checks, because SetName made it
  // Dirty.
  if (state_ == voObjectStateClean) return true;
  if (name_.empty())
    e->Add(err::kNameNull, "Name", msg::kNameNull);
  else if (platform::Utf8Length(name_) > 31)
    e->Add(err::kNameTooLong, "Name", msg::kNameTooLong);
  return e->Count() == 0;
}

void DataExtensionDefinition::LoadFromDom(pugi::xml_node node) {
  std::vector<std::int32_t> codes;
  // The locals start from the present values, so an element the node lacks keeps its old value.
  // The object types differ: codes starts empty, and a node without AssignToObject clears them.
  std::string owner = ownerId_, name = name_;
  auto type = dataType_;
  bool sawName = false;
  // Converted first, stored after: a word the tables do not hold leaves the
  // definition as it was.
  for (auto child : platform::xml::ChildElements(node)) {
    std::string_view n = child.name();
    std::string text = platform::xml::Text(child);
    if (n == "OwnerID") {
      owner = text;
    } else if (n == "DataExtName") {
      name = text;
      sawName = true;
    } else if (n == "DataExtType") {
      type = qbEnumDataExtDataType(modQBObjLib::TextToEnum(text, voeDataExtDataTypes));
    } else if (n == "AssignToObject") {
      codes.push_back(modQBObjLib::TextToEnum(text, voeObjectType));
    } else {
      modQBObjLib::ReportUnknownField(kClass, std::string(msg::kUnknownFieldPrefix) + std::string(n));
    }
  }
  ownerId_ = owner;
  name_ = name;
  if (sawName) originalName_ = name;
  dataType_ = type;
  AssignedTos()->Assign(codes);
  originalAssignedTos_->Assign(codes);
  state_ = voObjectStateClean;
  // assignedTos_ can be used directly because the AssignedTos() call above has created it.
  assignedTos_->SetObjectState(voObjectStateClean);
  originalAssignedTos_->SetObjectState(voObjectStateClean);
}

platform::Variant DataExtensionDefinition::FromDom(pugi::xml_node obj) {
  LoadFromDom(obj);
  return {};
}

void DataExtensionDefinition::BuildAddXml(xmlBldr& b) {
  // Every word is looked up before anything is written: DataType 0 raises
  // 0x800403EF and leaves the request untouched.
  std::string type = modQBObjLib::EnumToXMLTag(dataType_, voeDataExtDataTypes);
  std::vector<std::string> words;
  for (auto c : AssignedTos()->Codes()) words.push_back(TypeWord(c));
  b.CreateElement("OwnerID", ownerId_);
  b.CreateElement("DataExtName", name_);
  b.CreateElement("DataExtType", type);
  for (const auto& w : words) b.CreateElement("AssignToObject", w);
}

void DataExtensionDefinition::BuildModXml(xmlBldr& b) {
  std::vector<std::string> added, removed;
  const auto& now = AssignedTos()->Codes();
  // With object types A and B last read and B and C held now, C is added, A is removed and B is
  // not mentioned.
  for (auto c : now)
    if (!originalAssignedTos_->Contains(c)) added.push_back(TypeWord(c));
  for (auto c : originalAssignedTos_->Codes())
    if (!AssignedTos()->Contains(c)) removed.push_back(TypeWord(c));
  b.CreateElement("OwnerID", ownerId_);
  // The request must carry the name QuickBooks still knows. Renaming "Color" to "Shade" sends
  // "Color" here and "Shade" as the new name.
  b.CreateElement("DataExtName", originalName_);
  if (name_ != originalName_) b.CreateElement("DataExtNewName", name_);
  for (const auto& w : added) b.CreateElement("AssignToObject", w);
  for (const auto& w : removed) b.CreateElement("RemoveFromObject", w);
}

std::int32_t DataExtensionDefinition::XMLInsert(xmlBldr& b) {
  BuildAddXml(b);
  return 0;
}

std::int32_t DataExtensionDefinition::XMLModify(xmlBldr& b) {
  BuildModXml(b);
  return 0;
}

std::int32_t DataExtensionDefinition::XMLQueryRs(xmlBldr& b) {
  // The definition as QuickBooks returns it; a type not set yet is left out
  // rather than written as a word no reader knows.
  b.CreateElement("OwnerID", ownerId_);
  b.CreateElement("DataExtName", name_);
  if (dataType_ != 0) b.CreateElement("DataExtType", modQBObjLib::EnumToXMLTag(dataType_, voeDataExtDataTypes));
  for (auto c : AssignedTos()->Codes()) b.CreateElement("AssignToObject", TypeWord(c));
  return 0;
}

}  // namespace Pavimo60
