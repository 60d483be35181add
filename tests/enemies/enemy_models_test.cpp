// The enemies' stand-in models: bound at start-up where the game's data
// would put them, one colour per kind, and the rows of the slots each kind
// reads, which a stage start traces as "unbound" while a slot is empty.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/bind/slot_binding.h"
#include "core/bind/startup_binding.h"
#include "core/load/texture_packs.h"
#include "stages/glacimor/stage_data.h"
#include "enemies/base/enemy_base.h"
#include "enemies/creatures/creatures.h"
#include "enemies/kinds/aclift.h"
#include "enemies/kinds/amemb.h"
#include "enemies/kinds/hevy.h"
#include "enemies/kinds/leon.h"
#include "enemies/kinds/kadro.h"
#include "enemies/kinds/police.h"
#include "enemies/kinds/robo.h"
#include "enemies/kinds/saru.h"
#include "enemies/kinds/sman.h"
#include "enemies/kinds/spinna.h"
#include "enemies/kinds/uni.h"
#include "enemies/misc/markers.h"
#include "core/draw/drawing.h"
#include "core/draw/model_drawers.h"
#include "core/frame.h"
#include "host/gfx/recording_device.h"
#include "platform/kv/device.h"
#include "platform/kv/matrix_stack.h"
#include "platform/kv/mesh_draw.h"
#include "platform/kv/polygon_buffers.h"
#include "support/colour_recorder.h"
#include "platform/kv/model.h"

