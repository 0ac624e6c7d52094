#pragma once
// pvList: a collection of one QuickBooks list (accounts, customers, items,
// classes, ...), as list references and the Company's Lists reach any of them.
// Members are kept in order under their CollectionKey (letter case ignored).
#include <cstdint>
#include <memory>
#include <string>

#include "Pavimo60/session/pvListObject.h"
#include "platform/runtime/Variant.h"

namespace Pavimo60 {

class pvList : public virtual platform::Object {
 public:
  // The list the collection holds; list references give it to the child
  // references they add.
  virtual voEnumListType ListType() const = 0;
  // A 1-based position or a collection key. An unknown key or a position
  // outside 1 to Count raises the keyed collection's error.
  virtual std::shared_ptr<pvListObject> Item(const platform::Variant& vKey) = 0;
  virtual std::shared_ptr<pvErrors> Errors() = 0;
  // True when Item would find a member; never raises.
  virtual bool ItemExists(const platform::Variant& vntIndexKey) = 0;
  virtual std::int32_t Count() const = 0;
  virtual void Remove(const platform::Variant& vntIndexKey) = 0;
  virtual void Clear() = 0;
  // Sends the new and changed members; returns the number of errors.
  virtual std::int32_t Commit() = 0;
  virtual bool Validate() = 0;
  // Query the active (or all) entries. MaxReturned 0 is no limit; with a
  // database path the response goes to the database writer instead of
  // becoming members. Return the number of entries read.
  virtual std::int32_t GetActive(std::int32_t MaxReturned = 0, const std::string& sMDBPath = {}) = 0;
  virtual std::int32_t GetAll(std::int32_t MaxReturned = 0, const std::string& sMDBPath = {}) = 0;
  // The member with that full name, else asked of QuickBooks and added.
  // None for an empty name or when QuickBooks has none (its status goes into
  // Errors).
  virtual std::shared_ptr<pvListObject> GetByFullName(const std::string& sFullName) = 0;
  // The first member whose ListID equals sListID exactly, else asked of
  // QuickBooks as GetByFullName does.
  virtual std::shared_ptr<pvListObject> GetByListID(const std::string& sListID) = 0;

  // for-each over the members in order (through Count and Item).
  class Iterator {
   public:
    Iterator(pvList* list, std::int32_t position) : list_(list), position_(position) {}
    std::shared_ptr<pvListObject> operator*() const { return list_->Item(platform::Variant(position_)); }
    Iterator& operator++() {
      ++position_;
      return *this;
    }
    bool operator!=(const Iterator& o) const { return position_ != o.position_; }

   private:
    pvList* list_;
    std::int32_t position_;
  };
  Iterator begin() { return Iterator(this, 1); }
  Iterator end() { return Iterator(this, Count() + 1); }
};

}  // namespace Pavimo60
