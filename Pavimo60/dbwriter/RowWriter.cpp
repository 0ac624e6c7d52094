// Record-to-row mapping: which column each element of a record goes to, the
// flattened aggregates (addresses, references, card and unit parts), the
// detail rows of lines, groups and payroll aggregates, and the numbered
// custom-field columns.
//
// A record type's rows all carry the same elements, so what each element
// name of a table means (which rule writes it, which columns it lands in, at
// which position of the row, whether it is a secret) is worked out once per
// table and kept as its plan; a row then costs its values, not the rules.
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <tuple>
#include <unordered_map>

#include "Pavimo60/dbwriter/RunContents.h"
#include "Pavimo60/dbwriter/SchemaDialect.h"
#include "Pavimo60/dbwriter/TableLayout.h"
#include "Pavimo60/dbwriter/WriterState.h"
#include "Pavimo60/dbwriter/modAccess.h"
#include "Pavimo60/enums/EnumTypes.h"
#include "Pavimo60/catalogue/RecordTypeCatalogue.h"
#include "Pavimo60/session/ModConvertDtypes.h"
#include "Pavimo60/session/QBConnection.h"
#include "Pavimo60/session/QbxmlRules.h"
#include "Pavimo60/session/SessionState.h"
#include "platform/runtime/Text.h"
#include "qbxml_templates/QbxmlTemplates.h"

