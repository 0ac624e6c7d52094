// A renamed or moved list record as QuickBooks shows it: every reference to it
// and to its sub-records answers with the current name, its sub-records'
// full names and levels follow it, and none of the records that name it
// counts as modified.
#include "platform/runtime/Clock.h"
#include "platform/runtime/OleDate.h"
#include "platform/runtime/Text.h"
#include "qbsim/tests/SimTestSupport.h"

using namespace QbSimTest;
using platform::xml::ChildText;

namespace {

struct Books {
  std::string path = NewCompany();
  Client c{path};
  std::string Add(const std::string& rq) { return Added(c, rq); }
  std::string Customer(const std::string& name, const std::string& parentId = "") {
    return Add("<CustomerAddRq><CustomerAdd><Name>" + name + "</Name>" +
               (parentId.empty() ? "" : "<ParentRef><ListID>" + parentId + "</ListID></ParentRef>") +
               "</CustomerAdd></CustomerAddRq>");
  }
  std::string Invoice(const std::string& customerId) {
    return Add("<InvoiceAddRq><InvoiceAdd><CustomerRef><ListID>" + customerId +
               "</ListID></CustomerRef><InvoiceLineAdd><ItemRef><FullName>Work</FullName></ItemRef>"
               "<Amount>10.00</Amount></InvoiceLineAdd></InvoiceAdd></InvoiceAddRq>");
  }
  std::string Ask(const std::string& type, const std::string& id, const char* idTag = "ListID") {
    return c.Send("<" + type + "QueryRq><" + idTag + ">" + id + "</" + idTag + "><IncludeLineItems>true</IncludeLineItems></" +
                  type + "QueryRq>");
  }
  // A modify of a customer with its current edit sequence.
  int ModCustomer(const std::string& id, const std::string& change) {
    Response now(Ask("Customer", id));
    std::string seq = ChildText(now.Rs().first_child(), "EditSequence");
    Response r(c.Send("<CustomerModRq><CustomerMod><ListID>" + id + "</ListID><EditSequence>" + seq +
                      "</EditSequence>" + change + "</CustomerMod></CustomerModRq>"));
    return r.Status();
  }
};

struct Seen {
  std::string fullName, parentName, sublevel, modified;
};
Seen CustomerSeen(Books& b, const std::string& id) {
  Response r(b.Ask("Customer", id));
  auto ret = r.Rs().first_child();
  return {ChildText(ret, "FullName"), ChildText(ret.child("ParentRef"), "FullName"), ChildText(ret, "Sublevel"),
          ChildText(ret, "TimeModified")};
}

}  // namespace

TEST(QbSimRename, ReferencesAndSubRecordsFollowARenamedParentUnmodified) {
  platform::Clock::SetDate(platform::OleDate::FromParts(2022, 3, 4, 9, 0, 0));
  Books b;
  b.Add("<AccountAddRq><AccountAdd><Name>Sales</Name><AccountType>Income</AccountType></AccountAdd></AccountAddRq>");
  b.Add("<ItemServiceAddRq><ItemServiceAdd><Name>Work</Name><SalesOrPurchase><AccountRef><FullName>Sales"
        "</FullName></AccountRef></SalesOrPurchase></ItemServiceAdd></ItemServiceAddRq>");
  std::string parent = b.Customer("Moreau"), job = b.Customer("Job 13", parent), sub = b.Customer("Phase 2", job);
  std::string parentInv = b.Invoice(parent), jobInv = b.Invoice(job), subInv = b.Invoice(sub);
  Response before(b.Ask("Invoice", jobInv, "TxnID"));
  const std::string invoiceModified = ChildText(before.Rs().first_child(), "TimeModified");
  const Seen jobBefore = CustomerSeen(b, job);

  platform::Clock::SetDate(platform::OleDate::FromParts(2022, 3, 5, 9, 0, 0));
  ASSERT_EQ(b.ModCustomer(parent, "<Name>Renamed Parent</Name>"), 0);

  const Seen j = CustomerSeen(b, job), s = CustomerSeen(b, sub);
  EXPECT_EQ(j.fullName, "Renamed Parent:Job 13");
  EXPECT_EQ(j.parentName, "Renamed Parent");
  EXPECT_EQ(s.fullName, "Renamed Parent:Job 13:Phase 2");
  EXPECT_EQ(s.parentName, "Renamed Parent:Job 13");
  EXPECT_EQ(j.modified, jobBefore.modified) << "a job is not modified by its parent's rename";
  struct Case {
    std::string txn, name;
  };
  for (const Case& k : {Case{parentInv, "Renamed Parent"}, Case{jobInv, "Renamed Parent:Job 13"},
                        Case{subInv, "Renamed Parent:Job 13:Phase 2"}}) {
    Response r(b.Ask("Invoice", k.txn, "TxnID"));
    auto ret = r.Rs().first_child();
    EXPECT_EQ(ChildText(ret.child("CustomerRef"), "FullName"), k.name);
    EXPECT_EQ(ChildText(ret, "TimeModified"), invoiceModified) << k.name;
  }
  // What was modified since the rename: the parent alone.
  Response since(b.c.Send("<CustomerQueryRq><FromModifiedDate>2022-03-05T00:00:00</FromModifiedDate>"
                          "</CustomerQueryRq><InvoiceQueryRq><ModifiedDateRangeFilter><FromModifiedDate>"
                          "2022-03-05T00:00:00</FromModifiedDate></ModifiedDateRangeFilter></InvoiceQueryRq>"));
  EXPECT_EQ(since.Values("FullName", 0), std::vector<std::string>{"Renamed Parent"});
  EXPECT_EQ(since.Status(1), 1) << "no invoice counts as modified";
  // A filter by the new name finds the job's invoices.
  Response byName(b.c.Send("<InvoiceQueryRq><EntityFilter><FullName>Renamed Parent:Job 13</FullName>"
                           "</EntityFilter></InvoiceQueryRq>"));
  EXPECT_EQ(byName.Values("TxnID"), std::vector<std::string>{jobInv});
}

