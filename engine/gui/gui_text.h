// A block of wrapped, multi-line text inside the box of a frame model: cut into words,
// blanks and line breaks, laid out in lines that fit the box, aligned (or justified with
// "border_fix"), written into the widget's own text mesh, and carried along with the
// frame model's box every frame, optionally turned by "angle_z".
#pragma once

#include <string>
#include <vector>

#include "engine/gui/gui_text_properties.h"
#include "engine/gui/gui_window.h"

class GUIFont;
class ModelInstance;

class GUIText : public GUIWindow {
 public:
  struct Token {
    std::u16string text;
    float width = 0.0f;  // 0 for a line break
    bool line_break = false;
    bool blank = false;  // a run of spaces or a line break
  };
  struct Line {
    std::vector<Token> tokens;
    float words_width = 0.0f;
    float width = 0.0f;
    bool paragraph_start = false;
    bool paragraph_end = false;
    int word_count = 0;
  };

  GUIText(const std::string& name, GUIWindow* parent);
  ~GUIText() override;

  // The text box's extent.
  void GetAlignmentSize(Vec3& out) override;
  const char* GetTypeName() override { return "text"; }
  // The layout when something changed, then the render matrix that follows the frame model.
  bool Update() override;
  // The text model alone (not the visual, not the children); nothing for an empty text.
  // True: it drew, or had nothing to draw.
  bool Render() override;

  // Backslash-n in the text becomes a line break.
  void SetText(const std::u16string& s);
  // The frame model: the visual's main model, measured over all its frames.
  void SetModel(const std::string& model_name);
  // First letter l/c/other: left, centre, right (empty: left). Second letter t or none /
  // c / other: top, centre, bottom.
  void SetAlignment(const std::string& code);

  // The tokens of text, measured with font at its size.
  static std::vector<Token> BuildTokens(const std::u16string& text, const GUIFont& font);
  // Greedy lines for a box width.
  static std::vector<Line> BuildLines(const std::vector<Token>& tokens, float width, bool border_fix);

  std::u16string text;
  int font_id = 0;
  OrientedBox text_box;
  ModelInstance* text_model = nullptr;  // owned, drawn by this widget
  Matrix4 render_matrix;
  bool dirty = false;
  bool border_fix = false;
  float angle_z = 0.0f;     // degrees
  bool has_matrix = false;  // the frame model and the box allow drawing

 private:
  void Layout(GUIFont& font);
  void WriteLine(GUIFont& font, const Line& line, float left, float baseline, float box_width);
  void Append(GUIFont& font, Vec2& pen, const std::u16string& piece);
  void FollowFrameModel();
  GUIFont* Font() const;

  void SetModelProperty(const std::string& model_name);
  void SetBorderFix(const bool& on);
  void SetAlignmentProperty(const std::string& code);

  GUITextProperties<GUIText> m_text_properties{this};
  bool m_overflow_logged = false;  // the layout being written has reported a full mesh
};