namespace Pavimo60::modAccess::detail {

using platform::Variant;
namespace ado = platform::ado;

std::string IndexTableFor(std::string_view type);

namespace {

std::string Lower(std::string_view s) { return platform::ToLower(s); }
bool EndsWith(std::string_view s, std::string_view t) { return s.size() >= t.size() && s.ends_with(t); }

// Secrets are stored masked: card and identity numbers by their last four
// digits (as QuickBooks itself shows them), a card's security code or a
// credential not at all.
std::string StorableAs(SecretKind kind, std::string text) {
  switch (kind) {
    case SecretKind::None: return text;
    case SecretKind::CardNumber:
    case SecretKind::IdentityNumber: return MaskCardNumber(text);
    case SecretKind::CardCode:
    case SecretKind::Credential: break;
  }
  return MaskCardNumber(text, 0);
}

// An element's text as the document object gives it: a leaf's own text, an
// aggregate's descendant texts joined with single blanks. A card or identity
// number inside an aggregate (a payment's or a line's CreditCardTxnInfo) is
// masked as it would be in a column of its own. An answer may keep a text in
// its element rather than in a node of its own (platform::xml::ParseOwned):
// such a text is the element's value, and comes before its children.
std::string ElementText(pugi::xml_node e) {
  bool hasElements = false;
  for (auto c = e.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element) {
      hasElements = true;
      break;
    }
  if (!hasElements) return e.text().get();
  // Its texts in document order, walked by hand: an XPath query per
  // element cost more than the rest of a sales receipt line's row.
  std::string out;
  auto add = [&](const char* text, pugi::xml_node holder) {
    if (!out.empty()) out += ' ';
    SecretKind kind = SecretKindOf(holder.name());
    if (kind == SecretKind::None) out += text;
    else out += StorableAs(kind, text);
  };
  if (*e.value()) add(e.value(), e);
  for (pugi::xml_node n = e.first_child(); n;) {
    const auto type = n.type();
    if (type == pugi::node_pcdata || type == pugi::node_cdata) add(n.value(), n.parent());
    else if (type == pugi::node_element && *n.value()) add(n.value(), n);
    if (n.first_child()) {
      n = n.first_child();
      continue;
    }
    while (n != e && !n.next_sibling()) n = n.parent();
    if (n == e) break;
    n = n.next_sibling();
  }
  return out;
}

// The text an element stores: a leaf's own text as the document holds it (no
// copy), or what ElementText and Storable make of it, kept in `scratch`.
// `secret` is the element name's kind.
std::string_view StorableText(pugi::xml_node e, SecretKind secret, std::string& scratch) {
  // Nearly every element is a leaf holding one text, most often kept in the
  // element itself.
  pugi::xml_node c = e.first_child();
  if (secret == SecretKind::None) {
    if (!c) return e.value();
    if (c.type() == pugi::node_pcdata && !c.next_sibling() && !*e.value()) return c.value();
  }
  bool leaf = true;
  for (; c && leaf; c = c.next_sibling()) leaf = c.type() != pugi::node_element;
  if (leaf && secret == SecretKind::None) return e.text().get();
  scratch = StorableAs(secret, ElementText(e));
  return scratch;
}

// Desc is a reserved word to some kinds: the column has the name the
// database was created with. The non-US tables keep one identity-number
// column, SIN, which a UK employee's NiNumber goes to (as a UK address's
// County goes to its Province column).
std::string ColumnName(const WriterState& st, std::string_view name) {
  if (name == "Desc") return PavimoDB60::FieldName(st.dialect->descColumn);
  if (name == "NiNumber") return "SIN";
  return std::string(name);
}

// ---- plans ----------------------------------------------------------------

// A column of a row, named once and then found by its position: the position
// is checked against the name on every use (a table's recordsets of one
// call share their columns; one opened on a changed table is looked up by
// name again).
struct ColumnBinding {
  std::string name;
  int index = -1;
  std::uint64_t layout = 0;  // the fields' layout the index was checked on
};

enum class ElementKind : std::uint8_t {
  // Elements of a record's own row.
  TaxLine,            // TaxLineInfoRet: its children, TaxLineName as TaxLineInfo
  DataExt,            // a custom field: the numbered column, and its detail row where one is kept
  Skip,               // a card's transaction data, an address block
  Detail,             // an aggregate with a detail table of its own
  SalesTaxGroupLine,  // a sales-tax group's tax item: one detail row
  Ref,                // a reference: its ListID and FullName columns
  Address,            // an address: one column per part
  Parts,              // BaseUnit, CreditCardInfo, CurrencyFormat: one column per child
  Date,
  ListId,             // the key of a record replaced in update mode
  Value,              // a plain element: its text in the column of its name
  // Children of a detail row.
  LineDataExt,        // a line's custom field
  Payroll,            // Earnings, SickHours, VacationHours: rows of their own table
  GroupLines,         // a group's first line: the group's lines follow
};


// How the rows of one detail table are written from one aggregate: the
// table, the facts of the aggregate its children's rules ask, and the
// children's own plans.
struct DetailPlan {
  std::string aggLower;  // the detail base in lower case
  std::string table;     // the detail table
  bool dataExt = false, group = false, linkedTxn = false, appliedToTxn = false;
  ColumnBinding idKey{"IDKEY"}, ownerType{"OwnerType"}, groupIdKey{"GroupIDKEY"};
  std::unique_ptr<PlanTable> children;
  // The recordset on the table, found once for the call's recordsets.
  RowInserter* set = nullptr;
  std::uint64_t setEpoch = 0;
  // A group's lines: their own table and children, and the group's own
  // elements after them (which go to the group's row).
  std::unique_ptr<DetailPlan> lines;
  std::unique_ptr<PlanTable> groupTail;
};

// A child of an address, a reference or a parts element, and its column.
struct PartPlan {
  std::string element;
  ColumnBinding column;
  SecretKind secret = SecretKind::None;
};

struct ElementPlan {
  ElementKind kind = ElementKind::Value;
  SecretKind secret = SecretKind::None;
  ColumnBinding column;                 // Date, ListId, Value
  std::unique_ptr<DetailPlan> detail;   // Detail, DataExt, Payroll, GroupLines
  ColumnBinding refListId, refFullName; // Ref
  std::string partsPrefix;              // Address ("BillAddress_"), Parts ("Baseunit")
  std::vector<PartPlan> parts;          // Address, Parts, SalesTaxGroupLine
  // Detail children: the rules that remember what a row refers to.
  bool linkedTxnId = false, groupLineId = false, appliedTxnId = false;
  std::size_t order = 0;  // its place among the elements of its table, in the order first met
};

struct NameHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

}  // namespace

struct PlanTable {
  std::unordered_map<std::string, ElementPlan, NameHash, std::equal_to<>> elements;
  // The elements in the order first met, and the place after the last one
  // asked: a table's records carry their elements in one order, so the next
  // one asked is nearly always found there, without hashing its name.
  std::vector<std::pair<const std::string*, ElementPlan*>> order;
  std::size_t next = 0;
};

// Every record table's plans, by the database kind's rules (reserved and
// shortened names), the path and the table.
struct ElementPlans {
  std::map<std::tuple<const PavimoDB60::SchemaDialect*, Path, std::string>, PlanTable> tables;
  PlanTable* last = nullptr;
  const PavimoDB60::SchemaDialect* lastDialect = nullptr;
  Path lastPath = Path::Main;
  std::string lastTable;
};

PlanTable& RecordPlans(WriterState& st, const std::string& table, Path path) {
  if (!st.plans) st.plans = std::make_shared<ElementPlans>();
  auto& p = *st.plans;
  if (!p.last || p.lastDialect != st.dialect || p.lastPath != path || p.lastTable != table) {
    p.last = &p.tables[{st.dialect, path, table}];
    p.lastDialect = st.dialect;
    p.lastPath = path;
    p.lastTable = table;
  }
  return *p.last;
}

namespace {

bool IsPayrollAggregate(std::string_view n) {
  return platform::IEquals(n, "Earnings") || platform::IEquals(n, "SickHours") ||
         platform::IEquals(n, "VacationHours") || platform::IEquals(n, "EarningsRet") ||
         platform::IEquals(n, "SickHoursRet") || platform::IEquals(n, "VacationHoursRet");
}

std::unique_ptr<DetailPlan> MakeDetail(std::string aggLower, std::string table) {
  auto d = std::make_unique<DetailPlan>();
  d->aggLower = std::move(aggLower);
  d->table = std::move(table);
  d->dataExt = d->aggLower == "dataext";
  d->group = EndsWith(d->aggLower, "linegroup") || EndsWith(d->aggLower, "groupline");
  d->linkedTxn = platform::IEquals(d->aggLower, "linkedtxn");
  d->appliedToTxn = d->aggLower == "appliedtotxn";
  d->children = std::make_unique<PlanTable>();
  return d;
}

// The detail row of an aggregate of a record: its table by the path's rule.
std::unique_ptr<DetailPlan> DetailOf(const WriterState& st, const std::string& detailBase, Path path) {
  std::string aggLower = Lower(detailBase);
  std::string table =
      (path == Path::Index ? Lower(ShortenOracleName(st, aggLower, PavimoDB60::kDetailBaseLimit)) : aggLower) +
      "detail";
  return MakeDetail(std::move(aggLower), std::move(table));
}

void PlanRef(const WriterState& st, ElementPlan& p, std::string_view name) {
  p.kind = ElementKind::Ref;
  std::string prefix = ShortenOracleName(st, name, 30);
  p.refListId.name = prefix + "_ListID";
  p.refFullName.name = prefix + "_FullName";
}

// A plain or date child of a detail row (also a group's own element after its lines).
void PlanValue(const WriterState& st, ElementPlan& p, std::string_view name) {
  p.kind = IsDateElement(name) ? ElementKind::Date : ElementKind::Value;
  p.secret = SecretKindOf(name);
  p.column.name = name == "Desc" ? ColumnName(st, name) : std::string(name);
}

// What an element of a record's own row is: the rules of the record's
// elements in the order they are asked.
ElementPlan PlanRecordElement(const WriterState& st, std::string_view n, const std::string& tableName, Path path) {
  ElementPlan p;
  if (n == "TaxLineInfoRet" && path != Path::Index) {
    p.kind = ElementKind::TaxLine;
  } else if (n == "DataExtRet" || n == "DataExt") {
    p.kind = ElementKind::DataExt;
    p.detail = DetailOf(st, "DataExt", path);
  } else if (n == "CreditCardTxnInfo") {
    p.kind = ElementKind::Skip;  // card data of a payment stays out of the database
  } else if (IsDetailAggregate(n, path)) {
    p.kind = ElementKind::Detail;
    p.detail = DetailOf(st, DetailBaseFor(ResponseNameOf(tableName), n, tableName), path);
  } else if (EndsWith(n, "Ref")) {
    if (n == "ItemSalesTaxRef" && platform::IEquals(tableName, "itemsalestaxgroup")) {
      PlanRef(st, p, n);
      p.kind = ElementKind::SalesTaxGroupLine;
      p.detail = MakeDetail("itemsalestaxgroupline", "itemsalestaxgrouplinedetail");
    } else {
      PlanRef(st, p, n);
    }
  } else if (platform::IEndsWith(n, "AddressBlock")) {
    p.kind = ElementKind::Skip;
  } else if (platform::IEndsWith(n, "Address")) {
    p.kind = ElementKind::Address;
    p.partsPrefix = std::string(n) + "_";
  } else if (platform::IEquals(n, "BaseUnit") || platform::IEquals(n, "CreditCardInfo") ||
             platform::IEquals(n, "CurrencyFormat")) {
    p.kind = ElementKind::Parts;
    p.partsPrefix = platform::IEquals(n, "BaseUnit") ? "Baseunit" : "";
  } else if (IsDateElement(n)) {
    p.kind = ElementKind::Date;
    p.column.name = std::string(n);
  } else {
    p.kind = n == "ListID" && path == Path::Update ? ElementKind::ListId : ElementKind::Value;
    p.secret = SecretKindOf(n);
    p.column.name = ColumnName(st, n);
  }
  return p;
}

// What a child of a detail row is.
ElementPlan PlanDetailChild(const WriterState& st, std::string_view n, const DetailPlan& d) {
  ElementPlan p;
  if (EndsWith(n, "Ref")) {
    PlanRef(st, p, n);
  } else if (n == "DataExtRet" || n == "DataExt") {
    p.kind = ElementKind::LineDataExt;
  } else if (IsPayrollAggregate(n)) {
    p.kind = ElementKind::Payroll;
    std::string table = Lower(n);
    if (EndsWith(table, "ret")) table.resize(table.size() - 3);
    p.detail = MakeDetail(table, table + "detail");
  } else if (d.group && EndsWith(n, "LineRet")) {
    p.kind = ElementKind::GroupLines;
    std::string base(n.substr(0, n.size() - 3));
    if (base == "ItemLine") base = "TxnItemLine";
    std::string lower = Lower(base);
    p.detail = MakeDetail(lower, lower + "detail");
    p.detail->groupTail = std::make_unique<PlanTable>();
  } else {
    PlanValue(st, p, n);
    p.linkedTxnId = d.linkedTxn && n == "TxnID";
    p.groupLineId = d.group && n == "TxnLineID";
    p.appliedTxnId = d.appliedToTxn && n == "TxnID";
  }
  return p;
}

template <class Planner>
ElementPlan& PlanIn(PlanTable& t, std::string_view name, Planner plan) {
  if (t.next >= t.order.size()) t.next = 0;  // a new record begins where the last one began
  if (t.next < t.order.size() && *t.order[t.next].first == name) return *t.order[t.next++].second;
  auto it = t.elements.find(name);
  if (it == t.elements.end()) {
    it = t.elements.emplace(std::string(name), plan()).first;
    it->second.order = t.order.size();
    t.order.emplace_back(&it->first, &it->second);
  }
  t.next = it->second.order + 1;
  return it->second;
}

PartPlan& PartOf(ElementPlan& p, std::string_view child) {
  for (auto& part : p.parts)
    if (part.element == child) return part;
  PartPlan part;
  part.element = std::string(child);
  part.secret = SecretKindOf(child);
  if (p.kind == ElementKind::Address)
    part.column.name = p.partsPrefix + std::string(child == "County" ? std::string_view("Province") : child);
  else
    part.column.name = p.partsPrefix + std::string(child);
  p.parts.push_back(std::move(part));
  return p.parts.back();
}

// ---- columns ----------------------------------------------------------------

// A column the table lacks: logged once per call, and the element is passed
// over; its user is told once what to do.
void NoteMissingColumn(WriterState& st, std::string_view table, std::string_view column) {
  std::string key = std::string(table) + "." + std::string(column);
  if (FirstTelling(st, Telling::Missing, key)) {
    LogErrorLine(ado::err::kItemNotFound,
                 "Item cannot be found in the collection corresponding to the requested name or ordinal.",
                 "GenMakeDBRecs", table, column, "", Call(st).curRecordId);
    // One that is there but gives itself a value was told as such.
    const auto& columns = ColumnsOf(st, *st.conn, std::string(table));
    if (std::none_of(columns.begin(), columns.end(),
                     [&](const ado::ColumnInfo& c) { return c.ownDefault && platform::IEquals(c.name, column); }))
      NoteColumnLacking(table, column);
  }
}

// An element a rule writes no column for (a reference's child other than its
// ID and name): logged once per element and table, like a column the table
// lacks. (What a rule keeps out on purpose, an address block or a payment's
// card data, is no element without its column.)
void NotePassedOver(WriterState& st, std::string_view table, std::string_view element, std::string_view why) {
  std::string key = "passed:" + std::string(table) + "." + std::string(element);
  if (FirstTelling(st, Telling::Missing, key))
    LogErrorLine(ado::err::kItemNotFound, "No column holds this element (" + std::string(why) + "); it was passed over",
                 "GenMakeDBRecs", table, element, "", Call(st).curRecordId);
}

// The bound column's position in the row; -1 when the table has none
// (logged once, and known missing while the row's layout is the same).
// A column found is one the writer fills: its type is checked first.
int Bound(WriterState& st, RowInserter& row, ColumnBinding& c, std::string_view table) {
  if (c.layout == row.Layout()) return c.index;
  int i = c.index >= 0 && c.index < row.ColumnCount() && row.Column(c.index).name == c.name ? c.index : row.Find(c.name);
  if (i >= 0) CheckColumnKeepsValues(st, table, row, i);
  c.index = i;
  c.layout = row.Layout();
  if (i < 0) NoteMissingColumn(st, table, c.name);
  return i;
}

// A value the column refuses (0x80040E21) is logged and passed over.
void LogRejectedValue(WriterState& st, const platform::ComponentError& e, std::string_view table,
                      std::string_view column, std::string_view text) {
  LogErrorLine(e.Number, e.Description, "GenMakeDBRecs", table, column, text, Call(st).curRecordId);
}

bool IsPlainAscii(std::string_view text) {
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t w;
    std::memcpy(&w, text.data() + i, 8);
    if (w & 0x8080808080808080ull) return false;
  }
  for (; i < text.size(); ++i)
    if (static_cast<unsigned char>(text[i]) >= 0x80) return false;
  return true;
}

}  // namespace

