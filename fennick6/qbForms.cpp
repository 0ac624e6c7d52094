/*
 * Keeps a collection of form templates, each with header, other and column fields, and stores it
 * as an XML file. Save joins the text of the forms into a single line; Load reads that line back
 * and has FromDom rebuild each form. Loaded, copied and built-in fields alike enter through
 * FormFields::Add, which settles their widths. Their property descriptors are looked up by name in
 * the shared gFieldDictionary, so that must be filled first. AddBuiltInTemplates adds only
 * templates that are absent, so it belongs after Load, which empties the collection.
 */
#include "fennick6/qbForms.h"

#include <cmath>
#include <fstream>
#include <iterator>

#include "Pavimo60/session/xmlBldr.h"
#include "fennick6/Keyed.h"
#include "fennick6/PropertyDescriptor.h"
#include "fennick6/uxGlobals.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Dispatch.h"
#include "platform/runtime/Text.h"
#include "platform/xml/Xml.h"

namespace Fennick6 {

namespace vb = platform::vb;

namespace {

// Drops a namespace prefix, so "x:Field" gives "Field". The view points into the node's own name
// and lasts only as long as that does.
std::string_view LocalName(const pugi::xml_node& n) {
  std::string_view name = n.name();
  auto colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// A text read from the file: references to bytes 128 to 159 are the
// Windows-1252 characters the builder's escaping stands for.
std::string FileText(const pugi::xml_node& n) {
  std::string t = platform::xml::Text(n);
  bool any = false;
  // U+0080 to U+009F are the bytes C2 80 to C2 9F in UTF-8, so this scan finds them without
  // decoding, and text without them returns early. A reference &#147; is C2 93 here and comes out
  // as U+201C, the opening double quote.
  for (std::size_t i = 0; i + 1 < t.size(); ++i)
    if (static_cast<unsigned char>(t[i]) == 0xC2 && static_cast<unsigned char>(t[i + 1]) >= 0x80 &&
        static_cast<unsigned char>(t[i + 1]) <= 0x9F)
      any = true;
  if (!any) return t;
  std::u32string cps = platform::Utf8Decode(t);
  for (auto& c : cps)
    if (c >= 0x80 && c <= 0x9F) c = platform::Cp1252CodePoint(static_cast<unsigned char>(c));
  return platform::Utf8Encode(cps);
}

// "True"/"False" in any case, or a number (0 is False); else 13.
bool ToBool(std::string_view text) {
  std::string_view t = platform::Trim(text);
  if (platform::IEquals(t, "True")) return true;
  if (platform::IEquals(t, "False")) return false;
  // Any number other than 0 counts as true, so -1 does as well as 1. Text that is no number either
  // raises the type mismatch.
  if (auto d = platform::ParseDouble(t)) return *d != 0;
  vb::RaiseVb(vb::kTypeMismatch);
}

// The leading number of a text (0 when there is none), to the nearest whole
// number, a half to the even one.
std::int32_t LeadingWhole(std::string_view text) {
  // "12.5 pt" is scanned as "12.5" and gives 12, while "13.5" gives 14. An exponent is not
  // scanned, so "1e3" gives 1.
  std::size_t i = 0;
  while (i < text.size() && platform::IsAsciiSpace(text[i])) ++i;
  std::size_t start = i;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  bool digits = false;
  while (i < text.size() && platform::IsAsciiDigit(text[i])) ++i, digits = true;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && platform::IsAsciiDigit(text[i])) ++i, digits = true;
  }
  if (!digits) return 0;
  auto v = platform::ParseDouble(text.substr(start, i - start));
  return v ? std::int32_t(std::nearbyint(*v)) : 0;
}

// The file keeps one line: line breaks inside values become references.
std::string OneLine(std::string s) {
  // Load reads only the first line of the file, so a raw break inside a caption would cut the
  // document short. An XML parser turns the references back into breaks.
  s = platform::ReplaceAll(s, "\r", "&#13;");
  return platform::ReplaceAll(s, "\n", "&#10;");
}

const char* BoolText(bool b) { return b ? "True" : "False"; }

}  // namespace

// FormFields

std::shared_ptr<FormField> FormFields::Item(const platform::Variant& k) const { return ItemByIndexKey(items_, k); }

void FormFields::Remove(const platform::Variant& k) { RemoveByIndexKey(items_, k); }

platform::Variant FormFields::Clear() {
  items_.Clear();
  return {};
}

