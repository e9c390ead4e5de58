// The published properties as a table: order, types, accessors and the
// loading of stored values.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fake/fake_machine.h"
#include "sysinfo/brisel_sys_info.h"
#include "sysinfo/property_table.h"

namespace {

using namespace sysinfo;

class PropertyTableTest : public ::testing::Test {
 protected:
  platform::fake::FakeMachine machine;
  TBriselSysInfo component{nullptr};
};

TEST(PropertyTable, ListsTheSeventyEightPropertiesInPublishedOrder) {
  const auto properties = PublishedProperties();
  ASSERT_EQ(properties.size(), 78u);
  struct Row {
    std::size_t index;
    std::string_view name;
    PropertyType type;
  };
  const Row anchors[] = {
      {0, "Name", PropertyType::kComponentName}, {1, "Tag", PropertyType::kInteger},
      {2, "About", PropertyType::kString},       {4, "cmpIPAddress", PropertyType::kString},
      {7, "cpuArchitecture", PropertyType::kWord}, {15, "cpuSpeed", PropertyType::kExtended},
      {18, "osBuildNumber", PropertyType::kWord}, {45, "memTotalPhys", PropertyType::kInteger},
      {54, "dskMediaPresent", PropertyType::kBoolean}, {55, "dskDiskCount", PropertyType::kWord},
      {56, "dskSign", PropertyType::kChar},      {57, "dskFreeSpace", PropertyType::kExtended},
      {67, "dskAvailableDisks", PropertyType::kString}, {77, "dbBDEVersion", PropertyType::kString},
  };
  for (const Row& row : anchors) {
    EXPECT_EQ(properties[row.index].name, row.name) << "row " << row.index + 1;
    EXPECT_EQ(properties[row.index].type, row.type) << row.name;
  }
  std::vector<std::string_view> names;
  for (const auto& p : properties) names.push_back(p.name);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end()) << "a name appears twice";
}

// A value of the property's type that differs from `current`.
PropertyValue OtherValue(PropertyType type, const PropertyValue& current) {
  switch (type) {
    case PropertyType::kComponentName:
    case PropertyType::kString:
      return std::get<String>(current) + "changed";
    case PropertyType::kInteger:
      return static_cast<Integer>(std::get<Integer>(current) ^ 0x5A5A);
    case PropertyType::kWord:
      return static_cast<Word>(std::get<Word>(current) ^ 0x5A5A);
    case PropertyType::kExtended:
      return std::get<Extended>(current) + 12345.5L;
    case PropertyType::kBoolean:
      return !std::get<Boolean>(current);
    case PropertyType::kChar:
      return std::get<Char>(current) == 'Q' ? 'R' : 'Q';
  }
  return current;
}

TEST_F(PropertyTableTest, EveryWriteButDskSignLeavesTheValueReadUnchanged) {
  for (const auto& property : PublishedProperties()) {
    if (property.name == "Name" || property.name == "Tag" || property.name == "dskSign") continue;
    const PropertyValue before = property.read(component);
    property.write(component, OtherValue(property.type, before));
    EXPECT_EQ(property.read(component), before) << property.name;
  }
}

TEST_F(PropertyTableTest, TheBaseClassNameAndTagAcceptWrites) {
  FindProperty("Name")->write(component, String("i"));
  FindProperty("Tag")->write(component, Integer{-7});
  EXPECT_EQ(component.Name(), "i");
  EXPECT_EQ(component.Tag(), -7);
}

TEST_F(PropertyTableTest, AFreshComponentReadsItsBannerAndDriveC) {
  EXPECT_EQ(component.dskSign(), 'C');
  EXPECT_NE(component.About().find("TBriselSysInfo"), String::npos);
  EXPECT_NE(component.About().find("2.2"), String::npos);
}

TEST_F(PropertyTableTest, StoredValuesAreLoadedByNameThroughTheWriteAccessors) {
  const String about = component.About();
  const std::pair<std::string_view, PropertyValue> stored[] = {
      {"Tag", Integer{3}}, {"About", String("stored banner")}, {"cpuType", Integer{586}}, {"dskSign", Char{'D'}}};
  LoadStoredValues(component, stored);
  EXPECT_EQ(component.Tag(), 3);
  EXPECT_EQ(component.About(), about);
  EXPECT_EQ(component.cpuType(), 0);
  EXPECT_EQ(component.dskSign(), 'D');
}

