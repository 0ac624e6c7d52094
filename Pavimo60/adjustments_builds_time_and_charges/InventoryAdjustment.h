#pragma once
// InventoryAdjustment, its lines (invAdjLine, invAdjLines) and
// InventoryAdjustments: one QuickBooks inventory adjustment (the account the
// difference posts to, customer, class, memo, and one line per inventory or
// assembly item with its quantity and value differences) and its collection,
// a schema with its hooks on the transaction extension of the record engine.
//
// An adjustment is added and read, never changed: the lets of a loaded one
// refuse (0x800403EA), Memo and the differences are kept without a state
// change, and its Mod is refused ("ModRq not supported"). A line's item is
// looked up in QuickBooks each time and leaves a snapshot of its quantity on
// hand and average cost; a line goes as a value adjustment (the new quantity
// and value) when its value difference is not what the average cost gives
// for its quantity difference, else as a quantity adjustment.
//
// The collection's members are unkeyed (one GetByTxnID fetches is keyed by its
// TxnID); a loaded adjustment is never sent nor tested by a commit, which
// saves no custom fields.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Pavimo60/company/DataExtensions.h"
#include "Pavimo60/records/RecordLines.h"
#include "Pavimo60/records/RecordSchema.h"
#include "Pavimo60/records/TxnCollection.h"
#include "Pavimo60/records/TxnRecord.h"

namespace Pavimo60 {

#define PV_INVADJLINE_FIELDS(X)                                       \
  X(Item, "ItemRef", Ref, None, voListItems)                          \
  X(QuantityDifference, "QuantityDifference", Single, None, 0)        \
  X(ValueDifference, "ValueDifference", Currency, None, 0)

class invAdjLine : public LineRecord {
  PV_RECORD_FIELDS(PV_INVADJLINE_FIELDS)

 public:
  static const schema::RecordSchema kSchema;
  static const schema::LinesSpec kLinesSpec;
  static std::shared_ptr<invAdjLine> Create();
  invAdjLine();
  ~invAdjLine() override;

  // Asks QuickBooks for the item (none: 0x800407D1); a line read from
  // QuickBooks refuses (0x800403EA); an item that is neither an inventory
  // nor an assembly item raises 0x800407D2. Keeps the item's quantity on
  // hand and average cost as they are now.
  void SetItem(const std::string& name);
  // No check and no state change.
  void SetQuantityDifference(float v) { m_QuantityDifference = v; }
  void SetValueDifference(platform::Currency v) { m_ValueDifference = v; }
  const platform::Variant& UserData() const { return userData_; }
  void SetUserData(const platform::Variant& v) { userData_ = v; }

  // The snapshot the item setter took (0 for a line read from QuickBooks).
  float QuantityOnHand() const { return quantityOnHand_; }
  float AverageCost() const { return averageCost_; }
  platform::Currency ValueOnHand() const { return valueOnHand_; }
  // Whether the line goes as a value adjustment.
  bool IsValueAdjustment() const;

 private:
  static void WriteAdjustment(const Record& r, xmlBldr& b);
  static const schema::Element kBody[];
  static const schema::Field* const kReadFields[];
  float quantityOnHand_ = 0;
  float averageCost_ = 0;
  platform::Currency valueOnHand_;
  platform::Variant userData_;
};

class invAdjLines : public RecordLines {
 public:
  explicit invAdjLines(std::int32_t ownerType = voObjectTypeInventoryAdjustment)
      : RecordLines(invAdjLine::kLinesSpec, ownerType) {}
  // New until a line was read from QuickBooks, Clean from then on.
  voEnumObjectState ObjectState() const { return state_; }
  std::shared_ptr<pvErrors> Errors();
  // Refused once Clean (0x800403EA); the line is added only when its item was taken.
  std::shared_ptr<invAdjLine> Add(const std::string& Item = {}, float QuantityDifference = 0,
                                  platform::Currency ValueDifference = {});
  std::shared_ptr<invAdjLine> Item(const platform::Variant& vntIndexKey) const;
  bool ItemExists(const platform::Variant& vntIndexKey) const { return Find(vntIndexKey) != 0; }
  // Refused once Clean (0x800403EA).
  void Remove(const platform::Variant& vntIndexKey);

  // Library only.
  void SetObjectState(voEnumObjectState state) { state_ = state; }

 private:
  voEnumObjectState state_ = voObjectStateNew;
  std::shared_ptr<pvErrors> errors_;
};

#define PV_INVENTORYADJUSTMENT_FIELDS(X)                         \
  X(Account, "AccountRef", Ref, None, voListAccounts)            \
  X(Customer, "CustomerRef", Ref, None, voListCustomers)         \
  X(Class, "ClassRef", Ref, None, voListClasses)                 \
  X(Memo, "Memo", Text, None, 0)

class InventoryAdjustment : public TxnRecord {
  PV_RECORD_FIELDS(PV_INVENTORYADJUSTMENT_FIELDS)

 public:
  static const schema::RecordSchema kSchema;
  static std::shared_ptr<InventoryAdjustment> Create();
  InventoryAdjustment();
  ~InventoryAdjustment() override;

  invAdjLines& Lines() const { return *lines_; }

  // Lets of a New adjustment; a loaded one refuses them (0x800403EA).
  void SetTxnDate(platform::OleDate d);
  void SetRefNumber(const std::string& v);
  // An account is required: none (an empty name too) raises 0x800407E3.
  void SetAccount(const std::string& name);
  // A name that is no customer raises 0x800407E2; an empty one changes nothing.
  void SetCustomer(const std::string& name);
  // A name that is no class raises 0x800407DD; an empty one clears it.
  void SetClass(const std::string& name);
  // No check and no state change (never sent for a loaded adjustment).
  void SetMemo(const std::string& v) { m_Memo = v; }
  void SetTxnNumber(std::int32_t v);

  // The application's custom fields (owner type 50, the registered GUID).
  std::shared_ptr<DataExtensions> ApplicationFields() { return AppFieldValues(); }

 protected:
  void OnLineEvent(voEnumEventTypes, std::string&) override {}

 private:
  static void AfterRead(Record& r);
  static void CheckLines(Record& r);
  static const schema::Element kAdd[];
  static const schema::Rule kRules[];
  std::shared_ptr<invAdjLines> lines_;
};

class InventoryAdjustments : public TxnCollectionOf<InventoryAdjustments, InventoryAdjustment> {
 public:
  static const schema::TxnProfile kProfile;

  // Master only (0x800403FD). Account, Class, Customer, Memo and RefNumber
  // always (an account is required), the date when not 0, the number when
  // given; a let's raise adds nothing.
  std::shared_ptr<InventoryAdjustment> Add(const std::string& Account = {}, const std::string& Class = {},
                                           const std::string& Customer = {}, const std::string& Memo = {},
                                           const std::string& RefNumber = {}, platform::OleDate TxnDate = {},
                                           std::optional<std::int32_t> TxnNumber = std::nullopt);

  platform::Variant Invoke(std::string_view member, const platform::DispatchArgs& args) override;
};

}  // namespace Pavimo60
