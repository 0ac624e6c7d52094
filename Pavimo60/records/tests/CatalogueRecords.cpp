/*
 * Walks the record type catalogue and asks a new collection for each row's blank member, through
 * ListCollection for lists and the profile of TxnCollection for transactions. A row whose
 * collection is neither, or gives no member, adds nothing.
 */
#include "Pavimo60/records/tests/CatalogueRecords.h"

#include <string>

#include <pugixml.hpp>

#include "Pavimo60/catalogue/RecordTypeCatalogue.h"
#include "Pavimo60/company/Company.h"
#include "Pavimo60/namelists/ListCollection.h"
#include "Pavimo60/records/TxnCollection.h"
#include "platform/runtime/ComponentError.h"

namespace Pavimo60::testing {

std::vector<std::shared_ptr<Record>> RecordsOfTheCatalogue() {
  std::vector<std::shared_ptr<Record>> out;
  for (const RecordType& row : RecordTypes()) {
    if (row.collection == CollectionSlot::None) continue;
    auto coll = Company::NewCollection(row.collection);
    if (auto list = std::dynamic_pointer_cast<ListCollection>(coll)) {
      pugi::xml_document d;
      // An empty element whose name, the request table plus "Ret", is all NewMemberFor has to go
      // by.
      auto ret = d.append_child((std::string(row.RequestTable()) + "Ret").c_str());
      // A group row (terms, items) makes no member of its own: its member rows do.
      std::shared_ptr<ListObject> m;
      try {
        m = list->NewMemberFor(ret);
        if (!m) m = list->NewMember();
      } catch (const platform::ComponentError&) {
        // On a row without kAggregateRow the error goes on to the caller, so a type cannot drop
        // out unnoticed.
        if (!row.Has(kAggregateRow)) throw;
      }
      if (m) out.push_back(m);
    } else if (auto txn = std::dynamic_pointer_cast<TxnCollection>(coll)) {
      if (auto m = txn->Profile().newMember()) out.push_back(m);
    }
  }
  return out;
}

}  // namespace Pavimo60::testing
