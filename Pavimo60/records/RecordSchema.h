#pragma once
// Record schemas: a QuickBooks record type described by data.
//
// A type is
//   - its fields: plain descriptors (qbXML element, kind, setter rule, table)
//     whose get and set functions are generated from one X-macro list in the
//     type's header (PV_RECORD_FIELDS) and its .cpp (PV_RECORD_FIELD_TABLE);
//   - the ordered Add, Mod and Ret element lists, each entry a field or a hook
//     with its condition and minimum qbXML version;
//   - the elements its reader accepts (every other one is reported as unknown
//     and passed over);
//   - its validation rules;
//   - for a collection, its profile (request and table names, the switches in
//     which collections differ).
// Besides plain values and references a field may be a part of the record:
// an Aggregate (a nested record with a schema of its own, such as an
// address) or Lines (repeated child records with their schema, their
// element names by owner type and an optional group line holding lines).
// Each field has a "set" flag (a public setter sets it; the reader leaves it)
// and each line a state (New, Clean, Dirty, removed), so a Mod body comes
// from the engine: a new line goes out with TxnLineID "-1", a changed one
// with its ID, a removed one not at all.
// One reader, one writer and one validator (RecordEngine.cpp) interpret every
// schema, so adding a type is a schema plus its hooks, never a copied class.
// The descriptors are plain aggregates with function pointers: nothing here
// is a template, so the engine is compiled once.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

#include "Pavimo60/enums/EnumTypes.h"
#include "Pavimo60/catalogue/RecordTypeCatalogue.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "platform/runtime/Currency.h"
#include "platform/runtime/OleDate.h"
#include "platform/runtime/Variant.h"

