// Stored window trees: reading a form's XML (qualified model names, repeated keys), the
// stored node layout and its damaged forms, and the windows made from a tree (creation
// before configuration, key order, ranges before values, unknown types).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/archiver.h"
#include "engine/core/memory_stream.h"
#include "engine/core/resource_manager.h"
#include "engine/core/xml.h"
#include "engine/core/xml_parser.h"
#include "engine/gui/gui_form.h"
#include "engine/gui/gui_slider.h"
#include "engine/gui/gui_static.h"
#include "engine/gui/gui_system.h"
#include "engine/gui/gui_window.h"
#include "engine/gui/gui_window_factory.h"
#include "tests/engine_gui/font_test_util.h"
#include "tests/support/log_capture.h"
#include "tests/support/stream_bytes.h"
#include "tools/formats/form.h"

namespace {
using formats::FormNodeData;

// ParseXml takes the bytes with an explicit length and hands back a raw pointer. Wrapping it at
// once frees the element tree even when an assertion leaves the test early.
std::unique_ptr<XmlNode> Parse(const std::string& text) {
  return std::unique_ptr<XmlNode>(ParseXml(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

// The tree as one line of text, for comparisons that show where trees differ.
std::string Describe(const FormNode& n) {
  // Properties print in the container's own order: sorted by key, with equal keys in the order
  // they were added. Attributes written as toddler_model, min, max therefore show as max, min,
  // toddler_model. A node with nothing in it prints as ":{}".
  std::string out = n.type + ":" + n.name + "{";
  for (const auto& [key, value] : n.properties) out += key + "=" + value + ";";
  for (const FormNode& c : n.children) out += Describe(c);
  return out + "}";
}

// Wraps the markup in a form element and reads it into a fresh root. The resource is a local that
// is neither registered nor loaded; it serves only to supply the name that ReadFormXml puts in
// front of model names.
FormNode FromXml(const std::string& form_children, const std::string& form_name = "gui\\forms\\a") {
  auto element = Parse("<form>" + form_children + "</form>");
  FormNode root;
  cGUIFormResource form(form_name, ResourceSource());
  form.ReadFormXml(element.get(), root);
  return root;
}

// Writes the bare node tree, without the scene part that Save puts in front of it, so the result
// can go straight into ReadStored.
std::string Stored(const FormNode& node) {
  cMemoryStream out;
  cGUIFormResource::WriteNode(out, node);
  return test_support::BytesOf(out);
}

bool ReadStored(const std::string& bytes, FormNode& out) {
  test_support::BytesStream in(bytes);
  return cGUIFormResource::ReadNode(in, out);
}

TEST(FormXmlTest, SliderNodeWithItsQualifiedThumbModel) {
  FormNode root = FromXml("<slider name=\"music\" toddler_model=\"thumb\" min=\"0\" max=\"1\"/>");
  ASSERT_EQ(root.children.size(), 1u);
  const FormNode& slider = root.children[0];
  EXPECT_EQ(slider.type, "slider");
  EXPECT_EQ(slider.name, "music");
  // The thumb model gains the form's name and a backslash in front, "thumb" becoming
  // "gui\forms\a\thumb". The name attribute goes to the node itself and is not kept among the
  // properties.
  EXPECT_EQ(Describe(slider), "slider:music{max=1;min=0;toddler_model=gui\\forms\\a\\thumb;}");
}

TEST(FormXmlTest, ModelNamingAttributesAreQualifiedByExactName) {
  FormNode root = FromXml(
      "<scroll name=\"s\" model=\"m\" helper=\"h\" toddler_model=\"t\" inc_model=\"i\" dec_model=\"d\""
      " models=\"x\" Model=\"y\" toddler_shader=\"z\"/>");
  // The match is on the whole name and minds case: "models", "Model" and "toddler_shader" keep
  // their values untouched. "Model" comes first because capitals sort before small letters.
  EXPECT_EQ(Describe(root.children[0]),
            "scroll:s{Model=y;dec_model=gui\\forms\\a\\d;helper=gui\\forms\\a\\h;inc_model=gui\\forms\\a\\i;"
            "model=gui\\forms\\a\\m;models=x;toddler_model=gui\\forms\\a\\t;toddler_shader=z;}");
}

TEST(FormXmlTest, RepeatedKeysStayInDocumentOrderWithinTheirKey) {
  FormNode root = FromXml("<window name=\"fade\" alpha=\"0,100\" model=\"m\" alpha=\"10,0\" alpha=\"5,50\"/>");
  // The three alpha values end up side by side although model stood between them, and keep
  // document order: 5,50 stays last, so they are not sorted by value.
  EXPECT_EQ(Describe(root.children[0]), "window:fade{alpha=0,100;alpha=10,0;alpha=5,50;model=gui\\forms\\a\\m;}");
}

TEST(FormXmlTest, NestingAndNamesFollowTheDocument) {
  FormNode root = FromXml("<window name=\"w\"><static name=\"a\"/><button/></window><text name=\"t\"/>");
  // The form element gives the root neither name nor type, and a button without a name attribute
  // becomes a node with an empty name.
  EXPECT_EQ(Describe(root), ":{window:w{static:a{}button:{}}text:t{}}");
}

// A layout nested far deeper than any window tree (from a damaged or hostile resource
// list) used to recurse once per level and exhaust the stack; it now stops where the
// stored form stops, and what it keeps is a tree the stored form reads back.
TEST(FormXmlTest, NestingStopsAtTheStoredFormsDepth) {
  // Tests the bound itself, one level past it, and a depth that would exhaust the stack if reading
  // recursed once per level.
  for (int levels : {kMaxFormDepth, kMaxFormDepth + 1, 200000}) {
    std::string text;
    for (int i = 0; i < levels; ++i) text += "<w name=\"n\">";
    for (int i = 0; i < levels; ++i) text += "</w>";
    test_support::LogCapture log;
    const FormNode root = FromXml(text);
    int depth = 0;
    // The text holds a single window per level, so following the first child down measures the
    // whole depth.
    for (const FormNode* n = &root; !n->children.empty(); n = &n->children[0]) ++depth;
    // At kMaxFormDepth + 1 the innermost window is dropped and kMaxFormDepth levels remain. The
    // message must appear only when something was dropped, so a tree exactly at the bound stays
    // silent.
    EXPECT_EQ(depth, std::min(levels, kMaxFormDepth)) << levels;
    EXPECT_EQ(log.Contains("nests windows deeper than"), levels > kMaxFormDepth) << levels;
    FormNode back;
    // XML reading and stored reading must share one bound. If the XML side kept a level more, a
    // form could be saved that could not be loaded again.
    EXPECT_TRUE(ReadStored(Stored(root), back)) << levels;
  }
}

TEST(FormStoredTest, LeafNodeLayout) {
  FormNode leaf;
  leaf.name = "ok";
  leaf.type = "button";
  // A leaf is its child count, its property count, then name and type, each string led by its
  // length. Name comes before type although Describe prints them the other way round.
  const std::string expected = formats::Bytes().U32(0).U32(0).Str("ok").Str("button").str();
  EXPECT_EQ(Stored(leaf), expected);
}

TEST(FormStoredTest, XmlAndStoredFormsGiveTheSameTreeAndTheWriterAgrees) {
  FormNode from_xml = FromXml(
      "<window name=\"w\" matrix=\"1 0 0 0 1 0 0 0 1 5 6 0\" alpha=\"0,0\" alpha=\"10,100\">"
      "<static name=\"title\" model=\"frame\" font_id=\"0\" text_id=\"title\"/>"
      "<slider name=\"music\" cur=\"150\" max=\"200\"/></window>"
      "<button name=\"ok\" shader=\"gui\\ok_button\"/>");
  const std::string bytes = Stored(from_xml);
  FormNode back;
  ASSERT_TRUE(ReadStored(bytes, back));
  EXPECT_EQ(Describe(back), Describe(from_xml));
  EXPECT_TRUE(back.name.empty());
  EXPECT_TRUE(back.type.empty());

  FormNodeData data;
  // max is stored ahead of cur here, while the tree read back lists cur first: the order comes
  // from the key, not from the position in the bytes.
  data.children.push_back(FormNodeData{{}, {{"max", "200"}, {"cur", "150"}}, "music", "slider"});
  FormNode node;
  // EncodeForm writes a whole form, which starts with two 32-bit zero counts for the empty scene
  // part. Skipping those 8 bytes leaves the node tree that ReadStored expects.
  ASSERT_TRUE(ReadStored(formats::EncodeForm(data).substr(8), node));
  EXPECT_EQ(Describe(node), ":{slider:music{cur=150;max=200;}}");
}

// A chain of single children `depth` levels below the root.
std::string Nested(int depth) {
  FormNodeData root;
  FormNodeData* at = &root;
  for (int i = 0; i < depth; ++i) {
    at->children.push_back(FormNodeData{{}, {}, "n", "window"});
    // The pointer into the children vector stays valid because each vector receives just one
    // element, so no later push_back moves it. Nested(2) gives a root, a window in it and a window
    // in that.
    at = &at->children.back();
  }
  formats::Bytes out;
  formats::AppendFormNode(out, root);
  return out.str();
}

TEST(FormStoredTest, DamagedTreesFailCleanly) {
  FormNodeData sample;
  FormNodeData inner{{}, {{"text", "x"}}, "inner", "static"};
  sample.children.push_back(FormNodeData{{inner}, {{"alpha", "0,0"}, {"alpha", "5,100"}}, "w", "window"});
  formats::Bytes good;
  formats::AppendFormNode(good, sample);
  // The huge counts and lengths must be refused against the bytes that are left, before memory is
  // set aside for them. "child count past the data" announces two children and supplies one.
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"huge child count", formats::Bytes().U32(0xFFFFFFFFu).U32(0).Str("").Str("").str()},
      {"child count past the data", formats::Bytes().U32(2).U32(0).U32(0).Str("a").Str("b").str()},
      {"huge property count", formats::Bytes().U32(0).U32(0x20000000u).Str("").Str("").str()},
      {"huge key length", formats::Bytes().U32(0).U32(1).U32(0xFFFFFF00u).Str("v").Str("").Str("").str()},
      {"huge value length", formats::Bytes().U32(0).U32(1).Str("k").U32(0x7FFFFFFFu).Str("").Str("").str()},
      {"huge name length", formats::Bytes().U32(0).U32(0).U32(1000).Str("").str()},
      {"no type", formats::Bytes().U32(0).U32(0).Str("name").str()},
      {"nested past the bound", Nested(kMaxFormDepth + 1)},
      {"nested without end",
       [] {
         // Each 1 reads as a child count of one, so these bytes describe 100000 levels with no
         // end. The reader has to stop at its depth bound rather than run on to the end of the
         // data.
         formats::Bytes b;
         for (int i = 0; i < 100000; ++i) b.U32(1);
         return b.str();
       }()},
  };
  for (const Case& c : cases) {
    FormNode node;
    // A leftover name shows that a failed read empties the output node instead of leaving the
    // caller's old contents in it.
    node.name = "stale";
    EXPECT_FALSE(ReadStored(c.bytes, node)) << c.what;
    EXPECT_EQ(Describe(node), ":{}") << c.what;
  }
  // Tries each proper prefix, from no bytes at all to one byte short. Even a cut inside the final
  // length field must fail and leave nothing of the children already read.
  for (size_t length = 0; length < good.size(); ++length) {
    FormNode node;
    EXPECT_FALSE(ReadStored(good.str().substr(0, length), node)) << length;
    EXPECT_EQ(Describe(node), ":{}") << length;
  }
  // A chain of exactly kMaxFormDepth levels is accepted, which together with the refused case of
  // one more pins the bound from both sides.
  FormNode deepest;
  EXPECT_TRUE(ReadStored(Nested(kMaxFormDepth), deepest));
  FormNode whole;
  ASSERT_TRUE(ReadStored(good.str(), whole));
  EXPECT_EQ(Describe(whole), ":{window:w{alpha=0,0;alpha=5,100;static:inner{text=x;}}}");
}

// Records every property set on it (and the names of its siblings at that moment).
struct Journal {
  std::vector<std::string> entries;
};

// Stands in for a real property and writes lines such as "a.text=first [a+b]". It holds plain
// pointers to its window and journal, so both must outlive any SetValue call.
class JournalValue : public PropertyValue {
 public:
  JournalValue(GUIWindow* window, std::string key, Journal* journal)
      : m_window(window), m_key(std::move(key)), m_journal(journal) {}
  void SetValue(const std::string& text) override {
    if (!armed) return;  // the hand-over of the text bound before
    std::string siblings;
    // The list includes the window itself, and "+" marks a sibling that already has children. This
    // shows how much of the tree existed when the value was set. The window needs a parent, or
    // this line fails.
    for (GUIWindow* c : m_window->parent->children) siblings += c->name + (c->children.empty() ? "" : "+");
    m_journal->entries.push_back(m_window->name + "." + m_key + "=" + text + " [" + siblings + "]");
  }
  void GetValue(std::string&) override {}
  bool armed = false;

 private:
  GUIWindow* m_window;
  std::string m_key;
  Journal* m_journal;
};

// A creator is a plain function with a fixed signature, so the running test's journal reaches
// CreateJournalWindow through this pointer. It must be set before a journal window is made.
Journal* g_journal = nullptr;

GUIWindow* CreateJournalWindow(const std::string& name, GUIWindow* parent) {
  auto* w = new GUIWindow(name, parent);
  // Only these keys are journalled. A test that uses another key must add it here, or setting it
  // leaves no entry.
  for (const char* key : {"alpha", "cur", "max", "min", "page", "text", "a", "z"}) {
    auto* value = new JournalValue(w, key, g_journal);
    BindProperty(w->properties, key, value);
    // Arming follows BindProperty because binding itself calls SetValue with the earlier text.
    // Armed sooner, the value would log entries that no form asked for.
    value->armed = true;
  }
  return w;
}

class FormWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_journal = &journal;
    // The factory is shared by the whole program and the creator stays registered after the test,
    // so journal windows should be made only while a test of this fixture runs.
    GUIWindowFactory::Instance()->RegisterCreator("journal", &CreateJournalWindow);
  }
  void TearDown() override { g_journal = nullptr; }
  Journal journal;
  // Declared after journal and so destroyed before it: values bound in this tree point to a live
  // journal until the root is gone.
  GUIWindow root{"root", nullptr};
};

