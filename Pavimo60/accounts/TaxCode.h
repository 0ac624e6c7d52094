#pragma once
// Sales-tax codes (every edition: whether a sale is taxed) and tax codes
// (the editions outside the US: rates and exemptions). Sales-tax codes are
// added, never modified; tax codes are only read.
#include <memory>
#include <string>

#include "Pavimo60/namelists/ListCollection.h"
#include "Pavimo60/namelists/ListObject.h"

namespace Pavimo60 {

#define PV_SALESTAXCODE_FIELDS(X)          \
  X(Description, "Desc", Text, None, 0)    \
  X(IsActive, "IsActive", Bool, None, 0)   \
  X(IsTaxable, "IsTaxable", Bool, None, 0)

class SalesTaxCode : public ListObject {
  PV_RECORD_FIELDS(PV_SALESTAXCODE_FIELDS)

 public:
  static const schema::RecordSchema kSchema;
  static std::shared_ptr<SalesTaxCode> Create();
  SalesTaxCode();

  // Library only: set by SalesTaxCodes::Add.
  void SetDescription(const std::string& v) { m_Description = v; }
  void SetIsActive(bool v) { m_IsActive = v; }
  void SetIsTaxable(bool v) { m_IsTaxable = v; }
};

class SalesTaxCodes : public ListCollection {
 public:
  static const schema::CollectionProfile kProfile;
  static std::shared_ptr<SalesTaxCodes> Create();
  SalesTaxCodes();

  // Master only (0x800403FD otherwise); a name already held raises 457.
  // Nothing is validated or sent here.
  std::shared_ptr<SalesTaxCode> Add(const std::string& Name, const std::string& Description = {},
                                    bool IsTaxable = false, bool IsActive = true);
  std::shared_ptr<SalesTaxCode> SalesTaxCodeAt(const platform::Variant& vntIndexKey) const;
};

// Rates are held to four decimals, as QuickBooks gives them.
#define PV_TAXCODE_FIELDS(X)                               \
  X(Description, "Desc", Text, None, 0)                    \
  X(IsActive, "IsActive", Bool, None, 0)                   \
  X(Tax1Rate, "Tax1Rate", Currency, None, 0)               \
  X(Tax2Rate, "Tax2Rate", Currency, None, 0)               \
  X(Tax1Exempt, "IsTax1Exempt", Bool, None, 0)             \
  X(Tax2Exempt, "IsTax2Exempt", Bool, None, 0)             \
  X(IsPiggybackRate, "IsPiggybackRate", Bool, None, 0)

class TaxCode : public ListObject {
  PV_RECORD_FIELDS(PV_TAXCODE_FIELDS)

 public:
  static const schema::RecordSchema kSchema;
  static std::shared_ptr<TaxCode> Create();
  TaxCode();
  // Not reported by QuickBooks for tax codes: always False.
  bool IsECVatCode() const { return false; }
};

// Query-only: nothing is added or committed. It has its list type, validates
// (every member is read from QuickBooks) and finds a code by ListID, so the
// company's ValidateAll and tax-code references work on every edition that
// has tax codes.
class TaxCodes : public ListCollection {
 public:
  static const schema::CollectionProfile kProfile;
  static std::shared_ptr<TaxCodes> Create();
  TaxCodes();

  // Every tax code (QuickBooks takes no filter here); MaxReturned is not used.
  std::int32_t GetAll(const std::string& sMDBPath);
  std::int32_t GetAll(std::int32_t MaxReturned = 0, const std::string& sMDBPath = {}) override;
  std::int32_t GetActive(std::int32_t MaxReturned = 0, const std::string& sMDBPath = {}) override;
  // Nothing to send: 0.
  std::int32_t Commit() override { return 0; }
  std::shared_ptr<TaxCode> TaxCodeAt(const platform::Variant& vntIndexKey) const;

  platform::Variant Invoke(std::string_view member, const platform::DispatchArgs& args) override;
};

}  // namespace Pavimo60
