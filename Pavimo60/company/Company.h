#pragma once
// Company: the root of a QuickBooks session's object model. It holds the
// company record as QuickBooks reports it, the preferences, the master
// collection of every list and transaction type the library models (through
// which clients query, add and commit), and the Lists directory through which
// list references find their targets.
//
// Making a Company sends nothing: the collections are made and the masters
// flagged; preferences, default accounts and the builder come on first use.
// A collection type joins by its row among the catalogue's collections
// (catalogue/RecordTypeRows.inc), which gives its slot, getter and place, and
// by the line beside its class that defines its maker (CollectionMaker.h).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include <pugixml.hpp>

#include "Pavimo60/company/Preferences.h"
#include "Pavimo60/enums/EnumTypes.h"
#include "Pavimo60/catalogue/RecordTypeCatalogue.h"
#include "platform/runtime/OleDate.h"
#include "platform/runtime/Variant.h"

namespace platform {
class ClassFactory;
}

namespace Pavimo60 {

class Address;
class DataExtensionDefinitions;
class DataExtensions;
class Lists;
#define PV_SLOT(property, list, ...) class property;
#define PV_KEPT_SLOT(property, list, ...)
#include "Pavimo60/catalogue/RecordTypeRows.inc"
class pvErrors;
class pvList;
class xmlBldr;

class Company : public virtual platform::Object {
 public:
  // Every collection property, in the order of the interface (the catalogue
  // of record types names each type's slot).
  using Slot = CollectionSlot;

  static std::shared_ptr<Company> Create();
  Company();
  ~Company() override;
  Company(const Company&) = delete;
  Company& operator=(const Company&) = delete;

  voEnumListObjectType ObjectType() const { return voObjectTypeCompany; }

  // The record. Texts are empty and months 0 until it is read.
  const std::string& Name() const { return name_; }
  // The same as Name.
  const std::string& CompanyName() const { return name_; }
  const std::string& LegalName() const { return legalName_; }
  std::shared_ptr<Pavimo60::Address> Address() const { return address_; }
  std::shared_ptr<Pavimo60::Address> LegalAddress() const { return legalAddress_; }
  std::shared_ptr<Pavimo60::Address> AddressForCustomers() const { return addressForCustomers_; }
  const std::string& Phone() const { return phone_; }
  const std::string& Fax() const { return fax_; }
  const std::string& Email() const { return email_; }
  const std::string& EmailForCustomers() const { return emailForCustomers_; }
  const std::string& WebSite() const { return webSite_; }
  // The month number as decimal text ("1" to "12"; "0" before reading).
  std::string FirstMonthFiscalYear() const;
  std::string FirstMonthIncomeTaxYear() const;
  // As QuickBooks sends it.
  const std::string& qbEnumTaxForm() const { return taxForm_; }
  const std::string& CompanyType() const { return companyType_; }
  const std::string& EIN() const { return ein_; }
  bool IsSampleCompany() const { return isSampleCompany_; }
  // True once a company record was read completely.
  bool IsLoaded() const { return loaded_; }

  // Library only: the record is filled by the readers.
  void SetName(std::string v) { name_ = std::move(v); }
  void SetLegalName(std::string v) { legalName_ = std::move(v); }
  void SetPhone(std::string v) { phone_ = std::move(v); }
  void SetFax(std::string v) { fax_ = std::move(v); }
  void SetEmail(std::string v) { email_ = std::move(v); }
  void SetEmailForCustomers(std::string v) { emailForCustomers_ = std::move(v); }
  void SetWebSite(std::string v) { webSite_ = std::move(v); }
  void SetqbEnumTaxForm(std::string v) { taxForm_ = std::move(v); }
  void SetCompanyType(std::string v) { companyType_ = std::move(v); }

  // Made on first use.
  std::shared_ptr<Pavimo60::Preferences> Preferences();
  std::shared_ptr<Pavimo60::Lists> Lists() const { return lists_; }
  std::shared_ptr<pvErrors> Errors();