TEST_F(FormWindowsTest, SubtreesAndSiblingsExistBeforeAnyPropertyIsSetInKeyOrder) {
  FormNode tree = FromXml(
      "<journal name=\"a\" z=\"1\" text=\"first\" a=\"2\"><journal name=\"a1\" text=\"inner\"/></journal>"
      "<journal name=\"b\" text=\"second\"/>");
  cGUIFormResource::CreateWindowsFromNode(&root, tree);
  // Configuration goes from the inside out: a1 is set before its parent a, and a before b. The
  // "[a+b]" in the first window's lines proves that b and a1 already existed by then. The
  // attributes z, text, a are applied as a, text, z.
  EXPECT_EQ(journal.entries, (std::vector<std::string>{
                                 "a1.text=inner [a1]",
                                 "a.a=2 [a+b]",
                                 "a.text=first [a+b]",
                                 "a.z=1 [a+b]",
                                 "b.text=second [a+b]",
                             }));
}

TEST_F(FormWindowsTest, RangeComesBeforeTheValueAndRepeatedKeysApplyInOrder) {
  FormNode tree = FromXml(
      "<journal name=\"s\" page=\"5\" cur=\"150\" max=\"200\" alpha=\"0,0\" min=\"10\" alpha=\"10,100\"/>"
      "<journal name=\"r\" max=\"3\" min=\"1\"/>");
  cGUIFormResource::CreateWindowsFromNode(&root, tree);
  // Plain key order would set cur before max and min. It is held back until both are in place,
  // while the other keys keep their order and both alphas apply as written. Window r shows that a
  // range without a cur is still applied.
  EXPECT_EQ(journal.entries, (std::vector<std::string>{
                                 "s.alpha=0,0 [sr]",
                                 "s.alpha=10,100 [sr]",
                                 "s.max=200 [sr]",
                                 "s.min=10 [sr]",
                                 "s.cur=150 [sr]",
                                 "s.page=5 [sr]",
                                 "r.max=3 [sr]",
                                 "r.min=1 [sr]",
                             }));
}

