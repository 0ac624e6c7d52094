#pragma once
// TxnCollection: the collection of one transaction type, for every
// transaction type. Its queries build one request each and either load the
// answer into members or hand it to the database writer (given a database
// path); a query QuickBooks refuses puts its status into Errors and writes
// nothing, so a refused export never passes for an empty table (the members
// it leaves follow the collection's emptying rule, MemberEmptying.h). It adds New members (master only), deletes and voids by TxnID,
// validates, and commits through the one commit routine (CommitRun): one
// message with one request per New or changed member, each answer matched
// back by its requestID.
//
// A type's collection is this class with the type's profile (element class,
// object type, request, table, error word and the switches below) and a
// typed Add. The queries are also callable by name with the parameter names
// the loader and the database library use (sMDBPath, FromDate, ...).
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

#include "Pavimo60/enums/EnumTypes.h"
#include "Pavimo60/enums/LibraryStartup.h"
#include "Pavimo60/records/CommitRun.h"
#include "Pavimo60/records/MemberEmptying.h"
#include "Pavimo60/records/TxnRecord.h"
#include "platform/qbxmlrp/RequestProcessor.h"
#include "platform/runtime/Dispatch.h"
#include "platform/runtime/KeyedCollection.h"
#include "platform/runtime/OleDate.h"

