// qbsim: the command-line tool of the simulated QuickBooks.
//   qbsim create FILE [--country US|CA|UK|AU] [--versions 1.0,...,13.0] [--product TEXT] [--online]
//   qbsim generate FILE --scale N [--seed S] [--lines N] [--sample] [--at-limits] [--country ...] [--versions ...] [--product TEXT]
//   qbsim import FILE FIXTURE.xml
//   qbsim request FILE [--at yyyy-mm-ddThh:mm:ss] [--fault N:KIND ...]
//   qbsim fault FILE [N:KIND ...]
//   qbsim requests FILE
//   qbsim dump FILE [--type RecordName]
//   qbsim convert FILE LISTID TYPE [--at yyyy-mm-ddThh:mm:ss]
// A fault N:KIND happens at the Nth request from then on; KIND is transport,
// malformed, truncated, status=CODE, delay=MS, foreign (a record of no type
// beside the answer's first) or duplicate (the answer's first record again
// at its end).
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "platform/qbxmlrp/RequestProcessor.h"
#include "qbsim/QbSim.h"
#include "platform/runtime/ClassFactory.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/OleDate.h"
#include "platform/runtime/Text.h"

namespace {

// Every command takes the same route: the words after the command become an Args, their number and
// values are checked, and only then is a company file opened, made or changed. A wrong argument is
// thrown as Usage from wherever it is noticed, and main prints its message with this text and
// exits 2. Failures while a command works arrive as ComponentError or another exception and exit 1
// without this text. Results go to standard output, while record counts and errors go to standard
// error, so a script can capture the output alone.
const char* const kUsage =
    "usage:\n"
    "  qbsim create FILE [--country US|CA|UK|AU] [--versions 1.0,...,13.0]\n"
    "                 [--product TEXT] [--online]\n"
    "  qbsim generate FILE --scale N [--seed S] [--lines N] [--sample] [--at-limits]\n"
    "                 [--country US|CA|UK|AU] [--versions 1.0,...,13.0]\n"
    "                 [--product TEXT] [--online]\n"
    "                 (the product is \"" QBSIM_FULL_PRODUCT "\"\n"
    "                 unless given; --at-limits adds names as long as QuickBooks\n"
    "                 takes, nested to the longest full names)\n"
    "  qbsim import FILE FIXTURE.xml\n"
    "  qbsim request FILE [--at yyyy-mm-ddThh:mm:ss] [--fault N:KIND ...]\n"
    "                 (requests on standard input, each ended by a line \".\")\n"
    "  qbsim fault FILE [N:KIND ...]   (sets the file's fault plan; none clears it)\n"
    "  qbsim requests FILE             (the requests counted since the plan was set)\n"
    "  qbsim dump FILE [--type RecordName]\n"
    "  qbsim convert FILE LISTID TYPE [--at yyyy-mm-ddThh:mm:ss]\n"
    "                 (changes a record's type as QuickBooks' edit windows do:\n"
    "                 ItemService to ItemNonInventory or ItemOtherCharge and back,\n"
    "                 ItemNonInventory to ItemInventory, StandardTerms to\n"
    "                 DateDrivenTerms and back, OtherName to Customer, Vendor or\n"
    "                 Employee)\n"
    "A fault N:KIND happens at the Nth request: KIND is transport, malformed,\n"
    "truncated, status=CODE, delay=MS, foreign (a record of no type beside the\n"
    "answer's first) or duplicate (the answer's first record again at its end).\n";

// Thrown for a mistake in the command line. It does not derive from std::exception, so it needs
// its own handler in main, which adds the usage text and exits 2.
struct Usage {
  std::string message;
};

// The words after the command, split into positional arguments and options. Option names keep
// their leading "--", and both lists keep the order of the command line.
struct Args {
  std::vector<std::string> positional;
  std::vector<std::pair<std::string, std::string>> options;
  bool Has(const std::string& k) const {
    for (auto& o : options)
      if (o.first == k) return true;
    return false;
  }
  // The first value given for the option. A missing option and a flag without a value both give an
  // empty text, so callers that must tell them apart ask Has first.
  std::string Get(const std::string& k) const {
    for (auto& o : options)
      if (o.first == k) return o.second;
    return "";
  }
  // Every value of an option that may be repeated, in the order given, as "--fault 1:transport
  // --fault 3:delay=50" needs.
  std::vector<std::string> GetAll(const std::string& k) const {
    std::vector<std::string> out;
    for (auto& o : options)
      if (o.first == k) out.push_back(o.second);
    return out;
  }
};

// Each command passes the options it knows, so an option of another command is refused instead of
// ignored. Reading starts at argv[2], since argv[0] is the program and argv[1] the command.
Args Parse(int argc, char** argv, const std::vector<std::string>& valued, const std::vector<std::string>& flags) {
  Args a;
  for (int i = 2; i < argc; ++i) {
    std::string s = argv[i];
    if (s.rfind("--", 0) == 0) {
      bool isValued = std::find(valued.begin(), valued.end(), s) != valued.end();
      bool isFlag = std::find(flags.begin(), flags.end(), s) != flags.end();
      if (!isValued && !isFlag) throw Usage{"unknown option " + s};
      if (isValued) {
        if (i + 1 >= argc) throw Usage{"option " + s + " needs a value"};
        // The next word is consumed as the value whatever it looks like, even when it starts with
        // "--"; the increment keeps the loop from reading it again as an argument.
        a.options.push_back({s, argv[++i]});
      } else {
        a.options.push_back({s, ""});
      }
    } else {
      a.positional.push_back(s);
    }
  }
  return a;
}

// Only options that were given replace the country, versions and product that HostInfo starts
// with. The online setting is assigned in every case, false without --online.
QbSim::HostInfo HostFrom(const Args& a) {
  QbSim::HostInfo h;
  if (a.Has("--country")) {
    h.country = platform::ToUpper(a.Get("--country"));
    if (h.country != "US" && h.country != "CA" && h.country != "UK" && h.country != "AU")
      throw Usage{"--country takes US, CA, UK or AU"};
  }
  if (a.Has("--versions")) {
    // Blank pieces between commas are dropped: "1.0, ,CA3.0" gives 1.0 and CA3.0, while "," alone
    // leaves nothing and is refused below.
    for (auto& v : platform::Split(a.Get("--versions"), ","))
      if (!platform::Trim(v).empty()) h.supportedVersions.push_back(std::string(platform::Trim(v)));
    if (h.supportedVersions.empty()) throw Usage{"--versions needs at least one version"};
  }
  if (a.Has("--product")) h.productName = a.Get("--product");
  h.online = a.Has("--online");
  return h;
}

// Reads the whole file in binary mode, so line ends and zero bytes arrive unchanged.
std::string ReadFile(const std::string& path) {
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) throw platform::ComponentError(platform::vb::kFileNotFound, "qbsim", "cannot read " + path);
  std::string s;
  char buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
  // fread returns 0 at the end of the file and on an error alike. The error flag tells them apart
  // and has to be read before fclose ends the stream.
  bool bad = ferror(f);
  fclose(f);
  if (bad) throw platform::ComponentError(platform::vb::kPathFileAccessError, "qbsim", "cannot read " + path);
  return s;
}

