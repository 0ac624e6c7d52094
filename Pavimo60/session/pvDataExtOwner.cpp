/*
 * Holds an owner's custom-field values in two collections, one for public fields and one for the
 * application's own, files values read from a response into them and commits them once the owner
 * is saved. Both accessors create their collection on first use and stamp the owner id and owner
 * type on it at every call, so the commits and the reader go through the accessors, not the
 * members.
 */
#include "Pavimo60/session/pvDataExtOwner.h"

#include "Pavimo60/catalogue/RecordTypeCatalogue.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/modQBObjLib.h"
#include "Pavimo60/session/pvBase.h"
#include "Pavimo60/session/xmlBldr.h"
#include "platform/runtime/ComponentError.h"
#include "platform/xml/Xml.h"

namespace Pavimo60 {

std::int32_t DataExtensionsOwner::OwnerTypeCode() const {
  // A type set by SetDataExtOwnerType wins over the object's own; an owner that has neither
  // reports 0.
  if (ownerType_ != 0) return ownerType_;
  if (auto* base = dynamic_cast<const pvBase*>(this)) return base->ObjectType();
  return 0;
}

std::shared_ptr<pvDataExtensions> DataExtensionsOwner::CustomFields() {
  if (!custom_) custom_ = NewDataExtensionValues();
  custom_->SetOwnerId("0");
  custom_->SetOwnerType(OwnerTypeCode());
  return custom_;
}

std::shared_ptr<pvDataExtensions> DataExtensionsOwner::ApplicationFieldValues() {
  if (!application_) application_ = NewDataExtensionValues();
  application_->SetOwnerId(SessionState::Current().DataExtensionOwnerID);
  application_->SetOwnerType(OwnerTypeCode());
  return application_;
}

std::int32_t DataExtensionsOwner::SaveDataExtensions(const std::string& id) {
  std::int32_t type = OwnerTypeCode();
  if (ObjectTypeHas(type, kSavesAppFieldsOnly)) return ApplicationFieldValues()->Commit(id);
  std::int32_t errors = 0;
  // Collections never touched have nothing to send.
  if (IsListObjectType(type)) {
    if (application_) errors += ApplicationFieldValues()->Commit(id);
    // In a session below 3.0 touched public values stay unsent and add nothing to the error count.
    if (custom_ && SessionState::Current().SessionQBXMLVersionNumber >= QbVersion(3))
      errors += CustomFields()->Commit(id);
  } else {
    if (custom_) errors += CustomFields()->Commit(id);
    errors += SaveLineDataExtensions(id);
    if (application_) errors += ApplicationFieldValues()->Commit(id);
  }
  return errors;
}

namespace modQBObjLib {

void ReadDataExtRet(pvBase& obj, pugi::xml_node dataExtRet) {
  auto* owner = dynamic_cast<pvDataExtOwner*>(&obj);
  if (!owner) platform::vb::RaiseVb(platform::vb::kObjectDoesntSupport);
  ReadDataExtRet(*owner, dataExtRet);
}

void ReadDataExtRet(pvDataExtOwner& ownerRef, pugi::xml_node dataExtRet) {
  auto* owner = &ownerRef;
  std::shared_ptr<pvDataExtensions> target;
  std::string name;
  for (auto child : dataExtRet.children()) {
    if (child.type() != pugi::node_element) continue;
    std::string_view tag = child.name();
    if (tag == "OwnerID") {
      // The chosen collection and the last name read stay in force for the values that follow, so
      // document order decides where a value goes.
      target = platform::xml::Text(child) == "0" ? owner->CustomFields() : owner->ApplicationFieldValues();
    } else if (tag == "DataExtName") {
      name = platform::xml::Text(child);
    } else if (tag == "DataExtType") {
    } else if (tag == "DataExtValue" && target) {
      std::string text = platform::xml::Text(child);
      auto entry = target->Item(platform::Variant(name));
      entry->SetValueAsString(text);
      entry->SetOriginalValue(text);
      // Set last, so the entry ends Clean whatever state storing the value gave it; Commit sends
      // New and Dirty values, so one just read is not sent back.
      entry->SetObjectState(voObjectStateClean);
    } else {
      ReportUnknownField("DataExtRet", std::string(msg::kUnknownFieldPrefix) + std::string(tag));
    }
  }
}

}  // namespace modQBObjLib
}  // namespace Pavimo60
