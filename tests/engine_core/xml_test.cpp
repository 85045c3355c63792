#include "engine/core/xml.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/memory_stream.h"
#include "engine/core/xml_parser.h"

namespace {
std::vector<std::string> Names(const XmlNode* first) {
  std::vector<std::string> names;
  for (const XmlNode* n = first; n; n = n->next) names.push_back(n->name);
  return names;
}

struct Loaded {
  bool ok;
  std::string printed;
};

Loaded LoadText(XmlDocument& doc, const std::string& text) {
  cMemoryStream in;
  in.Write(text.data(), static_cast<uint32_t>(text.size()));
  in.Seek(0, kSeekEnd);  // Load reads from the start whatever the position
  testing::internal::CaptureStdout();
  bool ok = doc.Load(in);
  return {ok, testing::internal::GetCapturedStdout()};
}

std::string SaveText(const XmlDocument& doc) {
  cMemoryStream out;
  out.Write("stale bytes that Save must truncate", 35);
  EXPECT_TRUE(doc.Save(out));
  std::string text(out.GetSize(), '\0');
  out.Seek(0, kSeekBegin);
  out.Read(text.data(), out.GetSize());
  return text;
}

TEST(XmlLoadTest, WellFormedSubset) {
  XmlDocument doc;
  ASSERT_TRUE(LoadText(doc, "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config a=\"1\"/>").ok);
  EXPECT_EQ(doc.root.name, "config");

  ASSERT_TRUE(LoadText(doc, "<a x=\"1\" y=\"two words\"\n   z=\"<&amp;>\"/>").ok);
  EXPECT_EQ(doc.root.name, "a");
  EXPECT_EQ(Names(doc.root.first_attribute), (std::vector<std::string>{"x", "y", "z"}));
  EXPECT_EQ(doc.root.FindAttribute("y")->value, "two words");
  EXPECT_EQ(doc.root.FindAttribute("z")->value, "<&amp;>");  // no unescaping
  EXPECT_EQ(doc.root.FindAttribute("y")->parent, &doc.root);

  ASSERT_TRUE(LoadText(doc, "<a> \t text &lt; here \r\n</a>").ok);
  EXPECT_EQ(doc.root.value, "text &lt; here");

  ASSERT_TRUE(
      LoadText(doc, "<list>\n\t<!-- a comment -->\n\t<item id=\"1\"/>\n\t<item id=\"2\"></item>\n</list>\n").ok);
  EXPECT_EQ(Names(doc.root.first_child), (std::vector<std::string>{"item", "item"}));
  EXPECT_EQ(doc.root.first_child->next->FindAttribute("id")->value, "2");
  EXPECT_EQ(doc.root.first_child->parent, &doc.root);
  EXPECT_EQ(doc.root.parent, nullptr);

  // Non-ASCII bytes are kept and never trimmed.
  ASSERT_TRUE(LoadText(doc, "<t>\xD0\x9F\xD1\x80\xC2\xA0</t>").ok);
  EXPECT_EQ(doc.root.value, "\xD0\x9F\xD1\x80\xC2\xA0");
}

// A comment runs from "<!--" to "-->" whether or not white space stands around its text; a
// lone "--" followed later by ">" still ends one, as it always has.
TEST(XmlLoadTest, CommentsWithAndWithoutInnerSpaces) {
  struct Case {
    const char* text;
    std::vector<std::string> children;
  };
  const Case cases[] = {
      {"<a><!-- x --><b/></a>", {"b"}},
      {"<a><!--x--><b/></a>", {"b"}},
      {"<a><!--x --><b/></a>", {"b"}},
      {"<a><!-- x--><b/></a>", {"b"}},
      {"<a><!----><b/></a>", {"b"}},
      {"<a><!--x---><b/></a>", {"b"}},
      {"<a><!--<c/>--><b/></a>", {"b"}},
      {"<a><!--x--y--><b/></a>", {"b"}},
      {"<a><!--x-- y --><b/><!--z--></a>", {"b"}},
      {"<!--top--><a><b/><c/></a><!--end-->", {"b", "c"}},
      {"<a><!-- x -- y ><b/></a>", {"b"}},
  };
  for (const Case& c : cases) {
    XmlDocument doc;
    Loaded r = LoadText(doc, c.text);
    EXPECT_TRUE(r.ok) << c.text;
    EXPECT_EQ(r.printed, "") << c.text;
    EXPECT_EQ(doc.root.name, "a") << c.text;
    EXPECT_EQ(Names(doc.root.first_child), c.children) << c.text;
  }
}

TEST(XmlLoadTest, SecondTopLevelElementMergesIntoTheFirst) {
  XmlDocument doc;
  ASSERT_TRUE(LoadText(doc, "<a x=\"1\"><c/></a>\n<b y=\"2\"><d/></b>").ok);
  EXPECT_EQ(doc.root.name, "b");
  EXPECT_EQ(Names(doc.root.first_attribute), (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(Names(doc.root.first_child), (std::vector<std::string>{"c", "d"}));
}

TEST(XmlLoadTest, EmptyAndTruncatedInputLoadWhatIsThere) {
  struct Case {
    const char* text;
    const char* root_name;
    size_t children;
  };
  const Case cases[] = {
      {"", "", 0},
      {"   \n\t ", "", 0},
      {"<a x=\"1", "a", 0},
      {"<a x=", "a", 0},
      {"<a><b", "a", 0},  // the last name runs into the end: dropped
      {"<a><b>text", "a", 1},
      {"<a><b></b></a", "a", 1},
      {"<?xml version", "", 0},
      {"<a><!-- never closed <b/>", "a", 0},
      {"<a", "", 0},
      {"<", "", 0},
  };
  for (const Case& c : cases) {
    XmlDocument doc("before");
    Loaded r = LoadText(doc, c.text);
    EXPECT_TRUE(r.ok) << c.text;
    EXPECT_EQ(r.printed, "") << c.text;
    EXPECT_EQ(doc.root.name, c.root_name) << c.text;
    EXPECT_EQ(Names(doc.root.first_child).size(), c.children) << c.text;
  }
}

TEST(XmlLoadTest, MalformedInputFailsWithItsMessage) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"<a><b/></c>", "Xml::Looking for name a but found\n"},
      {"<a><b></a>\n", "Xml::Looking for name b but found\n"},
      {"<a\n x=\"1\"></a>", "Xml::Looking for name a\n but found\n"},  // line break after the name
      {"<a x y=\"1\"/>", "Xml::Expected '=' but found y\n"},
      {"<a x/>", "Xml::Expected '=' but found /\n"},
      {"<a/x>", "Xml::Missed close branch in node a\n"},
      {"text<a/>", "XmlError::Open tag waiting, but found :text\n"},
      {"<a><b/>tail</a>", "XmlError::Open tag waiting, but found :tail\n"},
      {"<a/>>\n", "XmlError::Open tag waiting, but found :>\n"},
      // Markup outside the dialect, and values in single quotes.
      {"<!DOCTYPE a>\n<a/>", "Xml::Unsupported markup <!DOCTYPE\n"},
      {"<!DOCTYPE a [ <!ENTITY e \"x\"> ]><a/>", "Xml::Unsupported markup <!DOCTYPE\n"},
      {"<!DOCTYPE>\n<a/>", "Xml::Unsupported markup <!DOCTYPE\n"},
      {"<a><![CDATA[<b/>]]></a>", "Xml::Unsupported markup <![CDATA[\n"},
      {"<?xml-stylesheet href=\"s\"?><a/>", "Xml::Unsupported markup <?xml-stylesheet\n"},
      {"<a><?pi data?></a>", "Xml::Unsupported markup <?pi\n"},
      {"<a x='1'/>", "Xml::Value of x is not in double quotes\n"},
      {"<a x=\"1\" y= '2' z=\"3\"/>", "Xml::Value of y is not in double quotes\n"},
      {"<a x='say \"hi\"'/>", "Xml::Value of x is not in double quotes\n"},
      {"</a>", "Xml::Closing tag a without an open element\n"},
      {"<a></a></a>", "Xml::Closing tag a without an open element\n"},
  };
  for (const Case& c : cases) {
    XmlDocument doc("kept");
    doc.root.value = "old value";
    doc.root.AddByPath("old_child");
    doc.root.AddAttribute("old_attribute");
    Loaded r = LoadText(doc, c.text);
    EXPECT_FALSE(r.ok) << c.text;
    EXPECT_EQ(r.printed, c.message) << c.text;
    // The old name and value stay; children and attributes are gone.
    EXPECT_EQ(doc.root.name, "kept");
    EXPECT_EQ(doc.root.value, "old value");
    EXPECT_EQ(doc.root.first_child, nullptr);
    EXPECT_EQ(doc.root.first_attribute, nullptr);
  }
  // A line break after a quoted value is only white space.
  XmlDocument doc;
  EXPECT_TRUE(LoadText(doc, "<a x=\"1\"\n y=\"2\"></a>").ok);
}

