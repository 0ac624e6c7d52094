// The vendor and employee tables through the program, as a script runs it:
// loaded by their collections (custom fields kept, the identity number cut to
// its last four digits), and a vendor changed in QuickBooks rewritten by the
// refresh of a bill that names it.
#include <gtest/gtest.h>

#include "dunmere_rt/cmdline/tests/RunProgram.h"
#include "dunmere_rt/operations/tests/OperationsFixture.h"

namespace dunmere_rt::testing {
namespace {

class NameTablesTest : public ProgramRunTest {
 protected:
  // The records of one type in the company file (the Ret elements of its dump).
  pugi::xml_node Records(pugi::xml_document& d, const std::string& type) {
    platform::xml::Parse(d, QbSim::Dump(company_, type));
    return d.document_element().first_child().first_child();
  }
  // A child's text of the record of that ID in the company file.
  std::string RecordText(const std::string& type, const std::string& idTag, const std::string& id,
                         const std::string& child) {
    pugi::xml_document d;
    for (auto r : Records(d, type).children())
      if (platform::xml::ChildText(r, idTag) == id) return platform::xml::ChildText(r, child);
    return {};
  }
  std::string Text(const std::string& sql) {
    auto rs = platform::ado::Recordset::Create();
    rs->Open(sql, Db());
    return rs->Eof() ? std::string() : rs->Fields().Item(0L).Value().ToString();
  }
};

TEST_F(NameTablesTest, VendorsAndEmployeesLoadThroughTheirCollectionsAndRefreshByReference) {
  const std::string vendorId = FirstId("Vendor", "ListID");
  SendToCompany(company_,
                "<DataExtDefAddRq><DataExtDefAdd><OwnerID>0</OwnerID><DataExtName>Rating</DataExtName>"
                "<DataExtType>STR255TYPE</DataExtType><AssignToObject>Vendor</AssignToObject></DataExtDefAdd>"
                "</DataExtDefAddRq>"
                "<DataExtAddRq><DataExtAdd><OwnerID>0</OwnerID><DataExtName>Rating</DataExtName>"
                "<ListDataExtType>Vendor</ListDataExtType><ListObjRef><ListID>" +
                    vendorId +
                    "</ListID></ListObjRef><DataExtValue>Gold</DataExtValue></DataExtAdd></DataExtAddRq>"
                    "<EmployeeAddRq><EmployeeAdd><FirstName>Ida</FirstName><LastName>Number</LastName>"
                    "<SSN>123-45-6789</SSN></EmployeeAdd></EmployeeAddRq>"
                    "<BillAddRq><BillAdd><VendorRef><ListID>" +
                    vendorId + "</ListID></VendorRef><RefNumber>B-1</RefNumber><ExpenseLineAdd><AccountRef><ListID>" +
                    FirstId("Account", "ListID") +
                    "</ListID></AccountRef><Amount>10.00</Amount></ExpenseLineAdd></BillAdd></BillAddRq>");
  ASSERT_EQ(RunProgram({"/CREATEDATABASE", db_}).status, 0);
  for (const char* table : {"Vendor", "Employee", "Bill"}) {
    ProcResult r = RunProgram({"/GETALL", db_ + ",OVERWRITE," + table});
    ASSERT_EQ(r.status, 0) << table << ": " << r.err;
  }
  EXPECT_GT(Count("vendor"), 0);
  EXPECT_EQ(Count("vendor", "ListID = '" + vendorId + "' and CustomField1 = 'Gold'"), 1);
  EXPECT_EQ(Count("employee", "SSN = 'xxx-xx-6789'"), 1);
  EXPECT_EQ(Count("employee", "SSN like '%45%'"), 0);
  EXPECT_GT(Count("earningsdetail"), 0);

  // The vendor changes, and so does its bill: refreshing the bills fetches
  // the vendor too.
  const std::string billId = FirstId("Bill", "TxnID");
  SendToCompany(company_, "<VendorModRq><VendorMod><ListID>" + vendorId + "</ListID><EditSequence>" +
                              RecordText("Vendor", "ListID", vendorId, "EditSequence") +
                              "</EditSequence><Phone>555-0199</Phone></VendorMod></VendorModRq>"
                              "<BillModRq><BillMod><TxnID>" +
                              billId + "</TxnID><EditSequence>" + RecordText("Bill", "TxnID", billId, "EditSequence") +
                              "</EditSequence><Memo>changed</Memo></BillMod></BillModRq>");
  ProcResult r = RunProgram({"/REFRESHDATABASE", db_ + ",Bill"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Text("select Phone from vendor where ListID = '" + vendorId + "'"), "555-0199");
  EXPECT_EQ(Count("vendor", "ListID = '" + vendorId + "' and CustomField1 = 'Gold'"), 1);
}

// A vendor renamed between two bills that a refresh reads (the older bill
// written under its old name, the newer under its new one) is remembered
// under both spellings and fetched once; the refresh does not fail on it.
TEST_F(NameTablesTest, ANameRememberedUnderTwoSpellingsIsFetchedOnce) {
  const std::string vendorId = FirstId("Vendor", "ListID"), account = FirstId("Account", "ListID");
  auto bill = [&](const char* ref) {
    return std::string("<BillAddRq><BillAdd><VendorRef><ListID>") + vendorId + "</ListID></VendorRef><RefNumber>" + ref +
           "</RefNumber><ExpenseLineAdd><AccountRef><ListID>" + account +
           "</ListID></AccountRef><Amount>10.00</Amount></ExpenseLineAdd></BillAdd></BillAddRq>";
  };
  SendToCompany(company_, bill("B-OLD"));
  ASSERT_EQ(RunProgram({"/CREATEDATABASE", db_}).status, 0);
  for (const char* table : {"Vendor", "Bill"}) ASSERT_EQ(RunProgram({"/GETALL", db_ + ",OVERWRITE," + table}).status, 0);
  std::string oldBill;
  {
    pugi::xml_document d;
    for (auto r : Records(d, "Bill").children())
      if (platform::xml::ChildText(r, "RefNumber") == "B-OLD") oldBill = platform::xml::ChildText(r, "TxnID");
  }
  SendToCompany(company_, "<VendorModRq><VendorMod><ListID>" + vendorId + "</ListID><EditSequence>" +
                              RecordText("Vendor", "ListID", vendorId, "EditSequence") +
                              "</EditSequence><Name>Renamed Supply</Name></VendorMod></VendorModRq>" + bill("B-NEW") +
                              "<BillModRq><BillMod><TxnID>" + oldBill + "</TxnID><EditSequence>" +
                              RecordText("Bill", "TxnID", oldBill, "EditSequence") +
                              "</EditSequence><Memo>changed</Memo></BillMod></BillModRq>");
  ProcResult r = RunProgram({"/REFRESHDATABASE", db_ + ",Bill"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(Text("select Name from vendor where ListID = '" + vendorId + "'"), "Renamed Supply");
}

}  // namespace
}  // namespace dunmere_rt::testing
