#pragma once
// Customers and jobs: one hierarchy, a job being a customer whose parent is
// another customer (its FullName is the chain of names joined by ":", always
// computed from the parent reference and the name). A new customer is held
// under a pending key until QuickBooks took it, then under its FullName.
// Setters follow the customer's qbXML minimums (names and phones in every
// session; the active flag, references, job data and credit limit from 3.0;
// the price level from 4.0; opening balances only before the first commit).
// The tax-code reference exists only on a non-US session and the currency
// reference only where currencies apply, both decided when the customer is
// made. A Clean customer whose bill-to or ship-to address or card changed
// reports Dirty.
#include <memory>
#include <string>
#include <vector>

#include "Pavimo60/names/CreditCard.h"
#include "Pavimo60/names/NameCollection.h"
#include "Pavimo60/names/NameEntity.h"
#include "platform/runtime/Currency.h"
#include "platform/runtime/Event.h"
#include "platform/runtime/OleDate.h"

namespace Pavimo60 {

class pvListObjectRefs;

// AltContact, CreditLimit, the tax code and its switch and the currency have
// setters of their own rule (below); the Card field is reached through
// CreditCard (a version gate).
#define PV_CUSTOMER_FIELDS(X)                                                     \
  X(CompanyName, "CompanyName", Text, Modify, 0)                                  \
  X(PrintAs, "PrintAs", Text, None, 0)                                            \
  X(Mobile, "Mobile", Text, None, 0)                                              \
  X(Pager, "Pager", Text, None, 0)                                                \
  X(Fax, "Fax", Text, Modify, 0)                                                  \
  X(Contact, "Contact", Text, Modify, 0)                                          \
  X(AltContact, "AltContact", Text, None, 0)                                      \
  X(CustomerType, "CustomerTypeRef", Ref, FromV3, voListCustomerTypes)            \
  X(Terms, "TermsRef", Ref, FromV3, voListTerms)                                  \
  X(SalesRep, "SalesRepRef", Ref, FromV3, voListSalesRep)                         \
  X(SalesTaxCode, "SalesTaxCodeRef", Ref, FromV3, voListSalesTaxCodes)            \
  X(SalesTaxItem, "ItemSalesTaxRef", Ref, FromV3, voListItems)                    \
  X(TaxCode, "TaxCodeRef", Ref, None, voListTaxCodes)                             \
  X(IsUsingCustomerTaxCode, "IsUsingCustomerTaxCode", Bool, None, 0)              \
  X(Balance, "Balance", Currency, None, 0)                                        \
  X(OpeningBalance, "OpenBalance", Currency, InsertOnly, 0)                       \
  X(OpeningBalanceDate, "OpenBalanceDate", Date, InsertOnly, 0)                   \
  X(TotalBalance, "TotalBalance", Currency, None, 0)                              \
  X(ResaleNumber, "ResaleNumber", Text, FromV3, 0)                                \
  X(CreditLimit, "CreditLimit", Currency, None, 0)                                \
  X(PaymentMethod, "PreferredPaymentMethodRef", Ref, FromV3, voListPaymentMethods) \
  X(JobStatus, "JobStatus", Enum, FromV3, voeJobStatus)                           \
  X(JobStartDate, "JobStartDate", Date, FromV3, 0)                                \
  X(JobProjectedEndDate, "JobProjectedEndDate", Date, FromV3, 0)                  \
  X(JobEndDate, "JobEndDate", Date, FromV3, 0)                                    \
  X(JobDescription, "JobDesc", Text, FromV3, 0)                                   \
  X(JobType, "JobTypeRef", Ref, FromV3, voListJobTypes)                           \
  X(Notes, "Notes", Text, Modify, 0)                                              \
  X(IsStatementWithParent, "IsStatementWithParent", Bool, None, 0)                \
  X(DeliveryMethod, "DeliveryMethod", Enum, None, voeDeliveryMethod)              \
  X(PriceLevel, "PriceLevelRef", Ref, FromV4, voListPriceLevels)                  \
  X(CurrencyType, "CurrencyRef", Ref, None, voListCurrencies)                     \
  X(BillTo, "BillAddress", Aggregate, None, Pavimo60::Address)                    \
  X(ShipTo, "ShipAddress", Aggregate, None, Pavimo60::Address)                    \
  X(Card, "CreditCardInfo", Aggregate, None, Pavimo60::CreditCard)

class Customer : public NameEntity {
  PV_RECORD_FIELDS(PV_CUSTOMER_FIELDS)

 public:
  static const schema::RecordSchema kSchema;
  static std::shared_ptr<Customer> Create();
  Customer();
  ~Customer() override;

  // The pending key while New, else FullName.
  std::string CollectionKey() const override;
  // Always the parent's FullName, ":" and Name (Name alone at the top); a
  // FullName QuickBooks sent is not used.
  std::string FullName() const override;
  // The jobs (filled by the collection's load, or for a new job by its Add).
  std::shared_ptr<pvListObjectRefs> Jobs() { return Children(); }

