#include "engine/gui/gui_text.h"

#include <algorithm>
#include <utility>

#include "engine/core/property.h"
#include "engine/core/text.h"
#include "engine/gui/gui_font.h"
#include "engine/gui/gui_property_binding.h"
#include "engine/gui/gui_system.h"
#include "engine/gui/gui_text_manager.h"
#include "engine/render/mesh.h"
#include "engine/render/model_instance.h"
#include "engine/render/render_system.h"

namespace {
constexpr float kDegreesToRadians = 0.0174532924f;
// A blank inside a justified line counts this wide while lines are fitted.
constexpr float kJustifiedBlank = 3.0f;

bool IsBreak(char16_t c) { return c == u'\n' || c == u'\r'; }

GUIText::Token NextToken(std::u16string& rest, const GUIFont& font) {
  GUIText::Token token;
  size_t end = 1;
  if (rest[0] == u' ') {
    end = rest.find_first_not_of(u' ');
    token.blank = true;
  } else if (IsBreak(rest[0])) {
    // LF CR and CR LF are one break, as are a single LF or CR.
    if (rest.size() > 1 && IsBreak(rest[1]) && rest[1] != rest[0]) end = 2;
    token.line_break = token.blank = true;
  } else {
    end = rest.find_first_of(u" \n\r");
  }
  if (end == std::u16string::npos) end = rest.size();
  token.text = token.line_break ? u"\n" : rest.substr(0, end);
  if (!token.line_break) token.width = font.GetTextWidth(token.text, font.size);
  rest.erase(0, end);
  return token;
}

void AddToLine(GUIText::Line& line, const GUIText::Token& token) {
  line.tokens.push_back(token);
  line.width += token.width;
  if (!token.blank) {
    line.words_width += token.width;
    ++line.word_count;
  }
}
}  // namespace

GUIText::GUIText(const std::string& name_, GUIWindow* parent_) : GUIWindow(name_, parent_) {
  text_model = CreateTextModel();
  using gui_property::Bind;
  m_text_properties.BindTo(properties);
  Bind<std::string>(properties, "model", this, &GUIText::SetModelProperty);
  Bind<bool>(properties, "border_fix", this, &GUIText::SetBorderFix);
  Bind<std::string>(properties, "alignment", this, &GUIText::SetAlignmentProperty);
  AddFloatPropertyModifier(properties, "angle_z", &angle_z);
}

GUIText::~GUIText() {
  delete text_model;
  text_model = nullptr;
}

GUIFont* GUIText::Font() const { return FindGUIFont(font_id); }

void GUIText::GetAlignmentSize(Vec3& out) { out = text_box.world.max - text_box.world.min; }

void GUIText::SetText(const std::u16string& s) {
  std::u16string converted = s;
  // GCC 12 reports an impossible overlap inside the inlined std::basic_string::replace at -O2
  // and above (a known false -Wrestrict); the two ranges are the string and a literal.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
  for (size_t at = converted.find(u"\\n"); at != std::u16string::npos; at = converted.find(u"\\n", at + 1))
    converted.replace(at, 2, u"\n");
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
  // Compared after the conversion, so the same text set again never lays out again.
  if (converted == text) return;
  text = std::move(converted);
  dirty = true;
}

void GUIText::SetModel(const std::string& model_name) {
  visual.SetModelByName(model_name);
  ModelInstance* frame = visual.GetModel();
  if (!frame) return;
  BoundingBox box;
  AnimationState& state = frame->animation;
  const unsigned first = state.first_frame;
  state.first_frame = 0;
  // A model without frames of its own still has the one it shows.
  const unsigned frames = std::max(1u, state.frame_count);
  for (unsigned i = 0; i < frames; ++i) {
    state.time = static_cast<float>(i);
    frame->Update();
    const OrientedBox& b = frame->bounds;
    box.Extend(b.world.min - b.centre);
    box.Extend(b.world.max - b.centre);
  }
  state.first_frame = first;
  text_box.Set(box.min, box.max);
  text_box.SetTransform(Matrix4::identity);
  state.time = 0.0f;
}

void GUIText::SetAlignment(const std::string& code) {
  int horizontal = kAlignLeft;
  if (!code.empty()) horizontal = code[0] == 'l' ? kAlignLeft : code[0] == 'c' ? kAlignCentre : kAlignRight;
  int vertical = kAlignTop;
  if (code.size() > 1) vertical = code[1] == 't' ? kAlignTop : code[1] == 'c' ? kAlignMiddle : kAlignBottom;
  alignment = horizontal | vertical;
  dirty = true;
}

std::vector<GUIText::Token> GUIText::BuildTokens(const std::u16string& s, const GUIFont& font) {
  std::vector<Token> tokens;
  std::u16string rest = s;
  while (!rest.empty()) tokens.push_back(NextToken(rest, font));
  return tokens;
}

std::vector<GUIText::Line> GUIText::BuildLines(const std::vector<Token>& tokens, float width, bool justified) {
  std::vector<Line> lines(1);
  lines.back().paragraph_start = true;
  float x = 0.0f;
  bool at_start = true;
  bool skipping = false;
  for (size_t i = 0; i < tokens.size();) {
    const Token& token = tokens[i];
    if (token.line_break) {
      lines.back().paragraph_end = true;
      lines.emplace_back().paragraph_start = true;
      x = 0.0f;
      at_start = true;
      skipping = false;
      ++i;
      continue;
    }
    if (token.blank && skipping) {
      ++i;
      continue;
    }
    const float w = justified && token.blank && !at_start ? kJustifiedBlank : token.width;
    at_start = false;
    if (!lines.back().tokens.empty() && width <= x + w) {
      // The same token is taken again on the new line (a blank is then dropped).
      lines.emplace_back();
      x = 0.0f;
      skipping = true;
      continue;
    }
    x += w;
    AddToLine(lines.back(), token);
    skipping = false;
    ++i;
  }
  lines.back().paragraph_end = true;
  return lines;
}