TEST_F(FormWindowsTest, UnknownTypeIsLoggedAndSkippedWithItsSubtreeButNotItsSiblings) {
  FormNode tree = FromXml(
      "<journal name=\"a\" text=\"1\"/><nothing name=\"x\" text=\"no\"><journal name=\"lost\"/></nothing>"
      "<journal name=\"b\" text=\"2\"/>");
  test_support::LogCapture log;
  cGUIFormResource::CreateWindowsFromNode(&root, tree);
  // Neither x nor the journal window inside it may turn up, even though that child's type is
  // known. The "[ab]" below shows that b was made before a was configured, despite the unknown
  // node between them.
  ASSERT_EQ(root.children.size(), 2u);
  EXPECT_EQ(root.children[1]->name, "b");
  EXPECT_EQ(journal.entries, (std::vector<std::string>{"a.text=1 [ab]", "b.text=2 [ab]"}));
  EXPECT_TRUE(log.Contains("unknown window type \"nothing\"")) << log.Text();
}
}  // namespace

namespace {
// Form resources as a resource list or a pack leaves them.
class FormResourceTest : public ::testing::Test {
 protected:
  void SetUp() override { RegisterGUIFormResourceType(); }
  void TearDown() override {
    // Unregistering comes before deletion so that the registry is not left pointing to a freed
    // form.
    for (auto it = m_owned.rbegin(); it != m_owned.rend(); ++it) {
      (*it)->Unregister();
      delete *it;
    }
  }
  // Takes over the form, which lives until TearDown. Tests may unload it but must not delete it.
  cGUIFormResource* Own(cGUIFormResource* form) {
    form->Register();
    m_owned.push_back(form);
    return form;
  }
  cGUIFormResource* FromList(const formats::SceneXml& scene, const std::string& extra_forms = "") {
    formats::FormNodeData root;
    root.children.push_back(FormNodeData{{}, {{"model", "frame"}, {"text", "hi"}}, "title", "static"});
    std::string xml = formats::XmlText(formats::FormElement(scene, root));
    // The extra markup goes just before the closing resource tag, so added form elements become
    // siblings of the generated one. If the tag were missing, insert would throw for the npos
    // position.
    xml.insert(xml.rfind("</resource>"), extra_forms);
    auto element = Parse(xml);
    auto* form = new cGUIFormResource(scene.name, ResourceSource());
    form->ReadXml(element.get());
    return Own(form);
  }
  cGUIFormResource* FromBytes(const std::string& name, const std::string& bytes) {
    ResourceSource source;
    // This only attaches the stream. Its bytes are read at the first AddRef, so tests must call
    // that before looking at models or tree.
    source.stream.Reset(new test_support::BytesStream(bytes));
    return Own(new cGUIFormResource(name, source));
  }
  // As a pack entry packed with the default method.
  cGUIFormResource* FromPackedBytes(const std::string& name, const std::string& bytes) {
    test_support::BytesStream plain(bytes);
    auto* packed = new cMemoryStream();
    ResourceSource source;
    // Compress gets source.method to fill in, and it has to travel with the packed stream because
    // loading needs it to unpack the bytes.
    Singletone<cArchiver>::Instance()->Compress(plain, *packed, kArchiveDefaultMethod, source.method);
    source.stream.Reset(packed);
    return Own(new cGUIFormResource(name, source));
  }