namespace Pavimo60 {

class pvErrors;
class xmlBldr;

namespace schema {

// Where a query writes PaidStatus.
enum class PaidStatusPlace : std::uint8_t {
  None,              // the type has no paid status
  BeforeLineItems,   // after the filters, before IncludeLineItems (every query)
  FilteredOnly,      // the same, but GetAll, which has no filter, sends none
  // As BeforeLineItems, but GetByRefNumber writes it after IncludeLineItems.
  RefRangeAfterLineItems,
  // As FilteredOnly, but the date macro query sends none either and
  // GetByRefNumber writes it after IncludeLineItems (the bill payments).
  FilteredRefRangeAfterLineItems,
};

// Which queries take a PaidStatus argument by position (by name it is
// always read when given).
enum class PaidStatusArgs : std::uint8_t {
  Every,         // the list queries, before sMDBPath
  AllButGetAll,  // GetAll(IncludeLineItems, MaxReturned, sMDBPath)
  None,          // no query: sMDBPath follows MaxReturned
};

// What a commit does with a changed member whose type has no Mod body on
// this session.
enum class RefusedMod : std::uint8_t {
  // The refusal goes into the member's and the collection's Errors and the
  // other members still go.
  Filed,
  // The refusal (0x800403EB) leaves the commit while its message is built:
  // nothing is sent, not even the New members.
  Raises,
};

// What a Clean member sends in a commit of all.
enum class CleanSends : std::uint8_t {
  Nothing,
  ModWhenChanged,  // a Mod when its lines or addresses changed
  // A Mod when one of its line collections changed, read as the member
  // holds them (a member read without its lines is not re-read for this);
  // for types whose own state does not count their lines.
  ModWhenLinesChanged,
};

// How loaded members are keyed.
enum class MemberKey : std::uint8_t { None, TxnId };

// What the collection's Validate names as the Field of a member that fails.
enum class ValidateField : std::uint8_t {
  Position,       // its 1-based position
  CollectionKey,  // its key
  None,           // nothing: the reasons stand in the members' own Errors
};

// One request of a collection whose records QuickBooks keeps as two kinds
// (bill payments by check and by card): every list query of it runs once
// per pass, in order, each answer written to the pass's table or loaded
// with the pass's value given to each member read.
struct QueryPass {
  const char* table;    // "BillPaymentCheck": the catalogue row whose request the pass sends
  std::int32_t value;   // handed to each member the pass reads
};

struct TxnProfile {
  const char* className;         // "Invoice": error source and the not-a-member field
  // The catalogue row of its records ("Invoice"), which gives the query
  // request, the table and the object type (TargetOf).
  const char* row;
  std::shared_ptr<TxnRecord> (*newMember)();
  bool linkedTxns = false;       // IncludeLinkedTxns exists, and queries write it
  bool getMultiple = true;       // GetMultiple by IDs
  bool voidable = true;          // Void (else a missing member, 438)
  bool entityOnDateQueries = true;  // date queries take an entity filter
  PaidStatusPlace paidStatus = PaidStatusPlace::None;
  MemberKey loadKey = MemberKey::None;
  // Add gives the member a temporary TxnID from the library's pending-key
  // counter (the class name and the number) and keys it by it.
  bool pendingKeys = false;
  CleanSends cleanSends = CleanSends::ModWhenChanged;
  // The re-read of a member's lines asks for its links too.
  bool reReadLinks = true;
  // Queries ask for links only from this qbXML version on (0: any).
  std::int8_t linkedTxnsFrom = 0;
  // The re-read asks for links only as the queries do (the collection's
  // switch and the version above), not always.
  bool reReadLinksAsQueries = false;
  // The entity and account queries carry MaxReturned.
  bool maxOnNameQueries = true;
  // The queries carry IncludeLineItems when asked (a type without lines
  // never sends it).
  bool lineItems = true;
  // The element of the entity filter ("TimeTrackingEntityFilter"); none:
  // "EntityFilter".
  const char* entityFilter = nullptr;
  ValidateField validateField = ValidateField::Position;
  // Commit(Member) of a member that fails validation files 0x800403F3 under
  // "0" (off: under its position, "0" for a stranger).
  bool invalidMemberFieldZero = false;
  // Commit2 (a commit of all members) is callable by name.
  bool commit2 = true;
  // CommitAll (a commit of all members, by another name) exists.
  bool commitAll = false;
  // A collection that only reads (sales-tax payment checks): Add, Delete,
  // Void, Commit, Commit2 and GetMultiple are missing members (438), and it
  // is never the master, so nothing can reach a commit.
  bool queryOnly = false;
  // A commit of all leaves the members' keys as they are (a member that
  // fails validation is named by its own key), and a refused answer is
  // filed in the collection's Errors under its request number.
  bool commitKeepsKeys = false;
  // A refused member's reason is QuickBooks' message without its
  // "QuickBooks error message: " lead; off, the message is kept whole.
  bool cutsErrorLead = true;
  // The field of 0x800403FE (a commit of an object that is not a member);
  // none: the class name.
  const char* notMemberField = nullptr;
  // A commit of all members first keys each member by its position (the
  // field of its errors); off, members keep the keys they have and a
  // refusal is filed under the member's own key (commitKeepsKeys keeps
  // them too, filing refusals by request number).
  bool commitKeysPositions = true;
  // GetByAccountAndEntity exists (else 438 by name).
  bool accountAndEntity = false;
  // GetAll sends the bare full-table request (requestID "1", no filter, no
  // limit, no line or owner switches).
  bool fullTableGetAll = false;
  // The passes of a collection of two record kinds (none: one request, the
  // profile's own), and what a member read by a pass is given.
  std::span<const QueryPass> passes = {};
  void (*passMember)(TxnRecord&, std::int32_t value) = nullptr;
  // The kind a member is added and deleted as ("BillPaymentCheck" gives
  // BillPaymentCheckAddRq / BillPaymentCheckAdd and that delete type). With
  // it, Delete finds the member first (0x80040407 when there is none).
  const char* (*memberKind)(const TxnRecord&) = nullptr;
  // GetByEntity and GetByAccount raise a bad list (Source "Pavimo") and
  // leave the members as they are.
  bool badListsRaise = false;
  // The custom-field switch exists, and the queries carry its owner IDs.
  bool dataExtensions = true;
  // GetMultiple carries the owner IDs too.
  bool multipleOwnerIds = true;
  PaidStatusArgs paidStatusArgs = PaidStatusArgs::Every;
  RefusedMod refusedMod = RefusedMod::Filed;
  // The collection's own text of a raised refusal (none: the body's).
  const char* refusedModText = nullptr;
};

// What a profile's catalogue row gives its collection: the query request,
// the table handed to the writer (the request's record name, "Invoice" of
// "InvoiceQueryRq"), the object type of its custom-field tag and whether a
// commit saves the accepted members' values.
struct TxnTarget {
  const char* request;
  std::string table;
  voEnumListObjectType objectType;
  bool commitSavesValues;
};
// Raises 5 when the catalogue has no row of that name (a profile's mistake).
TxnTarget TargetOf(const TxnProfile& profile);

// The profile of the collection of T: its class name, its catalogue row and
// a new member by T's Create; `adjust` sets the rest (a family's profile
// sets what its types share, then the type's own).
template <class T, class Adjust>
constexpr TxnProfile ProfileOf(const char* className, const char* row, Adjust adjust) {
  TxnProfile p{
      .className = className,
      .row = row,
      .newMember = [] { return std::shared_ptr<TxnRecord>(T::Create()); },
  };
  adjust(p);
  return p;
}

}  // namespace schema

// The numbering round: for one request the session talks to the second
// processor (opened on the session's own company file on first need) at
// qbXML 2.1, so QuickBooks numbers the new transaction; processor, ticket
// and both version values are restored on every path, a raise included.
class NumberingRound {
 public:
  // Opens the thread's second processor and its session when it has none.
  static void OpenSecondSession();
  NumberingRound();
  ~NumberingRound();
  NumberingRound(const NumberingRound&) = delete;
  NumberingRound& operator=(const NumberingRound&) = delete;
  // Puts the session back (once); the destructor does it when not done.
  void Restore();

