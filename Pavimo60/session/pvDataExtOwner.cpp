#include "Pavimo60/session/pvDataExtOwner.h"

#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/modQBObjLib.h"
#include "Pavimo60/session/pvBase.h"
#include "platform/runtime/ComponentError.h"
#include "platform/xml/Xml.h"

namespace Pavimo60::modQBObjLib {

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
      target = platform::xml::Text(child) == "0" ? owner->CustomFields() : owner->ApplicationFieldValues();
    } else if (tag == "DataExtName") {
      name = platform::xml::Text(child);
    } else if (tag == "DataExtType") {
    } else if (tag == "DataExtValue" && target) {
      std::string text = platform::xml::Text(child);
      auto entry = target->Item(platform::Variant(name));
      entry->SetValueAsString(text);
      entry->SetOriginalValue(text);
      entry->SetObjectState(voObjectStateClean);
    } else {
      ReportUnknownField("DataExtRet", std::string(msg::kUnknownFieldPrefix) + std::string(tag));
    }
  }
}

}  // namespace Pavimo60::modQBObjLib