 private:
  std::vector<cResource*> m_owned;
};

formats::SceneXml SceneWithFrame(const std::string& name) {
  formats::SceneXml scene;
  scene.name = name;
  // The model name must match the "frame" that FromList gives its title window, or the window
  // would have no model to find.
  scene.models.push_back({"frame", std::nullopt, std::nullopt, {formats::SceneState("appear", 0, 10, false)}});
  return scene;
}

TEST_F(FormResourceTest, XmlGivesTheSceneAndEveryFormElementAppendsToTheRoot) {
  cGUIFormResource* form = FromList(SceneWithFrame("gui\\forms\\test"), "<form><button name=\"ok\"/></form>");
  EXPECT_STREQ(form->GetTypeName(), "form");
  ASSERT_EQ(form->Models().size(), 1u);
  EXPECT_EQ(form->Models()[0].name, "frame");
  // Both form elements feed one root: the generated title first, then the button from the extra
  // markup. Only the model value is qualified; the text stays "hi".
  EXPECT_EQ(Describe(form->root), ":{static:title{model=gui\\forms\\test\\frame;text=hi;}button:ok{}}");
  EXPECT_EQ(cResourceManager::FormRegistry().at("gui\\forms\\test"), form);
  // Though it carries models like a scene, a form is listed only among the forms.
  EXPECT_EQ(cResourceManager::SceneRegistry().count("gui\\forms\\test"), 0u);
  form->Unregister();
  EXPECT_EQ(cResourceManager::FormRegistry().count("gui\\forms\\test"), 0u);
  // Registered again because TearDown unregisters each form it owns.
  form->Register();
}

TEST_F(FormResourceTest, StoredFormRoundTripsWithItsScenePart) {
  test_support::LogCapture log;  // the model files are not there: "not found" is expected
  cGUIFormResource* original = FromList(SceneWithFrame("gui\\forms\\source"));
  // A property on the root itself checks that saving keeps the root's own properties and not just
  // its children.
  original->root.properties.emplace("kept", "on the root");
  cMemoryStream out;
  original->Save(out);
  cGUIFormResource* back = FromBytes("gui\\forms\\copy", test_support::BytesOf(out));
  back->AddRef();
  ASSERT_EQ(back->Models().size(), 1u);
  EXPECT_EQ(back->Models()[0].states.size(), 1u);
  EXPECT_EQ(Describe(back->root), Describe(original->root));
  // The instance is published under the form's name, where the qualified names point.
  ASSERT_EQ(back->Instances().size(), 1u);
  GUIWindow parent("parent", nullptr);
  back->CreateWindows(&parent);
  ASSERT_EQ(parent.children.size(), 1u);
  auto* title = dynamic_cast<GUIStatic*>(parent.children[0]);
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->model, nullptr);  // the copy's tree still names the source form's model
  EXPECT_EQ(title->text, u"hi");
  back->Release();
  EXPECT_EQ(Describe(back->root), Describe(original->root));  // unloading keeps the tree
  // A second load must not append the stored children to the tree that was kept, or title would
  // appear twice.
  back->AddRef();
  EXPECT_EQ(Describe(back->root), Describe(original->root));
  back->Release();
}