  // Collections: one getter for each the Company makes (what each is, the
  // catalogue's rows say).
#define PV_SLOT(property, list, ...) std::shared_ptr<Pavimo60::property> property();
#define PV_KEPT_SLOT(property, list, ...)
#include "Pavimo60/catalogue/RecordTypeRows.inc"
  // Any collection by its slot: made first if it is made on first use; none
  // for a type the library does not model yet.
  std::shared_ptr<platform::Object> Collection(Slot slot);
  // By property name ("ShipMethods"), letter case ignored; none when unknown.
  std::shared_ptr<platform::Object> Collection(std::string_view propertyName);
  // The property name of a slot ("ShipMethods"); empty for None.
  static std::string_view PropertyName(Slot slot);
  // A new collection of a slot's kind, of no company and no master; none for
  // None and for a type the library does not model yet.
  static std::shared_ptr<platform::Object> NewCollection(Slot slot);
  // Registers every collection a slot's factory makes under the class name
  // "Pavimo60.<property>".
  static void RegisterCollections(platform::ClassFactory& factory);

  // Full names of the default accounts, asked of QuickBooks until found.
  std::string DefaultARAccount();
  std::string DefaultAPAccount();
  std::string DefaultBankAccount();

  // Validates every collection of Lists; each that fails adds 0x800403F3 with
  // its list's key to Errors. True when all passed.
  bool ValidateAll();
  // Custom-field definitions: QuickBooks' own (owner "0"), read once on
  // first use; the application's (the registered GUID), read once on the
  // first use after a GUID was registered (empty until then).
  std::shared_ptr<DataExtensionDefinitions> CustomFields();
  std::shared_ptr<DataExtensionDefinitions> ApplicationFields();
  // The application's custom-field values of the company itself (owner type
  // 56); its owner is the registered GUID at every read.
  std::shared_ptr<DataExtensions> CompanyApplicationFields();
  // Commits CompanyApplicationFields; 0 whatever the commit found (its
  // errors stay in the collection's Errors).
  std::int32_t SaveApplicationFields();
  std::int32_t Commit() { return SaveApplicationFields(); }
  // Writes the company as a vendor answer into the caller's builder; 0.
  std::int32_t XMLVendorQueryRs(xmlBldr& cxmlbldr, std::int16_t iRequestId);
  // Sends a cleared-status change. 0 when QuickBooks took it, else its status
  // code (also added to Errors with its message).
  std::int32_t SetClearedStatus(qbClearedStatusType ClearedStatus, const std::string& TxnId,
                                const std::string& TxnLineId = {});
  // Asked of QuickBooks at each read; no date (0) when QuickBooks gives none
  // or refuses (the status then goes into Errors).
  platform::OleDate LastCondenseTime();
  platform::OleDate LastRestoreTime();
  // Reads the record again; a status other than 0 raises it (Source
  // "Company:Refresh") and leaves the record as it was.
  void Refresh();

  // Library only. Reads the record from the CompanyRet of a company query's
  // response element. Every value is converted before any is stored, so a
  // record that fails to read (a month name or flag that does not convert, no
  // CompanyRet at all) raises and leaves the record as it was. 0.
  std::int32_t LoadFromDom(pugi::xml_node companyQueryRs);

  // The time of one element of a CompanyActivityRet, by its name; 0 when
  // absent.
  static platform::OleDate ActivityTime(pugi::xml_node activityRet, std::string_view element);

 private:
  xmlBldr& Builder();
  std::string DefaultAccount(std::string& cache, std::int32_t accountType);
  platform::OleDate AskActivityTime(std::string_view element);

  std::string name_, legalName_, phone_, fax_, email_, emailForCustomers_, webSite_;
  std::string taxForm_, companyType_, ein_;
  std::int32_t firstMonthFiscalYear_ = 0;
  std::int32_t firstMonthIncomeTaxYear_ = 0;
  bool isSampleCompany_ = false;
  bool loaded_ = false;
  // Made in this order, never replaced.
  std::shared_ptr<Pavimo60::Address> addressForCustomers_;
  std::shared_ptr<Pavimo60::Address> legalAddress_;
  std::shared_ptr<Pavimo60::Address> address_;

  std::string defaultAR_, defaultAP_, defaultBank_;

  std::shared_ptr<xmlBldr> builder_;
  std::shared_ptr<pvErrors> errors_;
  std::shared_ptr<Pavimo60::Preferences> preferences_;
  std::shared_ptr<Pavimo60::Lists> lists_;
  std::shared_ptr<platform::Object> collections_[int(Slot::Count_)];
  std::shared_ptr<DataExtensionDefinitions> customFields_;
  std::shared_ptr<DataExtensionDefinitions> applicationFields_;
  std::shared_ptr<DataExtensions> companyApplicationFields_;
  bool customFieldsLoaded_ = false;
  bool applicationFieldsLoaded_ = false;
};

}  // namespace Pavimo60
