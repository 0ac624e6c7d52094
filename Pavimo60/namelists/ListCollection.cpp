/*
 * Holds the members of one QuickBooks list and carries them through loading, deleting, validating
 * and committing, with the profile deciding where lists differ. A query answer becomes members
 * through QueryOutcome or SingleQueryOutcome, or goes to the database writer instead. A commit
 * numbers each request with its member's 1-based position, and the Committable callbacks find the
 * member again by that number, so positions must not shift between sending and answering. Query
 * and validation failures gather in errors_, while a commit without master rights or a refused
 * delete is raised. Invoke offers the queries and a few other calls by name.
 */
#include "Pavimo60/namelists/ListCollection.h"

#include <limits>

#include "Pavimo60/company/Company.h"
#include "Pavimo60/company/DataExtensionDefinition.h"
#include "Pavimo60/company/DataExtensionDefinitions.h"
#include "Pavimo60/company/dataExtAssignedTos.h"
#include "Pavimo60/enums/modQBObjLib.h"
#include "Pavimo60/records/Address.h"
#include "Pavimo60/session/ByNameArgs.h"
#include "Pavimo60/session/CommitAnswer.h"
#include "Pavimo60/session/DBInterface.h"
#include "Pavimo60/session/ModConvertDtypes.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/VersionGates.h"
#include "Pavimo60/session/modQBObjLib.h"
#include "Pavimo60/session/pvDataExtOwner.h"
#include "Pavimo60/session/pvErrors.h"
#include "Pavimo60/session/pvListObjectRef.h"
#include "Pavimo60/session/xmlBldr.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/KeyedItem.h"
#include "platform/runtime/Text.h"
#include "platform/xml/Xml.h"

