#include "engine/core/property.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
// An owner with getters and setters, as a GUI window binds them.
struct Owner {
  int number = 0;
  bool flag = false;
  std::string label;
  int sets = 0;

  void SetNumber(const int& v) {
    number = v;
    ++sets;
  }
  void GetNumber(const int& out) { const_cast<int&>(out) = number; }
  void SetFlag(const bool& v) { flag = v; }
  void GetFlag(const bool& out) { const_cast<bool&>(out) = flag; }
  void SetLabel(const std::string& v) { label = v; }
  void GetLabel(const std::string& out) { const_cast<std::string&>(out) = label; }
};

template <class T>
DelegateHolder<T const&> Bound(Owner* o, void (Owner::*m)(T const&)) {
  return DelegateHolder<T const&>(new cMemberDelegate<Owner, T const&>(o, m));
}

// Records its own destruction, to see who owns a value object.
struct Tracked : PropertyValueStore {
  explicit Tracked(int* deaths_) : deaths(deaths_) {}
  ~Tracked() override { ++*deaths; }
  int* deaths;
};

std::string Read(PropertyMap& map, const std::string& name) { return map[name].Get(); }

TEST(PropertyTest, TextConversionsOfTheModifiers) {
  PropertyMap map;
  int i = -1;
  float f = -1;
  bool b = false;
  AddIntPropertyModifier(map, "i", &i);
  AddFloatPropertyModifier(map, "f", &f);
  AddBoolPropertyModifier(map, "b", &b);

  struct IntCase {
    const char* text;
    int value;
  };
  for (const IntCase& c : {IntCase{" 42abc", 42}, IntCase{"abc", 0}, IntCase{"-7", -7}, IntCase{"", 0}}) {
    map["i"].Set(c.text);
    EXPECT_EQ(i, c.value) << c.text;
  }
  EXPECT_EQ(Read(map, "i"), "0");

  map["f"].Set("0.5");
  EXPECT_EQ(f, 0.5f);
  EXPECT_EQ(Read(map, "f"), "0.500000");
  map["f"].Set("0,7");  // no decimal comma, whatever the locale
  EXPECT_EQ(f, 0.0f);

  struct BoolCase {
    const char* text;
    bool value;
  };
  for (const BoolCase& c : {BoolCase{"1", true}, BoolCase{"TRUE", false}, BoolCase{"true", true},
                            BoolCase{"yes", false}, BoolCase{"True", false}, BoolCase{" true", false}}) {
    map["b"].Set(c.text);
    EXPECT_EQ(b, c.value) << c.text;
  }
  b = true;
  EXPECT_EQ(Read(map, "b"), "true");
}

TEST(PropertyTest, FunctionsCallTheOwner) {
  Owner o;
  PropertyMap map;
  AddIntPropertyFunctions(map, "n", Bound(&o, &Owner::GetNumber), Bound(&o, &Owner::SetNumber));
  AddBoolPropertyFunctions(map, "flag", Bound(&o, &Owner::GetFlag), Bound(&o, &Owner::SetFlag));
  AddStringPropertyFunctions(map, "text", Bound(&o, &Owner::GetLabel), Bound(&o, &Owner::SetLabel));
  map["n"].Set(" 12x");
  map["flag"].Set("1");
  map["text"].Set("hello");
  EXPECT_EQ(o.number, 12);
  EXPECT_TRUE(o.flag);
  EXPECT_EQ(o.label, "hello");
  o.number = -3;
  o.flag = false;
  o.label = "changed";
  EXPECT_EQ(Read(map, "n"), "-3");
  EXPECT_EQ(Read(map, "flag"), "false");
  EXPECT_EQ(Read(map, "text"), "changed");
}