// The count is exact: a surplus argument is refused like a missing one.
void NeedFile(const Args& a, size_t count) {
  if (a.positional.size() != count) throw Usage{"wrong number of arguments"};
}

// A new file is written under a temporary name and moved into place only
// when the whole command succeeded, so a failed command leaves nothing.
template <class F>
void CreateAtomically(const std::string& path, F&& fill) {
  // Checked before anything is written, because the rename at the end would replace an existing
  // file on POSIX systems without asking.
  if (std::filesystem::exists(path)) throw Usage{"the file already exists: " + path};
  std::string tmp = path + ".part";
  std::error_code ec;
  // Clears what an interrupted earlier run may have left, so filling starts from nothing. The
  // error code overload keeps a failed removal from throwing.
  for (auto ext : {"", "-wal", "-shm"}) std::filesystem::remove(tmp + ext, ec);
  try {
    fill(tmp);
  } catch (...) {
    // Whatever failed goes on to the caller; only the partial file is left behind here.
    for (auto ext : {"", "-wal", "-shm"}) std::filesystem::remove(tmp + ext, ec);
    throw;
  }
  std::filesystem::rename(tmp, path);
  // The side files are deleted, not moved along, so fill must have brought everything into the
  // main file and closed it before it returns.
  for (auto ext : {"-wal", "-shm"}) std::filesystem::remove(tmp + ext, ec);
}

