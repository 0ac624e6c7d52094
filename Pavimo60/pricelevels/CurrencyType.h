#pragma once
// Currencies: the list a multi-currency company file keeps. Every field of a
// currency record is read (its format as QuickBooks words it: the separators
// "Period", "Comma", "Space" or "Apostrophe" are kept as the character they
// name, the decimal places "Zero" or "Two" as a number); a new currency is sent with its name and active
// flag only, and QuickBooks is never asked to change one (a Dirty member
// refuses its commit with "Modify not allowed").
#include <cstdint>
#include <memory>
#include <string>

#include "Pavimo60/namelists/ActiveListObject.h"

namespace Pavimo60 {

#define PV_CURRENCYTYPE_FIELDS(X)                     \
  X(Symbol, "Symbol", Text, None, 0)                  \
  X(Code, "Code", Text, None, 0)                      \
  X(IsEmu, "IsEmu", Bool, None, 0)                    \
  X(Country, "Country", Text, None, 0)                \
  X(CurrencyHotKey, "CurrencyHotKey", Text, None, 0)  \
  X(DecimalSep, "DecimalSeparator", Text, None, 0)    \
  X(ThousandSep, "ThousandSeparator", Text, None, 0)  \
  X(CurrencyCode, "CurrencyCode", Text, None, 0)     \
  X(ExchangeRate, "ExchangeRate", Single, None, 0)    \
  X(EMURate, "EMURate", Single, None, 0)

class CurrencyType : public ActiveListObject {
  PV_RECORD_FIELDS(PV_CURRENCYTYPE_FIELDS)

 public:
  static const schema::RecordSchema kSchema;
  static std::shared_ptr<CurrencyType> Create();
  CurrencyType();

  std::int16_t SymbolPos() const { return symbolPos_; }
  std::int16_t DecimalPlaces() const { return decimalPlaces_; }

 private:
  static bool ReadHook(Record& r, pugi::xml_node child);
  std::int16_t symbolPos_ = 0;
  std::int16_t decimalPlaces_ = 0;
};

class CurrencyTypes : public ListCollection {
 public:
  static const schema::CollectionProfile kProfile;
  static std::shared_ptr<CurrencyTypes> Create();
  CurrencyTypes();

  std::shared_ptr<CurrencyType> CurrencyTypeAt(const platform::Variant& vntIndexKey) const;
  // Master only (0x800403FD). A New currency under its name (457 when held).
  // ParentFullName is not used: currencies have no parents.
  std::shared_ptr<CurrencyType> Add(const std::string& Name, bool IsActive = true,
                                    const std::string& ParentFullName = {});
};

}  // namespace Pavimo60
