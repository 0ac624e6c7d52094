#pragma once
// The host's property store of a control: its design-time properties kept by
// key, the key being the property's name. A missing key reads as the default
// the reader gives; a value equal to the default the writer gives is not
// stored (and an earlier value under that key is dropped), so a saved form
// holds only what differs from the defaults.
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace controlhost {

class PropertyBag {
 public:
  QVariant ReadProperty(const QString& key, const QVariant& defaultValue = {}) const;
  void WriteProperty(const QString& key, const QVariant& value, const QVariant& defaultValue = {});

  bool Contains(const QString& key) const { return values_.contains(key); }
  QStringList Keys() const { return values_.keys(); }
  int Count() const { return int(values_.size()); }

 private:
  QMap<QString, QVariant> values_;
};

}  // namespace controlhost
