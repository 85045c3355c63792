// Chip model groups: copies with their alpha tracks, a copy made twice, the tagged load and
// the alpha keys of a form, and the switch to the idle animation.
#include <gtest/gtest.h>

#include "chips_fixture.h"
#include "engine/render/mesh.h"
#include "engine/render/model_instance.h"
#include "engine/render/scene_resource.h"
#include "game/play/level/board/chips/chip_model_group.h"

namespace {
using chips_test::ChipsTest;

// Checks groups assembled by hand from code-made models, then groups loaded from the game's forms
// and those ChipManager already holds. The hand-made ones go through CopyFrom and PlayIdle, with
// results compared by model pointer, because tracks and the track index refer to models by
// address. The loaded ones are compared with the instances of the form they came from, or with the
// ranges their keys must keep. Size checks come before indexing, so a failed load ends the test
// there.
class ChipModelGroupTest : public ChipsTest {
 protected:
  // A model made in code, named, with a 0.2-second clip "appear" over ten frames and a
  // looping "working".
  static ModelInstance* NewModel(const std::string& name) {
    auto* mesh = new Mesh(name, 0, 0, 0);
    // The two clips split these 20 frames between them: 0 to 9 for "appear" and 10 to 19 for
    // "working".
    mesh->frame_count = 20;
    auto* m = new ModelInstance(ResourceRef<Mesh>(mesh), 0);
    m->animation.AddAnimation("appear", AnimationDef{0.2f, false, 0, 9});
    m->animation.AddAnimation("working", AnimationDef{1.0f, true, 10, 19});
    return m;
  }
};

TEST_F(ChipModelGroupTest, CopiesTakeTheirTracksAlongOnceHowEverOftenTheyAreMade) {
  ChipModelGroup source;
  for (const char* name : {"a", "b", "c"}) source.models.push_back(NewModel(name));
  KeyframeTrack track(source.models[1]);
  track.AddKey(0.0f, 1.0f);
  track.AddKey(5.0f, 0.0f);
  // The index maps a model's address to its track's position in alpha_tracks. The position is 0
  // because the track is the first one pushed.
  source.track_index[source.models[1]] = 0;
  source.alpha_tracks.push_back(track);

  ChipModelGroup copy;
  // The second pass copies into a group that is already filled. A copy that appended would end
  // with 6 models and 2 tracks.
  for (int pass = 0; pass < 2; ++pass) {
    copy.CopyFrom(source);
    ASSERT_EQ(copy.models.size(), 3u);
    ASSERT_EQ(copy.alpha_tracks.size(), 1u);
    for (int i = 0; i < 3; ++i) EXPECT_NE(copy.models[i], source.models[i]) << "own instances";
    EXPECT_EQ(copy.alpha_tracks[0].model, copy.models[1]) << "the track follows the copy of its model";
    EXPECT_EQ(copy.track_index.at(copy.models[1]), 0);
    EXPECT_EQ(copy.FindModel("b"), copy.models[1]);
    EXPECT_EQ(copy.FindModel("d"), nullptr);
  }
}

TEST_F(ChipModelGroupTest, PlayIdleReportsTheFrameAllHaveFinishedAndSwitchesThem) {
  ChipModelGroup group;
  group.models.push_back(NewModel("a"));
  group.models.push_back(NewModel("b"));
  group.SetAnimationLoop("appear", false);
  group.Play("appear");
  EXPECT_TRUE(group.IsPlaying());
  int first_false = -1;
  // The cap of 40 frames ends the loop if PlayIdle never returns false. first_false then stays -1
  // and the check below fails.
  for (int frame = 1; frame <= 40 && first_false < 0; ++frame) {
    // Models made in code have no geometry to update: their clocks are stepped directly.
    for (ModelInstance* m : group.models) m->animation.Advance();
    // The clocks move before this call, so the frame number equals the steps taken: 0.2 s at 0.02
    // s a frame is 10.
    if (!group.PlayIdle("working")) first_false = frame;
  }
  EXPECT_EQ(first_false, 10) << "0.2 s of \"appear\"";
  for (const ModelInstance* m : group.models) {
    EXPECT_EQ(m->animation.current, "working") << "switched in the frame that reports the end";
    EXPECT_TRUE(m->animation.playing);
    EXPECT_TRUE(m->animation.loop);
  }
  EXPECT_TRUE(group.PlayIdle("working")) << "and playing from then on";
  EXPECT_TRUE(group.IsAnimationDone("appear", ""));
  EXPECT_FALSE(group.IsAnimationDone("working", ""));
}

TEST_F(ChipModelGroupTest, ATaggedLoadKeepsTheFormsOrderAndLoopsWorking) {
  const FormHandle glow("chips\\crystals_glow");
  ASSERT_TRUE(glow);
  ChipModelGroup group;
  group.LoadTagged(glow, "_2_");
  // Without this check two empty name lists would compare equal below and the test would pass on
  // nothing loaded.
  ASSERT_FALSE(group.models.empty());
  std::vector<std::string> expected;
  for (const ModelInstance* m : static_cast<cSceneResource*>(glow.Get())->Instances()) {
    const std::string name = ChipModelGroup::ModelName(m);
    if (name.find("_2_") != std::string::npos) expected.push_back(name);
  }
  std::vector<std::string> names;
  for (const ModelInstance* m : group.models) names.push_back(ChipModelGroup::ModelName(m));
  EXPECT_EQ(names, expected);
  // The manager's glow groups run "main" in a loop.
  for (const ChipModelGroup& g : ChipManager::Instance()->glow_groups) {
    ASSERT_FALSE(g.models.empty());
    EXPECT_EQ(g.models[0]->animation.current, "main");
    EXPECT_TRUE(g.models[0]->animation.loop);
  }
}

TEST_F(ChipModelGroupTest, TheFlareTakesItsAlphaKeysFromTheForm) {
  const ChipModelGroup& flare = ChipManager::Instance()->crystal_group;
  ASSERT_EQ(flare.models.size(), 1u);
  EXPECT_EQ(ChipModelGroup::ModelName(flare.models[0]), "chips\\chips_2\\w_chip_crystal_sfx_01");
  ASSERT_EQ(flare.alpha_tracks.size(), 1u);
  const KeyframeTrack& track = flare.alpha_tracks[0];
  EXPECT_EQ(track.model, flare.models[0]);
  ASSERT_GE(track.keys.size(), 2u);
  float highest = 0.0f;
  for (size_t i = 0; i < track.keys.size(); ++i) {
    highest = std::max(highest, track.keys[i].value);
    EXPECT_GE(track.keys[i].value, 0.0f);
    EXPECT_LE(track.keys[i].value, 1.0f) << "percent / 100";
    if (i > 0) {
      // Equal times are allowed, so two keys may share a moment, but a later key must not go back
      // in time.
      EXPECT_GE(track.keys[i].time, track.keys[i - 1].time);
    }
  }
  // The range checks alone would accept a wrong scale: dividing by 1000 would keep values between
  // 0 and 1 but bring the peak down to 0.1.
  EXPECT_FLOAT_EQ(highest, 1.0f) << "percent 100";
}
}  // namespace
