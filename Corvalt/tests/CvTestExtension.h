#pragma once
// The engine's test extension ("CvTest.Extension"), steered by its task's
// Parameters: <Parameters><Progress>n</Progress><Result>r</Result>
// <Status>text</Status><Log>text</Log></Parameters>. It reports n status
// events (stopping at a cancel), writes Log to the task log, and returns r
// with Status. What it saw is kept for the test.
#include <cstdint>
#include <string>
#include <vector>

namespace Corvalt {
class ExtensionRegistry;
}

namespace Corvalt::testing {

inline constexpr const char* kTestExtension = "CvTest.Extension";

struct ExtensionSeen {
  int runs = 0;
  std::string taskName, config, connectionString;
  bool canceled = false;
  bool hadDatabase = false;
  int reports = 0;
};
// What the last run saw (reset by the test).
ExtensionSeen& Seen();
// A run whose Parameters hold <Hold/> waits until the test lets it go.
void ReleaseHeld();

void RegisterTestExtension(ExtensionRegistry& registry);

}  // namespace Corvalt::testing
