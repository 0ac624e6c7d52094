#pragma once
// History rows dated after this machine's clock: a run whose clock was ahead
// (set to 2031 here) wrote them, and the clock is right again. QuickBooks
// saves the records changed since with earlier times, so a refresh that asked
// from the history's date would bring none of them, nor the deletions, and
// say nothing. Through the built program on either kind: such a table is
// loaded whole and its line says why, the run's last line counts it, the
// database equals the company file, and the next refresh asks by date again.
//
// The tables ahead: a list (customer, a record of it deleted in QuickBooks
// too), a transaction with lines (invoice), the kinds of a group (the bill
// payments by check) and the members of the item index, whose own dates only
// the deleted-records sweep reads (the item refresh goes by the index's).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <pugixml.hpp>

#include "dunmere_rt/cmdline/tests/ScenarioTest.h"
#include "dunmere_rt/cmdline/tests/TableRows.h"
#include "dunmere_rt/settings/modRegistry.h"
#include "platform/runtime/Clock.h"
#include "platform/shell/Folders.h"
#include "platform/xml/Xml.h"
#include "qbsim/QbSim.h"

namespace dunmere_rt::testing {

struct AheadHistoryScenario {
  std::string company;

  void Build() {
    SendToCompany(company,
                  "<CustomerAddRq><CustomerAdd><Name>Short Lived</Name></CustomerAdd></CustomerAddRq>"
                  "<ItemServiceAddRq><ItemServiceAdd><Name>Short Service</Name><SalesOrPurchase><Price>5.00</Price>"
                  "<AccountRef><FullName>Sales:Services</FullName></AccountRef></SalesOrPurchase></ItemServiceAdd>"
                  "</ItemServiceAddRq>" +
                      BillPayment("10.00"));
  }

  // A check paying part of the company's first bill.
  std::string BillPayment(const std::string& amount) const {
    pugi::xml_document d;
    platform::xml::Parse(d, QbSim::Dump(company, "Bill"));
    auto bill = platform::xml::ChildElements(d.document_element().first_child().first_child()).front();
    return "<BillPaymentCheckAddRq><BillPaymentCheckAdd><PayeeEntityRef><FullName>" +
           platform::xml::ChildText(bill.child("VendorRef"), "FullName") +
           "</FullName></PayeeEntityRef><BankAccountRef><FullName>Checking</FullName></BankAccountRef>"
           "<AppliedToTxnAdd><TxnID>" + platform::xml::ChildText(bill, "TxnID") + "</TxnID><PaymentAmount>" + amount +
           "</PaymentAmount></AppliedToTxnAdd></BillPaymentCheckAdd></BillPaymentCheckAddRq>";
  }

  // The full names of the first `n` records of a list type.
  std::vector<std::string> Names(const std::string& type, std::size_t n) const {
    pugi::xml_document d;
    platform::xml::Parse(d, QbSim::Dump(company, type));
    std::vector<std::string> out;
    for (auto r : platform::xml::ChildElements(d.document_element().first_child().first_child()))
      if (out.size() < n) out.push_back(platform::xml::ChildText(r, "FullName"));
    return out;
  }
  // Another user's changes: new phone numbers for three customers (one of
  // them each `round`), a memo on the first invoice, a bill paid.
  void ChangeCompany(int round) const {
    std::string changes;
    const std::string tail = "-01" + platform::IntToText(round);
    for (const auto& name : Names("Customer", round == 0 ? 3 : 1))
      changes += CompanyModRequest(company, "Customer", name, "<Phone>555-" + name.substr(0, 1) + tail + "</Phone>");
    pugi::xml_document d;
    platform::xml::Parse(d, QbSim::Dump(company, "Invoice"));
    auto invoice = platform::xml::ChildElements(d.document_element().first_child().first_child()).front();
    changes += "<InvoiceModRq><InvoiceMod><TxnID>" + platform::xml::ChildText(invoice, "TxnID") +
               "</TxnID><EditSequence>" + platform::xml::ChildText(invoice, "EditSequence") +
               "</EditSequence><Memo>Changed in round " + platform::IntToText(round) +
               "</Memo></InvoiceMod></InvoiceModRq>";
    SendToCompany(company, changes + BillPayment("5.0" + platform::IntToText(round)));
  }

