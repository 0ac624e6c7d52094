#pragma once
// What the benchmarks against the simulated QuickBooks share: a folder of
// their own under the temporary folder (KELVARO_ROOT pointing at it), every
// library's classes registered, a fixed clock, and a new company file in it.
// The folder goes when the object does.
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/BenchStart.h"
#include "qbsim/QbSim.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Text.h"

namespace bench {

struct BenchCompany {
  std::filesystem::path dir;
  std::string company;

  explicit BenchCompany(const std::string& name)
      : dir(std::filesystem::temp_directory_path() / (name + "_" + platform::IntToText(long(::getpid())))) {
    StartLibraries(dir);
    platform::Clock::Set(std::chrono::system_clock::from_time_t(1700000000));
    company = (dir / "company.qbw").string();
    QbSim::HostInfo host;
    host.supportedVersions = {"2.0", "6.0", "13.0"};
    QbSim::CreateCompany(company, host, "Bench Co");
  }
  ~BenchCompany() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  BenchCompany(const BenchCompany&) = delete;
  BenchCompany& operator=(const BenchCompany&) = delete;
};

}  // namespace bench
