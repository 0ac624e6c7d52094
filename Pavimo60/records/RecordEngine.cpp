// The one reader, writer and validator of every record schema.
#include <algorithm>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Pavimo60/enums/PVEnum.h"
#include "Pavimo60/enums/modQBObjLib.h"
#include "Pavimo60/records/Record.h"
#include "Pavimo60/records/RecordLines.h"
#include "Pavimo60/records/RecordSchema.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/pvListObject.h"
#include "Pavimo60/session/ModConvertDtypes.h"
#include "Pavimo60/session/Invariant.h"
#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/VersionGates.h"
#include "Pavimo60/session/modQBObjLib.h"
#include "Pavimo60/session/pvDataExtOwner.h"
#include "Pavimo60/session/pvError.h"
#include "Pavimo60/session/pvErrors.h"
#include "Pavimo60/session/pvListObjectRef.h"
#include "Pavimo60/session/xmlBldr.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Text.h"
#include "platform/xml/Xml.h"

namespace Pavimo60 {

void Record::CheckModify(bool insertOnly) {
  if (ObjectState() == voObjectStateNew) return;
  if (insertOnly)
    platform::Raise(err::kFieldCannotBeModified, Schema().className, msg::kFieldCannotBeModified);
  SetObjectState(voObjectStateDirty);
}

platform::Currency schema::SetterMinimum(schema::Setter rule) {
  switch (rule) {
    case schema::Setter::FromV1: return platform::Currency::FromInt(1);
    case schema::Setter::FromV2:
    case schema::Setter::MarkFromV2: return platform::Currency::FromInt(2);
    case schema::Setter::FromV3:
    case schema::Setter::RequiresV3: return platform::Currency::FromInt(3);
    case schema::Setter::FromV4: return platform::Currency::FromInt(4);
    case schema::Setter::AboveV2: return platform::Currency::FromInt(2);
    case schema::Setter::AboveV5: return platform::Currency::FromInt(5);
    default: return {};
  }
}

void Record::CheckSetter(schema::Setter rule) {
  using schema::Setter;
  if (rule == Setter::RequiresV3) modQBObjLib::RequireQBXMLVersion(3);
  if (rule == Setter::InsertOnly || rule == Setter::Modify || rule == Setter::None) {
    CheckModify(rule == Setter::InsertOnly);
    return;
  }
  if (ObjectState() == voObjectStateNew) return;
  if (rule == Setter::MarkFromV2) {
    modQBObjLib::RequireQBXMLVersion(2);
    SetObjectState(voObjectStateDirty);
    return;
  }
  // Compared exactly as the session's fixed-point number: 2.1 passes 2.0.
  const auto version = SessionState::Current().SessionQBXMLVersionNumber;
  const bool above = rule == Setter::AboveV2 || rule == Setter::AboveV5;
  if (above ? version <= schema::SetterMinimum(rule) : version < schema::SetterMinimum(rule))
    platform::Raise(err::kFieldCannotBeModified, Schema().className, msg::kFieldCannotBeModified);
  SetObjectState(voObjectStateDirty);
}

bool Record::IsSet(const schema::Field& field) const {
  for (const auto* f : set_)
    if (f == &field) return true;
  return false;
}

void Record::MarkSet(const schema::Field& field) {
  if (!IsSet(field)) set_.push_back(&field);
}

}  // namespace Pavimo60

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
  if (f.kind == Kind::Aggregate) {
    Record& part = *f.part(const_cast<Record&>(record));
    if (part.Schema().empty) return part.Schema().empty(part);
    return !PartChanged(record, f);
  }
  if (f.kind == Kind::Lines) return !PartChanged(record, f);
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

namespace {

// Plain decimal digits (at most 9, so any value fits 32 bits) read at once;
// anything else (signs, blanks, decimals, exponents) goes through the
// Variant's own conversion, which also raises what it raises.
std::optional<std::int32_t> PlainDigits(std::string_view text) {
  if (text.empty() || text.size() > 9) return std::nullopt;
  std::int32_t v = 0;
  for (char c : text) {
    if (!platform::IsAsciiDigit(c)) return std::nullopt;
    v = v * 10 + (c - '0');
  }
  return v;
}

}  // namespace

