// The totals of a loaded taxable sales document, one case per type: the tax
// is as read until a line changes, then it follows the lines (the loaded
// code is taxable), and a code that is not taxable takes it to 0. Where the
// type computes its total it follows too; the credit memo's stays what
// QuickBooks last reported.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "Pavimo60/company/Company.h"
#include "Pavimo60/namelists/tests/ListTestSupport.h"
#include "Pavimo60/sales/tests/SalesTestSupport.h"
#include "Pavimo60/orders/Estimate.h"
#include "Pavimo60/orders/SalesOrder.h"
#include "Pavimo60/sales/CreditMemo.h"
#include "Pavimo60/session/SessionState.h"

namespace Pavimo60 {
namespace {

using platform::Currency;
using platform::Variant;

struct TotalsCase {
  const char* type;        // the Ret element's stem, "Estimate"
  const char* total;       // the field of the document's total
  // The document of the company's collection read by GetAll, and how many it read.
  std::shared_ptr<SalesDocument> (*loaded)(Company& c, std::int32_t& read);
  Currency totalAfterLine, totalAfterCode;
};

template <class Collection, class Doc>
std::shared_ptr<SalesDocument> First(const std::shared_ptr<Collection>& documents, std::int32_t& read) {
  read = documents->GetAll();
  return std::static_pointer_cast<Doc>(documents->Member(Variant("D1")));
}

const TotalsCase kCases[] = {
    {"Estimate", "Total", [](Company& c, std::int32_t& n) { return First<Estimates, Estimate>(c.Estimates(), n); },
     Currency::FromInt(220), Currency::FromInt(200)},
    {"SalesOrder", "TotalAmount",
     [](Company& c, std::int32_t& n) { return First<SalesOrders, SalesOrder>(c.SalesOrders(), n); },
     Currency::FromInt(220), Currency::FromInt(200)},
    {"CreditMemo", "Total",
     [](Company& c, std::int32_t& n) { return First<CreditMemos, CreditMemo>(c.CreditMemos(), n); },
     Currency::FromInt(110), Currency::FromInt(110)},
};

class SalesDocumentTotalsTest : public testing::SessionTest, public ::testing::WithParamInterface<TotalsCase> {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    testing::ImportTaxableSaleLists([this](const std::string& rs, const std::string& records) { Import(rs, records); });
    Import(std::string(GetParam().type) + "QueryRs", testing::LoadedSaleRet(GetParam().type));
    Connect();
  }
  // A currency field of the document by its name.
  static Currency Value(const SalesDocument& d, std::string_view name) {
    for (const auto& f : d.Schema().fields)
      if (name == f.name) return f.get(d).ToCurrency();
    ADD_FAILURE() << "no field " << name;
    return {};
  }
};

TEST_P(SalesDocumentTotalsTest, ALoadedTaxableDocumentKeepsItsTaxWhenALineChanges) {
  const TotalsCase& c = GetParam();
  std::int32_t read = 0;
  auto d = c.loaded(*SessionState::Current().Company, read);
  ASSERT_EQ(read, 1);
  ASSERT_TRUE(d);
  EXPECT_EQ(Value(*d, "SalesTaxTotal"), Currency::FromInt(10));  // as read, not recomputed
  d->ItemLines().Item(1)->SetQuantity(8);
  EXPECT_EQ(Value(*d, "Subtotal"), Currency::FromInt(200));
  EXPECT_EQ(Value(*d, "SalesTaxTotal"), Currency::FromInt(20));
  EXPECT_EQ(Value(*d, c.total), c.totalAfterLine);
  d->SetSalesTaxCode("Non");
  EXPECT_EQ(Value(*d, "SalesTaxTotal"), Currency{});
  EXPECT_EQ(Value(*d, c.total), c.totalAfterCode);
}

INSTANTIATE_TEST_SUITE_P(Types, SalesDocumentTotalsTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TotalsCase>& i) { return std::string(i.param.type); });

}  // namespace
}  // namespace Pavimo60
