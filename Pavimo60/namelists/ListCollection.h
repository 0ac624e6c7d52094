#pragma once
// ListCollection: the collection of one QuickBooks list, for every list type.
// It queries the list through its request builder and either turns the answer
// into members or hands it to the database writer (when a database path is
// given), adds New members, deletes records, validates, and commits: one
// message with one request per New (or, where the type allows it, Dirty)
// member, each carrying its member's position as requestID, every answer
// matched back by that attribute.
//
// A type's collection is this class with the type's profile (request and
// table names, the switches where collections differ) and a typed Add.
// Queries are also callable by name (GetAll, GetActive, GetByDateSpan,
// GetByNameRange, GetByNameMatch, GetByListID, GetByFullName, each with
// sMDBPath), which is how the loader and the database library reach every
// collection.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

#include "Pavimo60/namelists/ListObject.h"
#include "Pavimo60/records/CommitRun.h"
#include "Pavimo60/records/MemberEmptying.h"
#include "Pavimo60/records/RecordSchema.h"
#include "Pavimo60/session/pvList.h"
#include "platform/runtime/Dispatch.h"
#include "platform/runtime/KeyedCollection.h"
#include "platform/runtime/OleDate.h"

namespace Pavimo60 {

class pvErrors;
class xmlBldr;

class ListCollection : public virtual pvList, public virtual platform::Dispatchable, private Committable {
 public:
  ~ListCollection() override;
  const schema::CollectionProfile& Profile() const { return *profile_; }
  // The request, table and object type of its queries (its catalogue row's).
  schema::QueryTarget DefaultTarget() const { return {request_, table_.c_str(), objectType_}; }
  // When its queries empty the members (the collection's row of the table).
  const schema::EmptyingRule& Emptying() const { return *emptying_; }
  // The profile's names, or its record's where it leaves them out.
  const char* ClassName() const { return className_; }
  voEnumListObjectType ObjectType() const { return objectType_; }

  // pvList
  voEnumListType ListType() const override { return listType_; }
  std::shared_ptr<pvListObject> Item(const platform::Variant& vntIndexKey) override;
  std::shared_ptr<pvErrors> Errors() override { return errors_; }
  bool ItemExists(const platform::Variant& vntIndexKey) override;
  std::int32_t Count() const override { return std::int32_t(members_.Count()); }
  void Remove(const platform::Variant& vntIndexKey) override;
  void Clear() override { members_.Clear(); }
  std::int32_t Commit() override { return Commit(nullptr); }
  bool Validate() override;
  std::int32_t GetActive(std::int32_t MaxReturned = 0, const std::string& sMDBPath = {}) override;
  std::int32_t GetAll(std::int32_t MaxReturned = 0, const std::string& sMDBPath = {}) override;
  std::shared_ptr<pvListObject> GetByFullName(const std::string& sFullName) override {
    return GetByFullName(sFullName, std::string());
  }
  std::shared_ptr<pvListObject> GetByListID(const std::string& sListID) override {
    return GetByListID(sListID, std::string());
  }

  // The member with that key or 1-based position, as the list object.
  std::shared_ptr<ListObject> Member(const platform::Variant& vntIndexKey) const;

  // Queries. With a database path the answer goes to the database writer and
  // no member is loaded; a QuickBooks status goes into Errors, never raised.
  std::shared_ptr<pvListObject> GetByFullName(const std::string& sFullName,
                                              const std::string& sMDBPath);
  std::shared_ptr<pvListObject> GetByListID(const std::string& sListID,
                                            const std::string& sMDBPath);
  std::int32_t GetByNameRange(const std::string& FromName, const std::string& ToName,
                              std::int32_t MaxReturned = 0, const std::string& sMDBPath = {});
  std::int32_t GetByNameMatch(const std::string& MatchString, qbEnumMatchType MatchType,
                              std::int32_t MaxReturned = 0, const std::string& sMDBPath = {});
  std::int32_t GetByDateSpan(platform::OleDate FromDate, platform::OleDate ToDate,
                             std::int32_t MaxReturned = 0, const std::string& sMDBPath = {});

  // Deletes the record in QuickBooks (raises 0x80040402 with QuickBooks'
  // message when refused) and, with bRemove, removes it from the members.
  std::int32_t Delete(const std::string& ListID, bool bRemove = true);
  // Master only. Sends every New member that validates (or only `member`);
  // returns the number of errors in Errors. In error mode (the session's,
  // on by default) errors left by the commit raise 0x800403FF.
  std::int32_t Commit(const std::shared_ptr<ListObject>& member);
  std::int32_t Commit2() { return Commit(nullptr); }

