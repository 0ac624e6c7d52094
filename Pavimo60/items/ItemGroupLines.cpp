/*
 * Implements the lines that name a component item and its quantity, for groups and for assemblies.
 * One class serves both: the schema a line is built with decides its kind, and WriteRef picks the
 * element name from it. Each LinesSpec pairs such a schema with the element that wraps the line,
 * and the collection makes its lines from that spec.
 */
#include "Pavimo60/items/ItemGroupLines.h"

#include "Pavimo60/session/pvErrors.h"
#include "Pavimo60/session/pvListObjectRef.h"
#include "Pavimo60/session/xmlBldr.h"

namespace Pavimo60 {

using namespace schema;
using platform::Variant;

#define PV_CLASS itemGroupLine
PV_RECORD_FIELD_TABLE(PV_ITEMGROUPLINE_FIELDS)
#undef PV_CLASS

namespace {
// The kind is told by the address of the schema, not by its className, which is the same for both.
bool IsAssemblyLine(const Record& r) { return &r.Schema() == &itemGroupLine::kAssemblyLine; }
}  // namespace

// An assembly's component names its item in "ItemInventoryRef".
bool itemGroupLine::ReadRef(Record& r, pugi::xml_node child) {
  // "ItemRef" is refused here because it is the Item field's own element name and is read by the
  // field table.
  if (std::string_view(child.name()) != "ItemInventoryRef") return false;
  static_cast<itemGroupLine&>(r).ItemRef().FromDom(child);
  return true;
}

// The item goes by its full name alone, never by ListID.
void itemGroupLine::WriteRef(const Record& r, xmlBldr& b) {
  // An assembly line for "Bolt" writes ItemInventoryRef holding FullName "Bolt"; with no name the
  // whole reference is left out, not sent empty.
  const std::string& name = static_cast<const itemGroupLine&>(r).ItemRef().FullName();
  if (name.empty()) return;
  const char* tag = IsAssemblyLine(r) ? "ItemInventoryRef" : "ItemRef";
  b.OpenAggregateOnly(tag);
  b.CreateElement("FullName", name);
  b.EndAggregate(tag);
}

const Element itemGroupLine::kBody[] = {
    {.field = &F(itemGroupLine::F_Item), .write = &itemGroupLine::WriteRef},
    {&F(itemGroupLine::F_Quantity), When::NotEmpty},
};

// The two kinds of line differ only in the element naming their item.
const RecordSchema itemGroupLine::kGroupLine = LineSchema(
    "itemGroupLine", kBody, kFields,
    [] { return std::shared_ptr<Record>(std::make_shared<itemGroupLine>(kGroupLine)); }, &ReadRef);
// The maker must pass kAssemblyLine: the constructor defaults to kGroupLine, and such a line would
// be written with ItemRef.
const RecordSchema itemGroupLine::kAssemblyLine = LineSchema(
    "itemGroupLine", kBody, kFields,
    [] { return std::shared_ptr<Record>(std::make_shared<itemGroupLine>(kAssemblyLine)); }, &ReadRef);

itemGroupLine::itemGroupLine(const RecordSchema& schema) : LineRecord(schema) {}

namespace {
const LineNames kGroupLineNames[] = {{0, "ItemGroupLine", nullptr}};
const LineNames kAssemblyLineNames[] = {{0, "ItemInventoryAssemblyLine", nullptr}};
}  // namespace

const LinesSpec kGroupLines{.line = &itemGroupLine::kGroupLine, .names = kGroupLineNames, .plainElements = true};
const LinesSpec kAssemblyLines{.line = &itemGroupLine::kAssemblyLine, .names = kAssemblyLineNames,
                               .plainElements = true};

// The line joins the collection before its quantity and item are set. The cast relies on the
// spec's maker building an itemGroupLine, as both specs above do.
std::shared_ptr<itemGroupLine> itemGroupLines::Add(float Quantity, const std::string& ItemRef) {
  auto line = std::static_pointer_cast<itemGroupLine>(RecordLines::Add());
  line->SetQuantity(Variant(Quantity));
  line->SetItem(Variant(ItemRef));
  return line;
}

std::shared_ptr<itemGroupLine> itemGroupLines::Item(const Variant& key) const {
  return std::static_pointer_cast<itemGroupLine>(RecordLines::Item(key));
}

// No rule is applied to a single line here; a group's lines are checked by ItemGroup::CheckLines,
// which puts its errors on the group.
bool itemGroupLines::Validate(itemGroupLine& line) const {
  line.Errors()->Clear();
  return true;
}

}  // namespace Pavimo60
