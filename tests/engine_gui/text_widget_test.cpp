// The text widget with the fixed-width test font (every character 10 units wide, lines 20
// high): tokens and line breaking, horizontal and vertical placement, justification,
// alignment codes, relayout only on change, the frame model's box and the mesh's capacity.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/text.h"
#include "engine/gui/gui_text.h"
#include "tests/engine_gui/font_test_util.h"
#include "tests/support/log_capture.h"

namespace {
using font_test::WrittenQuads;

class TextWidgetTest : public font_test::WidgetTest {
 protected:
  GUIFont& Font() { return *gui->font_list->GetFont(0); }

  // Each line's tokens joined with "|", lines in order.
  std::vector<std::string> LinesOf(const std::u16string& s, float width, bool justified = false) {
    std::vector<std::string> out;
    for (const GUIText::Line& line : GUIText::BuildLines(GUIText::BuildTokens(s, Font()), width, justified)) {
      std::string text;
      for (const GUIText::Token& t : line.tokens) text += (text.empty() ? "" : "|") + ToUtf8(t.text);
      out.push_back(text);
    }
    return out;
  }

  // A text widget on a frame model from (0, 0) to (width, height): its box runs from
  // (-width / 2, -height / 2) to (width / 2, height / 2).
  GUIText* Widget(float width, float height, const std::string& alignment = "") {
    const std::string model = "gui\\frame" + std::to_string(++m_frames);
    AddFrameModel(model, 0, 0, width, height);
    auto* w = new GUIText("text", User());
    w->SetProperty("model", model);
    if (!alignment.empty()) w->SetProperty("alignment", alignment);
    return w;
  }

  // The pens of the quads written for text.
  std::vector<font_test::WrittenQuad> Layout(GUIText* w, const std::u16string& s) {
    w->SetText(s);
    w->Update();
    return WrittenQuads(w->text_model);
  }

