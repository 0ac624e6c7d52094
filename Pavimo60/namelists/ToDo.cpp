#include "Pavimo60/namelists/ToDo.h"

#include <limits>

#include "Pavimo60/company/CollectionMaker.h"
#include "Pavimo60/enums/LibraryStartup.h"
#include "Pavimo60/enums/PVEnum.h"
#include "Pavimo60/enums/modQBObjLib.h"
#include "Pavimo60/enums/pvEnumValue.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/pvErrors.h"
#include "Pavimo60/session/xmlBldr.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Text.h"

namespace Pavimo60 {

using namespace schema;

#define PV_CLASS ToDo
PV_RECORD_FIELD_TABLE(PV_TODO_FIELDS)
#undef PV_CLASS

namespace {

const Field& kNotes = F(ToDo::F_Notes);
const Field& kIsDone = F(ToDo::F_IsDone);
const Field& kReminderDate = F(ToDo::F_ReminderDate);


// Empty notes and an unset reminder are left out of the request, while the two flags carry no such
// condition.
const Element kAdd[] = {
    {&kNotes, When::NotEmpty},
    {&ActiveListObject::kIsActive},
    {&kIsDone},
    {&kReminderDate, When::NotEmpty},
};

// The echo names a to-do without a reminder "None", as QuickBooks does.
void WriteReminder(const Record& r, xmlBldr& b) {
  const auto& todo = static_cast<const ToDo&>(r);
  // A date value of 0 means no reminder, so OLE's day zero, 30 December 1899, cannot be echoed as
  // a date.
  b.CreateElement("ReminderDate", todo.ReminderDate().Value() == 0
                                      ? std::string("None")
                                      : FieldText(r, kReminderDate, BoolText::Digit));
}

const Element kRet[] = {
    {&ListObject::kListID},
    {.field = &ListObject::kTimeCreated, .dateOnly = true},
    {.field = &ListObject::kTimeModified, .dateOnly = true},
    {&ListObject::kEditSequence},
    {&kNotes},
    {&ActiveListObject::kIsActive},
    {&kIsDone},
    {.write = &WriteReminder},
    {&ListObject::kUserData},
};

// Notes of 4095 characters pass and 4096 do not.
const Rule kRules[] = {
    {Check::Required, &kNotes, 0, err::kNotesNull, "Notes", msg::kNotesNull},
    {Check::MaxLength, &kNotes, 4095, err::kNotesLength, "Notes", msg::kNotesLength},
};

}  // namespace

// A to-do is never modified: its Mod body writes nothing and refuses nothing.
const RecordSchema ToDo::kSchema{
    .className = "ToDo",
    .objectType = voObjectTypeToDo,
    .listType = voListToDo,
    .read = flat::kRead,
    .add = {kAdd},
    .mod = {},
    .ret = {kRet},
    .rules = kRules,
    .fields = ToDo::kFields,
};

std::shared_ptr<ToDo> ToDo::Create() { return std::make_shared<ToDo>(); }

ToDo::ToDo() : ActiveListObject(kSchema) {}

namespace {

// A to-do read from QuickBooks is keyed by its place: the n-th record of a
// load "n~"; one read singly takes the next number not held.
void KeyByPlace(ListCollection& list, ListObject& member) {
  auto& todo = static_cast<ToDo&>(member);
  // A key once given is kept, so a second pass over the same record does not renumber it.
  if (!todo.CollectionKey().empty()) return;
  // Count is only a first guess, as removals leave gaps: with "1~" and "3~" held, n starts at 3,
  // finds "3~" taken and settles on "4~". To-dos without a key count too.
  std::int64_t n = list.Count() + 1;
  while (list.ItemExists(platform::Variant(platform::IntToText(n) + "~"))) ++n;
  todo.SetCollectionKey(platform::IntToText(n) + "~");
}

}  // namespace

const CollectionProfile ToDoList::kProfile{
    .row = "ToDo",
    .record = &ToDo::kSchema,
    .newMember = [] { return std::shared_ptr<ListObject>(ToDo::Create()); },
    .keyMember = &KeyByPlace,
};

std::shared_ptr<ToDoList> ToDoList::Create() {
  EnsureLibraryStarted();
  return std::make_shared<ToDoList>();
}

ToDoList::ToDoList() : ListCollection(kProfile) {}

std::shared_ptr<ToDo> ToDoList::Add(const std::string& Notes, bool IsActive, bool IsDone,
                                    platform::OleDate ReminderDate) {
  auto m = ToDo::Create();
  // Cleared ahead of the master check, so even a refused call drops the errors left by earlier
  // ones.
  Errors()->Clear();
  RequireMaster();
  m->SetNotes(platform::Variant(Notes));
  m->SetIsActive(IsActive);
  m->SetIsDone(platform::Variant(IsDone));
  m->SetReminderDate(platform::Variant(ReminderDate));
  // No key is set, so two to-dos with the same notes do not collide.
  AddNew(m);
  return m;
}

std::int32_t ToDoList::GetByDoneStatus(qbEnumDoneStatus DoneStatus, std::int32_t MaxReturned,
                                       const std::string& sMDBPath) {
  // The code is narrowed to 16 bits below; without this check 65537 would wrap to 1 and pass as a
  // valid status.
  if (DoneStatus < std::numeric_limits<std::int16_t>::min() ||
      DoneStatus > std::numeric_limits<std::int16_t>::max())
    platform::vb::RaiseVb(platform::vb::kOverflow);
  // Looked up before anything is cleared or sent.
  std::string status =
      modQBObjLib::DoneStatusTable()->ItemByCode(std::int16_t(DoneStatus))->Description();
  return FilteredQuery(
      [](xmlBldr& b, const void* p) {
        // The lambda captures nothing and gets the text through the untyped pointer, so this cast
        // must match the type of status.
        b.CreateElement("DoneStatus", *static_cast<const std::string*>(p));
      },
      &status, MaxReturned, sMDBPath, DefaultTarget());
}

std::int32_t ToDoList::Delete(const std::string& ListID, bool bRemove) {
  // Held from before the delete, so the member can still be located afterwards.
  std::shared_ptr<ListObject> found;
  if (auto o = GetByListID(ListID, {})) found = std::dynamic_pointer_cast<ListObject>(o);
  // The engine's delete finds the same member again without a request.
  ListCollection::Delete(ListID, false);
  // The base call was told not to remove anything, which leaves that step to this one. IndexOf
  // gives 0 for a member not in the collection, and then nothing is removed. If the delete raises,
  // this is not reached and the member stays.
  if (bRemove && found)
    if (std::int32_t pos = IndexOf(*found)) Remove(platform::Variant(pos));
  return 0;
}

std::shared_ptr<ToDo> ToDoList::ToDoAt(const platform::Variant& key) const {
  return std::static_pointer_cast<ToDo>(Member(key));
}

PV_COMPANY_COLLECTION(ToDoList)

}  // namespace Pavimo60
