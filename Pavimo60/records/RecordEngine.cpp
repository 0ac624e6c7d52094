// The one reader, writer and validator of every record schema.
#include <string>

#include "Pavimo60/enums/PVEnum.h"
#include "Pavimo60/enums/modQBObjLib.h"
#include "Pavimo60/records/Record.h"
#include "Pavimo60/session/pvListObject.h"
#include "Pavimo60/records/RecordSchema.h"
#include "Pavimo60/session/ModConvertDtypes.h"
#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/modQBObjLib.h"
#include "Pavimo60/session/pvDataExtOwner.h"
#include "Pavimo60/session/pvErrors.h"
#include "Pavimo60/session/pvListObjectRef.h"
#include "Pavimo60/session/xmlBldr.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Text.h"
#include "platform/xml/Xml.h"

namespace Pavimo60::schema {

using platform::Variant;

std::shared_ptr<pvListObjectRef> NewRef(std::int32_t listType) {
  auto r = pvListObjectRef::Create();
  r->SetListType(voEnumListType(listType));
  return r;
}

namespace {

// An enumeration element carries a row's qbXML tag, or its key when the row
// has none; the key compares without blanks and letter case.
std::int32_t EnumFromText(std::int32_t table, std::string_view text) {
  auto t = modQBObjLib::EnumTable(table);
  for (const auto& v : *t) {
    auto tag = v->StoredXMLTag();
    if (!tag.empty() && tag == text) return v->Code();
  }
  return modQBObjLib::TextToEnum(text, table);
}

bool SessionHasVersion(platform::Currency minVersion) {
  if (minVersion == platform::Currency{}) return true;
  return SessionState::Current().SessionQBXMLVersionNumber >= minVersion;
}

bool IsEmptyValue(const Record& record, const Field& f) {
  if (f.kind == Kind::Ref) {
    auto& ref = *f.ref(const_cast<Record&>(record));
    return ref.FullName().empty() && ref.ListID().empty();
  }
  Variant v = f.get(record);
  switch (f.kind) {
    case Kind::Text: return v.ToString().empty();
    case Kind::Bool: return !v.ToBool();
    case Kind::Value: return v.IsEmpty() || v.IsNull() || v.IsObject() || v.IsMissing();
    case Kind::Date:
    case Kind::DateTime: return v.ToDate().Value() == 0;
    default: return v.ToDouble() == 0;
  }
}

}  // namespace

Variant ConvertText(const Field& f, std::string_view text) {
  switch (f.kind) {
    case Kind::Text:
    case Kind::Value: return Variant(text);
    case Kind::Bool: return Variant(Variant(text).ToBool());
    case Kind::Int16: return Variant(Variant(text).ToInt());
    case Kind::Int32: return Variant(Variant(text).ToLong());
    case Kind::Currency: return Variant(ModConvertDtypes::TextToCurrency(text));
    case Kind::Date:
    case Kind::DateTime: return Variant(ModConvertDtypes::TextToDate(text));
    case Kind::Enum: return Variant(EnumFromText(f.arg, text));
    case Kind::Ref: break;
  }
  return Variant(text);
}

std::string FieldText(const Record& record, const Field& f, BoolText boolText, bool dateOnly) {
  Variant v = f.get(record);
  switch (f.kind) {
    case Kind::Text:
    case Kind::Value:
    case Kind::Ref: return v.ToString();
    case Kind::Bool:
      if (boolText == BoolText::Word) return v.ToBool() ? "true" : "false";
      return ModConvertDtypes::BoolToQBText(v.ToBool());
    case Kind::Int16:
    case Kind::Int32: return platform::IntToText(v.ToLong());
    case Kind::Currency: return ModConvertDtypes::AmountToQBText(v.ToCurrency());
    case Kind::Date: return ModConvertDtypes::DateToQBDate(v.ToDate());
    case Kind::DateTime:
      return dateOnly ? ModConvertDtypes::DateToQBDate(v.ToDate())
                      : ModConvertDtypes::DateToQBDateTime(v.ToDate());
    case Kind::Enum: return modQBObjLib::EnumToXMLTag(v.ToLong(), f.arg);
  }
  return v.ToString();
}

void ReadRecord(Record& record, pugi::xml_node ret) {
  const RecordSchema& s = record.Schema();
  for (auto child : platform::xml::ChildElements(ret)) {
    if (s.readHook && s.readHook(record, child)) continue;
    // Custom-field values go to the owner's collections, for every type
    // that carries them (it derives from the owner contract).
    if (std::string_view(child.name()) == "DataExtRet")
      if (auto* owner = dynamic_cast<pvDataExtOwner*>(&record)) {
        modQBObjLib::ReadDataExtRet(*owner, child);
        continue;
      }
    std::string_view name = child.name();
    if (auto colon = name.find(':'); colon != std::string_view::npos) name = name.substr(colon + 1);
    const Field* field = nullptr;
    for (const Field* f : s.read)
      if (name == f->element) {
        field = f;
        break;
      }
    if (!field) {
      modQBObjLib::ReportUnknownField(s.className, std::string(msg::kUnknownFieldPrefix) + std::string(name));
      continue;
    }
    if (field->kind == Kind::Ref) {
      field->ref(record)->FromDom(child);
    } else {
      field->set(record, ConvertText(*field, platform::xml::Text(child)));
    }
  }
  record.SetObjectState(voObjectStateClean);
  if (s.afterRead) s.afterRead(record);
}

void WriteBody(const Record& record, const ElementList& body, xmlBldr& builder) {
  if (body.refusal) modQBObjLib::RaiseObjectError(record.Schema().className, body.refusal);
  for (const Element& e : body.elements) {
    if (!SessionHasVersion(e.minVersion)) continue;
    if (e.when == When::Hook && e.whenHook && !e.whenHook(record)) continue;
    if (e.write) {
      e.write(record, builder);
      continue;
    }
    const Field& f = *e.field;
    if (f.kind == Kind::Value) {
      // A value the client attached goes out only when it is a value.
      if (IsEmptyValue(record, f)) continue;
    } else if (e.when == When::NotEmpty && IsEmptyValue(record, f)) {
      continue;
    }
    if (f.kind == Kind::Ref) {
      modQBObjLib::WriteListRef(*f.ref(const_cast<Record&>(record)), builder, f.element,
                                e.when == When::Always, e.minVersion);
      continue;
    }
    builder.CreateElement(f.element, FieldText(record, f, body.boolText, e.dateOnly));
  }
}

bool ValidateRecord(Record& record) {
  auto errors = record.Errors();
  errors->Clear();
  if (record.ObjectState() == voObjectStateClean) return true;
  const RecordSchema& s = record.Schema();
  for (const Rule& r : s.rules) {
    const char* field = r.errorField ? r.errorField : (r.field ? r.field->name : "");
    switch (r.check) {
      case Check::Required:
        if (IsEmptyValue(record, *r.field)) errors->Add(r.number, field, r.message);
        break;
      case Check::MaxLength: {
        std::string text = r.field->get(record).ToString();
        if (!text.empty() && platform::Utf8Length(text) > std::size_t(r.limit))
          errors->Add(r.number, field, r.message);
        break;
      }
      case Check::Parent:
        modQBObjLib::ResolveParent(dynamic_cast<pvListObject&>(record), s.listType);
        break;
      case Check::Hook:
        r.hook(record);
        break;
    }
  }
  return errors->Count() == 0;
}

}  // namespace Pavimo60::schema