 private:
  int m_frames = 0;
};

TEST_F(TextWidgetTest, LineBreakingTable) {
  struct Case {
    const char* what;
    std::u16string text;
    float width;
    bool justified;
    std::vector<std::string> lines;
  } cases[] = {
      {"two lines for three words", u"one two three", 81, false, {"one| |two| ", "three"}},
      {"the blank that does not fit starts no line", u"one two three", 71, false, {"one| |two", "three"}},
      {"a word that just fills the width moves on", u"one two three", 70, false, {"one| ", "two| ", "three"}},
      {"CR LF is one break", u"ab\r\ncd", 100, false, {"ab", "cd"}},
      {"LF is one break", u"ab\ncd", 100, false, {"ab", "cd"}},
      {"LF CR is one break", u"ab\n\rcd", 100, false, {"ab", "cd"}},
      {"CR is one break", u"ab\rcd", 100, false, {"ab", "cd"}},
      {"LF LF makes an empty line", u"ab\n\ncd", 100, false, {"ab", "", "cd"}},
      {"CR LF CR LF makes an empty line", u"ab\r\n\r\ncd", 100, false, {"ab", "", "cd"}},
      {"an over-long word sits alone", u"a verylongword b", 50, false, {"a| ", "verylongword", "b"}},
      {"blanks at a line start stay", u"  ab", 100, false, {"  |ab"}},
      {"blanks count 3 when justified", u"aa bb cc", 70, true, {"aa| |bb| |cc"}},
      {"but their own width otherwise", u"aa bb cc", 70, false, {"aa| |bb| ", "cc"}},
      {"a leading blank keeps its width when justified", u"   aa bb", 72, true, {"   |aa| ", "bb"}},
  };
  for (const Case& c : cases) EXPECT_EQ(LinesOf(c.text, c.width, c.justified), c.lines) << c.what;
}

TEST_F(TextWidgetTest, LinesKnowTheirParagraphsAndWords) {
  auto lines = GUIText::BuildLines(GUIText::BuildTokens(u"aa bb cc\ndd", Font()), 60, false);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_TRUE(lines[0].paragraph_start);
  EXPECT_FALSE(lines[0].paragraph_end);
  EXPECT_EQ(lines[0].word_count, 2);
  EXPECT_FLOAT_EQ(lines[0].words_width, 40);
  EXPECT_FLOAT_EQ(lines[0].width, 50);
  EXPECT_FALSE(lines[1].paragraph_start);
  EXPECT_TRUE(lines[1].paragraph_end);
  EXPECT_TRUE(lines[2].paragraph_start);
  EXPECT_TRUE(lines[2].paragraph_end);
}

TEST_F(TextWidgetTest, HorizontalAlignmentIgnoresBlanksAtTheLineEnds) {
  struct Case {
    const char* alignment;
    float first_x;   // pen of "one"
    float second_x;  // pen of "three"
  } cases[] = {
      {"lt", -40.5f, -40.5f},
      {"ct", -40.5f + 5.5f, -40.5f + 15.5f},  // "one two" is 70 wide, "three" 50
      {"rt", 40.5f - 70, 40.5f - 50},
  };
  for (const Case& c : cases) {
    GUIText* w = Widget(81, 100, c.alignment);
    auto quads = Layout(w, u"one two three");
    ASSERT_EQ(quads.size(), 11u) << c.alignment;
    EXPECT_FLOAT_EQ(quads[0].x, c.first_x) << c.alignment;
    EXPECT_FLOAT_EQ(quads[3].x, c.first_x + 40) << c.alignment;
    EXPECT_FLOAT_EQ(quads[6].x, c.second_x) << c.alignment;
  }
}

TEST_F(TextWidgetTest, VerticalPlacementOfTheFirstBaseline) {
  struct Case {
    const char* alignment;
    std::u16string text;
    float first_y;  // bottom (-50) + the first baseline
  } cases[] = {
      {"lt", u"a\nb\nc", -50 + 80},
      {"l", u"a\nb\nc", -50 + 80},
      {"lc", u"a\nb", -50 + (100 - 20 + 20) / 2.0f},
      {"lb", u"a\nb\nc", -50 + 3 * 20},  // n x lh: one line above the box's bottom
  };
  for (const Case& c : cases) {
    GUIText* w = Widget(100, 100, c.alignment);
    auto quads = Layout(w, c.text);
    ASSERT_FALSE(quads.empty()) << c.alignment;
    EXPECT_FLOAT_EQ(quads[0].y, c.first_y) << c.alignment;
    for (size_t i = 1; i < quads.size(); ++i) EXPECT_FLOAT_EQ(quads[i].y, c.first_y - 20.0f * i) << c.alignment;
  }
}

// The alignment code places the lines inside the frame model's box; the block itself stays
// on the box however its parent is sized, in code or by a layout.
TEST_F(TextWidgetTest, AlignmentPlacesTheLinesInsideTheBoxUnderASizedParent) {
  AddFrameModel("gui\\panel_frame", 0, 0, 200, 100);
  struct Case {
    const char* code;
    float x, y;  // where the pen of "ab" is drawn: the box spans (0, 0) to (200, 100)
  } cases[] = {
      {"lt", 0, 80}, {"ct", 90, 80}, {"rt", 180, 80},  // the top line's baseline is H - lh
      {"lc", 0, 40}, {"cc", 90, 40}, {"rc", 180, 40},
      {"lb", 0, 20}, {"cb", 90, 20}, {"rb", 180, 20},  // one line above the bottom
  };
  for (const Case& c : cases) {
    for (const bool from_layout : {false, true}) {
      SCOPED_TRACE(std::string(c.code) + (from_layout ? " from a layout" : " under a parent sized later"));
      auto* panel = new GUIWindow("panel", User());
      if (from_layout) {
        auto layout = gui_test::ParseLayout(std::string("<window size=\"200 100\">") +
                                            "<text name=\"t\" model=\"gui\\panel_frame\" alignment=\"" + c.code +
                                            "\" text=\"ab\"/></window>");
        ASSERT_TRUE(layout);
        panel->Load(layout.get());
      } else {
        auto* t = new GUIText("t", panel);
        t->SetProperty("model", "gui\\panel_frame");
        t->SetProperty("alignment", c.code);
        t->SetText(u"ab");
        panel->SetSize(Vec3(200, 100, 1));
      }
      auto* t = dynamic_cast<GUIText*>(panel->FindChild("t"));
      ASSERT_NE(t, nullptr);
      // Two frames as the program runs them: the update, then the matrices and drawing.
      for (int frame = 0; frame < 2; ++frame) {
        t->Update();
        gui->root->UpdateWorldMatrix();
      }
      auto quads = WrittenQuads(t->text_model);
      ASSERT_EQ(quads.size(), 2u);
      Matrix4 drawn;
      t->render_matrix.Multiply(&drawn, t->world_matrix);
      Vec3 pen;
      TransformPoint(&pen, Vec3(quads[0].x, quads[0].y, 0), drawn);
      EXPECT_NEAR(pen.x, c.x, 1e-3);
      EXPECT_NEAR(pen.y, c.y, 1e-3);
      delete panel;
    }
  }
}

TEST_F(TextWidgetTest, JustifiedLinesSpanTheWidthButParagraphEndsDoNot) {
  GUIText* w = Widget(70, 100);
  w->SetProperty("border_fix", "true");
  auto quads = Layout(w, u"aa bb cc dd\nee ff\ngg");
  // "aa bb cc" spans 70: gaps of (70 - 60) / 2; "dd" ends its paragraph and starts left;
  // "ee ff" ends its paragraph too and keeps its own blank; "gg" alone starts left.
  const std::vector<float> xs = {-35, -25, -10, 0, 15, 25, -35, -25, -35, -25, -5, 5, -35, -25};
  ASSERT_EQ(quads.size(), xs.size());
  for (size_t i = 0; i < xs.size(); ++i) EXPECT_FLOAT_EQ(quads[i].x, xs[i]) << i;
  EXPECT_FLOAT_EQ(quads[4].x + 20, 35);  // the last word of the first line ends at the right edge
}

TEST_F(TextWidgetTest, AlignmentCodes) {
  struct Case {
    const char* code;
    int alignment;
  } cases[] = {{"cc", 0x22}, {"r", 0x13}, {"", 0x11}, {"lt", 0x11}, {"xb", 0x33}, {"ct", 0x12}, {"rc", 0x23}};
  for (const Case& c : cases) {
    GUIText w("t", nullptr);
    w.SetAlignment(c.code);
    EXPECT_EQ(w.alignment, c.alignment) << c.code;
    EXPECT_TRUE(w.dirty);
  }
}

TEST_F(TextWidgetTest, SameTextAgainDoesNotLayOutAgain) {
  GUIText* w = Widget(100, 100);
  EXPECT_STREQ(w->GetTypeName(), "text");
  w->SetProperty("text", "first\\nsecond");
  EXPECT_EQ(w->text, u"first\nsecond");
  w->Update();
  EXPECT_FALSE(w->dirty);
  w->SetProperty("text", "first\\nsecond");
  w->SetText(u"first\\nsecond");
  EXPECT_FALSE(w->dirty);
  w->SetProperty("border_fix", "false");
  EXPECT_FALSE(w->dirty);
  w->SetProperty("font_id", "0");
  EXPECT_FALSE(w->dirty);
  w->SetText(u"other");
  EXPECT_TRUE(w->dirty);
}

TEST_F(TextWidgetTest, BoxCoversTheFrameModelAndTheMatrixFollowsIt) {
  GUIText* w = Widget(80, 40);
  Vec3 area;
  w->GetAlignmentSize(area);
  EXPECT_FLOAT_EQ(area.x, 80);
  EXPECT_FLOAT_EQ(area.y, 40);
  w->SetText(u"ab");
  w->Update();
  // At scale 1 the box's lower left corner (-40, -20) lands on the model's (0, 0).
  Vec3 corner;
  TransformPoint(&corner, Vec3(-40, -20, 0), w->render_matrix);
  EXPECT_NEAR(corner.x, 0, 1e-4);
  EXPECT_NEAR(corner.y, 0, 1e-4);
  w->SetProperty("angle_z", "90");
  w->Update();
  TransformPoint(&corner, Vec3(-40, -20, 0), w->render_matrix);
  EXPECT_NEAR(corner.x, 0, 1e-3);
  EXPECT_NEAR(corner.y, 0, 1e-3);
  Vec3 right;
  TransformPoint(&right, Vec3(40, -20, 0), w->render_matrix);
  EXPECT_NEAR(right.x, 0, 1e-3);  // the bottom edge turned upwards about the corner
  EXPECT_NEAR(right.y, 80, 1e-3);
}

TEST_F(TextWidgetTest, WithoutAFrameModelOrAFontNothingIsDrawn) {
  auto* w = new GUIText("bare", User());
  w->SetText(u"ab");
  w->Update();
  EXPECT_FALSE(w->has_matrix);
  EXPECT_TRUE(w->Render()) << "nothing to draw is no failure";
  GUIText* no_font = Widget(100, 100);
  no_font->SetProperty("font_id", "2");
  no_font->SetText(u"ab");
  EXPECT_FALSE(no_font->Update());
  EXPECT_TRUE(no_font->dirty);
  EXPECT_TRUE(WrittenQuads(no_font->text_model).empty());
}

TEST_F(TextWidgetTest, LayoutStopsAtTheMeshCapacityAndLogsOnce) {
  GUIText* w = Widget(1000, 2000);
  std::u16string many;
  for (int i = 0; i < 300; ++i) many += u"abcd ";
  test_support::LogCapture log;
  auto quads = Layout(w, many + u"\n" + many);
  EXPECT_EQ(quads.size(), 1024u);
  const std::string text = log.Text();
  const size_t first = text.find("Font: characters buffer is overflowed");
  ASSERT_NE(first, std::string::npos) << text;
  EXPECT_EQ(text.find("Font: characters buffer is overflowed", first + 1), std::string::npos);
}
}  // namespace
