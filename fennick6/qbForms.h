#pragma once
// Sales-form templates: a qbForm names one kind of sales form and holds its
// header fields, other fields and line columns (FormFields of FormField);
// qbForms is the set of templates, keyed by name (letter case ignored), and
// owns the templates file.
//
// The templates file is one line: "<FormTemplates>", one QBForm element per
// template, "</FormTemplates>", CR LF; no declaration and no white space
// between elements. Values are escaped as the request builder escapes them;
// a line break inside a value is written as a character reference, so the
// file stays one line. The file is UTF-8; one that is not (a file another
// writer left in Windows-1252) is read as Windows-1252. A reference to a
// byte from 128 to 159 (the builder writes the euro sign "&#128;") reads
// back as the Windows-1252 character of that byte.
//
// The reader takes the first line only, reads each child of the root as a
// template and each child of a section as a field. Every field reads its own
// children only: one it lacks reads as its default (empty, 0, False), and a
// field without a PropertyRefName, or with one the dictionary does not hold,
// stops the load with an error.
#include <cstdint>
#include <memory>
#include <string>

#include <pugixml.hpp>

#include "platform/runtime/KeyedCollection.h"
#include "platform/runtime/Variant.h"

namespace Fennick6 {

class PropertyDescriptor;

enum uxEnumFormType : std::int32_t {
  uxFormTypeNone = 0,
  uxFormTypeInvoice = 1,
  uxFormTypeSalesReceipt = 2,
  uxFormTypeBill = 3,
};

class FormField : public virtual platform::Object {
 public:
  std::string Name;
  std::int32_t Width = 0;
  std::int32_t ActualWidth = 0;
  std::string Caption;
  float Factor = 0;
  bool Fixed = false;
  std::shared_ptr<PropertyDescriptor> PropertyRef;
  std::shared_ptr<platform::Object> CaptionControl;
  std::shared_ptr<platform::Object> DataControl;
  bool Hidden = false;
  bool ToPrint = false;
};

class FormFields : public virtual platform::Object {
 public:
  static std::shared_ptr<FormFields> Create() { return std::make_shared<FormFields>(); }
  std::int32_t Count() const { return std::int32_t(items_.Count()); }
  // A 1-based position (9 outside) or a name (5 when absent).
  std::shared_ptr<FormField> Item(const platform::Variant& vntIndexKey) const;
  void Remove(const platform::Variant& vntIndexKey);
  platform::Variant Clear();
  // A width of 0 takes the descriptor's DisplayWidth, then the data
  // control's Width (read by name), the control winning; a hidden field gets
  // width 0. After -1 appends, else inserts after that position (9 when
  // there is none). A name already held raises 457.
  std::shared_ptr<FormField> Add(const std::string& Name, const std::string& Caption, std::int32_t Width,
                                 bool Fixed, std::shared_ptr<PropertyDescriptor> PropertyRef = nullptr,
                                 std::shared_ptr<platform::Object> DataControl = nullptr,
                                 std::shared_ptr<platform::Object> CaptionControl = nullptr,
                                 std::int16_t After = -1, bool Hidden = false);

  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  platform::KeyedCollection<std::shared_ptr<FormField>> items_;
};

class qbForm : public virtual platform::Object {
 public:
  uxEnumFormType FormType = uxFormTypeNone;
  std::string Name;
  std::string QBTemplate;
  std::string RPTFile;

  // Each made empty on first read.
  const std::shared_ptr<FormFields>& HeaderFields();
  const std::shared_ptr<FormFields>& OtherFields();
  const std::shared_ptr<FormFields>& Columns();
  void SetHeaderFields(std::shared_ptr<FormFields> f) { header_ = std::move(f); }
  void SetOtherFields(std::shared_ptr<FormFields> f) { other_ = std::move(f); }
  void SetColumns(std::shared_ptr<FormFields> f) { columns_ = std::move(f); }

  // This template becomes a copy of mForm (type, name, the three sections
  // with fields of its own, each descriptor looked up again by name);
  // QBTemplate and RPTFile are kept. A field without a descriptor raises 91.
  void CopyFrom(qbForm& mForm);
  // "Invoice", "SalesReceipt", "Bill"; "" for anything else.
  static std::string FormTypeName(std::int32_t FormType);
  // The exact names; 0 for anything else.
  static uxEnumFormType GetFormType(std::string_view FormTypeName);
  // The template as the file's QBForm element (one line). A field without a
  // descriptor raises 91.
  std::string SaveToXML();
  // Reads one template element into this template, appending fields.
  void FromDom(pugi::xml_node obj);

 private:
  static void ReadFieldsFromDom(pugi::xml_node section, FormFields& fields);
  std::shared_ptr<FormFields> header_, other_, columns_;
};

class qbForms : public virtual platform::Object {
 public:
  static std::shared_ptr<qbForms> Create() { return std::make_shared<qbForms>(); }
  std::int32_t Count() const { return std::int32_t(items_.Count()); }
  std::shared_ptr<qbForm> Item(const platform::Variant& vntIndexKey) const;
  // 457 for a name already held (letter case ignored).
  std::shared_ptr<qbForm> Add(const std::string& Name, uxEnumFormType FormType);
  void Clear();
  bool ItemExists(const platform::Variant& vntIndexKey) const;
  // Writes the set as the one line of the file (created or replaced).
  void Save(const std::string& sPath);
  // Replaces the set with the templates of the file's first line. A missing
  // or empty file raises 53 or 62 before the set is touched; a template whose
  // name the set holds, or a field that does not read, raises with the
  // templates read before it kept.
  void Load(const std::string& sPath);

  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  platform::KeyedCollection<std::shared_ptr<qbForm>> items_;
};

// The three templates used when the file cannot be loaded, in their order;
// a name the set already holds is passed over.
void AddBuiltInTemplates(qbForms& forms);

}  // namespace Fennick6
