// Commits 500 new vendors, then 5,000 more, in one session against a fresh
// simulated company file, and prints both times and their ratio (goal: at
// most 15 for ten times the vendors; every accepted vendor is re-keyed where
// it stands, so the answers cost the same however many members there are).
//
//   bench_names [small] [large]
#include <chrono>
#include <cstdio>
#include <string>

#include "bench/BenchCompany.h"
#include "Pavimo60/company/Company.h"
#include "Pavimo60/names/Vendor.h"
#include "Pavimo60/session/QBConnection.h"
#include "Pavimo60/session/SessionState.h"
#include "qbsim/QbSim.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Text.h"

namespace {

double CommitNew(Pavimo60::Vendors& vendors, int count, const std::string& prefix) {
  vendors.Clear();
  for (int i = 0; i < count; ++i) vendors.Add(prefix + platform::IntToText(i));
  auto start = std::chrono::steady_clock::now();
  std::int32_t errors = vendors.Commit();
  double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (errors != 0) std::printf("%d errors\n", errors);
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  int small = argc > 1 ? int(platform::ParseInt(argv[1]).value_or(500)) : 500;
  int large = argc > 2 ? int(platform::ParseInt(argv[2]).value_or(5000)) : 5000;
  bench::BenchCompany bc("bench_names");
  const std::string& company = bc.company;
  {
    auto qb = Pavimo60::QBConnection::Create();
    qb->Connect("", "bench", Pavimo60::qbEnumFileOpenMode::DontCare, company);
    auto vendors = Pavimo60::SessionState::Current().Company->Vendors();
    double a = CommitNew(*vendors, small, "Small ");
    double b = CommitNew(*vendors, large, "Large ");
    std::printf("commit of %d new vendors: %.3f s (%.0f vendors/s)\n", small, a, small / a);
    std::printf("commit of %d new vendors: %.3f s (%.0f vendors/s)\n", large, b, large / b);
    std::printf("ratio: %.2f for %.0f times the vendors (goal: at most 15)\n", b / a, double(large) / small);
    qb->CloseConnection();
  }
  return 0;
}
