#include "platform/controlhost/PropertyBag.h"

namespace controlhost {

QVariant PropertyBag::ReadProperty(const QString& key, const QVariant& defaultValue) const {
  auto it = values_.constFind(key);
  return it == values_.constEnd() ? defaultValue : it.value();
}

void PropertyBag::WriteProperty(const QString& key, const QVariant& value, const QVariant& defaultValue) {
  // Values of different numeric types compare by value (an int 1 equals a
  // short 1), so a control need not match the default's exact type.
  if (defaultValue.isValid() && value == defaultValue)
    values_.remove(key);
  else
    values_.insert(key, value);
}

}  // namespace controlhost
