#include "Pavimo60/session/RegisterClasses.h"

#include "Pavimo60/payments/RegisterPayments.h"
#include "Pavimo60/company/RegisterCompany.h"
#include "Pavimo60/dbwriter/RegisterDbWriter.h"
#include "Pavimo60/enums/LibraryStartup.h"
#include "Pavimo60/reports/RegisterReports.h"
#include "Pavimo60/names/RegisterNames.h"
#include "Pavimo60/pricelevels/RegisterPriceLevels.h"
#include "Pavimo60/session/RegisterSession.h"

namespace Pavimo60 {

void RegisterClasses(platform::ClassFactory& factory) {
  using Registrar = void (*)(platform::ClassFactory&);
  // One per folder that has creatable classes of its own, in the order of the
  // folders; the Company registers every collection it makes.
  static constexpr Registrar kFolders[] = {
      &RegisterSessionFolderClasses, &RegisterEnumClasses, &RegisterCompanyClasses, &RegisterDbWriterClasses,
      &RegisterReportClasses,        &RegisterNameClasses, &RegisterPriceLevelClasses, &RegisterPaymentClasses,
  };
  for (Registrar r : kFolders) r(factory);
}

}  // namespace Pavimo60
