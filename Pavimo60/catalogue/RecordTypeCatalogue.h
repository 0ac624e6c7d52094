#pragma once
// The catalogue of record types: one row per QuickBooks record type and table
// of the sync database, holding every fact that more than one part of the
// system needs about it (its number, names, query request, collection, kind,
// the qbXML version it needs, what its queries ask for, how the loader fills
// it, how its deletions are asked for and which custom-field list the writer
// numbers its values by). The database library's table catalogue, the
// loader's dispatch, the Company's collections, populate and refresh, the
// deleted-records sweep and the writer all read it, so a table's facts are
// written once.
//
// Plain data and lookups only: this header is included widely.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace Pavimo60 {

// The Company's collection properties, in the order of its interface
// (RecordTypeRows.inc).
enum class CollectionSlot : std::int8_t {
  None = -1,
#define PV_SLOT(property, list, ...) property,
#include "Pavimo60/catalogue/RecordTypeRows.inc"
  Count_
};

// When a collection's queries empty its members (records/MemberEmptying.h
// tells each rule).
enum class Emptying : std::uint8_t { LoadReplaces, WholeListFirst, TxnFill, TxnFillBadListRaises };

// One collection of the Company.
struct CollectionRow {
  CollectionSlot slot = CollectionSlot::None;
  std::int16_t listType = 0;    // its member of the list-type enumeration; 0 none
  const char* listText = "";    // that member's text in the list-type table; empty: no row there
  const char* property = "";    // "ShipMethods"
  std::int8_t listsPlace = 0;   // its place in the Company's Lists, 1 first; 0: not in Lists
  const char* listsKey = "";    // its key in Lists when not its list text without blanks
  bool made = true;             // made when the Company is; otherwise on first use
  bool master = true;           // the Company flags it as the master collection
  Emptying emptying = Emptying::LoadReplaces;
  bool global = true;           // the global object has a getter for it
  bool kept = false;            // held by the Company itself, not made by a factory of the slot

  // The key it stands under in Lists; empty when it is not in Lists.
  std::string_view ListsKey() const;
};

// What the records of a table are.
enum class RecordKind : std::uint8_t {
  Detail,  // line or detail rows of other records, not a type of its own
  List,    // every record that is not a transaction (lists, the company, custom-field definitions)
  Txn,     // transactions
};

// How the background loader hands the table to its collection: "TXN",
// "AGGREGATE" (a collection of several record kinds) or the empty text.
enum class LoaderKind : std::uint8_t { Plain, Txn, Aggregate };

