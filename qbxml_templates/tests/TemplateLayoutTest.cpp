// The response lists of both templates, the table derivation they give, and
// the reader's view of fields and comments.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>

#include "platform/runtime/Text.h"
#include "qbxml_templates/QbxmlTemplates.h"

using namespace QbxmlTemplates;

namespace {
// The two parsed templates are tested from three sides: the order of their responses, the names,
// comments and lengths of single fields, and the tables derived from them for servers and for
// Access. Expected results are word lists cut up by Words. Long lists are compared twice, first as
// an ordered subset and then for equality, so that the two results together tell a gap from a
// surplus or misplaced name. The server derivation also depends on a catalogue held here, which
// decides which main tables come into being.
const QbxmlTemplate& Us() { return QbxmlTemplate::Get(TemplateEdition::US); }
const QbxmlTemplate& Ca() { return QbxmlTemplate::Get(TemplateEdition::Canada); }

std::vector<std::string> Words(std::string_view list) {
  std::vector<std::string> out;
  for (auto& w : platform::Split(list, " ")) {
    auto t = std::string(platform::Trim(w));
    if (!t.empty()) out.push_back(t);
  }
  return out;
}

std::vector<std::string> ResponseNames(const QbxmlTemplate& t) {
  std::vector<std::string> out;
  for (const auto& r : t.Responses()) out.push_back(r.name);
  return out;
}

// True when every name of `part` occurs in `whole` in the same order.
bool IsSubsequence(const std::vector<std::string>& part, const std::vector<std::string>& whole) {
  // i counts the names of part matched so far, so one pass over whole is enough. With part A C and
  // whole A B C it goes 0, 1, 1, 2 and the result is true; with part C A it ends at 1 and is
  // false. An empty part gives true, so it takes the equality check to notice a template without
  // responses.
  std::size_t i = 0;
  for (const auto& w : whole)
    if (i < part.size() && part[i] == w) ++i;
  return i == part.size();
}

// PreferencesQueryRs stands nine times, once for each preferences record, and
// ARRefundCreditCardQueryRs and ItemFixedAssetQueryRs stand twice; the duplicates belong to the
// expected order and must stay.
const std::vector<std::string> kUsResponses = Words(
    "CurrencyQueryRs HostQueryRs CompanyQueryRs CompanyActivityQueryRs PreferencesQueryRs PreferencesQueryRs "
    "PreferencesQueryRs PreferencesQueryRs PreferencesQueryRs PreferencesQueryRs PreferencesQueryRs "
    "PreferencesQueryRs PreferencesQueryRs ARRefundCreditCardQueryRs AccountQueryRs CustomerQueryRs "
    "EmployeeQueryRs OtherNameQueryRs VendorQueryRs EntityQueryRs StandardTermsQueryRs DateDrivenTermsQueryRs "
    "TermsQueryRs ClassQueryRs SalesRepQueryRs CustomerTypeQueryRs VendorTypeQueryRs JobTypeQueryRs "
    "CustomerMsgQueryRs PaymentMethodQueryRs ShipMethodQueryRs SalesTaxCodeQueryRs ToDoQueryRs "
    "ItemServiceQueryRs ItemNonInventoryQueryRs ItemOtherChargeQueryRs ItemInventoryQueryRs "
    "ItemInventoryAssemblyQueryRs ItemFixedAssetQueryRs ItemSubtotalQueryRs ItemDiscountQueryRs "
    "ItemPaymentQueryRs ItemSalesTaxQueryRs ItemSalesTaxGroupQueryRs ItemGroupQueryRs ItemQueryRs "
    "PayrollItemWageQueryRs InvoiceQueryRs EstimateQueryRs SalesReceiptQueryRs CreditMemoQueryRs "
    "ReceivePaymentQueryRs ReceivePaymentToDepositQueryRs ChargeQueryRs PurchaseOrderQueryRs BillQueryRs "
    "VendorCreditQueryRs BillPaymentCheckQueryRs BillPaymentCreditCardQueryRs BillToPayQueryRs "
    "SalesTaxPaymentCheckQueryRs InventoryAdjustmentQueryRs TimeTrackingQueryRs CheckQueryRs "
    "CreditCardChargeQueryRs CreditCardCreditQueryRs JournalEntryQueryRs DepositQueryRs ListDeletedQueryRs "
    "TxnVoidRs TxnDeletedQueryRs DataEventRecoveryInfoQueryRs PriceLevelQueryRs GeneralSummaryReportQueryRs "
    "JobReportQueryRs TimeReportQueryRs AgingReportQueryRs BudgetSummaryReportQueryRs "
    "GeneralDetailReportQueryRs CustomDetailReportQueryRs CustomSummaryReportQueryRs "
    "DataEventSubscriptionQueryRs UIEventSubscriptionQueryRs UIExtensionSubscriptionQueryRs "
    "DataExtDefQueryRs TaxLineInfoDetailQueryRs SalesOrderQueryRs TemplateQueryRs ItemReceiptQueryRs "
    "ItemFixedAssetQueryRs PayrollItemNonWageQueryRs ARRefundCreditCardQueryRs BuildAssemblyQueryRs "
    "BillingRateQueryRs VehicleQueryRs VehicleMileageQueryRs TransactionQueryRs UnitOfMeasureSetQueryRs "
    "InventorySiteQueryRs ItemSitesQueryRs TransferInventoryQueryRs");

// Canada has one PreferencesQueryRs, and lists add, modify and delete responses such as
// SalesRepAddRs, DataExtDefModRs and TxnDelRs, which are part of the order though they give no
// table. ItemFixedAssetQueryRs and TemplateQueryRs stand twice.
const std::vector<std::string> kCaResponses = Words(
    "HostQueryRs CompanyQueryRs CompanyActivityQueryRs PreferencesQueryRs AccountQueryRs CustomerQueryRs "
    "EmployeeQueryRs OtherNameQueryRs VendorQueryRs EntityQueryRs StandardTermsQueryRs DateDrivenTermsQueryRs "
    "DateDrivenTermsAddRs TermsQueryRs ClassQueryRs SalesRepQueryRs SalesRepAddRs CustomerTypeQueryRs "
    "VendorTypeQueryRs JobTypeQueryRs CustomerMsgQueryRs PaymentMethodQueryRs ShipMethodQueryRs TaxCodeQueryRs "
    "CurrencyQueryRs ToDoQueryRs ItemServiceQueryRs ItemNonInventoryQueryRs ItemOtherChargeQueryRs "
    "ItemInventoryQueryRs ItemInventoryAssemblyQueryRs ItemFixedAssetQueryRs ItemSubtotalQueryRs "
    "ItemDiscountQueryRs ItemPaymentQueryRs ItemGroupQueryRs ItemQueryRs PayrollItemWageQueryRs "
    "InvoiceQueryRs EstimateQueryRs SalesReceiptQueryRs CreditMemoQueryRs ReceivePaymentQueryRs "
    "ReceivePaymentToDepositQueryRs ChargeQueryRs PurchaseOrderQueryRs BillQueryRs VendorCreditQueryRs "
    "BillPaymentCheckQueryRs BillPaymentCreditCardQueryRs BillToPayQueryRs InventoryAdjustmentQueryRs "
    "TimeTrackingQueryRs CheckQueryRs CreditCardChargeQueryRs CreditCardCreditQueryRs JournalEntryQueryRs "
    "DepositQueryRs ListDeletedQueryRs ListDelRs TxnVoidRs TxnDeletedQueryRs TxnDelRs ClearedStatusModRs "
    "GeneralSummaryReportQueryRs JobReportQueryRs TimeReportQueryRs AgingReportQueryRs "
    "GeneralDetailReportQueryRs CustomDetailReportQueryRs CustomSummaryReportQueryRs DataExtDefQueryRs "
    "DataExtDefAddRs DataExtDefModRs DataExtDefDelRs DataExtAddRs DataExtModRs DataExtDelRs "
    "ItemReceiptQueryRs TemplateQueryRs SalesOrderQueryRs TemplateQueryRs ItemFixedAssetQueryRs "
    "PayrollItemNonWageQueryRs");

// Catalogue table names (what a server base name must match).
const std::vector<std::string> kCatalogueTables = Words(
    "appliedtotxndetail linkedtxndetail txnitemlinedetail txnitemgrouplinedetail txnexpenselinedetail "
    "salesorpurchasedetail salesandpurchasedetail account bill billpayment billpaymentcheck "
    "billpaymentcreditcard charge check class creditcardcharge creditcardcredit creditmemo customermsg "
    "customertype terms datedriventerms standardterms deposit entity employee customer othername vendor "
    "estimate inventoryadjustment invoice Items itemdiscount itemfixedasset itemgroup iteminventory "
    "iteminventoryassembly itemnoninventory itemothercharge itempayment itemsalestax itemsalestaxgroup "
    "itemservice itemsubtotal itemreceipt jobtype journalentry paymentmethod payrollitemwage "
    "payrollitemnonwage purchaseorder receivepayment receivepaymenttodeposit salesorder salesreceipt "
    "salesrep salestaxcode salestaxpaymentcheck shipmethod template timetracking todo vendorcredit "
    "vendortype arrefundcreditcard buildassembly pricelevel vehicle vehiclemileage dataextdef currency "
    "company transaction unitofmeasureset billingrate inventorysite itemsites transferinventory");

// This is the predicate DeriveServerTables asks about a base name. The comparison takes the whole
// name and ignores case, so the template's ItemSites finds itemsites. A main table whose name is
// not in the list, such as Host or BillToPay, is absent from the server expectations below while
// the Access ones have it.
bool InCatalogue(std::string_view base) {
  return std::any_of(kCatalogueTables.begin(), kCatalogueTables.end(),
                     [&](const std::string& t) { return platform::IEquals(t, base); });
}

// Creation order is kept within one kind, but how the kinds interleave is lost, so comparisons of
// these lists say nothing of a detail table standing before its main table.
std::vector<std::string> Names(const std::vector<DerivedTable>& tables, DerivedTable::Kind kind) {
  std::vector<std::string> out;
  for (const auto& t : tables)
    if (t.kind == kind) out.push_back(t.name);
  return out;
}

}  // namespace

