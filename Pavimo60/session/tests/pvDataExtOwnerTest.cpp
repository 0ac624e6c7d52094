// ReadDataExtRet: which collection a value goes to, and what the entry is
// told. The owner and its collections here only record what they are given.
#include <gtest/gtest.h>

#include <map>

#include "Pavimo60/session/pvBase.h"
#include "Pavimo60/session/pvDataExtOwner.h"
#include "platform/runtime/ComponentError.h"
#include "platform/xml/Xml.h"

namespace Pavimo60 {
namespace {

// Keeps the texts and the state it is handed so that a test can look at them. It starts as new, so
// finding it clean later proves that the reader set the state. The remaining members only satisfy
// the interface.
struct Entry : pvDataExtension {
  std::string value, original;
  voEnumObjectState state = voObjectStateNew;
  void SetValueAsString(const std::string& t) override { value = t; }
  void SetOriginalValue(const std::string& t) override { original = t; }
  void SetObjectState(voEnumObjectState s) override { state = s; }
  const std::string& Name() const override { return value; }
  voEnumObjectState ObjectState() const override { return state; }
  const platform::Variant& Value() const override { return none; }
  const platform::Variant& OriginalValue() const override { return none; }
  void SetValue(const platform::Variant&) override {}
  // The value getters return references, so they need an object that lives as long as the entry.
  platform::Variant none;
};

// Creates an entry the first time a name is asked for and returns the same one afterwards. The map
// therefore shows which names the reader looked up here, and an empty map means that it never
// asked.
struct Values : pvDataExtensions {
  std::map<std::string, std::shared_ptr<Entry>> entries;
  std::shared_ptr<pvDataExtension> Item(const platform::Variant& k) override {
    auto& e = entries[k.ToString()];
    if (!e) e = std::make_shared<Entry>();
    return e;
  }
  std::vector<std::shared_ptr<pvDataExtension>> Entries() const override { return {}; }
  void SetOwnerId(const std::string&) override {}
  void SetOwnerType(std::int32_t) override {}
  std::int32_t Commit(const std::string&, const std::string&) override { return 0; }
};

// Offers two separate collections, so a value filed in the wrong one shows up. Both bases are
// needed: the reader is handed the object as a pvBase, while the collections belong to
// pvDataExtOwner.
struct Owner : pvBase, pvDataExtOwner {
  std::shared_ptr<Values> custom = std::make_shared<Values>(), app = std::make_shared<Values>();
  std::int32_t XMLInsert(xmlBldr&) override { return 0; }
  std::int32_t XMLQueryRs(xmlBldr&) override { return 0; }
  std::int32_t XMLModify(xmlBldr&) override { return 0; }
  voEnumListObjectType ObjectType() const override { return voObjectTypeCustomer; }
  platform::Variant FromDom(pugi::xml_node) override { return {}; }
  std::shared_ptr<pvDataExtensions> CustomFields() override { return custom; }
  std::shared_ptr<pvDataExtensions> ApplicationFieldValues() override { return app; }
};

// A failed ASSERT_TRUE leaves this helper only; the calling test goes on and then fails on its own
// checks. The parsed document ends with the call, so nothing may keep a node from it.
void Read(pvBase& o, const std::string& xml) {
  pugi::xml_document d;
  ASSERT_TRUE(platform::xml::Parse(d, xml).ok);
  modQBObjLib::ReadDataExtRet(o, d.first_child());
}

// Owner 0 files the value under the custom fields, and an owner given as a GUID files it under the
// application's. The value is stored as current and original alike and the entry marked clean, so
// what was read does not count as an edit. An unknown element such as Extra is ignored, and a
// missing DataExtType does no harm.
TEST(ReadDataExtRet, FilesValuesByOwnerAsRead) {
  Owner o;
  Read(o,
       "<DataExtRet><OwnerID>0</OwnerID><DataExtName>Color</DataExtName>"
       "<DataExtType>STR255TYPE</DataExtType><DataExtValue>Blue</DataExtValue><Extra/></DataExtRet>");
  Read(o,
       "<DataExtRet><OwnerID>{6B063959-81B0-4622-85D6-F548C8CCB517}</OwnerID>"
       "<DataExtName>Rank</DataExtName><DataExtValue>3</DataExtValue></DataExtRet>");
  // The size is asserted before the lookup because indexing the map with an absent name would add
  // a null entry.
  ASSERT_EQ(o.custom->entries.size(), 1u);
  auto& color = *o.custom->entries["Color"];
  EXPECT_EQ(color.value, "Blue");
  EXPECT_EQ(color.original, "Blue");
  EXPECT_EQ(color.state, voObjectStateClean);
  ASSERT_EQ(o.app->entries.size(), 1u);
  EXPECT_EQ(o.app->entries["Rank"]->value, "3");
}

// A missing OwnerID is not taken as 0: the value goes to neither collection, and no error is
// raised.
TEST(ReadDataExtRet, AValueWithoutOwnerIsPassedOver) {
  Owner o;
  Read(o, "<DataExtRet><DataExtName>Color</DataExtName><DataExtValue>Blue</DataExtValue></DataExtRet>");
  EXPECT_TRUE(o.custom->entries.empty());
  EXPECT_TRUE(o.app->entries.empty());
}

}  // namespace
}  // namespace Pavimo60
