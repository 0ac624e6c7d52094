// The simulator's record types come from QuickBooks' response layouts: what
// each layout makes of a type, and a list type that only a layout names
// being stored, answered and generated like any other.
#include <filesystem>
#include <set>

#include "qbsim/CompanyFile.h"
#include "qbsim/tests/SimTestSupport.h"
#include "qbxml_templates/QbxmlTemplates.h"

using namespace QbSimTest;
using platform::xml::ChildElements;
using platform::xml::ChildText;
using QbxmlTemplates::QbxmlTemplate;
using QbxmlTemplates::TemplateEdition;

namespace {

std::set<std::string> Names(const std::vector<const QbSim::TypeInfo*>& types) {
  std::set<std::string> out;
  for (auto t : types) out.insert(t->name);
  return out;
}

TEST(QbSimRecordTypes, EachLayoutGivesItsTypeItsKindActiveStatusAndNameGroup) {
  struct Case {
    const char* name;
    bool txn, hasActive;
    const char* group;
  };
  const Case cases[] = {
      {"ShipMethod", false, true, "ShipMethod"},
      {"Customer", false, true, "entity"},         // a member of the combined name query
      {"DateDrivenTerms", false, true, "terms"},
      {"ItemSalesTaxGroup", false, true, "item"},
      {"BillingRate", false, false, "BillingRate"},  // its layout has no IsActive
      {"ItemSites", false, false, "ItemSites"},      // not an item, though its name begins so
      {"TaxCode", false, true, "TaxCode"},           // in the non-US layouts alone
      {"DataExtDef", false, false, "DataExtDef"},    // no ListID in its layout
      {"Invoice", true, false, ""},
      {"Estimate", true, false, ""},  // a transaction, though its layout has an IsActive
      {"TransferInventory", true, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QbSim::TypeInfo* t = QbSim::FindType(c.name);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->txn, c.txn);
    EXPECT_EQ(t->hasActive, c.hasActive);
    EXPECT_STREQ(t->nameGroup, c.group);
  }
  // Queries answered from other records, combined queries and the company's
  // own records are no stored type.
  for (auto view : {"ReceivePaymentToDeposit", "BillToPay", "Transaction", "ListDeleted", "TxnDeleted", "Entity",
                    "Item", "Terms", "Company", "Preferences", "Host", "DataEventRecoveryInfo"})
    EXPECT_EQ(QbSim::FindType(view), nullptr) << view;

  // A combined query stands for the records its layout holds.
  for (auto family : {"Entity", "Item", "Terms"}) {
    SCOPED_TRACE(family);
    std::set<std::string> inLayout;
    for (const auto& rec : QbxmlTemplate::Get(TemplateEdition::US).Response(std::string(family) + "QueryRs")->records)
      inLayout.insert(rec.name.substr(0, rec.name.size() - 3));
    EXPECT_EQ(Names(QbSim::QueryTypes(family)), inLayout);
  }
  EXPECT_EQ(Names(QbSim::QueryTypes("ShipMethod")), std::set<std::string>{"ShipMethod"});
}

// A list type modelled on the ship methods, under a name no template will have,
// longer than its Name field allows.
QbxmlTemplates::LayoutResponse LayoutOnlyCarrierLayout() {
  QbxmlTemplates::LayoutResponse rs = *QbxmlTemplate::Get(TemplateEdition::US).Response("ShipMethodQueryRs");
  rs.name = "LayoutOnlyCarrierQueryRs";
  rs.records.at(0).name = "LayoutOnlyCarrierRet";
  return rs;
}

// A company's IDs follow from its file's name too: each file here is made
// as "company.qbw" in a folder of its own.
std::string Generated(const std::string& folder, const QbSim::HostInfo& host = {}) {
  const auto dir = platform::testing::TestDir() / folder;
  std::filesystem::create_directories(dir);
  auto path = (dir / "company.qbw").string();
  QbSim::GenerateOptions o;
  o.scale = 30;
  QbSim::Generate(path, host, o);
  return path;
}

TEST(QbSimRecordTypes, AListTypeOnlyALayoutNamesIsGeneratedAnsweredAndWritten) {
  ASSERT_EQ(QbSim::FindType("LayoutOnlyCarrier"), nullptr) << "the templates hold the type now: take another name";
  const std::string before = Generated("before");
  std::string path, canadian;
  {
    QbSim::ExtraLayout layout(LayoutOnlyCarrierLayout());
    const QbSim::TypeInfo* t = QbSim::FindType("LayoutOnlyCarrier");
    ASSERT_NE(t, nullptr);
    EXPECT_FALSE(t->txn);
    EXPECT_TRUE(t->hasActive);
    path = Generated("with");
    QbSim::HostInfo ca;
    ca.country = "CA";
    canadian = Generated("ca", ca);
    {
      Client c(path);
      // Generated records of its own, named within the field's 15 characters,
      // the last inactive, the layout's fields in its order.
      Response active(c.Send("<LayoutOnlyCarrierQueryRq/>"));
      ASSERT_EQ(active.Status(), 0);
      EXPECT_EQ(active.Values("Name"), (std::vector<std::string>{"LayoutOnlyCar 1", "LayoutOnlyCar 2"}));
      Response all(c.Send("<LayoutOnlyCarrierQueryRq><ActiveStatus>All</ActiveStatus></LayoutOnlyCarrierQueryRq>"));
      ASSERT_EQ(ChildElements(all.Rs()).size(), 3u);
      auto last = ChildElements(all.Rs()).back();
      EXPECT_EQ(ChildText(last, "IsActive"), "false");
      std::vector<std::string> order;
      for (auto e : ChildElements(last)) order.push_back(e.name());
      EXPECT_EQ(order, (std::vector<std::string>{"ListID", "TimeCreated", "TimeModified", "EditSequence", "Name",
                                                 "IsActive"}));

      // Written as any list: added, refused a name in use, modified.
      Response add(c.Send("<LayoutOnlyCarrierAddRq><LayoutOnlyCarrierAdd><Name>Barge</Name></LayoutOnlyCarrierAdd>"
                          "</LayoutOnlyCarrierAddRq><LayoutOnlyCarrierAddRq><LayoutOnlyCarrierAdd><Name>barge</Name>"
                          "</LayoutOnlyCarrierAdd></LayoutOnlyCarrierAddRq>"));
      ASSERT_EQ(add.Status(0), 0);
      EXPECT_EQ(add.Status(1), 3100);
      auto added = add.Rs(0).first_child();
      Response mod(c.Send("<LayoutOnlyCarrierModRq><LayoutOnlyCarrierMod><ListID>" + ChildText(added, "ListID") +
                          "</ListID><EditSequence>" + ChildText(added, "EditSequence") +
                          "</EditSequence><IsActive>false</IsActive></LayoutOnlyCarrierMod></LayoutOnlyCarrierModRq>"));
      EXPECT_EQ(mod.Status(), 0);
      Response byName(c.Send("<LayoutOnlyCarrierQueryRq><FullName>Barge</FullName></LayoutOnlyCarrierQueryRq>"));
      EXPECT_EQ(byName.Values("IsActive"), std::vector<std::string>{"false"});
    }
    // The layout stands for every edition.
    Client ca2(canadian);
    Response r(ca2.rp->ProcessRequest(
        ca2.ticket, Envelope("<LayoutOnlyCarrierQueryRq metaData=\"MetaDataOnly\"/>", "continueOnError", "CA3.0")));
    EXPECT_EQ(r.Rs().attribute("retCount").as_int(), 2);
  }
  EXPECT_EQ(QbSim::FindType("LayoutOnlyCarrier"), nullptr);
  // Its records came after all others: every record the company had without
  // the type is the same, IDs and times included.
  EXPECT_EQ(QbSim::Dump(path), QbSim::Dump(before));
}

}  // namespace