TEST(TemplateLayout, ResponsesComeInTheirTemplateOrder) {
  auto us = ResponseNames(Us());
  auto ca = ResponseNames(Ca());
  // The template's list is the part and the expected list the whole. If this holds and the
  // equality below fails, the template lacks a response; if both fail, it has one that is unknown
  // or out of place.
  EXPECT_TRUE(IsSubsequence(us, kUsResponses));
  EXPECT_TRUE(IsSubsequence(ca, kCaResponses));
  EXPECT_EQ(us, kUsResponses);
  EXPECT_EQ(ca, kCaResponses);
}

TEST(TemplateLayout, PreferencesRecordsAndTheFirstChildComments) {
  std::vector<std::string> prefs;
  // Response() returns just the first response of a name, so the nine records have to be gathered
  // by walking the whole list. at(0) throws when a response has no record, which fails the test.
  for (const auto& r : Us().Responses())
    if (r.name == "PreferencesQueryRs") prefs.push_back(r.records.at(0).name);
  EXPECT_EQ(prefs, Words("AccountingPreferencesRet FinanceChargePreferencesRet JobsAndEstimatesPreferencesRet "
                         "PurchasesAndVendorsPreferencesRet ReportsPreferencesRet SalesAndCustomersPreferencesRet "
                         "SalesTaxPreferencesRet TimeTrackingPreferencesRet CurrentAppAccessRightsRet"));
  const auto* caPrefs = Ca().Response("PreferencesQueryRs");
  ASSERT_TRUE(caPrefs);
  ASSERT_EQ(caPrefs->records.size(), 1u);
  EXPECT_EQ(caPrefs->records[0].name, "PreferencesRet");

  // A first child that is a comment makes ResponseGivesNoTable refuse a response. ItemQueryRs
  // gives no table in either edition, because its name is among the combined lists.
  EXPECT_TRUE(Ca().Response("ItemQueryRs")->firstChildIsComment);
  EXPECT_FALSE(Us().Response("ItemQueryRs")->firstChildIsComment);
  const auto* cleared = Ca().Response("ClearedStatusModRs");
  ASSERT_TRUE(cleared);
  EXPECT_TRUE(cleared->records.empty());
  EXPECT_TRUE(ResponseGivesNoTable(*cleared));

  // The pointers stay valid because the parsed template is immutable and shared for the whole
  // process. The first of the two responses is led by a comment and gives no table; the second
  // supplies the record, which is why arrefundcreditcard stands near the end of the table lists.
  std::vector<const LayoutResponse*> refunds;
  for (const auto& r : Us().Responses())
    if (r.name == "ARRefundCreditCardQueryRs") refunds.push_back(&r);
  ASSERT_GE(refunds.size(), 2u);
  EXPECT_TRUE(refunds[0]->firstChildIsComment);
  EXPECT_FALSE(refunds[1]->firstChildIsComment);
  EXPECT_EQ(refunds[1]->records.at(0).name, "ARRefundCreditCardRet");
}

