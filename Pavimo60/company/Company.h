#pragma once
// The company record of the open company file and its preferences, as the
// session reads them at connect.
//
// This is the small core the session needs: the records are kept as QuickBooks
// returned them, with the few facts the rest of the library asks for. The
// company subsystem builds the full object (fields, master collections,
// custom fields) on this.
#include <memory>
#include <string>

#include <pugixml.hpp>

#include "platform/runtime/Variant.h"

namespace Pavimo60 {

class Lists;

class Preferences : public virtual platform::Object {
 public:
  // Reads a preferences record (the first child of the preferences response).
  void LoadFromDom(pugi::xml_node record);
  // Whether units of measure are in use: asked of QuickBooks once per company
  // path (at most one unit-of-measure set).
  bool IsUOMEnabled();
  pugi::xml_node Record() const { return record_.document_element(); }

 private:
  pugi::xml_document record_;
  std::string uomCheckedPath_;
  bool uomEnabled_ = false;
};

class Company : public virtual platform::Object {
 public:
  static std::shared_ptr<Company> Create();
  Company();
  // Reads the CompanyRet record of a company query's response element;
  // raises 91 when the element holds none.
  void LoadFromDom(pugi::xml_node companyQueryRs);
  std::shared_ptr<Pavimo60::Preferences> Preferences() const { return preferences_; }
  std::string CompanyName() const;
  // The keyed set of the company's master list collections, through which
  // list references resolve; made with the company and kept for its lifetime.
  std::shared_ptr<Pavimo60::Lists> Lists() const { return lists_; }
  pugi::xml_node Record() const { return record_.document_element(); }

 private:
  pugi::xml_document record_;
  std::shared_ptr<Pavimo60::Preferences> preferences_;
  std::shared_ptr<Pavimo60::Lists> lists_;
};

}  // namespace Pavimo60