void TellCutText(WriterState& st, std::string_view table, std::string_view column, std::size_t holds,
                 std::size_t length) {
  if (!FirstTelling(st, Telling::Cut, std::string(table) + "." + std::string(column))) return;
  LogErrorLine(0, NarrowColumnNote(table, column, holds, length), "GenMakeDBRecs", table, column, "",
               st.call ? std::string_view(st.call->curRecordId) : std::string_view());
  NoteNarrowColumn(table, column, holds, length);
}

namespace {

void StoreValue(WriterState& st, RowInserter& row, int column, const Variant& value, std::string_view table) {
  try {
    row.SetValue(column, value);
  } catch (platform::ComponentError& e) {
    if (e.Number != ado::err::kValueRejected) throw;
    LogRejectedValue(st, e, table, row.Column(column).name, value.IsString() ? value.ToString() : std::string());
  }
}

// Where a text lies: in the call's answer, which outlives the row's send
// (the row keeps a view of it), or anywhere else (the row copies it).
enum class Lies { InAnswer, Elsewhere };

void StoreText(WriterState& st, RowInserter& row, int column, std::string_view text, bool clean,
               std::string_view table, Lies lies) {
  const ado::ColumnInfo& c = row.Column(column);
  std::string owned;
  // A text has at most as many characters as bytes: only a longer one is counted.
  if (c.cls == ado::TypeClass::Text && c.definedSize > 0 && text.size() > std::size_t(c.definedSize) &&
      platform::Utf8Length(text) > std::size_t(c.definedSize)) {
    const std::size_t length = platform::Utf8Length(text);
    owned = platform::Utf8Left(text, std::size_t(c.definedSize));
    text = owned;
    TellCutText(st, table, c.name, std::size_t(c.definedSize), length);
  }
  if (clean && !IsPlainAscii(text)) {
    owned = CleanText(std::string(text));
    text = owned;
  }
  try {
    if (lies == Lies::InAnswer && owned.empty()) row.SetText(column, text);
    else row.SetTextCopy(column, text);
  } catch (platform::ComponentError& e) {
    if (e.Number != ado::err::kValueRejected) throw;
    LogRejectedValue(st, e, table, c.name, text);
  }
}

void SetBoundText(WriterState& st, RowInserter& row, ColumnBinding& c, std::string_view text, bool clean,
                  std::string_view table, Lies lies = Lies::Elsewhere) {
  if (int i = Bound(st, row, c, table); i >= 0) StoreText(st, row, i, text, clean, table, lies);
}

void SetBoundValue(WriterState& st, RowInserter& row, ColumnBinding& c, const Variant& value, std::string_view table) {
  if (int i = Bound(st, row, c, table); i >= 0) StoreValue(st, row, i, value, table);
}

// ---- the rules ------------------------------------------------------------

// The plan's detail inserter (nullptr when the table is missing, logged).
RowInserter* SetOf(WriterState& st, DetailPlan& d) {
  if (d.set && d.setEpoch == st.detailSetsEpoch) return d.set;
  d.set = DetailSet(st, d.table);
  d.setEpoch = st.detailSetsEpoch;
  return d.set;
}

// A text stored as it is, without a cut or clean-up (a key): a text longer
// than its column is refused, logged and passed over.
void SetBoundExact(WriterState& st, RowInserter& row, ColumnBinding& c, std::string_view text, std::string_view table,
                   Lies lies) {
  int i = Bound(st, row, c, table);
  if (i < 0) return;
  try {
    if (lies == Lies::InAnswer) row.SetText(i, text);
    else row.SetTextCopy(i, text);
  } catch (platform::ComponentError& e) {
    if (e.Number != ado::err::kValueRejected) throw;
    LogRejectedValue(st, e, table, c.name, text);
  }
}

void SetIdKey(WriterState& st, RowInserter& row, DetailPlan& d, const std::string& key) {
  if (key.empty()) return;
  SetBoundExact(st, row, d.idKey, key, d.table, Lies::Elsewhere);
  RunWritesKey(*st.conn, d.table, key);
}

void SetDate(WriterState& st, RowInserter& row, ColumnBinding& column, std::string_view text, std::string_view table) {
  auto t = platform::Trim(text);
  if (t.empty() || t == "None") {
    SetBoundValue(st, row, column, Variant::Null(), table);
    return;
  }
  platform::OleDate d;
  try {
    d = ModConvertDtypes::TextToDate(t);
  } catch (platform::ComponentError&) {
    // Not a date after all: stored as its text, which the column may take.
    SetBoundText(st, row, column, t, false, table, Lies::InAnswer);
    return;
  }
  SetBoundValue(st, row, column, d.IsNone() ? Variant::Null() : Variant(d), table);
}

// Reference columns by the reference's child names (ListID, FullName), never
// by splitting its text at blanks, so a FullName with blanks stays whole and a
// reference without a FullName writes its ListID alone.
void WriteRefColumns(WriterState& st, pugi::xml_node ref, RowInserter& row, std::string_view table, ElementPlan& p) {
  for (auto c = ref.first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element) continue;
    std::string_view cn = c.name();
    ColumnBinding* column = EndsWith(cn, "ID") ? &p.refListId : EndsWith(cn, "FullName") ? &p.refFullName : nullptr;
    if (column)
      SetBoundText(st, row, *column, platform::Trim(c.text().get()), false, table, Lies::InAnswer);
    else
      NotePassedOver(st, table, ref.name(), "a reference keeps only its ID and its name, not " + std::string(cn));
  }
}