TEST(TemplateLayout, ResponseAttributesUsePlaceholders) {
  const auto* r = Us().Response("CustomerQueryRs");
  ASSERT_TRUE(r);
  std::vector<std::pair<std::string, std::string>> want = {
      {"requestID", "UUIDTYPE"},         {"statusCode", "INTTYPE"},
      {"statusSeverity", "STRTYPE"},     {"statusMessage", "STRTYPE"},
      {"retCount", "INTTYPE"},           {"iteratorRemainingCount", "INTTYPE"},
      {"iteratorID", "UUIDTYPE"}};
  EXPECT_EQ(r->attributes, want);
  for (const auto* t : {&Us(), &Ca()})
    for (const auto& resp : t->Responses()) {
      ASSERT_GE(resp.attributes.size(), 4u) << resp.name;
      EXPECT_EQ(resp.attributes[0].first, "requestID") << resp.name;
      EXPECT_EQ(resp.attributes[3].first, "statusMessage") << resp.name;
    }
}

namespace {
const std::set<std::string> kPlaceholders = {
    "IDTYPE", "STRTYPE", "ENUMTYPE", "DATETYPE", "DATETIMETYPE", "AMTTYPE", "PRICETYPE", "QUANTYPE",
    "PERCENTTYPE", "INTTYPE", "FLOATTYPE", "BOOLTYPE", "GUIDTYPE", "TIMEINTERVALTYPE"};

// The walk goes down to elements without children and counts them through the reference, so one
// counter serves a whole edition. The path grows by one name at each level and is used in the
// failure text.
void CheckLeaves(const LayoutField& f, const std::string& path, int& leaves) {
  if (f.IsAggregate()) {
    for (const auto& c : f.children) CheckLeaves(c, path + "/" + f.name, leaves);
    return;
  }
  ++leaves;
  // A leaf without placeholder text is accepted, since the layout leaves the placeholder blank for
  // an element that is empty in the template; it has still been counted.
  if (!f.placeholder.empty()) {
    EXPECT_TRUE(kPlaceholders.count(f.placeholder)) << path << "/" << f.name << ": " << f.placeholder;
  }
}

// Every name ending "Ret" below a record becomes a table: only these may.
const std::set<std::string> kRetNames = {
    "LinkedTxnRet", "AppliedToTxnRet", "RefundAppliedToTxnRet", "TxnLineDetailRet", "DataExtRet",
    "EmployeePayrollInfoRet", "EarningsRet", "SickHoursRet", "VacationHoursRet", "SalesOrPurchaseRet",
    "SalesAndPurchaseRet", "FixedAssetSalesInfoRet", "CashBackInfoRet", "PriceLevelPerItemRet",
    "BillingRatePerItemRet", "RelatedUnitRet", "DefaultUnitRet", "ComponentItemLineRet",
    // subscription parts (tables of the Access path only)
    "COMCallbackInfoRet", "ListEventSubscriptionRet", "TxnEventSubscriptionRet",
    "CompanyFileEventSubscriptionRet", "MenuExtensionSubscriptionRet", "SubmenuRet", "MenuItemRet"};

// The record itself is not tested, just what lies below it, at whatever depth. A new name ending
// in Ret fails here until it is added to the set, which keeps a new table from slipping in
// unnoticed.
void CheckRetNames(const LayoutField& f, const std::string& path) {
  for (const auto& c : f.children) {
    std::string_view n = c.name;
    if (n.ends_with("Ret")) {
      // InvoiceLineRet and ItemGroupLineRet pass by the first suffix, InvoiceLineGroupRet by the
      // second; DataExtRet has neither and must be in the set.
      bool lineRecord = n.ends_with("LineRet") || n.ends_with("LineGroupRet");
      EXPECT_TRUE(lineRecord || kRetNames.count(c.name)) << path << "/" << c.name;
    }
    CheckRetNames(c, path + "/" + c.name);
  }
}
}  // namespace