Variant ConvertText(const Field& f, std::string_view text) {
  switch (f.kind) {
    case Kind::Text:
    case Kind::Value: return Variant(text);
    case Kind::Bool:
      // The spellings QuickBooks sends, without a text Variant first.
      if (text == "true") return Variant(true);
      if (text == "false") return Variant(false);
      return Variant(Variant(text).ToBool());
    case Kind::Int16:
      if (auto v = PlainDigits(text); v && *v <= 32767) return Variant(std::int16_t(*v));
      return Variant(Variant(text).ToInt());
    case Kind::Int32:
      if (auto v = PlainDigits(text)) return Variant(*v);
      return Variant(Variant(text).ToLong());
    case Kind::Currency: return Variant(ModConvertDtypes::TextToCurrency(text));
    case Kind::Price: return Variant(ModConvertDtypes::TextToDouble(text));
    case Kind::Single: return Variant(ModConvertDtypes::TextToSingle(text));
    case Kind::Date:
    case Kind::DateTime: return Variant(ModConvertDtypes::TextToDate(text));
    case Kind::Enum: return Variant(EnumFromText(f.arg, text));
    case Kind::Ref:
    case Kind::Aggregate:
    case Kind::Lines: break;
  }
  return Variant(text);
}

std::string FieldText(const Record& record, const Field& f, BoolText boolText, bool dateOnly) {
  Variant v = f.get(record);
  switch (f.kind) {
    case Kind::Text:
    case Kind::Value:
    case Kind::Ref:
    case Kind::Aggregate:
    case Kind::Lines: return v.ToString();
    case Kind::Bool:
      if (boolText == BoolText::Word) return v.ToBool() ? "true" : "false";
      return ModConvertDtypes::BoolToQBText(v.ToBool());
    case Kind::Int16:
    case Kind::Int32: return platform::IntToText(v.ToLong());
    case Kind::Currency: return ModConvertDtypes::AmountToQBText(v.ToCurrency());
    case Kind::Price: return ModConvertDtypes::DoubleToFixed5(v.ToDouble());
    case Kind::Single: return ModConvertDtypes::SingleToFixed5(v.ToSingle());
    case Kind::Date: return ModConvertDtypes::DateToQBDate(v.ToDate());
    case Kind::DateTime:
      return dateOnly ? ModConvertDtypes::DateToQBDate(v.ToDate())
                      : ModConvertDtypes::DateToQBDateTime(v.ToDate());
    case Kind::Enum: return modQBObjLib::EnumToXMLTag(v.ToLong(), f.arg);
  }
  return v.ToString();
}

// ---------------------------------------------------------------- checking a schema

namespace {

// No condition, or a qbXML version: 1.0 or later, in tenths.
bool IsVersion(platform::Currency v) { return v.Raw() == 0 || (v.Raw() >= 10000 && v.Raw() % 1000 == 0); }

bool IsPart(const Field& f) { return f.kind == Kind::Aggregate || f.kind == Kind::Lines; }

class FaultList {
 public:
  explicit FaultList(const Record& record) : record_(record) {}

  // A field the schema names must be one the record has (its accessors cast
  // the record to the class that declares it) and have what its kind is
  // read and written through.
  void CheckField(const Field* f, std::string_view where) {
    if (!f) return Add(where, "(none)", "no field");
    const char* name = f->name ? f->name : "(unnamed)";
    if (!f->belongs || !f->belongs(record_)) Add(where, name, "a field of another class");
    if (!f->element) Add(where, name, "no element");
    switch (f->kind) {
      case Kind::Ref:
        if (!f->ref) Add(where, name, "a reference without its reference");
        break;
      case Kind::Aggregate:
        if (!f->part) Add(where, name, "an aggregate without its part");
        break;
      case Kind::Lines:
        if (!f->lines) Add(where, name, "lines without their lines");
        break;
      default:
        if (!f->get || !f->set) Add(where, name, "a value without its get and set");
    }
  }

  void CheckBody(const ElementList& body, std::string_view where) {
    if (!IsVersion(body.refusedBelow)) Add(where, "", "refused below no qbXML version");
    if (body.refusedBelow.Raw() != 0 && !body.refusal) Add(where, "", "refused below a version without a refusal");
    for (const Element& e : body.elements) {
      const char* name = e.field && e.field->name ? e.field->name : e.group ? e.group->element : "(hook)";
      if (e.field) CheckField(e.field, where);
      if (e.alsoSends) CheckField(e.alsoSends, where);
      if (!e.field && !e.write && !e.group) Add(where, name, "an element that writes nothing");
      if (e.when == When::Hook && !e.whenHook) Add(where, name, "a hook condition without its hook");
      if (e.when == When::Changed && !e.field) Add(where, name, "a change condition without a field");
      if (!IsVersion(e.minVersion)) Add(where, name, "a minimum that is no qbXML version");
      if (e.listIdFirst && (!e.field || e.field->kind != Kind::Ref))
        Add(where, name, "ListID first on no reference");
      if (e.alsoSends && !e.write) Add(where, name, "a second field without the hook that sends it");
      if (e.group) CheckBody(e.group->body, std::string(where) + " " + e.group->element);
    }
  }

