#pragma once
// Payment terms. A standard term is due a number of days after the document
// date; a date-driven term on a day of the month. Both are flat lists whose
// records are added, never modified, and both live in one collection, Terms,
// which queries either kind or both at once.
#include <memory>
#include <string>

#include "Pavimo60/namelists/ListCollection.h"
#include "Pavimo60/namelists/ListObject.h"
#include "Pavimo60/session/pvTerm.h"
#include "platform/runtime/Currency.h"
#include "platform/runtime/OleDate.h"

namespace Pavimo60 {

// The kinds a Terms query asks for.
enum qbEnumTermsType : int { qbTerms = 0, qbStandardTerms = 1, qbDateDrivenTerms = 2 };

// The discount percentage is read through pvTerm::DiscountPercent.
#define PV_STANDARDTERM_FIELDS(X)                        \
  X(IsActive, "IsActive", Bool, None, 0)                 \
  X(DueDays, "StdDueDays", Int16, InsertOnly, 0)         \
  X(DiscountDays, "StdDiscountDays", Int16, InsertOnly, 0) \
  X(DiscountPct, "DiscountPct", Currency, None, 0)

class StandardTerm : public ListObject, public virtual pvTerm {
  PV_RECORD_FIELDS(PV_STANDARDTERM_FIELDS)

 public:
  static const schema::RecordSchema kSchema;
  static std::shared_ptr<StandardTerm> Create();
  StandardTerm();

  // SetDueDays and SetDiscountDays take a number or its text, rounded to a
  // whole day with halves to the even one; a text that is no number raises
  // 13, a value outside 16 bits 6, and the field keeps its value.
  void SetDiscountPercent(const platform::Variant& v);
  void SetIsActive(bool v) { m_IsActive = v; }

  // pvTerm
  bool IsDateDriven() const override { return false; }
  // PostDate plus DueDays calendar days, its time of day kept.
  platform::OleDate CalculateDueDate(platform::OleDate PostDate) const override;
  // None without discount days.
  platform::OleDate CalculateDiscountDate(platform::OleDate PostDate) const override;
  platform::Currency DiscountPercent() const override { return m_DiscountPct; }
};

#define PV_DATEDRIVENTERM_FIELDS(X)                                \
  X(IsActive, "IsActive", Bool, None, 0)                           \
  X(DayOfMonthDue, "DayOfMonthDue", Int16, InsertOnly, 0)          \
  X(DueNextMonthDays, "DueNextMonthDays", Int16, InsertOnly, 0)    \
  X(DiscountDayOfMonth, "DiscountDayOfMonth", Int16, InsertOnly, 0) \
  X(DiscountPct, "DiscountPct", Currency, None, 0)

class DateDrivenTerm : public ListObject, public virtual pvTerm {
  PV_RECORD_FIELDS(PV_DATEDRIVENTERM_FIELDS)

 public:
  static const schema::RecordSchema kSchema;
  static std::shared_ptr<DateDrivenTerm> Create();
  DateDrivenTerm();

  void SetDiscountPercent(const platform::Variant& v);
  void SetIsActive(bool v) { m_IsActive = v; }

  // pvTerm
  bool IsDateDriven() const override { return true; }
  // Day DayOfMonthDue of the post date's month; a month later when fewer
  // than DueNextMonthDays days remain until it (tested twice, so at most two
  // months later). A day past a month's end runs on into the next month.
  platform::OleDate CalculateDueDate(platform::OleDate PostDate) const override;
  // The same date with the next-month test made `tests` times: the terms'
  // own date makes it twice, a purchase document's due date once.
  platform::OleDate DueDateTested(platform::OleDate PostDate, int tests) const;
  // The first day DiscountDayOfMonth on or after the post date: the post
  // date's month, else the next one. A discount never ends before the
  // document it applies to was dated.
  platform::OleDate CalculateDiscountDate(platform::OleDate PostDate) const override;
  platform::Currency DiscountPercent() const override { return m_DiscountPct; }
};

class Terms : public ListCollection {
 public:
  static const schema::CollectionProfile kProfile;
  static std::shared_ptr<Terms> Create();
  Terms();

  // Master only (0x800403FD otherwise); a name already held raises 457.
  std::shared_ptr<StandardTerm> AddStandard(const std::string& Name, bool IsActive = true,
                                            std::int16_t DueDays = 0, std::int16_t DiscountDays = 0,
                                            platform::Currency DiscountPercent = {});
  std::shared_ptr<DateDrivenTerm> AddDateDriven(const std::string& Name,
                                                std::int16_t DayOfMonthDue = 0,
                                                bool IsActive = true,
                                                std::int16_t DiscountDayOfMonth = 0,
                                                platform::Currency DiscountPercent = {},
                                                std::int16_t DueNextMonthDays = 0);
  // The term as its own class; 0x80042710 for anything that is no term.
  static std::shared_ptr<ListObject> CastObject(const std::shared_ptr<platform::Object>& Term);

  // The queries by kind, the list engine's queries aimed at the kind's
  // request and table: both (TermsQueryRq, table "Terms", whose records the
  // database writer sends each to its own table), standard or date-driven.
  // An unknown kind raises 0x800403EB before anything is sent. GetAll and
  // GetActive empty the collection first.
  std::int32_t GetAll(qbEnumTermsType TermsType, std::int32_t MaxReturned = 0,
                      const std::string& sMDBPath = {});
  std::int32_t GetActive(qbEnumTermsType TermsType, std::int32_t MaxReturned = 0,
                         const std::string& sMDBPath = {});
  std::int32_t GetByNameRange(const std::string& FromName, const std::string& ToName,
                              qbEnumTermsType TermsType = qbTerms, std::int32_t MaxReturned = 0,
                              const std::string& sMDBPath = {});
  std::int32_t GetByNameMatch(const std::string& MatchString, qbEnumMatchType MatchType,
                              qbEnumTermsType TermsType = qbTerms, std::int32_t MaxReturned = 0,
                              const std::string& sMDBPath = {});
  // GetByDateSpan always asks for both kinds; GetByFullName and GetByListID
  // are the list engine's (TermsQueryRq, table "Terms").
  // TermType 1 or 2 (else 0x8004076C before anything is sent).
  std::int32_t Delete(const std::string& ListID, qbEnumTermsType TermType, bool bRemove = true);

  // pvList: both kinds.
  std::int32_t GetAll(std::int32_t MaxReturned = 0, const std::string& sMDBPath = {}) override;
  std::int32_t GetActive(std::int32_t MaxReturned = 0, const std::string& sMDBPath = {}) override;

  // Library only. A member of the kind the Ret element names, read from it
  // (and set New when asNew); 0x800403EB "Unknown Term" for any other element.
  static std::shared_ptr<ListObject> NewMemberFromNode(pugi::xml_node node, bool asNew);

  platform::Variant Invoke(std::string_view member, const platform::DispatchArgs& args) override;
};

}  // namespace Pavimo60