std::shared_ptr<FormField> FormFields::Add(const std::string& Name, const std::string& Caption, std::int32_t Width,
                                           bool Fixed, std::shared_ptr<PropertyDescriptor> PropertyRef,
                                           std::shared_ptr<platform::Object> DataControl,
                                           std::shared_ptr<platform::Object> CaptionControl, std::int16_t After,
                                           bool Hidden) {
  auto f = std::make_shared<FormField>();
  f->Name = Name;
  f->Caption = Caption;
  f->Width = Width;
  f->Fixed = Fixed;
  f->Hidden = Hidden;
  if (PropertyRef) {
    f->PropertyRef = PropertyRef;
    // The test is on the argument and not on f->Width, so when both are given, the control's own
    // width, read below, replaces the descriptor's.
    if (Width == 0) f->Width = PropertyRef->DisplayWidth();
  }
  if (DataControl) {
    f->DataControl = DataControl;
    if (Width == 0) {
      auto d = std::dynamic_pointer_cast<platform::Dispatchable>(DataControl);
      if (!d) vb::RaiseVb(vb::kObjectDoesntSupport);
      f->Width = d->Invoke("Width", {}).ToLong();
    }
  }
  if (CaptionControl) f->CaptionControl = CaptionControl;
  // Comes last so that a hidden field ends at 0 whichever source gave it a width.
  if (Hidden) f->Width = 0;
  // A negative After appends. Otherwise it is a position, counted from 1, to insert behind: with
  // three fields, 1 gives before = 2, and 3 leaves before empty, which appends; 0 or 4 raises
  // before the collection has been touched.
  if (After < 0) {
    items_.Add(f, Name);
  } else {
    if (After < 1 || std::size_t(After) > items_.Count()) vb::RaiseVb(vb::kSubscriptOutOfRange);
    std::optional<std::size_t> before;
    if (std::size_t(After) < items_.Count()) before = std::size_t(After) + 1;
    items_.Add(f, Name, before);
  }
  return f;
}

// qbForm

const std::shared_ptr<FormFields>& qbForm::HeaderFields() {
  // Made at the first request, as are the other two sections, so callers can dereference the
  // result without a test.
  if (!header_) header_ = FormFields::Create();
  return header_;
}
const std::shared_ptr<FormFields>& qbForm::OtherFields() {
  if (!other_) other_ = FormFields::Create();
  return other_;
}
const std::shared_ptr<FormFields>& qbForm::Columns() {
  if (!columns_) columns_ = FormFields::Create();
  return columns_;
}

std::string qbForm::FormTypeName(std::int32_t t) {
  switch (t) {
    case uxFormTypeInvoice: return "Invoice";
    case uxFormTypeSalesReceipt: return "SalesReceipt";
    case uxFormTypeBill: return "Bill";
    default: return "";
  }
}

// The match is exact, case included, and any other name gives uxFormTypeNone. The three names must
// stay those of FormTypeName, since the file stores the type by name.
uxEnumFormType qbForm::GetFormType(std::string_view name) {
  if (name == "Bill") return uxFormTypeBill;
  if (name == "Invoice") return uxFormTypeInvoice;
  if (name == "SalesReceipt") return uxFormTypeSalesReceipt;
  return uxFormTypeNone;
}

void qbForm::CopyFrom(qbForm& src) {
  FormType = src.FormType;
  Name = src.Name;
  const auto& dict = gFieldDictionary();
  auto copy = [&](FormFields& to, FormFields& from) {
    // The target is emptied before the source is walked, so a form must not be copied onto itself.
    to.Clear();
    for (const auto& f : from) {
      if (!f->PropertyRef) vb::RaiseVb(vb::kObjectVariableNotSet);
      // Add makes a new FormField, so the two forms share none, and the controls are not taken
      // over. A width of 0 on a field that is not hidden is worked out again from the descriptor.
      to.Add(f->Name, f->Caption, f->Width, f->Fixed, dict->Item(platform::Variant(f->PropertyRef->Name())), nullptr,
             nullptr, -1, f->Hidden);
    }
  };
  copy(*HeaderFields(), *src.HeaderFields());
  copy(*OtherFields(), *src.OtherFields());
  copy(*Columns(), *src.Columns());
}

std::string qbForm::SaveToXML() {
  auto b = Pavimo60::xmlBldr::Create();
  b->OpenAggregateOnly("QBForm");
  b->CreateElement("Name", Name, {});
  b->CreateElement("FormType", FormTypeName(FormType), {});
  b->CreateElement("QBTemplate", QBTemplate, {});
  b->CreateElement("RPTFile", RPTFile, {});
  // Writes one section with its fields in their order. A field without a descriptor has no
  // PropertyRefName to write and raises, which ends the whole save.
  auto section = [&](const char* tag, FormFields& fields) {
    b->OpenAggregateOnly(tag);
    for (const auto& f : fields) {
      if (!f->PropertyRef) vb::RaiseVb(vb::kObjectVariableNotSet);
      b->OpenAggregateOnly("Field");
      b->CreateElement("Caption", f->Caption, {});
      b->CreateElement("Fixed", BoolText(f->Fixed), {});
      b->CreateElement("Hidden", BoolText(f->Hidden), {});
      b->CreateElement("Name", f->Name, {});
      b->CreateElement("ToPrint", BoolText(f->ToPrint), {});
      b->CreateElement("Width", platform::IntToText(f->Width), {});
      b->CreateElement("PropertyRefName", f->PropertyRef->Name(), {});
      b->CreateElement("PropertyRefId", platform::IntToText(f->PropertyRef->Id()), {});
      b->EndAggregate("Field");
    }
    b->EndAggregate(tag);
  };
  section("HeaderFields", *HeaderFields());
  section("OtherFields", *OtherFields());
  section("Columns", *Columns());
  b->EndAggregate("QBForm");
  return OneLine(b->GetXML().ToString());
}

