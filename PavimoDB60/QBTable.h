#pragma once
// The table catalogue: QBTable rows (one QuickBooks table of the sync database
// with what its queries need and where it may be used) and QBTables, the
// ordered, case-insensitively keyed collection of rows. Each thread has one
// catalogue, built when the library first makes an object there and shared by
// every PvDatabase of that thread.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/runtime/Currency.h"
#include "platform/runtime/KeyedCollection.h"
#include "platform/runtime/Variant.h"

namespace PavimoDB60 {

enum qbEnumInternationalSupport : std::int32_t { qbNationalAll = 0, qbNationalUSOnly = 1, qbNationalCDNOnly = 2 };
enum qbDBUpdateSupport : std::int32_t { qbDBNone = 0, qbDBAdd = 1, qbDBUpdate = 2 };
enum qbProductType : std::int32_t {
  qbProductAll = 0, qbProductPremier = 1, qbProductAccountant = 2, qbProductEnterprise = 3
};

class QBTables;

class QBTable : public virtual platform::Object {
 public:
  static std::shared_ptr<QBTable> Create();

  const std::string& Name() const { return name_; }
  void SetName(std::string v) { name_ = std::move(v); }
  const std::string& TableName() const { return tableName_; }
  void SetTableName(std::string v) { tableName_ = std::move(v); }
  std::int32_t ObjectType() const { return objectType_; }
  void SetObjectType(std::int32_t v) { objectType_ = v; }
  std::int32_t EnumValue() const { return enumValue_; }
  void SetEnumValue(std::int32_t v) { enumValue_ = v; }
  // Made empty on first read, never absent.
  std::shared_ptr<QBTables> ChildTables();
  void SetChildTables(std::shared_ptr<QBTables> v) { childTables_ = std::move(v); }
  bool IsTxn() const { return isTxn_; }
  void SetIsTxn(bool v) { isTxn_ = v; }
  bool HasLinkedTxns() const { return hasLinkedTxns_; }
  void SetHasLinkedTxns(bool v) { hasLinkedTxns_ = v; }
  bool HasLineItems() const { return hasLineItems_; }
  void SetHasLineItems(bool v) { hasLineItems_ = v; }
  bool HasDataExts() const { return hasDataExts_; }
  void SetHasDataExts(bool v) { hasDataExts_ = v; }
  const std::string& ParentName() const { return parentName_; }
  void SetParentName(std::string v) { parentName_ = std::move(v); }
  bool IsAggregate() const { return isAggregate_; }
  void SetIsAggregate(bool v) { isAggregate_ = v; }
  // The qbXML version the table needs; 0 and below: never selectable.
  platform::Currency SelectableVersion() const { return selectableVersion_; }
  void SetSelectableVersion(platform::Currency v) { selectableVersion_ = v; }
  bool CanSelectChildren() const { return canSelectChildren_; }
  void SetCanSelectChildren(bool v) { canSelectChildren_ = v; }
  bool IsShared() const { return isShared_; }
  void SetIsShared(bool v) { isShared_ = v; }
  qbEnumInternationalSupport InternationalSupport() const { return internationalSupport_; }
  void SetInternationalSupport(qbEnumInternationalSupport v) { internationalSupport_ = v; }
  qbProductType ProductRequired() const { return productRequired_; }
  void SetProductRequired(qbProductType v) { productRequired_ = v; }
  qbDBUpdateSupport DBUpdateMode() const { return dbUpdateMode_; }
  void SetDBUpdateMode(qbDBUpdateSupport v) { dbUpdateMode_ = v; }
  bool QueryActiveStatus() const { return queryActiveStatus_; }
  void SetQueryActiveStatus(bool v) { queryActiveStatus_ = v; }
  bool QueryDateRange() const { return queryDateRange_; }
  void SetQueryDateRange(bool v) { queryDateRange_ = v; }
  bool CreatedFlag() const { return createdFlag_; }
  void SetCreatedFlag(bool v) { createdFlag_ = v; }
  // The version the table needs with the online edition; 0: not online.
  platform::Currency QBOEVersion() const { return qboeVersion_; }
  void SetQBOEVersion(platform::Currency v) { qboeVersion_ = v; }