TEST(TemplateLayout, EveryLeafIsAKnownPlaceholderAndEveryRetIsATable) {
  for (const auto* t : {&Us(), &Ca()}) {
    int leaves = 0;
    for (const auto& r : t->Responses())
      for (const auto& rec : r.records) {
        // Void and transaction-delete responses hold the transaction's fields directly.
        if (!r.name.ends_with("VoidRs") && r.name != "TxnDelRs") {
          EXPECT_TRUE(rec.name.ends_with("Ret")) << r.name << "/" << rec.name;
        }
        CheckLeaves(rec, r.name, leaves);
        CheckRetNames(rec, r.name + "/" + rec.name);
      }
    // The leaf checks pass trivially on empty records; this floor, applied to each edition on its
    // own, makes sure that there was something to check.
    EXPECT_GT(leaves, 1000);
  }
}

TEST(TemplateLayout, RenamedAndFlattenedRecords) {
  const auto* employee = Us().Record("EmployeeRet");
  ASSERT_TRUE(employee);
  const auto* payroll = employee->Child("EmployeePayrollInfoRet");
  ASSERT_TRUE(payroll);
  for (auto name : {"EarningsRet", "SickHoursRet", "VacationHoursRet"}) EXPECT_TRUE(payroll->Child(name)) << name;

  const auto* customer = Us().Record("CustomerRet");
  ASSERT_TRUE(customer);
  // The card fields stand directly in the customer record, so the aggregate that holds them in a
  // QuickBooks response must not occur there.
  EXPECT_FALSE(customer->Child("CreditCardInfo"));
  for (auto name : {"CreditCardNumber", "ExpirationMonth", "ExpirationYear", "NameOnCard", "CreditCardAddress",
                    "CreditCardPostalCode"})
    EXPECT_TRUE(customer->Child(name)) << name;
  // Its name holds "add", but IsAddressName excludes it, so it is one plain column. The 42 is a
  // length of 41 read from the text that follows it, plus one.
  EXPECT_EQ(ClassifyField(*customer->Child("CreditCardAddress")), FieldKind::Plain);
  EXPECT_EQ(customer->Child("CreditCardAddress")->accessLength, 42);

  for (const auto* t : {&Us(), &Ca()}) {
    const auto* account = t->Record("AccountRet");
    ASSERT_TRUE(account);
    // TaxLineInfo takes the place of a response's TaxLineName, and both fields stand in the
    // account itself; a TaxLineInfoRet child would instead be classed as a line record and give a
    // detail table.
    EXPECT_TRUE(account->Child("TaxLineID") && account->Child("TaxLineInfo"));
    EXPECT_FALSE(account->Child("TaxLineInfoRet"));
  }
  const auto* uom = Us().Record("UnitOfMeasureSetRet");
  ASSERT_TRUE(uom);
  EXPECT_TRUE(uom->Child("BaseUnitName") && uom->Child("BaseUnitAbbreviation") && uom->Child("RelatedUnitRet") &&
              uom->Child("DefaultUnitRet"));
  const auto* currency = Us().Record("CurrencyRet");
  for (auto name : {"ThousandSeparator", "ThousandSeparatorGrouping", "DecimalPlaces", "DecimalSeparator"})
    EXPECT_TRUE(currency->Child(name)) << name;
  // The Ret ending of these aggregates is what makes them line records: PriceLevelPerItemRet
  // becomes PriceLevelPerItemDetail in the Access tables and pricelevelperitemdetail on servers.
  // ItemServiceRet carries both sales aggregates side by side.
  EXPECT_TRUE(Us().Record("ItemFixedAssetRet")->Child("FixedAssetSalesInfoRet"));
  EXPECT_TRUE(Us().Record("PriceLevelRet")->Child("PriceLevelPerItemRet"));
  EXPECT_TRUE(Us().Record("BillingRateRet")->Child("BillingRatePerItemRet"));
  EXPECT_TRUE(Us().Record("ItemServiceRet")->Child("SalesOrPurchaseRet"));
  EXPECT_TRUE(Us().Record("ItemServiceRet")->Child("SalesAndPurchaseRet"));
}

TEST(TemplateLayout, AddressesByEdition) {
  auto children = [](const LayoutField* f) {
    std::vector<std::string> out;
    for (const auto& c : f->children) out.push_back(c.name);
    return out;
  };
  EXPECT_EQ(children(Us().Record("CustomerRet")->Child("BillAddress")),
            Words("Addr1 Addr2 Addr3 Addr4 Addr5 City State PostalCode Country Note"));
  // Canada has Province where the US layout has State, and neither Addr5 nor Note.
  EXPECT_EQ(children(Ca().Record("CustomerRet")->Child("BillAddress")),
            Words("Addr1 Addr2 Addr3 Addr4 City Province PostalCode Country"));
  EXPECT_EQ(ClassifyField(*Us().Record("CustomerRet")->Child("BillAddressBlock")), FieldKind::Address);
}

