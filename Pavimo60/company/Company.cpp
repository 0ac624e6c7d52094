#include "Pavimo60/company/Company.h"

#include <mutex>

#include <optional>
#include <vector>

#include "Pavimo60/accounts/Account.h"
#include "Pavimo60/accounts/PayrollItem.h"
#include "Pavimo60/accounts/TaxCode.h"
#include "Pavimo60/accounts/Terms.h"
#include "Pavimo60/adjustments_builds_time_and_charges/AssemblyBuild.h"
#include "Pavimo60/adjustments_builds_time_and_charges/InventoryAdjustment.h"
#include "Pavimo60/adjustments_builds_time_and_charges/StatementCharge.h"
#include "Pavimo60/adjustments_builds_time_and_charges/TimeTracking.h"
#include "Pavimo60/checks/Check.h"
#include "Pavimo60/checks/CreditCardCharge.h"
#include "Pavimo60/company/DataExtensionDefinitions.h"
#include "Pavimo60/company/DataExtensions.h"
#include "Pavimo60/company/Template.h"
#include "Pavimo60/dbwriter/modAccess.h"
#include "Pavimo60/deposits_and_journal_entries/Deposit.h"
#include "Pavimo60/deposits_and_journal_entries/JournalEntry.h"
#include "Pavimo60/deposits_and_journal_entries/UndepositedFund.h"
#include "Pavimo60/enums/LibraryStartup.h"
#include "Pavimo60/enums/PVEnum.h"
#include "Pavimo60/enums/modQBObjLib.h"
#include "Pavimo60/items/Items.h"
#include "Pavimo60/namelists/Class.h"
#include "Pavimo60/namelists/CustomerMessage.h"
#include "Pavimo60/namelists/CustomerType.h"
#include "Pavimo60/namelists/JobType.h"
#include "Pavimo60/namelists/PaymentMethod.h"
#include "Pavimo60/namelists/SalesRep.h"
#include "Pavimo60/namelists/ShipMethod.h"
#include "Pavimo60/namelists/ToDo.h"
#include "Pavimo60/namelists/VendorType.h"
#include "Pavimo60/names/Customer.h"
#include "Pavimo60/names/Employee.h"
#include "Pavimo60/names/Entities.h"
#include "Pavimo60/names/OtherName.h"
#include "Pavimo60/names/Vendor.h"
#include "Pavimo60/orders/Estimate.h"
#include "Pavimo60/orders/SalesOrder.h"
#include "Pavimo60/payments/BillPayment.h"
#include "Pavimo60/payments/ReceivePayment.h"
#include "Pavimo60/payments/SalesTaxPaymentCheck.h"
#include "Pavimo60/pricelevels/CurrencyType.h"
#include "Pavimo60/pricelevels/PriceLevel.h"
#include "Pavimo60/pricelevels/UnitOfMeasureSet.h"
#include "Pavimo60/purchases/Bill.h"
#include "Pavimo60/purchases/ItemReceipt.h"
#include "Pavimo60/purchases/PurchaseOrder.h"
#include "Pavimo60/purchases/VendorCredit.h"
#include "Pavimo60/records/Address.h"
#include "Pavimo60/catalogue/RecordTypeCatalogue.h"
#include "Pavimo60/sales/CreditMemo.h"
#include "Pavimo60/sales/Invoice.h"
#include "Pavimo60/sales/SalesReceipt.h"
#include "Pavimo60/session/Lists.h"
#include "Pavimo60/session/ModConvertDtypes.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/VersionGates.h"
#include "Pavimo60/session/modQBObjLib.h"
#include "Pavimo60/session/pvErrors.h"
#include "Pavimo60/session/pvList.h"
#include "Pavimo60/session/xmlBldr.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Text.h"
#include "platform/xml/Xml.h"

