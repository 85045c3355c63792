// The one-line text entry. It keeps the whole text, a cursor and a scroll position, shows
// the part of the text that fits its visible width through a child static and draws a
// blinking cursor through a second one. There is no focus: every enabled edit box that the
// tree asks to handle input takes every key and character of the frame, in order.
#pragma once

#include <string>

#include "engine/core/maths.h"
#include "engine/core/resource_handle.h"
#include "engine/gui/gui_window.h"

class GUIFont;
class GUIStatic;
struct KeyEvent;

class GUIEditBox : public GUIWindow {
 public:
  // Virtual-key codes of the editing keys.
  enum Key : uint16_t {
    kBack = 0x08,
    kEnd = 0x23,
    kHome = 0x24,
    kLeft = 0x25,
    kRight = 0x27,
    kInsert = 0x2D,
    kDelete = 0x2E,
  };
  // The cursor shows for this long, then hides as long.
  static constexpr float kBlinkSeconds = 0.4f;

  GUIEditBox(const std::string& name, GUIWindow* parent);
  ~GUIEditBox() override;
  const char* GetTypeName() override;
  bool HandleInput() override;
  // Draws the statics itself; the box's own visual is not drawn (a frame around the box
  // is another window's).
  bool Render() override;

  // Any text, also one longer than text_length; the cursor goes to its end.
  void SetText(const std::u16string& s);
  // Whether the cursor shows at this time of the timer manager's clock.
  static bool CursorShown(float seconds);

  SoundHandle typing_sound;
  std::u16string text;
  GUIStatic* text_static = nullptr;    // a child: the visible part of the text
  GUIStatic* cursor_static = nullptr;  // a child: the cursor character
  Vec2 text_offset{1.0f, 1.0f};
  int text_length = 255;  // at least 1
  float text_width = 300.0f;
  char16_t cursor_char = u'_';
  Color font_color{1.0f, 1.0f, 1.0f, 1.0f};
  bool overwrite = false;
  int cursor = 0;  // where the next character goes
  int scroll = 0;  // the first visible character

 private:
  // One key or character; true when it changed the text.
  bool HandleKey(const KeyEvent& key);
  bool Type(char16_t ch);
  bool Backspace();
  // The text from `from`, `count` characters (fewer at its end), with the cursor text
  // after it, wider than the visible width.
  bool TooWide(int from, int count);
  void ScrollToCursor();
  void UpdateVisibleText();
  void StepRight();
  void StepBack();
  int Length() const { return static_cast<int>(text.size()); }
  int LastCursor() const;
  GUIFont* TextFont() const;
  float Width(GUIFont* font, const std::u16string& s) const;
  void DrawStatic(GUIStatic* s, const Vec3& position);

  // Property bindings.
  void WriteText(const std::string& utf8);
  void ReadText(const std::string& out);
  void WriteFontId(const std::string& id);
  void ReadFontId(const std::string& out);
  void WriteTextLength(const int& length);
  void ReadTextLength(const int& out);
  void WriteCursorChar(const std::string& utf8);
  void ReadCursorChar(const std::string& out);
};
