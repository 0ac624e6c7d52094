#pragma once
// The lists the sales documents' tests import: the taxable sales-tax code
// "Tax" and the code "Non", the state tax item of 10%, and the taxable
// service item "Parts" at 25.00; on a Canadian company, their Canadian
// counterparts.
#include <cstddef>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Pavimo60/enums/LibraryStartup.h"
#include "Pavimo60/records/tests/TxnTestSupport.h"
#include "platform/runtime/ClassFactory.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Variant.h"

namespace Pavimo60::testing {

inline constexpr const char* kSalesTaxCodes =
    "<SalesTaxCodeRet><ListID>S1</ListID><EditSequence>1</EditSequence><Name>Tax</Name><IsActive>true</IsActive>"
    "<IsTaxable>true</IsTaxable></SalesTaxCodeRet>"
    "<SalesTaxCodeRet><ListID>S2</ListID><EditSequence>1</EditSequence><Name>Non</Name><IsActive>true</IsActive>"
    "<IsTaxable>false</IsTaxable></SalesTaxCodeRet>";
inline constexpr const char* kStateTaxItem =
    "<ItemSalesTaxRet><ListID>T1</ListID><EditSequence>1</EditSequence><Name>State</Name><IsActive>true"
    "</IsActive><TaxRate>10.0</TaxRate></ItemSalesTaxRet>";
inline constexpr const char* kPartsItem =
    "<ItemServiceRet><ListID>I2</ListID><EditSequence>1</EditSequence><Name>Parts</Name><FullName>Parts"
    "</FullName><IsActive>true</IsActive><SalesTaxCodeRef><FullName>Tax</FullName></SalesTaxCodeRef>"
    "<SalesOrPurchase><Desc>Spare part</Desc><Price>25.00</Price></SalesOrPurchase></ItemServiceRet>";

// A service item with an expense account and no sales-and-purchase part:
// its line reports a warning. The account is the expense account Freight.
inline constexpr const char* kHaulingItem =
    "<ItemServiceRet><ListID>I3</ListID><EditSequence>1</EditSequence><Name>Hauling</Name><FullName>Hauling"
    "</FullName><IsActive>true</IsActive><SalesOrPurchase><Desc>Hauling</Desc><Price>40.00</Price>"
    "<AccountRef><FullName>Freight</FullName></AccountRef></SalesOrPurchase></ItemServiceRet>";
inline constexpr const char* kFreightAccount =
    "<AccountRet><ListID>A1</ListID><EditSequence>1</EditSequence><Name>Freight</Name><FullName>Freight"
    "</FullName><IsActive>true</IsActive><AccountType>Expense</AccountType></AccountRet>";

inline constexpr const char* kCustomerAbel =
    "<CustomerRet><ListID>C1</ListID><EditSequence>1</EditSequence><Name>Abel</Name><FullName>Abel</FullName>"
    "<IsActive>true</IsActive></CustomerRet>";

// The customer Abel and the lists above, through the fixture's import.
template <class Import>
void ImportTaxableSaleLists(Import&& import) {
  import(std::string("CustomerQueryRs"), std::string(kCustomerAbel));
  import(std::string("SalesTaxCodeQueryRs"), std::string(kSalesTaxCodes));
  import(std::string("ItemSalesTaxQueryRs"), std::string(kStateTaxItem));
  import(std::string("ItemServiceQueryRs"), std::string(kPartsItem));
}

// The service item "Bolt" at 5.00, the group item "Kit" of one "Parts" and
// ten "Bolt" (75.00 with the lists above) and the vendor "Bolt Supply".
template <class Import>
void ImportKitLists(Import&& import) {
  import(std::string("ItemServiceQueryRs"),
         std::string("<ItemServiceRet><ListID>I4</ListID><EditSequence>1</EditSequence><Name>Bolt</Name><FullName>"
                     "Bolt</FullName><IsActive>true</IsActive><SalesOrPurchase><Desc>Bolt</Desc><Price>5.00</Price>"
                     "</SalesOrPurchase></ItemServiceRet>"));
  import(std::string("ItemGroupQueryRs"),
         std::string("<ItemGroupRet><ListID>G1</ListID><EditSequence>1</EditSequence><Name>Kit</Name><FullName>Kit"
                     "</FullName><IsActive>true</IsActive><ItemDesc>Kit</ItemDesc><ItemGroupLine><ItemRef><FullName>"
                     "Parts</FullName></ItemRef><Quantity>1</Quantity></ItemGroupLine><ItemGroupLine><ItemRef>"
                     "<FullName>Bolt</FullName></ItemRef><Quantity>10</Quantity></ItemGroupLine></ItemGroupRet>"));
  import(std::string("VendorQueryRs"),
         std::string("<VendorRet><ListID>V1</ListID><EditSequence>1</EditSequence><Name>Bolt Supply</Name>"
                     "<IsActive>true</IsActive></VendorRet>"));
}

// What a Canadian company's sales tests import: the tax code "G", the
// customer Abel in Quebec who takes it, and the service item "Parts" at
// 25.00 without a code of its own.
template <class Import>
void ImportCanadianSaleLists(Import&& import) {
  import(std::string("TaxCodeQueryRs"),
         std::string("<TaxCodeRet><ListID>X1</ListID><EditSequence>1</EditSequence><Name>G</Name><IsActive>true"
                     "</IsActive></TaxCodeRet>"));
  import(std::string("CustomerQueryRs"),
         std::string("<CustomerRet><ListID>C1</ListID><EditSequence>1</EditSequence><Name>Abel</Name><FullName>Abel"
                     "</FullName><IsActive>true</IsActive><BillAddress><Addr1>1 Rue Abel</Addr1><City>Montreal</City>"
                     "<Province>QC</Province></BillAddress><TaxCodeRef><FullName>G</FullName></TaxCodeRef>"
                     "</CustomerRet>"));
  import(std::string("ItemServiceQueryRs"),
         std::string("<ItemServiceRet><ListID>I2</ListID><EditSequence>1</EditSequence><Name>Parts</Name><FullName>"
                     "Parts</FullName><IsActive>true</IsActive><SalesOrPurchase><Desc>Spare part</Desc><Price>25.00"
                     "</Price></SalesOrPurchase></ItemServiceRet>"));
}

// The elements of `body` in this order.
inline void ExpectInOrder(const std::string& body, const std::vector<const char*>& order) {
  std::size_t at = 0;
  for (const char* o : order) {
    auto next = body.find(o);
    ASSERT_NE(next, std::string::npos) << o << " in " << body;
    EXPECT_GE(next, at) << o << " out of order in " << body;
    at = next;
  }
}

// What an Add body of a session holds: these elements and not those, some
// of them in this order, and the tax-included flag so many times.
struct AddBodyExpectations {
  std::vector<const char*> add, notAdd, order;
  std::size_t taxIncluded;
};
inline void ExpectAddBody(const std::string& add, const AddBodyExpectations& want) {
  for (const char* p : want.add) EXPECT_TRUE(Has(add, p)) << p << " in " << add;
  for (const char* a : want.notAdd) EXPECT_FALSE(Has(add, a)) << a << " in " << add;
  ExpectInOrder(add, want.order);
  EXPECT_EQ(Occurrences(add, "<IsTaxIncluded>"), want.taxIncluded) << add;
}

// One session a document's bodies are written on, and what its Add body
// holds there.
struct BodyCase {
  const char* name;
  Session session;
  AddBodyExpectations body;
};

// The header lets a sales document's body tests give a New document: the
// customer Abel, the template, each address's first line, the e-mail flag,
// Other, the tax-included flag and both tax codes (the US and the Canadian).
template <class Doc>
void FillHeaderForBodies(Doc& d, const char* templateName) {
  d.CustomerRef().SetFullName("Abel");
  d.SetTemplate(templateName);
  d.BillTo().SetLine1("1 Main St");
  d.ShipTo().SetLine1("2 Dock Rd");
  d.SetIsToBeEmailed(true);
  d.SetOther("o");
  d.SetIsTaxIncluded(platform::Variant(true));
  d.SalesTaxCodeRef().SetFullName("Tax");
  d.CDNCustomerTaxCodeRef().SetFullName("G");
}

// For each case: a New document made by `make` on a session that accepts
// every let, its Add body written on the case's session and checked; then
// `more(case)` runs on that session (a type's Mod and echo).
template <class Make, class More>
void ForEachBodyCase(std::initializer_list<BodyCase> cases, Make&& make, More&& more) {
  EnsureLibraryStarted();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Use({platform::Currency::FromInt(13), true, false, "CA"});
    auto d = make();
    Use(c.session);
    ExpectAddBody(Body(*d), c.body);
    more(c);
  }
  Use({});
}

