#pragma once
// The profiles the folder's collections (inventory adjustments, statement
// charges, time tracking, assembly builds) start from.
#include "Pavimo60/records/TxnCollection.h"

namespace Pavimo60 {

// None can be voided, its date queries take no entity filter, a loaded
// member sends nothing in a commit of all, and a refusal's text is kept
// whole; `adjust` sets what the type does otherwise.
template <class T, class Adjust>
constexpr schema::TxnProfile AdjustmentProfile(const char* className, const char* row, Adjust adjust) {
  return schema::ProfileOf<T>(className, row, [&](schema::TxnProfile& p) {
    p.voidable = false;
    p.entityOnDateQueries = false;
    p.cleanSends = schema::CleanSends::Nothing;
    p.cutsErrorLead = false;
    adjust(p);
  });
}

// A time entry's and an assembly build's besides: fetched one by one, no
// links to re-read, no item lines, a failing member named by its key, GetAll
// over the whole table, no custom fields.
template <class T, class Adjust>
constexpr schema::TxnProfile SingleRecordProfile(const char* className, const char* row, Adjust adjust) {
  return AdjustmentProfile<T>(className, row, [&](schema::TxnProfile& p) {
    p.getMultiple = false;
    p.reReadLinks = false;
    p.lineItems = false;
    p.validateField = schema::ValidateField::CollectionKey;
    p.fullTableGetAll = true;
    p.dataExtensions = false;
    adjust(p);
  });
}

}  // namespace Pavimo60