// An address (one column per part) or a parts element (one per child, a
// secret child masked).
void WriteParts(WriterState& st, pugi::xml_node e, RowInserter& row, std::string_view table, ElementPlan& p) {
  const bool address = p.kind == ElementKind::Address;
  for (auto c = e.first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element) continue;
    PartPlan& part = PartOf(p, c.name());
    if (address)
      SetBoundText(st, row, part.column, c.text().get(), true, table, Lies::InAnswer);
    else if (part.secret == SecretKind::None)
      SetBoundText(st, row, part.column, c.text().get(), false, table, Lies::InAnswer);
    else
      SetBoundText(st, row, part.column, StorableAs(part.secret, c.text().get()), false, table);
  }
}

// Notes the text being written for the log: a view of the answer, or a copy
// of a text made in `scratch`, which goes before the log line is written.
void NoteValue(WriterState& st, std::string_view v, const std::string& scratch) {
  if (!scratch.empty() && v.data() >= scratch.data() && v.data() <= scratch.data() + scratch.size()) {
    Call(st).curValueOwned.assign(v);
    Call(st).curValue = Call(st).curValueOwned;
  } else {
    Call(st).curValue = v;
  }
}

// Whether a text StorableText gave lies in the answer or in its scratch.
Lies LiesOf(std::string_view v, const std::string& scratch) {
  if (!scratch.empty() && v.data() >= scratch.data() && v.data() <= scratch.data() + scratch.size())
    return Lies::Elsewhere;
  return Lies::InAnswer;
}

