/*
 * Describes one build to the record engine by tables and adds the few checks the tables can't
 * express. kSchema joins the elements an add writes, the fields an answer fills and a hook that
 * passes over child nodes not kept. On the collection side Invoke unpacks late-bound arguments for
 * Add, which fills a fresh build through its setters between BeginAdd and EndAdd. Changing a
 * loaded build is refused at the commit, not in the setter: the schema has no elements for a
 * modification, and the profile makes that refusal raise.
 */
#include "Pavimo60/adjustments_builds_time_and_charges/AssemblyBuild.h"

#include "Pavimo60/adjustments_builds_time_and_charges/AdjustmentProfile.h"

#include "Pavimo60/company/CollectionMaker.h"
#include "Pavimo60/enums/LibraryStartup.h"
#include "Pavimo60/names/NameArgs.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/pvErrors.h"
#include "Pavimo60/session/pvItem.h"
#include "Pavimo60/session/pvListObjectRef.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Text.h"

namespace Pavimo60 {

using namespace schema;
using platform::Variant;

#define PV_CLASS AssemblyBuild
PV_RECORD_FIELD_TABLE(PV_ASSEMBLYBUILD_FIELDS)
#undef PV_CLASS

namespace {
using B = AssemblyBuild;
// Shared by the schema and the collection's profile, and not the same as the C++ class name.
constexpr const char* kClassName = "BuildAssembly";
}  // namespace

// The item ListID first; the reference number and memo always, empty too.
const Element AssemblyBuild::kAdd[] = {
    {.field = &F(B::F_Item), .listIdFirst = true},
    {&TxnRecord::kTxnDate},
    {&TxnRecord::kRefNumber},
    {&F(B::F_Memo)},
    {&F(B::F_QuantityToBuild)},
};

// IsPending, QuantityCanBuild, QuantityOnHand and QuantityOnSalesOrder stand here but not in kAdd:
// an answer fills them, and no add sends them.
const Field* const AssemblyBuild::kReadFields[] = {
    PV_TXN_READ_HEADER, &F(B::F_Item),
    &F(B::F_Memo),              &F(B::F_IsPending),         &F(B::F_QuantityToBuild),
    &F(B::F_QuantityCanBuild),  &F(B::F_QuantityOnHand),    &F(B::F_QuantityOnSalesOrder),
};

// The components are QuickBooks' to list; a build keeps no custom fields.
bool AssemblyBuild::ReadHook(Record&, pugi::xml_node child) {
  std::string_view name = child.name();
  return name == "ComponentItemLineRet" || name == "DataExtRet";
}

// The header declares kAdd and kReadFields without a bound, so their definitions must stay above
// this one for their lengths to be known here.
const RecordSchema AssemblyBuild::kSchema{
    .className = kClassName,
    .objectType = voObjectTypeBuildAssembly,
    .read = kReadFields,
    .add = {kAdd},
    .mod = {.elements = {}, .refusal = msg::kModifyNotAllowed},
    .ret = {},
    .rules = {},
    .readHook = &AssemblyBuild::ReadHook,
    .fields = AssemblyBuild::kFields,
    .readOwnFields = false,
    .make = [] { return std::shared_ptr<Record>(AssemblyBuild::Create()); },
};

std::shared_ptr<AssemblyBuild> AssemblyBuild::Create() {
  EnsureLibraryStarted();
  return std::make_shared<AssemblyBuild>();
}

AssemblyBuild::AssemblyBuild() : TxnRecord(kSchema, nullptr) { ItemRef(); }
AssemblyBuild::~AssemblyBuild() = default;

void AssemblyBuild::SetTxnDate(platform::OleDate d) { LetChecked(kTxnDate, Variant(d), Setter::Modify); }

void AssemblyBuild::SetRefNumber(const std::string& v) { LetChecked(kRefNumber, Variant(v), Setter::Modify); }

void AssemblyBuild::SetItem(const std::string& name) {
  auto* item = dynamic_cast<pvItem*>(Lookup(voListItems, name).get());
  if (!item || item->ItemType() != qbItemAssembly) RaiseError(err::kItemMissing, msg::kItemMissing);
  // Comes after the item test, so a refused name leaves before the state check and before the
  // reference is touched.
  CheckSetter(Setter::Modify);
  ItemRef().SetFullName(name);
  MarkSet(F(F_Item));
}

bool AssemblyBuild::Validate() { return Errors()->Count() == 0; }

// ---------------------------------------------------------------- AssemblyBuilds

const TxnProfile AssemblyBuilds::kProfile =
    SingleRecordProfile<AssemblyBuild>(kClassName, "BuildAssembly", [](TxnProfile& p) {
      // A changed build stops the whole commit.
      p.refusedMod = schema::RefusedMod::Raises;
    });

// TxnDate goes both ways: a date of 0 is replaced by the new build's own date, and the caller sees
// it through the reference. A raise in a setter leaves before EndAdd.
std::shared_ptr<AssemblyBuild> AssemblyBuilds::Add(const std::string& Item, platform::OleDate& TxnDate,
                                                   const std::string& RefNumber, const std::string& Memo,
                                                   float QuantityToBuild) {
  auto b = std::static_pointer_cast<AssemblyBuild>(BeginAdd());
  if (TxnDate.IsNone()) TxnDate = b->TxnDate();
  b->SetTxnDate(TxnDate);
  // SetItem raises on an empty name, so the call is skipped to allow a build without an item.
  if (!Item.empty()) b->SetItem(Item);
  b->SetRefNumber(RefNumber);
  b->SetMemo(Variant(Memo));
  b->SetQuantityToBuild(Variant(QuantityToBuild));
  EndAdd(b);
  return b;
}

Variant AssemblyBuilds::Invoke(std::string_view member, const platform::DispatchArgs& a) {
  using namespace namearg;
  using platform::IEquals;
  if (IEquals(member, "Add")) {
    platform::OleDate date = Date(a, 1, "TxnDate");
    Variant quantity = a.Get(4, "QuantityToBuild");
    auto b = Add(Text(a, 0, "Item"), date, Text(a, 2, "RefNumber"), Text(a, 3, "Memo"),
                 Omitted(quantity) ? 0.0f : quantity.ToSingle());
    // Add may have filled in the date, so it is copied back into the caller's argument; this has
    // to follow the call.
    a.SetByRef(1, "TxnDate", Variant(date));
    return Variant(std::shared_ptr<platform::Object>(b));
  }
  return InvokeWithoutLines(member, a,
                            {"GetByEntity", "GetByAccount", "GetBySingleEntity", "GetBySingleAccount", "GetByRefNumber",
                             "GetByRefNumberMatch"});
}

PV_COMPANY_COLLECTION(AssemblyBuilds)

}  // namespace Pavimo60