namespace Pavimo60 {

class ListObject;
class ListCollection;
class LineRecord;
class Record;
class RecordLines;
class pvListObjectRef;
class xmlBldr;

namespace schema {

// How a field's value is held and how its element text converts.
enum class Kind : std::uint8_t {
  Text,      // as written
  Bool,      // "true"/"false" in any case, or a number (not 0 is true)
  Int16,     // decimal text, 16 bits
  Int32,     // decimal text, 32 bits
  Currency,  // ModConvertDtypes::TextToCurrency (a trailing "%" dropped)
  // A price or cost: a double (TextToDouble), written "0000000.00000", so
  // the five decimals qbXML carries survive.
  Price,
  // A quantity: a Single (TextToSingle), written "0000000.00000".
  Single,
  Date,      // ModConvertDtypes::TextToDate; written "yyyy-mm-dd"
  DateTime,  // ModConvertDtypes::TextToDate; written as a date-time from qbXML 2.0 on
  Enum,      // the element text is the qbXML tag or key of a row of `arg`'s table
  Ref,       // a ...Ref aggregate (ListID, FullName); `arg` is its list type
  // A Ref whose getter also answers an interface's virtual of the same name
  // (an item's SalesTaxCode for pvItem): declared `override`, else a Ref.
  OverrideRef = Ref,
  Value,     // a Variant as given (UserData); written only when it holds a value
  Aggregate, // a nested record, read and written by its own schema
  Lines,     // repeated child records (RecordLines), by their spec
};

// What a public setter does before it stores (CheckModify).
// The versioned rules compare the session's qbXML version with the rule's
// minimum: at or above it a Clean record becomes Dirty; below it a record
// that is not New refuses (0x800403EA) and keeps its value. A New record
// takes any value.
enum class Setter : std::uint8_t {
  None,        // no public setter: the reader (and the collection's Add) fill it
  InsertOnly,  // refused (0x800403EA) once the record is not New (add-only: 99, 999)
  Modify,      // a Clean record becomes Dirty (every session, none open too)
  FromV1,      // modifiable from qbXML 1.0 on: with no session open, refused
  FromV2,      // modifiable from qbXML 2.0 on
  FromV3,      // modifiable from qbXML 3.0 on
  FromV4,      // modifiable from qbXML 4.0 on
  // Needs qbXML 3.0 at all (0x800403ED on any record, New or not), then FromV3.
  RequiresV3,
  // A record that is not New needs qbXML 2.0 (else 0x800403ED, state kept);
  // a Clean one becomes Dirty.
  MarkFromV2,
  // Transactions: refused at the version itself and older (invoices at 2.0
  // and older, journal entries at 5.0 and older), modifiable above it.
  AboveV2,
  AboveV5,
};
// The minimum qbXML version of a setter rule (0 for the unversioned ones).
platform::Currency SetterMinimum(Setter rule);

struct Field {
  const char* name;     // the property name, also the field of validation errors
  const char* element;  // the qbXML element it is read from and written as
  Kind kind;
  Setter setter;
  std::int32_t arg;     // Enum: the enumeration table; Ref: the list type
  // Generated accessors. get gives the value as a Variant (a Ref gives its
  // FullName); set stores a converted value without any check; ref gives the
  // reference object of a Ref field.
  platform::Variant (*get)(const Record&);
  void (*set)(Record&, const platform::Variant&);
  pvListObjectRef* (*ref)(Record&);
  // Aggregate: the nested record (made on first use).
  Record* (*part)(Record&) = nullptr;
  // Lines: the lines (made on first use).
  RecordLines* (*lines)(Record&) = nullptr;
  // True when the record is of the class that declares the field: a schema
  // names only fields of its own class and its bases (checked by a test).
  bool (*belongs)(const Record&) = nullptr;
  // Text: stores an element's text as it stands, for the reader (the same
  // as set with a text Variant, without making one for every element).
  void (*setText)(Record&, std::string_view) = nullptr;
};

// When an element of a body is written.
enum class When : std::uint8_t {
  Always,    // also when empty
  NotEmpty,  // text not empty, number not 0, date not 0, reference set
  Hook,      // the entry's `when` hook decides
  // Changed: a plain field whose set flag is on; an aggregate that is not
  // Clean; lines of which one is not Clean or one was removed.
  Changed,
};

// A hook writes what no descriptor can (an aggregate, a computed value).
using WriteHook = void (*)(const Record&, xmlBldr&);
using WhenHook = bool (*)(const Record&);

struct ElementGroup;

struct Element {
  // The field written. An entry with a write hook names the field the hook
  // sends (none for a hook that sends no field of its own, such as an
  // identity check), so a field a hook sends under another name or form
  // still counts as sent.
  const Field* field = nullptr;
  When when = When::Always;
  platform::Currency minVersion{};  // not written on an older session
  WriteHook write = nullptr;        // replaces the field's own writing
  WhenHook whenHook = nullptr;
  bool dateOnly = false;            // a DateTime written as a date alone
  // A Bool spelled "true"/"false" in a body that spells the others "1"/"0"
  // (the IsActive of some modify bodies).
  bool boolWord = false;
  // A Ref written ListID first (pvListObjectRef::WriteXml), not FullName first.
  bool listIdFirst = false;
  // A reference written under a hook still goes out when empty (an empty
  // FullName, which clears it in QuickBooks), as an Always one does.
  bool forceRef = false;
  // A second field the write hook sends with `field` (a duration's minutes
  // with its hours).
  const Field* alsoSends = nullptr;
  // An aggregate of the record's own fields (a fixed asset's sale, an
  // employee's payroll data): its element around its own body, written from
  // this record.
  const ElementGroup* group = nullptr;
};

// How Booleans are spelled in one body: "1"/"0" or "true"/"false".
enum class BoolText : std::uint8_t { Digit, Word };

// An element list is a schema's add, mod or ret list; an Aggregate or Lines
// element writes its part by the part schema's list of the same kind.
struct ElementList {
  std::span<const Element> elements;
  BoolText boolText = BoolText::Digit;
  // Without a list the body is refused: 0x800403EB with this text; with a
  // version here, only on sessions older than it.
  const char* refusal = nullptr;
  platform::Currency refusedBelow{};
};
// The refusal text of a body on this session; none when it may be written.
const char* RefusalNow(const ElementList& body);

struct ElementGroup {
  const char* element;  // "FixedAssetSalesInfo"
  ElementList body;
};

// The element names of lines for one owner type (0: any owner).
struct LineNames {
  std::int32_t ownerType;
  const char* line;   // "InvoiceLine": "InvoiceLineAdd", "InvoiceLineMod", "InvoiceLineRet"
  const char* group;  // "InvoiceLineGroup"; none when the owner has no groups
};

struct RecordSchema;

// A Lines field: its line schema, its group schema (a group line holds its
// member lines in a Lines field of its own), and the element names.
struct LinesSpec {
  const RecordSchema* line;
  const RecordSchema* group = nullptr;
  std::span<const LineNames> names = {};
  // A Mod sends every line but the removed ones (QuickBooks drops a line a
  // Mod with lines leaves out); with this, only the New and Dirty ones.
  bool modSendsChangedOnly = false;
  // The lines of a list record (an employee's earnings): one element name in
  // every body ("Earnings", read and written as it stands), no TxnLineID.
  bool plainElements = false;
  // Lines of two kinds told apart by their element names (a journal entry's
  // debit and credit lines): `kindOf` gives the kind of an element name (-1
  // for none of these lines), `setKind` hands it to a line just read, and
  // `elementOf` names a line in the Add and Ret bodies (a Mod names every
  // line by its base name). With `retFirst` the echo writes the lines it
  // holds first, then the others, each in their order.
  int (*kindOf)(std::string_view element) = nullptr;
  void (*setKind)(LineRecord& line, int kind) = nullptr;
  const char* (*elementOf)(const LineRecord& line) = nullptr;
  bool (*retFirst)(const LineRecord& line) = nullptr;
};

// What a record's reported state counts besides its own.
enum class PartsState : std::uint8_t {
  Own,        // its own state alone (changes inside parts do not count)
  AnyPart,    // a Clean record reports Dirty when one of its parts is not Clean
};

// A reader hook sees each child element first; true when it handled it.
using ReadHook = bool (*)(Record&, pugi::xml_node child);
// Runs after a record was read (Clean) or before it is validated.
using RecordHook = void (*)(Record&);
// A type's own validation step; adds to the record's Errors.
using ValidateHook = void (*)(Record&);

enum class Check : std::uint8_t {
  Required,   // empty text: number, field label, message
  MaxLength,  // more than `limit` characters (a non-empty text only)
  Parent,     // a hierarchical record's parent must exist (0x800403F2)
  Hook,       // the rule's hook
  Resolves,   // a Ref must name an entry that resolves (an empty one fails)
  ValidRef,   // a Ref that names something must resolve (an empty one passes)
  // An Aggregate or Lines field: each part that is not Clean is validated
  // and its errors join the record's, each description led by the rule's
  // message and a blank ("Bill To Address city cannot exceed 31 characters").
  Part,
};

struct Rule {
  Check check;
  const Field* field;
  std::int32_t limit;
  ErrNum number;
  const char* errorField;  // the pvError's field; the field's name when null
  const char* message;
  ValidateHook hook = nullptr;
};

struct RecordSchema {
  const char* className;  // "ShipMethod": error source and unknown-field owner
  voEnumListObjectType objectType;
  // Of its own list (its parent reference); none for a transaction or a line.
  voEnumListType listType = voEnumListType(0);
  bool hierarchical = false;
  // The full name is built from the parent reference's full name, ":" and
  // Name every time; the FullName element read is kept for the echo alone.
  bool fullNameBuilt = false;
  Setter nameSetter = Setter::None;  // the rule of SetName
  // The elements the reader accepts besides `fields`: the shared fields of
  // the record's bases it reads.
  std::span<const Field* const> read;
  ElementList add;
  ElementList mod;
  ElementList ret;
  std::span<const Rule> rules;
  ReadHook readHook = nullptr;
  RecordHook afterRead = nullptr;
  // The type's own fields (its kFields), all read by their element unless
  // `readOwnFields` is off (a type that passes some of them over lists what
  // it reads in `read`).
  std::span<const Field> fields = {};
  bool readOwnFields = true;
  PartsState partsState = PartsState::Own;
  // The rules also run on a Clean record (its hooks look at the state for
  // what only a changed record needs); otherwise a Clean record is valid.
  bool validatesClean = false;
  // A part (an Aggregate's record) with no value: an element of it written
  // When::NotEmpty is left out. Without it a part counts as empty until it
  // changed.
  bool (*empty)(const Record&) = nullptr;
  // A new record of the type (lines and nested records are made by it).
  std::shared_ptr<Record> (*make)() = nullptr;
  // Fields a client may set that the type keeps and never sends: QuickBooks
  // works them out itself (a check's amount is its lines' sum) or takes them
  // from its own screens only. A part named here (the related units of a
  // unit-of-measure set) is read and never sent, with every field of its own.
  // The writer does not read this; the check that every settable field
  // reaches a body does, so a field left out by mistake is told apart.
  std::span<const Field* const> unsent = {};
};

// Where a collection query goes: the request sent, the table its answer is
// written to with a database path, and the object type of its custom-field
// tag. A collection's queries default to its profile's; a collection of
// several record kinds (terms, and entities, items and bill payments) aims
// them at another kind's request and table.
struct QueryTarget {
  const char* request;
  const char* table;
  voEnumListObjectType objectType;
};

// The switches in which list collections differ.
struct CollectionProfile {
  // Left out (null, -1, 0), taken from the record's schema: the object-type
  // text (error source, 0x800403FE field), the list type (0 for a collection
  // outside the list-type table) and the object type.
  const char* className = nullptr;
  // Its catalogue row ("ShipMethod"), which gives the query request and the
  // table handed to the writer (the request's name, as a transaction
  // collection's). A profile names them itself for a collection of no row
  // (the tax codes of other editions, a test's own) and the table where the
  // answers go to the group's index table (the items).
  const char* row = nullptr;
  const char* queryRequest = nullptr;  // "ShipMethodQueryRq"
  const char* tableName = nullptr;     // the sync database table handed to the writer
  // The Company's collection, for a profile whose table no catalogue row
  // names (the tax codes of the editions outside the US); left out, it is
  // the collection of the table's row.
  CollectionSlot collection = CollectionSlot::None;
  voEnumListType listType = voEnumListType(-1);
  voEnumListObjectType objectType = voEnumListObjectType(0);
  const RecordSchema* record = nullptr;
  std::shared_ptr<ListObject> (*newMember)();
  // A collection of several record types (terms, entities) makes each
  // member by its Ret element's name; none passes the element over.
  std::shared_ptr<ListObject> (*memberFor)(pugi::xml_node ret) = nullptr;
  // The field of a member's error when QuickBooks refuses its commit.
  const char* refusedField = msg::kQuickBooksField;
  // With a text, QuickBooks' 3180 (the name of a list entry in use) gives
  // the refused member 0x80040400 on field "QuickBooks" with this message.
  const char* nameInUseMessage = nullptr;
  // Queries carry the data-extension owner tags (IncludeDataExtensions).
  bool dataExtensions = false;
  // GetByFullName's query carries requestID "1".
  bool fullNameRequestId = true;
  // The owner IDs close every query of the collection (lookups by ID and the
  // filtered queries too), not only GetAll and GetActive.
  bool ownerIdsOnEveryQuery = false;
  // A record read by GetByFullName whose ListID a member already has gives
  // that member instead of a second one.
  bool fullNameKeepsHeld = false;
  // A record read by GetByFullName takes the name asked for (through its
  // Name let), so it is keyed by that text whatever QuickBooks' letter case.
  bool fullNameNamesMember = false;
  // Delete sends the ListDelRq alone: no lookup first, and the members stay
  // as they are whatever bRemove says.
  bool deleteAlone = false;
  // A list that is only read: Commit sends nothing (0) and Validate is False.
  bool queryOnly = false;
  // Commit of one member that fails validation names it in Errors by its
  // position (0 when it is no member), not by its key: a nameless member
  // has none.
  bool invalidMemberByPosition = false;
  // The filtered queries that write ActiveStatus "All" (without it
  // QuickBooks answers active records only): the name range and match, the
  // date span.
  bool nameFiltersAll = true;
  bool dateSpanAll = true;
  // GetAll sends the query request bare (no status, no limit): a list
  // QuickBooks answers whole, such as the form templates.
  bool bareQuery = false;
  // GetByFullName and GetByListID load the whole list into an empty
  // collection and then answer from the members; no query asks for one record.
  bool lookupsLoadAll = false;
  // AddMember passes over a record whose key is already held (result 0).
  bool addSkipsHeldKey = false;
  // The response element a load reads records from; the query response when null.
  pugi::xml_node (*responseRecords)(pugi::xml_node queryRs) = nullptr;
  // Runs after a load replaced the members (hierarchies link their children).
  void (*afterLoad)(ListCollection&) = nullptr;
  // Gives a record read from QuickBooks its key just before AddMember files it
  // (a list whose records have no name keys them by their place).
  void (*keyMember)(ListCollection&, ListObject&) = nullptr;
  // AddMember of a key already held raises 0x800403F9 from this source,
  // naming the member's full name (a list QuickBooks should never answer
  // with one name twice); otherwise the keyed collection's 457.
  const char* duplicateSource = nullptr;
  // GetAll, GetActive and GetByFullNames carry the collection's field
  // selection (Fields, IncludeRetElement from qbXML 4.0), and the iterator
  // queries (GetCount, GetFirst, GetNext) are the collection's.
  bool selectsFields = false;
  // A query answered with this status and records loads (or writes) them
  // and then records the status with `partialMessage` (a login that may
  // read only part of what was asked); with no record it is an error.
  std::int32_t partialStatus = 0;
  const char* partialMessage = nullptr;
  // Called for each member a load builds (the collection notes its kind).
  void (*memberBuilt)(ListCollection&, const ListObject&) = nullptr;
};

// The schema of a line record: one body for Add, Mod and Ret, no list of
// its own, no names or rules. A line that reads only some of its fields
// (and shared ones, its TxnLineID) names them in `readOnly`; otherwise it
// reads all of its own.
constexpr RecordSchema LineSchema(const char* className, std::span<const Element> body,
                                  std::span<const Field> fields, std::shared_ptr<Record> (*make)(),
                                  ReadHook readHook = nullptr, std::span<const Field* const> readOnly = {}) {
  return {.className = className,
          .objectType = voEnumListObjectType(0),
          .listType = voEnumListType(0),
          .hierarchical = false,
          .nameSetter = Setter::None,
          .read = readOnly,
          .add = {body},
          .mod = {body},
          .ret = {body},
          .rules = {},
          .readHook = readHook,
          .fields = fields,
          .readOwnFields = readOnly.empty(),
          .make = make};
}

// ---------------------------------------------------------------- the engine

// Reads a Ret element into the record: every child element in document
// order, by its local name; an unknown one goes to the unknown-field hook. A
// failed conversion leaves the reader; the fields read before stay set. The
// record ends Clean.
void ReadRecord(Record& record, pugi::xml_node ret);
// Writes one body of the record into the builder.
void WriteBody(const Record& record, const ElementList& body, xmlBldr& builder);
// Reads one child element of a Ret (or of an aggregate a hook walks) into
// the record's field of that element; false when the schema knows none.
bool ReadChild(Record& record, pugi::xml_node child);
// What is wrong with the record's schema, one line a fault: a field the
// schema names that is not of the record's class or lacks what its kind
// needs, an element that writes nothing or whose condition has nothing to
// decide by, a minimum that is no qbXML version, a rule without what its
// check reads. Empty for a sound schema.
std::vector<std::string> SchemaFaults(const Record& record);
// Checks the record's schema the first time the engine meets it, and stops
// the program on a fault (Invariant.h): the reader, writer and validator
// then rely on what the schema names without checking it again.
void RegisterSchema(const Record& record);
// Applies the schema's rules, in their order, into the record's Errors (a
// Clean record is valid at once); raises only what a lookup rule raises.
// True when Errors is empty.
bool ValidateRecord(Record& record);
// The state a record reports: its own, or by its schema's PartsState.
voEnumObjectState ReportedState(const Record& record, voEnumObjectState own);
// True when the part (an Aggregate or Lines field) changed since it was read.
bool PartChanged(const Record& record, const Field& field);

// A field value as the text qbXML carries (Bool in the body's style).
std::string FieldText(const Record& record, const Field& field, BoolText boolText,
                      bool dateOnly = false);
// An element's text converted to the field's kind.
platform::Variant ConvertText(const Field& field, std::string_view text);

}  // namespace schema

// ---------------------------------------------------------------- field lists
//
// A type lists its own fields once, one X(Property, "Element", Kind, Setter,
// Arg) per field (Arg: the enumeration table of an Enum, the list type of a
// Ref, else 0):
//   #define PV_PAYMENTMETHOD_FIELDS(X) X(PaymentMethodType, "PaymentMethodType", Enum, Modify, 0)
// In the class, PV_RECORD_FIELDS(PV_PAYMENTMETHOD_FIELDS) declares the
// members, the getters, a public setter for each field whose rule has one
// (SetPaymentMethodType, through CheckModify), the descriptors' accessors and
// the index F_PaymentMethodType into kFields. In the .cpp:
//   #define PV_CLASS PaymentMethod
//   PV_RECORD_FIELD_TABLE(PV_PAYMENTMETHOD_FIELDS)
//   #undef PV_CLASS
// defines the accessors and PaymentMethod::kFields. A field list needs one
// field at least; the fields every list has are ListObject's.

namespace schema {
// A new reference of the list type, for a Ref field's member.
std::shared_ptr<pvListObjectRef> NewRef(std::int32_t listType);
// The text of a Variant: the held text itself, or its conversion kept in
// `converted` (which lives to the end of the caller's full expression).
inline const std::string& TextOf(const platform::Variant& v, std::string&& converted = std::string()) {
  if (const std::string* held = v.StringPtr()) return *held;
  return converted = v.ToString();
}
}  // namespace schema

#define PV_KIND_TYPE_Text std::string
#define PV_KIND_TYPE_Bool bool
#define PV_KIND_TYPE_Int16 std::int16_t
#define PV_KIND_TYPE_Int32 std::int32_t
#define PV_KIND_TYPE_Currency platform::Currency
#define PV_KIND_TYPE_Price double
#define PV_KIND_TYPE_Single float
#define PV_KIND_TYPE_Date platform::OleDate
#define PV_KIND_TYPE_DateTime platform::OleDate
#define PV_KIND_TYPE_Enum std::int32_t
#define PV_KIND_TYPE_Value platform::Variant

// A text field takes the Variant's text as it stands (the reader hands every
// element's text over in a text Variant), without a converted copy first.
#define PV_KIND_FROM_Text(v) ::Pavimo60::schema::TextOf(v)
#define PV_KIND_FROM_Bool(v) (v).ToBool()
#define PV_KIND_FROM_Int16(v) (v).ToInt()
#define PV_KIND_FROM_Int32(v) (v).ToLong()
#define PV_KIND_FROM_Currency(v) (v).ToCurrency()
#define PV_KIND_FROM_Price(v) (v).ToDouble()
#define PV_KIND_FROM_Single(v) (v).ToSingle()
#define PV_KIND_FROM_Date(v) (v).ToDate()
#define PV_KIND_FROM_DateTime(v) (v).ToDate()
#define PV_KIND_FROM_Enum(v) (v).ToLong()
#define PV_KIND_FROM_Value(v) (v)

// Members and accessors of one field. A Ref field holds a reference object:
// its getter gives the FullName, its setter sets the FullName.
#define PV_FIELD_DECL_Plain(Prop, Kind_)                                             \
 public:                                                                             \
  const PV_KIND_TYPE_##Kind_& Prop() const { return m_##Prop; }                      \
                                                                                     \
 private:                                                                            \
  PV_KIND_TYPE_##Kind_ m_##Prop{};                                                   \
  static platform::Variant Get_##Prop(const ::Pavimo60::Record& o);             \
  static void Set_##Prop(::Pavimo60::Record& o, const platform::Variant& v);

#define PV_FIELD_DECL_Text(Prop, Arg) \
  PV_FIELD_DECL_Plain(Prop, Text) static void SetText_##Prop(::Pavimo60::Record& o, std::string_view v);
#define PV_FIELD_DECL_Bool(Prop, Arg) PV_FIELD_DECL_Plain(Prop, Bool)
#define PV_FIELD_DECL_Int16(Prop, Arg) PV_FIELD_DECL_Plain(Prop, Int16)
#define PV_FIELD_DECL_Int32(Prop, Arg) PV_FIELD_DECL_Plain(Prop, Int32)
#define PV_FIELD_DECL_Currency(Prop, Arg) PV_FIELD_DECL_Plain(Prop, Currency)
#define PV_FIELD_DECL_Price(Prop, Arg) PV_FIELD_DECL_Plain(Prop, Price)
#define PV_FIELD_DECL_Single(Prop, Arg) PV_FIELD_DECL_Plain(Prop, Single)
#define PV_FIELD_DECL_Date(Prop, Arg) PV_FIELD_DECL_Plain(Prop, Date)
#define PV_FIELD_DECL_DateTime(Prop, Arg) PV_FIELD_DECL_Plain(Prop, DateTime)
#define PV_FIELD_DECL_Enum(Prop, Arg) PV_FIELD_DECL_Plain(Prop, Enum)
#define PV_FIELD_DECL_Value(Prop, Arg) PV_FIELD_DECL_Plain(Prop, Value)
// The reference object is made on first use (a record read from an answer
// makes only the references the answer holds).
#define PV_FIELD_DECL_Ref(Prop, Arg) PV_FIELD_DECL_RefAs(Prop, Arg, )
#define PV_FIELD_DECL_OverrideRef(Prop, Arg) PV_FIELD_DECL_RefAs(Prop, Arg, override)
#define PV_FIELD_DECL_RefAs(Prop, Arg, Virt)                                           \
 public:                                                                             \
  std::string Prop() const Virt;                                                     \
  ::Pavimo60::pvListObjectRef& Prop##Ref() const {                                   \
    if (!m_##Prop) m_##Prop = ::Pavimo60::schema::NewRef(Arg);                       \
    return *m_##Prop;                                                                \
  }                                                                                  \
                                                                                     \
 private:                                                                            \
  mutable std::shared_ptr<::Pavimo60::pvListObjectRef> m_##Prop;                     \
  static platform::Variant Get_##Prop(const ::Pavimo60::Record& o);             \
  static void Set_##Prop(::Pavimo60::Record& o, const platform::Variant& v);    \
  static ::Pavimo60::pvListObjectRef* RefOf_##Prop(::Pavimo60::Record& o);

// A part: Aggregate (Arg the nested record's class, declared before the
// field list) or Lines (Arg the LinesSpec, needed in the .cpp only). Made on
// first use; the getter gives the part itself.
#define PV_FIELD_DECL_Aggregate(Prop, Arg)                                           \
 public:                                                                             \
  Arg& Prop() const;                                                                 \
                                                                                     \
 private:                                                                            \
  mutable std::shared_ptr<::Pavimo60::Record> m_##Prop;                              \
  static platform::Variant Get_##Prop(const ::Pavimo60::Record& o);                  \
  static void Set_##Prop(::Pavimo60::Record&, const platform::Variant&) {}           \
  static ::Pavimo60::Record* PartOf_##Prop(::Pavimo60::Record& o);
#define PV_FIELD_DECL_Lines(Prop, Arg)                                               \
 public:                                                                             \
  ::Pavimo60::RecordLines& Prop() const;                                             \
                                                                                     \
 private:                                                                            \
  mutable std::shared_ptr<::Pavimo60::RecordLines> m_##Prop;                         \
  static platform::Variant Get_##Prop(const ::Pavimo60::Record&) { return {}; }      \
  static void Set_##Prop(::Pavimo60::Record&, const platform::Variant&) {}           \
  static ::Pavimo60::RecordLines* LinesOf_##Prop(::Pavimo60::Record& o);

// The public setter, per setter rule.
#define PV_FIELD_SETTER_None(Prop, Kind_)
#define PV_FIELD_SETTER_InsertOnly(Prop, Kind_) PV_FIELD_SETTER_Checked(Prop, Kind_, true)
#define PV_FIELD_SETTER_Modify(Prop, Kind_) PV_FIELD_SETTER_Checked(Prop, Kind_, false)
#define PV_FIELD_SETTER_Checked(Prop, Kind_, insertOnly) \
 public:                                                 \
  void Set##Prop(const platform::Variant& v) {           \
    CheckModify(insertOnly);                             \
    Set_##Prop(*this, v);                                \
    MarkSet(kFields[F_##Prop]);                          \
  }
#define PV_FIELD_SETTER_FromV1(Prop, Kind_) PV_FIELD_SETTER_Rule(Prop, FromV1)
#define PV_FIELD_SETTER_MarkFromV2(Prop, Kind_) PV_FIELD_SETTER_Rule(Prop, MarkFromV2)
#define PV_FIELD_SETTER_FromV2(Prop, Kind_) PV_FIELD_SETTER_Rule(Prop, FromV2)
#define PV_FIELD_SETTER_FromV3(Prop, Kind_) PV_FIELD_SETTER_Rule(Prop, FromV3)
#define PV_FIELD_SETTER_FromV4(Prop, Kind_) PV_FIELD_SETTER_Rule(Prop, FromV4)
#define PV_FIELD_SETTER_RequiresV3(Prop, Kind_) PV_FIELD_SETTER_Rule(Prop, RequiresV3)
#define PV_FIELD_SETTER_AboveV2(Prop, Kind_) PV_FIELD_SETTER_Rule(Prop, AboveV2)
#define PV_FIELD_SETTER_AboveV5(Prop, Kind_) PV_FIELD_SETTER_Rule(Prop, AboveV5)
#define PV_FIELD_SETTER_Rule(Prop, Rule)                       \
 public:                                                       \
  void Set##Prop(const platform::Variant& v) {                 \
    CheckSetter(::Pavimo60::schema::Setter::Rule);             \
    Set_##Prop(*this, v);                                      \
    MarkSet(kFields[F_##Prop]);                                \
  }

#define PV_FIELD_ENUM_ENTRY(Prop, Elem, Kind_, Setter_, Arg) F_##Prop,
#define PV_FIELD_DECL_ENTRY(Prop, Elem, Kind_, Setter_, Arg) \
  PV_FIELD_DECL_##Kind_(Prop, Arg) PV_FIELD_SETTER_##Setter_(Prop, Kind_)

#define PV_RECORD_FIELDS(LIST)                                   \
 public:                                                         \
  enum FieldIndex { LIST(PV_FIELD_ENUM_ENTRY) F_Count_ };        \
  static const ::Pavimo60::schema::Field kFields[];              \
  /* The descriptor of one of the class's own fields, found by  \
     its index's type wherever it is called: F(Class::F_Name). */ \
  friend const ::Pavimo60::schema::Field& F(FieldIndex i) {      \
    return kFields[i];                                           \
  }                                                              \
  static bool Declares(const ::Pavimo60::Record& o);             \
  LIST(PV_FIELD_DECL_ENTRY)                                      \
 public:

// ---- in the type's .cpp

#define PV_FIELD_DEF_Plain(Class, Prop, Kind_)                                             \
  platform::Variant Class::Get_##Prop(const ::Pavimo60::Record& o) {                  \
    return platform::Variant(static_cast<const Class&>(o).m_##Prop);                      \
  }                                                                                        \
  void Class::Set_##Prop(::Pavimo60::Record& o, const platform::Variant& v) {         \
    static_cast<Class&>(o).m_##Prop = PV_KIND_FROM_##Kind_(v);                            \
  }
#define PV_FIELD_DEF_Text(Class, Prop)                                                     \
  PV_FIELD_DEF_Plain(Class, Prop, Text)                                                    \
  void Class::SetText_##Prop(::Pavimo60::Record& o, std::string_view v) {                 \
    static_cast<Class&>(o).m_##Prop.assign(v.data(), v.size());                           \
  }
#define PV_FIELD_DEF_Bool(Class, Prop) PV_FIELD_DEF_Plain(Class, Prop, Bool)
#define PV_FIELD_DEF_Int16(Class, Prop) PV_FIELD_DEF_Plain(Class, Prop, Int16)
#define PV_FIELD_DEF_Int32(Class, Prop) PV_FIELD_DEF_Plain(Class, Prop, Int32)
#define PV_FIELD_DEF_Currency(Class, Prop) PV_FIELD_DEF_Plain(Class, Prop, Currency)
#define PV_FIELD_DEF_Price(Class, Prop) PV_FIELD_DEF_Plain(Class, Prop, Price)
#define PV_FIELD_DEF_Single(Class, Prop) PV_FIELD_DEF_Plain(Class, Prop, Single)
#define PV_FIELD_DEF_Date(Class, Prop) PV_FIELD_DEF_Plain(Class, Prop, Date)
#define PV_FIELD_DEF_DateTime(Class, Prop) PV_FIELD_DEF_Plain(Class, Prop, DateTime)
#define PV_FIELD_DEF_Enum(Class, Prop) PV_FIELD_DEF_Plain(Class, Prop, Enum)
#define PV_FIELD_DEF_Value(Class, Prop)                                                    \
  platform::Variant Class::Get_##Prop(const ::Pavimo60::Record& o) {                  \
    return static_cast<const Class&>(o).m_##Prop;                                          \
  }                                                                                        \
  void Class::Set_##Prop(::Pavimo60::Record& o, const platform::Variant& v) {         \
    static_cast<Class&>(o).m_##Prop = v;                                                   \
  }
