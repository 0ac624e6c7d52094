// The invoice tables through the program, as a script runs it: loaded by
// date through the invoice collection, and a query QuickBooks refuses fails
// the table and the run instead of passing for an empty table.
#include <gtest/gtest.h>

#include <algorithm>

#include "dunmere_rt/cmdline/tests/RunProgram.h"
#include "dunmere_rt/operations/tests/OperationsFixture.h"

namespace dunmere_rt::testing {
namespace {

class InvoiceTablesTest : public ProgramRunTest {};

TEST_F(InvoiceTablesTest, GetByDateLoadsThroughInvoicesAndARefusedQueryFailsTheRun) {
  ASSERT_EQ(RunProgram({"/CREATEDATABASE", db_}).status, 0);
  const std::string span = "1999-01-01,2100-12-31," + db_ + ",OVERWRITE,Invoice";
  // Counted, not failed: the plan's fault lies beyond the run.
  QbSim::Fault count;
  count.atRequest = 100000;
  QbSim::SetFaultPlan(company_, {count});
  ProcResult r = RunProgram({"/GETBYDATE", span});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Invoice\tPopulated\n");
  const long invoices = Count("invoice"), lines = Count("invoicelinedetail");
  EXPECT_GT(invoices, 0);
  EXPECT_GT(lines, 0);

  auto requests = QbSim::PlannedRequests(company_);
  auto query = std::find(requests.begin(), requests.end(), "InvoiceQueryRq");
  ASSERT_NE(query, requests.end());
  QbSim::Fault refuse;
  refuse.atRequest = int(query - requests.begin()) + 1;
  refuse.kind = QbSim::Fault::Kind::Status;
  refuse.statusCode = 3260;
  QbSim::SetFaultPlan(company_, {refuse});
  r = RunProgram({"/GETBYDATE", span});
  EXPECT_NE(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("Invoice\tERROR"), std::string::npos) << r.out;
  // The table keeps what the first load wrote.
  EXPECT_EQ(Count("invoice"), invoices);
  EXPECT_EQ(Count("invoicelinedetail"), lines);
}

}  // namespace
}  // namespace dunmere_rt::testing