// Flags of a row, named in the catalogue's rows.
enum RecordFlag : std::uint64_t {
  kAggregateRow = 1u << 0,           // a group row (bill payments, terms, names, items)
  kTxnRequests = 1u << 1,            // its requests get the transaction handling
  kLineItems = 1u << 2,              // its queries ask for line items
  kLinkedTxns = 1u << 3,             // its queries ask for linked transactions
  kQueryCustomFields = 1u << 4,      // its queries ask for custom fields (OwnerID 0)
  kSelectChildren = 1u << 5,         // a group whose members are tables of their own
  kCollectionCustomFields = 1u << 6, // its collection is switched to read custom fields
  kLoadInBlocks = 1u << 7,           // the loader reads a full load of it in iterator blocks
  kLoadAsItems = 1u << 8,            // the loader's full load goes through item population
  kRefreshInFull = 1u << 9,          // no modified date to filter on: a refresh loads it whole
  kUSOnly = 1u << 10,                // US editions only
  kPremier = 1u << 11,               // needs the Premier product
  kIndexTable = 1u << 12,            // an index table listing its members' records (items, terms, names)
  kListable = 1u << 13,              // before the iterator, its IDs are listed and fetched by multiple IDs
  kLoadThroughGroup = 1u << 14,      // the loader loads it as its group's table (the bill payment kinds)
  kNameRangeQuery = 1u << 15,        // its collection answers a name-range load (items go by member type)
  kIteratorFallback = 1u << 16,      // a failed iterator load goes on by listing its IDs, that listing
                                     // traced and every chunk asking for custom fields
  kPacedListing = 1u << 17,          // its ID listing is timed afresh, waited out when it crossed a
                                     // minute, and its count logged
  kWholeAnswer = 1u << 18,           // QuickBooks answers its query whole; it has no iterator
  kDeletedWithEvery = 1u << 19,      // its deletions are among those asked for when no type is given
  kDeletedWithCombined = 1u << 20,   // its deletions are asked for only with the combined transaction table's
  kRefetchWhenApplied = 1u << 21,    // a payment written in an update that applies to one fetches it again
  kRefetchWhenLinked = 1u << 22,     // a record written in an update that links to one fetches it again
  kNoActiveStatus = 1u << 23,        // a list whose queries take no ActiveStatus filter
  kLoadThroughDatabase = 1u << 24,   // the loader hands its load to the database library (the names,
                                     // whose collection holds several record kinds)
  kLoaderNamed = 1u << 25,           // a table of the loader's own table of names (the first 57), which
                                     // the database library also finds a collection for; the later
                                     // tables the loader does not know and the database loads them alone
  kLibraryTxnType = 1u << 26,        // its object type is one of the library's own transaction types
                                     // (modQBObjLib's test); time tracking, vendor credits, item receipts
                                     // and the later transaction kinds are not
  kFreshCollection = 1u << 27,       // its loads query a collection made for them, never the company's
  kSavesAppFieldsOnly = 1u << 28,    // a save of its record commits the application's fields alone, never
                                     // its QuickBooks custom fields nor its lines'
  kCommitLeavesValues = 1u << 29,    // a commit through its collection saves none of its records' values
                                     // (custom or application fields); only their own save does
  kNamesNotFollowed = 1u << 30,      // the customers and vendors its rows name are not fetched again by a
                                     // refresh that wrote them
  kMembersChangeType = 1u << 31,     // a group whose members' records a user may give another of its types
                                     // (an item's in its edit window, a term's in Edit Terms, an other
                                     // name's in Change Other Name Types): a record stands in one
                                     // member's table
  kIndexRowsOnly = 1ull << 32,       // an index whose load writes its own rows alone (ListID, full name,
                                     // the member's table), never a member's: the names, each name table
                                     // loaded by its own query
};

// The records of one iterator block, and of one chunk of listed IDs.
inline constexpr std::int32_t kBlockRecords = 100;
// The records of one block of the reading of the values QuickBooks keeps
// (keptByQuickBooks): an ID and a few values each.
inline constexpr std::int32_t kKeptValueBlockRecords = 1000;

// One row of the catalogue. The rows are written with their fields named
// (RecordTypeRows.inc); a field left out takes the default given here.
struct RecordType {
  std::int16_t number = 0;      // its value in the table-name enumeration; 0 for a shared detail table
  std::int16_t objectType = 0;  // its value in the object-type enumeration; 0 none
  const char* name = "";        // display name, "Sales Order"
  const char* tableName = "";   // the sync database's table, "salesorder"
  const char* spellings = "";   // further names it is known by, "; "-separated ("Item" for Items)
  const char* request = "";     // its query request, "SalesOrderQueryRq"; empty: none of its own
  CollectionSlot collection = CollectionSlot::None;  // the Company's collection of its records
  RecordKind kind = RecordKind::List;
  LoaderKind loaderKind = LoaderKind::Plain;
  std::int32_t minVersion = 0;    // the qbXML version it needs, times 10,000; 0 and below: never selectable
  std::int32_t onlineVersion = 0; // the same with the online edition; 0: not available online
  std::uint64_t flags = 0;        // RecordFlag bits
  // The qbXML version, times 10,000, from which its queries may ask for its
  // linked transactions (kLinkedTxns): a QuickBooks before it refuses a
  // request naming IncludeLinkedTxns whole, and its collection's
  // IncludeLinkedTxns raises 0x800403ED. 0: whenever it has them.
  std::int32_t linkedTxnsFrom = 0;
  // The object type its deletions are asked for by (its own unless the row
  // says otherwise); 0: by its name.
  std::int16_t deletedType = objectType;
  std::int16_t customFieldOwner = 0;  // the owner kind whose custom-field list numbers its values; 0 none
  const char* parentName = "";  // the group or owner row's name; "Multiple" for shared detail tables
  const char* children = "";    // its child tables' names in order, "; "-separated
  std::int16_t txnListType = 0;  // its value in the transaction-type enumeration of the ID listing; 0 none
  // Its value in the member-type enumeration of its group's collection (the
  // item type of an item table, the terms type of a terms table); 0 for the
  // group itself and for every other row.
  std::int16_t memberType = 0;
  // The QuickBooks year the main program tells a user the table needs, and
  // the table's name in that notice; 0 and empty: no notice.
  std::int16_t noticeYear = 0;
  const char* noticeName = "";
  // The elements of its records that QuickBooks keeps itself as transactions
  // are entered, changed, paid and deleted, without moving the record's
  // TimeModified ("; "-separated: a customer's Balance and TotalBalance, an
  // inventory item's QuantityOnHand and AverageCost). A refresh of the table
  // asks for every record's ID and these alone and brings the rows that
  // differ level; empty: none.
  const char* keptByQuickBooks = "";
  // The element its queries ask for its lines by where that is not
  // IncludeLineItems: a build assembly's component lines come only with
  // IncludeComponentLineItems. Empty: none of its own.
  const char* linesElement = "";