TEST(XmlLoadTest, VeryDeepNestingLoadsAndDies) {
  // Nothing that walks the tree may recurse: a hostile file must not exhaust the stack.
  std::string text;
  const int kDepth = 200000;
  for (int i = 0; i < kDepth; ++i) text += "<n>";
  XmlDocument doc;
  ASSERT_TRUE(LoadText(doc, text).ok);
  int depth = 0;
  for (XmlNode* n = &doc.root; n; n = n->first_child) ++depth;
  EXPECT_EQ(depth, kDepth);
  EXPECT_NE(doc.root.FindByPath("n\\n\\n"), nullptr);
}

// The document's nodes and texts live in its own memory, which grows in blocks: a tree of
// many small nodes, one of many attributes and a text larger than a block must come out
// whole and stay editable at their ends.
TEST(XmlMemoryTest, LargeDocumentsSpanManyBlocks) {
  const int kElements = 100000;
  std::string text = "<r>";
  for (int i = 0; i < kElements; ++i) text += "<e i=\"" + std::to_string(i) + "\"/>";
  text += "<wide";
  const int kAttributes = 50000;
  for (int i = 0; i < kAttributes; ++i) text += " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
  const std::string big(3 << 20, 'x');
  text += ">" + big + "</wide></r>";
  XmlDocument doc;
  ASSERT_TRUE(LoadText(doc, text).ok);

  int count = 0;
  const XmlNode* last = nullptr;
  for (const XmlNode* e = doc.root.first_child; e && e->name == "e"; e = e->next, ++count) {
    ASSERT_EQ(e->parent, &doc.root);
    ASSERT_EQ(ReadStringAttribute(const_cast<XmlNode*>(e), "i", "?"), std::to_string(count));
    last = e;
  }
  EXPECT_EQ(count, kElements);
  XmlNode* wide = doc.root.FindByPath("wide");
  ASSERT_NE(wide, nullptr);
  EXPECT_EQ(wide->previous, last);
  EXPECT_EQ(wide->value, big);
  EXPECT_EQ(std::strlen(wide->value.c_str()), big.size());
  EXPECT_EQ(Names(wide->first_attribute).size(), static_cast<size_t>(kAttributes));
  EXPECT_EQ(ReadStringAttribute(wide, "a49999", "?"), "49999");

  // The ends of the lists the parser built take new nodes in order.
  doc.root.AddByPath("added");
  wide->AddAttribute("extra")->value = big + big;  // a text larger than any block so far
  EXPECT_EQ(doc.root.first_child->previous, nullptr);
  EXPECT_EQ(Names(doc.root.FindByPath("added")->previous), std::vector<std::string>({"wide", "added"}));
  EXPECT_EQ(wide->FindAttribute("a49999")->next, wide->FindAttribute("extra"));
  EXPECT_EQ(wide->FindAttribute("extra")->value.size(), 2 * big.size());
}

