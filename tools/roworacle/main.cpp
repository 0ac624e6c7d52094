// roworacle COMPANY DATABASE [--skip t1,t2] [--empty t1,t2] [--present] [--values] [--names]
// Compares the rows of a sync database with what the company file says it
// must hold (see RowOracle.h); prints one line per differing table (with
// --values also one per differing value; with --names one per table and
// column whose names of a list record (references, full names, levels) are
// not the company file's) and exits 1 when any differs, 2 on bad use.
// DATABASE is a file path (the embedded
// kind) or a connection string.
#include <iostream>

#include "platform/ado/Ado.h"
#include "qbsim/QbSim.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Text.h"
#include "tools/roworacle/RowOracle.h"

namespace {

const char* const kUsage =
    "usage: roworacle COMPANY DATABASE [--skip t1,t2] [--empty t1,t2] [--present]\n"
    "                 [--values] [--names]\n"
    "Compares the rows of a sync database (a file path, or a connection string)\n"
    "with what the company file says it must hold: one line per differing table;\n"
    "--values also one per differing value, --names one per table and column whose\n"
    "list-record names are not the company file's. --skip leaves tables out,\n"
    "--empty expects them empty, --present compares only the tables the database\n"
    "holds. Exit status 0 when nothing differs, 1 when something does, 2 on bad\n"
    "use.\n";

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> positional;
  roworacle::Options o;
  bool values = false;
  bool names = false;
  auto list = [](const std::string& s) {
    std::set<std::string> out;
    for (auto& t : platform::Split(s, ",")) out.insert(platform::ToLower(std::string(platform::Trim(t))));
    return out;
  };
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if ((a == "--skip" || a == "--empty") && i + 1 < argc) {
      (a == "--skip" ? o.skip : o.empty) = list(argv[++i]);
    } else if (a == "--present") {
      o.onlyTablesPresent = true;
    } else if (a == "--values") {
      values = true;
    } else if (a == "--names") {
      names = true;
    } else if (a == "--help" || a == "-h") {
      std::cout << kUsage;
      return 0;
    } else if (a.rfind("--", 0) == 0) {
      std::cerr << "roworacle: unknown option " << a << "\n";
      return 2;
    } else {
      positional.push_back(a);
    }
  }
  if (positional.size() != 2) {
    std::cerr << kUsage;
    return 2;
  }
  try {
    const std::string dump = QbSim::Dump(positional[0]);
    auto expected = roworacle::FromDump(dump);
    o.edition = roworacle::EditionOf(positional[0]);
    auto db = platform::ado::Connection::Create();
    const std::string& target = positional[1];
    const bool file = target.find('=') == std::string::npos;
    db->Open(file ? "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + platform::ado::QuoteConnectionValue(target)
                  : target);
    auto diffs = roworacle::Compare(expected, *db, o);
    if (values)
      for (auto& d : roworacle::CompareValues(roworacle::ValuesFromDump(dump), *db, o)) diffs.push_back(d);
    if (names)
      for (auto& d : roworacle::CompareNames(roworacle::NamesFromDump(dump), *db, o)) diffs.push_back(d);
    for (const auto& d : diffs) std::cout << d << "\n";
    return diffs.empty() ? 0 : 1;
  } catch (const std::exception& e) {
    std::cerr << "roworacle: " << e.what() << "\n";
    return 2;
  }
}
