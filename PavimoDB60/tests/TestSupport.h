#pragma once
// Shared helpers of the database library's tests: companies of the simulated
// QuickBooks, a fixed clock, and the error of a call.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "qbsim/QbSim.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/ComponentError.h"
#include "platform/testing/TestEnv.h"

namespace PavimoDB60::testing {

// A new company file of the simulated QuickBooks in the test's folder.
inline std::string MakeCompany(const std::string& name, const std::string& country = "US",
                               std::vector<std::string> versions = {}, bool online = false) {
  QbSim::HostInfo h;
  h.country = country;
  h.supportedVersions = std::move(versions);
  h.online = online;
  auto path = (platform::testing::TestDir() / name).string();
  QbSim::CreateCompany(path, h, "Kelvaro Test Co");
  return path;
}

// Opening a named company file waits on the Clock; a fixed one passes it at once.
class FixedClockTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::Clock::Set(std::chrono::system_clock::from_time_t(1700000000)); }
};

// The error a call raises; Number 0 when it raises none.
inline platform::ComponentError ErrorOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const platform::ComponentError& e) {
    return e;
  }
  return platform::ComponentError(0, "", "");
}

}  // namespace PavimoDB60::testing