// Each load reads the stored bytes afresh into an empty stream, and unloading lets them
// go; the tree read from them stays the same.
TEST_F(FormResourceTest, ReloadsHoldOneCopyOfTheBytesAndUnloadsNone) {
  test_support::LogCapture log;  // the model files are not there
  cGUIFormResource* original = FromList(SceneWithFrame("gui\\forms\\source"));
  cMemoryStream out;
  original->Save(out);
  const std::string bytes = test_support::BytesOf(out);
  for (bool packed : {false, true}) {
    SCOPED_TRACE(packed ? "packed" : "stored");
    cGUIFormResource* form = packed ? FromPackedBytes("gui\\forms\\packed", bytes)
                                    : FromBytes("gui\\forms\\stored", bytes);
    // Three rounds expose leftovers: if loading added to a stream that still held bytes, the size
    // would double on the second round.
    for (int load = 1; load <= 3; ++load) {
      SCOPED_TRACE(load);
      form->AddRef();
      // The size is that of the plain bytes in both cases, so a packed form holds its unpacked
      // contents while loaded.
      ASSERT_EQ(form->Stream().GetSize(), bytes.size());
      EXPECT_TRUE(test_support::BytesOf(form->Stream()) == bytes);
      EXPECT_EQ(form->Models().size(), 1u);
      EXPECT_EQ(Describe(form->root), Describe(original->root));
      form->Release();
      EXPECT_EQ(form->Stream().GetSize(), 0u);
    }
  }
}

