/*
 * Runs the shared life of a totem spell, from its form opening to its strike on the board, and
 * adds the flying-fireball variant on top. Cast opens the form and arms the spell. UpdateState
 * then polls the form's state and turns each change into a hook: OnAppear, OnWorking, or Apply at
 * the strike. The fireball variant starts its flight in OnWorking and ends it in Apply, using
 * positions stored by Cast, so the flight does not depend on the target cell pointer.
 */
#include "game/play/level/board/spell.h"

#include <algorithm>
#include <cstdlib>

#include "engine/core/sound/sound_manager.h"
#include "engine/gui/gui_window_visual.h"
#include "engine/render/model_instance.h"
#include "game/data/game_profile.h"
#include "game/play/level/board/cell.h"
#include "game/play/level/board/chips/chip.h"
#include "game/play/level/panel/game_panel.h"

namespace {

std::vector<GUIWindow*> ByObject(SpellForm* form, const char* object) {
  std::vector<GUIWindow*> out;
  form->CollectChildrenByObject(out, object);
  return out;
}

// The played share of the model's current clip, 1 for a clip of no length.
float PlayedShare(const ModelInstance& model) {
  // The negated test also sends a NaN span to the answer 1. With a span of 6 and a time of 1.5 the
  // share is 0.25.
  const AnimationState& a = model.animation;
  const float span = a.speed * a.duration;
  if (!(span > 0.0f)) return 1.0f;
  return std::clamp(a.time / span, 0.0f, 1.0f);
}

void PlaySound(const SoundHandle& sound) {
  if (cSoundManager* sounds = cSoundManager::Instance()) sounds->Play(sound, false);
}

}  // namespace

// ---- SpellForm ----

SpellForm::SpellForm(const std::string& god) : GameForm(god, nullptr) {
  LoadLayout(FormHandle("spells\\gods\\" + god));
}

bool SpellForm::Update() {
  // Leaving before the base update holds the form in its present state, so UpdateState sees no
  // change and no strike falls under the menu.
  if (GamePanel::instance && GamePanel::instance->IsOptionsShown()) return false;
  return GameForm::Update();
}

void SpellForm::ShowLevel(int level) {
  for (GUIWindow* child : children) {
    // At level 3 a child marked "1" shows and one marked "0" hides. Text that is no number reads
    // as 0, so it shows at level 2. An empty property counts as none.
    const std::string* wanted = child->properties.count("level") ? child->GetProperty("level") : nullptr;
    if (wanted && !wanted->empty()) child->SetVisible(std::atoi(wanted->c_str()) == level - 2);
    else child->SetVisible(true);
  }
}

// ---- Spell ----

Spell::Spell(const std::string& god, const std::string& cast_sound_name, int type, Selector* owner_)
    : owner(owner_), totem_type(type), cast_sound(cast_sound_name) {
  form = new SpellForm(god);
  if (GUIWindow* target = form->FindChild("target")) target->SetVisible(false);
}

int Spell::GetTotemLevel() const {
  // The owner's profile wins over the current one. A missing profile or a type outside its totem
  // list gives level 0, which makes Power() -2.
  const Profile* profile = owner && owner->profile ? owner->profile : Profile::current;
  if (!profile || totem_type < 0 || totem_type >= static_cast<int>(profile->totems.size())) return 0;
  return profile->totems[static_cast<size_t>(totem_type)].second;
}

bool Spell::SelectTarget() { return form->GetFormState() == GameForm::kWorking; }

void Spell::Reset() {
  armed = false;
  pending_hint = kHintNone;
}

void Spell::Cancel() {
  // A form can be visible while its state is hidden, as SpellSwap::Reset leaves it during the
  // choice. There is nothing to close then, so it is only made invisible.
  if (form->GetFormState() != GameForm::kHidden) form->Close();
  else form->SetVisible(false);
}

bool Spell::OnCellClicked(Cell*) { return true; }

void Spell::Cast() {
  finished = false;
  // The working state ends when its clip has played once.
  form->SetAnimationLoop("working", false);
  form->Open();
  form->Update();
  form->ShowLevel(GetTotemLevel());
  // Forgetting the last state makes the next UpdateState treat the form's present state as new, so
  // a repeated cast gets its hooks again.
  last_form_state = GameForm::kHidden;
  armed = true;
  if (Profile* profile = owner && owner->profile ? owner->profile : Profile::current) {
    profile->spell_free_streak = 0;
    ++profile->spells_this_level;
  }
  PlaySound(cast_sound);
}