TEST(TemplateLayout, CommentsOfFieldsRecordsAndValueLists) {
  const auto* customer = Us().Record("CustomerRet");
  EXPECT_EQ(customer->comment, "opt, may rep");
  EXPECT_TRUE(customer->Repeats());
  EXPECT_TRUE(customer->Optional());
  const auto* name = customer->Child("Name");
  EXPECT_EQ(name->comment, "max length = 41 for QBD|QBCA|QBUK|QBAU");
  EXPECT_EQ(name->CommentLength(), 41);
  EXPECT_FALSE(name->Optional());
  EXPECT_FALSE(customer->Child("ListID")->CommentLength());
  EXPECT_EQ(customer->Child("ParentRef")->comment, "opt");
  EXPECT_EQ(customer->Child("ParentRef")->Child("FullName")->CommentLength(), 209);
  const auto* job = customer->Child("JobStatus");
  ASSERT_EQ(job->notes.size(), 1u);
  EXPECT_TRUE(job->notes[0].starts_with("JobStatus may have one of the following values:"));
  EXPECT_EQ(job->comment, "opt");
  // The value list before a field is not the previous field's comment.
  const auto* before = &customer->children[std::size_t(job - customer->children.data()) - 1];
  // job points into customer->children, so the pointer difference is its index, and one less is
  // the element in front. This holds while JobStatus is not the first child.
  EXPECT_EQ(before->name, "CreditCardPostalCode");
  EXPECT_EQ(before->comment, "opt, max length = 41 for QBD|QBCA|QBUK|QBAU");

  const auto* sop = Us().Record("ItemServiceRet")->Child("SalesOrPurchaseRet");
  // A comment standing before an element belongs to that element's notes. So END OR is found on
  // AccountRef, the element after the choice; it would go to the parent's endNotes if no sibling
  // followed.
  EXPECT_TRUE(sop->notes.at(0).starts_with("BEGIN OR"));
  EXPECT_EQ(sop->Child("Price")->notes, std::vector<std::string>{"BEGIN OR"});
  EXPECT_EQ(sop->Child("PricePercent")->notes, std::vector<std::string>{"OR"});
  EXPECT_EQ(sop->Child("AccountRef")->notes, std::vector<std::string>{"END OR"});
  const auto* rep = Us().Record("HostRet")->Child("SupportedQBXMLVersion");
  // Repeating and optional are separate answers: this element may occur several times but must
  // occur.
  EXPECT_TRUE(rep->Repeats());
  EXPECT_FALSE(rep->Optional());
}

TEST(TemplateLayout, AccessTextLengthRule) {
  // Digits from the whole text run together into one number. 41 gives 42; 41 and 500 build 415,
  // which is above 255, so the scan stops and the result is capped at 255; 3 and 6 build 36 and
  // give 37; v8.0 builds 80 and gives 81. Without digits the value is 0, which becomes 255, then
  // 256, then 255 again by the cap.
  struct Case {
    const char* comment;
    int length;
  } cases[] = {
      {"opt, max length = 41 for QBD|QBCA|QBUK|QBAU", 42},
      {"QBD max = 31", 32},
      {"opt, QBD max = 3", 4},
      {"opt", 255},
      {"opt, QBD max = 41, QBOE max = 500", 255},
      {"opt, QBD max = 16, QBOE max = 10", 255},
      {"opt, max length = 3 for QBCA|QBUK, max length = 6 for QBAU", 37},
      {"opt, v8.0", 81},
      {"", 255},
      {"max length = 254", 255},
      {"max length = 99999999999999999999", 255},
  };
  // The long row of nines shows what the early stop is good for: the value is 999 after three
  // digits, the fourth arrives above 255 and ends the scan, so the number cannot overflow. 254 is
  // the largest number that reaches its result without the cap.
  for (const auto& c : cases) EXPECT_EQ(AccessTextLength(c.comment), c.length) << c.comment;

  // The worked example of the currency record.
  const auto* currency = Us().Record("CurrencyRet");
  auto len = [&](const char* n) { return currency->Child(n)->accessLength; };
  // Each length is one more than the number in the text after the element: 17 from 16, 65 from 64
  // and 4 from 3. An element followed by no number gets 255.
  EXPECT_EQ(len("ListID"), 255);
  EXPECT_EQ(len("EditSequence"), 17);
  EXPECT_EQ(len("Name"), 65);
  EXPECT_EQ(len("CurrencyCode"), 4);
  for (auto n : {"ThousandSeparator", "ThousandSeparatorGrouping", "DecimalPlaces", "DecimalSeparator"})
    EXPECT_EQ(len(n), 255) << n;
}

