/*
 * Turns the catalogue's emptying kind for each collection into a rule of flags, kept in one table
 * that is looked up by slot number.
 */
#include "Pavimo60/records/MemberEmptying.h"

#include <vector>

namespace Pavimo60::schema {

namespace {

const EmptyingRule& RuleOf(Emptying e) {
  switch (e) {
    case Emptying::WholeListFirst: return kWholeListFirst;
    case Emptying::TxnFill: return kTxnFill;
    case Emptying::TxnFillBadListRaises: return kTxnFillBadListRaises;
    case Emptying::LoadReplaces: break;
  }
  return kLoadReplaces;
}

// One row per slot, in slot order, from the catalogue's collections.
const std::vector<CollectionEmptying>& Rows() {
  // Built on the first call and then kept, so the references and spans handed out stay valid.
  // EmptyingFor relies on row i belonging to slot i.
  static const auto rows = [] {
    std::vector<CollectionEmptying> out;
    for (const auto& c : CollectionRows()) out.push_back({c.slot, RuleOf(c.emptying)});
    return out;
  }();
  return rows;
}

}  // namespace

std::span<const CollectionEmptying> CollectionEmptyings() { return Rows(); }

const EmptyingRule& EmptyingFor(CollectionSlot collection) {
  const auto i = std::size_t(collection);
  // None is tested by name, whatever its number; a slot past the table's end gets the same
  // fallback.
  if (collection == CollectionSlot::None || i >= Rows().size()) return kLoadReplaces;
  return Rows()[i].rule;
}

}  // namespace Pavimo60::schema
