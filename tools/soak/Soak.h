#pragma once
// The random-change soak: a generated company that looks like real books is
// loaded into a sync database by the real program, then, cycle after cycle,
// another user changes the company at random (adds, modifications and
// deletions across lists and transactions, lines added and removed, records
// made inactive, parents renamed, jobs moved to other customers, payments
// moved to other invoices, items and terms given another type, names with
// quotes and accents and as long as QuickBooks takes them, jobs nested to
// full names of 209 characters, memos of 4,095, amounts from a cent to
// millions) and the program refreshes; after each
// refresh every table is compared with the company file itself (the row
// oracle: every row, and the values each row must hold).
//
// Seeded, so a finding can be run again: the same seed, scale and cycles
// make the same changes in the same order.
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace soak {

struct Options {
  std::string program;  // the built DunmereRT
  std::string work;     // a folder of the soak's own: the company, the database, the program's files
  // An ODBC connection string to a MariaDB server without a database (the
  // soak makes one of its own and drops it); empty for the Access kind.
  std::string server;
  int scale = 300;
  int cycles = 30;
  int changesPerCycle = 10;
  std::uint32_t seed = 1;
  // Every Nth refresh (0: none) meets a fault at a random request of its own
  // (a transport fault, half an answer, an answer that does not read, a
  // status): it must fail or leave every table right, and the clean refresh
  // of the next cycle must bring every table level.
  int faultEvery = 0;
  // Every Nth refresh (0: none; a server only) loses its database
  // connections at a random moment, the server dropping them as a restart
  // or a network fault would: it must fail or leave every table right, and
  // the next clean refresh must bring every table level.
  int dropEvery = 0;
  // The qbXML versions the company's QuickBooks takes (empty: the edition's
  // own, up to 13.0): an older QuickBooks. The other user's changes are sent
  // in the newest of them.
  std::vector<std::string> versions;
  std::string country = "US";  // the edition: US, CA, UK or AU
  // Tables the comparison leaves out (lower case): those of types the older
  // version cannot give, which the generated company still holds.
  std::set<std::string> skip;
  // Go on after a cycle that differs (each refresh should still converge);
  // by default the soak stops at the first.
  bool keepGoing = false;
  // Progress and findings, one line at a time.
  std::function<void(const std::string&)> say;
};

struct Result {
  int cycles = 0;          // cycles run
  int changes = 0;         // changes QuickBooks took
  int refused = 0;         // changes QuickBooks refused (a name in use, a record still used)
  int faulted = 0;         // refreshes that met a fault and failed, as they should
  int dropped = 0;         // refreshes whose database connections the server dropped, and that failed
  std::vector<std::string> findings;  // each with its cycle; empty when every cycle held
  bool Held() const { return findings.empty(); }
};

Result Run(const Options& options);

}  // namespace soak
