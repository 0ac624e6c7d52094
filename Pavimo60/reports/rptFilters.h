#pragma once
// The filters of a report request: accounts, entities and items (by type or
// by names and IDs), classes (names and IDs) and transaction types. The
// request writer turns each that holds something into its qbXML aggregate;
// a saved request's aggregates are read back by FromDom.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "platform/runtime/Variant.h"

namespace Pavimo60 {

class pvIdList;
class xmlBldr;

// A filter by names and IDs, with or without the children of the one named.
class rptNameFilter : public virtual platform::Object {
 public:
  const std::shared_ptr<pvIdList>& ListIds();
  void SetListIds(std::shared_ptr<pvIdList> v) { listIds_ = std::move(v); }
  const std::shared_ptr<pvIdList>& FullNames();
  void SetFullNames(std::shared_ptr<pvIdList> v) { fullNames_ = std::move(v); }
  bool WithChildren() const { return withChildren_; }
  void SetWithChildren(bool v) { withChildren_ = v; }
  void FromDom(pugi::xml_node obj);

  // Library-internal.
  virtual void Clear();
  // Writes the aggregate when the filter holds something. A second name or
  // ID with WithChildren raises 0x80040640.
  virtual void Write(xmlBldr& b);

 protected:
  rptNameFilter(const char* aggregate, const char* typeElement, std::int32_t typeTable)
      : aggregate_(aggregate), typeElement_(typeElement), typeTable_(typeTable) {}
  std::int32_t typeFilter_ = 0;

 private:
  const char* aggregate_;
  const char* typeElement_;  // nullptr: no type step
  std::int32_t typeTable_;
  std::shared_ptr<pvIdList> listIds_, fullNames_;
  bool withChildren_ = false;
};

// Account, entity and item filters: a type that selects the whole set wins
// over names and IDs.
class rptTypedFilter : public rptNameFilter {
 public:
  std::int32_t TypeFilter() const { return typeFilter_; }
  void SetTypeFilter(std::int32_t v) { typeFilter_ = v; }

 protected:
  using rptNameFilter::rptNameFilter;
};

class rptAccountFilter : public rptTypedFilter {
 public:
  rptAccountFilter();
};
class rptEntityFilter : public rptTypedFilter {
 public:
  rptEntityFilter();
};
class rptItemFilter : public rptTypedFilter {
 public:
  rptItemFilter();
};
class rptClassFilter : public rptNameFilter {
 public:
  rptClassFilter();
};

// An ordered list of transaction-type codes, by 1-based position.
class rptTxnTypeFilter : public virtual platform::Object {
 public:
  void Clear() { codes_.clear(); }
  void Add(std::int32_t txnType) { codes_.push_back(txnType); }
  std::int32_t Item(const platform::Variant& indexKey) const;
  std::int32_t Count() const { return std::int32_t(codes_.size()); }
  void Remove(const platform::Variant& indexKey);
  void FromDom(pugi::xml_node obj);
  void Write(xmlBldr& b) const;

 private:
  std::vector<std::int32_t> codes_;
};

class rptFilters : public virtual platform::Object {
 public:
  static std::shared_ptr<rptFilters> Create() { return std::make_shared<rptFilters>(); }
  const std::shared_ptr<rptAccountFilter>& AccountFilter();
  void SetAccountFilter(std::shared_ptr<rptAccountFilter> v) { account_ = std::move(v); }
  const std::shared_ptr<rptEntityFilter>& EntityFilter();
  void SetEntityFilter(std::shared_ptr<rptEntityFilter> v) { entity_ = std::move(v); }
  const std::shared_ptr<rptItemFilter>& ItemFilter();
  void SetItemFilter(std::shared_ptr<rptItemFilter> v) { item_ = std::move(v); }
  const std::shared_ptr<rptTxnTypeFilter>& TxnTypes();
  void SetTxnTypes(std::shared_ptr<rptTxnTypeFilter> v) { txnTypes_ = std::move(v); }
  const std::shared_ptr<rptClassFilter>& ClassFilter();
  void SetClassFilter(std::shared_ptr<rptClassFilter> v) { class_ = std::move(v); }
  // Empties every filter; the filter objects stay the same.
  void Clear();
  // Library-internal: the five aggregates in request order.
  void Write(xmlBldr& b);

 private:
  std::shared_ptr<rptAccountFilter> account_;
  std::shared_ptr<rptEntityFilter> entity_;
  std::shared_ptr<rptItemFilter> item_;
  std::shared_ptr<rptTxnTypeFilter> txnTypes_;
  std::shared_ptr<rptClassFilter> class_;
};

}  // namespace Pavimo60
