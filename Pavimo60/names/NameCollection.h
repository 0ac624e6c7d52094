#pragma once
// The queries the customer and vendor collections share: the list queries
// with an optional filter on the total balance, and the lookups of several
// IDs or full names at once. Each collection is this class with its profile
// and its typed Add.
#include <cstdint>
#include <string>
#include <vector>

#include "Pavimo60/namelists/ListCollection.h"
#include "platform/runtime/Currency.h"
#include "platform/runtime/OleDate.h"

namespace Pavimo60 {

class NameCollection : public ListCollection {
 public:
  // The list queries with an optional total-balance filter (an operator of
  // qbEnumOperator, turned into its tag before anything is sent, 0x800403EF
  // for one outside the table; and an amount; 0: none).
  std::int32_t GetAll(std::int32_t MaxReturned = 0, std::int32_t BalanceFilter = 0,
                      platform::Currency Balance = {}, const std::string& sMDBPath = {});
  std::int32_t GetActive(std::int32_t MaxReturned = 0, std::int32_t BalanceFilter = 0,
                         platform::Currency Balance = {}, const std::string& sMDBPath = {});
  std::int32_t GetByNameRange(const std::string& FromName, const std::string& ToName, std::int32_t MaxReturned = 0,
                              std::int32_t BalanceFilter = 0, platform::Currency Balance = {},
                              const std::string& sMDBPath = {});
  std::int32_t GetByNameMatch(const std::string& MatchString, qbEnumMatchType MatchType,
                              std::int32_t MaxReturned = 0, std::int32_t BalanceFilter = 0,
                              platform::Currency Balance = {}, const std::string& sMDBPath = {});
  std::int32_t GetByDateSpan(platform::OleDate FromDate, platform::OleDate ToDate, std::int32_t MaxReturned = 0,
                             std::int32_t BalanceFilter = 0, platform::Currency Balance = {},
                             const std::string& sMDBPath = {});
  // The records of several ListIDs or full names (0x800403FB for none), the
  // members replaced by the answer; both answer 0. With `sXmlRet` the
  // response text comes back there as it came, and nothing else happens.
  std::int32_t GetByListIDs(const std::vector<std::string>& sListID, const std::string& sMDBPath = {});
  std::int32_t GetByFullNames(const std::vector<std::string>& sFullNames, const std::string& sMDBPath = {},
                              std::string* sXmlRet = nullptr);

  // pvList's GetAll and GetActive: no balance filter.
  std::int32_t GetAll(std::int32_t MaxReturned, const std::string& sMDBPath) override {
    return GetAll(MaxReturned, 0, {}, sMDBPath);
  }
  std::int32_t GetActive(std::int32_t MaxReturned, const std::string& sMDBPath) override {
    return GetActive(MaxReturned, 0, {}, sMDBPath);
  }

  // The queries above by name (with the balance arguments), then the
  // list collection's members.
  platform::Variant Invoke(std::string_view member, const platform::DispatchArgs& args) override;

 protected:
  explicit NameCollection(const schema::CollectionProfile& profile) : ListCollection(profile) {}
  void WriteQueryTail(xmlBldr& b) const override;

 private:
  std::int32_t StatusQuery(qbEnumActiveStatus status, std::int32_t MaxReturned, std::int32_t BalanceFilter,
                           platform::Currency Balance, const std::string& sMDBPath);
  // Runs a query with the filter pending for its tail.
  struct BalanceScope;
  std::string balanceOperator_;
  platform::Currency balance_;
};

}  // namespace Pavimo60