#define PV_FIELD_DEF_Ref(Class, Prop)                                                      \
  std::string Class::Prop() const { return m_##Prop ? m_##Prop->FullName() : std::string(); } \
  platform::Variant Class::Get_##Prop(const ::Pavimo60::Record& o) {                  \
    return platform::Variant(static_cast<const Class&>(o).Prop());                         \
  }                                                                                        \
  void Class::Set_##Prop(::Pavimo60::Record& o, const platform::Variant& v) {         \
    static_cast<Class&>(o).Prop##Ref().SetFullName(v.ToString());                         \
  }                                                                                        \
  ::Pavimo60::pvListObjectRef* Class::RefOf_##Prop(::Pavimo60::Record& o) {           \
    return &static_cast<Class&>(o).Prop##Ref();                                            \
  }
#define PV_FIELD_DEF_OverrideRef(Class, Prop) PV_FIELD_DEF_Ref(Class, Prop)

#define PV_FIELD_DEF_Aggregate(Class, Prop)                                                \
  platform::Variant Class::Get_##Prop(const ::Pavimo60::Record& o) {                      \
    return platform::Variant(std::shared_ptr<platform::Object>(                            \
        (static_cast<const Class&>(o).Prop(), static_cast<const Class&>(o).m_##Prop)));    \
  }                                                                                        \
  ::Pavimo60::Record* Class::PartOf_##Prop(::Pavimo60::Record& o) {                       \
    return &static_cast<Class&>(o).Prop();                                                 \
  }
#define PV_FIELD_DEF_Lines(Class, Prop)                                                    \
  ::Pavimo60::RecordLines* Class::LinesOf_##Prop(::Pavimo60::Record& o) {                 \
    return &static_cast<Class&>(o).Prop();                                                 \
  }

