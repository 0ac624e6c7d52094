#pragma once
// What customers, vendors, employees and other names share: the person's
// fields every one of them has, custom fields, the reader's fields, the
// validation rules of the names and numbers, and the head of the Ret echo. A
// vendor, employee or other name has no hierarchy: its FullName is its Name;
// a customer's follows its parent. Each type is a schema of its own
// (Customer.h, Vendor.h, Employee.h, OtherName.h) that places these pieces
// in its lists.
#include <memory>
#include <span>
#include <string>

#include "Pavimo60/company/DataExtensions.h"
#include "Pavimo60/namelists/ListCollection.h"
#include "Pavimo60/namelists/ListObject.h"
#include "Pavimo60/records/Address.h"

namespace Pavimo60 {

// The person's fields of every name entity. IsActive has no public setter
// here: each type gives it its own rule.
#define PV_NAMEENTITY_FIELDS(X)                  \
  X(IsActive, "IsActive", Bool, None, 0)         \
  X(Salutation, "Salutation", Text, Modify, 0)   \
  X(FirstName, "FirstName", Text, Modify, 0)     \
  X(MiddleName, "MiddleName", Text, Modify, 0)   \
  X(LastName, "LastName", Text, Modify, 0)       \
  X(Suffix, "Suffix", Text, None, 0)             \
  X(Phone, "Phone", Text, Modify, 0)             \
  X(AltPhone, "AltPhone", Text, Modify, 0)       \
  X(Email, "Email", Text, Modify, 0)             \
  X(AccountNumber, "AccountNumber", Text, Modify, 0)

inline constexpr const char* kNameEntityNameTooLong = "Name cannot exceed 41 characters";

class NameEntity : public ListObject, public DataExtensionsOwner {
  PV_RECORD_FIELDS(PV_NAMEENTITY_FIELDS)

 public:
  // The shared fields the readers accept: identity, times, name, UserData
  // and the person's fields above (each type adds its own).
  static const std::span<const schema::Field* const> kRead;

  // By the type's rule: the vendor's and the employee's need qbXML 3.0 on a
  // record QuickBooks holds; the other name's stores the flag unchecked.
  void SetIsActive(bool v);

 protected:
  NameEntity(const schema::RecordSchema& schema, schema::Setter isActiveRule);
  // After a read: the address QuickBooks sent (or did not send) is as read.
  static void AddressRead(Record& r, Address& address);
  // Shared steps of the types' rules and bodies.
  static void CheckLastNameNotFirst(Record& r);
  static bool LastNameDiffers(const Record& r);
  static bool IsUSEdition(const Record&);
  static bool BelowV3(const Record&);
  // Currencies apply to the session now (a non-US edition, or qbXML 8.0
  // with multi-currency on).
  static bool CurrenciesApply();
  // One "Address error" for an address that fails its own checks (the
  // address keeps its own errors).
  static void CheckAddressOnce(Record& r, Address& address, const char* field);

 private:
  schema::Setter isActiveRule_;
};

// The validation rows shared by the three types, in the order they use them.
#define PV_NAME_RULES_NAME                                                                              \
  {::Pavimo60::schema::Check::Required, &::Pavimo60::ListObject::kName, 0, ::Pavimo60::err::kNameNull, \
   "Name", ::Pavimo60::msg::kNameNull},                                                                 \
  {::Pavimo60::schema::Check::MaxLength, &::Pavimo60::ListObject::kName, 41,                            \
   ::Pavimo60::err::kNameTooLong, "Name", ::Pavimo60::kNameEntityNameTooLong}
#define PV_NAME_RULE(Field, Limit, Err, Label, Msg)                                                    \
  {::Pavimo60::schema::Check::MaxLength, &F(::Pavimo60::NameEntity::F_##Field), \
   Limit, ::Pavimo60::err::Err, Label, ::Pavimo60::msg::Msg}
#define PV_NAME_RULES_SALUTATION_TO_MIDDLE                                                             \
  PV_NAME_RULE(Salutation, 15, kSalutationLength, "Salutation", kSalutationLength),                    \
      PV_NAME_RULE(FirstName, 25, kFirstLastNameLength, "First Name", kFirstLastNameLength),           \
      PV_NAME_RULE(MiddleName, 5, kMiddleNameLength, "Middle Name", kMiddleNameLength)
#define PV_NAME_RULE_LASTNAME PV_NAME_RULE(LastName, 25, kFirstLastNameLength, "Last Name", kFirstLastNameLength)
#define PV_NAME_RULES_PHONES                                               \
  PV_NAME_RULE(Phone, 21, kPhoneLength, "Phone", kPhoneLength),            \
      PV_NAME_RULE(AltPhone, 21, kPhoneLength, "Alt Phone", kPhoneLength)
#define PV_NAME_RULE_EMAIL PV_NAME_RULE(Email, 99, kEmailLength, "Email", kEmailLength)
#define PV_NAME_RULE_ACCOUNTNUMBER \
  PV_NAME_RULE(AccountNumber, 99, kCustomerAccountNumberLength, "Account Number", kCustomerAccountNumberLength)

// The head every Ret echo starts with (times as dates).
#define PV_NAME_RET_HEAD \
  PV_LIST_RET_HEAD, {&F(::Pavimo60::NameEntity::F_IsActive)}

}  // namespace Pavimo60
