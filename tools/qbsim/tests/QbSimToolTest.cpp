// The qbsim tool as users and scripts run it: create, generate, import,
// request (several requests in one session), dump, fault plans, and bad
// arguments that exit non-zero and write nothing.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "qbsim/QbSim.h"
#include "platform/runtime/Text.h"
#include "platform/testing/RunProcess.h"
#include "platform/testing/TestEnv.h"
#include "platform/xml/Xml.h"


namespace {

namespace fs = std::filesystem;

struct Run {
  int exit = -1;
  std::string out, err;
};

std::string Slurp(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// Runs the tool with stdin from a file and stdout and stderr into files.
Run Qbsim(const std::vector<std::string>& args, const std::string& input = "") {
  auto dir = platform::testing::TestDir();
  auto in = dir / "stdin.txt", out = dir / "stdout.txt", err = dir / "stderr.txt";
  std::ofstream(in, std::ios::binary) << input;
  Run r;
  const pid_t pid = platform::testing::StartProcess(QBSIM_TOOL, args, in.string(), out.string(), err.string());
  EXPECT_NE(pid, 0);
  if (pid == 0) return r;
  int status = 0;
  waitpid(pid, &status, 0);
  r.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = Slurp(out);
  r.err = Slurp(err);
  return r;
}

std::string Path(const std::string& name) { return (platform::testing::TestDir() / name).string(); }

std::string Rq(const std::string& body) {
  return "<?xml version=\"1.0\"?><?qbxml version=\"13.0\"?><QBXML><QBXMLMsgsRq onError=\"stopOnError\">" + body +
         "</QBXMLMsgsRq></QBXML>\n";
}

// The responses of a request run, split at the lines holding only ".".
std::vector<std::string> Responses(const std::string& out) {
  std::vector<std::string> parts;
  std::string cur, line;
  std::istringstream s(out);
  while (std::getline(s, line)) {
    if (line == ".") {
      parts.push_back(cur);
      cur.clear();
    } else {
      cur += line + "\n";
    }
  }
  EXPECT_TRUE(cur.empty()) << "every response ends with its own line \".\"";
  return parts;
}

std::string Attr(const std::string& response, const char* rs, const char* attr) {
  pugi::xml_document d;
  if (!platform::xml::Parse(d, response).ok) return "<unparsed>";
  auto msgs = platform::xml::Child(d.document_element(), "QBXMLMsgsRs");
  return platform::xml::Attr(platform::xml::Child(msgs, rs), attr);
}

TEST(QbSimTool, CreateImportRequestAndDumpWorkOnOneFile) {
  auto file = Path("made.qbw");
  auto created = Qbsim({"create", file, "--country", "ca", "--product", "Test Edition", "--versions", "1.0,CA3.0"});
  ASSERT_EQ(created.exit, 0) << created.err;
  auto host = QbSim::GetHost(file);
  EXPECT_EQ(host.country, "CA");
  EXPECT_EQ(host.productName, "Test Edition");
  EXPECT_EQ(host.supportedVersions, (std::vector<std::string>{"1.0", "CA3.0"}));

  auto imported = Qbsim({"import", file, (platform::testing::FixturesDir() / "customer_query_rs.xml").string()});
  ASSERT_EQ(imported.exit, 0) << imported.err;
  auto dump = Qbsim({"dump", file, "--type", "Customer"});
  ASSERT_EQ(dump.exit, 0) << dump.err;
  EXPECT_NE(dump.out.find("<FullName>Keith Palmer</FullName>"), std::string::npos) << dump.out;
  EXPECT_EQ(dump.out.find("CompanyQueryRs"), std::string::npos) << "--type keeps one record type";
  pugi::xml_document d;
  EXPECT_TRUE(platform::xml::Parse(d, dump.out).ok) << "a dump is a response document";
}

// The tool held open through pipes, as another program drives it: each
// answer arrives, flushed, before the next request is written.
struct Session {
  pid_t pid = 0;
  FILE* to = nullptr;
  FILE* from = nullptr;
  explicit Session(const std::string& file) {
    int in[2], out[2];
    EXPECT_EQ(pipe(in), 0);
    EXPECT_EQ(pipe(out), 0);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, in[0], 0);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_addclose(&fa, in[1]);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    std::string tool = QBSIM_TOOL, cmd = "request", f = file;
    char* argv[] = {tool.data(), cmd.data(), f.data(), nullptr};
    EXPECT_EQ(posix_spawn(&pid, QBSIM_TOOL, &fa, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&fa);
    close(in[0]);
    close(out[1]);
    to = fdopen(in[1], "w");
    from = fdopen(out[0], "r");
  }
  std::string Ask(const std::string& request) {
    fputs(request.c_str(), to);
    fputs(".\n", to);
    fflush(to);
    std::string answer;
    char buf[65536];
    while (fgets(buf, sizeof buf, from)) {
      if (std::string_view(buf) == ".\n") return answer;
      answer += buf;
    }
    ADD_FAILURE() << "the tool ended before answering";
    return answer;
  }
  int End() {
    fclose(to);
    fclose(from);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

TEST(QbSimTool, RequestsFollowOneAnotherInOneSession) {
  auto file = Path("gen.qbw");
  ASSERT_EQ(Qbsim({"generate", file, "--scale", "40", "--seed", "3"}).exit, 0);
  std::string count = Attr(Qbsim({"request", file}, Rq("<CustomerQueryRq metaData=\"MetaDataOnly\"/>")).out,
                           "CustomerQueryRs", "retCount");
  ASSERT_FALSE(count.empty());

  // An iterator followed through the tool: IDs are valid only in their
  // session, so this works only when one run keeps one session open.
  Session s(file);
  std::string start = s.Ask(Rq("<CustomerQueryRq iterator=\"Start\"><MaxReturned>2</MaxReturned></CustomerQueryRq>"));
  std::string id = Attr(start, "CustomerQueryRs", "iteratorID");
  ASSERT_FALSE(id.empty()) << start;
  int seen = 2;
  // The DOCTYPE header that the system's own requests carry is taken too.
  std::string next = "<?xml version=\"1.0\"?><!DOCTYPE QBXML PUBLIC '-//INTUIT//DTD QBXML QBD 13.0//EN' >"
                     "<QBXML><QBXMLMsgsRq onError=\"stopOnError\"><CustomerQueryRq iterator=\"Continue\" "
                     "iteratorID=\"" + id + "\"><MaxReturned>2</MaxReturned></CustomerQueryRq></QBXMLMsgsRq></QBXML>\n";
  for (int guard = 0; guard < 100; ++guard) {
    std::string block = s.Ask(next);
    ASSERT_EQ(Attr(block, "CustomerQueryRs", "statusCode"), "0") << block;
    seen += 2;
    if (Attr(block, "CustomerQueryRs", "iteratorRemainingCount") == "0") break;
  }
  EXPECT_GE(seen, std::stoi(count));
  EXPECT_EQ(s.End(), 0);

  // A new run is a new session: the old iterator is gone there.
  auto other = Responses(Qbsim({"request", file}, next + ".\n").out);
  ASSERT_EQ(other.size(), 1u);
  EXPECT_EQ(Attr(other[0], "CustomerQueryRs", "statusCode"), "3391");

  // Requests from a file: one answer each, the last request needing no
  // closing line.
  auto run = Qbsim({"request", file}, Rq("<HostQueryRq/>") + ".\n" + Rq("<CompanyQueryRq/>"));
  ASSERT_EQ(run.exit, 0) << run.err;
  auto parts = Responses(run.out);
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(Attr(parts[0], "HostQueryRs", "statusCode"), "0");
  EXPECT_EQ(Attr(parts[1], "CompanyQueryRs", "statusCode"), "0");
}

// The same file name and options give the same company wherever the file is.
TEST(QbSimTool, GenerateIsDeterministic) {
  std::filesystem::create_directories(Path("a"));
  std::filesystem::create_directories(Path("b"));
  auto a = Path("a/books.qbw"), b = Path("b/books.qbw");
  ASSERT_EQ(Qbsim({"generate", a, "--scale", "30", "--seed", "9"}).exit, 0);
  ASSERT_EQ(Qbsim({"generate", b, "--scale", "30", "--seed", "9"}).exit, 0);
  auto da = Qbsim({"dump", a}), db = Qbsim({"dump", b});
  EXPECT_EQ(da.out, db.out);
  EXPECT_NE(da.out.find("<InvoiceRet>"), std::string::npos);
}

// A generated company is of an edition with every feature the catalogue
// needs unless --product names another; what an edition lacks stays out,
// what it has is switched on in the preferences.
TEST(QbSimTool, GenerateTakesTheEditionOfProductAndVersions) {
  struct Case {
    std::vector<std::string> options;
    std::string product;
    bool salesOrders, units, sites, currencies;
  };
  const Case cases[] = {
      {{}, QbSim::kFullFeaturedProduct, true, true, true, true},
      {{"--product", "QuickBooks Pro 2013"}, "QuickBooks Pro 2013", false, false, false, true},
      {{"--product", "QuickBooks Premier 2013"}, "QuickBooks Premier 2013", true, true, false, true},
      {{"--versions", "1.0,2.0,3.0,4.0,5.0,6.0"}, QbSim::kFullFeaturedProduct, true, false, false, false},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.product + " " + platform::IntToText(n));
    auto file = Path("e" + platform::IntToText(++n) + ".qbw");
    std::vector<std::string> args{"generate", file, "--scale", "30"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    ASSERT_EQ(Qbsim(args).exit, 0);
    EXPECT_EQ(QbSim::GetHost(file).productName, c.product);
    auto has = [&](const char* type) { return Qbsim({"dump", file, "--type", type}).out.find("Ret>") != std::string::npos; };
    EXPECT_EQ(has("SalesOrder"), c.salesOrders);
    EXPECT_EQ(has("UnitOfMeasureSet"), c.units);
    EXPECT_EQ(has("InventorySite") && has("ItemSites") && has("TransferInventory"), c.sites);
    EXPECT_EQ(has("Currency"), c.currencies);
    std::string prefs = Qbsim({"request", file}, Rq("<PreferencesQueryRq/>")).out;
    EXPECT_EQ(prefs.find("<IsMultiCurrencyOn>true<") != std::string::npos, c.currencies);
    EXPECT_EQ(prefs.find("<IsMultiLocationInventoryEnabled>true<") != std::string::npos, c.sites);
    for (auto type : {"VendorCredit", "ItemReceipt", "ARRefundCreditCard", "BuildAssembly", "VehicleMileage",
                      "BillingRate", "SalesTaxPaymentCheck"})
      EXPECT_TRUE(has(type)) << type;
  }
}

TEST(QbSimTool, FaultOptionHoldsForItsRunAndTheFaultCommandSetsThePlan) {
  auto file = Path("f.qbw");
  ASSERT_EQ(Qbsim({"create", file}).exit, 0);
  std::string two = Rq("<HostQueryRq/>") + ".\n" + Rq("<HostQueryRq/>") + ".\n";
  auto faulted = Qbsim({"request", file, "--fault", "2:status=3170"}, two);
  auto parts = Responses(faulted.out);
  ASSERT_EQ(parts.size(), 2u) << faulted.err;
  EXPECT_EQ(Attr(parts[0], "HostQueryRs", "statusCode"), "0");
  EXPECT_EQ(Attr(parts[1], "HostQueryRs", "statusCode"), "3170");
  // The next run has no fault left.
  auto clean = Responses(Qbsim({"request", file}, two).out);
  ASSERT_EQ(clean.size(), 2u);
  EXPECT_EQ(Attr(clean[1], "HostQueryRs", "statusCode"), "0");

  // A transport fault set by the fault command: the request fails, the run
  // goes on to the next one and exits non-zero.
  ASSERT_EQ(Qbsim({"fault", file, "1:transport"}).exit, 0);
  auto broken = Qbsim({"request", file}, two);
  EXPECT_NE(broken.exit, 0);
  EXPECT_NE(broken.err.find("request failed"), std::string::npos) << broken.err;
  auto after = Responses(broken.out);
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after[0], "");
  EXPECT_EQ(Attr(after[1], "HostQueryRs", "statusCode"), "0");
  ASSERT_EQ(Qbsim({"fault", file}).exit, 0);

  // Answers holding what their query does not ask for: a record of no type
  // beside the first (its ID a ghost's), and the first record again.
  auto company = Path("g.qbw");
  ASSERT_EQ(Qbsim({"generate", company, "--scale", "3"}).exit, 0);
  ASSERT_EQ(Qbsim({"fault", company, "1:foreign", "2:duplicate"}).exit, 0);
  std::string classes = Rq("<ClassQueryRq/>") + ".\n" + Rq("<ClassQueryRq/>") + ".\n";
  auto odd = Responses(Qbsim({"request", company}, classes).out);
  ASSERT_EQ(odd.size(), 2u);
  auto at = odd[1].find("<ClassRet><ListID>");
  ASSERT_NE(at, std::string::npos) << odd[1];
  const std::string first = odd[1].substr(at, odd[1].find('<', at + 18) - at);
  EXPECT_NE(odd[0].find("</ClassRet><MysteryThingRet><ListID>GHOST-" + first.substr(18) + "<"), std::string::npos)
      << odd[0];
  EXPECT_EQ(odd[1].rfind(first), odd[1].rfind("<ClassRet>")) << "the first record again, last";
  EXPECT_NE(odd[1].find(first), odd[1].rfind(first));
}

// An item's type changed as QuickBooks' edit window changes it: the record
// as stored on the output, the item then of its new type; a change
// QuickBooks refuses exits 1, says why and changes nothing.
TEST(QbSimTool, ConvertChangesAnItemsTypeOrSaysWhyNot) {
  auto company = Path("items.qbw");
  ASSERT_EQ(Qbsim({"generate", company, "--scale", "3"}).exit, 0);
  auto listId = [&](const std::string& type) {
    std::string dump = Qbsim({"dump", company, "--type", type}).out;
    auto at = dump.find("<ListID>") + 8;
    return dump.substr(at, dump.find('<', at) - at);
  };
  const std::string service = listId("ItemService");
  auto r = Qbsim({"convert", company, service, "ItemOtherCharge", "--at", "2024-05-06T07:08:09"});
  ASSERT_EQ(r.exit, 0) << r.err;
  EXPECT_EQ(r.out.rfind("<ItemOtherChargeRet><ListID>" + service + "</ListID>", 0), 0u) << r.out;
  EXPECT_NE(r.out.find("<TimeModified>2024-05-06T07:08:09"), std::string::npos) << r.out;
  EXPECT_NE(Qbsim({"dump", company, "--type", "ItemOtherCharge"}).out.find(service), std::string::npos);
  EXPECT_EQ(Qbsim({"dump", company, "--type", "ItemService"}).out.find(service), std::string::npos);

  const std::string before = Qbsim({"dump", company}).out;
  auto refused = Qbsim({"convert", company, listId("ItemInventory"), "ItemService"});
  EXPECT_EQ(refused.exit, 1);
  EXPECT_NE(refused.err.find("cannot be changed to type ItemService"), std::string::npos) << refused.err;
  EXPECT_EQ(Qbsim({"dump", company}).out, before);
}

TEST(QbSimTool, BadArgumentsExitNonZeroAndWriteNothing) {
  auto file = Path("never.qbw");
  auto existing = Path("existing.qbw");
  ASSERT_EQ(Qbsim({"create", existing}).exit, 0);
  auto notCompany = Path("plain.txt");
  std::ofstream(notCompany) << "not a company file";
  struct Case {
    std::vector<std::string> args;
    std::string said;
  };
  for (const auto& k : std::vector<Case>{
           {{}, "usage"},
           {{"explode", file}, "unknown command"},
           {{"create"}, "wrong number"},
           {{"create", file, "--country", "FR"}, "--country"},
           {{"create", file, "--bogus"}, "unknown option"},
           {{"create", existing}, "already exists"},
           {{"generate", file}, "--scale"},
           {{"generate", file, "--scale", "0"}, "--scale"},
           {{"generate", file, "--scale", "10", "--seed", "x"}, "--seed"},
           {{"import", file, notCompany}, ""},
           {{"import", existing, Path("missing.xml")}, "cannot read"},
           {{"import", existing, notCompany}, "parse"},
           {{"request", file}, ""},
           {{"request", notCompany}, ""},
           {{"request", existing, "--fault", "x"}, "bad fault"},
           {{"request", existing, "--fault", "1:status"}, "bad fault"},
           {{"fault", existing, "0:transport"}, "bad fault"},
           {{"fault", file, "1:transport"}, ""},
           {{"dump", file}, ""},
           {{"dump", existing, "--type", "Nonsense"}, "Unknown record type"},
           {{"request", existing, "--at", "tomorrow"}, "--at"},
           {{"convert", existing, "80000001-1"}, "wrong number"},
           {{"convert", file, "80000001-1", "ItemService"}, ""},
           {{"convert", existing, "80000001-1", "ItemService"}, "cannot be found"},
       }) {
    std::string shown;
    for (auto& a : k.args) shown += a + " ";
    auto r = Qbsim(k.args, Rq("<HostQueryRq/>"));
    EXPECT_NE(r.exit, 0) << shown;
    EXPECT_NE(r.err.find(k.said), std::string::npos) << shown << ": " << r.err;
    EXPECT_FALSE(fs::exists(file)) << shown;
    EXPECT_FALSE(fs::exists(file + ".part")) << shown;
  }
  EXPECT_EQ(Slurp(notCompany), "not a company file") << "a file that is no company file is left as it was";
  // The refused fault plan left the existing file without faults.
  auto ok = Qbsim({"request", existing}, Rq("<HostQueryRq/>"));
  EXPECT_EQ(ok.exit, 0) << ok.err;
}

}  // namespace
