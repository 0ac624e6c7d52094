/*
 * Builds, checks and reads inventory adjustments whose lines depend on a snapshot of the item.
 * Setting a line's item fetches it and keeps its quantity on hand, average cost and their product;
 * when the line is written, these decide between a value and a quantity adjustment and supply the
 * targets. The adjustment and the record engine share one lines object, whose state turns from New
 * to Clean once lines were read and then blocks adding and removing. The collection's Add runs the
 * setters between BeginAdd and EndAdd, and Invoke maps late-bound arguments to it and to the
 * queries.
 */
#include "Pavimo60/adjustments_builds_time_and_charges/InventoryAdjustment.h"

#include "Pavimo60/adjustments_builds_time_and_charges/AdjustmentProfile.h"

#include "Pavimo60/accounts/Account.h"
#include "Pavimo60/company/CollectionMaker.h"
#include "Pavimo60/enums/LibraryStartup.h"
#include "Pavimo60/enums/modQBObjLib.h"
#include "Pavimo60/items/ItemAssembly.h"
#include "Pavimo60/items/ItemInventory.h"
#include "Pavimo60/items/Items.h"
#include "Pavimo60/names/Customer.h"
#include "Pavimo60/names/NameArgs.h"
#include "Pavimo60/session/ModConvertDtypes.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/modQBObjLib.h"
#include "Pavimo60/session/pvErrors.h"
#include "Pavimo60/session/pvItem.h"
#include "Pavimo60/session/pvListObjectRef.h"
#include "Pavimo60/session/xmlBldr.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Text.h"

