#pragma once
// Record: what the record engine needs of any record a schema describes (a
// list entry, and later a transaction or a line): its schema, its errors,
// its state, and the setter check. Field accessors and hooks receive a
// Record and cast it to their own type.
#include <cstdint>
#include <memory>
#include <vector>

#include "Pavimo60/enums/EnumTypes.h"
#include "platform/runtime/Variant.h"

namespace Pavimo60 {

class pvErrors;

namespace schema {
struct RecordSchema;
struct Field;
enum class Setter : std::uint8_t;
}

class Record : public virtual platform::Object {
 public:
  const schema::RecordSchema& Schema() const { return *schema_; }
  virtual std::shared_ptr<pvErrors> Errors() = 0;
  virtual voEnumObjectState ObjectState() const = 0;
  // Library only.
  virtual void SetObjectState(voEnumObjectState state) = 0;
  // Before a field is stored: an insert-only field of a record that is not
  // New raises 0x800403EA (Source the class name); any other change makes a
  // Clean record Dirty.
  void CheckModify(bool insertOnly);
  // The same by a setter rule, versioned ones included (RecordSchema.h).
  void CheckSetter(schema::Setter rule);
  // The field's "set" flag: raised by its public setter (or the type's own
  // setter), never by the reader; a body element written When::Changed
  // goes out only while it is raised.
  bool IsSet(const schema::Field& field) const;
  void MarkSet(const schema::Field& field);
  bool AnySet() const { return !set_.empty(); }
  void ClearSetFlags() { set_.clear(); }

 protected:
  explicit Record(const schema::RecordSchema& schema) : schema_(&schema) {}
  // A record that changes its kind (a line given a group item) takes the
  // other kind's schema.
  void SetSchema(const schema::RecordSchema& schema) { schema_ = &schema; }

 private:
  const schema::RecordSchema* schema_;
  std::vector<const schema::Field*> set_;
};

}  // namespace Pavimo60
