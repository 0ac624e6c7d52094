#pragma once
// The menu entries of a menu extension subscription: items with their menu
// text and event tag, and the conditions under which QuickBooks shows or
// enables them.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Pavimo60/enums/EnumTypes.h"
#include "platform/runtime/Variant.h"

namespace Pavimo60 {

class xmlBldr;

// An ordered list of qbMnuConditions codes; a code may stand twice.
class mnuConditions : public virtual platform::Object {
 public:
  voEnumObjectState ObjectState() const { return voObjectStateNew; }
  void Clear() { codes_.clear(); }
  void Add(std::int32_t MenuCondition) { codes_.push_back(MenuCondition); }
  // 9 for a position outside 1 to Count.
  std::int32_t Item(std::int32_t index) const;
  std::int32_t Count() const { return std::int32_t(codes_.size()); }
  void Remove(std::int32_t index);
  const std::vector<std::int32_t>& Codes() const { return codes_; }

 private:
  std::vector<std::int32_t> codes_;
};

class mnuDisplayCondition : public virtual platform::Object {
 public:
  const std::shared_ptr<mnuConditions>& VisibleIfs() { return Lazy(visibleIfs_); }
  void SetVisibleIfs(std::shared_ptr<mnuConditions> v) { visibleIfs_ = std::move(v); }
  const std::shared_ptr<mnuConditions>& VisibleIfNots() { return Lazy(visibleIfNots_); }
  void SetVisibleIfNots(std::shared_ptr<mnuConditions> v) { visibleIfNots_ = std::move(v); }
  const std::shared_ptr<mnuConditions>& EnabledIfs() { return Lazy(enabledIfs_); }
  void SetEnabledIfs(std::shared_ptr<mnuConditions> v) { enabledIfs_ = std::move(v); }
  const std::shared_ptr<mnuConditions>& EnabledIfNots() { return Lazy(enabledIfNots_); }
  void SetEnabledIfNots(std::shared_ptr<mnuConditions> v) { enabledIfNots_ = std::move(v); }
  // DisplayCondition, written also when every list is empty.
  void ToXML(xmlBldr& b);

 private:
  static const std::shared_ptr<mnuConditions>& Lazy(std::shared_ptr<mnuConditions>& c) {
    if (!c) c = std::make_shared<mnuConditions>();
    return c;
  }
  std::shared_ptr<mnuConditions> visibleIfs_, visibleIfNots_, enabledIfs_, enabledIfNots_;
};

class mnuItem : public virtual platform::Object {
 public:
  std::string Text;
  std::string EventTag;
  const std::shared_ptr<mnuDisplayCondition>& DisplayConditions() {
    if (!conditions_) conditions_ = std::make_shared<mnuDisplayCondition>();
    return conditions_;
  }
  void SetDisplayConditions(std::shared_ptr<mnuDisplayCondition> v) { conditions_ = std::move(v); }
  void ToXML(xmlBldr& b);

 private:
  std::shared_ptr<mnuDisplayCondition> conditions_;
};

class mnuItems : public virtual platform::Object {
 public:
  voEnumObjectState ObjectState() const { return voObjectStateNew; }
  void Clear() { items_.clear(); }
  // Appends a new empty item and returns it.
  std::shared_ptr<mnuItem> Add();
  // 9 for a position outside 1 to Count.
  std::shared_ptr<mnuItem> Item(std::int32_t index) const;
  std::int32_t Count() const { return std::int32_t(items_.size()); }
  void Remove(std::int32_t index);
  void ToXML(xmlBldr& b);

 private:
  std::vector<std::shared_ptr<mnuItem>> items_;
};

}  // namespace Pavimo60
