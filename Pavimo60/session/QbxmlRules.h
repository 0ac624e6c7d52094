#pragma once
// The rules every reader of QuickBooks' answers shares, stated once: which
// status codes mean success, and which elements carry a secret.
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/runtime/Currency.h"

namespace Pavimo60 {

// QuickBooks answered the request: 0 is success and 1 is "no match" (an empty
// answer, nothing wrong). Every other code, the 500 warnings included, means
// what came is no whole answer.
inline bool StatusSucceeded(std::int64_t statusCode) { return statusCode == 0 || statusCode == 1; }

// What a secret element is, and so how it may be kept.
enum class SecretKind {
  None,
  CardNumber,    // kept by its last four digits, as QuickBooks shows it
  CardCode,      // a card's security code: never kept at all
  IdentityNumber,  // a person's or a business's tax or identity number, or a bank account number
  Credential,    // a login, password or session ticket
};

struct SecretElement {
  std::string_view name;
  SecretKind kind;
};

// Every element that carries a secret, whatever the edition: the writer, the
// request trace and the writer's error log all read this one list.
std::span<const SecretElement> SecretElements();

// The kind of the element `name` (case as QuickBooks spells it, or any case):
// a listed name, a name ending in "CardNumber", or one holding "Password".
SecretKind SecretKindOf(std::string_view name);

// Whether a session of this qbXML version is asked which records were
// deleted (the deleted lists' and transactions' queries), so that a refresh
// of the changes alone also takes out the deleted records. Before, a table's
// refresh reads it whole: its changes alone would leave every record deleted
// in QuickBooks in the database.
bool TellsDeletions(platform::Currency sessionVersion);

}  // namespace Pavimo60