// A plain or date child of a detail row.
void WriteDetailValue(WriterState& st, pugi::xml_node e, std::string_view name, RowInserter& row,
                      std::string_view table, bool clean, ElementPlan& p) {
  Call(st).curElement = name;
  if (p.kind == ElementKind::Date) {
    SetDate(st, row, p.column, e.text().get(), table);
    return;
  }
  std::string scratch;
  std::string_view v = StorableText(e, p.secret, scratch);
  NoteValue(st, v, scratch);
  SetBoundText(st, row, p.column, clean ? v : platform::Trim(v), clean, table, LiesOf(v, scratch));
}

// A payroll aggregate (Earnings, SickHours, VacationHours) with two or more
// children: one row of its own table.
void WritePayrollRow(WriterState& st, pugi::xml_node e, const std::string& key, DetailPlan& d) {
  int children = 0;
  for (auto c = e.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element) ++children;
  if (children < 2) return;
  RowInserter* rs = SetOf(st, d);
  if (!rs) return;
  rs->AddNew();
  SetIdKey(st, *rs, d, key);
  for (auto c = e.first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element) continue;
    std::string_view cn = c.name();
    ElementPlan& p = PlanIn(*d.children, cn, [&] {
      ElementPlan v;
      if (EndsWith(cn, "Ref"))
        PlanRef(st, v, cn);
      else
        PlanValue(st, v, cn);
      return v;
    });
    if (p.kind == ElementKind::Ref)
      WriteRefColumns(st, c, *rs, d.table, p);
    else
      WriteDetailValue(st, c, cn, *rs, d.table, false, p);
  }
}

