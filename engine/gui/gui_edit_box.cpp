/*
 * Edits one line of text from the frame's key events and draws it with a blinking cursor.
 * HandleInput passes the events in order to HandleKey, which changes text, cursor and scroll;
 * UpdateVisibleText then puts the part that fits into the child static that Render draws. Both
 * cursor and scroll are indices into the whole text, not into the visible part. SetText replaces
 * the text from outside and works out both anew.
 */
#include "engine/gui/gui_edit_box.h"

#include <algorithm>
#include <cmath>

#include "engine/core/application.h"
#include "engine/core/text.h"
#include "engine/core/timer.h"
#include "engine/gui/gui_button.h"
#include "engine/gui/gui_font.h"
#include "engine/gui/gui_property_binding.h"
#include "engine/gui/gui_static.h"
#include "engine/render/model_instance.h"
#include "engine/render/render_system.h"

GUIEditBox::GUIEditBox(const std::string& name_, GUIWindow* parent_) : GUIWindow(name_, parent_) {
  events["on_change"];
  text_static = new GUIStatic("static", this);
  cursor_static = new GUIStatic("cursor", this);
  cursor_static->SetText(std::u16string(1, cursor_char));
  typing_sound = "audio\\game\\text";
  using gui_property::Bind;
  Bind<std::string>(properties, "text", this, &GUIEditBox::WriteText, &GUIEditBox::ReadText);
  Bind<std::string>(properties, "font_id", this, &GUIEditBox::WriteFontId, &GUIEditBox::ReadFontId);
  BindProperty(properties, "font_color", new PropertyValueModifier<Color>(&font_color));
  BindProperty(properties, "text_offset", new PropertyValueModifier<Vec2>(&text_offset));
  Bind<int>(properties, "text_length", this, &GUIEditBox::WriteTextLength, &GUIEditBox::ReadTextLength);
  AddFloatPropertyModifier(properties, "text_width", &text_width);
  Bind<std::string>(properties, "cursor_char", this, &GUIEditBox::WriteCursorChar, &GUIEditBox::ReadCursorChar);
}

GUIEditBox::~GUIEditBox() { typing_sound.Release(); }

const char* GUIEditBox::GetTypeName() { return "editbox"; }

void GUIEditBox::WriteText(const std::string& utf8) {
  std::u16string s;
  Utf8ToWide(utf8, s);
  SetText(s);
}

void GUIEditBox::ReadText(const std::string& out) { WideToUtf8(text, const_cast<std::string&>(out)); }

void GUIEditBox::WriteFontId(const std::string& id) {
  text_static->SetProperty("font_id", id);
  cursor_static->SetProperty("font_id", id);
}

void GUIEditBox::ReadFontId(const std::string& out) {
  const_cast<std::string&>(out) = *text_static->GetProperty("font_id");
}

// A length below 1 would leave the cursor no place in the text.
void GUIEditBox::WriteTextLength(const int& length) { text_length = std::max(length, 1); }

void GUIEditBox::ReadTextLength(const int& out) { const_cast<int&>(out) = text_length; }

void GUIEditBox::WriteCursorChar(const std::string& utf8) {
  std::u16string s;
  Utf8ToWide(utf8, s);
  // One UTF-16 unit is kept: "ab" gives 'a', and an empty value gives code 0, which still makes a
  // cursor text of one character.
  cursor_char = s.empty() ? u'\0' : s[0];
  cursor_static->SetText(std::u16string(1, cursor_char));
}

void GUIEditBox::ReadCursorChar(const std::string& out) {
  WideToUtf8(std::u16string(1, cursor_char), const_cast<std::string&>(out));
}

// With text_length 5, three characters put the last position at 3, behind the text; five put it at
// 4, on the final character.
int GUIEditBox::LastCursor() const { return std::min(Length(), text_length - 1); }

GUIFont* GUIEditBox::TextFont() const { return FindGUIFont(text_static->font_id); }

// Without a font nothing can be measured: every text has width 0.
float GUIEditBox::Width(GUIFont* font, const std::u16string& s) const {
  return font ? font->GetTextWidth(s, font->size) : 0.0f;
}

bool GUIEditBox::TooWide(int from, int count) {
  // substr throws when its start lies past the end, and a negative count would turn into a huge
  // unsigned one, so both are clamped.
  const int start = std::min(from, Length());
  return Width(TextFont(), text.substr(start, std::max(count, 0)) + cursor_static->text) > text_width;
}

// Forward only, and never past the cursor, so a cursor character wider than the whole
// visible width cannot keep it going.
void GUIEditBox::ScrollToCursor() {
  while (scroll < cursor && TooWide(scroll, cursor - scroll)) ++scroll;
}

void GUIEditBox::UpdateVisibleText() {
  GUIFont* font = TextFont();
  std::u16string v = text.substr(std::min(scroll, Length()));
  if (Width(font, v) > text_width) {
    // n stops at the first length that no longer fits. With letters 90 wide and text_width 300,
    // four need 360, so n ends at 4 and three are kept; when even one is too wide, none is.
    size_t n = 1;
    while (n <= v.size() && Width(font, v.substr(0, n)) <= text_width) ++n;
    v.resize(n - 1);
  }
  text_static->SetText(v);
}