 private:
  bool active_ = false;
  std::shared_ptr<platform::qbxmlrp::RequestProcessor> processor_;
  std::string ticket_;
  std::string versionText_;
  platform::Currency version_;
};

class TxnCollection : public virtual platform::Dispatchable, private Committable {
 public:
  ~TxnCollection() override;
  const schema::TxnProfile& Profile() const { return *profile_; }
  // The request, table and object type of the profile's catalogue row.
  const schema::TxnTarget& Target() const { return target_; }
  // When its queries empty the members.
  const schema::EmptyingRule& Emptying() const { return *emptying_; }

  std::int32_t Count() const { return std::int32_t(members_.Count()); }
  // By 1-based position or key.
  std::shared_ptr<TxnRecord> Member(const platform::Variant& vntIndexKey) const;
  bool ItemExists(const platform::Variant& vntIndexKey) const;
  void Remove(const platform::Variant& vntIndexKey);
  void Clear() { members_.Clear(); }
  std::shared_ptr<pvErrors> Errors() { return errors_; }
  auto begin() const { return members_.begin(); }
  auto end() const { return members_.end(); }

  bool IncludeDataExtensions() const { return includeDataExtensions_; }
  // Raises 0x800403ED on a session older than qbXML 2.0.
  void SetIncludeDataExtensions(bool v);
  bool IncludeLinkedTxns() const { return includeLinkedTxns_; }
  // Raises 0x800403ED on a session older than the type's version for it.
  void SetIncludeLinkedTxns(bool v);

