#pragma once
// When a collection's queries empty its members: one rule per collection of
// the Company, in one table.
//
// Collections differ here and their callers rely on each rule:
//   - most lists empty their members before GetAll and GetActive send (and
//     before customers' iterator queries), so a refused whole-list query, or
//     one whose answer goes to the database, leaves none and returns 0;
//     their filtered queries replace the members only by a load;
//   - accounts and custom-field definitions replace their members only by a
//     load: a refused query or one into the database leaves them as they
//     were;
//   - a transaction collection's query without a database path replaces its
//     members by what the answer holds, so a refused one leaves none (the
//     lookups by TxnID, GetByTxnID and GetMultiple, leave them); an export
//     leaves them as they were; GetByEntity and GetByAccount empty them
//     before they check their list, except where a bad list raises (bill
//     payments), which leaves them as they were.
// A refused query keeps its status in the collection's Errors whatever the
// rule.
#include <span>

#include "Pavimo60/catalogue/RecordTypeCatalogue.h"

namespace Pavimo60::schema {

struct EmptyingRule {
  // GetAll and GetActive (and the iterator queries GetCount, GetFirst and
  // GetNext) empty the members before they send.
  bool wholeListFirst;
  // GetByEntity and GetByAccount empty the members before they check their list.
  bool namesFirst;
  // A query without a database path that QuickBooks refuses leaves no members
  // (it fills from an answer that holds none); otherwise a refused query
  // leaves them as they were.
  bool refusedLoadEmpties;
};

// Only a load replaces the members.
inline constexpr EmptyingRule kLoadReplaces{false, false, false};
// GetAll and GetActive empty first; the filtered queries replace by a load.
inline constexpr EmptyingRule kWholeListFirst{true, false, false};
// Transactions: every query fills from its answer; the entity and account
// queries empty first.
inline constexpr EmptyingRule kTxnFill{false, true, true};
// Transactions whose entity and account queries raise a bad list and leave
// the members as they were.
inline constexpr EmptyingRule kTxnFillBadListRaises{false, false, true};

struct CollectionEmptying {
  CollectionSlot collection;
  EmptyingRule rule;
};

// Every collection of the Company, in the order of its slots.
std::span<const CollectionEmptying> CollectionEmptyings();
// The rule of a collection of the Company. A collection finds its slot by
// its catalogue row; one of no slot (a test's own profile) replaces its
// members only by a load.
const EmptyingRule& EmptyingFor(CollectionSlot collection);

}  // namespace Pavimo60::schema