namespace Pavimo60 {

using platform::Variant;

namespace {

// The profile's catalogue row; a profile that names none is found by its
// table.
const RecordType* RowOf(const schema::CollectionProfile& profile) {
  // A named row wins over the table: CustomerMessages is found by its row "CustomerMessage", while
  // Classes, which names no row, is found by its table "Class". With neither name the result is
  // null, which the callers below handle.
  const char* name = profile.row ? profile.row : profile.tableName;
  return name ? FindRecordType(name) : nullptr;
}

// The Company's collection a profile is: its own word, or that of its
// catalogue row.
CollectionSlot CollectionOf(const schema::CollectionProfile& profile) {
  if (profile.collection != CollectionSlot::None) return profile.collection;
  const RecordType* row = RowOf(profile);
  return row ? row->collection : CollectionSlot::None;
}

// The profile's own request name wins, then the row's. Without either the result is an empty
// string, not null.
const char* ProfileRequest(const schema::CollectionProfile& profile) {
  if (profile.queryRequest) return profile.queryRequest;
  const RecordType* row = RowOf(profile);
  return row ? row->request : "";
}

std::string ProfileTable(const schema::CollectionProfile& profile) {
  if (profile.tableName) return profile.tableName;
  const RecordType* row = RowOf(profile);
  return row ? std::string(row->RequestTable()) : std::string();
}

}  // namespace

// The names a profile leaves out are its record's.
ListCollection::ListCollection(const schema::CollectionProfile& profile)
    : profile_(&profile),
      request_(ProfileRequest(profile)),
      table_(ProfileTable(profile)),
      emptying_(&schema::EmptyingFor(CollectionOf(profile))),
      className_(profile.className ? profile.className : profile.record->className),
      listType_(profile.listType != voEnumListType(-1) ? profile.listType : profile.record->listType),
      objectType_(profile.objectType != voEnumListObjectType(0) ? profile.objectType : profile.record->objectType),
      errors_(pvErrors::Create()) {}

ListCollection::~ListCollection() = default;

xmlBldr& ListCollection::Builder() {
  // Made once and then shared by the queries, because QueryOutcome and SingleQueryOutcome read the
  // status that the last request left on it.
  if (!builder_) builder_ = xmlBldr::Create();
  return *builder_;
}

// ---------------------------------------------------------------- members

std::shared_ptr<ListObject> ListCollection::Member(const Variant& key) const {
  return platform::ItemAt(members_, key);
}

std::shared_ptr<pvListObject> ListCollection::Item(const Variant& key) { return Member(key); }

bool ListCollection::ItemExists(const Variant& key) {
  return platform::HasItemAt(members_, key);
}

void ListCollection::Remove(const Variant& key) {
  platform::RemoveItemAt(members_, key);
}

std::int32_t ListCollection::AddMember(const std::shared_ptr<ListObject>& member) {
  // keyMember runs first because it may settle the key that CollectionKey returns on the next
  // line.
  if (profile_->keyMember) profile_->keyMember(*this, *member);
  if (members_.TryAdd(member, member->CollectionKey())) return Count();
  // A held key ends in one of three ways: 0 is returned, the profile's own duplicate message is
  // raised with the full name in it, or the general error is raised. In each case the member
  // already held stays.
  if (profile_->addSkipsHeldKey) return 0;
  if (profile_->duplicateSource)
    platform::Raise(err::kNameExists, profile_->duplicateSource,
                    std::string(msg::kCustomerDuplicatedPrefix) + member->FullName() + msg::kCustomerDuplicatedSuffix);
  platform::vb::RaiseVb(platform::vb::kKeyAlreadyExists);
}

// Compares identity, not keys, so another object with the same key does not count. The result is
// 1-based, which leaves 0 free to mean "not a member".
std::int32_t ListCollection::IndexOf(const ListObject& member) const {
  std::int32_t i = 0;
  for (const auto& m : members_) {
    ++i;
    if (m.get() == &member) return i;
  }
  return 0;
}

void ListCollection::RequireMaster() const {
  if (!isMaster_) platform::Raise(err::kMasterOnly, className_, msg::kMasterOnly);
}

void ListCollection::AddNew(const std::shared_ptr<ListObject>& member) {
  // Add comes before LinkChild, so a member refused for its key is never hung under a parent.
  members_.Add(member, member->CollectionKey());
  if (member->SupportsChildren()) modQBObjLib::LinkChild(*this, *member);
}

void ListCollection::SetIncludeDataExtensions(bool v) {
  // Checked before the switch is written, so a session that is too old raises and leaves the
  // switch as it was.
  modQBObjLib::RequireQBXMLVersion(2);
  includeDataExtensions_ = v;
}

// ---------------------------------------------------------------- loading

std::shared_ptr<ListObject> ListCollection::NewMemberFor(pugi::xml_node ret) const {
  // Without memberFor the collection holds a single kind and the element's name is not looked at.
  // With it, an unknown element is reported and null comes back, so callers must test the result.
  if (!profile_->memberFor) return NewMember();
  auto m = profile_->memberFor(ret);
  if (!m)
    modQBObjLib::ReportUnknownField(className_,
                                    std::string(msg::kUnknownFieldPrefix) + ret.name());
  else if (profile_->memberBuilt)
    profile_->memberBuilt(const_cast<ListCollection&>(*this), *m);
  return m;
}

void ListCollection::LoadFromDom(pugi::xml_node queryRs) {
  // The old members go before the answer is read, so an answer without records leaves the
  // collection empty.
  members_.Clear();
  pugi::xml_node records = profile_->responseRecords ? profile_->responseRecords(queryRs) : queryRs;
  for (auto child : platform::xml::ChildElements(records)) {
    auto m = NewMemberFor(child);
    if (!m) continue;
    // The record is read before it is added, since its key comes from what was read.
    m->LoadFromDom(child);
    AddMember(m);
  }
  // Linking waits until all records are in, so a child may come before its parent in the answer. A
  // profile with afterLoad replaces this step, and its hook must do any linking the list needs.
  if (profile_->afterLoad) profile_->afterLoad(*this);
  else if (profile_->record->hierarchical) modQBObjLib::LinkChildren(*this);
}

namespace {

// A record read back to be sent again as new sends its addresses too: they
// are as new as the record (its other parts keep the state the read left).
void AddressesNew(Record& record) {
  for (const schema::Field& f : record.Schema().fields)
    if (f.kind == schema::Kind::Aggregate)
      if (auto* address = dynamic_cast<Address*>(f.part(record))) address->SetObjectState(voObjectStateNew);
}

}  // namespace

void ListCollection::LoadNewFromNodes(const std::vector<pugi::xml_node>& nodes) {
  members_.Clear();
  for (auto node : nodes) {
    // Only the first child element of a node is the record. A node without one still yields an
    // empty New member.
    pugi::xml_node body;
    for (auto c : platform::xml::ChildElements(node)) {
      body = c;
      break;
    }
    // A body of a kind the collection holds, each kind by its element.
    auto m = profile_->memberFor && body ? NewMemberFor(body) : NewMember();
    if (!m) continue;
    if (body) m->LoadFromDom(body);
    // Set after the read, so that whatever state reading leaves, a commit writes an add request
    // for the record.
    m->SetObjectState(voObjectStateNew);
    AddressesNew(*m);
    AddMember(m);
  }
  // A list of one kind links its children as a load does; a list of several
  // kinds (entities) leaves them unlinked.
  if (!profile_->memberFor && profile_->record->hierarchical) modQBObjLib::LinkChildren(*this);
}

void ListCollection::AddBuilderError(const xmlBldr& b) {
  if (b.ErrNumber() != 0) errors_->Add(b.ErrNumber(), "", b.ErrMsg());
}

void ListCollection::SaveResponseToMdb(pugi::xml_node queryRs, const std::string& sMDBPath,
                                       const char* table) {
  platform::OleDate lastUpdate;
  RequireDatabaseWriter()->GenMakeDBRecs(queryRs, sMDBPath, table, lastUpdate);
}

std::int32_t ListCollection::QueryOutcome(const pugi::xml_document& doc, const std::string& sMDBPath,
                                          const schema::QueryTarget& target) {
  auto& b = Builder();
  // There are three outcomes: a plain failure only files its status, a database path sends the
  // answer to the writer, and otherwise the answer replaces the members. Count is returned in each
  // case, so with a database path it tells how many members are held, not how many records were
  // written.
  const std::int32_t status = b.ErrNumber();
  // A partial answer (what the login may read) is loaded, then noted.
  bool partial = false;
  // A partialStatus of 0 switches this off. The status alone is not enough: the response must hold
  // at least one element, otherwise it is treated as a plain failure and the members are not
  // replaced.
  if (status != 0 && profile_->partialStatus != 0 && status == profile_->partialStatus) {
    auto rs = FirstResponseElement(doc);
    partial = rs && rs.find_child([](pugi::xml_node n) { return n.type() == pugi::node_element; });
  }
  if (status != 0 && !partial) {
    AddBuilderError(b);
  } else if (!sMDBPath.empty()) {
    SaveResponseToMdb(RequireFirstResponseElement(doc), sMDBPath, target.table);
  } else {
    LoadFromDom(RequireFirstResponseElement(doc));
  }
  if (partial) errors_->Add(status, "", profile_->partialMessage ? profile_->partialMessage : b.ErrMsg());
  return Count();
}

std::shared_ptr<pvListObject> ListCollection::SingleQueryOutcome(const pugi::xml_document& doc,
                                                                 const std::string& sMDBPath,
                                                                 const schema::QueryTarget& target,
                                                                 const std::string* askedName) {
  auto& b = Builder();
  // Null has several meanings here: a failed query, whose status is in Errors, an answer that went
  // to the database, or an answer with no usable record.
  if (b.ErrNumber() != 0) {
    AddBuilderError(b);
    return nullptr;
  }
  auto rs = RequireFirstResponseElement(doc);
  if (!sMDBPath.empty()) {
    SaveResponseToMdb(rs, sMDBPath, target.table);
    return nullptr;
  }
  pugi::xml_node records = profile_->responseRecords ? profile_->responseRecords(rs) : rs;
  pugi::xml_node ret;
  // Only the first record is taken, and unlike LoadFromDom nothing here clears the members: the
  // record joins those already held.
  for (auto c : platform::xml::ChildElements(records)) {
    ret = c;
    break;
  }
  if (!ret) return nullptr;
  auto m = NewMemberFor(ret);
  if (!m) return nullptr;
  m->LoadFromDom(ret);
  // The asked name is set before the key is read below, so a key built from the name follows what
  // the caller asked for.
  if (askedName) m->SetName(*askedName);
  // Such a list hands back the member it already holds, matched by ListID first and by key second.
  // The record just read is dropped, so the held member is not refreshed by it.
  if (profile_->fullNameKeepsHeld) {
    for (const auto& held : members_)
      if (held->ListID() == m->ListID()) return held;
    if (members_.Exists(m->CollectionKey())) return members_.Item(m->CollectionKey());
  }
  AddMember(m);
  if (m->SupportsChildren()) modQBObjLib::LinkChild(*this, *m);
  return m;
}

// ---------------------------------------------------------------- delete

std::int32_t ListCollection::Delete(const std::string& ListID, bool bRemove) {
  return DeleteAs(ListID, bRemove, objectType_);
}

std::int32_t ListCollection::DeleteAs(const std::string& ListID, bool bRemove,
                                      voEnumListObjectType objectType) {
  std::string key;
  bool held = false;
  // The caller gives an ID but members are removed by full name, so the record is looked up first,
  // while it still exists. A deleteAlone list skips the lookup and therefore never removes a
  // member here.
  if (profile_->deleteAlone) bRemove = false;
  else if (auto found = GetByListID(ListID, {})) {
    key = found->FullName();
    held = members_.Exists(key);
  }
  // A builder of its own keeps the status of the last query readable on the shared one.
  auto b = xmlBldr::Create();
  b->NewClear();
  b->OpenAggregate("ListDelRq", "requestID", "1");
  b->CreateElement("ListDelType", modQBObjLib::EnumToText(objectType, voeObjectType));
  b->CreateElement("ListID", ListID);
  b->EndAggregate("ListDelRq");
  b->NewSendRequest();
  // Raising before the removal keeps the member in the collection when QuickBooks refuses the
  // delete.
  if (b->ErrNumber() != 0) platform::Raise(err::kDeleteRefused, className_, b->ErrMsg());
  if (bRemove && held) members_.Remove(key);
  return 0;
}

// ---------------------------------------------------------------- validate and commit

bool ListCollection::Validate() {
  // A query-only collection answers false without touching Errors, so false with no new error is
  // possible.
  if (profile_->queryOnly) return false;
  errors_->Clear();
  bool ok = true;
  // The loop goes on after a failure, so one call reports every failing member under its key.
  for (const auto& m : members_)
    if (!m->Validate()) {
      ok = false;
      errors_->Add(err::kValidateFailed, m->CollectionKey(), msg::kValidateFailed);
    }
  return ok;
}

bool ListCollection::AddRequest(ListObject& member, xmlBldr& b, bool bAsQueryRs,
                                std::int16_t requestID) {
  // Written as query records, members go out whatever their state. False from this method means
  // only that a Clean member had nothing to send.
  if (bAsQueryRs) {
    b.InsertQueryRs(member, requestID);
    return true;
  }
  switch (member.ObjectState()) {
    case voObjectStateNew:
      b.InsertAddRq(member, requestID);
      return true;
    case voObjectStateClean:
      return false;
    case voObjectStateDirty:
      // Refused before anything of the request is written.
      if (member.Schema().mod.refusal)
        modQBObjLib::RaiseObjectError(className_, member.Schema().mod.refusal);
      b.InsertModRq(member, requestID);
      return true;
  }
  modQBObjLib::RaiseObjectError(className_, msg::kUnknownObjectState);
}

// A member's validation may look a reference up in this very collection
// (an item's parent, a group's line items), which adds the record it finds
// and empties Errors: the members are walked as they stood, and the failures
// are noted once they all were validated.
std::int32_t ListCollection::AddAllRequests(xmlBldr& b, bool bAsQueryRs, CommitRun* run) {
  errors_->Clear();
  std::int32_t added = 0;
  std::int32_t position = 0;
  std::vector<std::shared_ptr<ListObject>> members;
  for (const auto& m : members_) members.push_back(m);
  std::vector<std::string> failed;
  for (const auto& m : members) {
    // The position advances for failed and Clean members too, because it doubles as the requestID.
    // With New, Clean and New members, the requests carry 1 and 3, and the method returns 2.
    ++position;
    if (!m->Validate()) {
      failed.push_back(m->CollectionKey());
      continue;
    }
    // A requestID is a 16-bit number, so 32767 is the last position that fits. A valid member at
    // 32768 raises, even a Clean one that would send nothing.
    if (position > std::numeric_limits<std::int16_t>::max())
      modQBObjLib::RaiseObjectError(className_, "Too many members for one commit");
    if (AddRequest(*m, b, bAsQueryRs, std::int16_t(position))) {
      ++added;
      if (run) run->Sent(std::size_t(position));
    } else if (run && !m->ListID().empty()) {
      // A member with nothing to send is still noted on the run if it has a ListID. One without an
      // ID is left out.
      run->Unsent(std::size_t(position));
    }
  }
  for (const auto& key : failed) errors_->Add(err::kValidateFailed, key, msg::kValidateFailed);
  return added;
}

std::string ListCollection::CommitKey(std::size_t position) const {
  return members_.Item(position)->CollectionKey();
}

pvErrors& ListCollection::CommitErrors(std::size_t position) { return *members_.Item(position)->Errors(); }

// The member reads what QuickBooks holds now; a key that changed with it
// (a New record's pending key, a renamed record) changes where the member
// stands, so the answers still to come reach the members their requestIDs
// name. A new key another member already holds leaves the old one.
void ListCollection::CommitAccepted(std::size_t position, const CommitAnswer& a) {
  auto& m = members_.Item(position);
  // An accepted answer without a record leaves the member and its key as they were.
  if (!a.ret) return;
  m->LoadFromDom(a.ret);
  std::string key = m->CollectionKey();
  // For example, a member at position 2 whose key turns from "A" into "B" stays at 2 under "B". If
  // another member holds "B", it stays at 2 under "A".
  if (key != members_.KeyAt(position) && !members_.Exists(key)) members_.Rekey(position, key);
}

// Each member QuickBooks took commits its custom-field values with the ID it
// now has.
void ListCollection::CommitSaveExtras(std::size_t position) {
  auto m = members_.Item(position);
  // Members whose type is not a pvDataExtOwner are passed over. The ListID must be read after
  // CommitAccepted, which loads it for a New member.
  if (auto* owner = dynamic_cast<pvDataExtOwner*>(m.get())) owner->SaveDataExtensions(m->ListID());
}

// A list whose profile names the in-use refusal files it in its own words.
bool ListCollection::CommitRefused(std::size_t position, const CommitAnswer& a, pvErrors& errors) {
  // False leaves the answer to the common handling. Otherwise two errors are filed: a general one
  // in the collection's list under the member's key, and the profile's wording in the member's own
  // list.
  if (!profile_->nameInUseMessage || !a.status || *a.status != 3180) return false;
  errors.Add(err::kCommitFailed, CommitKey(position), msg::kCommitFailed);
  CommitErrors(position).Add(err::kItemNameInUse, "QuickBooks", profile_->nameInUseMessage);
  return true;
}

void ListCollection::CommitAnswered(const std::vector<std::size_t>& accepted) {
  if (accepted.empty()) return;
  std::vector<std::shared_ptr<ListObject>> took;
  took.reserve(accepted.size());
  // Positions are turned into owning pointers first, so CommitTook receives the members themselves
  // and does not depend on where they stand.
  for (std::size_t p : accepted) took.push_back(members_.Item(p));
  CommitTook(took);
}

void ListCollection::ProcessCommitResponse(pugi::xml_node node) {
  CommitAnswer a = ReadCommitAnswer(node, members_.Count());
  // An answer without a position can only be noted in Errors, since no member can be tied to it.
  if (a.position) ApplyCommitAnswer(*this, a, *errors_, profile_->refusedField);
  else NoteUnmatchedAnswer(a, *errors_);
}

std::int32_t ListCollection::Commit(const std::shared_ptr<ListObject>& member) {
  // Tested before the master check, so a query-only collection returns 0 instead of raising.
  if (profile_->queryOnly) return 0;
  RequireMaster();
  CommitRun run(*errors_, className_, profile_->refusedField);
  auto& b = run.Builder();
  if (!member) {
    AddAllRequests(b, false, &run);
  } else if (!member->Validate()) {
    // The error names the member by key, or by position where the profile asks for it: the third
    // member gives "3", and an object outside the collection gives "0".
    errors_->Add(err::kValidateFailed,
                 profile_->invalidMemberByPosition ? platform::IntToText(IndexOf(*member)) : member->CollectionKey(),
                 msg::kValidateFailed);
  } else if (std::int32_t pos = IndexOf(*member); pos == 0) {
    // The position is looked up only after validation, which may itself add records to this
    // collection. A valid object that is no member is filed as an error and not sent.
    errors_->Add(err::kNotMember, className_, msg::kNotMember);
  } else if (AddRequest(*member, b, false, std::int16_t(pos))) {
    run.Sent(std::size_t(pos));
  } else if (!member->ListID().empty()) {
    run.Unsent(std::size_t(pos));
  }
  return run.Finish(*this);
}

// ---------------------------------------------------------------- by name

namespace {

using namespace byname;

const platform::DispatchTable<ListCollection>& Table() {
  using A = const platform::DispatchArgs&;
  // Built on the first call and shared by all collections, which works because each entry receives
  // its collection as an argument and captures nothing.
  static const auto table = [] {
    platform::DispatchTable<ListCollection> t;
    t.Add("GetAll", [](ListCollection& c, A a) {
      return Variant(c.GetAll(Long(a, 0, "MaxReturned"), Text(a, 1, "sMDBPath")));
    });
    t.Add("GetActive", [](ListCollection& c, A a) {
      return Variant(c.GetActive(Long(a, 0, "MaxReturned"), Text(a, 1, "sMDBPath")));
    });
    t.Add("GetByDateSpan", [](ListCollection& c, A a) {
      return Variant(c.GetByDateSpan(Date(a, 0, "FromDate"), Date(a, 1, "ToDate"),
                                     Long(a, 2, "MaxReturned"), Text(a, 3, "sMDBPath")));
    });
    t.Add("GetByNameRange", [](ListCollection& c, A a) {
      return Variant(c.GetByNameRange(Text(a, 0, "FromName"), Text(a, 1, "ToName"),
                                      Long(a, 2, "MaxReturned"), Text(a, 3, "sMDBPath")));
    });
    t.Add("GetByNameMatch", [](ListCollection& c, A a) {
      return Variant(c.GetByNameMatch(Text(a, 0, "MatchString"),
                                      qbEnumMatchType(Long(a, 1, "MatchType")),
                                      Long(a, 2, "MaxReturned"), Text(a, 3, "sMDBPath")));
    });
    t.Add("GetByListID", [](ListCollection& c, A a) {
      // The two lookups may find no record, so their result passes through ObjectOrNothing, while
      // the other queries return a count.
      return ObjectOrNothing(c.GetByListID(Text(a, 0, "sListID"), Text(a, 1, "sMDBPath")));
    });
    t.Add("GetByFullName", [](ListCollection& c, A a) {
      return ObjectOrNothing(
          c.GetByFullName(Text(a, 0, "sFullName"), Text(a, 1, "sMDBPath")));
    });
    // A value sets the switch (0x800403ED before qbXML 2.0); none reads it.
    t.Add("IncludeDataExtensions", [](ListCollection& c, A a) {
      Variant v = a.Get(0, "IncludeDataExtensions");
      if (Omitted(v)) return Variant(c.IncludeDataExtensions());
      c.SetIncludeDataExtensions(v.ToBool());
      return Variant();
    });
    t.Add("GetCount", [](ListCollection& c, A) { return Variant(c.GetCount()); });
    t.Add("GetFirst", [](ListCollection& c, A a) {
      return Variant(c.GetFirst(Long(a, 0, "MaxReturned"), Text(a, 1, "sMDBPath")));
    });
    t.Add("GetNext", [](ListCollection& c, A a) { return Variant(c.GetNext(Text(a, 0, "sMDBPath"))); });
    t.Add("Count", [](ListCollection& c, A) { return Variant(c.Count()); });
    // The null member selects the overload that commits every member. A single member cannot be
    // committed by name.
    t.Add("Commit", [](ListCollection& c, A) { return Variant(c.Commit(nullptr)); });
    t.Add("Validate", [](ListCollection& c, A) { return Variant(c.Validate()); });
    t.Add("Clear", [](ListCollection& c, A) {
      c.Clear();
      return Variant();
    });
    return t;
  }();
  return table;
}

}  // namespace

Variant ListCollection::Invoke(std::string_view member, const platform::DispatchArgs& args) {
  return Table().Invoke(*this, member, args);
}

}  // namespace Pavimo60
