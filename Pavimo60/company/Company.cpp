#include "Pavimo60/company/Company.h"

#include <mutex>

#include <optional>
#include <vector>

#include "Pavimo60/company/CollectionMaker.h"
#include "Pavimo60/company/DataExtensionDefinitions.h"
#include "Pavimo60/company/DataExtensions.h"
#include "Pavimo60/dbwriter/modAccess.h"
#include "Pavimo60/enums/LibraryStartup.h"
#include "Pavimo60/enums/PVEnum.h"
#include "Pavimo60/enums/modQBObjLib.h"
#include "Pavimo60/namelists/ListCollection.h"
#include "Pavimo60/records/Address.h"
#include "Pavimo60/records/TxnCollection.h"
#include "Pavimo60/catalogue/RecordTypeCatalogue.h"
#include "Pavimo60/session/Lists.h"
#include "Pavimo60/session/ModConvertDtypes.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/VersionGates.h"
#include "Pavimo60/session/modQBObjLib.h"
#include "Pavimo60/session/pvErrors.h"
#include "Pavimo60/session/pvList.h"
#include "Pavimo60/session/xmlBldr.h"
#include "platform/runtime/ClassFactory.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Text.h"
#include "platform/xml/Xml.h"

namespace Pavimo60 {

using platform::Variant;
using Slot = Company::Slot;

namespace {

using Factory = std::shared_ptr<platform::Object> (*)();

// The factory of each slot (each defined beside its collection's class);
// none for the custom-field definitions, which the Company holds itself.
constexpr Factory kMake[] = {
#define PV_SLOT(property, list, ...) &slots::Make##property,
#define PV_KEPT_SLOT(property, list, ...) nullptr,
#include "Pavimo60/catalogue/RecordTypeRows.inc"
};
static_assert(std::size(kMake) == std::size_t(Slot::Count_));

const CollectionRow& Row(Slot s) { return *RowOf(s); }
Factory MakerOf(Slot s) { return kMake[int(s)]; }

// The collection's master flag, for the collection types of the engine.
void FlagMaster(const std::shared_ptr<platform::Object>& c) {
  if (auto list = std::dynamic_pointer_cast<ListCollection>(c)) list->SetIsMaster(true);
  if (auto txns = std::dynamic_pointer_cast<TxnCollection>(c)) txns->SetIsMaster(true);
}

// The company's values as an owner: "DataExtRet" elements of the company
// record all carry the application's GUID and land in
// CompanyApplicationFields; a value of QuickBooks' own fields (which the
// company query never asks for) is read into a collection that is dropped.
class CompanyValueOwner : public pvDataExtOwner {
 public:
  explicit CompanyValueOwner(std::shared_ptr<DataExtensions> app) : app_(std::move(app)) {}
  std::shared_ptr<pvDataExtensions> CustomFields() override {
    if (!scratch_) {
      scratch_ = DataExtensions::Create();
      scratch_->SetOwnerId("0");
      scratch_->SetOwnerType(voObjectTypeCompany);
    }
    return scratch_;
  }
  std::shared_ptr<pvDataExtensions> ApplicationFieldValues() override { return app_; }

