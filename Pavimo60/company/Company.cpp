#include "Pavimo60/company/Company.h"

#include "Pavimo60/session/Lists.h"
#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/xmlBldr.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Text.h"
#include "platform/xml/Xml.h"

namespace Pavimo60 {

void Preferences::LoadFromDom(pugi::xml_node record) {
  record_.reset();
  if (!record) return;
  record_.append_copy(record);
  auto& s = SessionState::Current();
  if (s.SessionQBXMLVersionNumber > QbVersion(1)) {
    auto n = platform::xml::Descendant(record, "IsPersonalDataAccessAllowed");
    if (n) s.PersonalDataAccessAllowed = platform::IEquals(platform::xml::Text(n), "true");
  }
}

bool Preferences::IsUOMEnabled() {
  auto& s = SessionState::Current();
  if (!s.Company) platform::vb::RaiseVb(platform::vb::kObjectVariableNotSet);
  if (s.CompanyPath != uomCheckedPath_) {
    uomCheckedPath_ = s.CompanyPath;
    auto b = xmlBldr::Create();
    auto doc = b->QueryFullTableExecute("UnitOfMeasureSetQueryRq", 1);
    auto rs = FirstResponseElement(*doc);
    uomEnabled_ = b->ErrNumber() == 0 && platform::xml::Child(rs, "UnitOfMeasureSetRet");
  }
  return uomEnabled_;
}

std::shared_ptr<Company> Company::Create() { return std::make_shared<Company>(); }

Company::Company()
    : preferences_(std::make_shared<Pavimo60::Preferences>()), lists_(Lists::Create()) {}

void Company::LoadFromDom(pugi::xml_node companyQueryRs) {
  auto ret = platform::xml::Child(companyQueryRs, "CompanyRet");
  if (!ret) platform::vb::RaiseVb(platform::vb::kObjectVariableNotSet);
  record_.reset();
  record_.append_copy(ret);
}

std::string Company::CompanyName() const {
  return platform::xml::ChildText(record_.document_element(), "CompanyName");
}

}  // namespace Pavimo60
