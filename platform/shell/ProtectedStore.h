#pragma once
// Protected storage of secrets (database passwords, connection strings that
// hold one): AES-256-GCM with a key kept in a per-installation key file.
//
// The key file lives in the machine registry folder (under KELVARO_ROOT when
// that is set), is made on first use with mode 0600 and is refused, with a
// clear error, when another user could read or replace it: whoever can read
// the key can read every protected value, and whoever can replace it can make
// the program accept values of their choosing.
//
// A protected value is text, so it can sit in a registry value or an XML
// file: "kvprot1:" followed by base64 of nonce (12 bytes), ciphertext and tag
// (16 bytes). An optional context (the value's name) is bound in as
// associated data, so a protected value copied under another name does not
// open. Neither the clear text nor the key ever reaches an error text.
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/runtime/ComponentError.h"

namespace platform::shell {

// Raised when the key file cannot be made or read, when it is open to other
// users, and when a value does not open (damaged, another installation's key,
// another context). Source "ProtectedStore".
constexpr ErrNum kProtectedStoreError = HResult(0x80090005u);  // NTE_BAD_DATA

// The installation's key file.
std::filesystem::path ProtectedKeyFile();

// True when the text has the protected form (it may still fail to open).
bool IsProtected(std::string_view text);

// The protected form of the clear text; a fresh nonce each call.
std::string Protect(std::string_view clearText, std::string_view context = {});

// The clear text of a protected value; raises kProtectedStoreError when it
// does not open.
std::string Unprotect(std::string_view protectedText, std::string_view context = {});

}  // namespace platform::shell
