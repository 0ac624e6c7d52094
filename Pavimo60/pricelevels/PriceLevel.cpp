/*
 * Reads price levels with their per-item entries and describes the Add and Mod bodies that send
 * them. ReadHook turns each entry element into a line of the level's list, and AfterRead then keys
 * that list by item and marks it Clean. From there a changed entry shows in the list's state, and
 * through it in the state of a "PerItem" level. The type text decides whether a body carries the
 * percentage or the entries. The collection at the end creates levels and files them by name.
 */
#include "Pavimo60/pricelevels/PriceLevel.h"

#include "Pavimo60/company/CollectionMaker.h"
#include "Pavimo60/enums/LibraryStartup.h"
#include "Pavimo60/session/ModConvertDtypes.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/VersionGates.h"
#include "Pavimo60/session/pvListObjectRef.h"
#include "Pavimo60/session/xmlBldr.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Text.h"
#include "platform/xml/Xml.h"

namespace Pavimo60 {

using namespace schema;
using platform::Variant;

// ---------------------------------------------------------------- levelPerItem

#define PV_CLASS levelPerItem
PV_RECORD_FIELD_TABLE(PV_LEVELPERITEM_FIELDS)
#undef PV_CLASS

bool levelPerItem::ReadPrice(Record& r, pugi::xml_node child) {
  std::string_view n = child.name();
  if (n != "CustomPrice" && n != "CustomPricePercent") return false;
  auto& e = static_cast<levelPerItem&>(r);
  // Stored directly, because SetCustomPrice would turn a Clean entry Dirty and a read is no edit.
  e.customPrice_ = ModConvertDtypes::TextToDouble(platform::xml::Text(child));
  // The flag is only raised here, never lowered; that works because ReadHook reads each element
  // into a newly added entry, where it starts false.
  if (n == "CustomPricePercent") e.isPercent_ = true;
  return true;
}

void levelPerItem::WritePrice(const Record& r, xmlBldr& b) {
  auto& e = static_cast<const levelPerItem&>(r);
  // Mirrors ReadPrice: the flag picks the element name, so 12.5 goes out as a percentage or as an
  // amount under the same name it would be read from.
  b.CreateElement(e.isPercent_ ? "CustomPricePercent" : "CustomPrice", ModConvertDtypes::DoubleToFixed5(e.customPrice_));
}

const Element levelPerItem::kBody[] = {
    {&F(levelPerItem::F_Item), When::NotEmpty},
    {.write = &levelPerItem::WritePrice},
};

const RecordSchema levelPerItem::kSchema =
    LineSchema("priceLevelPerItem", kBody, kFields,
               [] { return std::shared_ptr<Record>(std::make_shared<levelPerItem>()); }, &ReadPrice);

levelPerItem::levelPerItem() : LineRecord(kSchema) {}

void levelPerItem::SetCustomPrice(double price) {
  // Only a Clean entry changes state; a New one stays New and is still sent as an addition. The
  // prices are not compared, so setting the same price again also makes the entry Dirty.
  if (ObjectState() == voObjectStateClean) SetObjectState(voObjectStateDirty);
  customPrice_ = price;
}

// ---------------------------------------------------------------- levelsPerItem

voEnumObjectState levelsPerItem::ObjectState() const {
  // Changes in the entries are looked up at each call, so an entry need not notify its list. This
  // applies only to a Clean list: before the first KeyRead the state is 0 and is returned as it
  // is, whatever the entries hold.
  if (state_ == voObjectStateClean && Changed()) return voObjectStateDirty;
  return state_;
}

std::shared_ptr<levelPerItem> levelsPerItem::Add(const std::string& Item, double Price, bool IsPercentMarkup) {
  auto e = std::static_pointer_cast<levelPerItem>(RecordLines::Add());
  // The item can be set only while the entry is New, which it is straight after the base Add.
  e->SetItem(Variant(Item));
  e->SetCustomPrice(Price);
  e->SetIsPercent(IsPercentMarkup);
  return e;
}

std::shared_ptr<levelPerItem> levelsPerItem::Item(const Variant& key) const {
  return std::static_pointer_cast<levelPerItem>(RecordLines::Item(key));
}

void levelsPerItem::RemoveItem(const Variant& key) {
  RecordLines::RemoveItem(key);
  // A removed entry leaves nothing behind that Changed() could find, so the removal has to be
  // recorded in the list itself. If the base call throws, the state is left alone.
  state_ = voObjectStateDirty;
}

void levelsPerItem::KeyRead() {
  KeyFirstOfEach([](const LineRecord& l) { return static_cast<const levelPerItem&>(l).Item(); });
  // Entries read so far were appended while the state was still 0 or older; setting Clean last
  // makes this the point from which ObjectState reports changes.
  state_ = voObjectStateClean;
}

// ---------------------------------------------------------------- PriceLevel

namespace {
const LineNames kPerItemNames[] = {{0, "PriceLevelPerItem", nullptr}};
}  // namespace

const LinesSpec PriceLevel::kPerItemLines{.line = &levelPerItem::kSchema, .names = kPerItemNames,
                                          .plainElements = true};

#define PV_CLASS PriceLevel
PV_RECORD_FIELD_TABLE(PV_PRICELEVEL_FIELDS)
#undef PV_CLASS

RecordLines& PriceLevel::PerItemLines() const {
  // Created on first use, even through a const level, so callers never meet a null list. It must
  // be a levelsPerItem, because PriceLevelsPerItem casts the result down to that type without a
  // check.
  if (!m_PerItemLines) m_PerItemLines = std::make_shared<levelsPerItem>(kPerItemLines, voObjectTypePriceLevel);
  return *m_PerItemLines;
}

namespace {
const PriceLevel& Level(const Record& r) { return static_cast<const PriceLevel&>(r); }
constexpr const char* kFixedPercentage = "FixedPercentage";
constexpr const char* kPerItem = "PerItem";
}  // namespace

// The entries come as "PriceLevelPerItemRet".
bool PriceLevel::ReadHook(Record& r, pugi::xml_node child) {
  auto& level = static_cast<PriceLevel&>(r);
  if (std::string_view(child.name()) != "PriceLevelPerItemRet") return false;
  // The line is appended empty and filled afterwards, so its item is not yet known when it joins
  // the list; keying therefore waits for AfterRead.
  ReadRecord(*level.PerItemLines().Add(), child);
  return true;
}

// Runs for levels of either type. A level without entries gets an empty list marked Clean, so an
// entry added later counts as a change.
void PriceLevel::AfterRead(Record& r) { static_cast<PriceLevel&>(r).PriceLevelsPerItem().KeyRead(); }

// The comparison is exact: "fixedpercentage" or an empty type counts as not fixed and takes the
// per-item branch.
bool PriceLevel::IsFixedPercentage(const Record& r) { return Level(r).PriceLevelType() == kFixedPercentage; }
bool PriceLevel::IsNotFixedPercentage(const Record& r) { return !IsFixedPercentage(r); }

// The plain decimal text: 12.5, -10.
void PriceLevel::WritePercentage(const Record& r, xmlBldr& b) {
  b.CreateElement("PriceLevelFixedPercentage", platform::DoubleToText(Level(r).PriceLevelFixedPercentage()));
}

// Nothing of a Mod is written for a session QuickBooks cannot take it from.
void PriceLevel::RequireModVersion(const Record&, xmlBldr&) { modQBObjLib::RequireQBXMLVersion(4); }

// The two hooks are exact opposites, so a body carries either the percentage or the entries, never
// both. Keep the order of the rows, since qbXML expects the elements of a request in a fixed
// sequence.
const Element PriceLevel::kAdd[] = {
    {&ListObject::kName},
    {&ActiveListObject::kIsActive},
    {.field = &F(F_PriceLevelFixedPercentage), .when = When::Hook, .write = &PriceLevel::WritePercentage,
     .whenHook = &PriceLevel::IsFixedPercentage},
    {.field = &F(F_PerItemLines), .when = When::Hook, .whenHook = &PriceLevel::IsNotFixedPercentage},
};

// The version check has to stay the first row, ahead of those that create elements. ListID and
// EditSequence tell QuickBooks which level is meant and which revision of it the change is based
// on.
const Element PriceLevel::kMod[] = {
    {.write = &PriceLevel::RequireModVersion},
    {&ListObject::kListID},
    {&ListObject::kEditSequence},
    {.field = &ActiveListObject::kIsActive, .minVersion = platform::Currency::FromInt(3)},
    {.field = &F(F_PriceLevelFixedPercentage), .when = When::Hook, .write = &PriceLevel::WritePercentage,
     .whenHook = &PriceLevel::IsFixedPercentage},
    {.field = &F(F_PerItemLines), .when = When::Hook, .whenHook = &PriceLevel::IsNotFixedPercentage},
};

namespace {
// The kind is never sent: it chooses what a body carries (the percentage or
// the per-item prices), and QuickBooks tells the kind from that.
const Field* const kUnsent[] = {&F(PriceLevel::F_PriceLevelType)};
}  // namespace

const RecordSchema PriceLevel::kSchema{
    .className = "PriceLevel",
    .objectType = voObjectTypePriceLevel,
    .listType = voListPriceLevels,
    .read = flat::kRead,
    .add = {kAdd},
    .mod = {kMod},
    .ret = {flat::kRet, BoolText::Word},
    .rules = flat::kNameRules,
    .readHook = &PriceLevel::ReadHook,
    .afterRead = &PriceLevel::AfterRead,
    .fields = PriceLevel::kFields,
    .make = [] { return std::shared_ptr<Record>(PriceLevel::Create()); },
    .unsent = kUnsent,
};

std::shared_ptr<PriceLevel> PriceLevel::Create() {
  EnsureLibraryStarted();
  return std::make_shared<PriceLevel>();
}

PriceLevel::PriceLevel() : ActiveListObject(kSchema) {}

voEnumObjectState PriceLevel::ObjectState() const {
  voEnumObjectState own = RawObjectState();
  // The level's own state wins unless it is Clean, so a New level stays New. Example: a "PerItem"
  // level is read and one entry gets a new price; the entry turns Dirty, the list reports Dirty,
  // and so does the level. For other types the entries are ignored here.
  if (own == voObjectStateClean && m_PriceLevelType == kPerItem &&
      PriceLevelsPerItem().ObjectState() == voObjectStateDirty)
    return voObjectStateDirty;
  return own;
}

void PriceLevel::SetIsActive(bool v) {
  // Checked before the flag is stored, so a refusal by exception leaves the old value in place.
  CheckModify(false);
  ActiveListObject::SetIsActive(v);
}

// ---------------------------------------------------------------- PriceLevels

const CollectionProfile PriceLevels::kProfile{
    .row = "PriceLevel",
    .record = &PriceLevel::kSchema,
    .newMember = [] { return std::shared_ptr<ListObject>(PriceLevel::Create()); },
    .invalidMemberByPosition = true,
    // The filtered queries ask for active levels only.
    .nameFiltersAll = false,
    .dateSpanAll = false,
};

std::shared_ptr<PriceLevels> PriceLevels::Create() {
  EnsureLibraryStarted();
  return std::make_shared<PriceLevels>();
}

PriceLevels::PriceLevels() : ListCollection(kProfile) {}

std::shared_ptr<PriceLevel> PriceLevels::PriceLevelAt(const Variant& key) const {
  return std::static_pointer_cast<PriceLevel>(Member(key));
}

std::shared_ptr<PriceLevel> PriceLevels::Add(const std::string& Name, bool IsActive,
                                             const std::string& PriceLevelType, double PriceLevelFixedPercentage) {
  RequireMaster();
  auto level = PriceLevel::Create();
  level->SetName(Name);
  level->SetIsActive(IsActive);
  level->SetPriceLevelType(Variant(PriceLevelType));
  // Add("Retail", true, "PerItem", 10) drops the 10, as a per-item body has no place for it.
  if (PriceLevelType == kFixedPercentage) level->SetPriceLevelFixedPercentage(Variant(PriceLevelFixedPercentage));
  // Filed last, once the name it is keyed by and the other values are set.
  AddNew(level);
  return level;
}

PV_COMPANY_COLLECTION(PriceLevels)

}  // namespace Pavimo60