// "3:status=3170": the fault at the third request.
QbSim::Fault ParseFault(const std::string& spec) {
  // Builds the error without throwing it, so each check below can throw the same message with the
  // whole spec quoted.
  auto bad = [&]() { return Usage{"bad fault \"" + spec + "\": give N:transport, N:malformed, N:truncated, "
                                  "N:status=CODE, N:delay=MS, N:foreign or N:duplicate"}; };
  auto colon = spec.find(':');
  if (colon == std::string::npos) throw bad();
  auto at = platform::ParseInt(spec.substr(0, colon));
  if (!at || *at < 1 || *at > 1000000000) throw bad();
  // Lowercased as a whole, so "3:STATUS=3170" is accepted too. It is then cut at the first "="
  // into the kind "status" and the value "3170".
  std::string kind = platform::ToLower(spec.substr(colon + 1)), value;
  if (auto eq = kind.find('='); eq != std::string::npos) {
    value = kind.substr(eq + 1);
    kind.resize(eq);
  }
  QbSim::Fault f;
  f.atRequest = int(*at);
  // Range check for the kinds that carry a number. A missing value fails here as well, so
  // "1:status" is a bad fault.
  auto number = [&](std::int64_t lo, std::int64_t hi) {
    auto v = platform::ParseInt(value);
    if (!v || *v < lo || *v > hi) throw bad();
    return int(*v);
  };
  // Kinds without a number insist on an empty value, so "1:transport=5" is refused rather than
  // having its number ignored.
  if (kind == "transport" && value.empty()) f.kind = QbSim::Fault::Kind::Transport;
  else if (kind == "malformed" && value.empty()) f.kind = QbSim::Fault::Kind::Malformed;
  else if (kind == "truncated" && value.empty()) f.kind = QbSim::Fault::Kind::Truncated;
  else if (kind == "foreign" && value.empty()) f.kind = QbSim::Fault::Kind::ForeignRecord;
  else if (kind == "duplicate" && value.empty()) f.kind = QbSim::Fault::Kind::DuplicateRecord;
  else if (kind == "status") { f.kind = QbSim::Fault::Kind::Status; f.statusCode = number(0, 99999); }
  else if (kind == "delay") { f.kind = QbSim::Fault::Kind::Delay; f.delayMs = number(0, 3600000); }
  else throw bad();
  return f;
}

// The first bad spec throws, so callers get the complete list or nothing and no partial plan can
// be set.
std::vector<QbSim::Fault> ParseFaults(const std::vector<std::string>& specs) {
  std::vector<QbSim::Fault> out;
  for (auto& s : specs) out.push_back(ParseFault(s));
  return out;
}

// The clock of the change a command makes, when --at gives it.
void SetClock(const Args& a) {
  if (!a.Has("--at")) return;
  auto d = platform::OleDate::ParseIso(a.Get("--at"));
  // The length check turns away shortened dates such as "2024-05", even if the parser would take
  // them.
  if (!d || a.Get("--at").size() < 10) throw Usage{"--at takes yyyy-mm-ddThh:mm:ss"};
  platform::Clock::SetDate(*d);
}