  // Each check reads what its kind needs: a field of the right kind, a
  // limit, a hook, a list of its own to look the parent up in.
  void CheckRule(const RecordSchema& s, const Rule& r) {
    const char* name = r.field && r.field->name ? r.field->name : r.errorField ? r.errorField : "";
    auto needField = [&](bool kindOk, const char* what) {
      if (!r.field) Add("rule", name, "a check without its field");
      else if (!kindOk) Add("rule", name, what);
      else CheckField(r.field, "rule");
    };
    switch (r.check) {
      case Check::Required: needField(true, ""); break;
      case Check::MaxLength:
        needField(true, "");
        if (r.limit <= 0) Add("rule", name, "a length check without its limit");
        break;
      case Check::Resolves:
      case Check::ValidRef:
        needField(r.field && r.field->kind == Kind::Ref, "a reference check on no reference");
        break;
      case Check::Part: needField(r.field && IsPart(*r.field), "a part check on no part"); break;
      case Check::Hook:
        if (!r.hook) Add("rule", name, "a hook check without its hook");
        break;
      case Check::Parent:
        if (!s.hierarchical || !dynamic_cast<const pvListObject*>(&record_))
          Add("rule", name, "a parent check on a record of no hierarchy");
        break;
    }
  }

  std::vector<std::string> Take() { return std::move(faults_); }

 private:
  void Add(std::string_view where, std::string_view name, std::string_view what) {
    faults_.push_back(platform::Concat({where, name.empty() ? "" : " ", name, ": ", what}));
  }
  const Record& record_;
  std::vector<std::string> faults_;
};

}  // namespace

std::vector<std::string> SchemaFaults(const Record& record) {
  const RecordSchema& s = record.Schema();
  FaultList faults(record);
  for (const Field* f : s.read) faults.CheckField(f, "read");
  for (const Field& f : s.fields) faults.CheckField(&f, "fields");
  for (const Field* f : s.unsent) faults.CheckField(f, "unsent");
  faults.CheckBody(s.add, "add");
  faults.CheckBody(s.mod, "mod");
  faults.CheckBody(s.ret, "ret");
  for (const Rule& r : s.rules) faults.CheckRule(s, r);
  return faults.Take();
}

void RegisterSchema(const Record& record) {
  // A load reads thousands of records and lines of a few schemas: each
  // thread remembers the ones it met, and only a new one takes the lock.
  thread_local const RecordSchema* last = nullptr;
  thread_local std::unordered_set<const RecordSchema*> met;
  const RecordSchema* s = &record.Schema();
  if (s == last) return;
  if (!met.insert(s).second) {
    last = s;
    return;
  }
  static std::mutex mutex;
  static std::unordered_set<const RecordSchema*> checked;
  bool first;
  {
    std::lock_guard lock(mutex);
    first = checked.insert(s).second;
  }
  if (first) {
    // The engine reads what a schema names without checking it again: a
    // fault here would read memory that is not there.
    std::string text;
    for (const auto& f : SchemaFaults(record)) text += (text.empty() ? "" : "; ") + f;
    if (!text.empty())
      InvariantBroken(platform::Concat({"the schema of ", s->className, " is sound: ", text}).c_str(), __FILE__,
                      __LINE__);
  }
  last = s;
}