namespace Pavimo60 {

using platform::Variant;
using Slot = Company::Slot;

namespace {

using Factory = std::shared_ptr<platform::Object> (*)();

// One row per collection property. A type the library does not model yet
// has no factory; it joins by getting one.
struct CollectionRow {
  Slot slot;
  const char* property;
  const char* listsKey;  // null: not in Lists
  bool madeAtConstruction;
  bool master;
  Factory make;
};

template <class T>
std::shared_ptr<platform::Object> Make() {
  return T::Create();
}

constexpr CollectionRow kCollections[] = {
    {Slot::SalesOrders, "SalesOrders", nullptr, true, true, &Make<SalesOrders>},
    {Slot::Customers, "Customers", "Customer", true, true, &Make<Customers>},
    {Slot::Accounts, "Accounts", "Account", true, true, &Make<Accounts>},
    {Slot::Classes, "Classes", "Class", true, true, &Make<Classes>},
    {Slot::SalesTaxCodes, "SalesTaxCodes", "SalesTaxCode", true, true, &Make<SalesTaxCodes>},
    {Slot::Items, "Items", "Item", true, true, &Make<Items>},
    {Slot::PaymentMethods, "PaymentMethods", "PaymentMethod", true, true, &Make<PaymentMethods>},
    {Slot::CustomerTypes, "CustomerTypes", "CustomerType", true, true, &Make<CustomerTypes>},
    {Slot::JournalEntries, "JournalEntries", nullptr, true, true, &Make<JournalEntries>},
    {Slot::Vendors, "Vendors", "Vendor", true, true, &Make<Vendors>},
    {Slot::OtherNames, "OtherNames", "OtherName", true, true, &Make<OtherNames>},
    {Slot::Bills, "Bills", nullptr, true, true, &Make<Bills>},
    {Slot::Terms, "Terms", "Terms", true, true, &Make<Terms>},
    {Slot::Employees, "Employees", "Employee", true, true, &Make<Employees>},
    {Slot::Checks, "Checks", nullptr, true, true, &Make<Checks>},
    {Slot::SalesReps, "SalesReps", "SalesRep", true, true, &Make<SalesReps>},
    {Slot::PurchaseOrders, "PurchaseOrders", nullptr, true, true, &Make<PurchaseOrders>},
    {Slot::CustomerMessages, "CustomerMessages", "CustomerMessage", true, true, &Make<CustomerMessages>},
    {Slot::ToDoList, "ToDoList", "ToDo", true, true, &Make<ToDoList>},
    {Slot::VendorCredits, "VendorCredits", nullptr, true, true, &Make<VendorCredits>},
    {Slot::CreditCardCharges, "CreditCardCharges", nullptr, true, true, &Make<CreditCardCharges>},
    {Slot::CreditCardCredits, "CreditCardCredits", nullptr, true, true, &Make<CreditCardCredits>},
    {Slot::Invoices, "Invoices", nullptr, true, true, &Make<Invoices>},
    {Slot::TimeTrackings, "TimeTrackings", nullptr, true, true, &Make<TimeTrackings>},
    {Slot::ShipMethods, "ShipMethods", "ShipMethod", true, true, &Make<ShipMethods>},
    {Slot::JobTypes, "JobTypes", "JobType", true, true, &Make<JobTypes>},
    {Slot::VendorTypes, "VendorTypes", "VendorType", true, true, &Make<VendorTypes>},
    {Slot::SalesReceipts, "SalesReceipts", nullptr, true, true, &Make<SalesReceipts>},
    {Slot::CreditMemos, "CreditMemos", nullptr, true, true, &Make<CreditMemos>},
    {Slot::Estimates, "Estimates", nullptr, true, true, &Make<Estimates>},
    {Slot::Entities, "Entities", "Entity", true, true, &Make<Entities>},
    {Slot::PayrollItemWages, "PayrollItemWages", "PayrollItemWage", true, true, &Make<PayrollItemWages>},
    {Slot::ReceivePayments, "ReceivePayments", nullptr, true, true, &Make<ReceivePayments>},
    {Slot::BillPayments, "BillPayments", nullptr, true, true, &Make<BillPayments>},
    {Slot::UndepositedFunds, "UndepositedFunds", nullptr, true, true, &Make<UndepositedFunds>},
    {Slot::Deposits, "Deposits", nullptr, true, true, &Make<Deposits>},
    {Slot::CustomFields, "CustomFields", nullptr, true, true, nullptr},
    {Slot::ApplicationFields, "ApplicationFields", nullptr, true, true, nullptr},
    {Slot::StatementCharges, "StatementCharges", nullptr, true, true, &Make<StatementCharges>},
    {Slot::InventoryAdjustments, "InventoryAdjustments", nullptr, true, true, &Make<InventoryAdjustments>},
    // Made on first use and never a master: it only reads.
    {Slot::SalesTaxPaymentChecks, "SalesTaxPaymentChecks", nullptr, false, false, &Make<SalesTaxPaymentChecks>},
    {Slot::Templates, "Templates", "Template", true, false, &Make<Templates>},
    {Slot::ItemReceipts, "ItemReceipts", nullptr, true, true, &Make<ItemReceipts>},
    {Slot::PayrollItemNonWages, "PayrollItemNonWages", nullptr, false, false, &Make<PayrollItemNonWages>},
    {Slot::TaxCodes, "TaxCodes", "TaxCodes", true, false, &Make<TaxCodes>},
    {Slot::PriceLevels, "PriceLevels", "PriceLevels", true, true, &Make<PriceLevels>},
    {Slot::AssemblyBuilds, "AssemblyBuilds", nullptr, true, true, &Make<AssemblyBuilds>},
    {Slot::UnitOfMeasureSets, "UnitOfMeasureSets", nullptr, false, false, &Make<UnitOfMeasureSets>},
    // Made on first use, and the master then, so currencies can be added.
    {Slot::CurrencyTypes, "CurrencyTypes", nullptr, false, true, &Make<CurrencyTypes>},
};
static_assert(std::size(kCollections) == std::size_t(Slot::Count_));
constexpr bool InSlotOrder() {
  for (std::size_t i = 0; i < std::size(kCollections); ++i)
    if (std::size_t(kCollections[i].slot) != i) return false;
  return true;
}
static_assert(InSlotOrder(), "rows are looked up by their slot");

// The order in which the collections stand in Lists (and ValidateAll walks them).
constexpr Slot kListsOrder[] = {
    Slot::Accounts,   Slot::Customers,        Slot::SalesTaxCodes, Slot::Items,
    Slot::Vendors,    Slot::OtherNames,       Slot::Terms,         Slot::Employees,
    Slot::SalesReps,  Slot::CustomerMessages, Slot::ToDoList,      Slot::Classes,
    Slot::PaymentMethods, Slot::CustomerTypes, Slot::JobTypes,     Slot::VendorTypes,
    Slot::ShipMethods, Slot::Templates,       Slot::Entities,      Slot::PayrollItemWages,
    Slot::TaxCodes,   Slot::PriceLevels,
};

const CollectionRow& Row(Slot s) { return kCollections[int(s)]; }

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
  for (Slot s : kListsOrder) {
    const auto& row = Row(s);
    if (!row.make) continue;
    collections_[int(s)] = row.make();
    lists_->AddObject(std::dynamic_pointer_cast<pvList>(collections_[int(s)]), row.listsKey);
  }
  for (const auto& row : kCollections) {
    if (!row.make || !row.madeAtConstruction) continue;
    auto& c = collections_[int(row.slot)];
    if (!c) c = row.make();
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
  const auto& row = Row(slot);
  auto& c = collections_[int(slot)];
  if (!c && row.make) {
    c = row.make();
    if (row.master) FlagMaster(c);
  }
  return c;
}

std::string_view Company::PropertyName(Slot slot) {
  if (slot == Slot::None || slot == Slot::Count_) return {};
  return Row(slot).property;
}

std::shared_ptr<platform::Object> Company::NewCollection(Slot slot) {
  if (slot == Slot::None || slot == Slot::Count_ || !Row(slot).make) return nullptr;
  return Row(slot).make();
}

std::shared_ptr<platform::Object> Company::Collection(std::string_view propertyName) {
  for (const auto& row : kCollections)
    if (platform::IEquals(row.property, propertyName)) return Collection(row.slot);
  return nullptr;
}

std::shared_ptr<Pavimo60::Templates> Company::Templates() {
  return std::dynamic_pointer_cast<Pavimo60::Templates>(Collection(Slot::Templates));
}

std::shared_ptr<Pavimo60::ShipMethods> Company::ShipMethods() {
  return std::dynamic_pointer_cast<Pavimo60::ShipMethods>(Collection(Slot::ShipMethods));
}

std::shared_ptr<Pavimo60::Classes> Company::Classes() {
  return std::dynamic_pointer_cast<Pavimo60::Classes>(Collection(Slot::Classes));
}
std::shared_ptr<Pavimo60::PaymentMethods> Company::PaymentMethods() {
  return std::dynamic_pointer_cast<Pavimo60::PaymentMethods>(Collection(Slot::PaymentMethods));
}
std::shared_ptr<Pavimo60::CustomerTypes> Company::CustomerTypes() {
  return std::dynamic_pointer_cast<Pavimo60::CustomerTypes>(Collection(Slot::CustomerTypes));
}
std::shared_ptr<Pavimo60::SalesReps> Company::SalesReps() {
  return std::dynamic_pointer_cast<Pavimo60::SalesReps>(Collection(Slot::SalesReps));
}
std::shared_ptr<Pavimo60::CustomerMessages> Company::CustomerMessages() {
  return std::dynamic_pointer_cast<Pavimo60::CustomerMessages>(Collection(Slot::CustomerMessages));
}
std::shared_ptr<Pavimo60::ToDoList> Company::ToDoList() {
  return std::dynamic_pointer_cast<Pavimo60::ToDoList>(Collection(Slot::ToDoList));
}
std::shared_ptr<Pavimo60::JobTypes> Company::JobTypes() {
  return std::dynamic_pointer_cast<Pavimo60::JobTypes>(Collection(Slot::JobTypes));
}
std::shared_ptr<Pavimo60::VendorTypes> Company::VendorTypes() {
  return std::dynamic_pointer_cast<Pavimo60::VendorTypes>(Collection(Slot::VendorTypes));
}

std::shared_ptr<Pavimo60::Accounts> Company::Accounts() {
  return std::dynamic_pointer_cast<Pavimo60::Accounts>(Collection(Slot::Accounts));
}
std::shared_ptr<Pavimo60::Terms> Company::Terms() {
  return std::dynamic_pointer_cast<Pavimo60::Terms>(Collection(Slot::Terms));
}
std::shared_ptr<Pavimo60::SalesTaxCodes> Company::SalesTaxCodes() {
  return std::dynamic_pointer_cast<Pavimo60::SalesTaxCodes>(Collection(Slot::SalesTaxCodes));
}
std::shared_ptr<Pavimo60::TaxCodes> Company::TaxCodes() {
  return std::dynamic_pointer_cast<Pavimo60::TaxCodes>(Collection(Slot::TaxCodes));
}
std::shared_ptr<Pavimo60::PayrollItemWages> Company::PayrollItemWages() {
  return std::dynamic_pointer_cast<Pavimo60::PayrollItemWages>(Collection(Slot::PayrollItemWages));
}
std::shared_ptr<Pavimo60::Customers> Company::Customers() {
  return std::dynamic_pointer_cast<Pavimo60::Customers>(Collection(Slot::Customers));
}
std::shared_ptr<Pavimo60::Entities> Company::Entities() {
  return std::dynamic_pointer_cast<Pavimo60::Entities>(Collection(Slot::Entities));
}
std::shared_ptr<Pavimo60::Invoices> Company::Invoices() {
  return std::dynamic_pointer_cast<Pavimo60::Invoices>(Collection(Slot::Invoices));
}
std::shared_ptr<Pavimo60::SalesReceipts> Company::SalesReceipts() {
  return std::dynamic_pointer_cast<Pavimo60::SalesReceipts>(Collection(Slot::SalesReceipts));
}
std::shared_ptr<Pavimo60::CreditMemos> Company::CreditMemos() {
  return std::dynamic_pointer_cast<Pavimo60::CreditMemos>(Collection(Slot::CreditMemos));
}
std::shared_ptr<Pavimo60::Estimates> Company::Estimates() {
  return std::dynamic_pointer_cast<Pavimo60::Estimates>(Collection(Slot::Estimates));
}
std::shared_ptr<Pavimo60::SalesOrders> Company::SalesOrders() {
  return std::dynamic_pointer_cast<Pavimo60::SalesOrders>(Collection(Slot::SalesOrders));
}
std::shared_ptr<Pavimo60::PurchaseOrders> Company::PurchaseOrders() {
  return std::dynamic_pointer_cast<Pavimo60::PurchaseOrders>(Collection(Slot::PurchaseOrders));
}
std::shared_ptr<Pavimo60::VendorCredits> Company::VendorCredits() {
  return std::dynamic_pointer_cast<Pavimo60::VendorCredits>(Collection(Slot::VendorCredits));
}
std::shared_ptr<Pavimo60::Checks> Company::Checks() {
  return std::dynamic_pointer_cast<Pavimo60::Checks>(Collection(Slot::Checks));
}
std::shared_ptr<Pavimo60::ReceivePayments> Company::ReceivePayments() {
  return std::dynamic_pointer_cast<Pavimo60::ReceivePayments>(Collection(Slot::ReceivePayments));
}
std::shared_ptr<Pavimo60::BillPayments> Company::BillPayments() {
  return std::dynamic_pointer_cast<Pavimo60::BillPayments>(Collection(Slot::BillPayments));
}
std::shared_ptr<Pavimo60::CreditCardCharges> Company::CreditCardCharges() {
  return std::dynamic_pointer_cast<Pavimo60::CreditCardCharges>(Collection(Slot::CreditCardCharges));
}
std::shared_ptr<Pavimo60::CreditCardCredits> Company::CreditCardCredits() {
  return std::dynamic_pointer_cast<Pavimo60::CreditCardCredits>(Collection(Slot::CreditCardCredits));
}
std::shared_ptr<Pavimo60::SalesTaxPaymentChecks> Company::SalesTaxPaymentChecks() {
  return std::dynamic_pointer_cast<Pavimo60::SalesTaxPaymentChecks>(Collection(Slot::SalesTaxPaymentChecks));
}
std::shared_ptr<Pavimo60::Bills> Company::Bills() {
  return std::dynamic_pointer_cast<Pavimo60::Bills>(Collection(Slot::Bills));
}
std::shared_ptr<Pavimo60::ItemReceipts> Company::ItemReceipts() {
  return std::dynamic_pointer_cast<Pavimo60::ItemReceipts>(Collection(Slot::ItemReceipts));
}
std::shared_ptr<Pavimo60::TimeTrackings> Company::TimeTrackings() {
  return std::dynamic_pointer_cast<Pavimo60::TimeTrackings>(Collection(Slot::TimeTrackings));
}
std::shared_ptr<Pavimo60::StatementCharges> Company::StatementCharges() {
  return std::dynamic_pointer_cast<Pavimo60::StatementCharges>(Collection(Slot::StatementCharges));
}
std::shared_ptr<Pavimo60::InventoryAdjustments> Company::InventoryAdjustments() {
  return std::dynamic_pointer_cast<Pavimo60::InventoryAdjustments>(Collection(Slot::InventoryAdjustments));
}
std::shared_ptr<Pavimo60::AssemblyBuilds> Company::AssemblyBuilds() {
  return std::dynamic_pointer_cast<Pavimo60::AssemblyBuilds>(Collection(Slot::AssemblyBuilds));
}
std::shared_ptr<Pavimo60::JournalEntries> Company::JournalEntries() {
  return std::dynamic_pointer_cast<Pavimo60::JournalEntries>(Collection(Slot::JournalEntries));
}
std::shared_ptr<Pavimo60::Deposits> Company::Deposits() {
  return std::dynamic_pointer_cast<Pavimo60::Deposits>(Collection(Slot::Deposits));
}
std::shared_ptr<Pavimo60::UndepositedFunds> Company::UndepositedFunds() {
  return std::dynamic_pointer_cast<Pavimo60::UndepositedFunds>(Collection(Slot::UndepositedFunds));
}
std::shared_ptr<Pavimo60::Vendors> Company::Vendors() {
  return std::dynamic_pointer_cast<Pavimo60::Vendors>(Collection(Slot::Vendors));
}
std::shared_ptr<Pavimo60::Items> Company::Items() {
  return std::dynamic_pointer_cast<Pavimo60::Items>(Collection(Slot::Items));
}
std::shared_ptr<Pavimo60::Employees> Company::Employees() {
  return std::dynamic_pointer_cast<Pavimo60::Employees>(Collection(Slot::Employees));
}
std::shared_ptr<Pavimo60::OtherNames> Company::OtherNames() {
  return std::dynamic_pointer_cast<Pavimo60::OtherNames>(Collection(Slot::OtherNames));
}
std::shared_ptr<Pavimo60::PriceLevels> Company::PriceLevels() {
  return std::dynamic_pointer_cast<Pavimo60::PriceLevels>(Collection(Slot::PriceLevels));
}
std::shared_ptr<Pavimo60::CurrencyTypes> Company::CurrencyTypes() {
  return std::dynamic_pointer_cast<Pavimo60::CurrencyTypes>(Collection(Slot::CurrencyTypes));
}
std::shared_ptr<Pavimo60::UnitOfMeasureSets> Company::UnitOfMeasureSets() {
  return std::dynamic_pointer_cast<Pavimo60::UnitOfMeasureSets>(Collection(Slot::UnitOfMeasureSets));
}
std::shared_ptr<Pavimo60::PayrollItemNonWages> Company::PayrollItemNonWages() {
  return std::dynamic_pointer_cast<Pavimo60::PayrollItemNonWages>(
      Collection(Slot::PayrollItemNonWages));
}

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
  for (Slot s : kListsOrder) {
    auto list = std::dynamic_pointer_cast<pvList>(collections_[int(s)]);
    if (!list || list->Validate()) continue;
    ok = false;
    // A collection outside the list-type table is named by its key in Lists,
    // so one such collection cannot stop the others from being checked.
    std::string field = Row(s).listsKey;
    if (auto* v = modQBObjLib::EnumTable(voeListType)->FindByCode(std::int16_t(list->ListType())))
      field = v->CollectionKey();
    errors->Add(err::kValidateFailed, field, msg::kValidateFailed);
  }
  return ok;
}

}  // namespace Pavimo60
