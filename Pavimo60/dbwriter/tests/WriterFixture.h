/*
 * Supplies canned qbXML answers and a test fixture that runs them through the writer into a
 * database file. SetUp fills the shared session state and creates the file; a test then picks a
 * mode, passes an answer to Write, and checks the result through Db or History. Connection,
 * version and mode reach the writer through SessionState::Current(), not as arguments, so they
 * must be set before Write. The custom-field source is shared as well, and TearDown takes it away
 * again.
 */
#pragma once
// The writer tests' fixture: a real SQLite sync database made from the
// templates, a session on the simulated QuickBooks, the custom-field lists the
// writer numbers values by, and the answers the tests write.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <fstream>
#include <sstream>

#include "Pavimo60/dbwriter/modAccess.h"
#include "Pavimo60/dbwriter/tests/SyncDb.h"
#include "Pavimo60/enums/LibraryStartup.h"
#include "Pavimo60/session/DBInterface.h"
#include "Pavimo60/session/LogFile.h"
#include "Pavimo60/session/PavimoGlobals.h"
#include "Pavimo60/session/QBConnection.h"
#include "Pavimo60/session/QbxmlRules.h"
#include "Pavimo60/session/RequestTrace.h"
#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/xmlBldr.h"
#include "qbsim/QbSim.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Text.h"
#include "platform/testing/TestEnv.h"
#include "platform/xml/Xml.h"

namespace Pavimo60::writertest {

using platform::OleDate;

// The first customer is full: two Region values that differ only in owner and value, and a field,
// Other, that SetUp does not define. The second is sparse: it has no time stamps, and its
// ParentRef has a ListID but no FullName.
inline constexpr const char* kCustomers = R"(<?xml version="1.0" ?>
<QBXML><QBXMLMsgsRs><CustomerQueryRs statusCode="0" statusSeverity="Info" statusMessage="Status OK">
<CustomerRet><ListID>80000001-1</ListID><TimeCreated>2008-05-19T18:37:02-05:00</TimeCreated>
<TimeModified>2008-06-10T23:35:56-05:00</TimeModified><EditSequence>1</EditSequence>
<Name>Palmer</Name><FullName>Palmer</FullName><IsActive>true</IsActive>
<BillAddress><Addr1>134 Stonemill Road</Addr1><City>Storrs</City><County>Tolland</County></BillAddress>
<BillAddressBlock><Addr1>ignored</Addr1></BillAddressBlock>
<Balance>250.00</Balance>
<SalesTaxCodeRef><ListID>20000-1</ListID><FullName>Non</FullName></SalesTaxCodeRef>
<CreditCardInfo><CreditCardNumber>4111111111111111</CreditCardNumber><ExpirationMonth>12</ExpirationMonth></CreditCardInfo>
<JobStatus>None</JobStatus>
<DataExtRet><OwnerID>0</OwnerID><DataExtName>Region</DataExtName><DataExtType>STR255TYPE</DataExtType><DataExtValue>North</DataExtValue></DataExtRet>
<DataExtRet><OwnerID>{6B063959-81B0-4622-8F53-7A1B8B6A9B9C}</OwnerID><DataExtName>Region</DataExtName><DataExtType>STR255TYPE</DataExtType><DataExtValue>Foreign</DataExtValue></DataExtRet>
<DataExtRet><OwnerID>0</OwnerID><DataExtName>Other</DataExtName><DataExtType>STR255TYPE</DataExtType><DataExtValue>x</DataExtValue></DataExtRet>
</CustomerRet>
<CustomerRet><ListID>80000002-1</ListID><Name>Job 1</Name><FullName>Palmer Group: Job 1</FullName>
<ParentRef><ListID>80000001-1</ListID></ParentRef>
<DataExtRet><OwnerID>0</OwnerID><DataExtName>Rating</DataExtName><DataExtType>STR255TYPE</DataExtType><DataExtValue>A</DataExtValue></DataExtRet>
</CustomerRet>
</CustomerQueryRs></QBXMLMsgsRs></QBXML>)";