  // The names of QuickBooks' custom fields assigned to the collection's
  // object type, from the company's definitions; worked out on the first
  // call and kept (later changes to the definitions are not seen).
  std::vector<std::string> CustomFieldNames();

  // The field selection (voFields codes, the first element unused, as an
  // array indexed from 1 holds them) of a collection whose profile selects
  // fields. The let takes the selection as chosen even when it raises
  // 0x800403ED below qbXML 4.0 (then no array is taken).
  std::vector<std::int32_t> Fields() const { return fields_; }
  void SetFields(const std::vector<std::int32_t>& codes);
  // The element a voFields code selects (custom fields: "DataExtRet"); empty
  // for a code that names none.
  static std::string FieldElementName(std::int32_t code);
  // The iterator queries (qbXML 5.0, else 0x800403ED before anything is
  // sent; the members are emptied first). GetCount answers QuickBooks'
  // retCount of a metadata-only query (a refused query records its status
  // in Errors and counts 0); GetFirst starts an iterator of MaxReturned
  // records a block, GetNext continues it; both answer Count.
  std::int32_t GetCount();
  std::int32_t GetFirst(std::int32_t MaxReturned, const std::string& sMDBPath = {});
  std::int32_t GetNext(const std::string& sMDBPath = {});

  bool IncludeDataExtensions() const { return includeDataExtensions_; }
  // Raises 0x800403ED on a session older than qbXML 2.0.
  void SetIncludeDataExtensions(bool v);

  // By-name calls of the queries, Count, Commit, Validate and Clear; a
  // missing argument takes its default, an unknown member raises 438.
  platform::Variant Invoke(std::string_view member, const platform::DispatchArgs& args) override;

  auto begin() const { return members_.begin(); }
  auto end() const { return members_.end(); }

  // Library only.
  bool IsMaster() const { return isMaster_; }
  void SetIsMaster(bool v) { isMaster_ = v; }
  // The query builder (made on first use; its last status stays readable).
  xmlBldr& Builder();
  // A new member of the collection's type (New, not added).
  std::shared_ptr<ListObject> NewMember() const { return profile_->newMember(); }
  // The member for one Ret element (by its name where the profile says so);
  // none for an element of no type the collection holds.
  std::shared_ptr<ListObject> NewMemberFor(pugi::xml_node ret) const;
  // Adds under the member's key; returns Count (0 when the profile passes
  // over a key already held). A key already held raises 457 otherwise.
  std::int32_t AddMember(const std::shared_ptr<ListObject>& member);
  // The typed Add's start: raises 0x800403FD unless master.
  void RequireMaster() const;
  // The typed Add's end: adds the New member and links it to its parent.
  void AddNew(const std::shared_ptr<ListObject>& member);
  std::int32_t IndexOf(const ListObject& member) const;
  // With a commit run, each request written is noted on it.
  std::int32_t AddAllRequests(xmlBldr& builder, bool bAsQueryRs, CommitRun* run = nullptr);
  bool AddRequest(ListObject& member, xmlBldr& builder, bool bAsQueryRs, std::int16_t requestID);
  // Replaces the members by the records of a query response element.
  void LoadFromDom(pugi::xml_node queryRs);
  // Replaces the members by New ones read from Add bodies (each node's first
  // child element), as a saved request file holds them.
  void LoadNewFromNodes(const std::vector<pugi::xml_node>& nodes);

 protected:
  explicit ListCollection(const schema::CollectionProfile& profile);

  // The queries aimed at a target; the public ones aim at DefaultTarget.
  std::int32_t QueryByActiveStatus(qbEnumActiveStatus status, std::int32_t MaxReturned,
                                   const std::string& sMDBPath, const schema::QueryTarget& target);
  std::int32_t QueryByNameRange(const std::string& FromName, const std::string& ToName,
                                std::int32_t MaxReturned, const std::string& sMDBPath,
                                const schema::QueryTarget& target);
  std::int32_t QueryByNameMatch(const std::string& MatchString, qbEnumMatchType MatchType,
                                std::int32_t MaxReturned, const std::string& sMDBPath,
                                const schema::QueryTarget& target);
  std::int32_t QueryByDateSpan(platform::OleDate FromDate, platform::OleDate ToDate,
                               std::int32_t MaxReturned, const std::string& sMDBPath,
                               const schema::QueryTarget& target);
  std::shared_ptr<pvListObject> LookupByFullName(const std::string& sFullName, const std::string& sMDBPath,
                                                 const schema::QueryTarget& target);
  std::shared_ptr<pvListObject> LookupByListID(const std::string& sListID, const std::string& sMDBPath,
                                               const schema::QueryTarget& target);
  // Delete as a record of `objectType` (ListDelType).
  std::int32_t DeleteAs(const std::string& ListID, bool bRemove, voEnumListObjectType objectType);