// Fields are added to those already there, so this expects a new form, as Load gives it. Elements
// with other names are passed over, and so is what is not an element.
void qbForm::FromDom(pugi::xml_node obj) {
  for (auto c : obj.children()) {
    if (c.type() != pugi::node_element) continue;
    std::string_view n = LocalName(c);
    if (n == "Name") Name = FileText(c);
    else if (n == "FormType") FormType = GetFormType(FileText(c));
    else if (n == "HeaderFields") ReadFieldsFromDom(c, *HeaderFields());
    else if (n == "OtherFields") ReadFieldsFromDom(c, *OtherFields());
    else if (n == "Columns") ReadFieldsFromDom(c, *Columns());
  }
}

void qbForm::ReadFieldsFromDom(pugi::xml_node section, FormFields& fields) {
  const auto& dict = gFieldDictionary();
  for (auto field : section.children()) {
    if (field.type() != pugi::node_element) continue;
    // Only this field's own children count; what it lacks is a default.
    std::string caption, name, refName;
    std::int32_t width = 0;
    bool fixed = false, hidden = false;
    for (auto c : field.children()) {
      if (c.type() != pugi::node_element) continue;
      std::string_view n = LocalName(c);
      if (n == "Caption") caption = FileText(c);
      else if (n == "Name") name = FileText(c);
      else if (n == "Width") width = LeadingWhole(FileText(c));
      else if (n == "Fixed") fixed = ToBool(FileText(c));
      else if (n == "Hidden") hidden = ToBool(FileText(c));
      else if (n == "PropertyRefName") refName = FileText(c);
    }
    // A missing Width, or one without a leading number, is 0 here, and Add then takes the display
    // width of the descriptor.
    fields.Add(name, caption, width, fixed, dict->Item(platform::Variant(refName)), nullptr, nullptr, -1, hidden);
  }
}

// qbForms

std::shared_ptr<qbForm> qbForms::Item(const platform::Variant& k) const { return ItemByIndexKey(items_, k); }

std::shared_ptr<qbForm> qbForms::Add(const std::string& Name, uxEnumFormType FormType) {
  auto f = std::make_shared<qbForm>();
  f->Name = Name;
  f->FormType = FormType;
  items_.Add(f, Name);
  return f;
}

void qbForms::Clear() { items_.Clear(); }

bool qbForms::ItemExists(const platform::Variant& k) const {
  try {
    return Item(k) != nullptr;
  } catch (const platform::ComponentError&) {
    return false;  // no template of that key or number
  }
}

void qbForms::Save(const std::string& sPath) {
  // The whole text is made before the file is opened, since opening truncates it: a form that
  // raises here leaves the old file as it was.
  std::string text = "<FormTemplates>";
  for (const auto& f : items_) text += f->SaveToXML();
  text += "</FormTemplates>\r\n";
  std::ofstream out(sPath, std::ios::binary | std::ios::trunc);
  if (!out) platform::Raise(vb::kPathFileAccessError, "qbForms", "Path/File access error: " + sPath);
  out << text;
  // Closing writes out what is still buffered, so the test after it also sees a failure such as a
  // full disk.
  out.close();
  if (!out) platform::Raise(vb::kPathFileAccessError, "qbForms", "Path/File access error: " + sPath);
}

