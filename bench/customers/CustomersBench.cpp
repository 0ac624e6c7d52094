// Reads 20,000 customers (each with addresses, references and a card) into
// Customer objects, and parses and walks the same answer with pugixml alone,
// in one run; prints both times and their ratio (goal: at most 3). The answer
// is fetched once from the simulated QuickBooks, so the simulator's own time
// is in neither figure; the full GetAll is printed beside them.
// Each of the two is timed `repeat` times and the best run counts, on the
// wall clock and on the thread's CPU time alike (a machine busy with other
// work stretches the wall clock, never the CPU time).
//
//   bench_customers [count] [repeat]
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include <pugixml.hpp>

#include "Pavimo60/company/Company.h"
#include "Pavimo60/names/Customer.h"
#include "Pavimo60/session/QBConnection.h"
#include "bench/BenchCompany.h"
#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/xmlBldr.h"
#include "qbsim/QbSim.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Text.h"

namespace {

using Clock = std::chrono::steady_clock;
double Since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

double CpuNow() {
  timespec ts{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// The best wall-clock and CPU times of `repeat` runs of `run`; `drop` lets
// go of what a run made before the next one starts, outside the timing (the
// objects' destruction is not reading).
struct Best {
  double wall = 1e300;
  double cpu = 1e300;
};
template <class F, class D>
Best Time(int repeat, F&& run, D&& drop) {
  Best best;
  for (int i = 0; i < repeat; ++i) {
    drop();
    auto t = Clock::now();
    double c = CpuNow();
    run();
    best.cpu = std::min(best.cpu, CpuNow() - c);
    best.wall = std::min(best.wall, Since(t));
  }
  return best;
}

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
  int repeat = argc > 2 ? std::max(1, int(platform::ParseInt(argv[2]).value_or(5))) : 5;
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

    std::size_t walked = 0;
    std::unique_ptr<pugi::xml_document> plain;
    Best parseWalk = Time(
        repeat,
        [&] {
          plain = std::make_unique<pugi::xml_document>();
          plain->load_buffer(answer.data(), answer.size(), pugi::parse_default, pugi::encoding_utf8);
          walked = Walk(plain->document_element());
        },
        [&] { plain.reset(); });
    plain.reset();

    std::unique_ptr<pugi::xml_document> doc;
    std::shared_ptr<Pavimo60::Customers> customers;
    Best objects = Time(
        repeat,
        [&] {
          doc = std::make_unique<pugi::xml_document>();
          doc->load_buffer(answer.data(), answer.size(), pugi::parse_default, pugi::encoding_utf8);
          customers = Pavimo60::Customers::Create();
          customers->LoadFromDom(doc->document_element().first_child().first_child());
        },
        [&] {
          customers.reset();
          doc.reset();
        });
    const std::int32_t read = customers->Count();
    customers.reset();
    doc.reset();

    auto t = Clock::now();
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

    std::printf("best of %d runs, wall clock and CPU time:\n", repeat);
    std::printf("parse and walk of %d customers: %.3f s wall, %.3f s cpu (%zu nodes and bytes)\n", count,
                parseWalk.wall, parseWalk.cpu, walked);
    std::printf("parse and read into %d Customer objects: %.3f s wall, %.3f s cpu\n", read, objects.wall,
                objects.cpu);
    std::printf("ratio: %.2f wall, %.2f cpu (goal: at most 3)\n", objects.wall / parseWalk.wall,
                objects.cpu / parseWalk.cpu);
    std::printf("Customers.GetAll of %d through the simulated QuickBooks: %.3f s\n", got, whole);
    qb->CloseConnection();
  }
  return 0;
}
