#pragma once
// The lists the sales documents' tests import: the taxable sales-tax code
// "Tax" and the code "Non", the state tax item of 10%, and the taxable
// service item "Parts" at 25.00.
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

}  // namespace Pavimo60::testing
