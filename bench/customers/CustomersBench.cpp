// Reads 20,000 customers (each with addresses, references and a card) into
// Customer objects, and parses and walks the same answer with pugixml alone,
// in one run; prints both times and their ratio (goal: at most 3). The answer
// is fetched once from the simulated QuickBooks, so the simulator's own time
// is in neither figure; the full GetAll is printed beside them.
//
//   bench_customers [count]
#include <chrono>
#include <cstdio>
#include <string>

#include <pugixml.hpp>

#include "Pavimo60/company/Company.h"
#include "Pavimo60/names/Customer.h"
#include "Pavimo60/session/QBConnection.h"
#include "bench/BenchCompany.h"
#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/xmlBldr.h"
#include "platform/qbxmlrp/sim/QbSim.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Text.h"

namespace {

using Clock = std::chrono::steady_clock;
double Since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

std::string Customers(int n) {
  std::string r = "<?xml version=\"1.0\"?><QBXML><QBXMLMsgsRs><CustomerQueryRs requestID=\"1\" statusCode=\"0\" "
                  "statusSeverity=\"Info\" statusMessage=\"Status OK\">";
  for (int i = 0; i < n; ++i) {
    std::string id = platform::IntToText(i);
    r += "<CustomerRet><ListID>C" + id + "</ListID><EditSequence>1</EditSequence><Name>Customer " + id +
         "</Name><FullName>Customer " + id + "</FullName><IsActive>true</IsActive><Sublevel>0</Sublevel>"
         "<CompanyName>Firm " + id + "</CompanyName><FirstName>Ann</FirstName><LastName>Lee</LastName>"
         "<BillAddress><Addr1>" + id + " Main St</Addr1><City>Springfield</City><State>IL</State>"
         "<PostalCode>62701</PostalCode></BillAddress><ShipAddress><Addr1>" + id + " Dock Rd</Addr1>"
         "<City>Springfield</City></ShipAddress><Phone>555-0100</Phone><Email>a" + id + "@example.com</Email>"
         "<CustomerTypeRef><ListID>T1</ListID><FullName>Retail</FullName></CustomerTypeRef>"
         "<TermsRef><ListID>N1</ListID><FullName>Net 30</FullName></TermsRef><Balance>120.00</Balance>"
         "<TotalBalance>120.00</TotalBalance><CreditLimit>1000.00</CreditLimit><JobStatus>None</JobStatus>"
         "<CreditCardInfo><CreditCardNumber>xxxxxxxxxxxx1111</CreditCardNumber><ExpirationMonth>12"
         "</ExpirationMonth><ExpirationYear>2030</ExpirationYear></CreditCardInfo></CustomerRet>";
  }
  return r + "</CustomerQueryRs></QBXMLMsgsRs></QBXML>";
}

std::size_t Walk(pugi::xml_node n) {
  std::size_t count = 1 + std::string_view(n.child_value()).size();
  for (auto c = n.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element) count += Walk(c);
  return count;
}

}  // namespace

int main(int argc, char** argv) {
  int count = argc > 1 ? int(platform::ParseInt(argv[1]).value_or(20000)) : 20000;
  bench::BenchCompany bc("bench_customers");
  const std::string& company = bc.company;
  QbSim::ImportResponse(company, Customers(count));
  {
    auto qb = Pavimo60::QBConnection::Create();
    qb->Connect("", "bench", Pavimo60::qbEnumFileOpenMode::DontCare, company);
    // The answer as QuickBooks sends it, once.
    auto b = Pavimo60::xmlBldr::Create();
    b->NewClear();
    std::string answer = b->XMLQuerySingleExecute("CustomerQueryRq", "All", "ActiveStatus", 0, 0);

    auto t = Clock::now();
    pugi::xml_document plain;
    plain.load_buffer(answer.data(), answer.size(), pugi::parse_default, pugi::encoding_utf8);
    std::size_t walked = Walk(plain.document_element());
    double parseWalk = Since(t);

    t = Clock::now();
    pugi::xml_document doc;
    doc.load_buffer(answer.data(), answer.size(), pugi::parse_default, pugi::encoding_utf8);
    auto customers = Pavimo60::Customers::Create();
    customers->LoadFromDom(doc.document_element().first_child().first_child());
    double objects = Since(t);

    t = Clock::now();
    {
      std::vector<std::shared_ptr<Pavimo60::Customer>> made;
      for (int i = 0; i < count; ++i) made.push_back(Pavimo60::Customer::Create());
    }
    double construct = Since(t);
    std::printf("making %d empty Customer objects: %.3f s\n", count, construct);

    t = Clock::now();
    auto viaQuery = Pavimo60::Customers::Create();
    std::int32_t got = viaQuery->GetAll();
    double whole = Since(t);

    std::printf("parse and walk of %d customers: %.3f s (%zu nodes and bytes)\n", count, parseWalk, walked);
    std::printf("parse and read into %d Customer objects: %.3f s\n", customers->Count(), objects);
    std::printf("ratio: %.2f (goal: at most 3)\n", objects / parseWalk);
    std::printf("Customers.GetAll of %d through the simulated QuickBooks: %.3f s\n", got, whole);
    qb->CloseConnection();
  }
  return 0;
}