  bool Has(std::uint64_t flag) const { return (flags & flag) != 0; }
  // The records a full load asks for per iterator block; 0 when the table
  // comes as one whole answer (no request of its own, or no iterator).
  std::int32_t BlockSize() const { return *request && !Has(kWholeAnswer) ? kBlockRecords : 0; }
  // The name without its spaces ("SalesOrder"): the key it is found by.
  std::string_view Key() const;
  // Its query request's name without "QueryRq" ("CustomerMsg"): the table
  // its collection's queries hand the writer; empty for a row of no request.
  std::string_view RequestTable() const;
};

// A detail table reached only through its parent's child tables.
struct DetailTable {
  const char* parent;      // the parent row's name
  const char* name;
  const char* tableName;
  std::int32_t version;    // times 10,000
  std::uint64_t flags;     // kTxnRequests, kLinkedTxns, kQueryCustomFields, kNamesNotFollowed
  const char* parentName;
};

// Every collection of the Company, in slot order, and the one of a slot
// (none for None).
std::span<const CollectionRow> CollectionRows();
const CollectionRow* RowOf(CollectionSlot slot);
// The collections that stand in Lists, in their order there.
std::vector<const CollectionRow*> ListsOrder();

// Every row, in the catalogue's order.
std::span<const RecordType> RecordTypes();
std::span<const DetailTable> DetailTables();

// The row of a table-name value; none for 0 or a value no row has.
const RecordType* FindRecordType(std::int32_t number);
// The row known by that name (its key, its table name or one of its
// spellings; letter case ignored); none when no row is.
const RecordType* FindRecordType(std::string_view name);
// The group or owner row a row names as its parent; none for the top-level
// rows and the shared detail tables.
const RecordType* ParentOf(const RecordType& type);
// The catalogue rows a row lists as its child tables, in order (the detail
// tables reached only through it are DetailTables()).
std::vector<const RecordType*> ChildrenOf(const RecordType& type);
// The tables a group row is loaded through (the bill payments' two kinds),
// in order; none for any other row.
std::vector<const RecordType*> LoadedThrough(const RecordType& group);
// Whether an object type's deletions are asked for as list deletions: a
// list row carries it as its deleted-record type.
bool IsListDeletedType(std::int32_t objectType);
// The query request of the row known by that name; empty when no row is.
const char* RequestOf(std::string_view name);
// The row of a member type in a group's collection (the item type of an
// item table, the terms type of a terms table); for 0 the group's own index
// row; none when no row has that type.
const RecordType* MemberRow(CollectionSlot collection, std::int32_t memberType);
// Whether the records of an object type are list records (a row that
// carries it is of the list kind); false for 0 and below.
bool IsListObjectType(std::int32_t objectType);
// Whether an object type is one kind of item (service, inventory, ...): a row
// of the items' collection with a member type; false for the items' own type.
bool IsItemKindObjectType(std::int32_t objectType);
// Whether the table the writer puts a record or a line in carries the flag:
// a record's table by its name ("purchaseorder"), a detail table by the name
// of the aggregate written to it ("txnitemline" of "txnitemlinedetail");
// letter case ignored, false when no table is named so.
bool WrittenTableHas(std::string_view owner, std::uint64_t flag);
// Whether a row of that object type carries the flag (the bill payments'
// three rows share one object type); false for 0 and below.
bool ObjectTypeHas(std::int32_t objectType, std::uint64_t flag);

}  // namespace Pavimo60
