#pragma once
// What the tests of the scheduler, the worker, the poller, the runner and
// the host share: a generated company in the simulated QuickBooks, a sync
// database of the Access kind, a configuration written to the engine's file,
// and readers of the engine log and the status file.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Corvalt/CvConfig.h"
#include "Corvalt/CvDatabase.h"
#include "Corvalt/CvExtension.h"
#include "Corvalt/CvTask.h"
#include "Corvalt/CvTaskStatus.h"
#include "platform/runtime/OleDate.h"

namespace Corvalt::testing {

class RunFixture : public ::testing::Test {
 protected:
  void SetUp() override;

  // A company generated at the given scale (once per test).
  const std::string& Company(int scale = 12);
  // A new, empty sync database (the templates built once per process).
  std::string SyncDatabase(const std::string& name = "sync.mdb");
  // The configuration the next load reads; `change` fills it.
  std::shared_ptr<CvConfig> Config() { return config_; }
  std::shared_ptr<CvTask> AddTask(const std::string& name, std::int32_t operation,
                                  const std::string& database = {});
  // An Access database entry named `name` for the file.
  void AddDatabase(const std::string& name, const std::string& path);
  std::shared_ptr<CvExtension> AddExtension(const std::string& name, const std::string& runProgId,
                                            std::int32_t logUsage = 0);
  void Save();

  // The status of a task as the file has it (none when absent).
  std::shared_ptr<CvTaskStatus> Status(const std::string& task);
  // The engine log's lines without their time stamps: "code\tsource\ttext".
  std::vector<std::string> LogLines();
  bool Logged(const std::string& source, const std::string& text, std::int32_t code = 0);
  long Rows(const std::string& database, const std::string& sql);

  std::string company_;
  std::shared_ptr<CvConfig> config_;
};

}  // namespace Corvalt::testing