 private:
  std::shared_ptr<DataExtensions> app_;
  std::shared_ptr<DataExtensions> scratch_;
};

// The writer takes its custom-field columns from the session company's
// definitions of QuickBooks' own fields (read once per session).
std::vector<modAccess::CustomFieldDefinition> WriterCustomFields() {
  std::vector<modAccess::CustomFieldDefinition> out;
  auto* s = SessionState::Find();
  if (!s) return out;
  // A session whose company record could not be read cannot say which
  // custom fields its records carry: the write fails rather than leave them out.
  if (!s->Company && s->RequestProcessor && !s->SessionTicket.empty())
    platform::Raise(modAccess::kErrQuickBooksStatus, "Pavimo:ModAccess",
                    "The company record could not be read, so its custom-field definitions are unknown; the table "
                    "was left as it was.");
  if (!s->Company) return out;
  auto fields = s->Company->CustomFields();
  // Without the definitions every record would be written with its custom
  // fields left out while the run reports success: the write fails instead.
  if (fields->Errors()->Count() > 0) {
    auto e = fields->Errors()->Item(std::size_t(1));
    platform::Raise(modAccess::kErrQuickBooksStatus, "Pavimo:ModAccess",
                    "The custom-field definitions could not be read (" + platform::IntToText(e->Number()) + " " +
                        e->Description() + "); the table was left as it was.");
  }
  for (const auto& d : *fields) {
    modAccess::CustomFieldDefinition def;
    def.name = d->Name();
    for (auto c : d->AssignedTos()->Codes())
      def.assignedTo.push_back(IsItemKindObjectType(c) ? std::int32_t(voObjectTypeItem) : c);
    out.push_back(std::move(def));
  }
  return out;
}

std::int32_t MonthFromName(const std::string& text) {
  return modQBObjLib::EnumTable(voeMonth)->Item(Variant(text))->Code();
}

}  // namespace

std::shared_ptr<Company> Company::Create() {
  EnsureLibraryStarted();
  static std::once_flag writerSource;
  std::call_once(writerSource, [] { modAccess::SetCustomFieldSource(&WriterCustomFields); });
  return std::make_shared<Company>();
}

Company::Company()
    : addressForCustomers_(Address::Create()),
      legalAddress_(Address::Create()),
      address_(Address::Create()),
      lists_(Lists::Create()) {
  for (const CollectionRow* row : ListsOrder()) {
    auto& c = collections_[int(row->slot)];
    c = MakerOf(row->slot)();
    lists_->AddObject(std::dynamic_pointer_cast<pvList>(c), std::string(row->ListsKey()));
  }
  for (const auto& row : CollectionRows()) {
    if (!MakerOf(row.slot) || !row.made) continue;
    auto& c = collections_[int(row.slot)];
    if (!c) c = MakerOf(row.slot)();
    if (row.master) FlagMaster(c);
  }
  customFields_ = DataExtensionDefinitions::Create();
  customFields_->SetIsMaster(true);
  customFields_->SetOwnerId("0");
  applicationFields_ = DataExtensionDefinitions::Create();
  applicationFields_->SetIsMaster(true);
  companyApplicationFields_ = DataExtensions::Create();
  companyApplicationFields_->SetOwnerType(voObjectTypeCompany);
}

std::shared_ptr<DataExtensionDefinitions> Company::CustomFields() {
  if (!customFieldsLoaded_) {
    // Asked once, whatever QuickBooks answers: a refusal or an answer that
    // cannot be read stays in its Errors. A query that got no answer at all
    // (the connection broke) raised instead, and leaves the definitions
    // unasked: kept as asked, the next caller would take the empty collection
    // for a company without custom fields, and the writer would fill its
    // tables with the custom-field columns empty while the run went on.
    customFieldsLoaded_ = true;
    try {
      customFields_->GetByOwner("0");
    } catch (...) {
      customFieldsLoaded_ = false;
      throw;
    }
  }
  return customFields_;
}

std::shared_ptr<DataExtensionDefinitions> Company::ApplicationFields() {
  const auto& guid = SessionState::Current().DataExtensionOwnerID;
  if (applicationFieldsLoaded_ || guid.empty()) return applicationFields_;
  applicationFieldsLoaded_ = true;
  applicationFields_->SetOwnerId(guid);
  try {
    applicationFields_->GetByOwner(guid);
  } catch (...) {
    applicationFieldsLoaded_ = false;  // unasked, as for QuickBooks' own fields above
    throw;
  }
  return applicationFields_;
}

std::shared_ptr<DataExtensions> Company::CompanyApplicationFields() {
  companyApplicationFields_->SetOwnerId(SessionState::Current().DataExtensionOwnerID);
  return companyApplicationFields_;
}

std::int32_t Company::SaveApplicationFields() {
  CompanyApplicationFields()->Commit("Company", "");
  return 0;
}

Company::~Company() = default;

std::string Company::FirstMonthFiscalYear() const { return platform::IntToText(firstMonthFiscalYear_); }
std::string Company::FirstMonthIncomeTaxYear() const {
  return platform::IntToText(firstMonthIncomeTaxYear_);
}

std::shared_ptr<Pavimo60::Preferences> Company::Preferences() {
  if (!preferences_) preferences_ = Preferences::Create();
  return preferences_;
}

std::shared_ptr<pvErrors> Company::Errors() {
  if (!errors_) errors_ = pvErrors::Create();
  return errors_;
}

xmlBldr& Company::Builder() {
  if (!builder_) builder_ = xmlBldr::Create();
  return *builder_;
}

std::shared_ptr<platform::Object> Company::Collection(Slot slot) {
  if (slot == Slot::None || slot == Slot::Count_) return nullptr;
  if (slot == Slot::TaxCodes) modQBObjLib::RequireNonUSVersion(true);
  if (slot == Slot::CustomFields) return CustomFields();
  if (slot == Slot::ApplicationFields) return ApplicationFields();
  auto& c = collections_[int(slot)];
  if (!c && MakerOf(slot)) {
    c = MakerOf(slot)();
    if (Row(slot).master) FlagMaster(c);
  }
  return c;
}

std::string_view Company::PropertyName(Slot slot) {
  if (slot == Slot::None || slot == Slot::Count_) return {};
  return Row(slot).property;
}

std::shared_ptr<platform::Object> Company::NewCollection(Slot slot) {
  if (slot == Slot::None || slot == Slot::Count_ || !MakerOf(slot)) return nullptr;
  return MakerOf(slot)();
}

void Company::RegisterCollections(platform::ClassFactory& factory) {
  for (const auto& row : CollectionRows())
    if (Factory make = MakerOf(row.slot)) factory.Register(platform::Concat({"Pavimo60.", row.property}), make);
}

std::shared_ptr<platform::Object> Company::Collection(std::string_view propertyName) {
  for (const auto& row : CollectionRows())
    if (platform::IEquals(row.property, propertyName)) return Collection(row.slot);
  return nullptr;
}

// The getter of each collection the Company makes.
#define PV_SLOT(property, list, ...) \
  std::shared_ptr<Pavimo60::property> Company::property() { return slots::As##property(Collection(Slot::property)); }
#define PV_KEPT_SLOT(property, list, ...)
#include "Pavimo60/catalogue/RecordTypeRows.inc"

// ---------------------------------------------------------------- the record

std::int32_t Company::LoadFromDom(pugi::xml_node companyQueryRs) {
  // Convert everything first: a record that fails part-way must not leave a
  // company that looks read (the sample-company guard reads it).
  struct Staged {
    std::string* field;
    std::string text;
  };
  std::vector<Staged> texts;
  std::vector<std::pair<Pavimo60::Address*, pugi::xml_node>> addresses;
  std::optional<std::int32_t> fiscal, incomeTax;
  std::optional<bool> sample;
  std::vector<pugi::xml_node> values;
  bool sawRecord = false;
  for (auto ret : platform::xml::ChildElements(companyQueryRs)) {
    sawRecord = true;
    for (auto child : platform::xml::ChildElements(ret)) {
      std::string_view n = child.name();
      std::string text = platform::xml::Text(child);
      std::string* field = nullptr;
      if (n == "CompanyName") field = &name_;
      else if (n == "LegalCompanyName") field = &legalName_;
      else if (n == "Phone") field = &phone_;
      else if (n == "Fax") field = &fax_;
      else if (n == "Email") field = &email_;
      else if (n == "CompanyEmailForCustomer") field = &emailForCustomers_;
      else if (n == "CompanyWebSite") field = &webSite_;
      else if (n == "TaxForm") field = &taxForm_;
      else if (n == "CompanyType") field = &companyType_;
      else if (n == "EIN") field = &ein_;
      if (field) {
        texts.push_back({field, std::move(text)});
      } else if (n == "Address") {
        addresses.emplace_back(address_.get(), child);
      } else if (n == "LegalAddress") {
        addresses.emplace_back(legalAddress_.get(), child);
      } else if (n == "CompanyAddressForCustomer") {
        addresses.emplace_back(addressForCustomers_.get(), child);
      } else if (n == "FirstMonthFiscalYear") {
        fiscal = MonthFromName(text);
      } else if (n == "FirstMonthIncomeTaxYear") {
        incomeTax = MonthFromName(text);
      } else if (n == "IsSampleCompany") {
        sample = Variant(text).ToBool();
      } else if (n == "DataExtRet") {
        values.push_back(child);
      } else {
        modQBObjLib::ReportUnknownField("Companies", std::string(msg::kUnknownFieldPrefix) + std::string(n));
      }
    }
  }
  if (!sawRecord) platform::vb::RaiseVb(platform::vb::kObjectVariableNotSet, "Company");
  for (auto& t : texts) *t.field = std::move(t.text);
  for (auto& [address, node] : addresses) address->FromDom(node);
  if (fiscal) firstMonthFiscalYear_ = *fiscal;
  if (incomeTax) firstMonthIncomeTaxYear_ = *incomeTax;
  if (sample) isSampleCompany_ = *sample;
  loaded_ = true;
  if (!values.empty()) {
    CompanyValueOwner owner(CompanyApplicationFields());
    // The record is in; a value the company cannot file (no definition
    // for the company) must not fail the connect that reads it.
    for (auto v : values) {
      try {
        modQBObjLib::ReadDataExtRet(owner, v);
      } catch (const platform::ComponentError& e) {
        modQBObjLib::ReportUnknownField("Companies", e.Description);
      }
    }
  }
  return 0;
}

void Company::Refresh() {
  auto& b = Builder();
  b.NewClear();
  const char* request = RequestOf("Company");
  b.OpenAggregateOnly(request);
  const auto& guid = SessionState::Current().DataExtensionOwnerID;
  if (!guid.empty()) b.CreateElement("OwnerID", guid);
  b.EndAggregate(request);
  auto doc = b.NewSendRequest();
  if (b.ErrNumber() != 0) platform::Raise(b.ErrNumber(), "Company:Refresh", b.ErrMsg());
  LoadFromDom(RequireFirstResponseElement(*doc));
}

// ---------------------------------------------------------------- requests

std::string Company::DefaultAccount(std::string& cache, std::int32_t accountType) {
  if (!cache.empty()) return cache;
  // The first account of the type in QuickBooks' answer.
  std::string type = modQBObjLib::EnumToXMLTag(accountType, voeAccountType);
  auto b = xmlBldr::Create();
  auto doc = b->QuerySingleExecute(RequestOf("Account"), type, "AccountType", 0, voObjectTypeAccount);
  if (b->ErrNumber() != 0) return cache;
  // The type is checked on each record too: an account of another type must
  // never become a transaction's default.
  for (auto ret : platform::xml::Children(FirstResponseElement(*doc), "AccountRet"))
    if (platform::xml::ChildText(ret, "AccountType") == type) {
      cache = platform::xml::ChildText(ret, "FullName");
      break;
    }
  return cache;
}

std::string Company::DefaultARAccount() { return DefaultAccount(defaultAR_, qbAccountsReceivable); }
std::string Company::DefaultAPAccount() { return DefaultAccount(defaultAP_, qbAccountsPayable); }
std::string Company::DefaultBankAccount() { return DefaultAccount(defaultBank_, qbBank); }

platform::OleDate Company::ActivityTime(pugi::xml_node activityRet, std::string_view element) {
  auto n = platform::xml::Child(activityRet, element);
  if (!n) return {};
  return ModConvertDtypes::TextToDate(platform::xml::Text(n));
}

platform::OleDate Company::AskActivityTime(std::string_view element) {
  Errors()->Clear();
  auto& b = Builder();
  b.NewClear();
  b.OpenAggregateOnly("CompanyActivityQueryRq");
  b.EndAggregate("CompanyActivityQueryRq");
  auto doc = b.NewSendRequest();
  if (b.ErrNumber() != 0) {
    Errors()->Add(b.ErrNumber(), "", b.ErrMsg());
    return {};
  }
  return ActivityTime(platform::xml::Child(FirstResponseElement(*doc), "CompanyActivityRet"),
                      element);
}

platform::OleDate Company::LastCondenseTime() { return AskActivityTime("LastCondenseTime"); }
platform::OleDate Company::LastRestoreTime() { return AskActivityTime("LastRestoreTime"); }

std::int32_t Company::SetClearedStatus(qbClearedStatusType ClearedStatus, const std::string& TxnId,
                                       const std::string& TxnLineId) {
  // The status word is checked before anything is written.
  std::string status = modQBObjLib::EnumToXMLTag(ClearedStatus, voeClearedStatus);
  auto& b = Builder();
  b.NewClear();
  b.OpenAggregate("ClearedStatusModRq", "requestID", "1");
  b.OpenAggregateOnly("ClearedStatusMod");
  b.CreateElement("TxnID", TxnId);
  if (!TxnLineId.empty()) b.CreateElement("TxnLineID", TxnLineId);
  b.CreateElement("ClearedStatus", status);
  b.EndAggregate("ClearedStatusMod");
  b.EndAggregate("ClearedStatusModRq");
  b.NewSendRequest();
  Errors()->Clear();
  if (b.ErrNumber() != 0) Errors()->Add(b.ErrNumber(), "", b.ErrMsg());
  return b.ErrNumber();
}

std::int32_t Company::XMLVendorQueryRs(xmlBldr& b, std::int16_t iRequestId) {
  b.OpenAggregate("VendorQueryRs", "requestID", platform::IntToText(iRequestId));
  b.OpenAggregateOnly("VendorRet");
  b.CreateElement("Name", name_);
  b.CreateElement("CompanyName", name_);
  b.OpenAggregateOnly("VendorAddress");
  addressForCustomers_->WriteXml(b, true);
  b.EndAggregate("VendorAddress");
  b.CreateElement("Phone", phone_);
  b.CreateElement("Fax", fax_);
  b.CreateElement("Email", email_);
  b.EndAggregate("VendorRet");
  b.EndAggregate("VendorQueryRs");
  return 0;
}

// ---------------------------------------------------------------- validation

bool Company::ValidateAll() {
  auto errors = Errors();
  errors->Clear();
  bool ok = true;
  for (const CollectionRow* row : ListsOrder()) {
    auto list = std::dynamic_pointer_cast<pvList>(collections_[int(row->slot)]);
    if (!list || list->Validate()) continue;
    ok = false;
    // A collection outside the list-type table is named by its key in Lists,
    // so one such collection cannot stop the others from being checked.
    std::string field(row->ListsKey());
    if (auto* v = modQBObjLib::EnumTable(voeListType)->FindByCode(std::int16_t(list->ListType())))
      field = v->CollectionKey();
    errors->Add(err::kValidateFailed, field, msg::kValidateFailed);
  }
  return ok;
}

}  // namespace Pavimo60
