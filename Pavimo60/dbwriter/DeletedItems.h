#pragma once
// The deleted-records query: DeletedItems asks QuickBooks which list and
// transaction records were deleted (in one message, a ListDeletedQueryRq and/or
// a TxnDeletedQueryRq with an optional date range) and holds the answer as
// DeletedItem objects. The writer's sweep uses it after an update.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "platform/runtime/OleDate.h"
#include "platform/runtime/Variant.h"

namespace Pavimo60 {

class pvErrors;
class xmlBldr;

class DeletedItem : public virtual platform::Object {
 public:
  static std::shared_ptr<DeletedItem> Create();
  // voEnumListObjectType; 42 for either kind of bill payment.
  std::int32_t DeletedObjectType() const { return type_; }
  const std::string& ListOrTxnId() const { return id_; }
  platform::OleDate TimeCreated() const { return created_; }
  platform::OleDate TimeDeleted() const { return deleted_; }
  const std::string& FullNameOrRefNumber() const { return name_; }
  // Reads a ListDeletedRet or TxnDeletedRet. Raises 0x800403F0 for a type
  // text the object-type table does not hold.
  void LoadFromDom(pugi::xml_node ret);

 private:
  std::int32_t type_ = 0;
  std::string id_;
  platform::OleDate created_, deleted_;
  std::string name_;
};

// The object type that asks for deleted transactions of every type (the
// combined transaction table), where 0 asks for every list and transaction.
inline constexpr std::int32_t kAllTransactionTypes = -1;

class DeletedItems : public virtual platform::Object {
 public:
  static std::shared_ptr<DeletedItems> Create();
  std::shared_ptr<pvErrors> Errors();
  // 1-based positions (the elements have no keys).
  bool ItemExists(const platform::Variant& indexOrKey) const;
  std::shared_ptr<DeletedItem> Item(const platform::Variant& indexOrKey) const;
  std::int32_t Count() const { return std::int32_t(items_.size()); }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }
  void Clear() { items_.clear(); }
  // A zero date leaves that end open; type 0 asks for every list and
  // transaction type. Returns Count afterwards.
  std::int32_t GetByDateSpan(platform::OleDate fromDate, platform::OleDate toDate, std::int32_t objectType = 0);
  std::int32_t GetAll(std::int32_t objectType = 0) { return GetByDateSpan({}, {}, objectType); }
  // Adds the ...DeletedRet children of a ...DeletedQueryRs element.
  void AddFromResponse(pugi::xml_node response);
  // Whether the object type is asked for with ListDeletedQueryRq.
  static bool IsListType(std::int32_t objectType);
  // The last query's first status other than success and "no match" (its
  // code and message; code 0 when every answer was whole). The collection
  // is empty then, which is no "nothing was deleted".
  std::int32_t RefusedStatus() const { return refusedStatus_; }
  const std::string& RefusedMessage() const { return refusedMessage_; }

 private:
  std::int32_t refusedStatus_ = 0;
  std::string refusedMessage_;
  std::vector<std::shared_ptr<DeletedItem>> items_;
  std::shared_ptr<pvErrors> errors_;
  std::shared_ptr<xmlBldr> builder_;
};

}  // namespace Pavimo60