  // The common end of the queries that return Count.
  std::int32_t QueryOutcome(const pugi::xml_document& doc, const std::string& sMDBPath,
                            const schema::QueryTarget& target);
  void SaveResponseToMdb(pugi::xml_node queryRs, const std::string& sMDBPath, const char* table);
  // A filtered query: the target's request with MaxReturned, ActiveStatus
  // (the given one, "All" by default; none without one), what `filter` writes (none: nothing),
  // WriteQueryTail, and the owner IDs where the profile has them on every query.
  // With `withFields` the field selection follows the tail.
  std::int32_t FilteredQuery(void (*filter)(xmlBldr&, const void*), const void* arg,
                             std::int32_t MaxReturned, const std::string& sMDBPath,
                             const schema::QueryTarget& target,
                             std::optional<qbEnumActiveStatus> status = qbStatusAny, bool withFields = false);
  // The IncludeRetElement list of the field selection (nothing unless one
  // was set and the session has qbXML 4.0).
  void WriteIncludeRetElements(xmlBldr& b) const;
  // What a collection's filtered queries carry after their filter (a
  // balance filter); nothing by default.
  virtual void WriteQueryTail(xmlBldr&) const {}
  // The records of several IDs or full names (`tag` "ListID" or "FullName"),
  // the members replaced by the answer. An empty list raises 0x800403FB
  // before anything is sent.
  // With `xmlRet` the response text is handed back as it came and nothing
  // else happens (no status, no member, no database write).
  std::int32_t QueryByIds(const char* tag, const std::vector<std::string>& ids, const std::string& sMDBPath,
                          const schema::QueryTarget& target, std::string* xmlRet = nullptr,
                          bool withFields = false);
  // Whether queries carry the owner IDs now.
  bool AsksDataExtensions() const { return profile_->dataExtensions && includeDataExtensions_; }
  // With askedName, the record read takes that name (GetByFullName's).
  std::shared_ptr<pvListObject> SingleQueryOutcome(const pugi::xml_document& doc,
                                                   const std::string& sMDBPath,
                                                   const schema::QueryTarget& target,
                                                   const std::string* askedName = nullptr);
  void AddBuilderError(const xmlBldr& builder);
  // One answer of a commit, matched by its requestID.
  void ProcessCommitResponse(pugi::xml_node node);
  // After a commit's answers were applied: the members QuickBooks took.
  virtual void CommitTook(const std::vector<std::shared_ptr<ListObject>>& /*accepted*/) {}

 private:
  std::int32_t IteratorQuery(const char* metaData, const char* iterator, std::int32_t maxReturned,
                             const std::string& sMDBPath);
  // Committable
  std::size_t CommitCount() const override { return members_.Count(); }
  std::string CommitKey(std::size_t position) const override;
  pvErrors& CommitErrors(std::size_t position) override;
  void CommitAccepted(std::size_t position, const CommitAnswer& answer) override;
  void CommitSaveExtras(std::size_t position) override;
  bool CommitRefused(std::size_t position, const CommitAnswer& answer, pvErrors& errors) override;
  void CommitAnswered(const std::vector<std::size_t>& accepted) override;

  const schema::CollectionProfile* profile_;
  // The request and table of its queries: its catalogue row's, or the
  // profile's own.
  const char* request_;
  std::string table_;
  const schema::EmptyingRule* emptying_;
  const char* className_;
  voEnumListType listType_;
  voEnumListObjectType objectType_;
  platform::KeyedCollection<std::shared_ptr<ListObject>> members_;
  std::shared_ptr<pvErrors> errors_;
  std::shared_ptr<xmlBldr> builder_;
  bool isMaster_ = false;
  bool includeDataExtensions_ = false;
  bool customFieldNamesKnown_ = false;
  std::vector<std::string> customFieldNames_;
  std::vector<std::int32_t> fields_;
  bool fieldsSet_ = false;
  std::string iteratorId_;
  std::int32_t iteratorMaxReturned_ = 0;
};

}  // namespace Pavimo60