TEST(PropertyTest, WithoutAGetterReadingGivesTheDefaultText) {
  Owner o;
  PropertyMap map;
  AddIntPropertyFunctions(map, "n", DelegateHolder<int const&>(), Bound(&o, &Owner::SetNumber));
  AddBoolPropertyFunctions(map, "flag", DelegateHolder<bool const&>(), Bound(&o, &Owner::SetFlag));
  AddStringPropertyFunctions(map, "text", DelegateHolder<std::string const&>(), Bound(&o, &Owner::SetLabel));
  map["n"].Set("5");
  map["flag"].Set("true");
  map["text"].Set("shown");
  EXPECT_EQ(o.number, 5);
  EXPECT_EQ(Read(map, "n"), "0");
  EXPECT_EQ(Read(map, "flag"), "false");
  map["text"].text = "cached";
  EXPECT_EQ(Read(map, "text"), "cached");  // a text is left as it was

  // Without a setter, writing does nothing.
  AddIntPropertyFunctions(map, "read_only", Bound(&o, &Owner::GetNumber), DelegateHolder<int const&>());
  map["read_only"].Set("99");
  EXPECT_EQ(o.number, 5);
  EXPECT_EQ(Read(map, "read_only"), "5");
}

TEST(PropertyTest, BindingHandsOverTheTextAlreadyThere) {
  PropertyMap map;
  map["volume"].Set("0.700000");  // loaded from the configuration before the owner exists
  float volume = 1.0f;
  AddFloatPropertyModifier(map, "volume", &volume);
  EXPECT_FLOAT_EQ(volume, 0.7f);

  map["count"].Set("3");
  int count = 0;
  AddIntPropertyModifier(map, "count", &count);
  EXPECT_EQ(count, 3);

  // A name never set, or only read, has no value object: the variable keeps its value.
  int untouched = 8, read_only = 9;
  AddIntPropertyModifier(map, "never", &untouched);
  EXPECT_EQ(Read(map, "only_read"), "");
  AddIntPropertyModifier(map, "only_read", &read_only);
  EXPECT_EQ(untouched, 8);
  EXPECT_EQ(read_only, 9);

  // An empty text sets an int or float variable to 0.
  map["empty"].Set("");
  float e = 4;
  AddFloatPropertyModifier(map, "empty", &e);
  EXPECT_EQ(e, 0.0f);

  // A second owner takes over the first one's current value.
  count = 42;
  int second = 0;
  AddIntPropertyModifier(map, "count", &second);
  EXPECT_EQ(second, 42);
  map["count"].Set("1");
  EXPECT_EQ(second, 1);
  EXPECT_EQ(count, 42);  // the first owner is no longer reached
}

TEST(PropertyTest, EntriesShareTheirValueObjects) {
  int deaths = 0;
  PropertyMap map;
  BindProperty(map, "x", new Tracked(&deaths));
  ASSERT_NE(map["x"].value.Count(), nullptr);
  EXPECT_EQ(*map["x"].value.Count(), 1);  // the map is the only owner
  {
    PropertyEntry copy = map["x"];
    EXPECT_EQ(*map["x"].value.Count(), 2);
    EXPECT_EQ(copy.value.Get(), map["x"].value.Get());
  }
  EXPECT_EQ(*map["x"].value.Count(), 1);
  map["x"].Set("kept");
  int mine = 0;
  AddIntPropertyModifier(map, "x", &mine);  // the store dies with its last share
  EXPECT_EQ(deaths, 1);
  map.erase("x");
  EXPECT_EQ(deaths, 1);
}

TEST(PropertyTest, AbsentNameReadsEmptyAndMapIsOrderedByBytes) {
  PropertyMap map;
  EXPECT_EQ(Read(map, "missing"), "");
  EXPECT_EQ(map.count("missing"), 1u);
  EXPECT_FALSE(map["missing"].value);
  map["b"].Set("1");
  map["B"].Set("2");
  map["a"].Set("3");
  std::vector<std::string> order;
  for (auto& kv : map) order.push_back(kv.first);
  EXPECT_EQ(order, (std::vector<std::string>{"B", "a", "b", "missing"}));
}
}  // namespace