// The first invoice has a plain line, a group holding two more, and a linked transaction; 20.00 +
// 5.00 + 5.00 makes its Subtotal of 30.00. Its DueDate is the word None, not a date. The second
// invoice has one line and neither customer nor date.
inline constexpr const char* kInvoices = R"(<QBXML><QBXMLMsgsRs><InvoiceQueryRs statusCode="0" statusSeverity="Info" statusMessage="Status OK">
<InvoiceRet><TxnID>100-1</TxnID><TxnNumber>1</TxnNumber>
<CustomerRef><ListID>80000002-1</ListID><FullName>Palmer Group: Job 1</FullName></CustomerRef>
<TxnDate>2024-03-10</TxnDate><RefNumber>1001</RefNumber><DueDate>None</DueDate><Subtotal>30.00</Subtotal>
<LinkedTxn><TxnID>900-1</TxnID><TxnType>SalesOrder</TxnType><TxnDate>2024-03-01</TxnDate><RefNumber>SO1</RefNumber><LinkType>QUANTYPE</LinkType><Amount>10.00</Amount></LinkedTxn>
<InvoiceLineRet><TxnLineID>L1</TxnLineID><ItemRef><ListID>I1</ListID><FullName>Hours</FullName></ItemRef><Desc>Work</Desc><Quantity>2</Quantity><Amount>20.00</Amount>
<DataExtRet><OwnerID>0</OwnerID><DataExtName>Color</DataExtName><DataExtType>STR255TYPE</DataExtType><DataExtValue>Red</DataExtValue></DataExtRet></InvoiceLineRet>
<InvoiceLineGroupRet><TxnLineID>G1</TxnLineID><ItemGroupRef><ListID>IG</ListID><FullName>Kit</FullName></ItemGroupRef><Desc>Kit</Desc><Quantity>1</Quantity>
<InvoiceLineRet><TxnLineID>G1a</TxnLineID><ItemRef><ListID>I2</ListID><FullName>Part A</FullName></ItemRef><Amount>5.00</Amount></InvoiceLineRet>
<InvoiceLineRet><TxnLineID>G1b</TxnLineID><ItemRef><ListID>I3</ListID><FullName>Part B</FullName></ItemRef><Amount>5.00</Amount></InvoiceLineRet>
</InvoiceLineGroupRet>
</InvoiceRet>
<InvoiceRet><TxnID>100-2</TxnID><RefNumber>1002</RefNumber>
<InvoiceLineRet><TxnLineID>L2</TxnLineID><ItemRef><ListID>I1</ListID><FullName>Hours</FullName></ItemRef><Amount>7.00</Amount></InvoiceLineRet>
</InvoiceRet>
</InvoiceQueryRs></QBXMLMsgsRs></QBXML>)";

// Two record types share one answer, and the inventory item stands between the two services, so
// records of a type are not adjacent.
inline constexpr const char* kItems = R"(<QBXML><QBXMLMsgsRs><ItemQueryRs statusCode="0" statusSeverity="Info" statusMessage="Status OK">
<ItemServiceRet><ListID>S1</ListID><Name>Hours</Name><FullName>Hours</FullName>
<SalesOrPurchase><Desc>Labour</Desc><Price>50.00</Price><AccountRef><ListID>A1</ListID><FullName>Income</FullName></AccountRef></SalesOrPurchase></ItemServiceRet>
<ItemInventoryRet><ListID>V1</ListID><Name>Widget</Name><FullName>Widget</FullName><SalesDesc>A widget</SalesDesc></ItemInventoryRet>
<ItemServiceRet><ListID>S2</ListID><Name>Design</Name><FullName>Design</FullName></ItemServiceRet>
</ItemQueryRs></QBXMLMsgsRs></QBXML>)";

// The vendor has no FullName, unlike the customer beside it.
inline constexpr const char* kEntities = R"(<QBXML><QBXMLMsgsRs><EntityQueryRs statusCode="0" statusSeverity="Info" statusMessage="Status OK">
<CustomerRet><ListID>C1</ListID><Name>Ann</Name><FullName>Ann</FullName><Phone>1</Phone></CustomerRet>
<VendorRet><ListID>V9</ListID><Name>Supply Co</Name></VendorRet>
</EntityQueryRs></QBXMLMsgsRs></QBXML>)";