  // Queries. The Long result is Count afterwards (an export leaves the
  // members as they were); a refused query leaves its status in Errors.
  std::int32_t GetAll(bool IncludeLineItems = true, std::int32_t MaxReturned = 0, std::int32_t PaidStatus = 1,
                      const std::string& sMDBPath = {});
  std::int32_t GetByDateSpan(platform::OleDate FromDate, platform::OleDate ToDate, bool UseModifiedDate = false,
                             bool IncludeLineItems = true, std::int32_t MaxReturned = 0, std::int32_t PaidStatus = 1,
                             const std::string& sMDBPath = {}, const std::string& Entity = {},
                             bool WithChildren = false);
  // UseModifiedDate filters on the modified date (the types whose macro
  // query takes it); otherwise on the transaction date.
  std::int32_t GetByDateMacro(std::int32_t DateMacro, bool IncludeLineItems = true, std::int32_t MaxReturned = 0,
                              std::int32_t PaidStatus = 1, const std::string& sMDBPath = {},
                              const std::string& Entity = {}, bool WithChildren = false,
                              bool UseModifiedDate = false);
  // An empty list: 0x800403FB in Errors and as the result; WithChildren with
  // several names: 0x80040640. The members are emptied first.
  std::int32_t GetByEntity(const std::vector<std::string>& EntityList, bool WithChildren,
                           bool IncludeLineItems = true, std::int32_t MaxReturned = 0, std::int32_t PaidStatus = 1,
                           const std::string& sMDBPath = {});
  std::int32_t GetByAccount(const std::vector<std::string>& AccountList, bool WithChildren,
                            bool IncludeLineItems = true, std::int32_t MaxReturned = 0, std::int32_t PaidStatus = 1,
                            const std::string& sMDBPath = {});
  // One entity and one account, each with or without their children.
  std::int32_t GetByAccountAndEntity(const std::string& Account, bool AccountWithChildren, const std::string& Entity,
                                     bool EntityWithChildren, bool IncludeLineItems = true,
                                     std::int32_t MaxReturned = 0, const std::string& sMDBPath = {});
  std::int32_t GetByRefNumber(const std::string& FromRefNumber, const std::string& ToRefNumber,
                              bool IncludeLineItems = true, std::int32_t MaxReturned = 0,
                              std::int32_t PaidStatus = 1, const std::string& sMDBPath = {});
  std::int32_t GetByRefNumberMatch(const std::string& MatchString, qbEnumMatchType MatchType,
                                   bool IncludeLineItems = true, std::int32_t MaxReturned = 0,
                                   std::int32_t PaidStatus = 1, const std::string& sMDBPath = {});
  // Many IDs in one request; an empty list raises 0x800403FB, a type
  // without it 438.
  void GetMultiple(const std::vector<std::string>& TxnIds, bool IncludeLineItems = true,
                   const std::string& sMDBPath = {});
  // A member already held (without a database path), else a query.
  std::shared_ptr<TxnRecord> GetByTxnID(const std::string& TxnId, bool IncludeLineItems = true,
                                        const std::string& sMDBPath = {});
  // 0 whatever they loaded: the caller reads Count.
  std::int32_t GetBySingleEntity(const std::string& Entity, bool WithChildren, bool IncludeLineItems = true,
                                 const std::string& sMDBPath = {});
  // PaidStatus goes out only for a type with a paid status.
  std::int32_t GetBySingleAccount(const std::string& Account, bool WithChildren, bool IncludeLineItems = true,
                                  const std::string& sMDBPath = {}, std::int32_t PaidStatus = 1);

  // Raise 0x80040402 (0x80040403) with QuickBooks' message when refused;
  // with bRemove the member goes. 0.
  std::int32_t Delete(const std::string& TxnId, bool bRemove = true);
  std::int32_t Void(const std::string& TxnId, bool bRemove = true);

  // True when every member validates; each failure in Errors by position.
  bool Validate();
  // Master only. Every New or changed member that validates, or only
  // `member`; the number of errors in Errors. In error mode errors raise
  // 0x800403FF once every answer was applied and the accepted members'
  // custom fields were saved.
  std::int32_t Commit(const std::shared_ptr<TxnRecord>& member = nullptr);
  std::int32_t Commit2() { return Commit(nullptr); }

  platform::Variant Invoke(std::string_view member, const platform::DispatchArgs& args) override;

  // Library only.
  bool IsMaster() const { return isMaster_; }
  // A query-only collection stays a plain one.
  void SetIsMaster(bool v) { isMaster_ = v && !profile_->queryOnly; }
  xmlBldr& Builder();
  std::int32_t IndexOfMember(const TxnRecord& member) const;
  bool ContainsTxnId(const std::string& TxnId) const;
  // The lazy line load: reads the member again by its TxnID with its lines
  // (and links) on a builder of its own and fills only those. No answer
  // leaves the member as it was and the status in Errors.
  void GetMe(TxnRecord& member);
  // Replaces the members by the records of a query response element; with
  // a pass, appends them, each given the pass's value.
  void LoadFromResponse(pugi::xml_node queryRs, const schema::QueryPass* pass = nullptr);
  // Files a member under its CollectionKey (none when that is empty); a key
  // already held raises the keyed collection's 457. Count afterwards.
  std::int32_t AddMember(const std::shared_ptr<TxnRecord>& member);

 protected:
  explicit TxnCollection(const schema::TxnProfile& profile);

  // By name, for a type whose records have no lines: its three date queries
  // without IncludeLineItems, as GetAll(MaxReturned, sMDBPath),
  // GetByDateSpan(FromDate, ToDate, UseModifiedDate, MaxReturned, sMDBPath)
  // and GetByDateMacro(DateMacro, UseModifiedDate, MaxReturned, sMDBPath);
  // the `absent` members raise 438; any other member goes to Invoke.
  platform::Variant InvokeWithoutLines(std::string_view member, const platform::DispatchArgs& args,
                                       std::initializer_list<std::string_view> absent);

