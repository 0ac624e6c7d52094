// Item population: the whole item tables in blocks (or, before qbXML 5.0,
// by ListIDs 100 at a time), and the item loads of one item type by name
// range and by date span.
#include "Pavimo60/company/Company.h"
#include "Pavimo60/records/RecordTypeCatalogue.h"
#include "Pavimo60/session/PavimoGlobals.h"
#include "Pavimo60/session/QBConnection.h"
#include "halverd/ExecuteBkgrd.h"
#include "halverd/LoaderState.h"
#include "halverd/modProc.h"
#include "platform/runtime/ClassFactory.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Text.h"

namespace Halverd {

using platform::DispatchArgs;
using platform::OleDate;
using platform::Variant;
using platform::VariantArray;

namespace {

constexpr const char* kListEntriesClass = "Pavimo60.ListEntries";

// The whole item tables are the catalogue's rows loaded as items, by their
// own key (any case): none for another name.
const Pavimo60::RecordType* WholeItemTable(const std::string& name) {
  const Pavimo60::RecordType* r = Pavimo60::FindRecordType(name);
  if (!r || !platform::IEquals(r->Key(), name) || !r->Has(Pavimo60::kLoadAsItems)) return nullptr;
  return r;
}

enum class Needs { Nothing, QB2003, QB2004 };
struct ItemTypeRow {
  const char* table;  // upper case
  int itemType;       // qbEnumItemType
  Needs needs;
};
constexpr ItemTypeRow kItemTypes[] = {
    {"ITEMSERVICE", 1, Needs::Nothing},       {"ITEMINVENTORY", 2, Needs::Nothing},
    {"ITEMNONINVENTORY", 3, Needs::Nothing},  {"ITEMOTHERCHARGE", 4, Needs::Nothing},
    {"ITEMSUBTOTAL", 5, Needs::Nothing},      {"ITEMGROUP", 6, Needs::Nothing},
    {"ITEMDISCOUNT", 7, Needs::Nothing},      {"ITEMPAYMENT", 8, Needs::Nothing},
    {"ITEMSALESTAX", 9, Needs::Nothing},      {"ITEMSALESTAXGROUP", 10, Needs::Nothing},
    {"ITEMASSEMBLY", 11, Needs::QB2003},      {"ITEMFIXEDASSET", 12, Needs::QB2004},
};

// The item type of a table the range and span loads serve; 0 when none, or
// when the QuickBooks version the caller stated lacks the type.
int ItemTypeOf(const std::string& upperName) {
  const auto& flags = LoaderThreadState::Current();
  for (const auto& row : kItemTypes) {
    if (upperName != row.table) continue;
    if (row.needs == Needs::QB2003 && !flags.QB2003) return 0;
    if (row.needs == Needs::QB2004 && !flags.QB2004) return 0;
    return row.itemType;
  }
  return 0;
}

std::shared_ptr<platform::Object> GlobalCollection(const char* name) {
  Pavimo60::PavimoGlobals::RequireSession();
  auto company = Pavimo60::PavimoGlobals::Company();
  return company ? company->Collection(name) : nullptr;
}


}  // namespace

void ExecuteBkgrd::PopulateItems() {
  const Pavimo60::RecordType* whole = WholeItemTable(tableName_);
  if (!whole) platform::Raise(platform::kComponentErrorBase, "Halverd", "Invalid Item type");
  auto& qb = Session();
  const std::string table = platform::ToLower(whole->Key());
  const std::string request = whole->request;
  const OleDate start = platform::Clock::NowDate();
  if (GetQBXMLVersion() >= 5.0f) {
    cancel_ = DoBlockPopulate(table, request, false, false, start, true);
    qb.SetDatabaseMode(Pavimo60::voDatabaseModeOverwrite);
    return;
  }
  auto& factory = platform::ClassFactory::Instance();
  auto items = GlobalCollection("Items");
  if (!items || !factory.IsRegistered(kListEntriesClass)) {
    PlainTableQuery(table, request, false, false, true, start);
    return;
  }
  auto entries = std::dynamic_pointer_cast<platform::Dispatchable>(factory.Create(kListEntriesClass));
  if (!entries) platform::vb::RaiseVb(platform::vb::kObjectDoesntSupport, "Halverd");
  entries->Invoke("ListType", DispatchArgs({Variant(4)}));
  entries->Invoke("Fields", DispatchArgs({Variant(VariantArray{Variant(2)})}));
  entries->Invoke("GetByActiveStatus", DispatchArgs({Variant(3), Variant(0)}));
  auto ids = modProc::ListedIds(*entries, tableName_);
  blockTotal_ = std::int32_t(ids.size());
  LoadInChunks(table, ids, [&](const VariantArray& chunk) {
    modProc::CallQuery(items, "GetByListIDs", DispatchArgs({Variant(chunk)}, {{"smdbpath", Variant(target_)}}),
                       tableName_);
  });
  qb.SetDatabaseMode(Pavimo60::voDatabaseModeOverwrite);
}

bool modProc::PopulateItemsByNameRange(const std::shared_ptr<platform::Object>& collection,
                                       const std::string& fromName, const std::string& toName,
                                       std::string& tableName, const std::string& dbPath) {
  tableName = platform::ToUpper(tableName);
  if (tableName == "ITEMS") {
    CallQuery(GlobalCollection("Items"), "GetByNameRange",
              DispatchArgs({Variant(fromName), Variant(toName), Variant(0), Variant(dbPath), Variant(0)}), tableName);
    return true;
  }
  int type = ItemTypeOf(tableName);
  if (type == 0) return false;
  CallQuery(collection, "GetByNameRange",
            DispatchArgs({Variant(fromName), Variant(toName), Variant::Missing(), Variant(dbPath), Variant(type)}),
            tableName);
  return true;
}

bool modProc::PopulateItemsByDateSpan(const std::shared_ptr<platform::Object>& collection, std::string& tableName,
                                      OleDate startDate, OleDate endDate, const std::string& dbPath) {
  tableName = platform::ToUpper(tableName);
  if (int type = ItemTypeOf(tableName)) {
    CallQuery(collection, "GetByDateSpan",
              DispatchArgs({Variant(startDate), Variant(endDate), Variant::Missing(), Variant(dbPath), Variant(type)}),
              tableName);
    return true;
  }
  if (tableName == "ITEMS") {
    CallQuery(collection, "GetByDateSpan",
              DispatchArgs({Variant(startDate), Variant(endDate), Variant::Missing(), Variant(dbPath)}), tableName);
    return true;
  }
  if (tableName == "ITEMRECEIPT" && LoaderThreadState::Current().QB2004) {
    CallQuery(GlobalCollection("ItemReceipts"), "GetByDateSpan",
              DispatchArgs({Variant(startDate), Variant(endDate), Variant(true), Variant(true), Variant(0), Variant(1),
                            Variant(dbPath)}),
              tableName);
    return true;
  }
  return false;
}

}  // namespace Halverd