namespace Pavimo60 {

using namespace schema;
using platform::Currency;
using platform::Variant;

// The table macro relies on PV_CLASS to name the class it expands for, so each of the two classes
// defines it anew and the #undef between them has to stay.
#define PV_CLASS invAdjLine
PV_RECORD_FIELD_TABLE(PV_INVADJLINE_FIELDS)
#undef PV_CLASS
#define PV_CLASS InventoryAdjustment
PV_RECORD_FIELD_TABLE(PV_INVENTORYADJUSTMENT_FIELDS)
#undef PV_CLASS

namespace {
using L = invAdjLine;
using A = InventoryAdjustment;
constexpr const char* kClassName = "InventoryAdjustment";
// kLineName serves the line schema and the source text of the raises in SetItem; kLinesName is the
// source when a change to the collection is refused.
constexpr const char* kLineName = "InventoryAdjustmentLine";
constexpr const char* kLinesName = "invAdjLines";

constexpr schema::LineNames kLineNames[] = {{voObjectTypeInventoryAdjustment, "InventoryAdjustmentLine", nullptr}};
}  // namespace

// ---------------------------------------------------------------- invAdjLine

// The item ListID first; then the adjustment itself.
const Element invAdjLine::kBody[] = {
    {.field = &F(L::F_Item), .listIdFirst = true},
    {.write = &invAdjLine::WriteAdjustment},
};

// The snapshot is the client's: QuickBooks' line carries the differences.
const Field* const invAdjLine::kReadFields[] = {&LineRecord::kTxnLineID, &F(L::F_Item),
                                                &F(L::F_QuantityDifference), &F(L::F_ValueDifference)};

const RecordSchema invAdjLine::kSchema = LineSchema(
    kLineName, kBody, invAdjLine::kFields, [] { return std::shared_ptr<Record>(invAdjLine::Create()); }, nullptr,
    kReadFields);

const schema::LinesSpec invAdjLine::kLinesSpec{&invAdjLine::kSchema, nullptr, kLineNames};

std::shared_ptr<invAdjLine> invAdjLine::Create() {
  EnsureLibraryStarted();
  return std::make_shared<invAdjLine>();
}

invAdjLine::invAdjLine() : LineRecord(kSchema) { ItemRef(); }
invAdjLine::~invAdjLine() = default;

// Everything that can raise runs before the first member is assigned, so a refused item leaves the
// earlier reference and its snapshot together. Keep the assignments at the end: a reference to one
// item with the cost of another would send wrong targets.
void invAdjLine::SetItem(const std::string& name) {
  // Each time from QuickBooks: the snapshot must be today's.
  auto found = name.empty() ? nullptr : Items::Create()->GetByFullName(name);
  // The cast of a null pointer is null, so an empty name, a name not found and an object that is
  // no item all end in the same error.
  auto* item = dynamic_cast<pvItem*>(found.get());
  if (!item)
    platform::Raise(err::kInvalidItem, std::string(src::kClassSetterPrefix) + kLineName, msg::kInvalidItem);
  // Follows the lookup, so on a line read from QuickBooks an unknown name is reported as an
  // invalid item, while a known one is refused here before its type is tested.
  CheckModify(true);
  float onHand = 0, cost = 0;
  if (auto* inventory = dynamic_cast<ItemInventory*>(found.get())) {
    onHand = inventory->QuantityOnHand();
    cost = float(inventory->AverageCost());
  } else if (auto* assembly = dynamic_cast<ItemAssembly*>(found.get())) {
    onHand = assembly->QuantityOnHand();
    cost = float(assembly->AverageCost());
  } else {
    platform::Raise(err::kUnsupportedItemType, std::string(src::kClassSetterPrefix) + kLineName,
                    msg::kUnsupportedItemType);
  }
  // Multiplied as doubles and only then turned into Currency: 10 on hand at an average cost of 2.5
  // gives a value of 25.
  const Currency value = Currency::FromDouble(double(onHand) * double(cost));
  ItemRef().SetFullName(name);
  quantityOnHand_ = onHand;
  averageCost_ = cost;
  valueOnHand_ = value;
  MarkSet(F(F_Item));
}

// With an average cost of 2.5 and a quantity difference of 4, a value difference of 10 is what the
// cost gives and yields false, while 12 yields true. A line read from QuickBooks has no snapshot,
// so its cost is 0 and any value difference other than zero yields true.
bool invAdjLine::IsValueAdjustment() const {
  // Zero counts as no value given. Without this test, 4 pieces at 2.5 with no value difference
  // would compare 10 with 0 and go as a value adjustment.
  if (m_ValueDifference == Currency{}) return false;
  return Currency::FromDouble(double(averageCost_) * double(m_QuantityDifference)) != m_ValueDifference;
}

// A value adjustment sends the targets (the new quantity and total value
// from the snapshot); a quantity adjustment the difference alone, which
// QuickBooks values at the average cost.
void invAdjLine::WriteAdjustment(const Record& r, xmlBldr& b) {
  // The cast is unchecked; it holds because only the line's own element table, kBody, names this
  // writer.
  const auto& l = static_cast<const L&>(r);
  if (l.IsValueAdjustment()) {
    b.OpenAggregateOnly("ValueAdjustment");
    // With 10 on hand worth 25 and differences of 4 and 12, NewQuantity is 14 and NewValue 37.
    // Both start from the snapshot, so they are only as current as the last SetItem call.
    b.CreateElement("NewQuantity", ModConvertDtypes::SingleToFixed5(l.quantityOnHand_ + l.m_QuantityDifference));
    b.CreateElement("NewValue", ModConvertDtypes::AmountToQBText(l.valueOnHand_ + l.m_ValueDifference));
    b.EndAggregate("ValueAdjustment");
    return;
  }
  b.OpenAggregateOnly("QuantityAdjustment");
  b.CreateElement("QuantityDifference", ModConvertDtypes::SingleToFixed5(l.m_QuantityDifference));
  b.EndAggregate("QuantityAdjustment");
}

// ---------------------------------------------------------------- invAdjLines

std::shared_ptr<pvErrors> invAdjLines::Errors() {
  // Created on first use and kept, so later calls return the same list.
  if (!errors_) errors_ = pvErrors::Create();
  return errors_;
}

namespace {
// Guards both Add and Remove. The state leaves New when AfterRead finds lines in an answer.
void CheckLinesChange(const invAdjLines& lines) {
  if (lines.ObjectState() != voObjectStateNew)
    platform::Raise(err::kFieldCannotBeModified, kLinesName, msg::kFieldCannotBeModified);
}
}  // namespace

// Item defaults to an empty string, but SetItem raises on that, so a line can't be added without
// naming an item.
std::shared_ptr<invAdjLine> invAdjLines::Add(const std::string& Item, float QuantityDifference,
                                             Currency ValueDifference) {
  CheckLinesChange(*this);
  // Cleared only after the state check, so a call refused for a Clean collection keeps the errors
  // already there.
  Errors()->Clear();
  // The item first: a line whose item is refused never joins.
  auto line = invAdjLine::Create();
  line->SetItem(Item);
  line->SetQuantityDifference(QuantityDifference);
  line->SetValueDifference(ValueDifference);
  Append(line);
  return line;
}

// The unchecked cast relies on each line being an invAdjLine, as both Add and the factory in the
// line schema make them.
std::shared_ptr<invAdjLine> invAdjLines::Item(const Variant& key) const {
  return std::static_pointer_cast<invAdjLine>(RecordLines::Item(key));
}

void invAdjLines::Remove(const Variant& key) {
  CheckLinesChange(*this);
  RemoveItem(key);
}

// ---------------------------------------------------------------- InventoryAdjustment

const Element InventoryAdjustment::kAdd[] = {
    {&F(A::F_Account), When::NotEmpty}, {&TxnRecord::kTxnDate},           {&TxnRecord::kRefNumber, When::NotEmpty},
    {&F(A::F_Customer), When::NotEmpty}, {&F(A::F_Class), When::NotEmpty}, {&F(A::F_Memo)},
    {&TxnRecord::kLines1},
};


void InventoryAdjustment::AfterRead(Record& r) {
  KeyByTxnId(r);
  auto& a = static_cast<A&>(r);
  // An answer that brought no lines leaves the collection New, so its Add and Remove are not
  // refused.
  if (a.lines_->Count() != 0) a.lines_->SetObjectState(voObjectStateClean);
}

// A New adjustment needs a line; each line has no rule of its own.
void InventoryAdjustment::CheckLines(Record& r) {
  auto& a = static_cast<A&>(r);
  if (a.lines_->Count() == 0) {
    // Goes into the adjustment's own Errors, not into the list the lines collection keeps.
    a.Errors()->Add(err::kNoLines, "Lines", msg::kNoLines);
    return;
  }
  // Drops what an earlier attempt left on a line, so old errors don't outlive this check.
  for (const auto& line : *a.lines_) line->Errors()->Clear();
}

const Rule InventoryAdjustment::kRules[] = {
    {schema::Check::Hook, nullptr, 0, 0, nullptr, nullptr, &InventoryAdjustment::CheckLines},
};

// Added and read, never modified.
const RecordSchema InventoryAdjustment::kSchema =
    TxnSchema<InventoryAdjustment>(kClassName, voObjectTypeInventoryAdjustment, [](RecordSchema& s) {
      s.read = kTxnReadWithLines;
      s.add = {kAdd};
      s.mod = kNoMod;
      s.rules = kRules;
      s.afterRead = &InventoryAdjustment::AfterRead;
    });

std::shared_ptr<InventoryAdjustment> InventoryAdjustment::Create() {
  EnsureLibraryStarted();
  return std::make_shared<InventoryAdjustment>();
}

InventoryAdjustment::InventoryAdjustment() : TxnRecord(kSchema, std::make_shared<invAdjLines>()) {
  // The base class was given the lines object in the initializer list; this takes the same object
  // back under its own type. A second one made here would collect lines the engine never sees.
  lines_ = std::static_pointer_cast<invAdjLines>(LinesShared(0));
  AccountRef();
  CustomerRef();
  ClassRef();
}

InventoryAdjustment::~InventoryAdjustment() = default;

void InventoryAdjustment::SetTxnDate(platform::OleDate d) { LetChecked(kTxnDate, Variant(d), Setter::InsertOnly); }

void InventoryAdjustment::SetRefNumber(const std::string& v) {
  LetChecked(kRefNumber, Variant(v), Setter::InsertOnly);
}

// Sets the field directly, without the state check of the setters above, so a loaded adjustment
// takes it too. The number has no entry in kAdd and is not sent.
void InventoryAdjustment::SetTxnNumber(std::int32_t v) { kTxnNumber.set(*this, Variant(v)); }

void InventoryAdjustment::SetAccount(const std::string& name) {
  // Comes first here, so a loaded adjustment is refused before the account is looked up;
  // SetCustomer looks up first.
  CheckSetter(Setter::InsertOnly);
  if (!Lookup(voListAccounts, name)) RaiseError(err::kInvalidTxnAccount, msg::kInvalidTxnAccount);
  AccountRef().SetFullName(name);
  MarkSet(F(F_Account));
}

void InventoryAdjustment::SetCustomer(const std::string& name) {
  auto entry = Lookup(voListCustomers, name);
  if (!entry || !dynamic_cast<::Pavimo60::Customer*>(entry.get())) {
    // Leaves before the state check and keeps the customer already set. InventoryAdjustments::Add
    // relies on this, as it passes Customer on even when it is empty.
    if (name.empty()) return;
    RaiseError(err::kInvalidCustomer, msg::kInvalidCustomer);
  }
  CheckSetter(Setter::InsertOnly);
  CustomerRef().SetFullName(name);
  MarkSet(F(F_Customer));
}

void InventoryAdjustment::SetClass(const std::string& name) {
  std::shared_ptr<platform::Object> entry;
  LetResolved(F(F_Class), name, Resolve::RuleFirst, Setter::InsertOnly, err::kClassMissing, msg::kClassMissing,
              entry);
}

// ---------------------------------------------------------------- InventoryAdjustments

const TxnProfile InventoryAdjustments::kProfile =
    AdjustmentProfile<InventoryAdjustment>(kClassName, "InventoryAdjustment", [](TxnProfile& p) {
      // AdjustmentProfile calls this function after its own settings, so what is set here has the
      // last word.
      p.reReadLinks = false;
      p.maxOnNameQueries = false;
    });

std::shared_ptr<InventoryAdjustment> InventoryAdjustments::Add(const std::string& Account, const std::string& Class,
                                                               const std::string& Customer, const std::string& Memo,
                                                               const std::string& RefNumber, platform::OleDate TxnDate,
                                                               std::optional<std::int32_t> TxnNumber) {
  auto a = std::static_pointer_cast<InventoryAdjustment>(BeginAdd());
  a->SetAccount(Account);
  a->SetClass(Class);
  a->SetCustomer(Customer);
  a->SetMemo(Memo);
  a->SetRefNumber(RefNumber);
  // A date of 0 leaves the one the new adjustment already has. TxnDate is a copy, so unlike in
  // AssemblyBuilds::Add the caller gets no date back.
  if (!TxnDate.IsNone()) a->SetTxnDate(TxnDate);
  if (TxnNumber) a->SetTxnNumber(*TxnNumber);
  // Has to stay last: a raise in any setter above leaves before the adjustment is completed.
  EndAdd(a);
  return a;
}

Variant InventoryAdjustments::Invoke(std::string_view member, const platform::DispatchArgs& a) {
  using namespace namearg;
  using platform::IEquals;
  if (IEquals(member, "Add")) {
    // Kept as a Variant to tell an omitted number from a given 0: the first becomes nullopt and
    // skips SetTxnNumber, the second is set.
    Variant number = a.Get(6, "TxnNumber");
    auto adj = Add(Text(a, 0, "Account"), Text(a, 1, "Class"), Text(a, 2, "Customer"), Text(a, 3, "Memo"),
                   Text(a, 4, "RefNumber"), Date(a, 5, "TxnDate"),
                   Omitted(number) ? std::nullopt : std::optional<std::int32_t>(number.ToLong()));
    return Variant(std::shared_ptr<platform::Object>(adj));
  }
  // The queries in this collection's argument order: MaxReturned before
  // IncludeLineItems.
  if (IEquals(member, "GetAll"))
    return Variant(GetAll(Bool(a, 1, "IncludeLineItems", true), Long(a, 0, "MaxReturned"), 1, Text(a, 2, "sMDBPath")));
  if (IEquals(member, "GetByDateSpan"))
    return Variant(GetByDateSpan(Date(a, 0, "FromDate"), Date(a, 1, "ToDate"), Bool(a, 2, "UseModifiedDate", false),
                                 Bool(a, 4, "IncludeLineItems", true), Long(a, 3, "MaxReturned"), 1,
                                 Text(a, 5, "sMDBPath")));
  if (IEquals(member, "GetByDateMacro"))
    return Variant(GetByDateMacro(Long(a, 0, "DateMacro"), Bool(a, 2, "IncludeLineItems", true),
                                  Long(a, 1, "MaxReturned"), 1, Text(a, 3, "sMDBPath")));
  if (IEquals(member, "GetByEntity"))
    return Variant(GetByEntity(Texts(a, 0, "EntityList"), Bool(a, 1, "WithChildren", false),
                               Bool(a, 3, "IncludeLineItems", true), Long(a, 2, "MaxReturned"), 1,
                               Text(a, 4, "sMDBPath")));
  if (IEquals(member, "GetByAccount"))
    return Variant(GetByAccount(Texts(a, 0, "AccountList"), Bool(a, 1, "WithChildren", false),
                                Bool(a, 3, "IncludeLineItems", true), Long(a, 2, "MaxReturned"), 1,
                                Text(a, 4, "sMDBPath")));
  // Refused by name here, because everything not handled above falls through to the general
  // TxnCollection::Invoke.
  for (const char* absent : {"GetByRefNumber", "GetByRefNumberMatch", "Void"})
    if (IEquals(member, absent)) platform::vb::RaiseVb(platform::vb::kObjectDoesntSupport);
  return TxnCollection::Invoke(member, a);
}

PV_COMPANY_COLLECTION(InventoryAdjustments)

}  // namespace Pavimo60
