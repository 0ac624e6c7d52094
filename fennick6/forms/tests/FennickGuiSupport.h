#pragma once
// The window tests' company: a company file of the simulated QuickBooks
// with the records a test adds by request, open on the thread's shared
// session, beside the test's form.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <string>
#include <vector>

#include "Pavimo60/session/QBConnection.h"
#include "Pavimo60/session/xmlBldr.h"
#include "fennick6/uxGlobals.h"
#include "platform/controlhost/testing/GuiTestSupport.h"
#include "qbsim/QbSim.h"
#include "platform/runtime/Clock.h"
#include "platform/testing/TestEnv.h"

namespace Fennick6::guitest {

// One add request's body per record: {"Account", "<Name>Checking</Name>..."}.
struct Rec {
  std::string type, body;
};

inline void Send(const std::vector<Rec>& recs) {
  for (const auto& r : recs) {
    auto b = Pavimo60::xmlBldr::Create();
    b->NewClear();
    b->InsertRawXML("<" + r.type + "AddRq><" + r.type + "Add>" + r.body + "</" + r.type + "Add></" + r.type +
                    "AddRq>");
    b->NewSendRequest();
  }
}

inline std::string Ref(const std::string& tag, const std::string& fullName) {
  return "<" + tag + "><FullName>" + fullName + "</FullName></" + tag + ">";
}

// Accounts with numbers, classes, customers with jobs and items of several
// kinds.
inline std::vector<Rec> SmallCompany() {
  auto acc = [](const char* name, const char* number, const char* type) {
    std::string b = std::string("<Name>") + name + "</Name><AccountType>" + type + "</AccountType>";
    if (*number) b += std::string("<AccountNumber>") + number + "</AccountNumber>";
    return Rec{"Account", b};
  };
  return {
      acc("12-Month Prepaid", "", "OtherAsset"),
      acc("Checking", "1000", "Bank"),
      acc("Savings", "1010", "Bank"),
      acc("Accounts Receivable", "1200", "AccountsReceivable"),
      acc("Undeposited Funds", "1250", "OtherCurrentAsset"),
      acc("Accounts Payable", "2000", "AccountsPayable"),
      acc("Sales", "4000", "Income"),
      acc("Rent", "6100", "Expense"),
      {"Class", "<Name>Office</Name>"},
      {"Class", "<Name>Field</Name>"},
      {"Class", "<Name>North</Name>" + Ref("ParentRef", "Field")},
      {"Class", "<Name>South</Name>" + Ref("ParentRef", "Field")},
      {"Customer", "<Name>Abbott Supply</Name><CompanyName>Abbott Supply</CompanyName>"},
      {"Customer", "<Name>Smith</Name><CompanyName>Smith and Sons</CompanyName><Contact>Ann Smith</Contact>"
                   "<Phone>555-0100</Phone><Notes>Calls on Mondays</Notes>"},
      {"Customer", "<Name>Oak Street</Name>" + Ref("ParentRef", "Smith")},
      {"Customer", "<Name>Zeller</Name>"},
      {"Vendor", "<Name>Acme Parts</Name><CompanyName>Acme Parts Ltd</CompanyName><AltContact>Bo Lind</AltContact>"
                 "<AltPhone>555-0199</AltPhone><Notes>Net 30 only</Notes>"},
      {"ItemService", "<Name>Consulting</Name><SalesOrPurchase><Desc>Consulting hour</Desc><Price>95.00</Price>" +
                          Ref("AccountRef", "Sales") + "</SalesOrPurchase>"},
      {"ItemInventory", "<Name>Part 100</Name><SalesDesc>Part one hundred</SalesDesc>" +
                            Ref("IncomeAccountRef", "Sales") + Ref("COGSAccountRef", "Rent") +
                            Ref("AssetAccountRef", "Undeposited Funds")},
  };
}

// A sales-tax item (the raw mode's filter keeps it).
inline Rec StateTax() {
  return {"ItemSalesTax", "<Name>State Tax</Name><ItemDesc>State sales tax</ItemDesc><TaxRate>6.25</TaxRate>"};
}

class FennickForm : public controlhost::testing::FormTest {
 protected:
  void SetUp() override { platform::Clock::Set(std::chrono::system_clock::from_time_t(1700000000)); }

  // A new company of these versions with the records, open on the thread's
  // shared session and in QuickBooks.
  std::string OpenCompany(const std::vector<Rec>& recs, std::vector<std::string> versions = {"13.0"},
                          const std::string& name = "company") {
    QbSim::HostInfo host;
    host.supportedVersions = std::move(versions);
    path_ = (platform::testing::TestDir() / (name + ".qbw")).string();
    QbSim::CreateCompany(path_, host, "Fennick Test Co");
    ::setenv("QBSIM_COMPANY", path_.c_str(), 1);
    gQBConnection()->Connect("", "Fennick tests", Pavimo60::qbEnumFileOpenMode::DontCare, path_);
    Send(recs);
    return path_;
  }

  std::string path_;
};

}  // namespace Fennick6::guitest