  // Whether the QuickBooks the thread's session is connected to can fill the
  // table. Raises -1 when the session has no company file.
  bool CanSelect() const;
  // The same for what a session of the thread (a program's own, beside the
  // library's) told of its QuickBooks: the qbXML version and whether the
  // product is the US one.
  bool SelectableBy(float qbXMLVersion, bool usProduct) const;
  std::int32_t Populate() { return 0; }
  std::int32_t Refresh() { return 0; }
  platform::Variant ReSynch() { return {}; }

  // The row standing for an enumeration value.
  std::string XMLTag() const { return {}; }
  // Raises 6 when EnumValue does not fit 16 bits.
  std::int16_t Code() const;
  const std::string& Description() const { return tableName_; }
  const std::string& CollectionKey() const { return tableName_; }

 private:
  QBTable() = default;
  std::string name_, tableName_;
  std::int32_t objectType_ = 0, enumValue_ = 0;
  std::shared_ptr<QBTables> childTables_;
  bool isTxn_ = false, hasLinkedTxns_ = false, hasLineItems_ = false, hasDataExts_ = false;
  std::string parentName_;
  bool isAggregate_ = false;
  platform::Currency selectableVersion_;
  bool canSelectChildren_ = false, isShared_ = false;
  qbEnumInternationalSupport internationalSupport_ = qbNationalAll;
  qbProductType productRequired_ = qbProductAll;
  qbDBUpdateSupport dbUpdateMode_ = qbDBNone;
  bool queryActiveStatus_ = false, queryDateRange_ = false, createdFlag_ = false;
  platform::Currency qboeVersion_;
};

class QBTables : public virtual platform::Object {
 public:
  static std::shared_ptr<QBTables> Create();

  // The first row of the thread's catalogue (whatever collection this is)
  // whose EnumValue is `table`; nullptr when none is.
  std::shared_ptr<QBTable> ItemByEnumVal(std::int32_t table) const;
  // By key (text, case ignored) or position (a number, first row 1); a missing
  // key raises 5, a position outside 1..Count raises 9.
  std::shared_ptr<QBTable> Item(const platform::Variant& v) const;
  std::shared_ptr<QBTable> Item(std::string_view key) const { return rows_.Item(key); }
  std::shared_ptr<QBTable> Item(std::size_t position) const { return rows_.Item(position); }
  bool ItemExists(const platform::Variant& vntIndexKey) const;
  std::int32_t Count() const { return std::int32_t(rows_.Count()); }
  void Clear() { rows_.Clear(); }
  // A new row keyed by its Name without spaces; TableName from the name
  // (lower case, without spaces) when none is given. IsShared and CDN are
  // accepted and not kept. A key already present raises 457.
  std::shared_ptr<QBTable> Add(const std::string& name, const std::string& tableName, std::int32_t enumValue,
                               std::int32_t objectType, platform::Currency selectableVersion, bool isAggregate,
                               bool isTxn, bool hasLineItems, bool hasLinkedTxns, bool hasDataExts,
                               bool canSelectChildren = false, const std::string& parentName = {},
                               bool isShared = false, bool cdn = false);
  // Adds a row under its Name as it stands (spaces kept).
  void AddItem(const std::shared_ptr<QBTable>& table);

  auto begin() const { return rows_.begin(); }
  auto end() const { return rows_.end(); }

 private:
  QBTables() = default;
  platform::KeyedCollection<std::shared_ptr<QBTable>> rows_;
};

// "Receive Payment to Deposit" -> "receivepaymenttodeposit".
std::string MakeTableKey(std::string_view name);
// Every space removed, case kept: "Bill Payment Check" -> "BillPaymentCheck".
std::string RemoveSeparators(std::string_view text);

// The calling thread's catalogue, built on first use (the library's start on
// the thread).
std::shared_ptr<QBTables> ThreadCatalogue();
// Builds a new catalogue with every row (79 rows, 31 more in ChildTables).
std::shared_ptr<QBTables> LoadTableCatalogue();

}  // namespace PavimoDB60