TEST_F(FormResourceTest, WindowsFindTheModelsTheFormPublishes) {
  test_support::LogCapture log;
  cGUIFormResource* form = FromList(SceneWithFrame("gui\\forms\\test"));
  form->AddRef();
  ASSERT_EQ(form->Instances().size(), 1u);
  GUIWindow parent("parent", nullptr);
  form->CreateWindows(&parent);
  ASSERT_EQ(parent.children.size(), 1u);
  // The tree's qualified name and the name under which the loaded form publishes its instance are
  // both "gui\forms\test\frame", so the window gets that very instance.
  EXPECT_EQ(dynamic_cast<GUIStatic*>(parent.children[0])->model, form->Instances()[0]);
  form->Release();
  EXPECT_EQ(GUISystem::FindModel("gui\\forms\\test\\frame"), nullptr);
}

TEST_F(FormResourceTest, FormWithoutModelsIsTwoZeroCountsAndItsTree) {
  formats::FormNodeData root;
  root.children.push_back(FormNodeData{{}, {{"alpha", "0,0"}, {"alpha", "10,100"}}, "fade", "window"});
  cGUIFormResource* form = FromBytes("gui\\forms\\plain", formats::EncodeForm(root));
  form->AddRef();
  EXPECT_TRUE(form->Models().empty());
  EXPECT_EQ(Describe(form->root), ":{window:fade{alpha=0,0;alpha=10,100;}}");
  cMemoryStream out;
  form->Save(out);
  // Saving gives back the same bytes, which fixes the layout: two zero counts, then the tree with
  // both alpha entries in order.
  EXPECT_EQ(test_support::BytesOf(out), formats::EncodeForm(root));
  form->Release();
}

