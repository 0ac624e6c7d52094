// The thread's table catalogue, built from the catalogue of record types:
// every row in its order, then each row's child tables (a catalogue row where
// the child is one, else a detail table reached only through its parent).
#include <string_view>

#include "PavimoDB60/QBTable.h"
#include "Pavimo60/catalogue/RecordTypeCatalogue.h"
#include "platform/runtime/Text.h"

namespace PavimoDB60 {

using platform::Currency;
using Pavimo60::DetailTables;
using Pavimo60::RecordType;
using Pavimo60::RecordTypes;

// Runs in two passes because a child list may name a record type that comes later in
// RecordTypes(): with every row already added, the second pass can look each child up by key.
std::shared_ptr<QBTables> LoadTableCatalogue() {
  auto cat = QBTables::Create();
  for (const RecordType& r : RecordTypes()) {
    // The flags are matched by position alone, so their order must follow Add's. Two names equal
    // once spaces are removed would raise 457 and end the build.
    auto row = cat->Add(r.name, r.tableName, r.number, r.objectType, Currency::FromRaw(r.minVersion),
                        r.Has(Pavimo60::kAggregateRow), r.Has(Pavimo60::kTxnRequests), r.Has(Pavimo60::kLineItems),
                        r.Has(Pavimo60::kLinkedTxns), r.Has(Pavimo60::kQueryCustomFields),
                        r.Has(Pavimo60::kSelectChildren), r.parentName, r.kind == Pavimo60::RecordKind::Detail, false);
    if (r.Has(Pavimo60::kUSOnly)) row->SetInternationalSupport(qbNationalUSOnly);
    if (r.Has(Pavimo60::kPremier)) row->SetProductRequired(qbProductPremier);
    if (r.onlineVersion) row->SetQBOEVersion(Currency::FromRaw(r.onlineVersion));
  }
  for (const RecordType& r : RecordTypes()) {
    std::string_view children = r.children;
    if (children.empty()) continue;
    // Add keyed the rows without spaces, so the name is stripped the same way here; otherwise Item
    // raises 5.
    auto kids = cat->Item(std::string_view(RemoveSeparators(r.name)))->ChildTables();
    while (!children.empty()) {
      auto cut = children.find("; ");
      std::string child(children.substr(0, cut));
      // For "A; B" the first turn takes "A" and leaves "B"; the next finds no separator, takes "B"
      // whole and empties the list, ending the loop.
      children = cut == std::string_view::npos ? std::string_view() : children.substr(cut + 2);
      std::string key = RemoveSeparators(child);
      if (cat->ItemExists(platform::Variant(key))) {
        // AddItem keeps spaces, so this child's key here can differ from its catalogue key.
        kids->AddItem(cat->Item(std::string_view(key)));
        continue;
      }
      for (const auto& d : DetailTables())
        if (std::string_view(d.parent) == r.name && std::string_view(d.name) == child)
          kids->Add(d.name, d.tableName, 0, 0, Currency::FromRaw(d.version), false, d.flags & Pavimo60::kTxnRequests,
                    false, d.flags & Pavimo60::kLinkedTxns, d.flags & Pavimo60::kQueryCustomFields, false,
                    d.parentName);
    }
  }
  return cat;
}

}  // namespace PavimoDB60