namespace {

std::string_view BaseName(std::string_view name) {
  if (auto colon = name.find(':'); colon != std::string_view::npos) name = name.substr(colon + 1);
  return name;
}

// Calls `f` for every field the reader of the schema accepts.
template <class F>
void ForEachReadField(const RecordSchema& s, F&& f) {
  for (const Field* field : s.read) f(*field);
  if (s.readOwnFields)
    for (const Field& field : s.fields) f(field);
}

bool EndsWith(std::string_view s, std::string_view base, std::string_view suffix) {
  return !base.empty() && s.size() == base.size() + suffix.size() && s.substr(0, base.size()) == base &&
         s.substr(base.size()) == suffix;
}

// The plain fields of a schema by element name (the first one listed wins),
// made on a thread's first read of the schema: a record's reader looks each
// child up once instead of comparing it with every field. An open-addressed
// table of a few dozen names with a hash of the length and three letters:
// a load reads tens of thousands of elements, and a general hash map spent
// more on hashing each name than the rest of the reader spends on it.
class ReadIndex {
 public:
  explicit ReadIndex(const RecordSchema& s) {
    std::size_t plainCount = 0;
    ForEachReadField(s, [&](const Field& f) { plainCount += f.kind != Kind::Lines; });
    std::size_t size = 8;
    while (size < plainCount * 4) size *= 2;
    slots_.resize(size);
    mask_ = size - 1;
    ForEachReadField(s, [&](const Field& f) {
      if (f.kind == Kind::Aggregate || f.kind == Kind::Lines) parts.push_back(&f);
      if (f.kind == Kind::Lines) {
        lines.push_back(&f);
        return;
      }
      const std::string_view name(f.element);
      for (std::size_t i = Hash(name) & mask_;; i = (i + 1) & mask_) {
        Slot& slot = slots_[i];
        if (!slot.field) {
          slot = Slot{name, &f};
          break;
        }
        if (slot.name == name) break;  // listed twice: the first one stays
      }
    });
  }

  const Field* Find(std::string_view name) const {
    for (std::size_t i = Hash(name) & mask_;; i = (i + 1) & mask_) {
      const Slot& slot = slots_[i];
      if (!slot.field) return nullptr;
      if (slot.name == name) return slot.field;
    }
  }

  std::vector<const Field*> lines;
  // The Aggregate and Lines fields, in the reader's order.
  std::vector<const Field*> parts;

 private:
  static std::size_t Hash(std::string_view name) {
    if (name.empty()) return 0;
    std::size_t h = name.size();
    h = h * 31 + static_cast<unsigned char>(name.front());
    h = h * 31 + static_cast<unsigned char>(name[name.size() / 2]);
    h = h * 31 + static_cast<unsigned char>(name.back());
    return h ^ (h >> 7);
  }
  struct Slot {
    std::string_view name;
    const Field* field = nullptr;
  };
  std::vector<Slot> slots_;
  std::size_t mask_ = 0;
};
const ReadIndex& IndexOf(const RecordSchema& s) {
  thread_local std::unordered_map<const RecordSchema*, ReadIndex> indexes;
  auto it = indexes.find(&s);
  if (it == indexes.end()) it = indexes.try_emplace(&s, s).first;
  return it->second;
}

// The field an element is read into; for lines, whether it is a group line
// and the kind its name gives.
const Field* FieldFor(Record& record, const ReadIndex& index, std::string_view name, bool& group, int& kind) {
  if (const Field* f = index.Find(name)) return f;
  for (const Field* f : index.lines) {
    RecordLines& lines = *f->lines(record);
    if (lines.Spec().kindOf) {
      kind = lines.Spec().kindOf(name);
      if (kind >= 0) {
        group = false;
        return f;
      }
    } else if (lines.Spec().plainElements) {
      if (name == lines.BaseName(false)) {
        group = false;
        return f;
      }
    } else if (EndsWith(name, lines.BaseName(false), "Ret") || EndsWith(name, lines.BaseName(false), "")) {
      // The bare name too: the simulated QuickBooks keeps some lines (a
      // sales-tax payment check's) under the name they were added with.
      group = false;
      return f;
    } else if (EndsWith(name, lines.BaseName(true), "Ret")) {
      group = true;
      return f;
    }
  }
  return nullptr;
}

enum class BodyKind { Add, Mod, Ret };

// A body is one of its schema's three lists; a part is written by its own
// schema's list of the same kind.
BodyKind KindOf(const Record& record, const ElementList& body) {
  const RecordSchema& s = record.Schema();
  if (&body == &s.mod) return BodyKind::Mod;
  if (&body == &s.ret) return BodyKind::Ret;
  return BodyKind::Add;
}

const ElementList& ListOf(const RecordSchema& s, BodyKind kind) {
  switch (kind) {
    case BodyKind::Mod: return s.mod;
    case BodyKind::Ret: return s.ret;
    case BodyKind::Add: break;
  }
  return s.add;
}

const char* Suffix(BodyKind kind) {
  switch (kind) {
    case BodyKind::Mod: return "Mod";
    case BodyKind::Ret: return "Ret";
    case BodyKind::Add: break;
  }
  return "Add";
}

void WriteLines(RecordLines& lines, BodyKind kind, xmlBldr& builder) {
  const LinesSpec& spec = lines.Spec();
  // The echo's first lines (as the line kinds say), then the rest.
  std::vector<std::shared_ptr<LineRecord>> order(lines.begin(), lines.end());
  if (kind == BodyKind::Ret && spec.retFirst)
    std::stable_partition(order.begin(), order.end(), [&](const auto& l) { return spec.retFirst(*l); });
  for (const auto& line : order) {
    if (kind == BodyKind::Mod && spec.modSendsChangedOnly && line->ObjectState() == voObjectStateClean) continue;
    bool group = spec.group && &line->Schema() == spec.group;
    std::string element = std::string(lines.BaseName(group));
    if (spec.elementOf && kind != BodyKind::Mod) element = spec.elementOf(*line);
    else if (!spec.plainElements) element += Suffix(kind);
    builder.OpenAggregateOnly(element);
    if (kind == BodyKind::Mod && !spec.plainElements) {
      // A line QuickBooks does not hold yet is a new line of the Mod.
      if (line->TxnLineID().empty()) line->SetTxnLineID("-1");
      builder.CreateElement("TxnLineID", line->TxnLineID());
    }
    WriteBody(*line, ListOf(line->Schema(), kind), builder);
    builder.EndAggregate(element);
  }
}

}  // namespace