// Parsed texts are cut out of the loaded bytes, next to each other: writing one must never
// run into its neighbours, and each stays a terminated C string whatever is assigned.
TEST(XmlMemoryTest, AssignedTextsKeepTheirNeighbours) {
  XmlDocument doc;
  ASSERT_TRUE(LoadText(doc, "<a x=\"12\" y=\"34\"><b>text</b><</></a>").ok);
  XmlNode* x = doc.root.FindAttribute("x");
  XmlNode* y = doc.root.FindAttribute("y");
  XmlNode* b = doc.root.FindByPath("b");
  XmlNode* odd = b->next;  // "<</>" is an element named "<"
  ASSERT_NE(odd, nullptr);
  EXPECT_EQ(odd->name, "<");

  struct Step {
    XmlString* text;
    std::string assigned;
  };
  const Step steps[] = {
      {&x->value, "9"},         // shorter: in place
      {&x->value, "12345678"},  // longer: copied elsewhere
      {&x->value, "1234"},      // fits the copy
      {&y->name, "yy"},         // a name in the loaded bytes
      {&b->value, "a longer text than before"},
      {&odd->name, ""},  // a one-byte name shared by every such element
      {&odd->name, "<<<"},
      {&doc.root.name, "root"},
  };
  for (const Step& step : steps) {
    *step.text = step.assigned;
    EXPECT_EQ(*step.text, step.assigned);
    EXPECT_STREQ(step.text->c_str(), step.assigned.c_str());
  }
  x->value = x->value;                   // a text assigned from itself
  x->value = x->value.view().substr(1);  // and from a part of itself
  EXPECT_EQ(x->value, "234");
  EXPECT_EQ(SaveText(doc),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root x=\"234\" yy=\"34\">\n"
            "\t<b>a longer text than before</b>\n\t<<<</>\n</root>");

  // Names are compared and copied whole, 0 bytes included.
  ASSERT_TRUE(LoadText(doc, std::string("<a\0b v=\"1\0\"/>", 12)).ok);
  EXPECT_EQ(doc.root.name.size(), 3u);
  EXPECT_EQ(doc.root.name, std::string("a\0b", 3));
  EXPECT_NE(doc.root.name, "a");
  EXPECT_STREQ(doc.root.name.c_str(), "a");
  const std::string value = doc.root.FindAttribute(std::string("v"))->value;
  EXPECT_EQ(value, std::string("1\0", 2));
}

