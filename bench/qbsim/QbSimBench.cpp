// A 10,000-record customer query, and an invoice iterator in blocks of 100
// over 20,000 invoices with 5 lines each. Both print records per second.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "platform/qbxmlrp/RequestProcessor.h"
#include "qbsim/QbSim.h"
#include "platform/runtime/ClassFactory.h"
#include "platform/xml/Xml.h"

namespace {

using platform::qbxmlrp::RequestProcessor;

std::string Envelope(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><!DOCTYPE QBXML PUBLIC '-//INTUIT//DTD QBXML QBD 13.0//EN' >"
         "<QBXML><QBXMLMsgsRq onError = \"continueOnError\">" + body + "</QBXMLMsgsRq></QBXML>";
}

// A fixed folder under the system's temporary one, so companies built by one run are found again
// by the next.
std::string Dir() {
  auto d = std::filesystem::temp_directory_path() / "kelvaro-bench-qbsim";
  std::filesystem::create_directories(d);
  return d.string();
}

// Keeps one connection and session open for its lifetime, so a benchmark's requests do not pay for
// opening the company. The class must be registered with the factory first, which main does.
struct Session {
  std::shared_ptr<RequestProcessor> rp;
  std::string ticket;
  explicit Session(const std::string& path) {
    rp = platform::ClassFactory::Instance().CreateAs<RequestProcessor>("QBXMLRP2.RequestProcessor");
    rp->OpenConnection("", "bench");
    ticket = rp->BeginSession(path, platform::qbxmlrp::FileOpenMode::DontCare);
  }
  ~Session() {
    rp->EndSession(ticket);
    rp->CloseConnection();
  }
  std::string Send(const std::string& body) { return rp->ProcessRequest(ticket, Envelope(body)); }
};

// A company with `customers` customers (built once, by Add requests in blocks).
std::string Customers(int customers) {
  // The count is part of the name, so companies of different sizes do not stand in for each other.
  std::string path = Dir() + "/customers-" + std::to_string(customers) + ".qbw";
  if (std::filesystem::exists(path)) return path;
  QbSim::CreateCompany(path, {});
  Session s(path);
  // Adds 500 customers a request, the last block cut at the count: 10,000 take 20 requests.
  // Numbering from 100000 gives these names equal length, so they sort as text in numeric order.
  for (int i = 0; i < customers; i += 500) {
    std::string body;
    for (int j = i; j < i + 500 && j < customers; ++j)
      body += "<CustomerAddRq><CustomerAdd><Name>Customer " + std::to_string(100000 + j) +
              "</Name><CompanyName>Company " + std::to_string(j) +
              "</CompanyName><BillAddress><Addr1>1 Main St</Addr1><City>Springfield</City></BillAddress>"
              "<Phone>555-0100</Phone></CustomerAdd></CustomerAddRq>";
    s.Send(body);
  }
  return path;
}

std::string Invoices() {
  std::string path = Dir() + "/invoices-20000.qbw";
  if (std::filesystem::exists(path)) return path;
  // Generated under another name and renamed when finished, so the final path exists only for a
  // complete file. A .part left by a broken run is removed first.
  std::string tmp = path + ".part";
  std::filesystem::remove(tmp);
  QbSim::GenerateOptions o;
  o.scale = 67000;  // about 20,000 invoices of 5 lines among the other transactions
  QbSim::Generate(tmp, {}, o);
  std::filesystem::rename(tmp, path);
  return path;
}

void CustomerQuery(benchmark::State& state) {
  std::string path = Customers(10000);
  // Building the company and opening the session stay outside the timed loop.
  Session s(path);
  std::int64_t records = 0;
  for (auto _ : state) {
    std::string r = s.Send("<CustomerQueryRq><ActiveStatus>All</ActiveStatus><OwnerID>0</OwnerID></CustomerQueryRq>");
    benchmark::DoNotOptimize(r.data());
    records += 10000;
  }
  // kIsRate has the library divide the total by the measured time.
  state.counters["records/s"] = benchmark::Counter(double(records), benchmark::Counter::kIsRate);
}
BENCHMARK(CustomerQuery)->Unit(benchmark::kMillisecond);

// One iteration walks the whole query: a Start request opens the iterator, then Continue requests
// with its ID run until nothing remains. With exactly 20,000 invoices, Start leaves 19,900 and 199
// Continues follow, all in the one session.
void InvoiceIterator(benchmark::State& state) {
  std::string path = Invoices();
  Session s(path);
  std::int64_t records = 0;
  for (auto _ : state) {
    std::string r = s.Send("<InvoiceQueryRq metaData=\"MetaDataAndResponseData\" iterator=\"Start\"><MaxReturned>100"
                           "</MaxReturned><IncludeLineItems>1</IncludeLineItems><IncludeLinkedTxns>1</IncludeLinkedTxns>"
                           "<OwnerID>0</OwnerID></InvoiceQueryRq>");
    auto p = r.find("iteratorID=\"");
    // 12 is the length of the searched text up to and including the opening quote, so the ID runs
    // from there to the next quote.
    std::string id = r.substr(p + 12, r.find('"', p + 12) - p - 12);
    // 24 likewise skips the attribute's name, equals sign and quote; stoll stops at the closing
    // quote.
    auto remaining = std::stoll(r.substr(r.find("iteratorRemainingCount=\"") + 24));
    // Counts the block size asked for, not the invoices found in the answer.
    records += 100;
    while (remaining > 0) {
      r = s.Send("<InvoiceQueryRq metaData=\"MetaDataAndResponseData\" iterator=\"Continue\" iteratorID=\"" + id +
                 "\"><MaxReturned>100</MaxReturned><IncludeLineItems>1</IncludeLineItems>"
                 "<IncludeLinkedTxns>1</IncludeLinkedTxns><OwnerID>0</OwnerID></InvoiceQueryRq>");
      remaining = std::stoll(r.substr(r.find("iteratorRemainingCount=\"") + 24));
      records += 100;
    }
  }
  state.counters["records/s"] = benchmark::Counter(double(records), benchmark::Counter::kIsRate);
}
// Fixed at one iteration, as a single walk is already hundreds of requests; otherwise the library
// would choose the count.
BENCHMARK(InvoiceIterator)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  // Has to come before the benchmarks run, because each Session creates its request processor by
  // class name from this factory.
  QbSim::RegisterClasses(platform::ClassFactory::Instance());
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
