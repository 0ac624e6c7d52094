// Item population: the whole item tables in blocks (or, before qbXML 5.0,
// by ListIDs 100 at a time), and the item loads of one item type by name
// range and by date span.
#include "PavimoDB60/QueryBlocks.h"
#include "Pavimo60/company/Company.h"
#include "Pavimo60/enums/EnumTypes.h"
#include "Pavimo60/catalogue/RecordTypeCatalogue.h"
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

using Pavimo60::RecordType;

// Whether the QuickBooks version the caller stated has the type: the loader
// knows qbXML 2.0 (QB2003) and 3.0 (QB2004) by its switches.
bool StatedVersionHas(const RecordType& r) {
  constexpr std::int32_t kQbXml2 = 20000, kQbXml3 = 30000;
  const auto& flags = LoaderThreadState::Current();
  if (r.minVersion >= kQbXml3) return flags.QB2004;
  if (r.minVersion >= kQbXml2) return flags.QB2003;
  return true;
}

// The item type of a table the range and span loads serve; 0 when none, or
// when the QuickBooks version the caller stated lacks the type.
int ItemTypeOf(const std::string& upperName) {
  // Found by its key or a spelling ("ITEMASSEMBLY").
  const RecordType* r = Pavimo60::FindRecordType(upperName);
  if (!r || r->collection != Pavimo60::CollectionSlot::Items || !r->memberType) return 0;
  return StatedVersionHas(*r) ? r->memberType : 0;
}

// Whether the name is the items group's own key: every item type at once.
bool IsItemsGroup(const std::string& upperName) {
  const RecordType* r = Pavimo60::FindRecordType(upperName);
  return r && platform::IEquals(r->Key(), upperName) && r->collection == Pavimo60::CollectionSlot::Items &&
         !r->memberType;
}

std::shared_ptr<platform::Object> GlobalCollection(const char* name) {
  Pavimo60::PavimoGlobals::RequireSession();
  auto company = Pavimo60::PavimoGlobals::Company();
  return company ? company->Collection(name) : nullptr;
}


}  // namespace

// The whole item tables before the iterator: their ListIDs listed, then
// fetched 100 at a time by the item collection.
void ExecuteBkgrd::PopulateItems(const PavimoDB60::QuerySpec& spec, OleDate start) {
  auto& factory = platform::ClassFactory::Instance();
  auto items = GlobalCollection("Items");
  if (!items || !factory.IsRegistered(kListEntriesClass)) {
    PlainTableQuery(spec, start);
    return;
  }
  auto entries = std::dynamic_pointer_cast<platform::Dispatchable>(factory.Create(kListEntriesClass));
  if (!entries) platform::vb::RaiseVb(platform::vb::kObjectDoesntSupport, "Halverd");
  entries->Invoke("ListType", DispatchArgs({Variant(std::int32_t(Pavimo60::voListItems))}));
  entries->Invoke("Fields", DispatchArgs({Variant(VariantArray{Variant(std::int32_t(Pavimo60::voFldListId))})}));
  entries->Invoke("GetByActiveStatus", DispatchArgs({Variant(std::int32_t(Pavimo60::qbStatusAny)), Variant(0)}));
  auto ids = modProc::ListedIds(*entries, tableName_);
  blockTotal_ = std::int32_t(ids.size());
  LoadInChunks(spec.tableName, ids, [&](const VariantArray& chunk) {
    modProc::CallQuery(items, "GetByListIDs", DispatchArgs({Variant(chunk)}, {{"smdbpath", Variant(target_)}}),
                       tableName_);
  });
  Session().SetDatabaseMode(Pavimo60::voDatabaseModeOverwrite);
}

bool modProc::PopulateItemsByNameRange(const std::shared_ptr<platform::Object>& collection,
                                       const std::string& fromName, const std::string& toName,
                                       std::string& tableName, const std::string& dbPath) {
  tableName = platform::ToUpper(tableName);
  if (IsItemsGroup(tableName)) {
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
  if (IsItemsGroup(tableName)) {
    CallQuery(collection, "GetByDateSpan",
              DispatchArgs({Variant(startDate), Variant(endDate), Variant::Missing(), Variant(dbPath)}), tableName);
    return true;
  }
  // The item receipts' span load also answers to its name here.
  const RecordType* receipts = Pavimo60::FindRecordType(tableName);
  if (receipts && platform::IEquals(receipts->Key(), tableName) &&
      receipts->collection == Pavimo60::CollectionSlot::ItemReceipts && StatedVersionHas(*receipts)) {
    CallQuery(GlobalCollection("ItemReceipts"), "GetByDateSpan",
              DispatchArgs({Variant(startDate), Variant(endDate), Variant(true), Variant(true), Variant(0), Variant(1),
                            Variant(dbPath)}),
              tableName);
    return true;
  }
  return false;
}

}  // namespace Halverd
