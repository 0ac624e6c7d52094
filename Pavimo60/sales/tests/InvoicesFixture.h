/*
 * Fills a simulated company file with fixed records and then opens a session on it, so that each
 * test starts from the same data. The records are qbXML fragments, one Import call per query
 * response type, and they refer to one another by full name: invoice lines name items, and
 * customers and items name tax codes. The values are chosen to be told apart, and tests assert on
 * them literally, so changing a price, an address or a count here changes expected results
 * elsewhere. The invoice text stands outside the class because some tests parse it directly, with
 * no simulator.
 */
#pragma once
// The fixture of the invoice tests that run against the simulated
// QuickBooks: a company with two customers, the sales-tax codes and one item
// of each kind an invoice line may name, two invoices (the first the loaded
// invoice below), and a session connected to it.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "Pavimo60/company/Company.h"
#include "Pavimo60/namelists/tests/ListTestSupport.h"
#include "Pavimo60/sales/tests/SalesTestSupport.h"
#include "Pavimo60/session/SessionState.h"

namespace Pavimo60::testing {

// An invoice as QuickBooks answers it: two payments linked, one line.

inline constexpr const char* kLoadedInvoice =
    "<InvoiceRet><TxnID>T1</TxnID><TimeCreated>2023-11-01T10:00:00</TimeCreated>"
    "<TimeModified>2023-11-02T10:00:00</TimeModified><EditSequence>7</EditSequence><TxnNumber>42</TxnNumber>"
    "<CustomerRef><ListID>C1</ListID><FullName>Abel</FullName></CustomerRef><TxnDate>2023-11-01</TxnDate>"
    "<RefNumber>1001</RefNumber><BillAddress><Addr1>1 Main St</Addr1><City>Springfield</City></BillAddress>"
    "<Memo>as read</Memo><Tax1Total>3.00</Tax1Total>"
    "<LinkedTxn><TxnID>P1</TxnID><TxnType>ReceivePayment</TxnType><TxnDate>2023-11-05</TxnDate>"
    "<RefNumber>77</RefNumber><LinkType>AMTTYPE</LinkType><Amount>-40.00</Amount></LinkedTxn>"
    "<LinkedTxn><TxnID>P2</TxnID><TxnType>ReceivePayment</TxnType><TxnDate>2023-11-06</TxnDate>"
    "<Amount>-10.00</Amount></LinkedTxn>"
    "<InvoiceLineRet><TxnLineID>L1</TxnLineID><ItemRef><FullName>Labor</FullName></ItemRef><Desc>Work</Desc>"
    "<Quantity>2</Quantity><Rate>25.00</Rate><Amount>50.00</Amount></InvoiceLineRet></InvoiceRet>";

// A test reaches this data by naming the class in TEST_F. GoogleTest builds a new object for each
// test, so members set in one test do not carry over to the next.
class InvoicesTest : public SessionTest {
 protected:
  void SetUp() override {
    // This override replaces the base version, which runs only because it is called here. It goes
    // first, as the calls below rely on the inherited set-up.
    SessionTest::SetUp();
    // Abel has an address and a tax code for a new invoice to take over; Baker has neither. Abel's
    // street differs from the one in the loaded invoice, which shows where an address came from.
    Import("CustomerQueryRs",
           "<CustomerRet><ListID>C1</ListID><EditSequence>1</EditSequence><Name>Abel</Name><FullName>Abel</FullName>"
           "<IsActive>true</IsActive><BillAddress><Addr1>1 Abel Way</Addr1><City>Springfield</City></BillAddress>"
           "<SalesTaxCodeRef><FullName>Tax</FullName></SalesTaxCodeRef></CustomerRet>"
           "<CustomerRet><ListID>C2</ListID><EditSequence>1</EditSequence><Name>Baker</Name><FullName>Baker</FullName>"
           "<IsActive>true</IsActive></CustomerRet>");
    Import("SalesTaxCodeQueryRs", kSalesTaxCodes);
    // The two prices feed expected subtotals: 2 Labor and 4 Parts give 2 x 50.00 + 4 x 12.50 =
    // 150.00. One item is coded Non and the other Tax.
    Import("ItemServiceQueryRs",
           "<ItemServiceRet><ListID>I1</ListID><EditSequence>1</EditSequence><Name>Labor</Name><FullName>Labor"
           "</FullName><IsActive>true</IsActive><SalesTaxCodeRef><FullName>Non</FullName></SalesTaxCodeRef>"
           "<SalesOrPurchase><Desc>Labour hour</Desc><Price>50.00</Price></SalesOrPurchase></ItemServiceRet>"
           "<ItemServiceRet><ListID>I2</ListID><EditSequence>1</EditSequence><Name>Parts</Name><FullName>Parts"
           "</FullName><IsActive>true</IsActive><SalesTaxCodeRef><FullName>Tax</FullName></SalesTaxCodeRef>"
           "<SalesOrPurchase><Desc>Spare part</Desc><Price>12.50</Price></SalesOrPurchase></ItemServiceRet>");
    // Here the description and price sit directly in the record, while the service items hold
    // theirs under SalesOrPurchase.
    Import("ItemInventoryQueryRs",
           "<ItemInventoryRet><ListID>I3</ListID><EditSequence>1</EditSequence><Name>Widget</Name><FullName>Widget"
           "</FullName><IsActive>true</IsActive><SalesTaxCodeRef><FullName>Tax</FullName></SalesTaxCodeRef>"
           "<SalesDesc>A widget</SalesDesc><SalesPrice>100.00</SalesPrice><QuantityOnHand>10</QuantityOnHand>"
           "<QuantityOnSalesOrder>4</QuantityOnSalesOrder></ItemInventoryRet>");
    Import("ItemSubtotalQueryRs",
           "<ItemSubtotalRet><ListID>I4</ListID><EditSequence>1</EditSequence><Name>Sub</Name><FullName>Sub"
           "</FullName><IsActive>true</IsActive><ItemDesc>Subtotal</ItemDesc></ItemSubtotalRet>");
    // This item carries a percentage where the others carry a price.
    Import("ItemDiscountQueryRs",
           "<ItemDiscountRet><ListID>I5</ListID><EditSequence>1</EditSequence><Name>Ten</Name><FullName>Ten"
           "</FullName><IsActive>true</IsActive><ItemDesc>Ten off</ItemDesc><SalesTaxCodeRef><FullName>Tax"
           "</FullName></SalesTaxCodeRef><DiscountRatePercent>10.0</DiscountRatePercent></ItemDiscountRet>");
    Import("ItemPaymentQueryRs",
           "<ItemPaymentRet><ListID>I6</ListID><EditSequence>1</EditSequence><Name>Paid</Name><FullName>Paid"
           "</FullName><IsActive>true</IsActive><ItemDesc>Payment</ItemDesc></ItemPaymentRet>");
    // T2 has no links, and its line has an amount but no quantity or rate. With one line per
    // invoice, a full read gives two invoices and two lines.
    Import("InvoiceQueryRs", std::string(kLoadedInvoice) +
                                 "<InvoiceRet><TxnID>T2</TxnID><EditSequence>3</EditSequence>"
                                 "<CustomerRef><FullName>Baker</FullName></CustomerRef><TxnDate>2023-11-03</TxnDate>"
                                 "<RefNumber>1002</RefNumber><Memo>second</Memo>"
                                 "<InvoiceLineRet><TxnLineID>L2</TxnLineID><ItemRef><FullName>Parts</FullName>"
                                 "</ItemRef><Desc>Parts</Desc><Amount>15.00</Amount></InvoiceLineRet></InvoiceRet>");
    // Connecting comes after the imports, so the session opens on a filled file. A test may still
    // import more records afterwards.
    Connect();
  }
};

}  // namespace Pavimo60::testing
