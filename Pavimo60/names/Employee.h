#pragma once
// Employees, with their payroll data: pay period, class, earnings (a wage
// item with a rate or a percent each) and the sick and vacation accruals.
// The identity number goes out under the edition's element (SSN in the US,
// SIN in Canada, NiNumber in the UK, none in Australia) and only with a new
// employee; reading it needs personal-data access from qbXML 2.0 on.
#include <memory>
#include <string>

#include "Pavimo60/names/NameEntity.h"
#include "Pavimo60/records/RecordLines.h"
#include "platform/runtime/Currency.h"
#include "platform/runtime/OleDate.h"

namespace Pavimo60 {

// An accrual record: hours available, accrued and the maximum, as qbXML
// durations ("PT8H0M0S"), the accrual period and the yearly reset. Written
// only once changed, and changed only through the period while New.
#define PV_EMPACCRUEDTIME_FIELDS(X)                                              \
  X(TimeAvailable, "HoursAvailable", Text, None, 0)                             \
  X(AccrualPeriod, "AccrualPeriod", Enum, None, voePayrollAccrualPeriod)        \
  X(TimeAccrued, "HoursAccrued", Text, None, 0)                                 \
  X(MaximumTime, "MaximumHours", Text, None, 0)                                 \
  X(ResetEachYear, "IsResettingHoursEachNewYear", Bool, None, 0)

class empAccruedTime : public Record {
  PV_RECORD_FIELDS(PV_EMPACCRUEDTIME_FIELDS)

 public:
  static const schema::RecordSchema kSchema;
  empAccruedTime();
  std::shared_ptr<pvErrors> Errors() override;
  voEnumObjectState ObjectState() const override { return state_; }
  void SetObjectState(voEnumObjectState s) override { state_ = s; }
  // Only on a New record (0x800403EA "empAccruedTime" otherwise); the record
  // becomes Dirty, so it is written.
  void SetAccraulPeriod(std::int32_t period);
  // No check, no change of state.
  void SetResetEachYear(bool v) { m_ResetEachYear = v; }

 private:
  static void WriteDuration(const Record& r, xmlBldr& b, const char* element, const std::string& text);
  static const schema::Element kBody[];
  std::shared_ptr<pvErrors> errors_;
  voEnumObjectState state_ = voObjectStateNew;
};

// One earnings line of an employee.
#define PV_EMPEARNINGSTYPE_FIELDS(X)                                       \
  X(WageItem, "PayrollItemWageRef", Ref, None, voListPayrollItemWages)     \
  X(Rate, "Rate", Currency, None, 0)                                       \
  X(RateIsPercent, "RateIsPercent", Bool, None, 0)

class empEarningsType : public LineRecord {
  PV_RECORD_FIELDS(PV_EMPEARNINGSTYPE_FIELDS)

 public:
  static const schema::RecordSchema kSchema;
  empEarningsType();
  // The wage item must resolve to a payroll wage item (0x80040B0E), and can
  // be chosen only on a New line (0x800403EA).
  void SetWageItem(const std::string& fullName);
  // A line QuickBooks holds becomes Dirty.
  void SetRate(platform::Currency v);
  void SetRateIsPercent(bool v);

 private:
  static bool ReadRate(Record& r, pugi::xml_node child);
  static void WriteRate(const Record& r, xmlBldr& b);
  static const schema::Element kBody[];
};

// The earnings list: lines of the employee's record, with the list's own
// state (New, Clean once read, Dirty once a line was added to a list read
// or a line changed).
class empEarningsTypes : public RecordLines {
 public:
  empEarningsTypes(const schema::LinesSpec& spec, std::int32_t ownerType) : RecordLines(spec, ownerType) {}
  voEnumObjectState ObjectState() const;
  void SetObjectState(voEnumObjectState s) { state_ = s; }
  // A new line with its wage item (0x80040B0E for one that does not
  // resolve: nothing is added), rate and percent flag; unkeyed.
  std::shared_ptr<empEarningsType> Add(const std::string& WageItem, platform::Currency Rate = {},
                                       bool RateIsPercent = false);
  // By 1-based position, or by wage item name (the lines read from QuickBooks).
  std::shared_ptr<empEarningsType> Item(const platform::Variant& vntIndexKey) const;
  bool ItemExists(const platform::Variant& vntIndexKey) const;
  // Only a New list loses lines (0x800403EA otherwise).
  void RemoveItem(const platform::Variant& vntIndexKey);
  // Library only: after a read, the first line of each wage item is keyed.
  void KeyRead();