  // The requests the program traced for a table's refresh.
  static std::string Trace(const std::string& table) {
    return ReadWholeFile(platform::shell::NativePath(modRegistry::GetAppDataPath() + "/Logs/Refresh" + table + ".XML"));
  }

  void Check(const ProgramDatabase& db) {
    ProcResult r = RunProgram(db.Args("/GETALL"));
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    ChooseRefreshTables(TablesListed(r.out));
    ASSERT_EQ(StrictDifferences(company, *db.Open()), "") << "after the populate";

    const platform::OleDate ahead = platform::OleDate::FromParts(2031, 5, 14, 9, 30);
    db.Open()->Execute(
        "UPDATE history SET ModifiedDate = ? WHERE TableName IN ('customer', 'invoice', 'billpaymentcheck', "
        "'itemservice', 'iteminventory')",
        {platform::Variant(ahead)});
    ChangeCompany(0);
    SendToCompany(company,
                  "<ListDelRq><ListDelType>Customer</ListDelType><ListID>" +
                      CompanyListId(company, "Customer", "Short Lived") +
                      "</ListID></ListDelRq><ListDelRq><ListDelType>ItemService</ListDelType><ListID>" +
                      CompanyListId(company, "ItemService", "Short Service") + "</ListID></ListDelRq>");
    ASSERT_NE(StrictDifferences(company, *db.Open()), "") << "the changes show in the database before the refresh";

    const platform::OleDate before = platform::Clock::NowDate();
    r = RunProgram(db.Args("/REFRESHDATABASE"));
    const platform::OleDate after = platform::Clock::NowDate();
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    // Each table ahead is told once, on its own line, with its date; the
    // item types' dates change no refresh of theirs and are not told.
    const std::string told = "\tRefreshed\tloaded again in full: its last refresh is dated 2031-05-14 09:30:00, later "
                             "than this machine's clock at the run's start (";
    for (const char* table : {"Customer", "Invoice", "Billpayment"})
      EXPECT_EQ(Occurrences(r.out, std::string("\n") + table + told), 1L) << table << "\n" << r.out;
    EXPECT_EQ(Occurrences(r.out, "loaded again in full"), 3L) << r.out;
    EXPECT_NE(r.out.find("): the clock was ahead when a run wrote that date, or has been set back since, so the "
                         "changes since then could not be asked for by date\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.err.find(" (3 of them loaded again in full, as their last refresh was dated after this machine's "
                         "clock)"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(StrictDifferences(company, *db.Open()), "") << "after the refresh";
    EXPECT_EQ(Trace("Customer").find("FromModifiedDate"), std::string::npos) << "the customers asked for whole";
    // The run's own time is the table's history now, not the date ahead.
    platform::OleDate dated;
    {
      auto rs = platform::ado::Recordset::Create();
      rs->Open("SELECT ModifiedDate FROM history WHERE TableName = 'customer'", db.Open());
      ASSERT_FALSE(rs->Eof());
      dated = rs->Fields().Item(0L).Value().ToDate();
      EXPECT_FALSE(dated < before || after < dated) << dated.ToIsoDateTime();
    }

    // The next refresh asks by date again and says nothing of it.
    ChangeCompany(1);
    r = RunProgram(db.Args("/REFRESHDATABASE"));
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out.find("loaded again"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\nCustomer\tRefreshed\n"), std::string::npos) << r.out;
    EXPECT_NE(Trace("Customer").find("<FromModifiedDate>" + dated.AddSeconds(-15).ToIsoDateTime()), std::string::npos)
        << Trace("Customer");
    EXPECT_EQ(StrictDifferences(company, *db.Open()), "") << "after the next refresh";
  }
};

}  // namespace dunmere_rt::testing
