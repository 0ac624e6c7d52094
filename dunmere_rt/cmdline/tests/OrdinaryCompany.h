#pragma once
// An ordinary company for the every-row tests: a few names and items, two
// hundred invoices of a dozen lines each and, between them, one invoice of
// two thousand lines. Its lines outgrow a load's block of records and a
// database's batch of rows, which is where rows used to go missing.
#include <filesystem>
#include <string>

#include "dunmere_rt/operations/tests/OperationsFixture.h"

namespace dunmere_rt::testing {

inline std::string OrdinaryInvoiceLines(int n) {
  static const char* const items[] = {"Consulting", "Cable", "Part 100", "Delivery"};
  std::string out;
  for (int l = 0; l < n; ++l)
    out += std::string("<InvoiceLineAdd><ItemRef><FullName>") + items[l % 4] + "</FullName></ItemRef><Desc>Line " +
           platform::IntToText(l + 1) + "</Desc><Quantity>" + platform::IntToText(1 + l % 3) + "</Quantity><Rate>" +
           platform::IntToText(10 + l % 50) + ".25</Rate></InvoiceLineAdd>";
  return out;
}

inline void AddOrdinaryInvoices(const std::string& company, const std::string& customer, int count, int lines) {
  std::string ref = "<CustomerRef><FullName>" + platform::xml::EscapeText(customer) + "</FullName></CustomerRef>";
  std::string rq;
  for (int i = 0; i < count; ++i)
    rq += "<InvoiceAddRq><InvoiceAdd>" + ref + "<TxnDate>2011-0" + platform::IntToText(1 + i % 9) +
          "-15</TxnDate><RefNumber>ORD-" + platform::IntToText(lines) + "-" + platform::IntToText(i) + "</RefNumber>" +
          OrdinaryInvoiceLines(lines) + "</InvoiceAdd></InvoiceAddRq>";
  SendToCompany(company, rq);
}

// Replaces the company file with the ordinary company.
inline void MakeOrdinaryCompany(const std::string& company) {
  for (auto ext : {"", "-wal", "-shm"}) std::filesystem::remove(company + ext);
  QbSim::GenerateOptions o;
  o.scale = 3;
  o.linesPerTxn = 1;
  QbSim::Generate(company, {}, o);
  pugi::xml_document d;
  platform::xml::Parse(d, QbSim::Dump(company, "Customer"));
  std::string customer =
      platform::xml::ChildText(d.document_element().first_child().first_child().first_child(), "FullName");
  AddOrdinaryInvoices(company, customer, 100, 12);
  AddOrdinaryInvoices(company, customer, 1, 2000);
  AddOrdinaryInvoices(company, customer, 100, 12);
}

// Every invoice of the company changed by another user (its memo), so that a
// refresh reads them all again with their lines.
inline void ChangeEveryInvoice(const std::string& company) {
  pugi::xml_document d;
  platform::xml::Parse(d, QbSim::Dump(company, "Invoice"));
  std::string mods;
  for (auto inv : platform::xml::ChildElements(d.document_element().first_child().first_child()))
    mods += "<InvoiceModRq><InvoiceMod><TxnID>" + platform::xml::ChildText(inv, "TxnID") + "</TxnID><EditSequence>" +
            platform::xml::ChildText(inv, "EditSequence") +
            "</EditSequence><Memo>changed</Memo></InvoiceMod></InvoiceModRq>";
  SendToCompany(company, mods);
}

}  // namespace dunmere_rt::testing