// The typed getters of parts, in the type's .cpp (the part types complete).
#define PV_AGGREGATE_GETTER(Class, Prop, Type)                                             \
  Type& Class::Prop() const {                                                              \
    if (!m_##Prop) m_##Prop = std::make_shared<Type>();                                   \
    return static_cast<Type&>(*m_##Prop);                                                  \
  }
#define PV_LINES_GETTER(Class, Prop, Spec)                                                 \
  ::Pavimo60::RecordLines& Class::Prop() const {                                          \
    if (!m_##Prop) m_##Prop = std::make_shared<::Pavimo60::RecordLines>(Spec, Schema().objectType); \
    return *m_##Prop;                                                                      \
  }

// The argument column and the part functions of a row, per kind.
#define PV_FIELD_ARG_Text(Arg) std::int32_t(Arg)
#define PV_FIELD_ARG_Bool(Arg) std::int32_t(Arg)
#define PV_FIELD_ARG_Int16(Arg) std::int32_t(Arg)
#define PV_FIELD_ARG_Int32(Arg) std::int32_t(Arg)
#define PV_FIELD_ARG_Currency(Arg) std::int32_t(Arg)
#define PV_FIELD_ARG_Price(Arg) std::int32_t(Arg)
#define PV_FIELD_ARG_Single(Arg) std::int32_t(Arg)
#define PV_FIELD_ARG_Date(Arg) std::int32_t(Arg)
#define PV_FIELD_ARG_DateTime(Arg) std::int32_t(Arg)
#define PV_FIELD_ARG_Enum(Arg) std::int32_t(Arg)
#define PV_FIELD_ARG_Value(Arg) std::int32_t(Arg)
#define PV_FIELD_ARG_Ref(Arg) std::int32_t(Arg)
#define PV_FIELD_ARG_OverrideRef(Arg) std::int32_t(Arg)
#define PV_FIELD_ARG_Aggregate(Arg) 0
#define PV_FIELD_ARG_Lines(Arg) 0
#define PV_FIELD_FNS_Text(Class, Prop) nullptr, nullptr, nullptr
#define PV_FIELD_FNS_Bool(Class, Prop) nullptr, nullptr, nullptr
#define PV_FIELD_FNS_Int16(Class, Prop) nullptr, nullptr, nullptr
#define PV_FIELD_FNS_Int32(Class, Prop) nullptr, nullptr, nullptr
#define PV_FIELD_FNS_Currency(Class, Prop) nullptr, nullptr, nullptr
#define PV_FIELD_FNS_Price(Class, Prop) nullptr, nullptr, nullptr
#define PV_FIELD_FNS_Single(Class, Prop) nullptr, nullptr, nullptr
#define PV_FIELD_FNS_Date(Class, Prop) nullptr, nullptr, nullptr
#define PV_FIELD_FNS_DateTime(Class, Prop) nullptr, nullptr, nullptr
#define PV_FIELD_FNS_Enum(Class, Prop) nullptr, nullptr, nullptr
#define PV_FIELD_FNS_Value(Class, Prop) nullptr, nullptr, nullptr
#define PV_FIELD_FNS_Ref(Class, Prop) &Class::RefOf_##Prop, nullptr, nullptr
#define PV_FIELD_FNS_OverrideRef(Class, Prop) PV_FIELD_FNS_Ref(Class, Prop)
#define PV_FIELD_FNS_Aggregate(Class, Prop) nullptr, &Class::PartOf_##Prop, nullptr
#define PV_FIELD_FNS_Lines(Class, Prop) nullptr, nullptr, &Class::LinesOf_##Prop

#define PV_FIELD_TEXT_Text(Class, Prop) &Class::SetText_##Prop
#define PV_FIELD_TEXT_Bool(Class, Prop) nullptr
#define PV_FIELD_TEXT_Int16(Class, Prop) nullptr
#define PV_FIELD_TEXT_Int32(Class, Prop) nullptr
#define PV_FIELD_TEXT_Currency(Class, Prop) nullptr
#define PV_FIELD_TEXT_Price(Class, Prop) nullptr
#define PV_FIELD_TEXT_Single(Class, Prop) nullptr
#define PV_FIELD_TEXT_Date(Class, Prop) nullptr
#define PV_FIELD_TEXT_DateTime(Class, Prop) nullptr
#define PV_FIELD_TEXT_Enum(Class, Prop) nullptr
#define PV_FIELD_TEXT_Value(Class, Prop) nullptr
#define PV_FIELD_TEXT_Ref(Class, Prop) nullptr
#define PV_FIELD_TEXT_OverrideRef(Class, Prop) nullptr
#define PV_FIELD_TEXT_Aggregate(Class, Prop) nullptr
#define PV_FIELD_TEXT_Lines(Class, Prop) nullptr

#define PV_FIELD_TABLE_ROW(Class, Prop, Elem, Kind_, Setter_, Arg)                        \
  {#Prop, Elem, ::Pavimo60::schema::Kind::Kind_, ::Pavimo60::schema::Setter::Setter_,     \
   PV_FIELD_ARG_##Kind_(Arg), &Class::Get_##Prop, &Class::Set_##Prop,                    \
   PV_FIELD_FNS_##Kind_(Class, Prop), &Class::Declares, PV_FIELD_TEXT_##Kind_(Class, Prop)},

// Defines the accessors and the descriptor table of a type's field list.
// `PV_CLASS` must name the class while the table is expanded.
#define PV_FIELD_DEF_ENTRY(Prop, Elem, Kind_, Setter_, Arg) PV_FIELD_DEF_##Kind_(PV_CLASS, Prop)
#define PV_FIELD_ROW_ENTRY(Prop, Elem, Kind_, Setter_, Arg) \
  PV_FIELD_TABLE_ROW(PV_CLASS, Prop, Elem, Kind_, Setter_, Arg)
#define PV_RECORD_FIELD_TABLE(LIST)                                                   \
  LIST(PV_FIELD_DEF_ENTRY)                                                            \
  bool PV_CLASS::Declares(const ::Pavimo60::Record& o) {                             \
    return dynamic_cast<const PV_CLASS*>(&o) != nullptr;                              \
  }                                                                                   \
  const ::Pavimo60::schema::Field PV_CLASS::kFields[] = {LIST(PV_FIELD_ROW_ENTRY)};

}  // namespace Pavimo60