// The committed document `txnId` of the master collection `documents`: read
// back on a plain collection (Abel's, with `lines` lines), which may not add;
// the collection made by its class name `progId` is no master either; then
// deleted, gone from QuickBooks, and refused a second delete.
template <class Collection, class Doc>
void ExpectReadBackAndDeleted(Collection& documents, const std::string& txnId, const char* progId,
                              std::size_t lines) {
  auto plain = Collection::Create();
  auto back = std::static_pointer_cast<Doc>(plain->GetByTxnID(txnId));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->Customer(), "Abel");
  EXPECT_EQ(back->ItemLines().Count(), lines);
  EXPECT_THROW(plain->Add("Abel"), platform::ComponentError);
  auto byName = std::dynamic_pointer_cast<Collection>(platform::ClassFactory::Instance().Create(progId));
  ASSERT_TRUE(byName);
  EXPECT_FALSE(byName->IsMaster());
  EXPECT_EQ(documents.Delete(txnId), 0);
  EXPECT_EQ(documents.Count(), 0);
  EXPECT_EQ(Collection::Create()->GetByTxnID(txnId), nullptr);
  EXPECT_THROW(documents.Delete(txnId), platform::ComponentError);
}

// The customer Abel of the collections' tests: billed at 1 Abel Way,
// Springfield, shipped to 9 Dock Rd, Shelbyville, on the code "Tax" and the
// tax item State; `more` (his terms, say) stands after his addresses.
inline std::string AddressedCustomerAbel(const std::string& more = {}) {
  return "<CustomerRet><ListID>C1</ListID><EditSequence>1</EditSequence><Name>Abel</Name><FullName>Abel</FullName>"
         "<IsActive>true</IsActive><BillAddress><Addr1>1 Abel Way</Addr1><City>Springfield</City></BillAddress>"
         "<ShipAddress><Addr1>9 Dock Rd</Addr1><City>Shelbyville</City></ShipAddress>" + more +
         "<SalesTaxCodeRef><FullName>Tax</FullName></SalesTaxCodeRef>"
         "<ItemSalesTaxRef><FullName>State</FullName></ItemSalesTaxRef></CustomerRet>";
}