void qbForms::Load(const std::string& sPath) {
  std::string line;
  {
    std::ifstream in(sPath, std::ios::binary);
    if (!in) platform::Raise(vb::kFileNotFound, "qbForms", "File not found: " + sPath);
    if (in.peek() == std::ifstream::traits_type::eof())
      platform::Raise(vb::kInputPastEnd, "qbForms", "Input past end of file: " + sPath);
    std::getline(in, line);
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  // A line that is not valid UTF-8 as a whole is taken as Windows-1252 and converted before the
  // parser sees it.
  if (!platform::Utf8Valid(line)) line = platform::Cp1252ToUtf8(line);
  pugi::xml_document doc;
  bool parsed = platform::xml::Parse(doc, line).ok;
  // A missing or empty file has raised by now and left the forms alone; a line that does not parse
  // still empties the collection.
  items_.Clear();
  if (!parsed) return;
  auto root = doc.first_child();
  if (!root || root.type() != pugi::node_element) return;
  for (auto t : root.children()) {
    if (t.type() != pugi::node_element) continue;
    auto f = std::make_shared<qbForm>();
    // Read before the form is added, because the name that serves as its key comes from the file.
    // If this raises, the forms added earlier stay.
    f->FromDom(t);
    items_.Add(f, f->Name);
  }
}

// The built-in templates.

namespace {

struct BuiltInField {
  int section;  // 0 header, 1 other, 2 columns
  const char* name;
  const char* caption;
  // 0 leaves the width to the descriptor, through FormFields::Add.
  std::int32_t width;
  bool fixed;
  // A name in the field dictionary, which can differ from the field's own: "Invoice Number" uses
  // "RefNumber".
  const char* descriptor;
};

struct BuiltInForm {
  const char* name;
  uxEnumFormType type;
  std::vector<BuiltInField> fields;
};

const std::vector<BuiltInForm>& BuiltIns() {
  static const std::vector<BuiltInForm> forms = {
      {"Intuit Product Invoice",
       uxFormTypeInvoice,
       {{0, "Title", "Invoice", 0, true, "Title"},
        {0, "Date", "Date", 0, true, "TxnDate"},
        {0, "Invoice Number", "Invoice #", 0, true, "RefNumber"},
        {0, "Bill To", "Bill To", 0, true, "BillTo"},
        {0, "Ship To", "Ship To", 0, true, "ShipTo"},
        {1, "P.O. Number", "P.O. Number", 0, false, "PONumber"},
        {1, "Terms", "Terms", 0, false, "Terms"},
        {1, "Sales Rep", "Rep", 0, true, "REP"},
        {1, "Ship Date", "Ship", 0, false, "ShipDate"},
        {1, "Ship Via", "Via", 0, false, "ShipVia"},
        {1, "FOB", "F.O.B.", 0, false, "FOB"},
        {2, "Quantity", "QTY", 10, true, "Quantity"},
        {2, "Item", "ITEM CODE", 13, false, "Item"},
        {2, "Description", "DESCRIPTION", 15, false, "Description"},
        {2, "Rate", "PRICE EACH", 11, true, "Rate"},
        {2, "Amount", "AMOUNT", 11, true, "Amount"},
        {2, "Tax", "TAX", 10, true, "TaxCode"}}},
      {"Intuit Service Invoice",
       uxFormTypeInvoice,
       {{0, "Title", "Invoice", 0, true, "Title"},
        {0, "Date", "Date", 0, true, "TxnDate"},
        {0, "Invoice Number", "Invoice #", 0, true, "RefNumber"},
        {0, "Bill To", "Bill To", 0, true, "BillTo"},
        {1, "P.O. Number", "P.O. Number", 0, false, "PONumber"},
        {1, "Terms", "Terms", 0, false, "Terms"},
        {2, "Item", "ITEM CODE", 13, false, "Item"},
        {2, "Quantity", "QTY", 10, true, "Quantity"},
        {2, "Description", "DESCRIPTION", 15, false, "Description"},
        {2, "ServiceDate", "SERVICED", 12, true, "ServiceDate"},
        {2, "Rate", "PRICE EACH", 11, true, "Rate"},
        {2, "Amount", "AMOUNT", 11, true, "Amount"},
        {2, "Tax", "TAX", 10, true, "TaxCode"}}},
      {"APTxn",
       uxFormTypeBill,
       {{2, "Item", "Item", 13, false, "Item"},
        {2, "Description", "Description", 15, false, "Description"},
        {2, "Quantity", "Qty", 10, true, "Quantity"},
        {2, "Rate", "Cost", 11, true, "Rate"},
        {2, "Amount", "Amount", 11, true, "Amount"},
        {2, "Customer", "Customer:Job", 12, false, "Customer"},
        {2, "Class", "Class", 10, false, "Class"}}},
  };
  return forms;
}

}  // namespace

void AddBuiltInTemplates(qbForms& forms) {
  const auto& dict = gFieldDictionary();
  for (const auto& b : BuiltIns()) {
    // A template of that name that a failed file gave before its failure
    // stays as read.
    if (forms.ItemExists(platform::Variant(b.name))) continue;
    auto form = forms.Add(b.name, b.type);
    for (const auto& f : b.fields) {
      // Fields go in by table order, which becomes their order in the section; a section number
      // other than 0 or 1 counts as a column.
      FormFields& section = f.section == 0   ? *form->HeaderFields()
                            : f.section == 1 ? *form->OtherFields()
                                             : *form->Columns();
      section.Add(f.name, f.caption, f.width, f.fixed, dict->Item(platform::Variant(f.descriptor)));
    }
  }
}

}  // namespace Fennick6