  // A changed text makes a Clean customer Dirty; the same text changes
  // nothing (never raises).
  void SetAltContact(const std::string& v);
  // Switches the limit on (from qbXML 3.0 on a stored customer).
  void SetCreditLimit(platform::Currency v);
  bool CreditLimitEnabled() const { return creditLimitEnabled_; }
  // Off also zeroes the limit.
  void SetCreditLimitEnabled(bool v);
  // 0x80040408 on a US session (both ways); the let needs qbXML 2.0 on a
  // stored customer. Empty when the customer has no tax-code reference.
  std::string CDNTaxCode() const;
  void SetCDNTaxCode(const std::string& fullName);
  // 0x80040408 on a US session; qbXML 3.0 on a stored customer.
  void SetIsUsingCustomerTaxCode(bool v);
  // Stored only where currencies apply now and the customer has the
  // reference; no check, no change of state (CurrencyType() is empty
  // without the reference).
  void SetCurrencyType(const std::string& fullName);
  // The card (qbXML 3.0, else 0x800403ED).
  Pavimo60::CreditCard& CreditCard() const;
  // Whether the optional references were made with the customer.
  bool HasTaxCodeRef() const { return hasTaxCode_; }
  bool HasCurrencyRef() const { return hasCurrency_; }

  // Copies `from` through its getters into the fields, without checks (the
  // source's reported state included; not its identity, times, stored full
  // name, suffix, print-as, mobile, pager, price level, currency, tax-code
  // switch, statement flag, delivery method, credit-limit switch, custom
  // fields or pending key). The card comes last through its lets, so below
  // qbXML 3.0 the copy raises 0x800403ED after everything else.
  void Copy(const Customer& from);
  std::shared_ptr<Customer> Clone() const;

 private:
  static bool ReadSpecial(Record& r, pugi::xml_node child);
  static void CheckParent(Record& r);
  static void AfterRead(Record& r);
  static bool BillToChanged(const Record& r);
  static bool ShipToChanged(const Record& r);
  static bool CardInMod(const Record& r);
  static bool WritesCreditLimit(const Record& r);
  static bool WritesUSTax(const Record& r);
  static bool WritesTaxCode(const Record& r);
  static bool WritesTaxCodeMod(const Record& r);
  static bool NonUSFromV3(const Record& r);
  static bool NonUS(const Record& r);
  static bool WritesDeliveryMethod(const Record& r);
  static bool WritesCurrency(const Record& r);
  static void WriteModCreditLimit(const Record& r, xmlBldr& b);
  static void WriteRetJobStatus(const Record& r, xmlBldr& b);
  static const schema::Element kAdd[];
  static const schema::Element kMod[];
  static const schema::Element kRet[];
  static const schema::Rule kRules[];
  static const schema::Field* const kReadFields[];

  std::string pendingKey_;
  bool creditLimitEnabled_ = false;
  bool readCreditLimit_ = false;
  bool hasTaxCode_ = false;
  bool hasCurrency_ = false;
};

class Customers : public NameCollection {
 public:
  static const schema::CollectionProfile kProfile;
  static std::shared_ptr<Customers> Create();
  Customers();

  std::shared_ptr<Customer> CustomerAt(const platform::Variant& vntIndexKey) const;

  // Master only (0x800403FD). A New customer (and a job, with a Parent)
  // under its pending key, linked under its parent when that is held.
  std::shared_ptr<Customer> Add(
      const std::string& Name = {}, const std::string& Parent = {}, const std::string& CustomerType = {},
      const std::string& Terms = {}, const std::string& SalesRep = {}, const std::string& SalesTaxCode = {},
      const std::string& SalesTaxItem = {}, const std::string& ResaleNumber = {}, platform::Currency CreditLimit = {},
      platform::Currency OpeningBalance = {}, platform::OleDate OpeningBalanceDate = {},
      qbEnumJobStatus JobStatus = qbEnumJobStatus(0), platform::OleDate JobStartDate = {},
      platform::OleDate JobProjectedEndDate = {}, platform::OleDate JobEndDate = {},
      const std::string& JobDescription = {}, const std::string& JobType = {}, const std::string& AccountNumber = {},
      const std::string& AltContact = {}, const std::string& AltPhone = {}, const std::string& CompanyName = {},
      const std::string& Contact = {}, const std::string& Email = {}, const std::string& Fax = {},
      const std::string& FirstName = {}, const std::string& MiddleName = {}, const std::string& LastName = {},
      bool IsActive = true, const std::string& Phone = {}, const std::string& Salutation = {},
      const std::string& BillToLine1 = {}, const std::string& BillToLine2 = {}, const std::string& BillToLine3 = {},
      const std::string& BillToCity = {}, const std::string& BillToState = {},
      const std::string& BillToPostalCode = {}, const std::string& BillToCountry = {},
      const std::string& ShipToLine1 = {}, const std::string& ShipToLine2 = {}, const std::string& ShipToLine3 = {},
      const std::string& ShipToCity = {}, const std::string& ShipToState = {},
      const std::string& ShipToPostalCode = {}, const std::string& ShipToCountry = {},
      const std::string& CurrencyType = {});
  // A working set's own add (0x80040401 on the master): answers Count.
  std::int32_t AddExisting(const std::shared_ptr<ListObject>& oNew);
  // False when another customer holds the new full name (for a job: its
  // parent's FullName, ":" and the new name); a New customer keeps its
  // pending key, any other is renamed, Dirty, and filed under its new name.
  bool Rename(const std::shared_ptr<Customer>& Cust, const std::string& NewName);

  // Raised once by a commit QuickBooks took members of, with those members,
  // after every answer was applied and before an error-mode raise.
  platform::Event<std::shared_ptr<Customers>> CustomersChanged;

  platform::Variant Invoke(std::string_view member, const platform::DispatchArgs& args) override;

 protected:
  void CommitTook(const std::vector<std::shared_ptr<ListObject>>& accepted) override;
};

}  // namespace Pavimo60
