/*
 * Adds an optional total-balance filter to the list queries and offers lookups by several IDs or
 * names. The filter is not passed down as an argument: a scope object parks it in two members, the
 * query writer picks it up in WriteQueryTail, and the scope's end drops it. The collection can
 * therefore hold one pending filter at a time, and a query must run inside the life of its scope.
 * Calls by name end up in the same typed methods.
 */
#include "Pavimo60/names/NameCollection.h"

#include "Pavimo60/enums/modQBObjLib.h"
#include "Pavimo60/names/NameArgs.h"
#include "Pavimo60/session/ModConvertDtypes.h"
#include "Pavimo60/session/xmlBldr.h"
#include "platform/runtime/Text.h"

namespace Pavimo60 {

using platform::Variant;

struct NameCollection::BalanceScope {
  NameCollection& c;
  // Operator 0 stores an empty tag, which means no filter. If EnumToXMLTag raises, nothing has
  // been assigned yet, so although the destructor does not run for a half-built scope, no filter
  // stays behind.
  BalanceScope(NameCollection& owner, std::int32_t op, platform::Currency amount) : c(owner) {
    c.balanceOperator_ = op != 0 ? modQBObjLib::EnumToXMLTag(op, voeOperator) : std::string();
    c.balance_ = amount;
  }
  // Runs when a query raises too; otherwise the next query without a filter would carry the old
  // one. The amount may stay, because nothing reads it while the operator is empty.
  ~BalanceScope() { c.balanceOperator_.clear(); }
};

// The operator alone decides whether a filter is written. An amount of 0 with an operator is a
// real filter, comparing balances with zero. Operator goes before Amount because qbXML fixes the
// order of elements.
void NameCollection::WriteQueryTail(xmlBldr& b) const {
  if (balanceOperator_.empty()) return;
  b.OpenAggregateOnly("TotalBalanceFilter");
  b.CreateElement("Operator", balanceOperator_);
  b.CreateElement("Amount", ModConvertDtypes::AmountToQBText(balance_));
  b.EndAggregate("TotalBalanceFilter");
}

// A plain query goes to the base class. A balance filter, or a profile that selects fields, needs
// FilteredQuery; without a filter the scope then stores an empty operator and the tail writes
// nothing.
std::int32_t NameCollection::StatusQuery(qbEnumActiveStatus status, std::int32_t MaxReturned,
                                         std::int32_t BalanceFilter, platform::Currency Balance,
                                         const std::string& sMDBPath) {
  const bool fields = Profile().selectsFields;
  if (BalanceFilter == 0 && !fields) {
    // The ListCollection:: qualifier is essential: the two-argument overrides in this class lead
    // back to StatusQuery, so a virtual call here would recurse without end.
    return status == qbStatusActive ? ListCollection::GetActive(MaxReturned, sMDBPath)
                                    : ListCollection::GetAll(MaxReturned, sMDBPath);
  }
  // Comes before the scope, so when the profile empties first, an unknown operator is refused with
  // the list already cleared.
  if (Emptying().wholeListFirst) Clear();
  BalanceScope scope(*this, BalanceFilter, Balance);
  return FilteredQuery(nullptr, nullptr, MaxReturned, sMDBPath, DefaultTarget(), status, fields);
}

std::int32_t NameCollection::GetAll(std::int32_t MaxReturned, std::int32_t BalanceFilter,
                                    platform::Currency Balance, const std::string& sMDBPath) {
  return StatusQuery(qbStatusAny, MaxReturned, BalanceFilter, Balance, sMDBPath);
}

std::int32_t NameCollection::GetActive(std::int32_t MaxReturned, std::int32_t BalanceFilter,
                                       platform::Currency Balance, const std::string& sMDBPath) {
  return StatusQuery(qbStatusActive, MaxReturned, BalanceFilter, Balance, sMDBPath);
}

std::int32_t NameCollection::GetByNameRange(const std::string& FromName, const std::string& ToName,
                                            std::int32_t MaxReturned, std::int32_t BalanceFilter,
                                            platform::Currency Balance, const std::string& sMDBPath) {
  // The scope has to be a named local. An unnamed temporary would be destroyed at the end of its
  // own statement, and the query would go out without its filter.
  BalanceScope scope(*this, BalanceFilter, Balance);
  return QueryByNameRange(FromName, ToName, MaxReturned, sMDBPath, DefaultTarget());
}

std::int32_t NameCollection::GetByNameMatch(const std::string& MatchString, qbEnumMatchType MatchType,
                                            std::int32_t MaxReturned, std::int32_t BalanceFilter,
                                            platform::Currency Balance, const std::string& sMDBPath) {
  BalanceScope scope(*this, BalanceFilter, Balance);
  return QueryByNameMatch(MatchString, MatchType, MaxReturned, sMDBPath, DefaultTarget());
}

std::int32_t NameCollection::GetByDateSpan(platform::OleDate FromDate, platform::OleDate ToDate,
                                           std::int32_t MaxReturned, std::int32_t BalanceFilter,
                                           platform::Currency Balance, const std::string& sMDBPath) {
  BalanceScope scope(*this, BalanceFilter, Balance);
  return QueryByDateSpan(FromDate, ToDate, MaxReturned, sMDBPath, DefaultTarget());
}

// No scope is opened here or in GetByFullNames, so the operator is empty and no balance filter
// reaches these lookups.
std::int32_t NameCollection::GetByListIDs(const std::vector<std::string>& sListID, const std::string& sMDBPath) {
  QueryByIds("ListID", sListID, sMDBPath, DefaultTarget());
  return 0;
}

std::int32_t NameCollection::GetByFullNames(const std::vector<std::string>& sFullNames,
                                            const std::string& sMDBPath, std::string* sXmlRet) {
  // Unlike the lookup by ID, this one also passes on whether the profile selects fields.
  QueryByIds("FullName", sFullNames, sMDBPath, DefaultTarget(), sXmlRet, Profile().selectsFields);
  return 0;
}

// These names are taken before the base sees them, because the balance arguments shift the
// positions: the path is argument 3 of GetAll and argument 5 of GetByNameRange.
Variant NameCollection::Invoke(std::string_view member, const platform::DispatchArgs& a) {
  using namespace namearg;
  auto is = [&](const char* m) { return platform::IEquals(member, m); };
  if (is("GetAll"))
    return Variant(GetAll(Long(a, 0, "MaxReturned"), Long(a, 1, "BalanceFilter"), Amount(a, 2, "Balance"),
                          Text(a, 3, "sMDBPath")));
  if (is("GetActive"))
    return Variant(GetActive(Long(a, 0, "MaxReturned"), Long(a, 1, "BalanceFilter"), Amount(a, 2, "Balance"),
                             Text(a, 3, "sMDBPath")));
  if (is("GetByNameRange"))
    return Variant(GetByNameRange(Text(a, 0, "FromName"), Text(a, 1, "ToName"), Long(a, 2, "MaxReturned"),
                                  Long(a, 3, "BalanceFilter"), Amount(a, 4, "Balance"), Text(a, 5, "sMDBPath")));
  if (is("GetByNameMatch"))
    return Variant(GetByNameMatch(Text(a, 0, "MatchString"), qbEnumMatchType(Long(a, 1, "MatchType")),
                                  Long(a, 2, "MaxReturned"), Long(a, 3, "BalanceFilter"), Amount(a, 4, "Balance"),
                                  Text(a, 5, "sMDBPath")));
  if (is("GetByDateSpan"))
    return Variant(GetByDateSpan(Date(a, 0, "FromDate"), Date(a, 1, "ToDate"), Long(a, 2, "MaxReturned"),
                                 Long(a, 3, "BalanceFilter"), Amount(a, 4, "Balance"), Text(a, 5, "sMDBPath")));
  if (is("GetByListIDs")) return Variant(GetByListIDs(Texts(a, 0, "sListID"), Text(a, 1, "sMDBPath")));
  if (is("GetByFullNames")) {
    // Given sXmlRet, the answer comes back in it as QuickBooks sent it.
    const bool wantsXml = !Omitted(a.Get(2, "sXmlRet"));
    std::string xml;
    auto n = GetByFullNames(Texts(a, 0, "sFullNames"), Text(a, 1, "sMDBPath"), wantsXml ? &xml : nullptr);
    // Written back only after the query has returned, so a raise leaves the caller's variable as
    // it was.
    if (wantsXml) a.SetByRef(2, "sXmlRet", Variant(std::move(xml)));
    return Variant(n);
  }
  return ListCollection::Invoke(member, a);
}

}  // namespace Pavimo60