// Loading again, clearing, and a failed load in between: each tree replaces the last one
// whole and nothing of an earlier load shows.
TEST(XmlMemoryTest, DocumentsAreReusedAfterClearAndLoad) {
  XmlDocument doc("first");
  doc.root.value = "kept value";
  for (int round = 0; round < 3; ++round) {
    ASSERT_TRUE(LoadText(doc, "<a n=\"1\"><b/><c>t</c></a>").ok);
    EXPECT_EQ(Names(doc.root.first_child), (std::vector<std::string>{"b", "c"}));
    ASSERT_TRUE(LoadText(doc, "<z/>").ok);
    EXPECT_EQ(doc.root.name, "z");
    EXPECT_EQ(doc.root.value, "");
    EXPECT_EQ(doc.root.first_child, nullptr);
    EXPECT_EQ(doc.root.first_attribute, nullptr);

    doc.root.value = "before the failure";
    doc.root.AddByPath("x\\y")->AddAttribute("k")->value = "v";
    ASSERT_FALSE(LoadText(doc, "<a><b></a>").ok);
    EXPECT_EQ(doc.root.name, "z");
    EXPECT_EQ(doc.root.value, "before the failure");
    EXPECT_EQ(doc.root.first_child, nullptr);

    doc.root.AddByPath("p")->value = "q";
    doc.root.ClearChildren();
    EXPECT_EQ(doc.root.name, "z");
    EXPECT_EQ(doc.root.value, "before the failure");
    EXPECT_EQ(doc.root.first_child, nullptr);
    doc.root.AddByPath("again")->AddAttribute("k")->value = "w";
    EXPECT_EQ(SaveText(doc),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<z>before the failure\n"
              "\t<again k=\"w\"/>\n</z>");
  }
  // Nodes destroyed one at a time make room for new ones without disturbing the lists.
  ASSERT_TRUE(LoadText(doc, "<r><a/><b/><c/></r>").ok);
  for (int i = 0; i < 1000; ++i) {
    delete doc.root.FindByPath("b");
    doc.root.AddByPath("b");
    delete doc.root.first_child;
    doc.root.AddByPath("a");
    doc.root.AddChild(doc.root.FindByPath("c"));  // c to the end again
  }
  EXPECT_EQ(Names(doc.root.first_child), (std::vector<std::string>{"b", "a", "c"}));
  EXPECT_EQ(doc.root.first_child->previous, nullptr);
  EXPECT_EQ(doc.root.FindByPath("c")->next, nullptr);
}