void WriteGroupLines(WriterState& st, pugi::xml_node firstLine, const std::string& key, const std::string& groupKey,
                     RowInserter& groupRow, const std::string& groupTable, Path path, DetailPlan& lines) {
  RowInserter* rs = SetOf(st, lines);
  const bool clean = path != Path::Index;
  for (auto e = firstLine; e; e = e.next_sibling()) {
    if (e.type() != pugi::node_element) continue;
    std::string_view en = e.name();
    if (!EndsWith(en, "LineRet")) {
      // The group's own elements after its lines stay with the group row.
      ElementPlan& p = PlanIn(*lines.groupTail, en, [&] {
        ElementPlan v;
        PlanValue(st, v, en);
        return v;
      });
      WriteDetailValue(st, e, en, groupRow, groupTable, clean, p);
      continue;
    }
    if (!rs) continue;
    rs->AddNew();
    SetIdKey(st, *rs, lines, key);
    if (!groupKey.empty()) SetBoundExact(st, *rs, lines.groupIdKey, groupKey, lines.table, Lies::Elsewhere);
    for (auto c = e.first_child(); c; c = c.next_sibling()) {
      if (c.type() != pugi::node_element) continue;
      std::string_view cn = c.name();
      ElementPlan& p = PlanIn(*lines.children, cn, [&] {
        ElementPlan v;
        if (cn == "DataExtRet" || cn == "DataExt")
          v.kind = ElementKind::LineDataExt;
        else if (EndsWith(cn, "Ref"))
          PlanRef(st, v, cn);
        else
          PlanValue(st, v, cn);
        return v;
      });
      if (p.kind == ElementKind::LineDataExt) {
        WriteLineCustomField(st, c, *rs, lines.table);
      } else if (p.kind == ElementKind::Ref) {
        WriteRefColumns(st, c, *rs, lines.table, p);
        RememberReference(st, lines.aggLower, c);
      } else {
        WriteDetailValue(st, c, cn, *rs, lines.table, clean, p);
      }
    }
  }
}

