#include "Pavimo60/session/RegisterClasses.h"

#include "Pavimo60/accounts/RegisterAccounts.h"
#include "Pavimo60/adjustments_builds_time_and_charges/RegisterAdjustments.h"
#include "Pavimo60/checks/RegisterChecks.h"
#include "Pavimo60/payments/RegisterPayments.h"
#include "Pavimo60/company/RegisterCompany.h"
#include "Pavimo60/deposits_and_journal_entries/RegisterDeposits.h"
#include "Pavimo60/dbwriter/RegisterDbWriter.h"
#include "Pavimo60/enums/LibraryStartup.h"
#include "Pavimo60/items/RegisterItems.h"
#include "Pavimo60/namelists/RegisterNameLists.h"
#include "Pavimo60/reports/RegisterReports.h"
#include "Pavimo60/sales/RegisterSales.h"
#include "Pavimo60/orders/RegisterOrders.h"
#include "Pavimo60/purchases/RegisterPurchases.h"
#include "Pavimo60/names/RegisterNames.h"
#include "Pavimo60/pricelevels/RegisterPriceLevels.h"
#include "Pavimo60/purchases/RegisterPurchases.h"
#include "Pavimo60/session/RegisterSession.h"

namespace Pavimo60 {

void RegisterClasses(platform::ClassFactory& factory) {
  using Registrar = void (*)(platform::ClassFactory&);
  // One per folder that has creatable classes, in the order of the folders.
  static constexpr Registrar kFolders[] = {
      &RegisterSessionFolderClasses, &RegisterEnumClasses,     &RegisterCompanyClasses,
      &RegisterNameListClasses,      &RegisterDbWriterClasses, &RegisterAccountClasses,
      &RegisterReportClasses,
      &RegisterNameClasses,          &RegisterItemClasses,
      &RegisterSalesClasses,        &RegisterOrderClasses,
      &RegisterPriceLevelClasses,
      &RegisterPurchaseClasses,
      &RegisterCheckClasses,
      &RegisterPaymentClasses,
      &RegisterDepositClasses,
      &RegisterAdjustmentClasses,
  };
  for (Registrar r : kFolders) r(factory);
}

}  // namespace Pavimo60
