#pragma once
// Payroll items. Wage items (hourly, salary, bonus, commission pay, each
// booked to an expense account) are added, never modified or deleted;
// non-wage items (additions, deductions, contributions, taxes, direct
// deposits) are only read.
#include <memory>
#include <string>

#include "Pavimo60/namelists/ListCollection.h"
#include "Pavimo60/namelists/ListObject.h"

namespace Pavimo60 {

#define PV_PAYROLLITEMWAGE_FIELDS(X)                           \
  X(IsActive, "IsActive", Bool, None, 0)                       \
  X(WageType, "WageType", Enum, InsertOnly, voeWageType)       \
  X(ExpenseAccount, "ExpenseAccountRef", Ref, None, voListAccounts)

class PayrollItemWage : public ListObject {
  PV_RECORD_FIELDS(PV_PAYROLLITEMWAGE_FIELDS)

 public:
  static const schema::RecordSchema kSchema;
  static std::shared_ptr<PayrollItemWage> Create();
  PayrollItemWage();

  // Insert-only. The account must be one the company's accounts hold or
  // QuickBooks knows (0x800407E3 otherwise, and the account stays as it was).
  void SetExpenseAccount(const std::string& fullName);
};

class PayrollItemWages : public ListCollection {
 public:
  static const schema::CollectionProfile kProfile;
  static std::shared_ptr<PayrollItemWages> Create();
  PayrollItemWages();

  // A New member; an unknown expense account raises 0x800407E3 and adds
  // nothing, a name already held raises 457. Only the master commits.
  std::shared_ptr<PayrollItemWage> Add(const std::string& Name,
                                       const std::string& ExpenseAccount = {},
                                       qbEnumWageType WageType = qbEnumWageType(0));
  std::shared_ptr<PayrollItemWage> PayrollItemWageAt(const platform::Variant& vntIndexKey) const;
};

#define PV_PAYROLLITEMNONWAGE_FIELDS(X)                               \
  X(IsActive, "IsActive", Bool, None, 0)                              \
  X(NonWageType, "NonWageType", Enum, None, voePayrollItemNonWage)    \
  X(ExpenseAccount, "ExpenseAccountRef", Ref, None, voListAccounts)   \
  X(LiabilityAccount, "LiabilityAccountRef", Ref, None, voListAccounts)

class PayrollItemNonWage : public ListObject {
  PV_RECORD_FIELDS(PV_PAYROLLITEMNONWAGE_FIELDS)

 public:
  static const schema::RecordSchema kSchema;
  static std::shared_ptr<PayrollItemNonWage> Create();
  PayrollItemNonWage();
};

// Query-only (its profile): no Add, Commit sends nothing, Validate is False.
class PayrollItemNonWages : public ListCollection {
 public:
  static const schema::CollectionProfile kProfile;
  static std::shared_ptr<PayrollItemNonWages> Create();
  PayrollItemNonWages();

  std::shared_ptr<PayrollItemNonWage> PayrollItemNonWageAt(const platform::Variant& key) const;
};

}  // namespace Pavimo60