TEST(QbSimRename, AJobMovedToAnotherCustomerTakesItsNameLevelAndSubJobsAlong) {
  Books b;
  std::string a = b.Customer("Alpha"), bravo = b.Customer("Bravo"), bJob = b.Customer("Site", bravo);
  std::string job = b.Customer("Kitchen", a), sub = b.Customer("Tiles", job);
  const std::string subModified = CustomerSeen(b, sub).modified;

  // Under another customer's job: one level deeper, its sub-job with it.
  ASSERT_EQ(b.ModCustomer(job, "<ParentRef><ListID>" + bJob + "</ListID></ParentRef>"), 0);
  Seen j = CustomerSeen(b, job), s = CustomerSeen(b, sub);
  EXPECT_EQ(j.fullName, "Bravo:Site:Kitchen");
  EXPECT_EQ(j.parentName, "Bravo:Site");
  EXPECT_EQ(j.sublevel, "2");
  EXPECT_EQ(s.fullName, "Bravo:Site:Kitchen:Tiles");
  EXPECT_EQ(s.parentName, "Bravo:Site:Kitchen");
  EXPECT_EQ(s.sublevel, "3");
  EXPECT_EQ(s.modified, subModified);

  // Under one of its own sub-jobs it would stand nowhere: refused, nothing moves.
  EXPECT_EQ(b.ModCustomer(job, "<ParentRef><ListID>" + sub + "</ListID></ParentRef>"), 3180);
  EXPECT_EQ(CustomerSeen(b, job).fullName, "Bravo:Site:Kitchen");
  // A name of the new place already in use is refused too.
  b.Customer("Kitchen", a);
  EXPECT_EQ(b.ModCustomer(job, "<ParentRef><ListID>" + a + "</ListID></ParentRef>"), 3100);
  EXPECT_EQ(CustomerSeen(b, sub).fullName, "Bravo:Site:Kitchen:Tiles");
}

// QuickBooks refuses a text longer than its field takes (41 characters of a
// customer's name, 209 of its full name) and stores nothing of the request;
// a rename that would carry a sub-record's full name past its length is
// refused the same way. Online, where the layouts give no such length for a
// name, the text is kept whole.
TEST(QbSimRename, ATextLongerThanItsFieldTakesIsRefusedAndChangesNothing) {
  Books b;
  const std::string longest(41, 'n'), tooLong(42, 'n');
  std::string top = b.Customer(longest);
  std::string job = b.Customer(longest, top), sub = b.Customer(longest, job), deeper = b.Customer(longest, sub);
  std::string deepest = b.Customer(longest, deeper);
  EXPECT_EQ(platform::Utf8Length(CustomerSeen(b, deepest).fullName), 209u);

  Response add(b.c.Send("<CustomerAddRq><CustomerAdd><Name>" + tooLong + "</Name></CustomerAdd></CustomerAddRq>"));
  EXPECT_EQ(add.Status(), 3070);
  EXPECT_NE(std::string(add.Rs().attribute("statusMessage").value()).find("\"Name\""), std::string::npos);
  EXPECT_EQ(Response(b.c.Send("<CustomerQueryRq><FullName>" + tooLong + "</FullName></CustomerQueryRq>")).Status(), 500)
      << "no such customer";
  // Characters are counted, not bytes.
  b.Customer(std::string("\xc3\xa9") + std::string(40, 'e'));

  EXPECT_EQ(b.ModCustomer(top, "<Name>" + tooLong + "</Name>"), 3070);
  EXPECT_EQ(b.ModCustomer(job, "<CompanyName>" + tooLong + "</CompanyName>"), 3070);
  // Under a parent one character longer, the deepest job's full name would be 210.
  std::string other = b.Customer(longest.substr(1) + "x");
  EXPECT_EQ(b.ModCustomer(job, "<ParentRef><ListID>" + other + "</ListID></ParentRef>"), 0)
      << "same length: every full name still fits";
  std::string wider = b.Customer("xx");
  std::string widerJob = b.Customer(longest, wider);
  EXPECT_EQ(b.ModCustomer(job, "<ParentRef><ListID>" + widerJob + "</ListID></ParentRef>"), 3070);
  EXPECT_EQ(CustomerSeen(b, deepest).fullName.substr(0, 42), longest.substr(1) + "x:") << "nothing moved";
  EXPECT_EQ(b.ModCustomer(top, "<Name>shorter</Name>"), 0);

  QbSim::HostInfo host;
  host.online = true;
  Client online(NewCompany("online.qbw", host));
  Response kept(online.Send("<CustomerAddRq><CustomerAdd><Name>" + std::string(60, 'o') + "</Name></CustomerAdd></CustomerAddRq>"));
  EXPECT_EQ(kept.Status(), 0);
  EXPECT_EQ(ChildText(kept.Rs().first_child(), "Name"), std::string(60, 'o'));
}