// Nodes moved between documents stay valid when the document they came from goes, and
// nodes made with new are destroyed by the tree that took them (the sanitizers of the
// test build see any use after free or any leak).
TEST(XmlMemoryTest, NodesMovedBetweenDocumentsOutliveTheirSource) {
  auto source = std::make_unique<XmlDocument>();
  ASSERT_TRUE(LoadText(*source, "<s><moved a=\"1\"><inner>deep text</inner></moved><swapped v=\"2\"/></s>").ok);
  XmlDocument target;
  ASSERT_TRUE(LoadText(target, "<t><old w=\"3\"><x/></old></t>").ok);
  XmlNode* moved = source->root.FindByPath("moved");
  target.root.AddChild(moved);
  XmlNode* old = target.root.FindByPath("old");
  old->Swap(*source->root.FindByPath("swapped"));
  auto* loose = new XmlNode("loose");
  loose->AddByPath("under")->value = "from the heap";
  target.root.AddChild(loose);
  source.reset();

  EXPECT_EQ(Names(target.root.first_child), (std::vector<std::string>{"swapped", "moved", "loose"}));
  EXPECT_EQ(ReadStringAttribute(old, "v", "?"), "2");
  EXPECT_EQ(old->first_child, nullptr);
  EXPECT_EQ(moved->parent, &target.root);
  EXPECT_EQ(moved->FindByPath("inner")->value, "deep text");
  moved->FindByPath("inner")->value = "a longer text than the one it replaces";
  moved->AddAttribute("b")->value = "new";
  EXPECT_EQ(ReadStringAttribute(moved, "b", "?"), "new");
  EXPECT_EQ(loose->FindByPath("under")->value, "from the heap");

  // A whole document's tree moved under a node of another, then both destroyed in turn.
  auto donor = std::make_unique<XmlDocument>();
  ASSERT_TRUE(LoadText(*donor, "<d><e1/><e2/></d>").ok);
  XmlNode holder("holder");
  holder.AddChild(donor->root.first_child);
  ASSERT_TRUE(LoadText(*donor, "<d2/>").ok);  // the donor loads anew; e1 lives on
  EXPECT_EQ(Names(holder.first_child), std::vector<std::string>{"e1"});
  donor.reset();
  EXPECT_EQ(holder.first_child->name, "e1");

  // ParseXml's root owns its tree alone.
  std::unique_ptr<XmlNode> parsed(ParseXml(reinterpret_cast<const uint8_t*>("<p><q/></p>"), 11));
  ASSERT_NE(parsed, nullptr);
  target.root.AddChild(parsed->first_child);
  parsed.reset();
  EXPECT_EQ(target.root.FindByPath("q")->parent, &target.root);
}

