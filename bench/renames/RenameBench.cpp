// What a rename costs as a user meets it: a customer with 5,000 invoices (two
// lines each) and two jobs of its own in a generated company, populated by
// `DunmereRT /GETALL` into the Access kind (an SQLite file), then renamed in
// the company file and refreshed (the customer table, /REFRESHDATABASE): the
// refresh gives the new name to the customer's and its jobs' rows, the index
// rows and every invoice row naming them. Set against the same refresh after
// a change that renames nothing (the customer's phone), the difference is
// the rename's own cost. With KELVARO_BENCH_MYSQL (a connection string to a
// MariaDB server, without a database) the same runs against a database made
// there.
//
//   bench_renames [invoices]     KELVARO_BENCH_RUNS times each (3 unless set)
#include <fcntl.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "bench/Runs.h"
#include "dunmere_rt/settings/RefreshTables.h"
#include "platform/ado/Ado.h"
#include "platform/qbxmlrp/RequestProcessor.h"
#include "platform/runtime/ClassFactory.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Text.h"
#include "platform/shell/Folders.h"
#include "qbsim/QbSim.h"

extern char** environ;

namespace platform {
void RegisterClasses(ClassFactory&);
}

namespace {

namespace fs = std::filesystem;
using platform::IntToText;

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "bench_renames: %s\n", what.c_str());
  std::exit(1);
}

using bench::Median;
using bench::Runs;