// Puts the cursor at the end of the text for a moment to learn end_scroll, the scroll at which
// that end comes into view. The real step then scrolls by at most 5 and stops at end_scroll: from
// scroll 2 with end_scroll 4 it goes to 4. Type calls this after its change, because the new text
// is measured.
void GUIEditBox::StepRight() {
  const int s = scroll;
  const int c = cursor;
  cursor = LastCursor();
  scroll = 0;
  ScrollToCursor();
  const int end_scroll = scroll;
  cursor = std::min(c + 1, text_length - 1);
  scroll = TooWide(s, cursor - s + 1) ? std::min(s + 5, end_scroll) : s;
}

// Moves the view back by up to five characters, 12 to 7 or 3 to 0, so that text before the cursor
// shows; ScrollToCursor goes forward again if the cursor no longer fits.
void GUIEditBox::StepBack() {
  scroll -= std::min(5, scroll);
  ScrollToCursor();
}

void GUIEditBox::SetText(const std::u16string& s) {
  const bool changed = s != text;
  text = s;
  cursor = LastCursor();
  scroll = 0;
  ScrollToCursor();
  UpdateVisibleText();
  // Fired last, so a handler finds cursor, scroll and visible text already matching the new text.
  if (changed) FireEvent("on_change");
}

bool GUIEditBox::Type(char16_t ch) {
  GUIFont* font = TextFont();
  if (!font || !(font->HasCharacter(ch) || ch == u' ')) return false;
  if (overwrite && cursor < Length()) {
    text[cursor] = ch;
  } else {
    if (Length() >= text_length) return false;
    text.insert(text.begin() + cursor, ch);
  }
  StepRight();
  return true;
}

// The character before the cursor; on a full text, whose cursor stands on its last
// character, that character itself.
bool GUIEditBox::Backspace() {
  if (Length() == text_length && cursor + 1 == Length()) {
    text.erase(cursor, 1);
    // The cursor can stay: with text_length 5, index 4 is erased and a cursor at 4 now stands just
    // behind the four characters left.
    return true;
  }
  if (cursor == 0) return false;
  text.erase(cursor - 1, 1);
  --cursor;
  if (cursor == scroll) StepBack();
  return true;
}

bool GUIEditBox::HandleKey(const KeyEvent& key) {
  // The same number means different things in the two kinds of event: 0x25 is '%' as a character
  // and the left arrow as a key.
  if (key.is_character) return Type(key.key);
  switch (key.key) {
    case kBack: return Backspace();
    case kEnd:
      cursor = LastCursor();
      ScrollToCursor();
      return false;
    case kHome:
      cursor = 0;
      scroll = 0;
      return false;
    case kLeft:
      if (cursor == 0) return false;
      --cursor;
      if (cursor == scroll) StepBack();
      return false;
    case kRight:
      if (cursor < Length()) StepRight();
      return false;
    case kInsert: overwrite = !overwrite; return false;
    case kDelete:
      if (cursor >= Length()) return false;
      text.erase(cursor, 1);
      return true;
    default: return false;
  }
}

bool GUIEditBox::HandleInput() {
  LifeGuard guard(this);
  if (GUIWindow::HandleInput()) return true;
  // The base class call may have destroyed this box, so no member may be read before this check.
  if (guard.Destroyed()) return false;
  const std::vector<KeyEvent>& keys = cApplication::Instance()->GetKeyEvents();
  if (!enabled || keys.empty()) return false;
  const std::u16string before = text;
  bool edited = false;
  for (const KeyEvent& key : keys)
    if (HandleKey(key)) edited = true;
  UpdateVisibleText();
  // One event covers all keys of the frame; a letter typed and deleted again fires none but still
  // sounds. A false result leaves before typing_sound is touched.
  if (text != before && !FireEvent("on_change")) return true;
  if (edited) gui_widget::PlaySound(typing_sound);
  return true;
}

bool GUIEditBox::CursorShown(float seconds) {
  // Even steps show and odd ones hide: 0.3 s is step 0, 0.5 s step 1, 0.9 s step 2.
  return static_cast<long long>(std::floor(seconds / kBlinkSeconds)) % 2 == 0;
}

void GUIEditBox::DrawStatic(GUIStatic* s, const Vec3& position) {
  Matrix4 t;
  t.Translation(position);
  Matrix4 m;
  t.Multiply(&m, world_matrix);
  if (RenderSystem* renderer = Renderer()) renderer->SetWorld(&m);
  s->Render();
}

bool GUIEditBox::Render() {
  Color colour = font_color;
  Vec3 origin;
  if (ModelInstance* model = visual.GetModel()) {
    colour.a *= visual.GetColor().a;
    origin = model->bounds.world.min;
  }
  text_static->SetColor(colour, true);
  cursor_static->SetColor(colour, true);
  DrawStatic(text_static, Vec3(text_offset.x + origin.x, text_offset.y + origin.y, origin.z));
  const float t = cTimerManager::Instance()->GetMainTimer()->GetElapsed();
  if (enabled && CursorShown(t)) {
    // With cursor 7 and scroll 5 these are the first two visible characters, whose width places
    // the cursor. A scroll beyond the cursor counts as no characters.
    const std::u16string before = text_static->text.substr(0, std::max(cursor - scroll, 0));
    const float w = Width(FindGUIFont(cursor_static->font_id), before);
    DrawStatic(cursor_static, Vec3(text_offset.x + w + origin.x, text_offset.y + origin.y, origin.z));
  }
  return true;
}
