// Real QuickBooks responses against the template records: a field a real
// response carries must have its place in the record of its type, or the
// writer drops it. And the element lists the object library writes for a few
// records must follow the template's order.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/runtime/Text.h"
#include "platform/testing/TestEnv.h"
#include "platform/xml/Xml.h"
#include "qbxml_templates/QbxmlTemplates.h"

using namespace QbxmlTemplates;
namespace fs = std::filesystem;

namespace {
// Records of each XML fixture are walked beside the US layout of the same element name, and the
// paths of elements that find no layout child are collected; a record passes when that list stays
// empty. The golden tests use the layouts alone: a blank-separated list of names goes through one
// forward search over a layout's children. Both halves read the shared templates through pointers
// they do not own, and an unknown name gives null.
const QbxmlTemplate& Us() { return QbxmlTemplate::Get(TemplateEdition::US); }

// The place of a response element in a template record, after the renames and
// flattenings the writer makes: aggregates renamed to ...Ret, and the
// credit-card, currency-format, tax-line and base-unit aggregates whose
// children stand in the record itself.
void CheckPlaces(pugi::xml_node element, const LayoutField& layout, const std::string& path,
                 std::vector<std::string>& missing) {
  for (auto c : platform::xml::ChildElements(element)) {
    std::string name = c.name();
    std::string where = path + "/" + name;
    // The recursion keeps the same layout, so the children of these two are looked up in the
    // enclosing record: CreditCardNumber inside CreditCardInfo must be a child of CustomerRet
    // itself. The path is passed on without the aggregate's name.
    if (name == "CreditCardInfo" || name == "CurrencyFormat") {
      CheckPlaces(c, layout, path, missing);
      continue;
    }
    if (name == "TaxLineInfoRet") {
      for (auto t : platform::xml::ChildElements(c)) {
        // TaxLineName is looked up as TaxLineInfo, any other child under its own name, and both
        // directly in the record's layout.
        std::string flat = std::string(t.name()) == "TaxLineName" ? "TaxLineInfo" : t.name();
        if (!layout.Child(flat)) missing.push_back(where + "/" + t.name());
      }
      continue;
    }
    // The children take the aggregate's name as a prefix: Name inside BaseUnit is looked up as
    // BaseUnitName.
    if (name == "BaseUnit") {
      for (auto t : platform::xml::ChildElements(c))
        if (!layout.Child("BaseUnit" + std::string(t.name()))) missing.push_back(where + "/" + t.name());
      continue;
    }
    const LayoutField* place = layout.Child(name);
    // The exact name goes first, so InvoiceLineRet matches at once, while SickHours would get its
    // place through SickHoursRet.
    if (!place) place = layout.Child(name + "Ret");
    if (!place) {
      missing.push_back(where);
      // What lies below an element without a place is not visited, so a whole lost aggregate is
      // one entry in the list.
      continue;
    }
    // A plain field with children is one column holding the aggregate's text;
    // its children need no places of their own.
    if (place->IsAggregate() && ClassifyField(*place) != FieldKind::Plain) CheckPlaces(c, *place, where, missing);
  }
}
}  // namespace

TEST(TemplateFixtures, EveryFieldOfARealResponseHasItsPlace) {
  int records = 0;
  for (const auto& entry : fs::directory_iterator(platform::testing::FixturesDir())) {
    if (entry.path().extension() != ".xml") continue;
    // Binary mode hands the parser the bytes as they are on disk, without line-end translation on
    // Windows.
    std::ifstream in(entry.path(), std::ios::binary);
    std::string text{std::istreambuf_iterator<char>(in), {}};
    pugi::xml_document doc;
    ASSERT_TRUE(platform::xml::Parse(doc, text).ok) << entry.path();
    auto msgs = platform::xml::Child(doc.document_element(), "QBXMLMsgsRs");
    for (auto rs : platform::xml::ChildElements(msgs))
      for (auto rec : platform::xml::ChildElements(rs)) {
        SCOPED_TRACE(entry.path().filename().string());
        const LayoutField* layout = Us().Record(rec.name());
        ASSERT_TRUE(layout) << "no template record " << rec.name();
        std::vector<std::string> missing;
        CheckPlaces(rec, *layout, rec.name(), missing);
        EXPECT_TRUE(missing.empty()) << platform::IntToText(std::int64_t(missing.size())) << " without a place, first "
                                     << (missing.empty() ? "" : missing.front());
        ++records;
      }
  }
  // Without this floor the test would pass on a folder with no XML files, as the loops would then
  // check nothing.
  EXPECT_GE(records, 9);
}

namespace {
std::vector<std::string> Words(std::string_view list) {
  std::vector<std::string> out;
  // Adjacent string literals in the lists below join into one text; pieces left empty by doubled
  // blanks are dropped, so no empty name is searched for.
  for (auto& w : platform::Split(list, " "))
    if (!platform::Trim(w).empty()) out.push_back(std::string(platform::Trim(w)));
  return out;
}

// The elements in `expected` stand in the layout's children in that order
// (the template may hold more: the library does not write every field).
void ExpectInOrder(const LayoutField* layout, const std::string& expected) {
  // A fatal assertion in a helper leaves the helper and not the test that called it, so callers
  // that go on to use the pointer assert it again themselves.
  ASSERT_TRUE(layout);
  std::size_t at = 0;
  for (const auto& name : Words(expected)) {
    // The search resumes behind the last match and does not turn back. For the list BuildPoint
    // QuantityOnHand, a layout with QuantityOnHand ahead of BuildPoint runs off the end and fails.
    std::size_t i = at;
    while (i < layout->children.size() && layout->children[i].name != name) ++i;
    ASSERT_LT(i, layout->children.size()) << layout->name << ": " << name << " missing or out of order";
    at = i + 1;
  }
}
}  // namespace

