// The record engine on a type of every field kind, hierarchical and
// modifiable, which ship methods are not: conversions both ways, conditions
// and minimum versions, the setter rules, the rule kinds, and a hierarchy
// loaded with its children linked.
#include <gtest/gtest.h>

#include <string>

#include "Pavimo60/namelists/ListCollection.h"
#include "Pavimo60/namelists/ListObject.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/pvErrors.h"
#include "Pavimo60/session/pvListObjectRef.h"
#include "Pavimo60/session/xmlBldr.h"
#include "platform/runtime/ComponentError.h"
#include "platform/xml/Xml.h"

namespace Pavimo60 {
namespace {

using platform::ComponentError;
using platform::Variant;
using namespace schema;

// Both numbers belong to this test alone: kRules reports them and RuleKinds expects them back.
constexpr ErrNum kNoteTooLong = 0x7001;
constexpr ErrNum kNegative = 0x7002;

// Each row gives the member name, its element, its kind, when it may be set, and an argument that
// depends on the kind: the list a Ref points into, the type of an Enum, otherwise 0. IsFlag is the
// one InsertOnly field, which the setter test relies on.
#define PV_SAMPLE_FIELDS(X)                                   \
  X(Note, "Note", Text, Modify, 0)                            \
  X(Criterion, "MatchCriterion", Enum, Modify, voeMatchType)  \
  X(Owner, "OwnerRef", Ref, Modify, voListShipMethods)        \
  X(Due, "DueDate", Date, Modify, 0)                          \
  X(IsFlag, "IsFlag", Bool, InsertOnly, 0)                    \
  X(Amount, "Amount", Currency, Modify, 0)

// The field list is expanded twice, here inside the class and below as the table, so a field added
// to the list reaches both. kSchema is only declared here because the tables it points to need the
// class first.
class Sample : public ListObject {
  PV_RECORD_FIELDS(PV_SAMPLE_FIELDS)
 public:
  static const RecordSchema kSchema;
  Sample() : ListObject(kSchema) {}
};

// The table macro takes its class from PV_CLASS, so the name must be set before it and cleared
// after it.
#define PV_CLASS Sample
PV_RECORD_FIELD_TABLE(PV_SAMPLE_FIELDS)
#undef PV_CLASS

const Field* const kRead[] = {
    &ListObject::kListID, &ListObject::kEditSequence, &ListObject::kName,
    &ListObject::kFullName, &ListObject::kParentRef, &ListObject::kSublevel,
    &F(Sample::F_Note), &F(Sample::F_Criterion), &F(Sample::F_Owner),
    &F(Sample::F_Due), &F(Sample::F_IsFlag), &F(Sample::F_Amount),
};
// The order here is the order of the elements in the request. IsFlag has no condition and goes out
// as "false" even when it was never set, while the NotEmpty fields stay out until they hold
// something. MatchCriterion also needs a session of version 6 or later.
const Element kAdd[] = {
    {&ListObject::kName},
    {&ListObject::kParentRef, When::NotEmpty},
    {&F(Sample::F_Note), When::NotEmpty},
    {&F(Sample::F_Criterion), When::NotEmpty, QbVersion(6)},
    {&F(Sample::F_Owner), When::NotEmpty},
    {&F(Sample::F_Due), When::NotEmpty},
    {&F(Sample::F_IsFlag)},
    {&F(Sample::F_Amount), When::NotEmpty},
};
// Note has no condition here, so a Mod carries it whether or not it was the field that changed.
const Element kMod[] = {
    {&ListObject::kListID},
    {&ListObject::kEditSequence},
    {&F(Sample::F_Note)},
};
// Errors are added in the order of these rows, which RuleKinds checks by position. The limit of 5
// lets "12345" pass and stops "123456".
const Rule kRules[] = {
    {Check::Required, &ListObject::kName, 0, err::kNameNull, nullptr, msg::kNameNull},
    {Check::MaxLength, &F(Sample::F_Note), 5, kNoteTooLong, nullptr, "Note too long"},
    {Check::Hook, nullptr, 0, 0, nullptr, nullptr,
     [](Record& o) {
       // The cast holds because only Sample's schema uses these rules. A hook returns nothing and
       // reports by adding to the record's own errors.
       if (static_cast<Sample&>(o).Amount() < platform::Currency{})
         o.Errors()->Add(kNegative, "Amount", "Amount cannot be negative");
     }},
};

// The className is also the Source of the errors a setter raises, so a refused IsFlag comes from
// "Class".
const RecordSchema Sample::kSchema{
    .className = "Class",
    .objectType = voObjectTypeClass,
    .listType = voListClasses,
    .hierarchical = true,
    .nameSetter = Setter::Modify,
    .read = kRead,
    .add = {kAdd, BoolText::Word},
    .mod = {kMod},
    .ret = {},
    .rules = kRules,
};

// The collection makes its members through newMember, so a loaded ClassRet becomes a Sample with
// the extra fields and not a plain list object.
const CollectionProfile kSamples{
    .className = "Class",
    .queryRequest = "ClassQueryRq",
    .tableName = "Class",
    .listType = voListClasses,
    .objectType = voObjectTypeClass,
    .record = &Sample::kSchema,
    .newMember = [] { return std::shared_ptr<ListObject>(std::make_shared<Sample>()); },
};

// The second constructor lets a test run the same collection on another profile, as the mixed
// response does with kMixed.
class Samples : public ListCollection {
 public:
  Samples() : ListCollection(kSamples) {}
  explicit Samples(const CollectionProfile& p) : ListCollection(p) {}
};

// A collection of several record types makes each member by element name.
const CollectionProfile kMixed = [] {
  // kSamples is defined above in the same file and so is initialised first; moving this above it
  // could copy an empty profile.
  CollectionProfile p = kSamples;
  // A null answer means the element makes no member: the loader passes over it and goes on with
  // the next one.
  p.memberFor = [](pugi::xml_node ret) -> std::shared_ptr<ListObject> {
    if (std::string_view(ret.name()) == "ClassRet") return std::make_shared<Sample>();
    return nullptr;
  };
  return p;
}();

// The node returned points into doc, so the caller must keep doc alive while it uses the node. A
// parse failure is recorded but does not stop the test, since a function that returns a value
// cannot use ASSERT.
pugi::xml_node Parse(pugi::xml_document& doc, const std::string& xml) {
  EXPECT_TRUE(platform::xml::Parse(doc, xml).ok) << xml;
  return doc.document_element();
}

// This gives the bare body, without the request and ClassAdd elements around it.
std::string AddBody(const ListObject& o) {
  auto b = xmlBldr::Create();
  o.BuildAddXml(*b);
  return b->GetXML().ToString();
}

TEST(RecordEngine, ReadsEveryKindByElementName) {
  pugi::xml_document doc;
  Sample s;
  // The Unknown element, with a child of its own, must be passed over without disturbing the
  // fields after it.
  s.LoadFromDom(Parse(doc, "<ClassRet><ListID>L1</ListID><Name>Leaf</Name><FullName>Top:Leaf</FullName>"
                           "<ParentRef><ListID>P1</ListID><FullName>Top</FullName></ParentRef>"
                           "<Sublevel>1</Sublevel><Unknown><Deep/></Unknown><Note>hi</Note>"
                           "<MatchCriterion>EndsWith</MatchCriterion><OwnerRef><FullName>UPS</FullName>"
                           "</OwnerRef><DueDate>2024-05-06</DueDate><IsFlag>true</IsFlag>"
                           "<Amount>-12.50</Amount></ClassRet>"));
  EXPECT_EQ(s.ObjectState(), voObjectStateClean);
  EXPECT_EQ(s.FullName(), "Top:Leaf");
  EXPECT_EQ(s.CollectionKey(), "Top:Leaf");
  EXPECT_EQ(s.Parent(), "Top");
  EXPECT_EQ(s.ParentRef().ListID(), "P1");
  EXPECT_EQ(s.Sublevel(), 1);
  EXPECT_EQ(s.Criterion(), qbMatchEndsWith);
  EXPECT_EQ(s.Owner(), "UPS");
  // The XML names only "UPS"; the list comes from the last column of the Owner row.
  EXPECT_EQ(s.OwnerRef().List(), voListShipMethods);
  // The month tells the date order apart: 2024-05-06 read day first would give 6.
  EXPECT_EQ(s.Due().Parts().month, 5);
  EXPECT_TRUE(s.IsFlag());
  // Currency counts in ten-thousandths, so -12.50 is -125000 raw.
  EXPECT_EQ(s.Amount(), platform::Currency::FromRaw(-125000));

  // A value that does not convert stops the reader at that element.
  Sample bad;
  // Name stands before the bad element and Note after it. What was read before the error stays in
  // the record, so a failed load leaves it partly filled.
  EXPECT_THROW(bad.LoadFromDom(Parse(doc, "<ClassRet><Name>B</Name><MatchCriterion>Sideways"
                                          "</MatchCriterion><Note>late</Note></ClassRet>")),
               ComponentError);
  EXPECT_EQ(bad.Name(), "B");
  EXPECT_EQ(bad.Note(), "");
}

// The reader reads plain digits and "true"/"false" at once; every text, at
// once or not, converts as the Variant converts it (value, kind and error).
TEST(RecordEngine, ReadConversionsAgreeWithTheVariant) {
  // When a conversion throws, value stays empty and error holds the number, so failures on both
  // sides can be compared like results.
  struct Outcome {
    Variant value;
    ErrNum error = 0;
  };
  auto outcome = [](auto&& convert) {
    Outcome o;
    try {
      o.value = convert();
    } catch (const ComponentError& e) {
      o.error = e.Number;
    }
    return o;
  };
  // These fields belong to no record; a name and a kind are enough for ConvertText.
  const Field int16{"I", "I", Kind::Int16, Setter::None, 0, nullptr, nullptr, nullptr};
  const Field int32{"L", "L", Kind::Int32, Setter::None, 0, nullptr, nullptr, nullptr};
  const Field boolean{"B", "B", Kind::Bool, Setter::None, 0, nullptr, nullptr, nullptr};
  // The texts sit at the edges: 32767 is the largest 16-bit value and 32768 one too many,
  // 2147483648 is one above the 32-bit limit, and 1.5 and 2.5 show how halves are rounded. The
  // leading blanks, the sign, the exponent and "TRUE" are not plain digits or lower-case words.
  const char* texts[] = {"0",   "12",  "0012", "32767", "32768", "999999999", "2147483648", "-5", " 7",
                         "1.5", "2.5", "1e3",  "",      "abc",   "true",      "false",      "TRUE", "1",
                         " true"};
  for (const char* text : texts) {
    struct {
      const Field& field;
      Variant (*expected)(const char*);
    } kinds[] = {
        {int16, [](const char* t) { return Variant(Variant(t).ToInt()); }},
        {int32, [](const char* t) { return Variant(Variant(t).ToLong()); }},
        {boolean, [](const char* t) { return Variant(Variant(t).ToBool()); }},
    };
    // The expected side is computed by the Variant, not written out, so the test pins agreement
    // and not particular results.
    for (const auto& k : kinds) {
      Outcome want = outcome([&] { return k.expected(text); });
      Outcome got = outcome([&] { return ConvertText(k.field, text); });
      EXPECT_EQ(got.error, want.error) << k.field.name << " '" << text << "'";
      EXPECT_EQ(got.value.Type(), want.value.Type()) << k.field.name << " '" << text << "'";
      EXPECT_TRUE(got.value == want.value) << k.field.name << " '" << text << "'";
    }
  }
}

TEST(RecordEngine, WritesByConditionVersionAndStyle) {
  auto& session = SessionState::Current();
  auto s = std::make_shared<Sample>();
  s->SetName("Leaf");
  // The level follows from the parent's path: Top is 0, Mid is 1, so a record under "Top:Mid" is
  // at 2.
  s->PlaceUnder("Top:Mid");
  EXPECT_EQ(s->Sublevel(), 2);
  EXPECT_EQ(s->FullName(), "Top:Mid:Leaf");
  s->SetOwner(Variant("UPS"));
  s->SetCriterion(Variant(qbMatchContains));
  session.SessionQBXMLVersionNumber = QbVersion(6);
  // Note, DueDate and Amount were never set and are left out by their NotEmpty condition.
  EXPECT_EQ(AddBody(*s),
            "<Name>Leaf</Name><ParentRef><FullName>Top:Mid</FullName></ParentRef>"
            "<MatchCriterion>Contains</MatchCriterion><OwnerRef><FullName>UPS</FullName></OwnerRef>"
            "<IsFlag>false</IsFlag>");
  // The criterion is still set on the record, but version 2 is below its minimum of 6, so the same
  // record now goes out without it.
  session.SessionQBXMLVersionNumber = QbVersion(2);
  s->SetNote(Variant("n"));
  s->SetDue(Variant(platform::OleDate::FromParts(2024, 2, 29)));
  s->SetAmount(Variant(platform::Currency::FromInt(3)));
  EXPECT_EQ(AddBody(*s),
            "<Name>Leaf</Name><ParentRef><FullName>Top:Mid</FullName></ParentRef><Note>n</Note>"
            "<OwnerRef><FullName>UPS</FullName></OwnerRef><DueDate>2024-02-29</DueDate>"
            "<IsFlag>false</IsFlag><Amount>3.00</Amount>");
}

TEST(RecordEngine, SetterRulesAndTheModifyRequest) {
  pugi::xml_document doc;
  auto s = std::make_shared<Sample>();
  s->LoadFromDom(Parse(doc, "<ClassRet><ListID>L1</ListID><EditSequence>7</EditSequence>"
                            "<Name>Top</Name><IsFlag>0</IsFlag></ClassRet>"));
  // The loaded record is no longer new, so the InsertOnly flag refuses the change.
  try {
    s->SetIsFlag(Variant(true));
    FAIL();
  } catch (const ComponentError& e) {
    EXPECT_EQ(e.Number, err::kFieldCannotBeModified);
    EXPECT_EQ(e.Source, "Class");
  }
  // A refused setter must leave the state alone, or the record would be sent as modified with
  // nothing changed.
  EXPECT_EQ(s->ObjectState(), voObjectStateClean);
  s->SetNote(Variant("new"));
  EXPECT_EQ(s->ObjectState(), voObjectStateDirty);

  Samples list;
  list.AddMember(s);
  auto b = xmlBldr::Create();
  // The member became Dirty through SetNote and is written as a Mod, numbered from 1.
  EXPECT_EQ(list.AddAllRequests(*b, false), 1);
  EXPECT_EQ(b->GetXML().ToString(),
            "<ClassModRq requestID = \"1\"><ClassMod><ListID>L1</ListID><EditSequence>7</EditSequence>"
            "<Note>new</Note></ClassMod></ClassModRq>");
}

TEST(RecordEngine, RuleKinds) {
  // The amount is raw, so -1 is one ten-thousandth below zero, the smallest negative. The last
  // case breaks two rules and expects both errors: validation does not stop at the first.
  struct Case {
    const char* name;
    const char* note;
    std::int64_t amount;
    std::vector<ErrNum> errors;
  } cases[] = {
      {"ok", "12345", 0, {}},
      {"", "", 0, {err::kNameNull}},
      {"n", "123456", -1, {kNoteTooLong, kNegative}},
  };
  for (const auto& c : cases) {
    Sample s;
    s.SetName(c.name);
    s.SetNote(Variant(c.note));
    s.SetAmount(Variant(platform::Currency::FromRaw(c.amount)));
    EXPECT_EQ(s.Validate(), c.errors.empty()) << c.name;
    ASSERT_EQ(s.Errors()->Count(), std::int32_t(c.errors.size())) << c.name;
    // Error items are numbered from 1 while the expected list starts at 0.
    for (std::size_t i = 0; i < c.errors.size(); ++i)
      EXPECT_EQ(s.Errors()->Item(i + 1)->Number(), c.errors[i]) << c.name;
  }
}

TEST(RecordEngine, AHierarchyLoadsWithItsChildrenLinked) {
  pugi::xml_document doc;
  auto rs = Parse(doc, "<ClassQueryRs>"
                       "<ClassRet><ListID>1</ListID><Name>Top</Name><FullName>Top</FullName>"
                       "<Sublevel>0</Sublevel></ClassRet>"
                       "<ClassRet><ListID>2</ListID><Name>Mid</Name><FullName>Top:Mid</FullName>"
                       "<ParentRef><ListID>1</ListID><FullName>Top</FullName></ParentRef>"
                       "<Sublevel>1</Sublevel></ClassRet>"
                       "<ClassRet><ListID>3</ListID><Name>Leaf</Name><FullName>Top:Mid:Leaf</FullName>"
                       "<ParentRef><ListID>2</ListID><FullName>Top:Mid</FullName></ParentRef>"
                       "<Sublevel>2</Sublevel></ClassRet></ClassQueryRs>");
  Samples list;
  list.LoadFromDom(rs);
  ASSERT_EQ(list.Count(), 3);
  // The key "top" finds "Top", so the lookup ignores case.
  auto top = list.Member(Variant("top"));
  // Children holds direct children only: Leaf, two levels down, is not counted under Top.
  ASSERT_EQ(top->Children()->Count(), 1);
  EXPECT_EQ(top->Children()->Item(Variant(1))->FullName(), "Top:Mid");
  auto mid = list.Member(Variant("Top:Mid"));
  EXPECT_EQ(mid->Children()->Item(Variant(1))->FullName(), "Top:Mid:Leaf");
  EXPECT_EQ(list.Member(Variant("Top:Mid:Leaf"))->Sublevel(), 2);
  // A record without children still answers an empty collection, not null.
  EXPECT_EQ(list.Member(Variant("Top:Mid:Leaf"))->Children()->Count(), 0);
}

TEST(RecordEngine, AMixedResponseMakesMembersByElementName) {
  pugi::xml_document doc;
  Samples list(kMixed);
  list.LoadFromDom(Parse(doc, "<ClassQueryRs><ClassRet><Name>A</Name></ClassRet>"
                              "<OtherRet><Name>B</Name></OtherRet><ClassRet><Name>C</Name></ClassRet>"
                              "</ClassQueryRs>"));
  // C stands after the skipped element, so its presence shows that the load went on past it. The
  // records have no FullName, and are found by Name.
  EXPECT_EQ(list.Count(), 2);
  EXPECT_TRUE(list.ItemExists(Variant("C")));
  EXPECT_FALSE(list.ItemExists(Variant("B")));
}

}  // namespace
}  // namespace Pavimo60