// Custom-field rows of dataextdetail come with the index path of the item
// load, and with an item's update, which replaces the record and its detail
// rows: without its row a refreshed item would differ from a fresh load.
bool WritesCustomFieldRows(std::string_view tableName, Path path) {
  return path == Path::Index || (path == Path::Update && IndexTableFor(tableName) == "items");
}

// One row of a detail table for one aggregate occurrence (and the rows of a
// group's lines and of payroll aggregates inside it).
void WriteDetailRow(WriterState& st, pugi::xml_node agg, DetailPlan& d, const std::string& key,
                    const std::string& tableName, Path path) {
  if (d.dataExt && !WritesCustomFieldRows(tableName, path)) return;  // its value went to the record's CustomField column
  RowInserter* rs = SetOf(st, d);
  if (!rs) return;
  rs->AddNew();
  SetIdKey(st, *rs, d, key);
  if (d.dataExt) {
    SetBoundValue(st, *rs, d.ownerType, Variant(tableName), d.table);
    RunWritesOwnerRow(*st.conn, tableName);
  }
  std::string groupKey;
  for (auto e = agg.first_child(); e; e = e.next_sibling()) {
    if (e.type() != pugi::node_element) continue;
    std::string_view n = e.name();
    ElementPlan& p = PlanIn(*d.children, n, [&] { return PlanDetailChild(st, n, d); });
    switch (p.kind) {
      case ElementKind::Ref:
        WriteRefColumns(st, e, *rs, d.table, p);
        if (path != Path::Index) RememberReference(st, d.aggLower, e);
        break;
      case ElementKind::LineDataExt: WriteLineCustomField(st, e, *rs, d.table); break;
      case ElementKind::Payroll: WritePayrollRow(st, e, key, *p.detail); break;
      case ElementKind::GroupLines: WriteGroupLines(st, e, key, groupKey, *rs, d.table, path, *p.detail); return;
      default:
        if (p.linkedTxnId) RememberLinkedOrder(st, e.text().get(), e.next_sibling().text().get());
        if (p.groupLineId) groupKey = e.text().get();
        if (p.appliedTxnId) RememberAppliedToTxn(st, agg);
        WriteDetailValue(st, e, n, *rs, d.table, path != Path::Index, p);
        break;
    }
  }
}

// An item sales-tax group's tax items: one row each.
void WriteSalesTaxGroupLine(WriterState& st, pugi::xml_node ref, const std::string& key, ElementPlan& p) {
  DetailPlan& d = *p.detail;
  RowInserter* rs = SetOf(st, d);
  if (!rs) return;
  rs->AddNew();
  SetIdKey(st, *rs, d, key);
  WriteRefColumns(st, ref, *rs, d.table, p);
}

}  // namespace

std::string CleanText(std::string text) {
  // Quote look-alikes (U+0090, U+2018, U+00B4) become apostrophes, as users'
  // queries expect. Every other character is kept: the sync database holds
  // UTF-8, so a Greek or CJK name is stored as QuickBooks gave it instead of
  // being blanked out for a single-byte code page.
  bool plainAscii = true;
  for (unsigned char c : text)
    if (c >= 0x80) {
      plainAscii = false;
      break;
    }
  if (plainAscii) return text;
  std::u32string cps = platform::Utf8Decode(text);
  for (auto& cp : cps)
    if (cp == 0x90 || cp == 0x2018 || cp == 0xB4) cp = U'\'';
  return platform::Utf8Encode(cps);
}

