/*
 * Passes the class factory to Company, which registers its collections on it.
 */
#include "Pavimo60/company/RegisterCompany.h"

#include "Pavimo60/company/Company.h"

namespace Pavimo60 {

void RegisterCompanyClasses(platform::ClassFactory& factory) { Company::RegisterCollections(factory); }

}  // namespace Pavimo60
