// The published properties as a table: order, types, accessors and the
// loading of stored values.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fake/fake_machine.h"
#include "sysinfo/brisel_sys_info.h"
#include "sysinfo/property_table.h"

namespace {

using namespace sysinfo;

// The machine is declared before the component so that it is built first and destroyed last, and
// the component has a fake to ask throughout its life. The null owner leaves the component's
// lifetime to the fixture.
class PropertyTableTest : public ::testing::Test {
 protected:
  platform::fake::FakeMachine machine;
  TBriselSysInfo component{nullptr};
};

// How a property's accessors behave.
enum class Accessor {
  kBase,       // the base class's own: writes take effect
  kStored,     // reads a kept value; writes are ignored
  kMeasured,   // every read asks the machine afresh; writes are ignored
  kSelecting,  // reads a kept value; a write selects what it names
};

// One expected row, matched by position with the entry that PublishedProperties() returns, so
// inserting or moving a property means changing the same place in kPublished.
struct PublishedRow {
  std::string_view name;
  PropertyType type;
  Accessor accessor;
};

// Short names for the enumerators, which keep each row of the table below on one line.
constexpr auto kComponentName = PropertyType::kComponentName;
constexpr auto kString = PropertyType::kString;
constexpr auto kInteger = PropertyType::kInteger;
constexpr auto kWord = PropertyType::kWord;
constexpr auto kExtended = PropertyType::kExtended;
constexpr auto kBoolean = PropertyType::kBoolean;
constexpr auto kChar = PropertyType::kChar;
constexpr auto kBase = Accessor::kBase;
constexpr auto kStored = Accessor::kStored;
constexpr auto kMeasured = Accessor::kMeasured;
constexpr auto kSelecting = Accessor::kSelecting;

// Every published property in published order.
// clang-format off
constexpr PublishedRow kPublished[] = {
    {"Name", kComponentName, kBase},
    {"Tag", kInteger, kBase},
    {"About", kString, kStored},
    {"cmpName", kString, kStored},
    {"cmpIPAddress", kString, kMeasured},
    {"cmpLastBoot", kString, kStored},
    {"cmpBootTime", kString, kStored},
    {"cpuArchitecture", kWord, kStored},
    {"cpuType", kInteger, kStored},
    {"cpuActiveMask", kInteger, kStored},
    {"cpuNumber", kInteger, kStored},
    {"cpuLevel", kWord, kStored},
    {"cpuRevision", kWord, kStored},
    {"cpuVendor", kString, kStored},
    {"cpuVendorID", kString, kStored},
    {"cpuSpeed", kExtended, kMeasured},
    {"osMajorVersion", kInteger, kStored},
    {"osMinorVersion", kInteger, kStored},
    {"osBuildNumber", kWord, kStored},
    {"osPlatformId", kInteger, kStored},
    {"osCSDVersion", kString, kStored},
    {"osMinApplicationAddress", kInteger, kStored},
    {"osMaxApplicationAddress", kInteger, kStored},
    {"osVersionName", kString, kStored},
    {"osUser", kString, kStored},
    {"osSerial", kString, kStored},
    {"osRegOrg", kString, kStored},
    {"osRegUser", kString, kStored},
    {"osTimeZone", kString, kStored},
    {"vidAdapter", kString, kStored},
    {"vidDAC", kString, kStored},
    {"vidChip", kString, kStored},
    {"vidMemory", kInteger, kStored},
    {"vidHorzRes", kInteger, kStored},
    {"vidVertRes", kInteger, kStored},
    {"vidColorDepth", kInteger, kStored},
    {"sndAdapter", kString, kStored},
    {"sndWaveIn", kString, kStored},
    {"sndWaveOut", kString, kStored},
    {"sndMIDIIn", kString, kStored},
    {"sndMIDIOut", kString, kStored},
    {"sndAUX", kString, kStored},
    {"sndMixer", kString, kStored},
    {"prnName", kString, kStored},
    {"monName", kString, kStored},
    {"memTotalPhys", kInteger, kStored},
    {"memFreePhys", kInteger, kStored},
    {"memTotalVirtual", kInteger, kStored},
    {"memFreeVirtual", kInteger, kStored},
    {"memTotalPageFile", kInteger, kStored},
    {"memFreePageFile", kInteger, kStored},
    {"memMemUsage", kInteger, kStored},
    {"memPageSize", kInteger, kStored},
    {"memAllocationGranularity", kInteger, kStored},
    {"dskMediaPresent", kBoolean, kStored},
    {"dskDiskCount", kWord, kStored},
    {"dskSign", kChar, kSelecting},
    {"dskFreeSpace", kExtended, kStored},
    {"dskTotalSpace", kExtended, kStored},
    {"dskCompressed", kBoolean, kStored},
    {"dskSectorsPerCluster", kInteger, kStored},
    {"dskBytesPerSector", kInteger, kStored},
    {"dskTotalClusters", kInteger, kStored},
    {"dskFileSystem", kString, kStored},
    {"dskSerialNumber", kInteger, kStored},
    {"dskVolumeLabel", kString, kStored},
    {"dskMediaType", kInteger, kStored},
    {"dskAvailableDisks", kString, kStored},
    {"biosName", kString, kStored},
    {"biosCopyright", kString, kStored},
    {"biosExtendedInfo", kString, kStored},
    {"biosDate", kString, kStored},
    {"biosVideoVersion", kString, kStored},
    {"biosVideoDate", kString, kStored},
    {"drxVersion", kString, kStored},
    {"netAdapter", kString, kStored},
    {"dbODBCVersion", kString, kStored},
    {"dbBDEVersion", kString, kStored},
};
// clang-format on

TEST(PropertyTable, ListsEveryPropertyInPublishedOrderWithItsType) {
  const auto properties = PublishedProperties();
  // This has to stop the test on a mismatch, since the loop indexes kPublished with positions
  // taken from properties and could run past its end.
  ASSERT_EQ(properties.size(), std::size(kPublished));
  for (std::size_t i = 0; i < properties.size(); ++i) {
    EXPECT_EQ(properties[i].name, kPublished[i].name) << "row " << i + 1;
    EXPECT_EQ(properties[i].type, kPublished[i].type) << "row " << i + 1 << ", " << kPublished[i].name;
  }
}

// A value of the property's type that differs from `current`.
PropertyValue OtherValue(PropertyType type, const PropertyValue& current) {
  // std::get throws when the value does not hold the type named, so a property whose read returns
  // something other than its declared type fails here. There is no default label, which lets a
  // compiler warn about an enumerator added later.
  switch (type) {
    case PropertyType::kComponentName:
    case PropertyType::kString:
      return std::get<String>(current) + "changed";
    case PropertyType::kInteger:
      // XOR with a non-zero mask changes any number, and cannot overflow as an addition could: 0
      // becomes 0x5A5A.
      return static_cast<Integer>(std::get<Integer>(current) ^ 0x5A5A);
    case PropertyType::kWord:
      // The XOR is done in int, so the result is cast back to keep the Word alternative of the
      // value.
      return static_cast<Word>(std::get<Word>(current) ^ 0x5A5A);
    case PropertyType::kExtended:
      return std::get<Extended>(current) + 12345.5L;
    case PropertyType::kBoolean:
      return !std::get<Boolean>(current);
    case PropertyType::kChar:
      // A drive letter of 'C' becomes 'Q'; 'R' is there for a value that already is 'Q'.
      return std::get<Char>(current) == 'Q' ? 'R' : 'Q';
  }
  // Reached only if type holds none of the enumerators above.
  return current;
}

// Everything a read may ask of the machine: the processor, the kernel's
// services and the sockets library.
std::size_t MachineActivity(const platform::fake::FakeMachine& machine) {
  // The sum has no meaning by itself. It is compared before and after a read, where a difference
  // shows that the read went to the machine.
  return static_cast<std::size_t>(machine.processor.rdtscCount + machine.processor.cpuidCount) +
         machine.kernel.calls.size() + machine.sockets.calls.size();
}

// One component serves all rows, so earlier writes stay in force: once the dskSign row has written
// 'Q', the later disk rows run with that drive selected. This does no harm, because each row takes
// its own starting value.
TEST_F(PropertyTableTest, EachAccessorReadsAndWritesAsItsKindDoes) {
  const auto properties = PublishedProperties();
  ASSERT_EQ(properties.size(), std::size(kPublished));
  for (std::size_t i = 0; i < properties.size(); ++i) {
    const PublishedProperty& property = properties[i];
    const Accessor accessor = kPublished[i].accessor;
    SCOPED_TRACE(std::string(property.name));

    // Taken right before the read, so calls made while the component was built, or by earlier
    // rows, do not count.
    const std::size_t activity = MachineActivity(machine);
    const PropertyValue before = property.read(component);
    // Comparing two booleans checks both directions: a measured property must ask the machine, and
    // the other kinds must not.
    EXPECT_EQ(MachineActivity(machine) != activity, accessor == kMeasured) << "whether a read asks the machine";

    // Derived from the value just read, so it differs from it and an accepted write cannot be
    // mistaken for an ignored one.
    const PropertyValue written = OtherValue(property.type, before);
    property.write(component, written);
    const PropertyValue after = property.read(component);
    // Measured properties get no check after the write, since their next read asks afresh and may
    // differ from the first for reasons unrelated to the write.
    if (accessor == kBase || accessor == kSelecting) {
      EXPECT_EQ(after, written) << "a write takes effect";
    } else if (accessor == kStored) {
      EXPECT_EQ(after, before) << "a write is ignored";
    }
  }
}

// Writes go through the table and are read back through the component's own accessors, which shows
// that both reach the same state. Integer and String are spelled out so that the value holds the
// type the property declares.
TEST_F(PropertyTableTest, TheBaseClassNameAndTagAcceptWrites) {
  FindProperty("Name")->write(component, String("i"));
  FindProperty("Tag")->write(component, Integer{-7});
  EXPECT_EQ(component.Name(), "i");
  EXPECT_EQ(component.Tag(), -7);
}

// The banner is searched for two fragments and not compared whole, so its other wording may change
// without breaking this test.
TEST_F(PropertyTableTest, AFreshComponentReadsItsBannerAndDriveC) {
  EXPECT_EQ(component.dskSign(), 'C');
  EXPECT_NE(component.About().find("TBriselSysInfo"), String::npos);
  EXPECT_NE(component.About().find("2.2"), String::npos);
}

TEST_F(PropertyTableTest, StoredValuesAreLoadedByNameThroughTheWriteAccessors) {
  // Kept from before the load, to show that the stored banner does not replace it.
  const String about = component.About();
  const std::pair<std::string_view, PropertyValue> stored[] = {
      {"Tag", Integer{3}}, {"About", String("stored banner")}, {"cpuType", Integer{586}}, {"dskSign", Char{'D'}}};
  // Loading succeeds although two of the four values have no effect: Tag and dskSign change, while
  // About and cpuType drop the write silently. cpuType therefore still reads 0 and not 586.
  LoadStoredValues(component, stored);
  EXPECT_EQ(component.Tag(), 3);
  EXPECT_EQ(component.About(), about);
  EXPECT_EQ(component.cpuType(), 0);
  EXPECT_EQ(component.dskSign(), 'D');
}

// Two separate reasons to refuse: a name that is not published, and a value of another type. The
// text "586" is not converted for the Integer property cpuType, so text has to pass through
// ParseStoredValue first.
TEST_F(PropertyTableTest, StoredValuesThatDoNotFitAreReadErrors) {
  const std::pair<std::string_view, PropertyValue> unknown[] = {{"cpuColour", Integer{1}}};
  EXPECT_THROW(LoadStoredValues(component, unknown), EReadError);
  const std::pair<std::string_view, PropertyValue> wrongType[] = {{"cpuType", String("586")}};
  EXPECT_THROW(LoadStoredValues(component, wrongType), EReadError);
}

TEST(ParseStoredValue, ReadsTheTextOfEachType) {
  // The lowest Integer is written as a subtraction because 2147483648 does not fit a 32-bit int,
  // which would give the plain literal a wider type.
  EXPECT_EQ(ParseStoredValue(PropertyType::kInteger, "-2147483648"), PropertyValue(Integer{-2147483647 - 1}));
  EXPECT_EQ(ParseStoredValue(PropertyType::kWord, "65535"), PropertyValue(Word{65535}));
  EXPECT_EQ(ParseStoredValue(PropertyType::kExtended, "1.5"), PropertyValue(Extended{1.5L}));
  EXPECT_EQ(ParseStoredValue(PropertyType::kBoolean, "True"), PropertyValue(true));
  EXPECT_EQ(ParseStoredValue(PropertyType::kBoolean, "False"), PropertyValue(false));
  EXPECT_EQ(ParseStoredValue(PropertyType::kChar, "C"), PropertyValue('C'));
  // Empty text is a valid String, whereas the test below expects it to be refused for Integer and
  // Char.
  EXPECT_EQ(ParseStoredValue(PropertyType::kString, ""), PropertyValue(String()));
}

// The numbers sit just outside their ranges: 2147483648 is one above the highest Integer, and
// 65536 and -1 lie on either side of Word. The rest cover trailing characters, text that is no
// number, a Boolean in the wrong case, and a Char of no or two characters.
TEST(ParseStoredValue, RejectsTextThatIsNotOfTheType) {
  const std::pair<PropertyType, std::string_view> bad[] = {
      {PropertyType::kInteger, ""},        {PropertyType::kInteger, "12x"},  {PropertyType::kInteger, "2147483648"},
      {PropertyType::kWord, "65536"},      {PropertyType::kWord, "-1"},      {PropertyType::kExtended, "fast"},
      {PropertyType::kBoolean, "true"},    {PropertyType::kChar, ""},        {PropertyType::kChar, "CD"},
  };
  for (const auto& [type, text] : bad)
    EXPECT_THROW(ParseStoredValue(type, text), EReadError) << "'" << text << "'";
}

// The type held by the value picks the format, so 'C' prints as a letter and not as its code, and
// a whole Extended such as 450 prints without a point.
TEST(PropertyValueText, PrintsEachTypeAsAUserReadsIt) {
  EXPECT_EQ(PropertyValueText(Integer{-5}), "-5");
  EXPECT_EQ(PropertyValueText(Word{65535}), "65535");
  EXPECT_EQ(PropertyValueText(true), "True");
  EXPECT_EQ(PropertyValueText('C'), "C");
  EXPECT_EQ(PropertyValueText(Extended{450}), "450");
  EXPECT_EQ(PropertyValueText(Extended{-1}), "-1");
  EXPECT_EQ(PropertyValueText(Extended{2445.25L}), "2445.25");
}

// An Extended as the runtime's float-to-text writes it: at most 15
// significant digits, no trailing zeros, "." for the point.
TEST(PropertyValueText, WritesAnExtendedWithAtMostFifteenSignificantDigits) {
  // Digits are rounded first and the form is chosen afterwards: 999999999999999.5 rounds at 15
  // digits to 1000000000000000, which has 16 digits before the point and so prints as 1E15. In
  // 1000000000000005 the 16th digit is an exact half; rounding to even would give 1E15, so that
  // row pins the direction. Negative zero loses its sign. The row for the largest value needs a
  // long double with a wider exponent range than double.
  const std::pair<Extended, const char*> cases[] = {
      // A clock reading whose shortest exact form has 20 digits.
      {122'274'772 * 0.00002L, "2445.49544"},
      {-(122'274'772 * 0.00002L), "-2445.49544"},
      {2'445'688'985 * 0.00002L, "48913.7797"},
      {0, "0"},
      {-0.0L, "0"},
      {0.5L, "0.5"},
      {0.1L, "0.1"},
      {1.0L / 3, "0.333333333333333"},
      {2.0L / 3, "0.666666666666667"},
      {100, "100"},
      {123'456'789'012'345.0L, "123456789012345"},
      {12'345'678'901'234.5L, "12345678901234.5"},
      // Rounded half away from zero on the 16th digit.
      {1'000'000'000'000'005.0L, "1.00000000000001E15"},
      {1'000'000'000'000'004.0L, "1E15"},
      // 16 digits before the point, or a carry that makes them 16: a power of ten.
      {1e15L, "1E15"},
      {999'999'999'999'999.5L, "1E15"},
      {1e20L, "1E20"},
      {-1.5e20L, "-1.5E20"},
      // Fixed down to 0.0001, below that a power of ten.
      {0.0001L, "0.0001"},
      {0.000123456L, "0.000123456"},
      {0.00001L, "1E-5"},
      {1.5e-7L, "1.5E-7"},
      {std::numeric_limits<Extended>::max(), "1.18973149535723E4932"},
      {std::numeric_limits<Extended>::quiet_NaN(), "NAN"},
      {std::numeric_limits<Extended>::infinity(), "INF"},
      {-std::numeric_limits<Extended>::infinity(), "-INF"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(PropertyValueText(value), text) << static_cast<double>(value);
}

TEST(TComponentOwnership, AnOwnerDestroysWhatItOwns) {
  // Counts live instances, so the test can see destructions it does not perform itself. The
  // override on the destructor compiles only because the base destructor is virtual, which is also
  // what lets an owner destroy a Counted through a TComponent pointer.
  struct Counted : TComponent {
    Counted(TComponent* owner, int& alive) : TComponent(owner), alive_(alive) { ++alive_; }
    ~Counted() override { --alive_; }
    // Refers to the test's local counter, which must outlive every Counted.
    int& alive_;
  };
  int alive = 0;
  auto* owner = new TComponent(nullptr);
  auto* first = new Counted(owner, alive);
  // No pointer is kept, so the owner alone can destroy this one.
  new Counted(owner, alive);
  // Stops the test if the children were not registered, before Components(0) is asked for.
  ASSERT_EQ(owner->ComponentCount(), 2);
  EXPECT_EQ(owner->Components(0), first);
  // Leaving the owner matters beyond the count: a stale entry would make the owner delete the same
  // object again below.
  delete first;  // an owned component destroyed on its own leaves its owner
  EXPECT_EQ(owner->ComponentCount(), 1);
  delete owner;
  // The counter went from 2 to 1 with the explicit delete, and reaches 0 only if the owner
  // destroyed the remaining child.
  EXPECT_EQ(alive, 0);
}

}  // namespace