TEST_F(FormResourceTest, DamagedTreeIsLoggedAndLeavesNoWindows) {
  formats::FormNodeData root;
  root.children.push_back(FormNodeData{{}, {{"text", "x"}}, "a", "static"});
  std::string bytes = formats::EncodeForm(root);
  // The cut falls in the last string of the tree, after the earlier parts have been read. The root
  // must still come out empty rather than half filled.
  bytes.resize(bytes.size() - 3);
  cGUIFormResource* form = FromBytes("gui\\forms\\cut", bytes);
  // Capturing starts after the form is made, so the message can only come from loading or later.
  test_support::LogCapture log;
  form->AddRef();
  EXPECT_TRUE(log.Contains("Incorrect \"gui\\forms\\cut\" file format")) << log.Text();
  EXPECT_TRUE(form->root.children.empty());
  GUIWindow parent("parent", nullptr);
  form->CreateWindows(&parent);
  EXPECT_TRUE(parent.children.empty());
  form->Release();
}
}  // namespace

namespace {
class FormSliderTest : public font_test::WidgetTest {};

// A slider's value is set after its range, so a value above the default range survives.
TEST_F(FormSliderTest, ValueAboveTheDefaultRangeKeepsItsRange) {
  // Set first, 150 would be clamped to the default top of 100; after max and min it fits 10..200.
  // For the scroll, 5 lies above -10 and ends there. Its max is applied before its min, so the
  // range is briefly upside down and the setters must cope with that.
  FormNode tree = FromXml(
      "<slider name=\"music\" cur=\"150\" max=\"200\" min=\"10\"/>"
      "<scroll name=\"list\" cur=\"5\" min=\"-20\" max=\"-10\"/>");
  GUIWindow* parent = new GUIWindow("parent", User());
  cGUIFormResource::CreateWindowsFromNode(parent, tree);
  auto* slider = dynamic_cast<GUISlider*>(parent->FindChild("music"));
  auto* scroll = dynamic_cast<GUISlider*>(parent->FindChild("list"));
  ASSERT_NE(slider, nullptr);
  ASSERT_NE(scroll, nullptr);
  EXPECT_FLOAT_EQ(slider->value, 150);
  EXPECT_FLOAT_EQ(scroll->value, -10);  // clamped to its own range, not to 0..100
}
}  // namespace
