#pragma once
// TimeTracking and TimeTrackings: one QuickBooks time entry (who worked, on
// which day, for how long, for which customer and service item, billable or
// billed) and its collection, a schema with its hooks on the transaction
// extension of the record engine.
//
// Every let of a loaded entry marks it Dirty, the duration's too, so a
// commit sends what was changed; a New entry stays New. IsBilled needs
// qbXML 6.0. A name that resolves to nothing raises the not-found error of
// its kind and keeps the old value; an empty name changes nothing but for
// the payroll item, which it clears. The billable state goes out as
// IsBillable up to qbXML 5.0 and as BillableStatus above; Rate is read and
// echoed, never sent. An entry has no lines, links or custom fields.
//
// The collection has no Void, GetMultiple or custom fields; its members are
// unkeyed (an entry GetByTxnID fetches is keyed by its CollectionKey), a
// Clean entry sends nothing, and Validate names a failing member by its key.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "Pavimo60/records/TxnCollection.h"
#include "Pavimo60/records/TxnRecord.h"

namespace Pavimo60 {

#define PV_TIMETRACKING_FIELDS(X)                                            \
  X(Entity, "EntityRef", Ref, None, voListEntity)                            \
  X(Customer, "CustomerRef", Ref, None, voListCustomers)                     \
  X(ItemService, "ItemServiceRef", Ref, None, voListItems)                   \
  X(Class, "ClassRef", Ref, None, voListClasses)                             \
  X(PayrollItemWage, "PayrollItemWageRef", Ref, None, voListPayrollItemWages) \
  X(Hours, "Hours", Int16, Modify, 0)                                        \
  X(Minutes, "Minutes", Int16, Modify, 0)                                    \
  X(Rate, "Rate", Currency, Modify, 0)                                       \
  X(Notes, "Notes", Text, Modify, 0)                                         \
  X(IsBillable, "IsBillable", Bool, Modify, 0)                               \
  X(IsBilled, "IsBilled", Bool, None, 0)

class TimeTracking : public TxnRecord {
  PV_RECORD_FIELDS(PV_TIMETRACKING_FIELDS)

 public:
  static const schema::RecordSchema kSchema;
  static std::shared_ptr<TimeTracking> Create();
  TimeTracking();
  ~TimeTracking() override;

  // "PT", Hours, "H", Minutes, "M": PT1H5M, no carry of 60 minutes or more.
  std::string Duration() const;
  // Reads QuickBooks' duration ("PT8H0M0S", "PT1H30M", "PT30M"): each part
  // may be missing (0), the seconds are dropped. Any other text raises 13,
  // parts outside 16 bits raise 6; either leaves the entry as it was. A
  // loaded entry becomes Dirty.
  void SetDuration(const std::string& text);

  void SetTxnDate(platform::OleDate d);
  // Needs qbXML 6.0 (0x800403ED); a loaded entry is marked first.
  void SetIsBilled(bool v);
  // An unknown name raises (0x800407DA, 0x800407E2, 0x800407DD, 0x800407DE;
  // an item that is no service item 0x800407D2); an empty one changes nothing.
  void SetEntity(const std::string& name);
  void SetCustomer(const std::string& name);
  void SetClass(const std::string& name);
  void SetItemService(const std::string& name);
  // An unknown name raises 0x800407DE; an empty one clears the item.
  void SetPayrollItemWage(const std::string& name);

  // Library only: the duration text into hours and minutes (false: refused,
  // with the error number in `error`).
  static bool ParseDuration(std::string_view text, std::int16_t& hours, std::int16_t& minutes, ErrNum& error);

 protected:
  void OnLineEvent(voEnumEventTypes, std::string&) override {}

 private:
  static bool ReadHook(Record& r, pugi::xml_node child);
  static const schema::Element kAdd[];
  static const schema::Element kMod[];
  static const schema::Element kRet[];
  static const schema::Rule kRules[];
  static const schema::Field* const kReadFields[];
  // Resolves, checks the kind (`wrongKind` raised for another), marks, stores.
  void LetReference(const schema::Field& field, const std::string& name, ErrNum missing, const char* message,
                    bool (*isKind)(const platform::Object&), ErrNum wrongKind, const char* wrongMessage);
};

class TimeTrackings : public TxnCollectionOf<TimeTrackings, TimeTracking> {
 public:
  static const schema::TxnProfile kProfile;

  // Master only (0x800403FD). A TxnDate of 0 is today, also in the caller's
  // argument; the values go through the entry's lets in this order, and a
  // let that raises adds nothing.
  std::shared_ptr<TimeTracking> Add(std::int16_t DurationHours = 0, std::int16_t DurationMinutes = 0,
                                    const std::string& Entity = {}, platform::OleDate* TxnDate = nullptr,
                                    const std::string& Customer = {}, const std::string& ServiceItem = {},
                                    platform::Currency Rate = {}, const std::string& Class = {},
                                    const std::string& PayrollItemWage = {}, const std::string& Notes = {},
                                    bool IsBillable = false);
  // The entries of these names (the members emptied first); 0 whatever it
  // loaded, or the number of a refused list (0x800403FB, 0x80040640).
  std::int32_t GetByEntity(const std::vector<std::string>& EntityList, bool WithChildren,
                           const std::string& sMDBPath = {});

  platform::Variant Invoke(std::string_view member, const platform::DispatchArgs& args) override;
};

}  // namespace Pavimo60
