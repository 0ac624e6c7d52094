#pragma once
// What the check's and the card transactions' tests share: the sessions
// their bodies are written on, the records as QuickBooks holds them, the
// text and error helpers, and a company file with the accounts, payee, tax
// code and item their records name.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "Pavimo60/checks/Check.h"
#include "Pavimo60/checks/CreditCardCharge.h"
#include "Pavimo60/company/Company.h"
#include "Pavimo60/company/Preferences.h"
#include "Pavimo60/namelists/tests/ListTestSupport.h"
#include "Pavimo60/records/tests/TxnTestSupport.h"
#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/pvError.h"
#include "Pavimo60/session/pvErrors.h"
#include "Pavimo60/session/pvListObjectRef.h"
#include "platform/runtime/ComponentError.h"
#include "platform/testing/TestEnv.h"

// In a namespace of their own: the body kinds' enumeration is named as the
// helper that writes an Add body.
namespace Pavimo60::testing::account {

using ::Pavimo60::testing::MissingInOrder;
using ::Pavimo60::testing::Thrown;
using ::Pavimo60::testing::FirstError;
using ::Pavimo60::testing::FirstField;

inline const Session kAll{platform::Currency::FromInt(13), true, false, "CA"};  // every let is allowed
inline const Session kUS5{platform::Currency::FromInt(5)};
inline const Session kUS6{platform::Currency::FromInt(6)};
inline const Session kUS7{platform::Currency::FromInt(7)};
inline const Session kUS8{platform::Currency::FromInt(8)};
inline const Session kCA5{platform::Currency::FromInt(5), true, false, "CA"};
inline const Session kCA6{platform::Currency::FromInt(6), true, false, "CA"};
inline const Session kUK5{platform::Currency::FromInt(5), true, true, "UK"};
inline const Session kUK6{platform::Currency::FromInt(6), true, true, "UK"};

enum class Body { Add, Mod, Ret };
inline std::string Write(pvBase& o, Body body) {
  if (body == Body::Ret) return testing::Echo(o);
  return testing::Body(o, body == Body::Mod);
}

// A check as QuickBooks holds it: an expense and an item line, an address,
// a tax total QuickBooks does not report on a check.
inline constexpr const char* kLoadedCheck =
    "<CheckRet><TxnID>T1</TxnID><TimeCreated>2023-11-01T10:00:00</TimeCreated>"
    "<TimeModified>2023-11-02T10:00:00</TimeModified><EditSequence>7</EditSequence><TxnNumber>42</TxnNumber>"
    "<AccountRef><ListID>B1</ListID><FullName>Checking</FullName></AccountRef>"
    "<PayeeEntityRef><FullName>Abel</FullName></PayeeEntityRef><RefNumber>2001</RefNumber>"
    "<TxnDate>2023-11-01</TxnDate><Amount>150.00</Amount><Memo>as read</Memo>"
    "<Address><Addr1>1 Abel Way</Addr1><City>Springfield</City></Address><IsToBePrinted>false</IsToBePrinted>"
    "<Tax1Total>9.99</Tax1Total>"
    "<ExpenseLineRet><TxnLineID>E1</TxnLineID><AccountRef><FullName>Rent</FullName></AccountRef>"
    "<Amount>100.00</Amount></ExpenseLineRet>"
    "<ItemLineRet><TxnLineID>L1</TxnLineID><ItemRef><FullName>Labor</FullName></ItemRef>"
    "<Amount>50.00</Amount></ItemLineRet></CheckRet>";

// One charge as QuickBooks holds it; the credit is the same record. The
// company file keeps one ID space: the IDs differ from the lists' ones.
inline std::string CardRet(const std::string& kind, const std::string& id, const std::string& memo,
                           bool lines = true) {
  std::string r = "<CreditCard" + kind + "Ret><TxnID>" + id +
                  "</TxnID><TimeCreated>2023-11-01T10:00:00</TimeCreated><TimeModified>2023-11-02T10:00:00"
                  "</TimeModified><EditSequence>5</EditSequence><TxnNumber>42</TxnNumber>"
                  "<AccountRef><ListID>V1</ListID><FullName>Visa Card</FullName></AccountRef>"
                  "<PayeeEntityRef><ListID>C1</ListID><FullName>Abel</FullName></PayeeEntityRef>"
                  "<TxnDate>2023-11-01</TxnDate><Amount>150.00</Amount><ExchangeRate>1.333333</ExchangeRate>"
                  "<RefNumber>501</RefNumber><Memo>" +
                  memo + "</Memo><Address><Addr1>1 Abel Way</Addr1></Address><Tax1Total>9.99</Tax1Total>";
  if (lines)
    r += "<ExpenseLineRet><TxnLineID>E1</TxnLineID><AccountRef><ListID>A1</ListID><FullName>Rent</FullName>"
         "</AccountRef><Amount>100.00</Amount><CustomerRef><ListID>C1</ListID><FullName>Abel</FullName>"
         "</CustomerRef></ExpenseLineRet><ItemLineRet><TxnLineID>L1</TxnLineID><ItemRef><ListID>I1</ListID>"
         "<FullName>Labor</FullName></ItemRef><Amount>50.00</Amount></ItemLineRet>";
  return r + "</CreditCard" + kind + "Ret>";
}

// A card transaction read from CardRet, with or without its lines.
enum class Kind { Charge, Credit };
inline std::shared_ptr<CardTransaction> LoadedCard(Kind k, bool lines = true) {
  if (k == Kind::Charge) return testing::Loaded<CreditCardCharge>(CardRet("Charge", "C1", "as read", lines).c_str());
  return testing::Loaded<CreditCardCredit>(CardRet("Credit", "C1", "as read", lines).c_str());
}

// A card transaction with every value a body can carry, set on a session
// that allows them all: a New one, or one loaded and changed where it may be.
inline std::shared_ptr<CardTransaction> EditedCard(Kind k, bool loaded) {
  Use(kAll);
  std::shared_ptr<CardTransaction> c;
  if (loaded) {
    c = LoadedCard(k);
  } else {
    c = k == Kind::Charge ? std::shared_ptr<CardTransaction>(CreditCardCharge::Create())
                          : std::shared_ptr<CardTransaction>(CreditCardCredit::Create());
    c->SetAccount(platform::Variant("Visa Card"));
    c->SetPayeeEntity(platform::Variant("Abel"));
    c->SetRefNumber("101");
    c->SetTxnDate(platform::OleDate::FromParts(2023, 12, 1));
    c->SetMemo(platform::Variant("m"));
    c->SetExchangeRate(platform::Variant(1.25f));
    c->Address().SetLine1("never sent");
    if (auto charge = std::dynamic_pointer_cast<CreditCardCharge>(c)) {
      charge->SetIsTaxIncluded(platform::Variant(true));
      charge->SalesTaxCodeRef().SetFullName("G");
    }
  }
  c->SetAmountIncludesVAT(platform::Variant(true));
  c->SetTax1TotalTotal(platform::Currency::FromRaw(25000));
  return c;
}

// A company file with two bank accounts, a card, an expense and a
// non-posting account, the payee Abel, the taxable code "Tax" and the
// service item "Labor". A fixture imports its own records between
// ImportLists and Connect.
class AccountTxnTest : public SessionTest {
 protected:
  void ImportLists() {
    Import("AccountQueryRs",
           testing::AccountRet("B1", "Checking", "Bank") + testing::AccountRet("B2", "Savings", "Bank") +
               testing::AccountRet("V1", "Visa Card", "CreditCard") + testing::AccountRet("A1", "Rent", "Expense") +
               testing::AccountRet("N1", "Orders", "NonPosting"));
    Import("CustomerQueryRs",
           "<CustomerRet><ListID>C1</ListID><EditSequence>1</EditSequence><Name>Abel</Name><FullName>Abel</FullName>"
           "<IsActive>true</IsActive></CustomerRet>");
    Import("SalesTaxCodeQueryRs",
           "<SalesTaxCodeRet><ListID>S1</ListID><EditSequence>1</EditSequence><Name>Tax</Name><IsActive>true"
           "</IsActive><IsTaxable>true</IsTaxable></SalesTaxCodeRet>");
    Import("ItemServiceQueryRs",
           "<ItemServiceRet><ListID>I1</ListID><EditSequence>1</EditSequence><Name>Labor</Name><FullName>Labor"
           "</FullName><IsActive>true</IsActive><SalesOrPurchase><Desc>Labour hour</Desc><Price>50.00</Price>"
           "</SalesOrPurchase></ItemServiceRet>");
  }
  void ConnectToCompany() {
    Connect();
  }
  // The company's multicurrency preference, on or off.
  void MultiCurrency(bool on) {
    pugi::xml_document prefs;
    prefs.load_string((std::string("<PreferencesRet><MultiCurrencyPreferences><IsMultiCurrencyOn>") +
                       (on ? "true" : "false") + "</IsMultiCurrencyOn></MultiCurrencyPreferences></PreferencesRet>")
                          .c_str());
    company_->Preferences()->LoadFromDom(prefs.document_element());
  }
};

}  // namespace Pavimo60::testing::account