bool PartChanged(const Record& record, const Field& f) {
  auto& r = const_cast<Record&>(record);
  if (f.kind == Kind::Aggregate) {
    // A new part nothing was given to is no change.
    Record& part = *f.part(r);
    auto state = part.ObjectState();
    return state == voObjectStateDirty || (state == voObjectStateNew && part.AnySet());
  }
  if (f.kind == Kind::Lines) return f.lines(r)->Changed();
  return false;
}

voEnumObjectState ReportedState(const Record& record, voEnumObjectState own) {
  const RecordSchema& s = record.Schema();
  if (s.partsState == PartsState::Own || own != voObjectStateClean) return own;
  // The schema's parts from its read index: a load asks every record its
  // state as it files it, and walking every field for the few parts cost
  // more than the answer.
  for (const Field* f : IndexOf(s).parts)
    if (PartChanged(record, *f)) return voObjectStateDirty;
  return own;
}

namespace {

// An element's text: its one text child as it stands in the document (the
// common case, no copy), else every text inside it joined in `scratch`.
std::string_view ElementText(pugi::xml_node element, std::string& scratch) {
  pugi::xml_node only = element.first_child();
  if (only && !only.next_sibling() && (only.type() == pugi::node_pcdata || only.type() == pugi::node_cdata))
    return only.value();
  if (!only) return {};
  scratch = platform::xml::Text(element);
  return scratch;
}

}  // namespace

namespace {

// ReadChild with the element's local name and the schema's index at hand
// (the reader of a record finds them once, not per child).
bool ReadChildAs(Record& record, pugi::xml_node child, std::string_view name, const ReadIndex& index) {
  bool group = false;
  int lineKind = -1;
  const Field* field = FieldFor(record, index, name, group, lineKind);
  if (!field) return false;
  switch (field->kind) {
    case Kind::Ref: field->ref(record)->FromDom(child); break;
    case Kind::Aggregate: ReadRecord(*field->part(record), child); break;
    case Kind::Lines: {
      RecordLines& lines = *field->lines(record);
      auto line = lines.Add(group);
      if (lines.Spec().setKind) lines.Spec().setKind(*line, lineKind);
      ReadRecord(*line, child);
      break;
    }
    default: {
      std::string scratch;
      if (field->setText) field->setText(record, ElementText(child, scratch));
      else field->set(record, ConvertText(*field, ElementText(child, scratch)));
    }
  }
  return true;
}

}  // namespace

bool ReadChild(Record& record, pugi::xml_node child) {
  return ReadChildAs(record, child, BaseName(child.name()), IndexOf(record.Schema()));
}