void Spell::UpdateState() {
  const int state = form->GetFormState();
  // Hooks run on a change only, so Apply strikes once however many frames the disappearing lasts.
  if (state != last_form_state) {
    last_form_state = state;
    if (state == GameForm::kAppearing) {
      OnAppear();
    } else if (state == GameForm::kWorking) {
      OnWorking();
    } else if (state == GameForm::kDisappearing) {
      PlaySound(strike_sound);
      Apply();
    }
  }
  if (!form->visible) finished = true;
}

void Spell::MoveWindows(const std::vector<GUIWindow*>& windows, const std::vector<Vec3>& points, const Vec3& target,
                        bool place) {
  if (place) {
    for (GUIWindow* window : windows) {
      Matrix4 m = Matrix4::identity;
      m.Translation(target);
      window->SetWorldMatrix(m);
    }
    return;
  }
  // The clip of the front window times the whole group, so an empty group must leave before
  // front() is read.
  if (windows.empty()) return;
  const ModelInstance* model = windows.front()->visual.GetModel();
  const float p = model ? PlayedShare(*model) : 1.0f;
  for (size_t i = 0; i < points.size() && i < windows.size(); ++i) {
    Matrix4 m = Matrix4::identity;
    // The matrix holds an offset, not a place, because the models already stand at their points.
    // From (100, 50) to (300, 150) at share 0.25 the offset is (50, 25), which puts the model at
    // (150, 75).
    m.Translation(Vec3(p * (target.x - points[i].x), p * (target.y - points[i].y), 0.0f));
    windows[i]->SetWorldMatrix(m);
  }
}

std::vector<Vec3> Spell::StartPoints(const std::vector<GUIWindow*>& windows) {
  std::vector<Vec3> points;
  for (GUIWindow* window : windows) {
    Vec3 centre;
    if (ModelInstance* model = window->visual.GetModel()) {
      // From the vertices: the instance's own box is filled in by its first update.
      OrientedBox bounds;
      model->ComputeBounds(bounds);
      const BoundingBox& box = bounds.local;
      // A box whose min exceeds its max holds no vertices. The default point is still pushed,
      // since MoveWindows pairs windows and points by index.
      if (box.min.x <= box.max.x)
        centre = Vec3((box.min.x + box.max.x) * 0.5f, (box.min.y + box.max.y) * 0.5f, (box.min.z + box.max.z) * 0.5f);
    }
    points.push_back(centre);
  }
  return points;
}

void Spell::ClearTransforms(const std::vector<GUIWindow*>& windows) {
  for (GUIWindow* window : windows) window->SetWorldMatrix(Matrix4::identity);
}

Vec3 Spell::CellPosition(const Cell* cell) { return cell ? Vec3(cell->x, cell->y, 0.0f) : Vec3(); }

// ---- SpellFireball ----

SpellFireball::SpellFireball(const std::string& god, const std::string& cast_sound_name,
                             const std::string& strike_sound_name, int type, Selector* owner_)
    : Spell(god, cast_sound_name, type, owner_) {
  fireball_windows = ByObject(form, "fireball");
  spell_windows = ByObject(form, "spell");
  start_points = StartPoints(fireball_windows);
  strike_sound = SoundHandle(strike_sound_name);
}

bool SpellFireball::SelectTarget() {
  target = owner->CellUnderCursor(3);
  return target != nullptr;
}

void SpellFireball::Cast() {
  Spell::Cast();
  // Flight offsets count from the untransformed pose, so what the last cast left must go first.
  ClearTransforms(fireball_windows);
  target_position = CellPosition(target);
  MoveWindows(spell_windows, {}, target_position, true);
  fireballs_moving = false;
}

void SpellFireball::UpdateState() {
  // The base goes first: OnWorking can start the flight in this same frame, and Apply can stop it
  // before another move.
  Spell::UpdateState();
  if (fireballs_moving) MoveWindows(fireball_windows, start_points, target_position, false);
}

void SpellFireball::Apply() {
  fireballs_moving = false;
  if (GamePanel::instance) GamePanel::instance->ShakeScreen();
  // Blasts and cascades run on while the spell flies: the chip may have gone or be busy.
  Cell* cell = target;
  // The cell is let go before any early return, so no later frame can strike it again. The screen
  // shakes even when the chip has gone.
  target = nullptr;
  if (!cell || !cell->HasIdleChip()) return;
  Strike(static_cast<Chip*>(cell->GetChip()));
}
