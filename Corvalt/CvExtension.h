/*
 * Declares the record of one engine extension and the collection that holds such records and moves
 * them to and from the configuration XML.
 */
#pragma once
// The registrations of the extensions the engine can run as tasks.
#include <cstdint>
#include <memory>
#include <string>

#include "Corvalt/CvCollection.h"
#include "Corvalt/CvField.h"

namespace pugi {
class xml_node;
}

namespace Corvalt {

class cvXMLBldr;

// The LogFile element stores these numbers, so renumbering them would change the meaning of saved
// configurations.
enum cvLogFileUsageType : std::int32_t {
  cvLogFileUsageNone = 0,
  cvLogFileUsageGlobal = 1,
  cvLogFileUsagePerTask = 2,
};

class CvExtension : public virtual platform::Object {
 public:
  static std::shared_ptr<CvExtension> Create() { return std::shared_ptr<CvExtension>(new CvExtension()); }
  // Each CV_FIELD opens with public and ends in private, so a public member added after one needs
  // its own label.
  CV_FIELD(std::string, Name, {})
  CV_FIELD(std::string, Description, {})
  CV_FIELD(bool, UsesQB, false)
  CV_FIELD(bool, UsesDB, false)
  CV_FIELD(std::int32_t, LogFileUsage, 0)
  CV_FIELD(std::string, ConfigProgId, {})
  CV_FIELD(std::string, RunProgId, {})
 private:
  CvExtension() = default;
};

class CvExtensions : public CvCollection<CvExtension, &CvExtension::Name, &CvExtension::SetName> {
 public:
  static std::shared_ptr<CvExtensions> Create() { return std::shared_ptr<CvExtensions>(new CvExtensions()); }
  std::string ToXML(cvXMLBldr& oB) const;
  void FromDOM(pugi::xml_node parent);

 private:
  CvExtensions() = default;
};

}  // namespace Corvalt