  // The typed Add's frame: clears Errors, makes the member with the defaults
  // of a new document, raises 0x800403FD unless master.
  std::shared_ptr<TxnRecord> BeginAdd();
  // Appends the filled member (keyed by its pending TxnID where the profile
  // gives one).
  void EndAdd(const std::shared_ptr<TxnRecord>& member);
  // Switched on through the type's own property (invoices, orders): off at
  // qbXML 2.1 and older; on, it opens the thread's second session.
  void SetAutoNumbers(bool v);
  bool autoNumbers_ = false;
  // The field selection every query carries (IncludeRetElement, after the
  // Include switches and before the owner IDs) on sessions above qbXML 3.0;
  // none when empty.
  void SetRetElements(std::vector<std::string> elements) { retElements_ = std::move(elements); }

 private:
  struct QueryArgs;
  // The common values of a query; Errors cleared.
  QueryArgs Args(bool includeLineItems, std::int32_t maxReturned, std::int32_t paidStatus,
                 const std::string& sMDBPath);
  std::int32_t QueryByNames(const char* tag, const char* field, const std::vector<std::string>& names,
                            bool withChildren, QueryArgs q, bool checked);
  std::int32_t RunQuery(const QueryArgs& q);
  // Writes and sends one query to `request`; the answer is kept in lastAnswer_.
  void SendQuery(const QueryArgs& q, const char* request);
  void WriteFilter(xmlBldr& b, const QueryArgs& q) const;
  std::shared_ptr<TxnRecord> GetByTxnIDInPasses(const std::string& TxnId, bool IncludeLineItems,
                                                const std::string& sMDBPath);
  // Whether this session's queries ask for linked transactions.
  bool AsksLinks() const;
  bool Outcome(const pugi::xml_document& doc, const std::string& sMDBPath, const char* table,
               const schema::QueryPass* pass = nullptr);
  bool AppendMemberRequest(TxnRecord& member, xmlBldr& b, std::size_t position);
  std::int32_t DeleteOrVoid(const std::string& TxnId, bool bRemove, bool isVoid);
  // 438 on a query-only collection.
  void RequireWrites() const;
  // Committable
  std::size_t CommitCount() const override { return members_.Count(); }
  std::string CommitKey(std::size_t position) const override;
  pvErrors& CommitErrors(std::size_t position) override;
  void CommitAccepted(std::size_t position, const CommitAnswer& answer) override;
  void CommitSaveExtras(std::size_t position) override;
  bool CommitRefused(std::size_t position, const CommitAnswer& answer, pvErrors& errors) override;

  const schema::TxnProfile* profile_;
  schema::TxnTarget target_;
  platform::KeyedCollection<std::shared_ptr<TxnRecord>> members_;
  std::shared_ptr<pvErrors> errors_;
  std::shared_ptr<xmlBldr> builder_;
  bool isMaster_ = false;
  bool includeDataExtensions_ = false;
  bool includeLinkedTxns_ = false;
  bool skipExtras_ = false;
  std::shared_ptr<pugi::xml_document> lastAnswer_;
  std::vector<std::string> retElements_;
  // When the queries empty the members (the row of the collection its
  // catalogue row names).
  const schema::EmptyingRule* emptying_;
  // After a refused query: a fill of the members leaves none, as its rule says.
  void EmptyAfterRefusal(const QueryArgs& q);
};

// A type's collection: the collection `Self` of its profile (Self::kProfile),
// made by Create, whose members are of the class `Doc`. `Base` is a
// TxnCollection of a family that adds members of its own (the card
// transactions' Add).
template <class Self, class Doc, class Base = TxnCollection>
class TxnCollectionOf : public Base {
 public:
  static std::shared_ptr<Self> Create() {
    EnsureLibraryStarted();
    return std::make_shared<Self>();
  }
  std::shared_ptr<Doc> Item(const platform::Variant& vntIndexKey) const {
    return std::static_pointer_cast<Doc>(this->Member(vntIndexKey));
  }

 protected:
  TxnCollectionOf() : Base(Self::kProfile) {}
};

}  // namespace Pavimo60
