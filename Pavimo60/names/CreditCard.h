#pragma once
// CreditCard: the card QuickBooks keeps for a customer (number, expiry, name
// on the card, billing line and postal code). A record of the engine with a
// schema of its own, held by the customer as a part: it reads itself from a
// CreditCardInfo aggregate and writes its children into the one the customer
// opens. Its own state (New, Clean, Dirty) tells whether a Mod carries it.
// Values are stored as given (no length, range or format rule).
//
// The card number leaves this class only towards QuickBooks, inside an Add or
// Mod body; the request trace and the database keep its last four digits,
// and no error text of these classes carries it. The authorisation code is
// held for the caller alone: never read, written, sent or logged.
#include <memory>
#include <string>

#include "Pavimo60/records/Record.h"
#include "Pavimo60/records/RecordSchema.h"

namespace Pavimo60 {

// Every let makes a record that is not New Dirty, whatever the value.
#define PV_CREDITCARD_FIELDS(X)                                    \
  X(CardNumber, "CreditCardNumber", Text, Modify, 0)               \
  X(ExpirationMonth, "ExpirationMonth", Int16, Modify, 0)          \
  X(ExpirationYear, "ExpirationYear", Int16, Modify, 0)            \
  X(NameOnCard, "NameOnCard", Text, Modify, 0)                     \
  X(Address, "CreditCardAddress", Text, Modify, 0)                 \
  X(PostalCode, "CreditCardPostalCode", Text, Modify, 0)

class CreditCard : public Record {
  PV_RECORD_FIELDS(PV_CREDITCARD_FIELDS)

 public:
  static const schema::RecordSchema kSchema;
  static std::shared_ptr<CreditCard> Create();
  CreditCard();
  CreditCard(const CreditCard&) = delete;
  CreditCard& operator=(const CreditCard&) = delete;

  voEnumObjectState ObjectState() const override { return state_; }
  std::shared_ptr<pvErrors> Errors() override;
  // True when no field but AuthCode holds a value.
  bool IsEmpty() const;
  // Plain stored data: no rule, no change of state.
  const std::string& AuthCode() const { return authCode_; }
  void SetAuthCode(std::string v) { authCode_ = std::move(v); }

  // Library only.
  void SetObjectState(voEnumObjectState state) override { state_ = state; }

 private:
  static const schema::Element kBody[];
  voEnumObjectState state_ = voObjectStateNew;
  std::shared_ptr<pvErrors> errors_;
  std::string authCode_;
};

}  // namespace Pavimo60