// The program as a script starts it, its output thrown away; its wall time.
double Program(const std::vector<std::string>& args) {
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> all{DUNMERE_RT_PROGRAM};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  auto t0 = std::chrono::steady_clock::now();
  int ws = 0;
  if (posix_spawn(&pid, DUNMERE_RT_PROGRAM, &fa, nullptr, argv.data(), environ) != 0 || ::waitpid(pid, &ws, 0) < 0)
    Fail("the program did not start");
  posix_spawn_file_actions_destroy(&fa);
  if (!WIFEXITED(ws) || WEXITSTATUS(ws) != 0) Fail(all[1] + " failed");
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

struct Company {
  std::string path;
  std::string Send(const std::string& requests) {
    auto rp = platform::ClassFactory::Instance().CreateAs<platform::qbxmlrp::RequestProcessor>(
        "QBXMLRP2.RequestProcessor");
    rp->OpenConnection("", "bench");
    auto ticket = rp->BeginSession(path, platform::qbxmlrp::FileOpenMode::DontCare);
    std::string r = rp->ProcessRequest(ticket, "<?xml version=\"1.0\"?><?qbxml version=\"13.0\"?><QBXML><QBXMLMsgsRq "
                                               "onError=\"stopOnError\">" + requests + "</QBXMLMsgsRq></QBXML>");
    rp->EndSession(ticket);
    rp->CloseConnection();
    if (r.find("statusSeverity=\"Error\"") != std::string::npos) Fail("the company refused a request: " + r.substr(0, 600));
    return r;
  }
  std::string Field(const std::string& answer, const std::string& tag) {
    auto at = answer.find("<" + tag + ">");
    if (at == std::string::npos) return {};
    at += tag.size() + 2;
    return answer.substr(at, answer.find('<', at) - at);
  }
  // The customer's ID and current edit sequence.
  std::pair<std::string, std::string> Customer(const std::string& fullName) {
    std::string r = Send("<CustomerQueryRq><FullName>" + fullName + "</FullName></CustomerQueryRq>");
    return {Field(r, "ListID"), Field(r, "EditSequence")};
  }
  void Mod(const std::string& fullName, const std::string& change) {
    auto [id, seq] = Customer(fullName);
    Send("<CustomerModRq><CustomerMod><ListID>" + id + "</ListID><EditSequence>" + seq + "</EditSequence>" + change +
         "</CustomerMod></CustomerModRq>");
  }
};

// Rows of the database naming the customer (or one of its jobs) by `name`.
long RowsNaming(platform::ado::Connection& db, const std::string& name) {
  long n = 0;
  for (const char* table : {"invoice", "customer", "entity"}) {
    auto rs = platform::ado::Recordset::Create();
    std::string column = std::string(table) == "invoice" ? "CustomerRef_FullName" : "FullName";
    rs->Open("SELECT count(*) FROM " + std::string(table) + " WHERE " + column + " = ? OR " + column + " LIKE ?",
             db.shared_from_this(), platform::ado::adOpenForwardOnly, platform::ado::adLockReadOnly, -1,
             {platform::Variant(name), platform::Variant(name + ":%")});
    n += long(rs->Fields().Item(0L).Value().ToLong());
  }
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  const int invoices = argc > 1 ? int(platform::ParseInt(argv[1]).value_or(5000)) : 5000;
  const fs::path dir = fs::temp_directory_path() / ("bench_renames_" + IntToText(long(::getpid())));
  fs::create_directories(dir / "root");
  ::setenv("KELVARO_ROOT", (dir / "root").c_str(), 1);
  ::setenv("KELVARO_TEST_SKIP_PROGRAM_WAITS", "1", 1);
  platform::RegisterClasses(platform::ClassFactory::Instance());
  QbSim::RegisterClasses(platform::ClassFactory::Instance());

  // The company, made long before the populate: a refresh brings again only
  // what changed since.
  platform::Clock::Set(std::chrono::system_clock::from_time_t(1700000000));
  Company co{(dir / "company.qbw").string()};
  QbSim::GenerateOptions o;
  o.scale = 200;
  QbSim::Generate(co.path, {}, o);
  ::setenv("QBSIM_COMPANY", co.path.c_str(), 1);
  co.Send("<CustomerAddRq><CustomerAdd><Name>Big Customer</Name></CustomerAdd></CustomerAddRq>"
          "<CustomerAddRq><CustomerAdd><Name>North</Name><ParentRef><FullName>Big Customer</FullName></ParentRef>"
          "</CustomerAdd></CustomerAddRq><CustomerAddRq><CustomerAdd><Name>South</Name><ParentRef><FullName>Big "
          "Customer</FullName></ParentRef></CustomerAdd></CustomerAddRq>");
  for (int from = 0; from < invoices; from += 250) {
    std::string rq;
    for (int i = from; i < std::min(invoices, from + 250); ++i) {
      const char* who = i % 10 == 0 ? "Big Customer:North" : i % 10 == 1 ? "Big Customer:South" : "Big Customer";
      rq += std::string("<InvoiceAddRq><InvoiceAdd><CustomerRef><FullName>") + who +
            "</FullName></CustomerRef><RefNumber>B-" + IntToText(i) +
            "</RefNumber><InvoiceLineAdd><ItemRef><FullName>Consulting</FullName></ItemRef><Quantity>2</Quantity>"
            "</InvoiceLineAdd><InvoiceLineAdd><ItemRef><FullName>Installation</FullName></ItemRef><Quantity>1"
            "</Quantity></InvoiceLineAdd></InvoiceAdd></InvoiceAddRq>";
    }
    co.Send(rq);
  }
  platform::Clock::UseReal();

  struct Kind {
    std::string name;
    std::vector<std::string> target;  // the program's database arguments
    std::function<std::shared_ptr<platform::ado::Connection>()> open;
  };
  std::vector<Kind> kinds;
  const std::string file = (dir / "sync.mdb").string();
  kinds.push_back({"Access kind (SQLite)", {file}, [file] {
                     auto c = platform::ado::Connection::Create();
                     c->Open("Provider=Microsoft.ACE.OLEDB.12.0;Data Source=" + file);
                     return c;
                   }});
  const char* server = std::getenv("KELVARO_BENCH_MYSQL");
  const std::string dbName = "kelvaro_bench_renames_" + IntToText(long(::getpid()));
  if (server && *server) {
    std::string conn = std::string(server) + ";DATABASE=" + dbName + ";";
    kinds.push_back({"MySQL kind (MariaDB)", {"/CONNECT=" + conn}, [conn] {
                       auto c = platform::ado::Connection::Create();
                       c->Open(conn);
                       return c;
                     }});
  }
  dunmere_rt::WriteRefreshTableFile(platform::shell::NativePath(dunmere_rt::RefreshTableFilePath()), {"Customer"});

  std::printf("customer with %d invoices (%d of them its jobs'), 2 lines each, in a company of scale %d\n", invoices,
              invoices / 5, o.scale);
  std::string name = "Big Customer";
  for (auto& k : kinds) {
    auto args = [&](const std::string& command, std::vector<std::string> more = {}) {
      std::vector<std::string> a;
      if (k.target.front().starts_with("/CONNECT=")) {
        a = {k.target.front(), command};
        a.insert(a.end(), more.begin(), more.end());
      } else {
        a = {command};
        a.push_back(more.empty() ? k.target.front() : more.front());
      }
      return a;
    };
    Program(args("/CREATEDATABASE", {k.target.front().starts_with("/CONNECT=") ? dbName : file}));
    double populate = Program(args("/GETALL"));
    std::vector<double> plain, renamed;
    for (int run = 0; run < Runs(); ++run) {
      co.Mod(name, "<Phone>555-01" + IntToText(10 + run) + "</Phone>");
      // Changes are stamped with the seconds after the one they were made
      // in: the refresh starts once the stamps have passed.
      std::this_thread::sleep_for(std::chrono::milliseconds(1500));
      plain.push_back(Program(args("/REFRESHDATABASE")));
      std::string next = "Big Customer " + IntToText(run + 1);
      co.Mod(name, "<Name>" + next + "</Name>");
      name = next;
      std::this_thread::sleep_for(std::chrono::milliseconds(1500));
      renamed.push_back(Program(args("/REFRESHDATABASE")));
    }
    auto db = k.open();
    long named = RowsNaming(*db, name);
    long want = invoices + 3 + 3;  // the invoices, and the customer and its jobs in customer and entity
    std::printf("%s: populate %.2f s; refresh of the customer table: %.3f s after a phone change, %.3f s after a "
                "rename (median of %d): the rename costs %.3f s; %ld rows name it after the last (%s)\n",
                k.name.c_str(), populate, Median(plain), Median(renamed), Runs(), Median(renamed) - Median(plain),
                named, named == want ? "every one" : ("expected " + IntToText(want)).c_str());
    if (k.target.front().starts_with("/CONNECT=")) {
      auto admin = platform::ado::Connection::Create();
      admin->Open(server);
      admin->Execute("DROP DATABASE IF EXISTS " + dbName);
    }
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
  return 0;
}