// Destroying a tree that took in nodes from elsewhere visits its nodes one by one; that
// must not recurse either.
TEST(XmlMemoryTest, DeepMixedTreeDiesWithoutRecursion) {
  std::string text;
  const int kDepth = 200000;
  for (int i = 0; i < kDepth; ++i) text += "<n>";
  auto doc = std::make_unique<XmlDocument>();
  ASSERT_TRUE(LoadText(*doc, text).ok);
  XmlNode* bottom = &doc->root;
  while (bottom->first_child) bottom = bottom->first_child;
  bottom->AddChild(new XmlNode("from the heap"));
  XmlDocument other;
  ASSERT_TRUE(LoadText(other, "<o/>").ok);
  other.root.AddChild(doc->root.first_child);  // the deep tree now spans two documents
  doc.reset();
  int depth = 0;
  for (XmlNode* n = &other.root; n; n = n->first_child) ++depth;
  EXPECT_EQ(depth, kDepth + 1);
  other.root.ClearChildren();
  EXPECT_EQ(other.root.first_child, nullptr);
}

// Each thread keeps the memory of its own freed documents; documents on several threads at
// once share nothing, and a document may die on another thread than the one that made it.
TEST(XmlMemoryTest, DocumentsOnSeveralThreads) {
  std::string text = "<r>";
  for (int i = 0; i < 2000; ++i) text += "<e i=\"" + std::to_string(i) + "\">x</e>";
  text += "</r>";
  std::unique_ptr<XmlDocument> handed_over;
  auto work = [&text](std::unique_ptr<XmlDocument>* keep) {
    for (int round = 0; round < 20; ++round) {
      cMemoryStream in;
      in.Write(text.data(), static_cast<uint32_t>(text.size()));
      auto doc = std::make_unique<XmlDocument>(in);
      ASSERT_EQ(ReadStringAttribute(doc->root.first_child->next, "i", "?"), "1");
      if (keep && round == 0) *keep = std::move(doc);
    }
  };
  std::thread a(work, &handed_over), b(work, nullptr);
  a.join();
  b.join();
  ASSERT_NE(handed_over, nullptr);
  EXPECT_EQ(Names(handed_over->root.first_child).size(), 2000u);
  handed_over.reset();
}

TEST(XmlSaveTest, DeepTreeSavesWithIndents) {
  XmlDocument doc("n");
  XmlNode* n = &doc.root;
  const int kDepth = 2000;  // the indents make the text grow with the square of the depth
  for (int i = 1; i < kDepth; ++i) n = n->AddByPath("n");
  cMemoryStream out;
  ASSERT_TRUE(doc.Save(out));
  XmlDocument back(out);
  int depth = 0;
  for (XmlNode* m = &back.root; m; m = m->first_child) ++depth;
  EXPECT_EQ(depth, kDepth);
}

TEST(XmlNodeTest, FindByPathSearchesOnlyTheFirstOfAName) {
  XmlDocument doc;
  ASSERT_TRUE(LoadText(doc, "<r><a><x/></a><a><b v=\"deep\"/></a><c><d><e/></d></c></r>").ok);
  EXPECT_EQ(doc.root.FindByPath("a\\b"), nullptr);
  EXPECT_EQ(doc.root.FindByPath("a")->first_child->name, "x");
  EXPECT_EQ(doc.root.FindByPath("c\\d\\e")->name, "e");
  EXPECT_EQ(doc.root.FindByPath("")->name, "a");
  EXPECT_EQ(doc.root.FindByPath("C"), nullptr);
  EXPECT_EQ(doc.root.FindByPath("c\\")->name, "c");  // a trailing backslash adds nothing
}

TEST(XmlNodeTest, AddByPathAlwaysCreatesTheLastComponent) {
  XmlNode root("r");
  for (int i = 0; i < 3; ++i) root.AddByPath("item");
  EXPECT_EQ(Names(root.first_child), (std::vector<std::string>{"item", "item", "item"}));
  XmlNode* b1 = root.AddByPath("a\\b");
  XmlNode* b2 = root.AddByPath("a\\b");
  EXPECT_NE(b1, b2);
  EXPECT_EQ(b1->parent, b2->parent);
  EXPECT_EQ(Names(root.first_child).size(), 4u);  // "a" was reused
  EXPECT_EQ(Names(root.FindByPath("a")->first_child), (std::vector<std::string>{"b", "b"}));
  EXPECT_EQ(root.AddByPath("x\\y\\z")->parent->parent->name, "x");
}

