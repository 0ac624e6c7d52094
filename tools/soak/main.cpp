// soak [--long] [--scale N] [--cycles N] [--changes N] [--seed S] [--server CONNECTION | --mariadb]
//      [--program PATH] [--work DIR] [--keep-going] [--faults N] [--drops N]
//      [--country CA|UK|AU] [--versions 1.0,...,3.0] [--skip table,...]
// The random-change soak (see Soak.h) through the built program. Without
// --long a short one (3 cycles at scale 20); --long is the full one, 30
// cycles of 10 changes at scale 300. --mariadb takes the server from
// KELVARO_TEST_MYSQL. --faults N gives every Nth refresh a fault at a random
// request (it must fail or leave every table right); --drops N has the server
// drop every Nth refresh's database connections at a random moment (likewise). Prints its progress and findings; exits 1 when a cycle
// left the database different from the company file, 2 on bad use.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <iostream>

#include "platform/runtime/ClassFactory.h"
#include "platform/runtime/Text.h"
#include "qbsim/QbSim.h"
#include "tools/soak/Soak.h"

int main(int argc, char** argv) {
  platform::RegisterClasses(platform::ClassFactory::Instance());
  QbSim::RegisterClasses(platform::ClassFactory::Instance());
  soak::Options o;
  o.scale = 20;
  o.cycles = 3;
  const std::filesystem::path self = std::filesystem::absolute(argv[0]).parent_path();
  o.program = (self / "DunmereRT").string();
  o.work = (std::filesystem::temp_directory_path() / ("soak-" + platform::IntToText(getpid()))).string();
  auto number = [&](int& i) {
    auto v = i + 1 < argc ? platform::ParseInt(argv[++i]) : std::nullopt;
    if (!v || *v < 0) {
      std::cerr << "soak: " << argv[i] << " needs a number\n";
      std::exit(2);
    }
    return *v;
  };
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--long") {
      o.scale = 300;
      o.cycles = 30;
    } else if (a == "--scale") o.scale = int(number(i));
    else if (a == "--cycles") o.cycles = int(number(i));
    else if (a == "--changes") o.changesPerCycle = int(number(i));
    else if (a == "--seed") o.seed = std::uint32_t(number(i));
    else if (a == "--keep-going") o.keepGoing = true;
    else if (a == "--faults") o.faultEvery = int(number(i));
    else if (a == "--drops") o.dropEvery = int(number(i));
    else if (a == "--country" && i + 1 < argc) {
      o.country = platform::ToUpper(argv[++i]);
      if (o.country != "US" && o.country != "CA" && o.country != "UK" && o.country != "AU") {
        std::cerr << "soak: --country takes US, CA, UK or AU, not " << argv[i] << "\n";
        return 2;
      }
    }
    else if ((a == "--versions" || a == "--skip") && i + 1 < argc) {
      auto parts = platform::Split(argv[++i], ",");
      if (std::find(parts.begin(), parts.end(), std::string()) != parts.end()) {
        std::cerr << "soak: " << a << " takes names separated by commas, not \"" << argv[i] << "\"\n";
        return 2;
      }
      if (a == "--versions") o.versions = parts;
      else o.skip.insert(parts.begin(), parts.end());
    }
    else if (a == "--mariadb") {
      const char* s = std::getenv("KELVARO_TEST_MYSQL");
      if (!s || !*s) {
        std::cerr << "soak: --mariadb needs KELVARO_TEST_MYSQL (source scripts/mariadb-test-server)\n";
        return 2;
      }
      o.server = s;
    } else if ((a == "--server" || a == "--program" || a == "--work") && i + 1 < argc) {
      (a == "--server" ? o.server : a == "--program" ? o.program : o.work) = argv[++i];
    } else {
      const bool help = a == "--help" || a == "-h";
      (help ? std::cout : std::cerr)
          << "usage: soak [--long] [--scale N] [--cycles N] [--changes N] [--seed S]\n"
             "            [--server CONNECTION | --mariadb] [--program PATH] [--work DIR]\n"
             "            [--keep-going] [--faults N] [--drops N] [--country CA|UK|AU]\n"
             "            [--versions 1.0,...,3.0] [--skip table,...]\n";
      return help ? 0 : 2;
    }
  }
  o.say = [](const std::string& s) { std::cout << s << std::endl; };
  try {
    soak::Result r = soak::Run(o);
    std::cout << r.cycles << " cycles, " << r.changes << " changes (" << r.refused << " refused), " << r.faulted << " refreshes failed on their fault, " << r.dropped
              << " on their dropped connections, "
              << (r.Held() ? "no difference" : platform::IntToText(int(r.findings.size())) + " findings") << "\n";
    return r.Held() ? 0 : 1;
  } catch (const std::exception& e) {
    std::cerr << "soak: " << e.what() << "\n";
    return 2;
  }
}
