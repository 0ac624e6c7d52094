/*
 * Defines how a sales order maps to qbXML and how its collection answers calls made by name. The
 * constructor hands the sales-document base a static schema and a field table; ReadHook and
 * WriteTaxIncluded, both named in that schema, handle parts peculiar to this record. Calls by name
 * enter at Invoke, which turns loose arguments into typed ones, and a list of entities goes on
 * through GetByEntityV to GetByEntity.
 */
#include "Pavimo60/orders/SalesOrder.h"

#include "Pavimo60/company/CollectionMaker.h"
#include "Pavimo60/enums/LibraryStartup.h"
#include "Pavimo60/names/NameArgs.h"
#include "Pavimo60/session/ModConvertDtypes.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/pvErrors.h"
#include "Pavimo60/session/xmlBldr.h"
#include "platform/runtime/Text.h"

namespace Pavimo60 {

using namespace schema;
using platform::Variant;

#define PV_CLASS SalesOrder
// The header expands the same PV_SALESORDER_FIELDS list inside the class, so a field added there
// reaches this table too.
PV_RECORD_FIELD_TABLE(PV_SALESORDER_FIELDS)
PV_AGGREGATE_GETTER(SalesOrder, BillTo, Pavimo60::Address)
PV_AGGREGATE_GETTER(SalesOrder, ShipTo, Pavimo60::Address)
#undef PV_CLASS

namespace {
using O = SalesOrder;
namespace sb = salesbodies;
// The cast is unchecked; it holds because SalesOrder's constructor passes its own records the
// schema that names WriteTaxIncluded.
const O& Ord(const Record& r) { return static_cast<const O&>(r); }
constexpr const char* kClassName = "SalesOrder";

// The one flag a sales order writes as a digit, once per body.
void WriteTaxIncluded(const Record& r, xmlBldr& b) {
  b.CreateElement("IsTaxIncluded", ModConvertDtypes::BoolToQBText(Ord(r).IsTaxIncluded()));
}
}  // namespace

// The address blocks are passed over as every element the order does not
// know.
bool SalesOrder::ReadHook(Record& r, pugi::xml_node child) {
  if (std::string_view(child.name()) != "LinkedTxn") return false;
  static_cast<O&>(r).LinkedTxns().AddFromDom(child);
  return true;
}

// Addresses go without Addr5; TxnDate always (a zero one as "None").
const RecordSchema SalesOrder::kSchema = SalesSchema<SalesOrder>(
    kClassName, voObjectTypeSalesOrder,
    {.txnDateAlways = true, .addr5InAdd = false, .taxItemWhen = &sb::CompanyTaxItem,
     .taxIncludedWriter = &WriteTaxIncluded, .echoesLinks = true, .boolText = BoolText::Word},
    [](RecordSchema& s) {
      // Whether the order is fully invoiced is QuickBooks' to say: read
      // and echoed, never sent.
      static const Field* const kUnsent[] = {&F(SalesOrder::F_IsFullyInvoiced)};
      s.readHook = &SalesOrder::ReadHook;
      s.partsState = PartsState::AnyPart;
      // kUnsent is static, so it outlives this lambda and the schema can go on referring to it.
      s.unsent = kUnsent;
    });

std::shared_ptr<SalesOrder> SalesOrder::Create() {
  EnsureLibraryStarted();
  return std::make_shared<SalesOrder>();
}

// Order matters in the body: ShareHeaderTaxCode is given the member itself, so the getter must
// have run first.
SalesOrder::SalesOrder()
    : SalesDocument(kSchema, FieldsOf<SalesOrder>(),
                    {.rule = Setter::FromV3, .collection = CollectionSlot::SalesOrders, .passesWarnings = true,
                     .taxCodeByEdition = true, .termsSetDueDate = true, .runningTotal = &F(F_TotalAmount),
                     .takesPreferences = true}) {
  SalesTaxCodeRef();  // made now: the lines share this reference object
  ShareHeaderTaxCode(m_SalesTaxCode);
}

// Passes Setter::Modify in place of the FromV3 rule that the constructor sets for the record.
void SalesOrder::SetRefNumber(const std::string& v) { LetChecked(kRefNumber, Variant(v), Setter::Modify); }

// ---------------------------------------------------------------- SalesOrders

constinit const TxnProfile SalesOrders::kProfile = SalesProfile<SalesOrder>(kClassName, [](TxnProfile& p) {
  p.reReadLinks = false;  // the re-read of lines keeps the links the order was read with
});

PV_SALES_ADD_DEFINITION(SalesOrders, SalesOrder, PV_SALESORDER_ADD)

std::int32_t SalesOrders::GetByEntityV(const std::vector<Variant>& EntityList, bool WithChildren,
                                       bool IncludeLineItems, std::int32_t MaxReturned, std::int32_t PaidStatus,
                                       const std::string& sMDBPath) {
  // The error carries the name GetByEntity, not GetByEntityV, and the return comes before any name
  // is converted.
  if (EntityList.empty()) {
    Errors()->Add(err::kEmptyArray, "GetByEntity", msg::kEmptyArray);
    return err::kEmptyArray;
  }
  std::vector<std::string> names;
  names.reserve(EntityList.size());
  for (const auto& v : EntityList) names.push_back(v.ToString());
  return GetByEntity(names, WithChildren, IncludeLineItems, MaxReturned, PaidStatus, sMDBPath);
}

void SalesOrders::SetAutoGenerateSONumbers(bool v) { SetAutoNumbers(v); }

Variant SalesOrders::Invoke(std::string_view member, const platform::DispatchArgs& a) {
  using namespace namearg;
  if (platform::IEquals(member, "AutoGenerateSONumbers")) {
    Variant v = a.Get(0, "AutoGenerateSONumbers");
    // One name serves both directions: without an argument the current flag is returned, with one
    // the flag is set and the result is an empty Variant.
    if (Omitted(v)) return Variant(AutoGenerateSONumbers());
    SetAutoGenerateSONumbers(v.ToBool());
    return {};
  }
  if (platform::IEquals(member, "GetByEntityV")) {
    Variant list = a.Get(0, "EntityList");
    std::vector<Variant> names;
    // A single value counts as a list of one, so "Abel" becomes {"Abel"}; an omitted list stays
    // empty and ends in kEmptyArray.
    if (list.Type() == platform::VarType::Array) names = list.ToArray();
    else if (!Omitted(list)) names.push_back(list);
    // Every argument is passed explicitly, so the header's defaults do not apply here; false, true
    // and 1 repeat them and must change with them.
    return Variant(GetByEntityV(names, Bool(a, 1, "WithChildren", false), Bool(a, 2, "IncludeLineItems", true),
                                Long(a, 3, "MaxReturned"), Long(a, 4, "PaidStatus", 1), Text(a, 5, "sMDBPath")));
  }
  return TxnCollection::Invoke(member, a);
}

PV_COMPANY_COLLECTION(SalesOrders)

}  // namespace Pavimo60