void GUIText::Append(GUIFont& font, Vec2& pen, const std::u16string& piece) {
  // The mesh holds a fixed number of quads; what does not fit is left out, and one layout
  // reports that once.
  if (!font.AppendText(pen, text_model, piece, !m_overflow_logged)) m_overflow_logged = true;
}

void GUIText::WriteLine(GUIFont& font, const Line& line, float left, float baseline, float box_width) {
  if (!border_fix) {
    size_t first = 0, last = line.tokens.size();
    while (first < last && line.tokens[first].blank) ++first;
    while (last > first && line.tokens[last - 1].blank) --last;
    float width = 0.0f;
    for (size_t i = first; i < last; ++i) width += line.tokens[i].width;
    float offset = 0.0f;
    if ((alignment & 0x0F) == kAlignCentre) offset = (box_width - width) * 0.5f;
    if ((alignment & 0x0F) == kAlignRight) offset = box_width - width;
    Vec2 pen(left + offset, baseline);
    for (size_t i = first; i < last; ++i) Append(font, pen, line.tokens[i].text);
    return;
  }
  if (line.tokens.empty()) return;
  const float indent = line.paragraph_start && line.tokens[0].blank ? line.tokens[0].width : 0.0f;
  const float words = line.words_width + indent;
  const float gap = line.word_count >= 2 ? (box_width - words) / static_cast<float>(line.word_count - 1) : 0.0f;
  Vec2 pen(left + indent, baseline);
  for (const Token& token : line.tokens) {
    if (line.paragraph_end) {
      Append(font, pen, token.text);
    } else if (!token.blank) {
      Append(font, pen, token.text);
      pen.x += gap;
    }
  }
}

void GUIText::Layout(GUIFont& font) {
  const float left = text_box.world.min.x;
  const float bottom = text_box.world.min.y;
  const float width = text_box.world.max.x - text_box.world.min.x;
  const float height = text_box.world.max.y - text_box.world.min.y;
  const float lh = font.GetTextSize(u" ").y;
  const std::vector<Line> lines = BuildLines(BuildTokens(text, font), width, border_fix);
  font.PrepareText(text_model, visual.GetColor());
  m_overflow_logged = false;
  const float n = static_cast<float>(lines.size());
  float y = height - lh;
  if ((alignment & 0xF0) == kAlignMiddle) y = (height - lh + (n - 1) * lh) * 0.5f;
  // The block stands one line above the box's bottom: layouts are made for this baseline.
  if ((alignment & 0xF0) == kAlignBottom) y = n * lh;
  for (const Line& line : lines) {
    WriteLine(font, line, left, bottom + y, width);
    y -= lh;
  }
}

bool GUIText::Update() {
  const bool result = GUIWindow::Update();
  // The alignment code places the lines inside the box; aligned against the box itself, the
  // window's own offset is none, whatever a parent's resizing or a layout set it to.
  Vec3 box_extent;
  GetAlignmentSize(box_extent);
  UpdateAlignment(box_extent);
  if (dirty) {
    GUIFont* font = Font();
    if (!font) return false;
    if (!text.empty() && text_model->mesh.Get()) Layout(*font);
    dirty = false;
  }
  FollowFrameModel();
  return result;
}

void GUIText::FollowFrameModel() {
  text_model->Update();
  ModelInstance* frame = visual.GetModel();
  const float width = text_box.world.max.x - text_box.world.min.x;
  const float height = text_box.world.max.y - text_box.world.min.y;
  // Without a frame model, or with a flat box, there is nothing to place the text in.
  has_matrix = frame && width > 0.0f && height > 0.0f;
  if (!has_matrix) return;
  const OrientedBox& box = frame->bounds;
  const Vec3 scale((box.world.max.x - box.world.min.x) / width, (box.world.max.y - box.world.min.y) / height, 1.0f);
  const Vec3 corner = box.world.min - box.centre;
  Matrix4 rotation;
  rotation.RotateZ(angle_z * kDegreesToRadians);
  Vec3 turned;
  TransformPoint(&turned, corner, rotation);
  Matrix4 placement;
  placement.SetScaleTranslation(box.world.min - turned, scale);
  rotation.Multiply(&render_matrix, placement);
}

// A block with nothing to draw (no text, no frame model to place it on) has drawn all it
// had: only a failed draw would answer false, and a model's draw reports none.
bool GUIText::Render() {
  if (text.empty() || !has_matrix) return true;
  text_model->colour = visual.GetColor();
  if (RenderSystem* system = Renderer()) {
    Matrix4 world;
    render_matrix.Multiply(&world, world_matrix);
    system->SetWorld(&world);
  }
  text_model->SetFlags(0xC0);
  text_model->ClearFlags(0xC00);
  text_model->Render();
  return true;
}

void GUIText::SetModelProperty(const std::string& model_name) { SetModel(model_name); }

void GUIText::SetBorderFix(const bool& on) {
  if (on == border_fix) return;
  border_fix = on;
  dirty = true;
}

void GUIText::SetAlignmentProperty(const std::string& code) { SetAlignment(code); }