// One definition is assigned to two objects by repeating AssignToObject.
inline constexpr const char* kDataExtDefs = R"(<QBXML><QBXMLMsgsRs><DataExtDefQueryRs statusCode="0" statusSeverity="Info" statusMessage="Status OK">
<DataExtDefRet><OwnerID>0</OwnerID><DataExtName>Region</DataExtName><DataExtType>STR255TYPE</DataExtType>
<AssignToObject>Customer</AssignToObject><AssignToObject>Vendor</AssignToObject></DataExtDefRet>
</DataExtDefQueryRs></QBXMLMsgsRs></QBXML>)";

// Keys run K1, K2 and so on without padding, so sorted as text K10 comes before K2. With n of 0
// the answer is well formed but holds no record.
inline std::string ManyCustomers(int n) {
  std::string x = "<QBXML><QBXMLMsgsRs><CustomerQueryRs statusCode=\"0\">";
  for (int i = 1; i <= n; ++i)
    x += "<CustomerRet><ListID>K" + platform::IntToText(i) + "</ListID><Name>N" + platform::IntToText(i) +
         "</Name></CustomerRet>";
  return x + "</CustomerQueryRs></QBXMLMsgsRs></QBXML>";
}

class WriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureLibraryStarted();
    qb_ = QBConnection::Create();
    SessionState::Current().SharedConnection = qb_;
    // Currency counts in ten-thousandths, so raw 130000 is version 13.0.
    SessionState::Current().SessionQBXMLVersionNumber = platform::Currency::FromRaw(130000);
    path_ = (platform::testing::TestDir() / "sync.mdb").string();
    CreateSyncFile(path_);
    // Region is listed under both 14 and 20, sharing 14 with Rating and 20 with Size, while Color
    // stands alone under 45.
    modAccess::SetCustomFieldSource([] {
      return std::vector<modAccess::CustomFieldDefinition>{
          {"Color", {45}}, {"Region", {14, 20}}, {"Size", {20}}, {"Rating", {14}}};
    });
    // The mode outlives a test in the session state, so it is set afresh for each one.
    Mode(voDatabaseModeOverwrite);
  }
  // Only the field source is cleared; the session keeps its connection and mode until something
  // sets them again.
  void TearDown() override { modAccess::SetCustomFieldSource(nullptr); }

  void Mode(voEnumDatabaseMode m) { SessionState::Current().DatabaseMode = m; }
  // The call gets a copy of path_, so the member stays as it was whatever happens to the argument.
  // The default time, 45000.5, is noon on 15 March 2023 as an OLE date.
  OleDate Write(const std::string& xml, std::string table, OleDate when = OleDate(45000.5)) {
    std::string p = path_;
    if (textsInElements_) {
      // As a populate's and a refresh's answers come.
      platform::xml::ParseResult parsed;
      // doc owns the nodes, so it has to stay in scope until GenMakeDBRecs returns.
      auto doc = platform::xml::ParseOwned(xml, parsed, true);
      modAccess::GenMakeDBRecs(doc->child("QBXML").child("QBXMLMsgsRs").first_child(), p, table, when);
      return when;
    }
    Response r(xml);
    modAccess::GenMakeDBRecs(r.First(), p, table, when);
    return when;
  }
  std::shared_ptr<platform::ado::Connection> Db() { return OpenFile(path_); }
  std::string History(const std::string& table) {
    return Scalar(*Db(), "SELECT ModifiedDate FROM history WHERE TableName = ?", {platform::Variant(table)});
  }

  // The session state holds this same connection, so both share its ownership.
  std::shared_ptr<QBConnection> qb_;
  std::string path_;
  // Write parses as a populate's answers are parsed, each text kept in its
  // element (platform::xml::ParseOwned), instead of as a node of its own.
  bool textsInElements_ = false;
};

}  // namespace Pavimo60::writertest