namespace {
// A column found by name for each value (custom fields, index rows): checked
// where it is no text, which every such column of the layout is but the
// Access kind's yes/no fields of a custom-field definition.
int FoundColumn(WriterState& st, RowInserter& row, std::string_view column, std::string_view table) {
  int i = row.Find(column);
  if (i < 0) NoteMissingColumn(st, table, column);
  else if (row.Column(i).cls != ado::TypeClass::Text && row.Column(i).cls != ado::TypeClass::LongText)
    CheckColumnKeepsValues(st, table, row, i);
  return i;
}
}  // namespace

void SetColumnValue(WriterState& st, RowInserter& row, std::string_view column, const Variant& value,
                    std::string_view table) {
  if (int i = FoundColumn(st, row, column, table); i >= 0) StoreValue(st, row, i, value, table);
}

void SetColumn(WriterState& st, RowInserter& row, std::string_view column, std::string_view text, bool clean,
               std::string_view table) {
  if (int i = FoundColumn(st, row, column, table); i >= 0) StoreText(st, row, i, text, clean, table, Lies::Elsewhere);
}

void WriteElement(WriterState& st, pugi::xml_node e, RowInserter& row, const std::string& tableName, Path path) {
  WriteElement(st, e, row, tableName, path, RecordPlans(st, tableName, path));
}

void WriteElement(WriterState& st, pugi::xml_node e, RowInserter& row, const std::string& tableName, Path path,
                  PlanTable& plans) {
  std::string_view n = e.name();
  Call(st).curElement = n;
  const std::string& key = Call(st).curRecordId;
  ElementPlan& p = PlanIn(plans, n, [&] { return PlanRecordElement(st, n, tableName, path); });
  switch (p.kind) {
    case ElementKind::TaxLine:
      for (auto c = e.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element) continue;
        std::string col = c.name();
        if (col == "TaxLineName") col = "TaxLineInfo";
        SetColumn(st, row, col, CleanText(c.text().get()), false, tableName);
      }
      return;
    case ElementKind::DataExt:
      if (Call(st).customFieldColumns || path == Path::Update) WriteRecordCustomField(st, e, row, tableName);
      if (WritesCustomFieldRows(tableName, path)) WriteDetailRow(st, e, *p.detail, key, tableName, path);
      return;
    case ElementKind::Skip: return;  // kept out on purpose: no column is meant to hold it
    case ElementKind::Detail: WriteDetailRow(st, e, *p.detail, key, tableName, path); return;
    case ElementKind::SalesTaxGroupLine: WriteSalesTaxGroupLine(st, e, key, p); return;
    case ElementKind::Ref:
      WriteRefColumns(st, e, row, tableName, p);
      if (path != Path::Index) RememberReference(st, tableName, e);
      return;
    case ElementKind::Address:
    case ElementKind::Parts: WriteParts(st, e, row, tableName, p); return;
    case ElementKind::Date: SetDate(st, row, p.column, e.text().get(), tableName); return;
    default: break;
  }
  std::string scratch;
  std::string_view v = StorableText(e, p.secret, scratch);
  if (path == Path::Main) v = platform::Trim(v);
  NoteValue(st, v, scratch);
  if (p.kind == ElementKind::ListId)
    SetBoundExact(st, row, p.column, v, tableName, LiesOf(v, scratch));
  else
    SetBoundText(st, row, p.column, v, true, tableName, LiesOf(v, scratch));
}

void FillEmptyLongText(const WriterState& st, RowInserter& row) {
  if (!st.isMySQL) return;
  for (int i = 0; i < row.ColumnCount(); ++i) {
    if (row.Column(i).cls != ado::TypeClass::LongText) continue;
    if (!row.IsSet(i) || row.Value(i).IsNull()) row.SetText(i, "");
  }
}

void WriteCustomFieldDefinition(WriterState& st, pugi::xml_node record, RowInserter& row) {
  std::string assigned;
  for (auto c = record.first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element) continue;
    std::string_view n = c.name();
    if (n == "AssignToObject") {
      if (!assigned.empty()) assigned += ", ";
      assigned += c.text().get();
      continue;
    }
    SetColumn(st, row, n, ElementText(c), true, "dataextdef");
  }
  if (!assigned.empty()) SetColumn(st, row, "AssignToObject", assigned, false, "dataextdef");
}

}  // namespace Pavimo60::modAccess::detail
