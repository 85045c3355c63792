// Text tables: the XML form (lower-cased names and ids, the line-break escape, defaults),
// the stored form written and read back (and damaged), and the manager's lookups.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/resource_handle.h"
#include "engine/core/xml.h"
#include "engine/core/xml_parser.h"
#include "engine/gui/gui_text_manager.h"
#include "tests/support/log_capture.h"
#include "tests/support/stream_bytes.h"
#include "tools/formats/texts.h"

namespace {
using formats::TextSectionXml;
using formats::TextXml;
using TextHandle = TypedResourceHandle<kTextKind>;

// Goes through the real parser, so a table reads the same node tree it would get from a file. The
// caller owns the tree.
std::unique_ptr<XmlNode> Parse(const std::string& text) {
  return std::unique_ptr<XmlNode>(ParseXml(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

std::unique_ptr<XmlNode> Element(const formats::XmlElement& e) { return Parse(formats::XmlText(e)); }

ResourceSource SourceOf(const std::string& bytes) {
  ResourceSource source;
  source.stream.Reset(new test_support::BytesStream(bytes));
  return source;
}

// A table registered under its language code, as a resource list leaves it.
class TextTableTest : public ::testing::Test {
 protected:
  void SetUp() override { RegisterGUITextResourceType(); }
  // The managers are locals of the test bodies, so they have given back their references before
  // this runs. Unregistering comes before the delete, so that the registry is never left with a
  // pointer to a freed table.
  void TearDown() override {
    for (cResource* r : m_owned) {
      r->Unregister();
      delete r;
    }
  }
  // The element tree is freed on return, so the table has to hold its own copies of names and
  // texts by then. Tables that live in the same test need different languages, because the
  // language is the name a handle finds them by.
  cGUITextResource* FromXml(const std::vector<TextSectionXml>& sections, const std::string& language = "en") {
    auto* table = new cGUITextResource(language, ResourceSource());
    auto element = Element(formats::TextTableElement(language, sections));
    table->ReadXml(element.get());
    return Own(table);
  }
  // Nothing is read here: the bytes wait in the source until something takes a reference, such as
  // AddRef or a manager's SetResource. Look at the table's maps only after that.
  cGUITextResource* FromBytes(const std::string& bytes, const std::string& language = "en") {
    return Own(new cGUITextResource(language, SourceOf(bytes)));
  }
  cGUITextResource* Own(cGUITextResource* table) {
    table->Register();
    m_owned.push_back(table);
    return table;
  }
  std::string Saved(cGUITextResource* table) {
    cMemoryStream out;
    table->Save(out);
    return test_support::BytesOf(out);
  }

 private:
  std::vector<cResource*> m_owned;
};

// Ids are folded both when stored and when looked up, so any case finds them. A section name is
// folded only when stored: "Menu" is kept as "menu", and asking for "Menu" gives the empty text.
TEST_F(TextTableTest, SectionsAndIdsAreStoredLowerCaseButSectionLookupsAreExact) {
  FromXml({{"Menu", {{"Play_Button", "Play\\nnow"}}}});
  GUITextManager manager;
  manager.SetResource(TextHandle("en"));
  EXPECT_EQ(manager.GetText("PLAY_BUTTON"), u"Play\nnow");
  EXPECT_EQ(manager.GetSectionText("menu", "Play_Button"), u"Play\nnow");
  EXPECT_EQ(manager.GetSectionText("Menu", "play_button"), u"");
}

TEST_F(TextTableTest, LastTextOfAnIdWinsOverAllWhileEachSectionKeepsItsOwn) {
  FromXml({{"a", {{"title", "first"}, {"other", "x"}}}, {"b", {{"TITLE", "second"}}}});
  GUITextManager manager;
  manager.SetResource(TextHandle("en"));
  EXPECT_EQ(manager.GetText("title"), u"second");
  EXPECT_EQ(manager.GetSectionText("a", "title"), u"first");
  EXPECT_EQ(manager.GetSectionText("b", "title"), u"second");
  EXPECT_EQ(manager.GetSectionText("b", "other"), u"");
}

// A text without an id is filed under the literal id "id", one without a text is empty, and a
// section without a name is "". Element names are matched by case, so "Section" is passed over
// like "other".
TEST_F(TextTableTest, MissingAttributesTakeTheirDefaultsAndStrayElementsAreIgnored) {
  auto* table = new cGUITextResource("en", ResourceSource());
  auto element = Parse(
      "<resource name=\"en\" type=\"text\">"
      "<text id=\"outside\" text=\"no\"/>"
      "<section><text text=\"anonymous\"/><text id=\"empty\"/><other id=\"o\" text=\"no\"/></section>"
      "<Section name=\"s\"><text id=\"t\" text=\"no\"/></Section>"
      "</resource>");
  ASSERT_NE(element, nullptr);
  table->ReadXml(element.get());
  Own(table);
  EXPECT_EQ(table->all_texts, (GUITextMap{{"id", u"anonymous"}, {"empty", u""}}));
  ASSERT_EQ(table->sections.size(), 1u);
  EXPECT_EQ(table->sections.at(""), table->all_texts);
}

TEST_F(TextTableTest, Utf8TextsBecomeUtf16) {
  // The literal is split after \x9F because the following "e" is a hex digit and would be taken
  // into the escape.
  FromXml({{"s",
            {{"greeting",
              "Gr\xC3\xBC\xC3\x9F"
              "e \xE2\x82\xAC"}}}});
  GUITextManager manager;
  manager.SetResource(TextHandle("en"));
  EXPECT_EQ(manager.GetText("greeting"), u"Gr\u00FC\u00DFe \u20AC");
}

TEST_F(TextTableTest, StoredFormRoundTripsAndMatchesTheFormatWriter) {
  // Registered as "source" to leave the name "en" to the copy read back below.
  cGUITextResource* original = FromXml({{"Menu", {{"play", "Play"}, {"exit_title", "Quit?\\nYour progress is kept."}}},
                                        {"hints", {{"h1", "\xE2\x82\xAC"}}}},
                                       "source");
  const std::string bytes = Saved(original);
  // Ties the engine's writer to the tools' encoder byte for byte, so a change to the layout has to
  // be made in both.
  EXPECT_EQ(bytes, formats::EncodeTextTable(original->all_texts, original->sections));

  cGUITextResource* back = FromBytes(bytes);
  GUITextManager manager;
  // Taking the reference is what loads the copy, so this must come before its maps are compared.
  manager.SetResource(TextHandle("en"));
  EXPECT_EQ(back->all_texts, original->all_texts);
  EXPECT_EQ(back->sections, original->sections);
  EXPECT_EQ(manager.GetSectionText("menu", "EXIT_TITLE"), u"Quit?\nYour progress is kept.");
}

// The text count and the section count take four bytes each.
TEST_F(TextTableTest, EmptyTableIsTwoZeroCounts) { EXPECT_EQ(Saved(FromXml({})), std::string(8, '\0')); }

// The opposite of the XML form, where a later text replaces an earlier one: here "a" stays and "b"
// is dropped.
TEST_F(TextTableTest, StoredFormKeepsTheFirstOfTwoEqualIds) {
  formats::Bytes b;
  b.U32(2).Str("id").U32(1).U16('a').Str("id").U32(1).U16('b').U32(0);
  cGUITextResource* table = FromBytes(b.str());
  table->AddRef();
  EXPECT_EQ(table->all_texts, (GUITextMap{{"id", u"a"}}));
  table->Release();
}

TEST_F(TextTableTest, EveryTruncationOfAStoredTableFailsCleanly) {
  const std::string whole = formats::EncodeTextTable({{"a", u"one"}, {"b", u"two"}}, {{"s", {{"a", u"one"}}}});
  for (size_t length = 0; length < whole.size(); ++length) {
    test_support::LogCapture log;
    cGUITextResource table("en", ResourceSource());
    test_support::BytesStream in(whole.substr(0, length));
    EXPECT_FALSE(table.ReadTables(in)) << length;
    EXPECT_TRUE(log.Contains("Incorrect \"en\" file format")) << length;
    // A cut in the section part comes after both texts have been read, so these may remain after a
    // failure, while sections must stay empty.
    EXPECT_LE(table.all_texts.size(), 2u);
    EXPECT_TRUE(table.sections.empty()) << length;
  }
  // The uncut bytes must load, which shows that the failures above come from the cuts alone.
  cGUITextResource table("en", ResourceSource());
  test_support::BytesStream in(whole);
  EXPECT_TRUE(table.ReadTables(in));
}

TEST_F(TextTableTest, HugeCountsAndLengthsAreRefusedBeforeAnythingIsAllocated) {
  struct Case {
    const char* what;
    // The unit count 0x80000000 is 2^32 bytes at two per unit, which wraps to 0 in 32 bits, so a
    // size check has to be done wider or by division. The odd unit count claims two units where
    // one was written: the second is taken from the closing zero count, leaving two bytes where
    // the section count needs four.
    std::string bytes;
  } cases[] = {
      {"text count", formats::Bytes().U32(0xFFFFFFFFu).U32(0).str()},
      {"id length", formats::Bytes().U32(1).U32(0x7FFFFFFFu).U32(0).str()},
      {"unit count", formats::Bytes().U32(1).Str("id").U32(0x80000000u).U16('x').U32(0).str()},
      {"odd unit count", formats::Bytes().U32(1).Str("id").U32(2).U16('x').U32(0).str()},
      {"section count", formats::Bytes().U32(0).U32(0x40000000u).str()},
      {"section map", formats::Bytes().U32(0).U32(1).Str("s").U32(0xFFFFFFF0u).str()},
  };
  for (const Case& c : cases) {
    cGUITextResource table("en", ResourceSource());
    test_support::BytesStream in(c.bytes);
    EXPECT_FALSE(table.ReadTables(in)) << c.what;
    EXPECT_TRUE(table.sections.empty()) << c.what;
  }
}

TEST_F(TextTableTest, ManagerWithoutATableAnswersEmpty) {
  GUITextManager manager;
  EXPECT_EQ(manager.GetText("play"), u"");
  manager.SetResource(TextHandle());
  EXPECT_EQ(manager.GetSectionText("menu", "play"), u"");
}

TEST_F(TextTableTest, ManagerHoldsOneReferenceAndSwitchesTables) {
  cGUITextResource* en = FromXml({{"s", {{"t", "English"}}}}, "en");
  cGUITextResource* de = FromXml({{"s", {{"t", "Deutsch"}}}}, "de");
  {
    GUITextManager manager;
    manager.SetResource(TextHandle("en"));
    // Setting the same table again must leave the count at 1, not 2.
    manager.SetResource(TextHandle("en"));
    EXPECT_EQ(en->GetRefCount(), 1);
    manager.SetResource(TextHandle("de"));
    // Dropping to 0 does not delete the table; the fixture still owns it, so it can be asked for
    // its count here.
    EXPECT_EQ(en->GetRefCount(), 0);
    EXPECT_EQ(de->GetRefCount(), 1);
    EXPECT_EQ(manager.GetText("t"), u"Deutsch");
    // An XML table has no source: loading keeps what the list gave it.
    EXPECT_EQ(de->all_texts.size(), 1u);
  }
  // The manager's destructor has given back the last reference.
  EXPECT_EQ(de->GetRefCount(), 0);
}
}  // namespace