namespace {

const Model* modelOf(const ObjectNode* node) { return node ? static_cast<const Model*>(node->model) : nullptr; }
uint32_t colourOf(const Model* model) { return model->materials[0].diffuse; }

TEST(EnemyStandIns, StartUpFillsEveryStandInKindAndTheirSlotsReadAsBound) {
    RunStartupInitialisers();
    // The kinds whose models the program builds: nothing they read is empty,
    // whatever blanks the list writes after the name.
    for (std::string_view kind : {"E ROBO", "E HIYOKO", "E SPINNA A", "E SPINNA B", "E SPINNA C", "SPINA A",
                                  "SPINA B", "SPINA C", "E UNI A", "E UNI B", "E UNI C", "E LEON ", "E SMAN",
                                  "E HEVY ", "E SARU  ", "E AMEMB", "E ACLIFT", "E POLICE", "E KADRO", "O SAMPLE S",
                                  "O SAMPLE SW"}) {
        const std::string_view kinds[] = {kind};
        EXPECT_EQ(UnboundModelSlots(kinds), std::vector<std::string>{}) << kind;
    }
    // The snake's lead point draws nothing and stays without a model.
    EXPECT_EQ(HevySegmentTable[0].object, nullptr);
    for (int n = 1; n < kHevySegments; ++n) EXPECT_NE(HevySegmentTable[n].object, nullptr) << n;
    // The robot recolours material 3 of its own copy of the catcher.
    ASSERT_NE(EnemyRoboModels.catcher, nullptr);
    EXPECT_GE(EnemyRoboModels.catcher->materialCount, 5u);
}

TEST(EnemyStandIns, EachKindHasAColourOfItsOwnAndIsSizedFromItsCollision) {
    RunStandInSlotBinders();
    // Parts of one kind share its colour.
    const uint32_t robo = colourOf(modelOf(EnemyRoboModels.body->object));
    EXPECT_EQ(colourOf(EnemyRoboModels.top), robo);
    EXPECT_EQ(colourOf(EnemyRoboModels.catcher), robo);
    const std::vector<uint32_t> kinds = {
        robo,
        colourOf(EnemySpinnaModels.body),
        colourOf(modelOf(EnemyLeonModels.crawl->object)),
        colourOf(modelOf(EnemyUniModels.orb)),
        colourOf(modelOf(HevySegmentTable[1].object)),
        colourOf(modelOf(CreatureActions[0]->object)),
        colourOf(modelOf(CreatureBubbleObject->child)),
        colourOf(modelOf(EnemySmallPieceObject)),
        colourOf(modelOf(EnemySaruModels.idle->object)),
        colourOf(modelOf(EnemyAmembModels.calmGlide->object)),
        colourOf(EnemyAcliftModels.frame),
        colourOf(modelOf(EnemyPoliceModels.wheels->object)),
        colourOf(modelOf(SampleObjectTree)),
    };
    EXPECT_EQ(std::set<uint32_t>(kinds.begin(), kinds.end()).size(), kinds.size());
    for (uint32_t c : kinds) EXPECT_EQ(c >> 24, 0xFFu) << std::hex << c << ": drawn opaque";

    // Sizes: the robot's body, drawn at 1.5 times its model, covers its
    // collision sphere (radius 9); the orb's box its sphere (radius 4.5);
    // the snowman's head its upper sphere (radius 5).
    EXPECT_NEAR(modelOf(EnemyRoboModels.body->object)->radius * 1.5f, 9.0f * std::sqrt(3.0f), 0.01f);
    EXPECT_NEAR(modelOf(EnemyUniModels.orb)->radius, 4.5f * std::sqrt(3.0f), 0.01f);
    EXPECT_NEAR(modelOf(EnemySmanModels.head)->radius, 5.0f * std::sqrt(3.0f), 0.01f);
}

// The snowman and the tracked charger draw from packs of their own, which
// the ice stage loads by name into the lists they draw with: every part
// white and textured, by the picture of the pack it shows.
TEST(EnemyStandIns, TheSnowmanAndTheChargerDrawFromTheIceStagesPacks) {
    RunStandInSlotBinders();
    BindGlacimorStageData();
    auto loadedAs = [](const TexList* list) -> std::string {
        for (const TexPackTableEntry* e = GlacimorObjectTexPacks;; ++e) {
            if (list != nullptr && e->list == list) return e->packName;
            if (e->list == nullptr && e > GlacimorObjectTexPacks + kStageObjectSlotCount) return "";
        }
    };
    EXPECT_EQ(loadedAs(EnemySmanModels.texlist), "E_SMAN");
    EXPECT_EQ(loadedAs(EnemyKadroModels.texlist), "E_KAD");
    const ObjectNode* hull = EnemyKadroModels.normal->object->child;
    const struct {
        const char* part;
        const Model* model;
        uint32_t picture;
    } parts[] = {
        {"snowman's body", modelOf(EnemySmanModels.body), 0},
        {"snowman's head", modelOf(EnemySmanModels.head), 1},
        {"snowman's face", modelOf(EnemySmanModels.face), 2},
        {"snowman's head pieces", modelOf(EnemySmanModels.headParts[0]), 1},
        {"charger's glow", modelOf(EnemyKadroModels.glow), 0},
        {"charger's hull", modelOf(hull), 3},
        {"charger's turret", modelOf(hull->sibling), 3},
        {"charger's track", modelOf(hull->sibling->sibling), 4},
        {"charger's pieces", modelOf(EnemyKadroModels.parts[0]), 3},
    };
    for (const auto& p : parts) {
        SCOPED_TRACE(p.part);
        ASSERT_NE(p.model, nullptr);
        const ModelMaterial& m = p.model->materials[0];
        EXPECT_TRUE(m.attributes & kMatTextured);
        EXPECT_EQ(m.texture & 0xFFFF, p.picture);
        EXPECT_EQ(m.diffuse, 0xFFFFFFFFu) << "white: the picture's own colours show";
        EXPECT_NE(p.model->meshes[0].uvs, nullptr);
    }
    EXPECT_EQ(EnemyKadroModels.glowMaterial, &modelOf(EnemyKadroModels.glow)->materials[0]);
}

using test_support::DrewColour;
using Recorder = test_support::ColourRecorder;

// Every kind of freed creature draws its body as a creature draws it: with
// its kind's texture list, which no stage loads for the stand-ins.
TEST(EnemyStandIns, EveryCreatureKindDrawsItsBodyInItsColour) {
    RunStandInSlotBinders();
    Recorder r;
    const uint32_t colour = colourOf(modelOf(CreatureActions[0]->object));
    for (int kind = 0; kind < kCreatureKinds; ++kind) {
        SCOPED_TRACE(kind);
        r.dev.clearCalls();
        DrawTexlist = CreatureKindRecords[kind].texlist;
        DrawAction(CreatureActions[kind], 0.0f);
        EXPECT_TRUE(DrewColour(r.dev, colour));
    }
}

TEST(EnemyStandIns, TheRobotsBodyAndTopDrawInItsColour) {
    RunStandInSlotBinders();
    Recorder r;
    host::gfx::RecordingDevice& dev = r.dev;
    const uint32_t colour = colourOf(EnemyRoboModels.top);
    // As the robot draws: its texture list first, which the drawers take
    // as loaded.
    DrawTexlist = EnemyRoboModels.texlist;
    DrawAction(EnemyRoboModels.body, 1.0f);
    const bool body = DrewColour(dev, colour);
    dev.clearCalls();
    kvDrawModel(EnemyRoboModels.top);
    const bool top = DrewColour(dev, colour);
    EXPECT_TRUE(body);
    EXPECT_TRUE(top);
}

} // namespace
