/*
 * Creates a company file named "Generated Company", passing on only the sample option, and returns
 * 0.
 */
#include "platform/qbxmlrp/sim/CompanyFile.h"
#include "platform/qbxmlrp/sim/QbSim.h"

namespace QbSim {

int Generate(const std::string& path, const HostInfo& host, const GenerateOptions& options) {
  CreateCompanyFile(path, host, "Generated Company", options.sample);
  return 0;
}

}  // namespace QbSim