TEST(TemplateGolden, CustomerFollowsTheCustomerEcho) {
  ExpectInOrder(Us().Record("CustomerRet"),
                "ListID TimeCreated TimeModified EditSequence Name FullName IsActive ParentRef Sublevel CompanyName "
                "Salutation FirstName MiddleName LastName Suffix BillAddress ShipAddress PrintAs Phone Mobile Pager "
                "AltPhone Fax Email Contact AltContact CustomerTypeRef TermsRef SalesRepRef Balance TotalBalance "
                "SalesTaxCodeRef ItemSalesTaxRef ResaleNumber AccountNumber CreditLimit JobStatus JobStartDate "
                "JobProjectedEndDate JobEndDate JobDesc JobTypeRef Notes IsStatementWithParent DeliveryMethod");
  // Read but not echoed: the references and the card a customer also carries.
  ExpectInOrder(Us().Record("CustomerRet"),
                "PreferredPaymentMethodRef CreditCardNumber ExpirationMonth ExpirationYear NameOnCard "
                "CreditCardAddress CreditCardPostalCode PriceLevelRef CurrencyRef DataExtRet");
  ExpectInOrder(QbxmlTemplate::Get(TemplateEdition::Canada).Record("CustomerRet"),
                "ListID Name BillAddress ShipAddress TaxCodeRef IsUsingCustomerTaxCode CreditLimit DataExtRet");
}

TEST(TemplateGolden, EmployeeWithItsPayrollRecords) {
  const auto* employee = Us().Record("EmployeeRet");
  ExpectInOrder(employee,
                "ListID TimeCreated TimeModified EditSequence Name IsActive Salutation FirstName MiddleName LastName "
                "Suffix EmployeeAddress PrintAs Phone AltPhone Email EmployeeType Gender HiredDate ReleasedDate "
                "AccountNumber");
  // A new call starts again at the first child. This list overlaps the first and narrows it:
  // Mobile, Pager and PagerPIN must lie between Phone and AltPhone, and SSN between AltPhone and
  // Email.
  ExpectInOrder(employee, "Phone Mobile Pager PagerPIN AltPhone SSN Email BirthDate Notes EmployeePayrollInfoRet");
  ASSERT_TRUE(employee);
  const auto* payroll = employee->Child("EmployeePayrollInfoRet");
  ExpectInOrder(payroll,
                "PayPeriod ClassRef EarningsRet IsUsingTimeDataToCreatePaychecks UseTimeDataToCreatePaychecks "
                "SickHoursRet VacationHoursRet");
  ASSERT_TRUE(payroll);
  EXPECT_TRUE(payroll->Child("EarningsRet")->Repeats());
  ExpectInOrder(payroll->Child("EarningsRet"), "PayrollItemWageRef Rate RatePercent");
  for (auto accrual : {"SickHoursRet", "VacationHoursRet"})
    ExpectInOrder(payroll->Child(accrual),
                  "HoursAvailable AccrualPeriod HoursAccrued MaximumHours IsResettingHoursEachNewYear");
}

TEST(TemplateGolden, ItemInventoryAssemblyFollowsTheAssemblyEcho) {
  const auto* assembly = Us().Record("ItemInventoryAssemblyRet");
  ExpectInOrder(assembly,
                "ListID TimeCreated TimeModified EditSequence Name FullName IsActive ParentRef Sublevel "
                "SalesTaxCodeRef SalesDesc SalesPrice IncomeAccountRef PurchaseDesc PurchaseCost COGSAccountRef "
                "PrefVendorRef AssetAccountRef QuantityOnHand AverageCost QuantityOnOrder");
  // QuantityOnHand stands in both lists and ties them together: BuildPoint must come before it,
  // AverageCost after it.
  ExpectInOrder(assembly, "BuildPoint QuantityOnHand ItemInventoryAssemblyLineRet DataExtRet");
  ASSERT_TRUE(assembly);
  ExpectInOrder(assembly->Child("ItemInventoryAssemblyLineRet"), "ItemInventoryRef Quantity");
}

TEST(TemplateGolden, InvoiceWithItsLinesAndGroupLines) {
  const auto* invoice = Us().Record("InvoiceRet");
  ExpectInOrder(invoice,
                "TxnID TimeCreated TimeModified EditSequence TxnNumber CustomerRef ClassRef ARAccountRef TxnDate "
                "RefNumber BillAddress ShipAddress IsPending IsFinanceCharge PONumber TermsRef DueDate SalesRepRef "
                "FOB ShipDate ShipMethodRef Subtotal ItemSalesTaxRef SalesTaxPercentage SalesTaxTotal AppliedAmount "
                "BalanceRemaining Memo CustomerMsgRef IsToBePrinted CustomerSalesTaxCodeRef SuggestedDiscountAmount "
                "SuggestedDiscountDate LinkedTxnRet InvoiceLineRet InvoiceLineGroupRet");
  ASSERT_TRUE(invoice);
  ExpectInOrder(invoice->Child("InvoiceLineRet"),
                "TxnLineID ItemRef Desc Quantity UnitOfMeasure Rate ClassRef Amount ServiceDate SalesTaxCodeRef "
                "Other1 Other2");
  const auto* group = invoice->Child("InvoiceLineGroupRet");
  ExpectInOrder(group, "TxnLineID ItemGroupRef Quantity InvoiceLineRet");
  ASSERT_TRUE(group);
  // Groups repeat in an invoice and lines repeat in a group, so the name InvoiceLineRet occurs at
  // two depths, and each is reached through its own parent.
  EXPECT_TRUE(group->Repeats());
  EXPECT_TRUE(group->Child("InvoiceLineRet")->Repeats());
}
