#pragma once
// The bodies the sales documents share (invoice, sales receipt, ...): the
// family's Add, Mod and Ret element lists over a document type T, their
// writers and conditions, and the line check of Validate.
#include <array>
#include <cstddef>
#include <initializer_list>
#include <span>
#include <stdexcept>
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
  bool v = r.IsSet(F(T::F_AmountIncludesVAT)) || !TxnRecord::CountryNotUSAbove5(r) ? d.AmountIncludesVAT()
                                                                                          : d.IsTaxIncluded();
  modQBObjLib::WriteTaxIncluded(b, v);
}

// UserData as text when it holds a plain value.
void WriteUserDataText(const Record& r, xmlBldr& b);

// The sales-tax item goes when the company has a default one; the second on
// US editions only.
bool CompanyTaxItem(const Record& r);
bool USCompanyTaxItem(const Record& r);

// ---------------------------------------------------------------- the family's bodies
//
// Every sales document writes the family's bodies below: each element of a
// field the type declares stands in its place, one the type lacks is left
// out, and what a type writes otherwise it states as a difference. The Mod
// body is the identity and the Add list (addresses without Addr5).
struct Differences {
  bool txnDateAlways = false;  // TxnDate also when none (else a dated one only)
  bool addr5InAdd = true;      // the Add body's addresses with Addr5
  // The ship-to address from this version on, and in the echo.
  platform::Currency shipAddressFrom{};
  bool shipAddressInRet = true;
  bool modClearsTemplate = false;  // the Mod sends an empty template
  bool fobAfterShipping = false;   // FOB after ShipDate and ShipMethod
  // The sales-tax item under this condition; none: when set.
  schema::WhenHook taxItemWhen = nullptr;
  bool sendsPrinted = true;  // IsToBePrinted in the Add and Mod
  // IsTaxIncluded written by the type (where it has no AmountIncludesVAT).
  schema::WriteHook taxIncludedWriter = nullptr;
  bool sendsLinks = false;   // the caller's new links, before the lines
  bool echoesLinks = false;  // every link, in the echo
  schema::BoolText boolText = schema::BoolText::Digit;
};

// One body, filled once when the type's schema is made.
struct Body {
  std::array<schema::Element, 40> elements{};
  std::size_t count = 0;
  void Put(const schema::Element& e) {
    if (count == elements.size()) throw std::length_error("a sales body holds more elements than its room");
    elements[count++] = e;
  }
  void PutAll(std::initializer_list<schema::Element> list) {
    for (const auto& e : list) Put(e);
  }
  std::span<const schema::Element> Elements() const { return {elements.data(), count}; }
};
struct Bodies {
  Body add, mod, ret;
};

inline constexpr platform::Currency kV3 = platform::Currency::FromInt(3);