TEST_F(PropertyTableTest, StoredValuesThatDoNotFitAreReadErrors) {
  const std::pair<std::string_view, PropertyValue> unknown[] = {{"cpuColour", Integer{1}}};
  EXPECT_THROW(LoadStoredValues(component, unknown), EReadError);
  const std::pair<std::string_view, PropertyValue> wrongType[] = {{"cpuType", String("586")}};
  EXPECT_THROW(LoadStoredValues(component, wrongType), EReadError);
}

TEST(ParseStoredValue, ReadsTheTextOfEachType) {
  EXPECT_EQ(ParseStoredValue(PropertyType::kInteger, "-2147483648"), PropertyValue(Integer{-2147483647 - 1}));
  EXPECT_EQ(ParseStoredValue(PropertyType::kWord, "65535"), PropertyValue(Word{65535}));
  EXPECT_EQ(ParseStoredValue(PropertyType::kExtended, "1.5"), PropertyValue(Extended{1.5L}));
  EXPECT_EQ(ParseStoredValue(PropertyType::kBoolean, "True"), PropertyValue(true));
  EXPECT_EQ(ParseStoredValue(PropertyType::kBoolean, "False"), PropertyValue(false));
  EXPECT_EQ(ParseStoredValue(PropertyType::kChar, "C"), PropertyValue('C'));
  EXPECT_EQ(ParseStoredValue(PropertyType::kString, ""), PropertyValue(String()));
}

TEST(ParseStoredValue, RejectsTextThatIsNotOfTheType) {
  const std::pair<PropertyType, std::string_view> bad[] = {
      {PropertyType::kInteger, ""},        {PropertyType::kInteger, "12x"},  {PropertyType::kInteger, "2147483648"},
      {PropertyType::kWord, "65536"},      {PropertyType::kWord, "-1"},      {PropertyType::kExtended, "fast"},
      {PropertyType::kBoolean, "true"},    {PropertyType::kChar, ""},        {PropertyType::kChar, "CD"},
  };
  for (const auto& [type, text] : bad)
    EXPECT_THROW(ParseStoredValue(type, text), EReadError) << "'" << text << "'";
}

TEST(PropertyValueText, PrintsEachTypeAsAUserReadsIt) {
  EXPECT_EQ(PropertyValueText(Integer{-5}), "-5");
  EXPECT_EQ(PropertyValueText(Word{65535}), "65535");
  EXPECT_EQ(PropertyValueText(true), "True");
  EXPECT_EQ(PropertyValueText('C'), "C");
  EXPECT_EQ(PropertyValueText(Extended{450}), "450");
  EXPECT_EQ(PropertyValueText(Extended{-1}), "-1");
  EXPECT_EQ(PropertyValueText(Extended{2445.25L}), "2445.25");
  // The shortest text that reads back as the same 80-bit value.
  const Extended reading = 2'445'688'985 * 0.00002L;
  const String text = PropertyValueText(reading);
  EXPECT_EQ(std::strtold(text.c_str(), nullptr), reading) << text;
  EXPECT_LE(text.size(), 21u) << text;
}

TEST(TComponentOwnership, AnOwnerDestroysWhatItOwns) {
  struct Counted : TComponent {
    Counted(TComponent* owner, int& alive) : TComponent(owner), alive_(alive) { ++alive_; }
    ~Counted() override { --alive_; }
    int& alive_;
  };
  int alive = 0;
  auto* owner = new TComponent(nullptr);
  auto* first = new Counted(owner, alive);
  new Counted(owner, alive);
  ASSERT_EQ(owner->ComponentCount(), 2);
  EXPECT_EQ(owner->Components(0), first);
  delete first;  // an owned component destroyed on its own leaves its owner
  EXPECT_EQ(owner->ComponentCount(), 1);
  delete owner;
  EXPECT_EQ(alive, 0);
}

}  // namespace