// How long a text QuickBooks takes, by edition, as the layout's comments say
// it: what the simulated QuickBooks refuses beyond and what every database
// column holding the element must take.
TEST(TemplateLayout, MaxLengthsByEdition) {
  struct Case {
    const char* comment;
    // These are the answers expected of MaxLength(false), MaxLength(true) and WidestLength; an
    // empty optional stands for an edition without a stated length.
    std::optional<int> desktop, online, widest;
  } cases[] = {
      {"opt, max length = 41 for QBD|QBCA|QBUK|QBAU", 41, std::nullopt, 41},
      {"opt, QBD max = 41, QBOE max = 500", 41, 500, 500},
      {"opt, QBD max = 16, QBOE max = 10", 16, 10, 16},
      {"opt, max length = 11 for QBD|QBCA|QBUK|QBAU, max length = 21 for QBOE", 11, 21, 21},
      {"opt, max length = 4095 for QBD|QBCA|QBUK|QBAU, v11.0, not supported by QBOE", 4095, std::nullopt, 4095},
      {"opt, v8.0", std::nullopt, std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    // The field gets nothing but its comment, so the answers rest on that text alone. 41 and 500
    // stay two numbers here and give 500 as the widest, where AccessTextLength runs them together.
    // Version numbers are not lengths: v8.0 gives none, against 81 under the Access rule.
    QbxmlTemplates::LayoutField f;
    f.comment = c.comment;
    EXPECT_EQ(f.MaxLength(false), c.desktop) << c.comment;
    EXPECT_EQ(f.MaxLength(true), c.online) << c.comment;
    EXPECT_EQ(f.WidestLength(), c.widest) << c.comment;
  }
  // A job's full name: a customer's name of 41 and four levels beneath it.
  const auto* customer = Us().Record("CustomerRet");
  ASSERT_TRUE(customer);
  EXPECT_EQ(customer->Child("Name")->MaxLength(false), 41);
  // Five names of 41 make 205, and the four separators between them bring it to 209.
  EXPECT_EQ(customer->Child("FullName")->MaxLength(false), 209);
}

TEST(TemplateLayout, FieldClassification) {
  EXPECT_TRUE(IsAddressName("BillAddress"));
  EXPECT_TRUE(IsAddressName("siteaddressblock"));
  EXPECT_TRUE(IsAddressName("CompanyAddressForCustomer"));
  EXPECT_FALSE(IsAddressName("CreditCardAddress"));
  EXPECT_FALSE(IsAddressName("CREDITCARDADDRESS"));
  EXPECT_FALSE(IsAddressName("Phone"));
  // Fields made here have no children. That decides the first case below: Address is an address by
  // name, but without children it gets no column.
  auto field = [](const char* name) {
    LayoutField f;
    f.name = name;
    return f;
  };
  EXPECT_EQ(ClassifyField(field("Address")), FieldKind::NoColumn) << "an address name without children";
  EXPECT_EQ(ClassifyField(field("CustomerRef")), FieldKind::Reference);
  EXPECT_EQ(ClassifyField(field("DataExtRet")), FieldKind::LineRecord);
  EXPECT_EQ(ClassifyField(field("Memo")), FieldKind::Plain);

  // PaymentLine, ExpenseLine, ItemLine and ItemGroupLine get Txn in front, so that the
  // transactions holding them share one table for each line type. Under ItemGroupQueryRs the
  // prefix is left off, which keeps the lines of an item group apart from the group lines of
  // transactions.
  EXPECT_EQ(DetailTableBase("BillQueryRs", "ItemLineRet"), "TxnItemLine");
  EXPECT_EQ(DetailTableBase("BillQueryRs", "ItemGroupLineRet"), "TxnItemGroupLine");
  EXPECT_EQ(DetailTableBase("ItemGroupQueryRs", "ItemGroupLineRet"), "ItemGroupLine");
  EXPECT_EQ(DetailTableBase("CheckQueryRs", "ExpenseLineRet"), "TxnExpenseLine");
  EXPECT_EQ(DetailTableBase("X", "PaymentLineRet"), "TxnPaymentLine");
  EXPECT_EQ(DetailTableBase("InvoiceQueryRs", "InvoiceLineRet"), "InvoiceLine");
}

TEST(TemplateDerivation, ServerTablesOfEachEdition) {
  auto us = DeriveServerTables(Us(), InCatalogue);
  auto ca = DeriveServerTables(Ca(), InCatalogue);
  // Order follows the responses. entity and terms are in the catalogue and still give no table, as
  // their responses are combined lists; host and the preferences are not in it. itemfixedasset
  // stands once although two responses of that name exist.
  const auto usMain = Words(
      "currency company account customer employee othername vendor standardterms datedriventerms class "
      "salesrep customertype vendortype jobtype customermsg paymentmethod shipmethod salestaxcode todo "
      "itemservice itemnoninventory itemothercharge iteminventory iteminventoryassembly itemfixedasset "
      "itemsubtotal itemdiscount itempayment itemsalestax itemsalestaxgroup itemgroup payrollitemwage invoice "
      "estimate salesreceipt creditmemo receivepayment receivepaymenttodeposit charge purchaseorder bill "
      "vendorcredit billpaymentcheck billpaymentcreditcard salestaxpaymentcheck inventoryadjustment "
      "timetracking check creditcardcharge creditcardcredit journalentry deposit pricelevel dataextdef "
      "salesorder template itemreceipt payrollitemnonwage arrefundcreditcard buildassembly billingrate vehicle "
      "vehiclemileage transaction unitofmeasureset inventorysite itemsites transferinventory");
  // A detail table appears once, where the first record needing it is walked: dataextdetail leads
  // the list, although CustomerRet and ItemInventoryAssemblyRet both have a DataExtRet.
  const auto usDetail = Words(
      "dataextdetail employeepayrollinfodetail salesorpurchasedetail salesandpurchasedetail "
      "iteminventoryassemblylinedetail fixedassetsalesinfodetail itemsalestaxgrouplinedetail itemgrouplinedetail "
      "linkedtxndetail invoicelinedetail invoicelinegroupdetail estimatelinedetail estimatelinegroupdetail "
      "salesreceiptlinedetail salesreceiptlinegroupdetail creditmemolinedetail creditmemolinegroupdetail "
      "appliedtotxndetail purchaseorderlinedetail purchaseorderlinegroupdetail txnexpenselinedetail "
      "txnitemlinedetail txnitemgrouplinedetail txnpaymentlinedetail salestaxpaymentchecklinedetail "
      "inventoryadjustmentlinedetail journaldebitlinedetail journalcreditlinedetail cashbackinfodetail "
      "depositlinedetail pricelevelperitemdetail salesorderlinedetail salesorderlinegroupdetail "
      "refundappliedtotxndetail componentitemlinedetail billingrateperitemdetail relatedunitdetail "
      "defaultunitdetail transferinventorylinedetail");
  // These are the three line records inside EmployeePayrollInfoRet. The lines nested in invoice
  // groups give no server table of this kind.
  const auto sub = Words("earningsdetail sickhoursdetail vacationhoursdetail");
  const std::set<std::string> caMissing = {"salestaxcode", "itemsalestax", "itemsalestaxgroup",
                                           "salestaxpaymentcheck", "pricelevel", "arrefundcreditcard",
                                           "buildassembly", "billingrate", "vehicle", "vehiclemileage",
                                           "transaction", "unitofmeasureset", "inventorysite", "itemsites",
                                           "transferinventory"};
  std::vector<std::string> caMain;
  for (const auto& t : usMain)
    if (!caMissing.count(t)) caMain.push_back(t);
  // The Canadian currency record comes after the ship methods, and item
  // receipts and templates before sales orders.
  caMain.erase(std::find(caMain.begin(), caMain.end(), "currency"));
  caMain.insert(std::find(caMain.begin(), caMain.end(), "todo"), "currency");
  // tail is searched after the insertion, which may move the vector's storage and make earlier
  // iterators invalid.
  auto tail = std::find(caMain.begin(), caMain.end(), "salesorder");
  // The fatal check pins down the tail before it is cut off and written again in Canadian order; a
  // name newly added behind salesorder would otherwise be dropped silently.
  ASSERT_EQ(std::vector<std::string>(tail, caMain.end()), Words("salesorder template itemreceipt payrollitemnonwage"));
  caMain.erase(tail, caMain.end());
  for (const auto& t : Words("itemreceipt template salesorder payrollitemnonwage")) caMain.push_back(t);

  EXPECT_TRUE(IsSubsequence(Names(us, DerivedTable::Kind::Main), usMain));
  EXPECT_TRUE(IsSubsequence(Names(us, DerivedTable::Kind::Detail), usDetail));
  EXPECT_TRUE(IsSubsequence(Names(ca, DerivedTable::Kind::Main), caMain));
  EXPECT_EQ(Names(us, DerivedTable::Kind::SubDetail), sub);
  EXPECT_EQ(Names(ca, DerivedTable::Kind::SubDetail), sub);
  for (const auto& t : us)
    if (t.kind == DerivedTable::Kind::Main) {
      // The flag must agree with the record in both directions, true with a DataExtRet and false
      // without; detail tables are passed over.
      EXPECT_EQ(t.hasCustomFields, t.record->Child("DataExtRet") != nullptr) << t.name;
    }

  EXPECT_EQ(Names(us, DerivedTable::Kind::Main), usMain);
  EXPECT_EQ(Names(us, DerivedTable::Kind::Detail), usDetail);
  EXPECT_EQ(Names(ca, DerivedTable::Kind::Main), caMain);
  // The Canadian detail tables are the US ones but for those of the records
  // the Canadian edition does not have.
  const std::set<std::string> notCa = {
      "itemsalestaxgrouplinedetail", "txnpaymentlinedetail", "salestaxpaymentchecklinedetail",
      "pricelevelperitemdetail", "refundappliedtotxndetail", "componentitemlinedetail",
      "billingrateperitemdetail", "relatedunitdetail", "defaultunitdetail", "transferinventorylinedetail"};
  std::set<std::string> caDetail, wantDetail;
  // Sets leave order and repetition out of the comparison, so this checks which detail tables
  // exist in Canada and not when they are created.
  for (const auto& n : Names(ca, DerivedTable::Kind::Detail)) caDetail.insert(n);
  for (const auto& n : usDetail)
    if (!notCa.count(n)) wantDetail.insert(n);
  EXPECT_EQ(caDetail, wantDetail);
}

TEST(TemplateDerivation, AccessTablesOfEachEdition) {
  auto us = DeriveAccessTables(Us());
  auto ca = DeriveAccessTables(Ca());
  // No catalogue is asked here, so Host, CompanyActivity, BillToPay and the nine preferences
  // records get tables too. Names come from the record and keep template case:
  // AccountingPreferencesRet under PreferencesQueryRs gives AccountingPreferences. Report stands
  // once for the several report responses.
  const auto usMain = Words(
      "Currency Host Company CompanyActivity AccountingPreferences FinanceChargePreferences "
      "JobsAndEstimatesPreferences PurchasesAndVendorsPreferences ReportsPreferences "
      "SalesAndCustomersPreferences SalesTaxPreferences TimeTrackingPreferences CurrentAppAccessRights Account "
      "Customer Employee OtherName Vendor StandardTerms DateDrivenTerms Class SalesRep CustomerType VendorType "
      "JobType CustomerMsg PaymentMethod ShipMethod SalesTaxCode ToDo ItemService ItemNonInventory "
      "ItemOtherCharge ItemInventory ItemInventoryAssembly ItemFixedAsset ItemSubtotal ItemDiscount ItemPayment "
      "ItemSalesTax ItemSalesTaxGroup ItemGroup PayrollItemWage Invoice Estimate SalesReceipt CreditMemo "
      "ReceivePayment ReceivePaymentToDeposit Charge PurchaseOrder Bill VendorCredit BillPaymentCheck "
      "BillPaymentCreditCard BillToPay SalesTaxPaymentCheck InventoryAdjustment TimeTracking Check "
      "CreditCardCharge CreditCardCredit JournalEntry Deposit ListDeleted TxnDeleted DataEventRecoveryInfo "
      "PriceLevel Report DataEventSubscription UIEventSubscription UIExtensionSubscription DataExtDef "
      "TaxLineInfoDetail SalesOrder Template ItemReceipt PayrollItemNonWage ARRefundCreditCard BuildAssembly "
      "BillingRate Vehicle VehicleMileage Transaction UnitOfMeasureSet InventorySite ItemSites "
      "TransferInventory");
  const auto usDetail = Words(
      "DataExtDetail EmployeePayrollInfoDetail SalesOrPurchaseDetail SalesAndPurchaseDetail "
      "ItemInventoryAssemblyLineDetail FixedAssetSalesInfoDetail ItemSalesTaxGroupLineDetail ItemGroupLineDetail "
      "LinkedTxnDetail InvoiceLineDetail InvoiceLineGroupDetail EstimateLineDetail EstimateLineGroupDetail "
      "SalesReceiptLineDetail SalesReceiptLineGroupDetail CreditMemoLineDetail CreditMemoLineGroupDetail "
      "AppliedToTxnDetail PurchaseOrderLineDetail PurchaseOrderLineGroupDetail TxnExpenseLineDetail "
      "TxnItemLineDetail TxnItemGroupLineDetail TxnPaymentLineDetail SalesTaxPaymentCheckLineDetail "
      "InventoryAdjustmentLineDetail JournalDebitLineDetail JournalCreditLineDetail CashBackInfoDetail "
      "DepositLineDetail PriceLevelPerItemDetail COMCallbackInfoDetail ListEventSubscriptionDetail "
      "TxnEventSubscriptionDetail CompanyFileEventSubscriptionDetail MenuExtensionSubscriptionDetail "
      "SalesOrderLineDetail SalesOrderLineGroupDetail RefundAppliedToTxnDetail ComponentItemLineDetail "
      "BillingRatePerItemDetail RelatedUnitDetail DefaultUnitDetail TransferInventoryLineDetail");
  // The suffix is added to whatever precedes Ret, so TxnLineDetailRet becomes TxnLineDetailDetail.
  // The nested ItemLineDetail has no Txn in front, unlike TxnItemLineDetail among the detail
  // tables.
  const auto usNested = Words(
      "EarningsDetail SickHoursDetail VacationHoursDetail TxnLineDetailDetail ItemLineDetail SubmenuDetail "
      "MenuItemDetail");
  const auto caMain = Words(
      "Host Company CompanyActivity Preferences Account Customer Employee OtherName Vendor StandardTerms "
      "DateDrivenTerms Class SalesRep CustomerType VendorType JobType CustomerMsg PaymentMethod ShipMethod "
      "TaxCode Currency ToDo ItemService ItemNonInventory ItemOtherCharge ItemInventory ItemInventoryAssembly "
      "ItemFixedAsset ItemSubtotal ItemDiscount ItemPayment ItemGroup PayrollItemWage Invoice Estimate "
      "SalesReceipt CreditMemo ReceivePayment ReceivePaymentToDeposit Charge PurchaseOrder Bill VendorCredit "
      "BillPaymentCheck BillPaymentCreditCard BillToPay InventoryAdjustment TimeTracking Check CreditCardCharge "
      "CreditCardCredit JournalEntry Deposit ListDeleted TxnDeleted Report DataExtDef ItemReceipt Template "
      "SalesOrder PayrollItemNonWage");

  EXPECT_TRUE(IsSubsequence(Names(us, DerivedTable::Kind::Main), usMain));
  EXPECT_TRUE(IsSubsequence(Names(us, DerivedTable::Kind::Detail), usDetail));
  EXPECT_TRUE(IsSubsequence(Names(us, DerivedTable::Kind::SubDetail), usNested));
  EXPECT_TRUE(IsSubsequence(Names(ca, DerivedTable::Kind::Main), caMain));

  EXPECT_EQ(Names(us, DerivedTable::Kind::Main), usMain);
  EXPECT_EQ(Names(us, DerivedTable::Kind::Detail), usDetail);
  EXPECT_EQ(Names(us, DerivedTable::Kind::SubDetail), usNested);
  EXPECT_EQ(Names(ca, DerivedTable::Kind::Main), caMain);
  std::vector<std::string> caDetail;
  const std::set<std::string> notCa = {
      "ItemSalesTaxGroupLineDetail", "TxnPaymentLineDetail", "SalesTaxPaymentCheckLineDetail",
      "PriceLevelPerItemDetail", "COMCallbackInfoDetail", "ListEventSubscriptionDetail",
      "TxnEventSubscriptionDetail", "CompanyFileEventSubscriptionDetail", "MenuExtensionSubscriptionDetail"};
  // From RefundAppliedToTxnDetail on, the US list holds details that Canada lacks, so the loop
  // stops there; the absent names ahead of that point are filtered by notCa. The result keeps US
  // order and is compared as a vector, so here, unlike in the server test, order counts.
  for (const auto& n : usDetail) {
    if (n == "RefundAppliedToTxnDetail") break;
    if (!notCa.count(n)) caDetail.push_back(n);
  }
  EXPECT_EQ(Names(ca, DerivedTable::Kind::Detail), caDetail);
  // TxnLineDetailDetail is missing, in line with the Canadian LinkedTxnRet having no
  // TxnLineDetailRet, and so are the menu tables, whose subscription parts do not occur in Canada.
  EXPECT_EQ(Names(ca, DerivedTable::Kind::SubDetail),
            Words("EarningsDetail SickHoursDetail VacationHoursDetail ItemLineDetail"));
}

TEST(TemplateLayout, CanadianTransactionsCarryCanadianTaxes) {
  const auto* invoice = Ca().Record("InvoiceRet");
  ASSERT_TRUE(invoice);
  for (auto name : {"Tax1Total", "Tax2Total", "IsTaxIncluded", "CustomerTaxCodeRef"})
    EXPECT_TRUE(invoice->Child(name)) << name;
  for (auto name : {"ItemSalesTaxRef", "SalesTaxPercentage", "SalesTaxTotal", "CustomerSalesTaxCodeRef"})
    EXPECT_FALSE(invoice->Child(name)) << name;
  EXPECT_TRUE(invoice->Child("InvoiceLineRet")->Child("TaxCodeRef"));
  // A group line has a TxnLineID in the US layout and none in the Canadian one, so code reading it
  // must expect null from Child for Canada.
  EXPECT_FALSE(invoice->Child("InvoiceLineGroupRet")->Child("TxnLineID"));
  EXPECT_TRUE(Us().Record("InvoiceRet")->Child("InvoiceLineGroupRet")->Child("TxnLineID"));
  EXPECT_FALSE(invoice->Child("LinkedTxnRet")->Child("TxnLineDetailRet"));
  EXPECT_EQ(ClassifyField(*invoice->Child("BillAddress")), FieldKind::Address);
  EXPECT_TRUE(invoice->Child("BillAddress")->Child("Province"));
}
