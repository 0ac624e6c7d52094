// The service-item table through the program, as a script runs it: loaded
// by the item collection, and an item changed in QuickBooks rewritten by the
// refresh of an invoice whose line names it.
#include <gtest/gtest.h>

#include "dunmere_rt/cmdline/tests/RunProgram.h"
#include "dunmere_rt/operations/tests/OperationsFixture.h"

namespace dunmere_rt::testing {
namespace {

class ItemTablesTest : public ProgramRunTest {
 protected:
  std::string Text(const std::string& sql) {
    auto rs = platform::ado::Recordset::Create();
    rs->Open(sql, Db());
    return rs->Eof() ? std::string() : rs->Fields().Item(0L).Value().ToString();
  }
  // A child's text of the record of that ID in the company file.
  std::string RecordText(const std::string& type, const std::string& idTag, const std::string& id,
                         const std::string& child) {
    pugi::xml_document d;
    platform::xml::Parse(d, QbSim::Dump(company_, type));
    for (auto r : d.document_element().first_child().first_child().children())
      if (platform::xml::ChildText(r, idTag) == id) return platform::xml::ChildText(r, child);
    return {};
  }
};

TEST_F(ItemTablesTest, ServiceItemsLoadThroughTheItemCollectionAndRefreshByInvoiceLine) {
  // An invoice whose line names a service item.
  const std::string itemId = FirstId("ItemService", "ListID");
  SendToCompany(company_, "<InvoiceAddRq><InvoiceAdd><CustomerRef><ListID>" + FirstId("Customer", "ListID") +
                              "</ListID></CustomerRef><RefNumber>IT-1</RefNumber><InvoiceLineAdd><ItemRef><ListID>" +
                              itemId +
                              "</ListID></ItemRef><Quantity>1</Quantity><Rate>10.00</Rate></InvoiceLineAdd>"
                              "</InvoiceAdd></InvoiceAddRq>");
  ASSERT_EQ(RunProgram({"/CREATEDATABASE", db_}).status, 0);
  for (const char* table : {"ItemService", "Invoice"}) {
    ProcResult r = RunProgram({"/GETALL", db_ + ",OVERWRITE," + table});
    ASSERT_EQ(r.status, 0) << table << ": " << r.err;
  }
  EXPECT_GT(Count("itemservice"), 0);
  EXPECT_EQ(Count("itemservice", "ListID = '" + itemId + "'"), 1);

  // The item changes, and so does the invoice: refreshing the invoices
  // fetches the item too.
  pugi::xml_document d;
  platform::xml::Parse(d, QbSim::Dump(company_, "Invoice"));
  std::string invoiceId;
  for (auto r : d.document_element().first_child().first_child().children())
    if (platform::xml::ChildText(r, "RefNumber") == "IT-1") invoiceId = platform::xml::ChildText(r, "TxnID");
  ASSERT_FALSE(invoiceId.empty());
  SendToCompany(company_, "<ItemServiceModRq><ItemServiceMod><ListID>" + itemId + "</ListID><EditSequence>" +
                              RecordText("ItemService", "ListID", itemId, "EditSequence") +
                              "</EditSequence><Name>Renamed Service</Name></ItemServiceMod></ItemServiceModRq>"
                              "<InvoiceModRq><InvoiceMod><TxnID>" +
                              invoiceId + "</TxnID><EditSequence>" +
                              RecordText("Invoice", "TxnID", invoiceId, "EditSequence") +
                              "</EditSequence><Memo>changed</Memo></InvoiceMod></InvoiceModRq>");
  ProcResult r = RunProgram({"/REFRESHDATABASE", db_ + ",Invoice"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Text("select Name from itemservice where ListID = '" + itemId + "'"), "Renamed Service");
}

}  // namespace
}  // namespace dunmere_rt::testing
