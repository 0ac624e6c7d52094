/*
 * Builds an applied payment around one line collection and sends date, number and name changes
 * through the change rule that its type passes to the constructor.
 */
#include "Pavimo60/payments/AppliedPayment.h"

namespace Pavimo60 {

using platform::Variant;

AppliedPayment::AppliedPayment(const schema::RecordSchema& schema, schema::Setter rule)
    : TxnRecord(schema, std::make_shared<txnAppliedTos>(schema.objectType)), rule_(rule) {
  // A typed pointer to the collection handed to the base above; the static cast is right only
  // while line set 0 is that txnAppliedTos.
  applied_ = std::static_pointer_cast<txnAppliedTos>(LinesShared(0));
}

AppliedPayment::~AppliedPayment() = default;

void AppliedPayment::SetTxnDate(platform::OleDate d) { LetChecked(kTxnDate, Variant(d), rule_); }

void AppliedPayment::SetRefNumber(const std::string& v) { LetChecked(kRefNumber, Variant(v), rule_); }

void AppliedPayment::LetLookedUp(const schema::Field& field, const std::string& name, ErrNum error,
                                 const char* message) {
  std::shared_ptr<platform::Object> found;
  LetResolved(field, name, Resolve::LookupFirst, rule_, error, message, found);
}

}  // namespace Pavimo60
