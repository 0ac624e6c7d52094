#pragma once
// The version and edition gates of the library module. Property accessors and
// request writers do not test the session themselves: they call these, which
// compare the calling thread's session (qbXML version, edition flags,
// personal-data access) with what the property needs and raise when it
// cannot be used. Before the thread's first session the version is 0 and the
// flags are False.
//
// Versions compare as the session's fixed-point number against the whole
// number N, so 2.1 passes a test for 2 and 5.0 fails a test for 6.
#include <cstdint>

#include "Pavimo60/enums/EnumTypes.h"

namespace Pavimo60 {

class xmlBldr;

namespace modQBObjLib {

// Raises 0x800403ED ("Pavimo", "The version of QuickBooks you are running
// does not support this feature.") when the session's version is below N.
void RequireQBXMLVersion(std::int16_t N);
// For a property setter, before it stores: a New object passes whatever the
// version; a Clean or Dirty one needs version N (else 0x800403ED, state
// unchanged), and a Clean one becomes Dirty.
void MarkDirtyIfVersion(std::int16_t N, voEnumObjectState& state);
// From qbXML 2.0 on, raises 0x800403EE (Source "Pavimo, S_MSG_ACCESS_DENIED")
// while the company closes personal data to the application.
void RequirePersonalDataAccess();
// With nonUSOnly set, raises 0x80040408 ("pavimo", "This property is only
// supported for non-US versions of QuickBooks.") unless the session is a
// non-US edition. With it clear, nothing is checked.
void RequireNonUSVersion(bool nonUSOnly);
// The amounts-include-tax flag as "IsTaxIncluded" from qbXML 6.0 on, else
// "AmountIncludesVAT"; always written. Writers call it on UK and Australian
// sessions only.
void WriteTaxIncluded(xmlBldr& builder, bool value);
// True for the library's own transaction object types, as the catalogue of
// record types flags them (journal entries, bills, checks, ... sales
// orders); time tracking, vendor credits, undeposited funds, item receipts
// and assembly builds are not among them. The data-event subscription
// widens it to every type QuickBooks takes transaction requests for.
bool IsTxnObjectType(std::int32_t objectType);

}  // namespace modQBObjLib
}  // namespace Pavimo60