void ReadRecord(Record& record, pugi::xml_node ret) {
  RegisterSchema(record);
  const RecordSchema& s = record.Schema();
  // A record read replaces its lines.
  ForEachReadField(s, [&](const Field& f) {
    if (f.kind == Kind::Lines) f.lines(record)->ClearForRead();
  });
  // The index of the schema the record has; looked up again only if a hook
  // gave the record another kind.
  const RecordSchema* indexed = &s;
  const ReadIndex* index = &IndexOf(s);
  for (auto child = ret.first_child(); child; child = child.next_sibling()) {
    if (child.type() != pugi::node_element) continue;
    if (s.readHook && s.readHook(record, child)) continue;
    const std::string_view tag = child.name();
    // Custom-field values go to the owner's collections, for every type
    // that carries them (it derives from the owner contract).
    if (tag == "DataExtRet")
      if (auto* owner = dynamic_cast<pvDataExtOwner*>(&record)) {
        modQBObjLib::ReadDataExtRet(*owner, child);
        continue;
      }
    if (&record.Schema() != indexed) {
      RegisterSchema(record);
      indexed = &record.Schema();
      index = &IndexOf(*indexed);
    }
    const std::string_view name = BaseName(tag);
    if (!ReadChildAs(record, child, name, *index))
      modQBObjLib::ReportUnknownField(s.className, std::string(msg::kUnknownFieldPrefix) + std::string(name));
  }
  record.SetObjectState(voObjectStateClean);
  if (s.afterRead) s.afterRead(record);
}

const char* RefusalNow(const ElementList& body) {
  if (!body.refusal) return nullptr;
  if (body.refusedBelow == platform::Currency{}) return body.refusal;
  return SessionState::Current().SessionQBXMLVersionNumber < body.refusedBelow ? body.refusal : nullptr;
}

void WriteBody(const Record& record, const ElementList& body, xmlBldr& builder) {
  RegisterSchema(record);
  if (const char* refusal = RefusalNow(body)) modQBObjLib::RaiseObjectError(record.Schema().className, refusal);
  const BodyKind kind = KindOf(record, body);
  for (const Element& e : body.elements) {
    if (!SessionHasVersion(e.minVersion)) continue;
    if (e.when == When::Hook && e.whenHook && !e.whenHook(record)) continue;
    if (e.write) {
      e.write(record, builder);
      continue;
    }
    if (e.group) {
      builder.OpenAggregateOnly(e.group->element);
      WriteBody(record, e.group->body, builder);
      builder.EndAggregate(e.group->element);
      continue;
    }
    const Field& f = *e.field;
    if (e.when == When::Changed) {
      bool part = f.kind == Kind::Aggregate || f.kind == Kind::Lines;
      if (part ? !PartChanged(record, f) : !record.IsSet(f)) continue;
    }
    if (f.kind == Kind::Value) {
      // A value the client attached goes out only when it is a value.
      if (IsEmptyValue(record, f)) continue;
    } else if (e.when == When::NotEmpty && IsEmptyValue(record, f)) {
      continue;
    }
    auto& r = const_cast<Record&>(record);
    switch (f.kind) {
      case Kind::Ref:
        if (e.listIdFirst) {
          std::string tag = f.element;
          f.ref(r)->WriteXml(builder, tag);
          continue;
        }
        modQBObjLib::WriteListRef(*f.ref(r), builder, f.element, e.when == When::Always || e.forceRef,
                                  e.minVersion);
        continue;
      case Kind::Aggregate: {
        Record& part = *f.part(r);
        builder.OpenAggregateOnly(f.element);
        WriteBody(part, ListOf(part.Schema(), kind), builder);
        builder.EndAggregate(f.element);
        continue;
      }
      case Kind::Lines: WriteLines(*f.lines(r), kind, builder); continue;
      default: builder.CreateElement(f.element, FieldText(record, f, e.boolWord ? BoolText::Word : body.boolText, e.dateOnly));
    }
  }
}

bool ValidateRecord(Record& record) {
  RegisterSchema(record);
  auto errors = record.Errors();
  errors->Clear();
  const RecordSchema& s = record.Schema();
  if (!s.validatesClean && record.ObjectState() == voObjectStateClean) return true;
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
      case Check::Resolves:
        if (!modQBObjLib::ListRefResolves(*r.field->ref(record))) errors->Add(r.number, field, r.message);
        break;
      case Check::ValidRef:
        if (!modQBObjLib::ListRefIsValid(*r.field->ref(record))) errors->Add(r.number, field, r.message);
        break;
      case Check::Part: {
        auto& target = *errors;
        auto copy = [&](Record& part) {
          if (part.ObjectState() == voObjectStateClean || ValidateRecord(part)) return;
          for (const auto& e : *part.Errors())
            target.Add(e->Number(), e->Field(), std::string(r.message) + " " + e->Description());
        };
        if (r.field->kind == Kind::Aggregate) copy(*r.field->part(record));
        else if (r.field->kind == Kind::Lines)
          for (const auto& line : *r.field->lines(record)) copy(*line);
        break;
      }
    }
  }
  return errors->Count() == 0;
}

}  // namespace Pavimo60::schema
