#pragma once
// Vendors: the firms and people the company buys from. A new vendor is held
// under a pending key ("Pending" and a number) until QuickBooks took it, then
// under its name. Setters follow the vendor's qbXML minimums (names and
// phones in every session, the active flag, type, terms, notes, credit limit
// and tax number from 3.0, balances only before the first commit).
#include <memory>
#include <string>
#include <vector>

#include "Pavimo60/names/NameCollection.h"
#include "Pavimo60/names/NameEntity.h"
#include "platform/runtime/Currency.h"
#include "platform/runtime/OleDate.h"

namespace Pavimo60 {

class txnLinkedTransactions;
class BillPayment;

#define PV_VENDOR_FIELDS(X)                                                 \
  X(CompanyName, "CompanyName", Text, Modify, 0)                            \
  X(Fax, "Fax", Text, Modify, 0)                                            \
  X(Mobile, "Mobile", Text, None, 0)                                        \
  X(Pager, "Pager", Text, None, 0)                                          \
  X(Contact, "Contact", Text, Modify, 0)                                    \
  X(AltContact, "AltContact", Text, Modify, 0)                              \
  X(NameOnCheck, "NameOnCheck", Text, Modify, 0)                            \
  X(Notes, "Notes", Text, FromV3, 0)                                        \
  X(AppendNotes, "AppendNotes", Text, Modify, 0)                            \
  X(TaxId, "VendorTaxIdent", Text, FromV3, 0)                               \
  X(EligibleFor1099, "IsVendorEligibleFor1099", Bool, Modify, 0)            \
  X(CreditLimit, "CreditLimit", Currency, FromV3, 0)                        \
  X(Balance, "Balance", Currency, InsertOnly, 0)                            \
  X(OpeningBalance, "OpenBalance", Currency, InsertOnly, 0)                 \
  X(OpeningBalanceDate, "OpenBalanceDate", Date, InsertOnly, 0)             \
  X(VendorType, "VendorTypeRef", Ref, FromV3, voListVendorTypes)            \
  X(Terms, "TermsRef", Ref, FromV3, voListTerms)                            \
  X(CurrencyType, "CurrencyRef", Ref, None, voListCurrencies)               \
  X(Address, "VendorAddress", Aggregate, None, Pavimo60::Address)

class Vendor : public NameEntity {
  PV_RECORD_FIELDS(PV_VENDOR_FIELDS)

 public:
  static const schema::RecordSchema kSchema;
  static std::shared_ptr<Vendor> Create();
  Vendor();
  ~Vendor() override;

  // The pending key while New, else FullName.
  std::string CollectionKey() const override;
  // Stored only where currencies apply (a non-US edition, or qbXML 8.0 with
  // multi-currency on); no check, no change of state.
  void SetCurrencyType(const std::string& fullName);

  // The vendor's open bills and credits (qbXML 2.0): a BillToPayQueryRq for
  // this payee (and AP account, when given). A refused query leaves both
  // lists empty and puts QuickBooks' status into Errors; the result is that
  // status, 0 when QuickBooks answered.
  std::int32_t GetBillsAndCredits(const std::string& APAccount = {});
  bool HaveOpenBillsAndCredits() const { return openBills_ != nullptr; }
  // 0x800406AC before GetBillsAndCredits.
  std::shared_ptr<txnLinkedTransactions> OpenBills() const;
  std::shared_ptr<txnLinkedTransactions> OpenCredits() const;

  // A bill payment to this vendor, made on first read (its payee the
  // vendor's name) and the same object until it is posted.
  std::shared_ptr<BillPayment> Payment();
  // Hands the payment to the company's bill payments, sent by their next
  // commit, and forgets it; 0.
  std::int32_t AddPaymentForPosting();

  // Copies the fields QuickBooks keeps of `from` (ids, times, state and key
  // included; not its suffix, mobile, pager, currency, custom fields or
  // open bills) without any check.
  void Copy(const Vendor& from);
  std::shared_ptr<Vendor> Clone() const;

 private:
  static bool HasCreditLimit(const Record& r);
  static bool HasOpeningBalance(const Record& r);
  static bool WritesCurrency(const Record& r);
  static void Check1099(Record& r);
  static void AfterRead(Record& r);
  static const schema::Element kAdd[];
  static const schema::Element kMod[];
  static const schema::Element kRet[];
  static const schema::Rule kRules[];
  static const schema::Field* const kReadFields[];

  std::string pendingKey_;
  std::shared_ptr<xmlBldr> builder_;
  std::shared_ptr<txnLinkedTransactions> openBills_;
  std::shared_ptr<txnLinkedTransactions> openCredits_;
  std::shared_ptr<BillPayment> payment_;
};

class Vendors : public NameCollection {
 public:
  static const schema::CollectionProfile kProfile;
  static std::shared_ptr<Vendors> Create();
  Vendors();

  std::shared_ptr<Vendor> VendorAt(const platform::Variant& vntIndexKey) const;

  // Master only (0x800403FD). A New vendor under its pending key.
  std::shared_ptr<Vendor> Add(const std::string& Name, const std::string& CompanyName = {},
                              const std::string& VendorType = {}, const std::string& NameOnCheck = {},
                              const std::string& Terms = {}, platform::Currency CreditLimit = {},
                              const std::string& TaxId = {}, platform::Currency OpeningBalance = {},
                              platform::OleDate OpeningBalanceDate = {}, const std::string& AccountNumber = {},
                              const std::string& AltContact = {}, const std::string& AltPhone = {},
                              const std::string& Contact = {}, const std::string& Email = {},
                              const std::string& Fax = {}, const std::string& FirstName = {},
                              const std::string& MiddleName = {}, const std::string& LastName = {},
                              const std::string& Phone = {}, const std::string& Salutation = {},
                              const std::string& AddressLine1 = {}, const std::string& AddressLine2 = {},
                              const std::string& AddressLine3 = {}, const std::string& AddressCity = {},
                              const std::string& AddressState = {}, const std::string& AddressPostalCode = {},
                              const std::string& AddressCountry = {}, bool EligibleFor1099 = false,
                              bool IsActive = true, const std::string& CurrencyType = {});
  // A New vendor keeps its pending key; any other is renamed (Dirty) and
  // filed again under its new name at the end. False for no vendor.
  bool Rename(const std::shared_ptr<Vendor>& o, const std::string& NewName);

  // Only a positive operator filters here.
  std::int32_t GetByDateSpan(platform::OleDate FromDate, platform::OleDate ToDate, std::int32_t MaxReturned = 0,
                             std::int32_t BalanceFilter = 0, platform::Currency Balance = {},
                             const std::string& sMDBPath = {});
  // The vendors of several full names or ListIDs (0x800403FB for none).
  platform::Variant GetMultiple(const std::vector<std::string>& FullNames, const std::string& sMDBPath = {});

  platform::Variant Invoke(std::string_view member, const platform::DispatchArgs& args) override;
};

}  // namespace Pavimo60
