#pragma once
// The body pieces the sales documents share (invoice, sales receipt, ...):
// writers and conditions over a document type T whose field list names
// BillTo, ShipTo, ExchangeRate, SalesTaxCode, CDNCustomerTaxCode,
// IsTaxIncluded and AmountIncludesVAT, and the line check of Validate.
#include <cstddef>
#include <string>

#include <pugixml.hpp>

#include "Pavimo60/enums/modQBObjLib.h"
#include "Pavimo60/records/Address.h"
#include "Pavimo60/records/TxnRecord.h"
#include "Pavimo60/records/txnLinkedTransactions.h"
#include "Pavimo60/sales/txnItemLine.h"
#include "Pavimo60/session/ModConvertDtypes.h"
#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/VersionGates.h"
#include "Pavimo60/session/pvListObjectRef.h"
#include "Pavimo60/session/xmlBldr.h"

namespace Pavimo60::salesbodies {

// The version from which the sales bodies carry the e-mail flag and Other.
inline constexpr platform::Currency kV6 = platform::Currency::FromInt(6);

// The reader's hook of a document with links: each LinkedTxn into its
// links; the printed address blocks passed over.
template <class T>
bool ReadLinksPassingAddressBlocks(Record& r, pugi::xml_node child) {
  std::string_view name = child.name();
  if (name == "LinkedTxn") {
    static_cast<T&>(r).LinkedTxns().AddFromDom(child);
    return true;
  }
  return name == "ShipAddressBlock" || name == "BillAddressBlock";
}

// Dates a body writes only when they hold one.
inline bool DatedTxn(const Record& r) { return !static_cast<const TxnRecord&>(r).TxnDate().IsNone(); }
template <class T>
bool DatedDue(const Record& r) {
  return !static_cast<const T&>(r).DueDate().IsNone();
}
template <class T>
bool DatedShip(const Record& r) {
  return !static_cast<const T&>(r).ShipDate().IsNone();
}
// The lines Validate keeps at the end of most documents: those with an item
// or a description.
inline bool KeepsItemOrDescription(const txnItemLine& l) { return !l.Item().empty() || !l.Description().empty(); }

// The addresses: in an Add (and the echo) with Addr5, in a Mod without it.
template <class T, bool Add>
void WriteBillAddress(const Record& r, xmlBldr& b) {
  b.OpenAggregateOnly("BillAddress");
  static_cast<const T&>(r).BillTo().WriteXml(b, Add);
  b.EndAggregate("BillAddress");
}
// A type whose public ship-to getter is gated by version keeps the address
// under the element's name; the body writes that one.
template <class T, bool Add>
void WriteShipAddress(const Record& r, xmlBldr& b) {
  const auto& d = static_cast<const T&>(r);
  b.OpenAggregateOnly("ShipAddress");
  if constexpr (requires { T::F_ShipAddress; }) d.ShipAddress().WriteXml(b, Add);
  else d.ShipTo().WriteXml(b, Add);
  b.EndAggregate("ShipAddress");
}

// US editions send the customer's sales-tax code, others its tax code.
template <class T>
void WriteCustomerTaxCode(const Record& r, xmlBldr& b) {
  auto& d = const_cast<T&>(static_cast<const T&>(r));
  if (SessionState::Current().IsNonUSEdition)
    modQBObjLib::WriteListRef(d.CDNCustomerTaxCodeRef(), b, "CustomerTaxCodeRef", false, {});
  else modQBObjLib::WriteListRef(d.SalesTaxCodeRef(), b, "CustomerSalesTaxCodeRef", false, {});
}

template <class T>
bool Exchanged(const Record& r) {
  return TxnRecord::MultiCurrency(r) && static_cast<const T&>(r).ExchangeRate() != 0;
}
template <class T>
void WriteExchangeRate(const Record& r, xmlBldr& b) {
  b.CreateElement("ExchangeRate", ModConvertDtypes::SingleToFixed6(static_cast<const T&>(r).ExchangeRate()));
}

// The tax-included flag goes once per body. UK and Australian sessions
// write it at the end of the body through the tax-included writer (its name
// by version), with AmountIncludesVAT when the caller set that, else
// IsTaxIncluded; other sessions whose country is not the US, above qbXML
// 5.0, write IsTaxIncluded in its place.
inline bool TaxIncludedInPlace(const Record& r) {
  return TxnRecord::CountryNotUSAbove5(r) && !TxnRecord::IsUKOrAustralian(r);
}
template <class T>
void WriteTaxIncludedAtEnd(const Record& r, xmlBldr& b) {
  const auto& d = static_cast<const T&>(r);
  bool v = r.IsSet(T::kFields[T::F_AmountIncludesVAT]) || !TxnRecord::CountryNotUSAbove5(r) ? d.AmountIncludesVAT()
                                                                                          : d.IsTaxIncluded();
  modQBObjLib::WriteTaxIncluded(b, v);
}

// UserData as text when it holds a plain value.
void WriteUserDataText(const Record& r, xmlBldr& b);

// The address values a collection's Add was given, each through the
// address's own let; an empty one leaves what is there (the customer's), so
// an Add that names only a customer keeps the customer's addresses.
void FillGivenAddress(Address& a, const std::string& line1, const std::string& line2, const std::string& line3,
                      const std::string& city, const std::string& state, const std::string& postalCode,
                      const std::string& country);

// The line check of a New or Dirty document: each line validated in order
// (a failure in Errors under its number), trailing lines that are neither
// failed nor kept by `keep` removed. Returns the number of lines examined.
std::size_t CheckItemLines(txnItemLines& lines, pvErrors& errors, bool (*keep)(const txnItemLine&));

}  // namespace Pavimo60::salesbodies

namespace Pavimo60 {
class pvItemTax;
}
namespace Pavimo60::salesbodies {
// Whether the tax item already holds a sales-tax line's item (or one of a
// group line's members).
bool TaxItemInLines(pvItemTax& tax, const txnItemLines& lines);
}  // namespace Pavimo60::salesbodies
