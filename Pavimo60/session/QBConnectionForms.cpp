// QBConnection::DisplayQBForm: asks the connected QuickBooks to show its own
// entry form, empty for a new record or the form of an existing one. One
// display request goes out on the thread's session; what the user then does
// in QuickBooks is not waited for.
#include <pugixml.hpp>

#include "Pavimo60/enums/EnumTypes.h"
#include "Pavimo60/enums/modQBObjLib.h"
#include "Pavimo60/session/DomainHooks.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/QBConnection.h"
#include "Pavimo60/session/VersionGates.h"
#include "Pavimo60/session/xmlBldr.h"
#include "platform/xml/Xml.h"

namespace Pavimo60 {

using platform::Variant;

namespace {

// The family decides three things in DisplayQBForm: the List or Txn prefix of the request, the
// name of the ID element, and how the type value is found. BillPayment is apart from Txn only for
// the last of these.
enum class FormFamily { None, List, Txn, BillPayment };

// Sorts an object type by the kind of record it is. A type not listed here gives None, which
// DisplayQBForm turns into an error before any request is built.
FormFamily FamilyOf(std::int32_t formType) {
  switch (formType) {
    case voObjectTypeCustomer:
    case voObjectTypeVendor:
    case voObjectTypeOtherName:
    case voObjectTypeEmployee:
      return FormFamily::List;
    case voObjectTypeJournalEntry:
    case voObjectTypeBill:
    case voObjectTypeCheck:
    case voObjectTypePurchaseOrder:
    case voObjectTypeVendorCredit:
    case voObjectTypeCreditCardCharge:
    case voObjectTypeCreditCardCredit:
    case voObjectTypeInvoice:
    case voObjectTypeSalesReceipt:
    case voObjectTypeCreditMemo:
    case voObjectTypeEstimate:
    case voObjectTypeReceivePayment:
    case voObjectTypeDeposit:
    case voObjectTypeStatementCharge:
    case voObjectTypeInventoryAdjustment:
    case voObjectTypeSalesTaxPaymentCheck:
    case voObjectTypeSalesOrder:
    case voObjectTypeItemReceipt:
      return FormFamily::Txn;
    case voObjectTypeBillPayment:
      return FormFamily::BillPayment;
    default:
      return FormFamily::None;
  }
}


}  // namespace

void QBConnection::DisplayQBForm(std::int32_t FormType, const std::string& ListOrTxnId) {
  // Checked ahead of the form type, so a session below qbXML 3.0 meets the version requirement
  // first, even when the type is unsupported too.
  modQBObjLib::RequireQBXMLVersion(3);
  FormFamily family = FamilyOf(FormType);
  if (family == FormFamily::None)
    platform::Raise(err::kFormNotSupported, src::kDisplayQBForm, msg::kFormNotSupported);

  const bool existing = !ListOrTxnId.empty();
  std::string typeValue;
  // One object type stands for bill payments of more than one form type, so an existing payment's
  // type is worked out from its ID; a new one takes the check form.
  if (family == FormFamily::BillPayment)
    typeValue = existing ? BillPaymentFormType(ListOrTxnId) : std::string("BillPaymentCheck");
  else
    typeValue = modQBObjLib::EnumToXMLTag(FormType, voeObjectType);

  // BillPayment falls in with Txn here. A customer with an ID gives ListDisplayModRq holding
  // ListDisplayModType and ListID; an invoice without one gives TxnDisplayAddRq holding
  // TxnDisplayAddType alone.
  const char* prefix = family == FormFamily::List ? "List" : "Txn";
  std::string request = std::string(prefix) + (existing ? "DisplayModRq" : "DisplayAddRq");
  std::string typeTag = std::string(prefix) + (existing ? "DisplayModType" : "DisplayAddType");

  auto builder = xmlBldr::Create();
  builder->NewClear();
  builder->OpenAggregateOnly(request);
  builder->CreateElement(typeTag, typeValue);
  // The ID follows the type element because qbXML fixes the order of a request's elements.
  if (existing) builder->CreateElement(family == FormFamily::List ? "ListID" : "TxnID", ListOrTxnId);
  builder->EndAggregate(request);
  builder->NewSendRequest();
}

}  // namespace Pavimo60
