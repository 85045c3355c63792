/*
 * Prepares the engine directory, language and fonts, then runs a state machine of two levels. The
 * constructor registers the section handlers that Init looks up while it walks the start-up
 * resource. Updates pass from the game to its current state and on to that state's sub-state; a
 * switch goes through a target that names either the game or a parent state.
 */
#include "game/framework/game_base.h"

#include <cerrno>
#include <cstdlib>

#include "engine/core/config.h"
#include "engine/core/directory.h"
#include "engine/core/log.h"
#include "engine/core/resource_handle.h"
#include "engine/core/xml.h"
#include "engine/gui/gui_font.h"
#include "engine/gui/gui_system.h"
#include "engine/gui/gui_text_manager.h"
#include "game/framework/game_form.h"
#include "game/framework/language_manager.h"

namespace GameFramework {

GameBase::GameBase() {
  cConfig* config = cConfig::Instance();
  engine_directory = config->Get("engine_directory");
  if (!engine_directory.empty()) CreateDirectories(engine_directory);
  user_directory = config->user_directory;
  LanguageManager::Instance()->EnsureLanguage();
  next_font_id = 0;
  // The key is matched against the type attribute of a select element, so another kind of section
  // needs only another entry.
  section_handlers["font"] = DelegateHolder<XmlNode*>(
      new cMemberDelegate<GameBase, XmlNode*>(this, &GameBase::LoadFontSection));
}

GameBase::~GameBase() = default;

void GameBase::Init(int) {
  GUISystem* gui = GUISystem::Instance();
  gui->SetCameraSize(1024, 768);
  LanguageManager* languages = LanguageManager::Instance();
  {
    XmlHandle init(startup_resource);
    if (init) {
      // The engine's reader makes the document element the root: the file's entries are
      // its children.
      XmlNode& root = static_cast<cXmlResource*>(init.Get())->Document().root;
      for (XmlNode* e = root.first_child; e; e = e->next) {
        if (e->name == "active_language") {
          // The entries are read in order, and a lang entry is compared with the language current
          // at that moment, so this one has to stand before the lang entry it is meant to choose.
          languages->SetLanguage(ReadStringAttribute(e, "lang", "en"));
          continue;
        }
        if (e->name != "lang" || ReadStringAttribute(e, "name", "") != languages->CurrentCode()) continue;
        for (XmlNode* s = e->first_child; s; s = s->next) {
          if (s->name != "select") continue;
          auto handler = section_handlers.find(ReadStringAttribute(s, "type", "default"));
          if (handler != section_handlers.end()) handler->second.Invoke(s);
        }
        break;
      }
    }
  }
  if (gui->text_manager) {
    // Looked up after the walk, because active_language may have changed the code.
    TypedResourceHandle<kTextKind> texts(languages->CurrentCode());
    gui->text_manager->SetResource(texts);
  }
}

void GameBase::LoadFontSection(XmlNode* element) {
  const std::string name = ReadStringAttribute(element, "name", "default");
  const std::string id_text = ReadStringAttribute(element, "id", "");
  // The counter advances for each section, with or without an id of its own: sections with no id,
  // id 7 and no id get 0, 7 and 2.
  long id = next_font_id;
  if (!id_text.empty()) {
    errno = 0;
    char* end = nullptr;
    id = std::strtol(id_text.c_str(), &end, 10);
    // A text with no number in front counts as 0, as atoi reads it.
    if (end == id_text.c_str()) id = 0;
    // strtol clamps an overflowing number to the nearest end of long; -1 makes the range check
    // refuse both ends.
    if (errno == ERANGE) id = -1;
  }
  ++next_font_id;
  if (id < 0 || id > kMaxFontId) {
    LOG_WARNING("game_init: the font \"%s\" has the id \"%s\", outside 0...%d; it is skipped", name.c_str(),
                id_text.c_str(), kMaxFontId);
    return;
  }
  GUISystem* gui = GUISystem::Instance();
  if (!gui->font_list) return;
  GUIFont* font = new GUIFont(FontHandle(name));
  gui->font_list->SetFont(static_cast<unsigned>(id), font);
}

void GameBase::Update(float dt) {
  if (current_state) current_state->Update(dt);
}

void GameBase::SetState(GameState* state) {
  if (state == current_state) return;
  // The old state is left before the new one is entered, and current_state is already the new one
  // during Enter, so a switch made from inside Enter leaves the right state.
  if (current_state) current_state->Leave();
  current_state = state;
  if (state) state->Enter();
}

}  // namespace GameFramework

void GameStateTarget::SwitchTo(GameState* state) const {
  if (game) game->SetState(state);
  else if (parent) parent->SetSubState(state);
}

void GameState::Update(float dt) {
  if (sub_state) sub_state->Update(dt);
}

void GameState::SetSubState(GameState* state) {
  if (state == sub_state) return;
  if (sub_state) sub_state->Leave();
  if (state == this) {
    sub_state = nullptr;
    return;
  }
  sub_state = state;
  if (state) state->Enter();
}

GameWindowState::GameWindowState(const GameStateTarget& owner_, GameForm* window_) : GameState(owner_) {
  window = window_;
  if (window) window->SetVisible(false);
}

void GameWindowState::Update(float dt) {
  GameState::Update(dt);
  // When a sub-state's form asks for the parent state, this ends in SetSubState(parent), which
  // leaves this state and keeps no sub-state. The request stays set until the form's next Open
  // clears it.
  if (window && window->next_state) owner.SwitchTo(window->next_state);
}

void GameWindowState::Enter() {
  if (window) window->Open();
}

void GameWindowState::Leave() {
  if (window) window->Close();
}

void GameWindowState::SetWindow(GameForm* window_) {
  window = window_;
  if (window) window->SetVisible(false);
}