// Runs all requests from standard input in one session, because iterator IDs are valid only in the
// session that gave them. A failed request is counted and the run goes on with the next.
int Request(const Args& a) {
  NeedFile(a, 1);
  // Checked before anything reaches the file.
  auto faults = ParseFaults(a.GetAll("--fault"));
  SetClock(a);
  auto rp = platform::ClassFactory::Instance().CreateAs<platform::qbxmlrp::RequestProcessor>(
      "QBXMLRP2.RequestProcessor");
  rp->OpenConnection("", "qbsim");
  std::string ticket = rp->BeginSession(a.positional[0], platform::qbxmlrp::FileOpenMode::DontCare);
  // The plan holds for this run only: set once the file opened, cleared at the end.
  struct PlanScope {
    std::string path;
    bool set = false;
    ~PlanScope() {
      if (!set) return;
      try {
        QbSim::ClearFaultPlan(path);
      } catch (...) {
        // Nothing may escape a destructor; a plan left set is cleared by "qbsim fault FILE".
      }
    }
  } plan{a.positional[0]};
  // Without --fault the scope stays inactive, so a plan stored earlier by "qbsim fault" applies to
  // this run and is not cleared by it.
  if (!faults.empty()) {
    QbSim::SetFaultPlan(a.positional[0], faults);
    plan.set = true;
  }
  std::string line, request;
  bool any = false;
  int failures = 0;
  auto run = [&] {
    // A blank request gets no answer and no "." line, and does not count as a request. This also
    // makes the last call harmless when the input already ended with ".".
    if (platform::Trim(request).empty()) return;
    try {
      std::cout << rp->ProcessRequest(ticket, request);
    } catch (const platform::ComponentError& e) {
      ++failures;
      std::cerr << "qbsim: request failed: " << e.Description << "\n";
    }
    // Written after a failure too, so a failed request shows as an empty answer and the Nth "."
    // still belongs to the Nth request. The flush lets a program on a pipe read this answer before
    // it sends the next request.
    std::cout << ".\n" << std::flush;
    request.clear();
    any = true;
  };
  while (std::getline(std::cin, line)) {
    // Input with Windows line ends would otherwise hold ".\r", which does not match the closing
    // line.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line == ".") run();
    else request += line + "\n";
  }
  // The last request may end with the input instead of a "." line.
  run();
  rp->EndSession(ticket);
  rp->CloseConnection();
  if (!any) std::cerr << "qbsim: no request on standard input\n";
  // One failed request among several is enough for exit status 1, and so is input without any
  // request.
  return failures || !any ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Has to come before any command, since Request creates its processor by class name through this
  // factory.
  QbSim::RegisterClasses(platform::ClassFactory::Instance());
  if (argc < 2) {
    std::cerr << kUsage;
    return 2;
  }
  std::string cmd = argv[1];
  try {
    if (cmd == "create") {
      Args a = Parse(argc, argv, {"--country", "--versions", "--product"}, {"--online"});
      NeedFile(a, 1);
      auto host = HostFrom(a);
      CreateAtomically(a.positional[0], [&](const std::string& p) { QbSim::CreateCompany(p, host); });
      return 0;
    }
    if (cmd == "generate") {
      Args a = Parse(argc, argv, {"--scale", "--seed", "--lines", "--country", "--versions", "--product"},
                     {"--sample", "--online", "--at-limits"});
      NeedFile(a, 1);
      if (!a.Has("--scale")) throw Usage{"generate needs --scale N"};
      QbSim::GenerateOptions o;
      auto scale = platform::ParseInt(a.Get("--scale"));
      // The upper bound also keeps the conversion to int below from overflowing.
      if (!scale || *scale < 1 || *scale > 10000000) throw Usage{"--scale takes a whole number of at least 1"};
      o.scale = int(*scale);
      if (a.Has("--seed")) {
        auto seed = platform::ParseInt(a.Get("--seed"));
        // The limit is the largest value 32 unsigned bits hold, so the conversion below loses
        // nothing.
        if (!seed || *seed < 0 || *seed > 0xFFFFFFFFLL) throw Usage{"--seed takes a whole number"};
        o.seed = std::uint32_t(*seed);
      }
      if (a.Has("--lines")) {
        // Without it the documents get the line counts of real books.
        auto lines = platform::ParseInt(a.Get("--lines"));
        if (!lines || *lines < 1 || *lines > 100000) throw Usage{"--lines takes a whole number from 1 to 100000"};
        o.linesPerTxn = int(*lines);
      }
      o.sample = a.Has("--sample");
      o.namesAtLimits = a.Has("--at-limits");
      auto host = HostFrom(a);
      // A generated company shows every table: an edition with every feature
      // unless another is asked for.
      if (!a.Has("--product")) host.productName = QbSim::kFullFeaturedProduct;
      int n = 0;
      CreateAtomically(a.positional[0], [&](const std::string& p) { n = QbSim::Generate(p, host, o); });
      std::cerr << "qbsim: " << n << " records written to " << a.positional[0] << "\n";
      return 0;
    }
    if (cmd == "import") {
      Args a = Parse(argc, argv, {}, {});
      NeedFile(a, 2);
      // Read in full before the import starts, so an unreadable fixture fails before the company
      // file is touched.
      std::string text = ReadFile(a.positional[1]);
      int n = QbSim::ImportResponse(a.positional[0], text);
      std::cerr << "qbsim: " << n << " records imported\n";
      return 0;
    }
    if (cmd == "request") return Request(Parse(argc, argv, {"--at", "--fault"}, {}));
    if (cmd == "fault") {
      Args a = Parse(argc, argv, {}, {});
      if (a.positional.empty()) throw Usage{"fault needs FILE"};
      std::vector<std::string> specs(a.positional.begin() + 1, a.positional.end());
      // All specs are parsed before the file is looked at; a bad one leaves the plan already
      // stored as it was.
      auto faults = ParseFaults(specs);
      QbSim::GetHost(a.positional[0]);  // a clear error for a file that is no company file
      QbSim::SetFaultPlan(a.positional[0], faults);
      return 0;
    }
    if (cmd == "requests") {
      Args a = Parse(argc, argv, {}, {});
      NeedFile(a, 1);
      auto names = QbSim::PlannedRequests(a.positional[0]);
      // Numbered from 1 like the N of a fault, so the request listed as 3 is the one that
      // "3:transport" would hit.
      for (std::size_t i = 0; i < names.size(); ++i) std::cout << i + 1 << '\t' << names[i] << '\n';
      return 0;
    }
    if (cmd == "dump") {
      Args a = Parse(argc, argv, {"--type"}, {});
      NeedFile(a, 1);
      std::cout << QbSim::Dump(a.positional[0], a.Get("--type")) << std::flush;
      return 0;
    }
    if (cmd == "convert") {
      Args a = Parse(argc, argv, {"--at"}, {});
      NeedFile(a, 3);
      // Set before the change, so the record's modification time is the one given by --at.
      SetClock(a);
      std::cout << QbSim::ChangeType(a.positional[0], a.positional[1], a.positional[2]) << "\n" << std::flush;
      return 0;
    }
    if (cmd == "--help" || cmd == "-h" || cmd == "help") {
      std::cout << kUsage;
      return 0;
    }
    std::cerr << "qbsim: unknown command " << cmd << "\n" << kUsage;
    return 2;
  } catch (const Usage& u) {
    std::cerr << "qbsim: " << u.message << "\n" << kUsage;
    return 2;
  } catch (const platform::ComponentError& e) {
    std::cerr << "qbsim: " << e.Description << "\n";
    return 1;
  } catch (const std::exception& e) {
    std::cerr << "qbsim: " << e.what() << "\n";
    return 1;
  }
}
