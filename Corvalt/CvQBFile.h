#pragma once
// The configuration's list of known QuickBooks company files, keyed by path.
#include <memory>
#include <string>

#include "Corvalt/CvCollection.h"
#include "Corvalt/CvField.h"

namespace pugi {
class xml_node;
}

namespace Corvalt {

class cvXMLBldr;

class CvQBFile : public virtual platform::Object {
 public:
  static std::shared_ptr<CvQBFile> Create() { return std::shared_ptr<CvQBFile>(new CvQBFile()); }
  CV_FIELD(std::string, CompanyName, {})
  CV_FIELD(std::string, CompanyPath, {})
  CV_FIELD(float, QBXmlVersion, 0)
  CV_FIELD(std::string, CompanyType, {})
 private:
  CvQBFile() = default;
};

class CvQBFiles : public CvCollection<CvQBFile, &CvQBFile::CompanyPath, &CvQBFile::SetCompanyPath> {
 public:
  static std::shared_ptr<CvQBFiles> Create() { return std::shared_ptr<CvQBFiles>(new CvQBFiles()); }
  // The first file whose CompanyName equals the name exactly; none otherwise.
  std::shared_ptr<CvQBFile> ItemFromName(const std::string& Name) const;
  std::string ToXML(cvXMLBldr& oB) const;
  // Each entry is filled first and then added under the path it read.
  void FromDOM(pugi::xml_node parent);

 private:
  CvQBFiles() = default;
};

}  // namespace Corvalt
