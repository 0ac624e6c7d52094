// Company activity, cleared status, account-type and template queries, and
// what a query by name answers when some or none of the names are known.
#include <set>

#include "qbsim/tests/SimTestSupport.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/OleDate.h"

using namespace QbSimTest;
using platform::xml::ChildText;

namespace {

// The clock is set before the company is created, so the restore time a fresh company reports can
// be checked against a known value. The test then replaces that answer twice, first by setting
// both times directly and then by importing a response, and queries again after each step.
TEST(QbSimCompany, CompanyActivityAnswersBothTimesInLayoutOrder) {
  platform::Clock::SetDate(platform::OleDate::FromParts(2021, 5, 6, 7, 8, 9));
  auto path = NewCompany();
  Client c(path);
  Response fresh(c.Send("<CompanyActivityQueryRq/>"));
  ASSERT_EQ(fresh.Status(), 0);
  auto ret = fresh.Rs().first_child();
  ASSERT_STREQ(ret.name(), "CompanyActivityRet");
  // The reader takes the two times by position: restore first, condense second.
  auto kids = platform::xml::ChildElements(ret);
  // Stops the test here on a wrong count, since the lines below index kids[0] and kids[1]
  // directly.
  ASSERT_EQ(kids.size(), 2u);
  EXPECT_STREQ(kids[0].name(), "LastRestoreTime");
  EXPECT_STREQ(kids[1].name(), "LastCondenseTime");
  // The first 19 characters are exactly the date and time, "2021-05-06T07:08:09". Anything after
  // them, such as a UTC offset, is left out of the comparison.
  EXPECT_EQ(platform::xml::Text(kids[0]).substr(0, 19), "2021-05-06T07:08:09");

  // The arguments after the path are restore, then condense. The two values differ in every date
  // and time part, so swapped fields would fail the checks below, and both must come back word for
  // word, offset included.
  QbSim::SetCompanyActivity(path, "2022-01-02T03:04:05-05:00", "2020-11-12T13:14:15-05:00");
  Response set(c.Send("<CompanyActivityQueryRq requestID=\"7\"/>"));
  EXPECT_STREQ(set.Rs().attribute("requestID").value(), "7");
  EXPECT_EQ(set.Values("LastRestoreTime"), std::vector<std::string>{"2022-01-02T03:04:05-05:00"});
  EXPECT_EQ(set.Values("LastCondenseTime"), std::vector<std::string>{"2020-11-12T13:14:15-05:00"});

  // An imported CompanyActivityRet is what the file answers from then on.
  QbSim::ImportResponse(path,
                        "<QBXML><QBXMLMsgsRs><CompanyActivityQueryRs statusCode=\"0\">"
                        "<CompanyActivityRet><LastRestoreTime>2019-01-01T00:00:00</LastRestoreTime>"
                        "</CompanyActivityRet></CompanyActivityQueryRs></QBXMLMsgsRs></QBXML>");
  // The imported text carries no offset and must come back without one. It also has no condense
  // time, so only the restore time is checked.
  EXPECT_EQ(Response(c.Send("<CompanyActivityQueryRq/>")).Values("LastRestoreTime"),
            std::vector<std::string>{"2019-01-01T00:00:00"});
}

// Builds one check with one expense line, then changes the cleared status of the whole transaction
// and of the line separately. The later refusals reuse the same IDs, so the order of the steps
// matters.
TEST(QbSimCompany, ClearedStatusModMarksATransactionOrOneOfItsLines) {
  auto path = NewCompany();
  Client c(path);
  Added(c, "<AccountAddRq><AccountAdd><Name>Checking</Name><AccountType>Bank</AccountType></AccountAdd></AccountAddRq>");
  Added(c, "<AccountAddRq><AccountAdd><Name>Rent</Name><AccountType>Expense</AccountType></AccountAdd></AccountAddRq>");
  Response check(c.Send("<CheckAddRq><CheckAdd><AccountRef><FullName>Checking</FullName></AccountRef>"
                        "<TxnDate>2021-03-01</TxnDate><ExpenseLineAdd><AccountRef><FullName>Rent</FullName>"
                        "</AccountRef><Amount>100.00</Amount></ExpenseLineAdd></CheckAdd></CheckAddRq>"));
  ASSERT_EQ(check.Status(), 0);
  auto ret = check.Rs().first_child();
  std::string txn = ChildText(ret, "TxnID");
  std::string line = ChildText(ret.child("ExpenseLineRet"), "TxnLineID");
  // Kept for the comparison at the end, which covers the accepted status changes as well as the
  // refused ones: neither may give the check a new edit sequence.
  std::string before = ChildText(ret, "EditSequence");
  // An empty line ID would make the helper below leave out TxnLineID, and the line checks would
  // then silently address the whole transaction.
  ASSERT_FALSE(line.empty());
  EXPECT_EQ(QbSim::ClearedStatus(path, txn), "NotCleared");

  // An empty lineId leaves the TxnLineID element out altogether, which makes the request apply to
  // the transaction itself.
  auto mod = [&](const std::string& id, const std::string& lineId, const std::string& status) {
    return Response(c.Send("<ClearedStatusModRq requestID=\"1\"><ClearedStatusMod><TxnID>" + id + "</TxnID>" +
                           (lineId.empty() ? "" : "<TxnLineID>" + lineId + "</TxnLineID>") +
                           "<ClearedStatus>" + status + "</ClearedStatus></ClearedStatusMod></ClearedStatusModRq>"));
  };
  Response whole = mod(txn, "", "Cleared");
  EXPECT_EQ(whole.Status(), 0);
  EXPECT_STREQ(whole.Rs().name(), "ClearedStatusModRs");
  EXPECT_FALSE(whole.Rs().first_child()) << "QuickBooks answers an empty ClearedStatusModRs";
  EXPECT_EQ(QbSim::ClearedStatus(path, txn), "Cleared");
  // The line gets a different word from the "Cleared" already on the transaction, so a status
  // written to the wrong place shows up in one of the next two checks.
  EXPECT_EQ(mod(txn, line, "Pending").Status(), 0);
  EXPECT_EQ(QbSim::ClearedStatus(path, txn, line), "Pending");
  EXPECT_EQ(QbSim::ClearedStatus(path, txn), "Cleared") << "a line's status is its own";

  // Unknown transactions and lines are refused; the record is not touched.
  Response unknown = mod("FFFF-1", "", "Cleared");
  EXPECT_EQ(unknown.Status(), 3120);
  EXPECT_NE(std::string(unknown.Rs().attribute("statusMessage").value()).find("FFFF-1"), std::string::npos);
  EXPECT_EQ(mod(txn, "FFFF-2", "Cleared").Status(), 3120);
  // This ID belongs to an existing account, so the refusal comes from the kind of record and not
  // from an ID nobody has.
  std::string checkingId = ChildText(ret.child("AccountRef"), "ListID");
  EXPECT_EQ(mod(checkingId, "", "Cleared").Status(), 3120) << "a list record has no cleared status";
  Response after(c.Send("<CheckQueryRq><TxnID>" + txn + "</TxnID></CheckQueryRq>"));
  EXPECT_EQ(ChildText(after.Rs().first_child(), "EditSequence"), before);
  // A status word QuickBooks does not know fails the whole request.
  EXPECT_THROW(mod(txn, "", "Reconciled"), platform::ComponentError);
}

TEST(QbSimQuery, AccountTypeFilterKeepsTheAccountsOfThoseTypes) {
  auto path = NewCompany();
  Client c(path);
  // Only the first entry needs to spell out std::pair: the list's element type is deduced from it
  // and the other braces convert to it. Both members are plain C strings, which is why the
  // concatenation below starts from a std::string.
  for (auto [name, type] : {std::pair{"Checking", "Bank"}, {"Savings", "Bank"}, {"Sales", "Income"},
                            {"Rent", "Expense"}, {"Other", "OtherIncome"}})
    Added(c, std::string("<AccountAddRq><AccountAdd><Name>") + name + "</Name><AccountType>" + type +
                 "</AccountType></AccountAdd></AccountAddRq>");
  // One query: the filter XML placed inside AccountQueryRq, the names expected in answer order,
  // and the expected status, where 1 means nothing matched.
  struct Case {
    std::string filter;
    std::vector<std::string> names;
    int status;
  };
  // Names are expected in alphabetical order, not in the order added or the order of the types
  // asked for: Income, OtherIncome, Expense still gives Other, Rent, Sales. MaxReturned cuts that
  // ordered list, so of the two Bank accounts only Checking remains. CreditCard is a valid type
  // that no account here has, hence status 1 with no names.
  for (const auto& k : {Case{"<AccountType>Bank</AccountType>", {"Checking", "Savings"}, 0},
                        Case{"<AccountType>Income</AccountType><AccountType>OtherIncome</AccountType>"
                             "<AccountType>Expense</AccountType>",
                             {"Other", "Rent", "Sales"}, 0},
                        Case{"<AccountType>CreditCard</AccountType>", {}, 1},
                        Case{"<MaxReturned>1</MaxReturned><AccountType>Bank</AccountType>", {"Checking"}, 0}}) {
    Response r(c.Send("<AccountQueryRq>" + k.filter + "</AccountQueryRq>"));
    EXPECT_EQ(r.Status(), k.status) << k.filter;
    EXPECT_EQ(r.Values("Name"), k.names) << k.filter;
  }
  // A word that is not an account type makes Send throw, unlike a valid type without accounts,
  // which answers with status 1.
  EXPECT_THROW(c.Send("<AccountQueryRq><AccountType>Banking</AccountType></AccountQueryRq>"),
               platform::ComponentError);
}

TEST(QbSimQuery, TemplateQueryAnswersInactiveTemplatesToo) {
  auto path = NewCompany();
  Client c(path);
  Added(c, "<TemplateAddRq><TemplateAdd><Name>Current</Name></TemplateAdd></TemplateAddRq>");
  Added(c, "<TemplateAddRq><TemplateAdd><Name>Retired</Name><IsActive>0</IsActive></TemplateAdd></TemplateAddRq>");
  EXPECT_EQ(Response(c.Send("<TemplateQueryRq/>")).Values("Name"),
            (std::vector<std::string>{"Current", "Retired"}));
  // Other lists keep their active-only default.
  Added(c, "<ClassAddRq><ClassAdd><Name>Gone</Name><IsActive>0</IsActive></ClassAdd></ClassAddRq>");
  // Gone is the only class added, so status 1 shows that the default query left the inactive
  // record out.
  EXPECT_EQ(Response(c.Send("<ClassQueryRq/>")).Status(), 1);
}

TEST(QbSimQuery, ItemSitesOfACompanyWithoutSitesAnswerNoMatch) {
  // A full populate asks every table of a 10.0 session, item sites included:
  // a company without sites answers "no match", not a refused request.
  auto path = NewCompany();
  Client c(path);
  EXPECT_EQ(Response(c.Send("<ItemSitesQueryRq/>")).Status(), 1);
}

TEST(QbSimQuery, NamesQuickBooksCannotFindMakeTheAnswerPartial) {
  auto path = NewCompany();
  Client c(path);
  Added(c, "<CustomerAddRq><CustomerAdd><Name>Known</Name></CustomerAdd></CustomerAddRq>");
  // The request's inner XML, the status expected for it, and the names that must still come back
  // with that status.
  struct Case {
    std::string ask;
    int status;
    std::vector<std::string> names;
  };
  // A query naming records answers 500 (Warn) when any named one is missing,
  // also when none is found, with the records it did find; a filter that
  // finds nothing is "no match".
  for (const auto& k : {Case{"<FullName>Known</FullName>", 0, {"Known"}},
                        Case{"<FullName>Known</FullName><FullName>Nobody</FullName>", 500, {"Known"}},
                        Case{"<FullName>Nobody</FullName>", 500, {}},
                        Case{"<ListID>80000099-1</ListID>", 500, {}},
                        Case{"<NameFilter><MatchCriterion>StartsWith</MatchCriterion><Name>Nob</Name></NameFilter>", 1, {}}}) {
    Response r(c.Send("<CustomerQueryRq>" + k.ask + "</CustomerQueryRq>"));
    EXPECT_EQ(r.Status(), k.status) << k.ask;
    EXPECT_EQ(r.Values("Name"), k.names) << k.ask;
    // The severity and message are checked only for the partial answers; the found and no-match
    // cases are judged by status and names alone.
    if (k.status == 500) {
      EXPECT_STREQ(r.Rs().attribute("statusSeverity").value(), "Warn");
      EXPECT_NE(std::string(r.Rs().attribute("statusMessage").value()).find("could not be found"), std::string::npos);
    }
  }
}

// Invoices one plain line and one group line, then follows the quantities and amounts from the
// group's definition through to the invoice totals.
TEST(QbSimWrite, GroupLinesHoldTheItemLinesOfTheirGroup) {
  auto path = NewCompany();
  Client c(path);
  Added(c, "<AccountAddRq><AccountAdd><Name>Sales</Name><AccountType>Income</AccountType></AccountAdd></AccountAddRq>");
  Added(c, "<AccountAddRq><AccountAdd><Name>AR</Name><AccountType>AccountsReceivable</AccountType></AccountAdd></AccountAddRq>");
  Added(c, "<CustomerAddRq><CustomerAdd><Name>Buyer</Name></CustomerAdd></CustomerAddRq>");
  for (auto [name, price] : {std::pair{"Fitting", "60.00"}, {"Cable", "2.50"}})
    Added(c, std::string("<ItemServiceAddRq><ItemServiceAdd><Name>") + name + "</Name><SalesOrPurchase><Desc>" + name +
                 " work</Desc><Price>" + price + "</Price><AccountRef><FullName>Sales</FullName></AccountRef>"
                 "</SalesOrPurchase></ItemServiceAdd></ItemServiceAddRq>");
  // The quantities here are per single group: 1 Fitting and 10 Cable. Invoicing the group
  // multiplies them.
  Added(c, "<ItemGroupAddRq><ItemGroupAdd><Name>Pack</Name><ItemDesc>Fitting with cable</ItemDesc>"
           "<ItemGroupLine><ItemRef><FullName>Fitting</FullName></ItemRef><Quantity>1</Quantity></ItemGroupLine>"
           "<ItemGroupLine><ItemRef><FullName>Cable</FullName></ItemRef><Quantity>10</Quantity></ItemGroupLine>"
           "</ItemGroupAdd></ItemGroupAddRq>");
  // The plain line gives its own Rate of 50.00, which takes the place of the item's price of
  // 60.00. The group is sold twice without a rate, so its lines use the item prices: 2 x 1 x 60.00
  // = 120.00 and 2 x 10 x 2.50 = 50.00, together 170.00.
  Response inv(c.Send("<InvoiceAddRq><InvoiceAdd><CustomerRef><FullName>Buyer</FullName></CustomerRef>"
                      "<InvoiceLineAdd><ItemRef><FullName>Fitting</FullName></ItemRef><Quantity>1</Quantity>"
                      "<Rate>50.00</Rate></InvoiceLineAdd><InvoiceLineGroupAdd><ItemGroupRef><FullName>Pack</FullName>"
                      "</ItemGroupRef><Quantity>2</Quantity></InvoiceLineGroupAdd></InvoiceAdd></InvoiceAddRq>"));
  ASSERT_EQ(inv.Status(), 0);
  auto ret = inv.Rs().first_child();
  auto group = ret.child("InvoiceLineGroupRet");
  ASSERT_TRUE(group);
  EXPECT_EQ(ChildText(group, "Desc"), "Fitting with cable");
  EXPECT_EQ(ChildText(group, "TotalAmount"), "170.00");
  std::vector<std::string> items, quantities, amounts;
  // Starts with the group's own line ID. With the IDs of its two item lines the set must reach
  // three, and any repeated ID would leave it smaller.
  std::set<std::string> lineIds{ChildText(group, "TxnLineID")};
  for (auto l : platform::xml::Children(group, "InvoiceLineRet")) {
    items.push_back(ChildText(l.child("ItemRef"), "FullName"));
    quantities.push_back(ChildText(l, "Quantity"));
    amounts.push_back(ChildText(l, "Amount"));
    lineIds.insert(ChildText(l, "TxnLineID"));
  }
  EXPECT_EQ(items, (std::vector<std::string>{"Fitting", "Cable"}));
  EXPECT_EQ(quantities, (std::vector<std::string>{"2", "20"}));
  EXPECT_EQ(amounts, (std::vector<std::string>{"120.00", "50.00"}));
  EXPECT_EQ(lineIds.size(), 3u) << "every line has an ID of its own";
  // The group's own fields come before its item lines, and the invoice counts it.
  EXPECT_STREQ(platform::xml::ChildElements(group).back().name(), "InvoiceLineRet");
  // The plain line's 50.00 plus the group's 170.00. Adding the group total and its item lines
  // together would count the 170.00 twice.
  EXPECT_EQ(ChildText(ret, "Subtotal"), "220.00");
  EXPECT_EQ(ChildText(ret, "BalanceRemaining"), "220.00");
}

}  // namespace