// The field Name of T, where T declares it.
#define PV_SALES_PUT(Name, ...) \
  if constexpr (requires { T::F_##Name; }) b.Put({.field = &F(T::F_##Name), __VA_ARGS__})

// The customer and class every body leads with, and the receivables account.
template <class T>
void PutCustomer(Body& b) {
  using schema::When;
  PV_SALES_PUT(Customer, .when = When::NotEmpty);
  PV_SALES_PUT(Class, .when = When::NotEmpty);
  PV_SALES_PUT(ARAccount, .when = When::NotEmpty);
}

// The payment, order and terms, the rep, and FOB, ShipDate and ShipMethod
// in the type's order; the dates under `dates`.
template <class T>
void PutTermsAndShipping(Body& b, const Differences& d, schema::When dates) {
  using schema::When;
  PV_SALES_PUT(CheckNumber);
  PV_SALES_PUT(PaymentMethod, .when = When::NotEmpty);
  PV_SALES_PUT(PONumber);
  PV_SALES_PUT(Terms, .when = When::NotEmpty);
  PV_SALES_PUT(DueDate, .when = dates);
  PV_SALES_PUT(SalesRep, .when = When::NotEmpty);
  if (!d.fobAfterShipping) PV_SALES_PUT(FOB);
  PV_SALES_PUT(ShipDate, .when = dates);
  PV_SALES_PUT(ShipMethod, .when = When::NotEmpty);
  if (d.fobAfterShipping) PV_SALES_PUT(FOB);
}

template <class T>
void PutAddOrMod(Body& b, const Differences& d, bool mod) {
  using schema::When;
  const bool addr5 = !mod && d.addr5InAdd;
  if (mod) b.PutAll({PV_TXN_MOD_IDENTITY});
  PutCustomer<T>(b);
  PV_SALES_PUT(Template, .when = mod && d.modClearsTemplate ? When::Always : When::NotEmpty, .minVersion = kV3);
  b.Put({.field = &TxnRecord::kTxnDate, .when = d.txnDateAlways ? When::Always : When::NotEmpty});
  b.Put({.field = &TxnRecord::kRefNumber, .when = When::Changed});
  b.Put({.write = addr5 ? &WriteBillAddress<T, true> : &WriteBillAddress<T, false>});
  b.Put({.minVersion = d.shipAddressFrom, .write = addr5 ? &WriteShipAddress<T, true> : &WriteShipAddress<T, false>});
  PV_SALES_PUT(IsActive, .minVersion = kV3);
  PV_SALES_PUT(IsPending);
  PutTermsAndShipping<T>(b, d, When::NotEmpty);
  b.Put({.field = &F(T::F_SalesTaxItem), .when = d.taxItemWhen ? When::Hook : When::NotEmpty,
         .whenHook = d.taxItemWhen});
  PV_SALES_PUT(IsManuallyClosed);
  PV_SALES_PUT(Memo);
  PV_SALES_PUT(CustomerMessage, .when = When::NotEmpty);
  if (d.sendsPrinted) PV_SALES_PUT(IsToBePrinted);
  PV_SALES_PUT(IsToBeEmailed, .minVersion = kV6);
  // The tax-included flag: where the type has AmountIncludesVAT, in its
  // place or at the end of the body (TaxIncludedInPlace).
  if constexpr (requires { T::F_AmountIncludesVAT; }) {
    PV_SALES_PUT(IsTaxIncluded, .when = When::Hook, .whenHook = &TaxIncludedInPlace);
  } else {
    PV_SALES_PUT(IsTaxIncluded, .when = When::Hook, .write = d.taxIncludedWriter,
                 .whenHook = &TxnRecord::CountryNotUSAbove5);
  }
  b.Put({.write = &WriteCustomerTaxCode<T>});
  PV_SALES_PUT(DepositToAccount, .when = When::NotEmpty);
  PV_SALES_PUT(Other, .minVersion = kV6);
  b.Put({.field = &F(T::F_ExchangeRate), .when = When::Hook, .write = &WriteExchangeRate<T>,
         .whenHook = &Exchanged<T>});
  if (d.sendsLinks) b.Put({.write = &TxnRecord::WriteLinkToTxn});
  b.Put({.field = &TxnRecord::kLines1});
  if constexpr (requires { T::F_Tax1TotalTotal; }) b.PutAll({PV_TXN_TAX_TOTAL_ELEMENTS(T)});
  if constexpr (requires { T::F_AmountIncludesVAT; })
    b.Put({.field = &F(T::F_AmountIncludesVAT), .when = When::Hook, .write = &WriteTaxIncludedAtEnd<T>,
           .whenHook = &TxnRecord::IsUKOrAustralian});
}

// The echo of a query response: every plain element, references when set.
template <class T>
void PutRet(Body& b, const Differences& d) {
  using schema::When;
  b.PutAll({PV_TXN_RET_IDENTITY});
  PutCustomer<T>(b);
  b.PutAll({{&TxnRecord::kTxnDate}, {&TxnRecord::kRefNumber}, {.write = &WriteBillAddress<T, true>}});
  if (d.shipAddressInRet) b.Put({.write = &WriteShipAddress<T, true>});
  PV_SALES_PUT(IsPending);
  PV_SALES_PUT(IsFinanceCharge);
  PutTermsAndShipping<T>(b, d, When::Always);
  PV_SALES_PUT(Subtotal);
  PV_SALES_PUT(SalesTaxItem, .when = When::NotEmpty);
  PV_SALES_PUT(SalesTaxPercentage);
  PV_SALES_PUT(SalesTaxTotal);
  PV_SALES_PUT(Total);
  PV_SALES_PUT(AppliedAmount);
  PV_SALES_PUT(BalanceRemaining);
  PV_SALES_PUT(IsManuallyClosed);
  PV_SALES_PUT(IsFullyInvoiced);
  PV_SALES_PUT(Memo);
  PV_SALES_PUT(CustomerMessage, .when = When::NotEmpty);
  PV_SALES_PUT(IsToBePrinted);
  PV_SALES_PUT(SalesTaxCode, .when = When::NotEmpty);
  PV_SALES_PUT(SuggestedDiscountAmount);
  PV_SALES_PUT(SuggestedDiscountDate);
  PV_SALES_PUT(DepositToAccount, .when = When::NotEmpty);
  if (d.echoesLinks) b.Put({.write = &TxnRecord::WriteLinkedTxns});
  b.PutAll({{.field = &TxnRecord::kLines1}, {.write = &WriteUserDataText}});
}
#undef PV_SALES_PUT

template <class T>
Bodies MakeBodies(const Differences& d) {
  Bodies b;
  PutAddOrMod<T>(b.add, d, false);
  PutAddOrMod<T>(b.mod, d, true);
  PutRet<T>(b.ret, d);
  return b;
}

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
