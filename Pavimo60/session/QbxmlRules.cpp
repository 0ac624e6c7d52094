#include "Pavimo60/session/QbxmlRules.h"

#include <array>

#include "platform/runtime/Text.h"

namespace Pavimo60 {

namespace {
constexpr std::array<SecretElement, 14> kSecretElements = {{
    {"CreditCardNumber", SecretKind::CardNumber},
    {"CardNumber", SecretKind::CardNumber},
    {"CardSecurityCode", SecretKind::CardCode},
    {"SSN", SecretKind::IdentityNumber},
    {"SIN", SecretKind::IdentityNumber},
    {"NiNumber", SecretKind::IdentityNumber},
    {"TFN", SecretKind::IdentityNumber},
    {"TaxFileNumber", SecretKind::IdentityNumber},
    {"TaxID", SecretKind::IdentityNumber},
    // A vendor's tax identity number: for a sole proprietor, the owner's SSN.
    {"VendorTaxIdent", SecretKind::IdentityNumber},
    {"BankAccountNumber", SecretKind::IdentityNumber},
    {"AppLogin", SecretKind::Credential},
    {"ConnectionTicket", SecretKind::Credential},
    {"Password", SecretKind::Credential},
}};
}  // namespace

std::span<const SecretElement> SecretElements() { return kSecretElements; }

// The trace asks this of every opening tag of every answer, so the sizes are
// compared here before a whole comparison is made, and "Password" is only
// compared where a 'p' starts it.
SecretKind SecretKindOf(std::string_view name) {
  for (const auto& s : kSecretElements)
    if (s.name.size() == name.size() && platform::IEquals(name, s.name)) return s.kind;
  // A card number under a longer name (a prefixed column) is still one.
  constexpr std::string_view card = "CardNumber";
  if (name.size() > card.size() && platform::IEquals(name.substr(name.size() - card.size()), card))
    return SecretKind::CardNumber;
  // DBPassword, UserPassword, ...: any password is a credential.
  constexpr std::string_view password = "Password";
  for (std::size_t i = 0; i + password.size() <= name.size(); ++i)
    if ((name[i] == 'p' || name[i] == 'P') && platform::IEquals(name.substr(i, password.size()), password))
      return SecretKind::Credential;
  return SecretKind::None;
}

bool TellsDeletions(platform::Currency sessionVersion) { return sessionVersion > platform::Currency::FromRaw(20000); }

}  // namespace Pavimo60