// A second document of `type` in a collection's company file: `id`, for Abel
// on 2023-11-03, numbered `ref`, with the memo "second", then `links` and
// one line of Parts at 15.00 (line L2).
inline std::string SecondSaleRet(const std::string& type, const std::string& id, const std::string& ref,
                                 const std::string& links = {}) {
  return "<" + type + "Ret><TxnID>" + id + "</TxnID><EditSequence>3</EditSequence>"
         "<CustomerRef><FullName>Abel</FullName></CustomerRef><TxnDate>2023-11-03</TxnDate>"
         "<RefNumber>" + ref + "</RefNumber><Memo>second</Memo>" + links + "<" + type +
         "LineRet><TxnLineID>L2</TxnLineID><ItemRef><FullName>Parts</FullName></ItemRef><Desc>Parts</Desc>"
         "<Amount>15.00</Amount></" + type + "LineRet></" + type + "Ret>";
}

// The text custom field Colour, on the lines of the records of `types`.
inline std::string ColourDefinition(std::initializer_list<const char*> types) {
  std::string def = "<DataExtDefRet><ListID>DEF-0-Colour</ListID><OwnerID>0</OwnerID><DataExtName>Colour"
                    "</DataExtName><DataExtType>STR255TYPE</DataExtType>";
  for (const char* t : types) def += std::string("<AssignToObject>") + t + "</AssignToObject>";
  return def + "</DataExtDefRet>";
}

// A loaded document of `type` (the Ret element's stem, "Estimate") for the
// customer Abel: 100.00 (four parts at 25.00) with 10.00 of state tax under
// the taxable code; `links` (LinkedTxn elements) stand before its line.
inline std::string LoadedSaleRet(const std::string& type, const std::string& links = {}) {
  return "<" + type + "Ret><TxnID>D1</TxnID><EditSequence>7</EditSequence>"
         "<CustomerRef><ListID>C1</ListID><FullName>Abel</FullName></CustomerRef><TxnDate>2023-11-01</TxnDate>"
         "<Subtotal>100.00</Subtotal><ItemSalesTaxRef><FullName>State</FullName></ItemSalesTaxRef>"
         "<SalesTaxPercentage>10.00</SalesTaxPercentage><SalesTaxTotal>10.00</SalesTaxTotal>"
         "<TotalAmount>110.00</TotalAmount><CustomerSalesTaxCodeRef><FullName>Tax</FullName>"
         "</CustomerSalesTaxCodeRef>" + links + "<" + type + "LineRet><TxnLineID>L1</TxnLineID><ItemRef><FullName>Parts"
         "</FullName></ItemRef><Desc>Part</Desc><Quantity>4</Quantity><Rate>25.00</Rate><Amount>100.00</Amount>"
         "<SalesTaxCodeRef><FullName>Tax</FullName></SalesTaxCodeRef></" + type + "LineRet></" + type + "Ret>";
}

}  // namespace Pavimo60::testing