 private:
  voEnumObjectState state_ = voObjectStateNew;
};

#define PV_EMPLOYEE_FIELDS(X)                                                                   \
  X(PrintAs, "PrintAs", Text, Modify, 0)                                                        \
  X(Mobile, "Mobile", Text, RequiresV3, 0)                                                      \
  X(Pager, "Pager", Text, RequiresV3, 0)                                                        \
  X(PagerPIN, "PagerPIN", Text, RequiresV3, 0)                                                  \
  X(Fax, "Fax", Text, RequiresV3, 0)                                                            \
  X(IdentityNumber, "SSN", Text, None, 0)                                                       \
  X(HiredDate, "HiredDate", Date, InsertOnly, 0)                                                \
  X(ReleasedDate, "ReleasedDate", Date, InsertOnly, 0)                                          \
  X(BirthDate, "BirthDate", Date, FromV2, 0)                                                    \
  X(EmployeeType, "EmployeeType", Enum, InsertOnly, voeEmployeeType)                            \
  X(Gender, "Gender", Enum, InsertOnly, voeGenderType)                                          \
  X(Notes, "Notes", Text, None, 0)                                                              \
  X(PayFrequency, "PayPeriod", Enum, FromV2, voePayrollPayFrequency)                            \
  X(Class, "ClassRef", Ref, None, voListClasses)                                                \
  X(UseTimeDataForPaychecks, "IsUsingTimeDataToCreatePaychecks", Bool, FromV2, 0)               \
  X(UseTimeDataToCreatePayChecks, "UseTimeDataToCreatePaychecks", Text, None, 0)                \
  X(EarningsLines, "", Lines, None, kEarningsLines)                                             \
  X(SickTime, "SickHours", Aggregate, None, Pavimo60::empAccruedTime)                           \
  X(VacationTime, "VacationHours", Aggregate, None, Pavimo60::empAccruedTime)                   \
  X(Address, "EmployeeAddress", Aggregate, None, Pavimo60::Address)

class Employee : public NameEntity {
  PV_RECORD_FIELDS(PV_EMPLOYEE_FIELDS)

 public:
  static const schema::RecordSchema kSchema;
  static std::shared_ptr<Employee> Create();
  Employee();

  // Personal data: 0x800403EE from qbXML 2.0 on while the company closes it.
  std::string SSN() const;
  // Only while New; on an employee QuickBooks holds, personal-data access is
  // asked for first, then the change is refused (0x800403EA).
  void SetSSN(const std::string& v);
  // The class must resolve (0x800407DD "Class code does not exist"); an
  // empty name clears it.
  void SetClass(const std::string& fullName);
  // Needs qbXML 3.0; stores only "", "UseTimeData" or "DoNotUseTimeData"
  // (another text still makes a held employee Dirty).
  void SetUseTimeDataToCreatePayChecks(const std::string& v);
  empEarningsTypes& EarningsTypes() const { return static_cast<empEarningsTypes&>(EarningsLines()); }

 private:
  static bool ReadHook(Record& r, pugi::xml_node child);
  static void AfterRead(Record& r);
  static void WriteIdentity(const Record& r, xmlBldr& b);
  static void WriteTimeDataMod(const Record& r, xmlBldr& b);
  static bool WritesName(const Record& r);
  static bool AccrualChanged(const Record& r, const Record& part);
  static bool SickChanged(const Record& r);
  static bool VacationChanged(const Record& r);
  static bool UsPhoneSet(const Record& r, const std::string& v);
  static bool MobileSentInMod(const Record& r);
  static bool PagerSentInMod(const Record& r);
  static bool PagerPINSentInMod(const Record& r);
  static bool NotesSentInMod(const Record& r);
  static void CheckLastName(Record& r);
  static void CheckAddress(Record& r);
  static const schema::Element kAdd[];
  static const schema::Element kMod[];
  static const schema::Element kRet[];
  static const schema::Element kPayrollAdd[];
  static const schema::Element kPayrollMod[];
  static const schema::ElementGroup kPayrollInfoAdd;
  static const schema::ElementGroup kPayrollInfoMod;
  static const schema::Rule kRules[];
  static const schema::LinesSpec kEarningsLines;
};

class Employees : public ListCollection {
 public:
  static const schema::CollectionProfile kProfile;
  static std::shared_ptr<Employees> Create();
  Employees();

  std::shared_ptr<Employee> EmployeeAt(const platform::Variant& vntIndexKey) const;
  // Master only (0x800403FD). A New employee under its name (457 when held).
  std::shared_ptr<Employee> Add(const std::string& Name, bool IsActive = true, const std::string& Salutation = {},
                                const std::string& FirstName = {}, const std::string& MiddleName = {},
                                const std::string& LastName = {}, const std::string& AddressLine1 = {},
                                const std::string& AddressLine2 = {}, const std::string& AddressLine3 = {},
                                const std::string& AddressCity = {}, const std::string& AddressState = {},
                                const std::string& AddressPostalCode = {}, const std::string& AddressCountry = {},
                                const std::string& PrintAs = {}, const std::string& Phone = {},
                                const std::string& AltPhone = {}, const std::string& SSN = {},
                                const std::string& Email = {}, std::int32_t EmployeeType = 0,
                                std::int32_t Gender = 0, platform::OleDate HiredDate = {},
                                platform::OleDate ReleasedDate = {}, const std::string& AccountNumber = {});
};

}  // namespace Pavimo60
