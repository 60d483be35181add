#pragma once
// The creature's body: its private node tree built from its type's trees,
// the appearance recomputed each frame (the palette blended from the body
// values into the creature's bank, the type colour, the shape morph between
// the variants), the tagged body points, the type change, and the drawing
// of the posed tree with the face on it.
#include <cstdint>

#include "garden/creature/stand_ins.h"
#include "platform/kv/math.h"
#include "platform/kv/model.h"

struct MopiRecord;
struct Task;
struct TexList;

constexpr int32_t kMopiPrivatePoints = 8;
constexpr int32_t kMopiNodeMaterials = 2;

// A vertex's shading parameters: the distance term s and the two factors
// the chunk drawing takes from it.
struct MopiVertexShade {
    float s, diffuse, specular;
};

// A body node: the library's node with the creature's own copy of its
// model (so morphing and recolouring touch no shared data) and what the
// garden hangs on it.
struct MopiBodyNode {
    ObjectNode node;
    Model model;
    ModelMaterial materials[kMopiNodeMaterials];
    Vec3 points[kMopiPrivatePoints];
    const Model* source;             // the base tree's model
    Model* animalPart;               // drawn instead of the node's model
    Model* attached;                 // a held part
    TexList* attachedTexlist;
    float attachedScale;
    float attachedShow;
    uint32_t attachedOffsetFlag;     // 1: the part sits at its offset, turned by its angles
    Vec3 attachedOffset;
    int32_t attachedAngles[3];
    const MopiShadingRecord* shading;
    MopiVertexShade shade[kMopiPrivatePoints];   // per vertex, from the shading record
};

struct MopiBody {
    MopiBodyNode nodes[40];
    ObjectNode* table[40];                         // depth-first numbering
    ObjectNode* shapeSets[3][kMopiShapeVariants];  // A, B, C: the type's trees
};

// Morph flags per node: bit 0 vertices and material colour, bit 1 position.
extern const uint16_t MopiMorphFlags[40];
// The body colour numbers' ARGB values (record byte 216).
extern const uint32_t MopiBodyColours[28];

int32_t AL_BuildMopiBody(Task* creature);
void AL_FreeMopiBody(Task* creature);
int32_t AL_ChangeMopiType(Task* creature, int32_t type);
void AL_RebuildMopiBody(Task* creature);
void AL_SetMopiTypeColor(Task* creature);
// The ARGB colour of a record's type and body values.
uint32_t AL_MopiTypeColour(const MopiRecord* record);

void AL_AllocPaletteCopy(Task* creature);
void AL_FreePaletteCopy(Task* creature);
// The creature's 48 colours from its body values into its palette copy and
// into the device palette at 48 x bank; types without palettes keep theirs.
void AL_SetupMopiAppearance(Task* creature, MopiRecord* record, int32_t bank);
// One of the 48 blended colours as (blue, green, red), for tests and the
// stand-in's body colour.
void AL_BlendMopiColour(const MopiRecord* record, int32_t index, float out[3]);
void AL_SetTypeTextures(Task* creature, int32_t slot);
void AL_SetBodyColour(Task* creature, int32_t colour);
void AL_ReapplyBodyColour(Task* creature);
void AL_MorphMopiBody(Task* creature);
// The per-vertex shading parameters of every node from its shading record.
void AL_ComputeMopiShading(Task* creature);
MopiVertexShade AL_ShadeAtDistance(const MopiShadingRecord& r, float distance);
void AL_UpdateBodyNodes(Task* creature);
void AL_ComputeNodeMatrices(Task* creature);
void AL_LerpAngles32(const int32_t from[3], const int32_t to[3], float t, int32_t out[3]);

void AL_SetAnimalPart(Task* creature, int32_t part, int32_t kind);
void AL_ClearAnimalPart(Task* creature, int32_t part);
// 1 when the animal's table (children's or the others') has a model for
// the body part.
int32_t AL_AnimalPartModelExists(int32_t animal, int32_t part, bool child);
void AL_ApplyAnimalParts(Task* creature);
void AL_ResetAnimalParts(Task* creature);
void AL_SetupMopiRecord(Task* creature);
void AL_HideAllAttached(Task* creature);
// Hangs a part on a body node, drawn with the node: it grows in unless it is
// already the node's part.
void AL_AttachNodePart(Task* creature, int32_t node, Model* model, TexList* texlist);
void AL_AttachNodePartEx(Task* creature, int32_t node, Model* model, TexList* texlist, Vec3 offset,
                         const int32_t angles[3]);
// Puts a held model into the creature's hands (1: the left, 2: the right),
// growing in from nothing.
void AL_AttachHeldModel1(Task* creature, Model* model, TexList* texlist);
void AL_AttachHeldModel2(Task* creature, Model* model, TexList* texlist);

void AL_DrawMopi(Task* creature);
