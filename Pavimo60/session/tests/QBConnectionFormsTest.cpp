// QuickBooks form display: the request each object type sends, and the
// refusals that send nothing.
#include <gtest/gtest.h>

#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/tests/ObjModelTestSupport.h"

namespace Pavimo60 {
namespace {

using platform::ComponentError;

// Each test calls Connect itself, because the supported versions differ between tests. The helpers
// then judge a display call by its error number and by what reached the trace.
class DisplayQBForm : public ::testing::Test {
 protected:
  // The canned reply describes payment 77-1 as paid by credit card, which gives the bill payment
  // test something to look up.
  void Connect(std::vector<std::string> versions = {"13.0"}) {
    path = objmodeltest::OpenCompany("US", std::move(versions));
    QbSim::ImportResponse(path,
                          "<QBXML><QBXMLMsgsRs><BillPaymentCreditCardQueryRs statusCode=\"0\" "
                          "statusSeverity=\"Info\" statusMessage=\"Status OK\"><BillPaymentCreditCardRet>"
                          "<TxnID>77-1</TxnID><TimeCreated>2012-01-05T10:00:00</TimeCreated>"
                          "<TimeModified>2012-01-05T10:00:00</TimeModified><EditSequence>1</EditSequence>"
                          "<TxnNumber>3</TxnNumber><PayeeEntityRef><FullName>Acme</FullName></PayeeEntityRef>"
                          "<CreditCardAccountRef><FullName>Visa</FullName></CreditCardAccountRef>"
                          "<TxnDate>2012-01-05</TxnDate><Amount>10.00</Amount></BillPaymentCreditCardRet>"
                          "</BillPaymentCreditCardQueryRs></QBXMLMsgsRs></QBXML>");
    qb = PavimoGlobals::QBConnection();
    qb->Connect("", "Kelvaro Test", qbEnumFileOpenMode::DontCare);
    // The trace is opened after connecting, so Sent() holds none of the connect's own queries.
    qb->SetDebugLogPath(Trace());
  }
  std::string Trace() const { return (platform::testing::TestDir() / "forms.trace").string(); }
  // The requests sent since the trace was opened.
  std::string Sent() const { return objmodeltest::ReadFile(Trace()); }
  // Searching for the shared tail of the request names covers the Txn and the List forms with the
  // same two strings.
  bool AnyDisplaySent() const {
    std::string s = Sent();
    return s.find("DisplayAddRq") != std::string::npos || s.find("DisplayModRq") != std::string::npos;
  }
  // Returns 0 when nothing was raised, so a test expecting a refusal fails if the call goes
  // through.
  platform::ErrNum Raised(std::int32_t type, const std::string& id = {}) {
    try {
      qb->DisplayQBForm(type, id);
      return 0;
    } catch (const ComponentError& e) {
      return e.Number;
    }
  }

  std::string path;
  std::shared_ptr<QBConnection> qb;
};

// Without an ID the request is an Add, with one it is a Mod. Invoices are named by TxnID and
// customers by ListID. A bill payment without an ID has no payment to inspect and opens the check
// form.
TEST_F(DisplayQBForm, AddAndModifyForms) {
  Connect();
  qb->DisplayQBForm(voObjectTypeInvoice);
  qb->DisplayQBForm(voObjectTypeInvoice, "12-34");
  qb->DisplayQBForm(voObjectTypeCustomer, "80000001-1");
  qb->DisplayQBForm(voObjectTypeBillPayment);
  std::string sent = Sent();
  for (const char* request :
       {"<TxnDisplayAddRq><TxnDisplayAddType>Invoice</TxnDisplayAddType></TxnDisplayAddRq>",
        "<TxnDisplayModRq><TxnDisplayModType>Invoice</TxnDisplayModType><TxnID>12-34</TxnID>"
        "</TxnDisplayModRq>",
        "<ListDisplayModRq><ListDisplayModType>Customer</ListDisplayModType>"
        "<ListID>80000001-1</ListID></ListDisplayModRq>",
        "<TxnDisplayAddRq><TxnDisplayAddType>BillPaymentCheck</TxnDisplayAddType></TxnDisplayAddRq>"})
    EXPECT_NE(sent.find(request), std::string::npos) << request << "\n" << sent;
}

TEST_F(DisplayQBForm, ABillPaymentShowsTheFormOfHowItWasPaid) {
  Connect();
  qb->DisplayQBForm(voObjectTypeBillPayment, "77-1");
  EXPECT_NE(Sent().find("<TxnDisplayModRq><TxnDisplayModType>BillPaymentCreditCard</TxnDisplayModType>"
                        "<TxnID>77-1</TxnID></TxnDisplayModRq>"),
            std::string::npos)
      << Sent();
  // An unknown payment has no form to choose, so the call fails instead of falling back to the
  // check form.
  EXPECT_EQ(Raised(voObjectTypeBillPayment, "99-9"), err::kInvalidListOrTxnID);
  // The search text includes the closing Mod tag, so a lookup that merely mentions 99-9 would not
  // count as a display request.
  EXPECT_EQ(Sent().find("99-9</TxnID></TxnDisplayModRq>"), std::string::npos);
}

// The type alone decides the refusal: one call has no ID and the other has one, and both give the
// same number.
TEST_F(DisplayQBForm, RefusalsSendNothing) {
  Connect();
  EXPECT_EQ(Raised(voObjectTypeAccount), err::kFormNotSupported);
  EXPECT_EQ(Raised(voObjectTypeItemService, "1-1"), err::kFormNotSupported);
  EXPECT_FALSE(AnyDisplaySent()) << Sent();
}

TEST_F(DisplayQBForm, NeedsQbxml3) {
  Connect({"1.0", "2.0"});
  EXPECT_EQ(Raised(voObjectTypeInvoice), err::kFeatureNotSupported);
  // On 13.0 an account gives kFormNotSupported; here the version check comes first and its number
  // wins.
  EXPECT_EQ(Raised(voObjectTypeAccount), err::kFeatureNotSupported);  // before the type is looked at
  EXPECT_FALSE(AnyDisplaySent()) << Sent();
}

}  // namespace
}  // namespace Pavimo60