TEST(XmlNodeTest, AddChildSwapClearAndDelete) {
  XmlNode a("a"), b("b");
  XmlNode* c = a.AddByPath("c");
  a.AddByPath("d");
  b.AddChild(c);  // moves
  EXPECT_EQ(Names(a.first_child), std::vector<std::string>{"d"});
  EXPECT_EQ(c->parent, &b);
  EXPECT_EQ(c->previous, nullptr);
  b.AddChild(&b);   // refused
  c->AddChild(&b);  // an ancestor: refused
  EXPECT_EQ(b.parent, nullptr);

  a.value = "va";
  a.AddAttribute("k")->value = "v";
  a.Swap(b);
  EXPECT_EQ(a.name, "b");
  EXPECT_EQ(b.value, "va");
  EXPECT_EQ(c->parent, &a);
  EXPECT_EQ(b.first_attribute->parent, &b);
  EXPECT_EQ(b.first_child->parent, &b);

  // Deleting a child takes it out of its parent's list.
  XmlNode* d = b.first_child;
  b.AddByPath("e");
  delete d;
  EXPECT_EQ(Names(b.first_child), std::vector<std::string>{"e"});
  EXPECT_EQ(b.first_child->previous, nullptr);
  b.AddByPath("f");
  EXPECT_EQ(Names(b.first_child), (std::vector<std::string>{"e", "f"}));

  b.ClearChildren();
  EXPECT_EQ(b.first_child, nullptr);
  EXPECT_EQ(b.first_attribute, nullptr);
  EXPECT_EQ(b.name, "a");
  b.AddAttribute("k");
  b.AddAttribute("k");
  EXPECT_EQ(Names(b.first_attribute).size(), 2u);
  EXPECT_EQ(b.FindAttribute("k"), b.first_attribute);
  EXPECT_EQ(b.FindAttribute("K"), nullptr);
}

