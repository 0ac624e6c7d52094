#pragma once
// To-do notes: a note with a done flag and an optional reminder day. A to-do
// has no name of its own: its Name is the note text, and its collection keys
// every to-do it reads by its place, "1~", "2~", ... Notes, done flag and
// reminder are given while the to-do is New; it is added once, never
// modified.
#include <cstdint>
#include <memory>
#include <string>

#include "Pavimo60/namelists/ActiveListObject.h"

namespace Pavimo60 {

#define PV_TODO_FIELDS(X)                          \
  X(Notes, "Notes", Text, InsertOnly, 0)           \
  X(IsDone, "IsDone", Bool, InsertOnly, 0)         \
  X(ReminderDate, "ReminderDate", Date, InsertOnly, 0)

class ToDo : public ActiveListObject {
  PV_RECORD_FIELDS(PV_TODO_FIELDS)

 public:
  static const schema::RecordSchema kSchema;
  // Library only: made by its collection.
  static std::shared_ptr<ToDo> Create();
  ToDo();

  // The note text, which list pickers show.
  std::string Name() const override { return Notes(); }
  // The Name element QuickBooks gave (to-do records carry none): empty.
  std::string FullName() const override { return ListObject::Name(); }
  // Given by the collection; empty for a to-do made by Add.
  std::string CollectionKey() const override { return collectionKey_; }
  // Library only.
  void SetCollectionKey(std::string key) { collectionKey_ = std::move(key); }

 private:
  std::string collectionKey_;
};

class ToDoList : public ListCollection {
 public:
  static const schema::CollectionProfile kProfile;
  static std::shared_ptr<ToDoList> Create();
  ToDoList();

  // Clears Errors, then master only (0x800403FD otherwise). The New to-do is
  // appended without a key: it is found by position, or by ListID once
  // committed.
  std::shared_ptr<ToDo> Add(const std::string& Notes = {}, bool IsActive = true,
                            bool IsDone = false, platform::OleDate ReminderDate = {});
  // Every to-do, active or not, of that done status. A status outside 1 to 3
  // raises 0x800403EB ("Unknown Code") before anything is sent. Returns Count.
  std::int32_t GetByDoneStatus(qbEnumDoneStatus DoneStatus, std::int32_t MaxReturned = 0,
                               const std::string& sMDBPath = {});
  // As the other lists, but with bRemove the to-do found for the ListID
  // leaves the collection whatever its key.
  std::int32_t Delete(const std::string& ListID, bool bRemove = true);
  std::shared_ptr<ToDo> ToDoAt(const platform::Variant& vntIndexKey) const;
};

}  // namespace Pavimo60