// A record changed twice in one second gets a new edit sequence each time,
// but its time modified stays the clock's: a refresh asking for the records
// modified up to now must find it.
TEST(QbSimWrite, TwoChangesInOneSecondKeepTheTimeModifiedOnTheClock) {
  // The clock is set once and not moved again, so the add and both changes fall in the same
  // second.
  platform::Clock::SetDate(platform::OleDate::FromParts(2021, 5, 6, 7, 8, 9));
  auto path = NewCompany();
  Client c(path);
  Response added(c.Send("<CustomerAddRq><CustomerAdd><Name>Twice</Name></CustomerAdd></CustomerAddRq>"));
  ASSERT_EQ(added.Status(), 0);
  const std::string id = ChildText(added.Rs().first_child(), "ListID");
  // Collects each edit sequence handed out, beginning with the one from the add, so that a repeat
  // of any earlier value is caught and not just a repeat of the last.
  std::set<std::string> sequences{ChildText(added.Rs().first_child(), "EditSequence")};
  std::string seq = *sequences.begin();
  for (const char* memo : {"one", "two"}) {
    // Each change must send the record's current edit sequence, so seq is replaced from every
    // answer before the next round.
    Response mod(c.Send("<CustomerModRq><CustomerMod><ListID>" + id + "</ListID><EditSequence>" + seq +
                        "</EditSequence><Notes>" + memo + "</Notes></CustomerMod></CustomerModRq>"));
    ASSERT_EQ(mod.Status(), 0) << memo;
    auto ret = mod.Rs().first_child();
    seq = ChildText(ret, "EditSequence");
    EXPECT_TRUE(sequences.insert(seq).second) << "edit sequence " << seq << " given twice";
    EXPECT_EQ(ChildText(ret, "TimeModified"), ChildText(added.Rs().first_child(), "TimeModified")) << memo;
  }
  // Both bounds are the clock's own second, so the range has to include its ends. A time modified
  // pushed even one second ahead to keep changes apart would put the record outside it.
  Response upToNow(c.Send("<CustomerQueryRq><FromModifiedDate>2021-05-06T07:08:09</FromModifiedDate>"
                          "<ToModifiedDate>2021-05-06T07:08:09</ToModifiedDate></CustomerQueryRq>"));
  EXPECT_EQ(upToNow.Values("Name"), std::vector<std::string>{"Twice"});
}