TEST(XmlSaveTest, ExactBytes) {
  XmlDocument doc("r");
  doc.root.AddByPath("c")->AddAttribute("id")->value = "v";
  EXPECT_EQ(SaveText(doc), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<r>\n\t<c id=\"v\"/>\n</r>");

  XmlDocument nested("config");
  XmlNode* inner = nested.root.AddByPath("config");
  for (const char* key : {"music_volume", "sound_volume"}) {
    XmlNode* item = inner->AddByPath("item");
    item->AddAttribute("id")->value = key;
    item->AddAttribute("value")->value = "1.000000";
  }
  inner->AddByPath("text")->value = "a \"quoted\" <b>";  // written as it is
  nested.root.value = "lead";
  EXPECT_EQ(SaveText(nested),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<config>lead\n"
            "\t<config>\n"
            "\t\t<item id=\"music_volume\" value=\"1.000000\"/>\n"
            "\t\t<item id=\"sound_volume\" value=\"1.000000\"/>\n"
            "\t\t<text>a \"quoted\" <b></text>\n"
            "\t</config>\n"
            "</config>");

  XmlDocument empty("config");
  empty.root.AddByPath("config");
  EXPECT_EQ(SaveText(empty), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config>\n\t<config/>\n</config>");
}

TEST(XmlSaveTest, SavedDocumentLoadsBackTheSame) {
  XmlDocument doc("root");
  XmlNode* a = doc.root.AddByPath("a");
  a->AddAttribute("x")->value = "1 2";
  a->value = "text";
  a->AddByPath("b\\c")->AddAttribute("y")->value = "";
  cMemoryStream bytes;
  ASSERT_TRUE(doc.Save(bytes));
  XmlDocument back(bytes);
  EXPECT_EQ(back.root.name, "root");
  XmlNode* a2 = back.root.FindByPath("a");
  ASSERT_NE(a2, nullptr);
  EXPECT_EQ(a2->value, "text");
  EXPECT_EQ(ReadStringAttribute(a2, "x", "?"), "1 2");
  ASSERT_NE(back.root.FindByPath("a\\b\\c"), nullptr);
  EXPECT_EQ(ReadStringAttribute(back.root.FindByPath("a\\b\\c"), "y", "?"), "");
}

TEST(XmlAttributeTest, ReadersAndFallbacks) {
  XmlNode n("n");
  n.AddAttribute("s")->value = "text";
  n.AddAttribute("f")->value = " 2.5";
  n.AddAttribute("junk")->value = "3abc";
  n.AddAttribute("bad")->value = "abc";
  n.AddAttribute("pair")->value = "1.5  -2";
  n.AddAttribute("one")->value = "7";
  EXPECT_EQ(ReadStringAttribute(&n, "s", "fb"), "text");
  EXPECT_EQ(ReadStringAttribute(&n, "missing", "fb"), "fb");
  EXPECT_EQ(ReadStringAttribute(nullptr, "s", "fb"), "fb");
  EXPECT_FLOAT_EQ(ReadFloatAttribute(&n, "f", 9), 2.5f);
  EXPECT_FLOAT_EQ(ReadFloatAttribute(&n, "junk", 9), 3.0f);
  EXPECT_FLOAT_EQ(ReadFloatAttribute(&n, "bad", 9), 0.0f);  // present but no number: 0, as atof
  EXPECT_FLOAT_EQ(ReadFloatAttribute(&n, "missing", 9), 9.0f);
  EXPECT_FLOAT_EQ(ReadFloatAttribute(nullptr, "f", 9), 9.0f);

  const Vec2 fallback(10, 20);
  Vec2 v;
  EXPECT_EQ(ReadVec2Attribute(&v, &n, "pair", fallback), &v);
  EXPECT_FLOAT_EQ(v.x, 1.5f);
  EXPECT_FLOAT_EQ(v.y, -2.0f);
  ReadVec2Attribute(&v, &n, "one", fallback);
  EXPECT_FLOAT_EQ(v.x, 7.0f);
  EXPECT_FLOAT_EQ(v.y, 20.0f);
  ReadVec2Attribute(&v, &n, "bad", fallback);
  EXPECT_FLOAT_EQ(v.x, 10.0f);
  ReadVec2Attribute(&v, nullptr, "pair", fallback);
  EXPECT_FLOAT_EQ(v.y, 20.0f);
}
}  // namespace

#include "engine/core/xml_dispatcher.h"

namespace {
struct SectionLog {
  std::vector<std::string> seen;
  void OnResource(XmlNode* n) { seen.push_back("resource:" + ReadStringAttribute(n, "name", "")); }
  void OnFont(XmlNode* n) { seen.push_back("font:" + ReadStringAttribute(n, "name", "")); }
  void OnOther(XmlNode* n) { seen.push_back("other:" + n->name); }
};

TEST(XmlDispatcherTest, EachTopLevelChildGoesToItsHandler) {
  XmlDocument doc;
  ASSERT_TRUE(LoadText(doc,
                       "<resources><resource name=\"a\"/><unknown/><font name=\"f\"/>"
                       "<resource name=\"b\"><resource name=\"nested\"/></resource><empty/></resources>")
                  .ok);
  SectionLog log;
  XmlSectionDispatcher d;
  d.Register("resource",
             DelegateHolder<XmlNode*>(new cMemberDelegate<SectionLog, XmlNode*>(&log, &SectionLog::OnOther)));
  d.Register("resource",
             DelegateHolder<XmlNode*>(new cMemberDelegate<SectionLog, XmlNode*>(&log, &SectionLog::OnResource)));
  d.Register("font", DelegateHolder<XmlNode*>(new cMemberDelegate<SectionLog, XmlNode*>(&log, &SectionLog::OnFont)));
  d.Register("empty", DelegateHolder<XmlNode*>());  // an empty holder makes no call
  d.DispatchAll(doc);
  EXPECT_EQ(log.seen, (std::vector<std::string>{"resource:a", "font:f", "resource:b"}));
  d.Dispatch(nullptr);
}
}  // namespace
