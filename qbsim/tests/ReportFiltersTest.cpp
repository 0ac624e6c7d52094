// The filters and options of a report request narrow its rows as qbXML
// does: account, class, item, name and transaction type, posting status and
// detail level, each against the same report without it.
#include <gtest/gtest.h>

#include <set>

#include "qbsim/tests/SimTestSupport.h"
#include "platform/runtime/Clock.h"

namespace QbSimTest {
namespace {

namespace xml = platform::xml;

struct Rows {
  std::vector<pugi::xml_node> data;
  std::set<std::string> types;  // column 2 of the data rows (the transaction type)
  std::size_t all = 0;
};

class ReportFilters : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Clock::Set(std::chrono::system_clock::from_time_t(1700000000));
    path_ = (platform::testing::TestDir() / "filters.qbw").string();
    QbSim::GenerateOptions o;
    o.scale = 40;
    QbSim::Generate(path_, {}, o);
    client_ = std::make_unique<Client>(path_);
  }
  // The rows of a transaction list (or another detail report) with extra elements.
  Rows Run(const std::string& extra, const std::string& report = "TxnListByDate") {
    responses_.push_back(std::make_unique<Response>(
        client_->Send("<GeneralDetailReportQueryRq><GeneralDetailReportType>" + report + "</GeneralDetailReportType>" +
                      extra + "</GeneralDetailReportQueryRq>")));
    Response& r = *responses_.back();
    EXPECT_EQ(r.Status(), 0) << extra;
    Rows out;
    auto data = xml::Child(xml::Child(r.Rs(), "ReportRet"), "ReportData");
    for (auto row : xml::ChildElements(data)) {
      ++out.all;
      if (std::string_view(row.name()) != "DataRow") continue;
      out.data.push_back(row);
      for (auto c : xml::Children(row, "ColData"))
        if (std::string_view(c.attribute("colID").value()) == "2") out.types.insert(c.attribute("value").value());
    }
    return out;
  }
  std::string path_;
  std::unique_ptr<Client> client_;
  std::vector<std::unique_ptr<Response>> responses_;
};

TEST_F(ReportFilters, EachFilterAndOptionNarrowsTheRows) {
  const Rows all = Run("");
  ASSERT_GT(all.data.size(), 50u);
  struct Case {
    const char* what;
    std::string extra;
    std::set<std::string> onlyTypes;  // empty: any
  } cases[] = {
      {"account", "<ReportAccountFilter><FullName>Checking</FullName></ReportAccountFilter>", {}},
      {"account type", "<ReportAccountFilter><AccountTypeFilter>AccountsPayable</AccountTypeFilter></ReportAccountFilter>",
       {"Bill", "BillPaymentCheck", "BillPaymentCreditCard", "ItemReceipt", "VendorCredit"}},
      {"class", "<ReportClassFilter><FullName>Office</FullName></ReportClassFilter>", {"Invoice"}},
      {"item", "<ReportItemFilter><FullName>Consulting</FullName></ReportItemFilter>", {}},
      {"name", "<ReportEntityFilter><EntityTypeFilter>Vendor</EntityTypeFilter></ReportEntityFilter>", {}},
      {"type", "<ReportTxnTypeFilter><TxnTypeFilter>Check</TxnTypeFilter><TxnTypeFilter>Deposit</TxnTypeFilter></ReportTxnTypeFilter>",
       {"Check", "Deposit"}},
      {"non-posting", "<ReportPostingStatusFilter>NonPosting</ReportPostingStatusFilter>",
       {"Estimate", "PurchaseOrder", "SalesOrder", "VehicleMileage", "Invoice"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Rows r = Run(c.extra);
    EXPECT_GT(r.data.size(), 0u);
    EXPECT_LT(r.data.size(), all.data.size());
    if (!c.onlyTypes.empty()) {
      for (const auto& t : r.types) EXPECT_TRUE(c.onlyTypes.count(t)) << t;
    }
  }
  // Posting and non-posting split the list.
  EXPECT_EQ(Run("<ReportPostingStatusFilter>Posting</ReportPostingStatusFilter>").data.size() +
                Run("<ReportPostingStatusFilter>NonPosting</ReportPostingStatusFilter>").data.size(),
            all.data.size());
  // The journal: each transaction's own line, its split lines, or both.
  const Rows journal = Run("", "Journal");
  const Rows summary = Run("<ReportDetailLevelFilter>SummaryOnly</ReportDetailLevelFilter>", "Journal");
  const Rows split = Run("<ReportDetailLevelFilter>AllExceptSummary</ReportDetailLevelFilter>", "Journal");
  EXPECT_LT(summary.data.size(), journal.data.size());
  EXPECT_EQ(summary.data.size() + split.data.size(), journal.data.size());
  // A transaction list by its split lines.
  EXPECT_GT(Run("<ReportDetailLevelFilter>AllExceptSummary</ReportDetailLevelFilter>").data.size(), all.data.size());
}

}  // namespace
}  // namespace QbSimTest
