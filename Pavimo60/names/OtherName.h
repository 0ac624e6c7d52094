#pragma once
// Other names: the people and firms that are neither customers, vendors nor
// employees. Every setter takes its value on any record (a record QuickBooks
// holds becomes Dirty); name and active flag are given by the collection's
// Add. A Clean other name whose address changed is sent as a Mod.
#include <memory>
#include <string>

#include "Pavimo60/names/NameEntity.h"

namespace Pavimo60 {

#define PV_OTHERNAME_FIELDS(X)                        \
  X(CompanyName, "CompanyName", Text, Modify, 0)      \
  X(Fax, "Fax", Text, Modify, 0)                      \
  X(Mobile, "Mobile", Text, None, 0)                  \
  X(Pager, "Pager", Text, None, 0)                    \
  X(Contact, "Contact", Text, Modify, 0)              \
  X(AltContact, "AltContact", Text, Modify, 0)        \
  X(Address, "OtherNameAddress", Aggregate, None, Pavimo60::Address)

class OtherName : public NameEntity {
  PV_RECORD_FIELDS(PV_OTHERNAME_FIELDS)

 public:
  static const schema::RecordSchema kSchema;
  static std::shared_ptr<OtherName> Create();
  OtherName();

 private:
  static void AfterRead(Record& r);
  static void CheckLastName(Record& r);
  static void CheckAddress(Record& r);
  static const schema::Element kAdd[];
  static const schema::Element kMod[];
  static const schema::Element kRet[];
  static const schema::Rule kRules[];
};

class OtherNames : public ListCollection {
 public:
  static const schema::CollectionProfile kProfile;
  static std::shared_ptr<OtherNames> Create();
  OtherNames();

  std::shared_ptr<OtherName> OtherNameAt(const platform::Variant& vntIndexKey) const;
  // Master only (0x800403FD). A New other name under its name (457 when held).
  std::shared_ptr<OtherName> Add(const std::string& Name, const std::string& CompanyName = {},
                                 const std::string& AccountNumber = {}, const std::string& AltContact = {},
                                 const std::string& AltPhone = {}, const std::string& Contact = {},
                                 const std::string& Email = {}, const std::string& Fax = {},
                                 const std::string& FirstName = {}, const std::string& MiddleName = {},
                                 const std::string& LastName = {}, const std::string& Phone = {},
                                 const std::string& Salutation = {}, const std::string& AddressLine1 = {},
                                 const std::string& AddressLine2 = {}, const std::string& AddressLine3 = {},
                                 const std::string& AddressCity = {}, const std::string& AddressState = {},
                                 const std::string& AddressPostalCode = {}, const std::string& AddressCountry = {},
                                 bool IsActive = true);
};

}  // namespace Pavimo60
