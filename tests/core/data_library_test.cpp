// Model-data libraries built by the cross-compiler, converted into native
// records: field by field, shared records once, the same at any base, and
// damaged records refused with the library, export and element named.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "core/bind/data_library.h"
#include "support/data_library_source.h"
#include "support/pe_test_library.h"
#include "support/test_temp_folder.h"

namespace {

// This is C source text handed to buildTestDll, so its initialisers are the expected values of the
// tests below, and a test names a record by export and index. Changing a number, or the order
// inside an exported array, means changing the matching assertions. The ___TEST and ___CNK exports
// hold records that should convert, apart from loop, the third ___TEST_OBJECTS element. The
// ___BAD, ___BADCNK, ___LANDTABLEBAD and ___HOSTILE exports hold records that must be refused.
// Many records share arrays on purpose, so that the tests can compare pointers to see whether
// something was converted once or twice.
const std::string kSource = std::string(test_support::kDataRecordDeclarations) + R"(
V3 points[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0.5f}};
V3 normals[4] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0.6f, 0.8f}};
short triangles[6] = {0, 1, 2, 1, 3, 2};
short strips[7] = {4, 0, 1, 2, 3, 0x4002, 1}; /* one strip of 4, then a strip of 2 */
unsigned colors[6] = {0xFF102030, 0xFF405060, 0xFF708090, 1, 2, 3};
short uvs[12] = {0, 0, 255, 0, 0, 255, 255, 255, 10, 20, 30, 40};
Mat mats[2] = {{0xFFCCDDEE, 0xFF112233, 16.0f, 3, 0x00200000}, {0x80FFFFFF, 0, 2.5f, 7, 0x00100000}};
Mesh meshes[2] = {{0x0001, 2, triangles, 0, 0, colors, uvs, 0}, {0xC001, 2, strips, 0, 0, 0, uvs, 0}};
Mdl model = {points, normals, 4, meshes, mats, 2, 2, {0.5f, 0.5f, 0.25f}, 0.9f, 0};
Node child = {0x18, &model, {1, 2, 3}, {0x4000, 0, -0x2000}, {1, 1, 1}, 0, 0};
Node root = {0x20, &model, {-5, 0.5f, 7}, {0, 0x100, 0}, {2, 2, 2}, &child, 0};
Node loop = {0, (void*)0x1234, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, 0, &loop};
EXPORT Node* ___TEST_OBJECTS[] = {&root, &child, &loop};
EXPORT Mdl* ___TEST_MODELS[] = {&model};
EXPORT Mat* ___TEST_MATERIALS[] = {mats};

Key keys0[2] = {{0, 1, 2, 3}, {10, 4, 5, 6}};
Key keys1[3] = {{0, 0, 0, 0}, {5, 1, 1, 1}, {20, 2, 2, 2}};
KeyRec1 records[2] = {{keys0, 2}, {keys1, 3}};
Mot motion = {records, 21, 1, 1};
Act action = {&root, &motion};
EXPORT Mot* ___TEST_MOTIONS[] = {&motion};
EXPORT Act* ___TEST_ACTIONS[] = {&action, &action};
Cam camera = {{1, 2, 3, 0, 0, -1, 0, 0x2000, -1, -1000}};
CAct cameraAction = {&camera, &motion};
EXPORT CAct* ___TEST_CACTIONS[] = {&cameraAction};
TexEntry texEntries[2] = {{"STONE", 0, 0}, {"GRASS01", 0, 0}};
Tex texlist = {texEntries, 2};
EXPORT Tex* ___TEST_TEXLISTS[] = {&texlist};
V3 pointRun[3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
EXPORT V3* ___TEST_POINTS[] = {pointRun};
LandE landEntries[2] = {{1, 2, 3, 50, 0, 0, &root, 0, 0x80000001}, {-4, 5, -6, 7.5f, 0, 0, &child, 4, 0x80400002}};
LandA landAnims[1] = {{0, 0.5f, 60, &root, &action, &texlist}};
Land land0 = {2, 1, 0x000D, 0, 3000.0f, landEntries, landAnims, "ADV_TEST", &texlist, 0};
Land land1 = {1, 0, 0x0006, 0, 650.0f, landEntries + 1, 0, 0, 0, 0};
EXPORT Land* ___LANDTABLETEST[] = {&land0, &land1};

/* A chunk model: three position-normal vertices into cache entries 4-6, a
   texture chunk and one strip; its centre is exactly zero. */
typedef struct { unsigned head, index; float v[18]; unsigned end; } VChunk3;
VChunk3 chunkVertices = {41 | 19 << 16, 4 | 3 << 16, {0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 1}, 0xFF};
unsigned short chunkPolygons[10] = {0x0008, 0x0005, 0x0040, 5, 0x0001, 3, 4, 5, 6, 0x00FF};
Cnk chunkModel = {(unsigned*)&chunkVertices, chunkPolygons, {0, 0, 0}, 0};
Cnk bareChunkModel = {0, 0, {1, 2, 3}, 4};
Node chunkLeaf = {0x10, &bareChunkModel, {0, 1, 0}, {0, 0, 0}, {1, 1, 1}, 0, 0};
Node chunkRoot = {0, &chunkModel, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, &chunkLeaf, 0};
Act chunkAction = {&chunkRoot, &motion};
EXPORT Node* ___CNK_OBJECTS[] = {&chunkRoot};
EXPORT Cnk* ___CNK_MODELS[] = {&chunkModel, &bareChunkModel};
EXPORT Act* ___CNK_ACTIONS[] = {&chunkAction};
EXPORT void SetClip_TEST(int level) { root.flags = level; }

Node outside = {0, 0, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, (Node*)0x7FFF0000, 0};
Mdl notBasic = {points, normals, 0x43A00000, 0, 0, 0, 0, {0, 0, 0}, 1.0f, 0};
Node chunky = {0, &notBasic, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, 0, 0};
TexEntry badName[1] = {{(const char*)0x7FFF0000, 0, 0}};
Tex badTexlist = {badName, 1};
Act badAction = {&root, (Mot*)0x7FFFFFF8};
EXPORT Node* ___BAD_OBJECTS[] = {&outside, &chunky, (Node*)0x20};
EXPORT Tex* ___BAD_TEXLISTS[] = {&badTexlist};
EXPORT Act* ___BAD_ACTIONS[] = {&badAction};

unsigned negativeVertexSize[3] = {41 | 0xFFFF0000u, 0, 0xFF};
unsigned wrongVertexType[3] = {7 | 1 << 16, 0, 0xFF};
unsigned short brokenPolygons[4] = {0x0040, 0xFFFF, 0, 0x00FF};
Cnk badChunks[4] = {{negativeVertexSize, 0, {0, 0, 0}, 1}, {wrongVertexType, 0, {0, 0, 0}, 1},
                    {0, brokenPolygons, {0, 0, 0}, 1}, {(unsigned*)0x7FFF0000, 0, {0, 0, 0}, 1}};
EXPORT Cnk* ___BADCNK_MODELS[] = {&badChunks[0], &badChunks[1], &badChunks[2], &badChunks[3]};
Land badLands[2] = {{-1, 0, 0, 0, 0, landEntries, 0, 0, 0, 0}, {1, 0, 0, 0, 0, (LandE*)0x7FFF0000, 0, 0, 0, 0}};
EXPORT Land* ___LANDTABLEBAD[] = {&badLands[0], &badLands[1]};

/* Records inside the image that the drawers would misuse. */
short farIndex[3] = {0, 1, 30000};
short negativeIndex[4] = {0, 1, 2, -1};
short farStrip[5] = {4, 0, 1, 2, 4}; /* a strip of 4 naming vertex 4 of 4 */
Mesh farMeshes[3] = {{0x0001, 1, farIndex, 0, 0, 0, 0, 0}, {0x4001, 1, negativeIndex, 0, 0, 0, 0, 0},
                     {0xC001, 1, farStrip, 0, 0, 0, 0, 0}};
Mdl farModels[3] = {{points, normals, 3, farMeshes, mats, 1, 2, {0, 0, 0}, 1, 0},
                    {points, normals, 4, farMeshes + 1, mats, 1, 2, {0, 0, 0}, 1, 0},
                    {points, normals, 4, farMeshes + 2, mats, 1, 2, {0, 0, 0}, 1, 0}};
Mesh nullPolygons[1] = {{0x0001, 5, 0, 0, 0, 0, 0, 0}};
Mdl nullArrays[2] = {{points, normals, 4, 0, mats, 3, 2, {0, 0, 0}, 1, 0},
                     {points, normals, 4, nullPolygons, mats, 1, 2, {0, 0, 0}, 1, 0}};
/* The same triangles under a model with 3 vertices and one with 4: only the
   smaller one names a vertex it lacks. */
Mdl sharedSmall = {points, normals, 2, meshes, mats, 1, 2, {0, 0, 0}, 1, 0};
EXPORT Mdl* ___HOSTILE_MODELS[] = {&farModels[0], &farModels[1], &farModels[2], &nullArrays[0], &nullArrays[1],
                                   &sharedSmall};
Node selfChild = {0, 0, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, &selfChild, 0};
Node ringB;
Node ringA = {0, 0, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, 0, &ringB};
Node ringB = {0, 0, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, &ringA, 0};
/* Twenty levels whose child and sibling are both the next: a million visits. */
Node doubling[20] = {
    {0, 0, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, &doubling[1], &doubling[1]}, {0, 0, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, &doubling[2], &doubling[2]},
    {0, 0, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, &doubling[3], &doubling[3]}, {0, 0, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, &doubling[4], &doubling[4]},
    {0, 0, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, &doubling[5], &doubling[5]}, {0, 0, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, &doubling[6], &doubling[6]},
    {0, 0, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, &doubling[7], &doubling[7]}, {0, 0, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, &doubling[8], &doubling[8]},
    {0, 0, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, &doubling[9], &doubling[9]}, {0, 0, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, &doubling[10], &doubling[10]},
    {0, 0, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, &doubling[11], &doubling[11]}, {0, 0, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, &doubling[12], &doubling[12]},
    {0, 0, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, &doubling[13], &doubling[13]}, {0, 0, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, &doubling[14], &doubling[14]},
    {0, 0, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, &doubling[15], &doubling[15]}, {0, 0, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, &doubling[16], &doubling[16]},
    {0, 0, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, &doubling[17], &doubling[17]}, {0, 0, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, &doubling[18], &doubling[18]},
    {0, 0, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, &doubling[19], &doubling[19]}, {0, 0, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, 0, 0}};
EXPORT Node* ___HOSTILE_OBJECTS[] = {&selfChild, &ringA, &doubling[0]};
/* One key array read by a motion of one list and a motion of two. */
Mot oneList = {records, 21, 1, 1};
Mot twoLists = {records, 21, 3, 2};
EXPORT Mot* ___KEYS_MOTIONS[] = {&oneList, &twoLists};
/* A water mesh's texture coordinates, two runs. */
short waterA[6] = {1, 2, 3, -4, 5, 250};
short waterB[4] = {7, 8, -9, 10};
EXPORT short* stg_test_vertuvs[] = {waterA, waterB};
)";

// Builds the DLL from kSource for each test and opens it once as lib_. Tests that provoke a
// refusal, or need a different base, open further libraries from the same file through open().
// Members are destroyed in reverse order, so lib_ goes before the folder that holds its DLL.
class DataLibraryTest : public ::testing::Test {
protected:
    // The assertions stop the set-up at the first failure, and googletest then skips the test
    // body, so tests can use lib_ without checking it.
    void SetUp() override {
        dll_ = test_support::buildTestDll(folder_.path(), "test.dll", kSource);
        ASSERT_FALSE(dll_.empty());
        lib_ = open(std::nullopt);
        ASSERT_NE(lib_, nullptr);
    }
    // Each call loads the file again and gives a library with its own converted records, so a
    // refusal in one does not touch another. Without a base the choice is left to the loader. A
    // failed load is reported with its error text and comes back as null, which callers must
    // handle.
    std::unique_ptr<DataLibrary> open(std::optional<uint32_t> base) {
        std::string error;
        auto image = host::os::PeImage::load(dll_.string(), base, error);
        EXPECT_TRUE(image) << error;
        return image ? std::make_unique<DataLibrary>(std::move(*image), "test.dll") : nullptr;
    }
    // Looks up element k in the default model format, so chunk models and chunk trees have to go
    // through element() with ModelFormat::Chunk instead. A failure is recorded but does not end
    // the test. The caller needs its own ASSERT_NE before following the pointer.
    template <class T>
    T* get(DataLibrary& lib, const char* name, uint32_t k) {
        std::string error;
        T* p = lib.element<T>(name, k, error);
        EXPECT_NE(p, nullptr) << error;
        return p;
    }
    TempFolder folder_;
    std::filesystem::path dll_;
    std::unique_ptr<DataLibrary> lib_;
};

// Compares exactly, without a tolerance, because conversion copies floats and does no arithmetic
// on them. Even 0.6f matches, since the DLL source and the test round the same literal the same
// way.
void expectVec(const Vec3& v, float x, float y, float z) {
    EXPECT_EQ(v.x, x);
    EXPECT_EQ(v.y, y);
    EXPECT_EQ(v.z, z);
}

// Walks root, child and their shared model, and compares each value with the initialiser in
// kSource. It ends by writing to the records, so those changes must come after the comparisons.
TEST_F(DataLibraryTest, TwoNodeTreeConvertsFieldByField) {
    ObjectNode* root = get<ObjectNode>(*lib_, "___TEST_OBJECTS", 0);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->flags, 0x20u);
    expectVec(root->position, -5, 0.5f, 7);
    EXPECT_EQ(root->rotation[0], 0);
    EXPECT_EQ(root->rotation[1], 0x100);
    expectVec(root->scale, 2, 2, 2);
    EXPECT_EQ(root->sibling, nullptr);
    ObjectNode* child = root->child;
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->flags, 0x18u);
    expectVec(child->position, 1, 2, 3);
    EXPECT_EQ(child->rotation[0], 0x4000);
    EXPECT_EQ(child->rotation[2], -0x2000);
    EXPECT_EQ(child->child, nullptr);

    // One model, converted once, shared by both nodes and the models export.
    auto* model = static_cast<Model*>(root->model);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(child->model, model);
    // These lookups come after the tree was converted through root. They must return the pointers
    // already reached through it, which shows that the identity of a record does not depend on the
    // export used to find it.
    EXPECT_EQ(get<Model>(*lib_, "___TEST_MODELS", 0), model);
    EXPECT_EQ(get<ObjectNode>(*lib_, "___TEST_OBJECTS", 1), child);
    EXPECT_EQ(model->vertexCount, 4u);
    // Index 3 is the last of the four vertices, so this also shows that the arrays were converted
    // to their full vertexCount and not just at the start.
    expectVec(model->points[3], 1, 1, 0.5f);
    expectVec(model->normals[3], 0, 0.6f, 0.8f);
    expectVec(model->center, 0.5f, 0.5f, 0.25f);
    EXPECT_EQ(model->radius, 0.9f);
    ASSERT_EQ(model->meshCount, 2);
    ASSERT_EQ(model->materialCount, 2);
    EXPECT_EQ(model->materials[0].diffuse, 0xFFCCDDEEu);
    EXPECT_EQ(model->materials[0].specular, 0xFF112233u);
    EXPECT_EQ(model->materials[0].exponent, 16.0f);
    EXPECT_EQ(model->materials[1].texture, 7u);
    EXPECT_EQ(model->materials[1].attributes, kMatAlphaBlend);

    // The two meshes begin with 0x0001 and 0xC001. The low bits agree, giving material index 1 for
    // the first, and the top two bits differ, which is what separates triangles from strips here.
    const ModelMesh& tri = model->meshes[0];
    EXPECT_EQ(meshPolygonType(&tri), kMeshTriangles);
    EXPECT_EQ(meshMaterialIndex(&tri), 1u);
    EXPECT_EQ(tri.polygonCount, 2);
    const int16_t triangles[6] = {0, 1, 2, 1, 3, 2};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(tri.polygons[i], triangles[i]);
    // Colours are stored per triangle corner, not per vertex: two triangles have six corners, so
    // the array has six entries although the model has four vertices.
    EXPECT_EQ(tri.colors[2], 0xFF708090u);
    // Two triangles give six corners and twelve coordinates. Index 7 is the v of the fourth
    // corner, the last value of 0, 0, 255, 0, 0, 255, 255, 255.
    EXPECT_EQ(tri.uvs[7], 255);
    EXPECT_EQ(tri.reserved0, nullptr);
    EXPECT_EQ(tri.buffers, nullptr);
    const ModelMesh& strip = model->meshes[1];
    EXPECT_EQ(meshPolygonType(&strip), kMeshStrips);
    // Strips are stored as a length followed by that many indices. The first takes 4 and its four
    // indices, slots 0 to 4, so slot 5 is the next length word. It must keep its high bit 0x4000
    // beside the length 2.
    EXPECT_EQ(strip.polygons[5], 0x4002);
    EXPECT_EQ(strip.polygons[6], 1);
    EXPECT_EQ(strip.colors, nullptr);
    EXPECT_EQ(strip.uvs[11], 40); // six strip vertices: twelve coordinates

    // The records are the program's own, writable data.
    model->materials[0].diffuse = 0xFF000000;
    // The nodes are separate records that point at one model, so clearing the child's pointer must
    // leave the model reachable through root with the new colour in it.
    child->model = nullptr;
    EXPECT_EQ(static_cast<Model*>(root->model)->materials[0].diffuse, 0xFF000000u);
}

// Takes one element from each remaining basic export and checks that records used in several
// places, such as the motion, come back as the same pointer.
TEST_F(DataLibraryTest, EveryBasicKindConverts) {
    Action* action = get<Action>(*lib_, "___TEST_ACTIONS", 0);
    ASSERT_NE(action, nullptr);
    // Both elements of the export hold the address of the same action, so two indices must give
    // one record.
    EXPECT_EQ(get<Action>(*lib_, "___TEST_ACTIONS", 1), action);
    EXPECT_EQ(action->object, get<ObjectNode>(*lib_, "___TEST_OBJECTS", 0));
    Motion* motion = action->motion;
    ASSERT_NE(motion, nullptr);
    EXPECT_EQ(get<Motion>(*lib_, "___TEST_MOTIONS", 0), motion);
    EXPECT_EQ(motion->frameCount, 21u);
    EXPECT_EQ(motion->kindMask, kKeyPosition);
    ASSERT_EQ(motionListCount(motion), 1u);
    // Node records: {list, count} for each of the two animated nodes.
    EXPECT_EQ(motion->keys[1].count, 2u);
    // The keys array is flat. With one list per node a node takes two slots, so node n has its
    // list in keys[2n] and its count in keys[2n + 1]. The second node's list is therefore keys[2]
    // and its count of three is keys[3].
    EXPECT_EQ(motion->keys[3].count, 3u);
    const auto* k0 = static_cast<const MotionKeyVector*>(motion->keys[0].list);
    const auto* k1 = static_cast<const MotionKeyVector*>(motion->keys[2].list);
    // The last key of each node is read to show that the whole list was converted: keys0[1] is
    // {10, 4, 5, 6} and keys1[2] is {20, 2, 2, 2}. The second reaches frame 20, the last of the
    // motion's 21 frames.
    EXPECT_EQ(k0[1].frame, 10u);
    EXPECT_EQ(k0[1].z, 6.0f);
    EXPECT_EQ(k1[2].frame, 20u);
    EXPECT_EQ(k1[2].x, 2.0f);

    // A camera action pairs a camera with a motion. The motion is the one the object action uses,
    // so the pointer must match although the two actions are of different types.
    CameraAction* cam = get<CameraAction>(*lib_, "___TEST_CACTIONS", 0);
    ASSERT_NE(cam, nullptr);
    EXPECT_EQ(cam->motion, motion);
    expectVec(cam->camera->position, 1, 2, 3);
    EXPECT_EQ(cam->camera->farZ, -1000.0f);

    TexList* texlist = get<TexList>(*lib_, "___TEST_TEXLISTS", 0);
    ASSERT_NE(texlist, nullptr);
    ASSERT_EQ(texlist->count, 2u);
    // The name is compared as text because the entry holds a pointer to a converted string. The
    // texture pointer beside it is null in the DLL and must stay so after conversion.
    EXPECT_STREQ(static_cast<const char*>(texlist->entries[1].name), "GRASS01");
    EXPECT_EQ(texlist->entries[1].texture, nullptr);

    Vec3* points = get<Vec3>(*lib_, "___TEST_POINTS", 0);
    ASSERT_NE(points, nullptr);
    // The export holds a bare pointer with no length, so finding the third vector here shows that
    // the converter took in more than the first one. The materials and texture coordinates below
    // are read past their first element for the same reason.
    expectVec(points[2], 7, 8, 9);
    auto* materials = get<ModelMaterial>(*lib_, "___TEST_MATERIALS", 0);
    ASSERT_NE(materials, nullptr);
    EXPECT_EQ(materials[1].exponent, 2.5f);

    // Texture coordinates: (u, v) pairs of signed 16-bit values.
    UvPair* water = get<UvPair>(*lib_, "stg_test_vertuvs", 0);
    ASSERT_NE(water, nullptr);
    // waterA is 1, 2, 3, -4, 5, 250, so pair 1 is (3, -4) and pair 2 is (5, 250). The negative
    // value would come out as 65532 if it were read as unsigned.
    EXPECT_EQ(water[1].u, 3);
    EXPECT_EQ(water[1].v, -4);
    EXPECT_EQ(water[2].v, 250);
    UvPair* second = get<UvPair>(*lib_, "stg_test_vertuvs", 1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second[1].u, -9);

    // A node that is its own sibling would be walked for ever: refused.
    std::string error;
    // This node also has 0x1234 as its model pointer, yet the expected message is about the loop.
    // The check is last in the test because a library that has met a damaged record may refuse
    // later requests, as the damaged cases further down show.
    EXPECT_EQ(lib_->element("___TEST_OBJECTS", 2, error), nullptr);
    EXPECT_NE(error.find("loops"), std::string::npos) << error;
}

// Compares both land tables with their initialisers, and checks that their objects, actions and
// texture lists are the very records that the other exports return.
TEST_F(DataLibraryTest, LandTablesConvertFieldByField) {
    auto* land = get<LandTable>(*lib_, "___LANDTABLETEST", 0);
    ASSERT_NE(land, nullptr);
    EXPECT_EQ(land->entryCount, 2);
    EXPECT_EQ(land->animCount, 1);
    EXPECT_EQ(land->tableFlags, 0x000D);
    EXPECT_EQ(land->loadCount, 0);
    EXPECT_EQ(land->distance, 3000.0f);
    EXPECT_STREQ(land->texPackName, "ADV_TEST");
    EXPECT_EQ(land->texlist, get<TexList>(*lib_, "___TEST_TEXLISTS", 0));
    EXPECT_EQ(land->reserved, 0u);
    ObjectNode* root = get<ObjectNode>(*lib_, "___TEST_OBJECTS", 0);
    ObjectNode* child = get<ObjectNode>(*lib_, "___TEST_OBJECTS", 1);

    // A plain mirror of the entry fields that differ between the two pieces. The reserved field is
    // left out and compared with zero in the loop.
    struct Entry {
        float x, y, z, radius;
        ObjectNode* object;
        uint32_t group, flags;
    };
    // The object column holds converted pointers, not addresses from the DLL. This is why root and
    // child are fetched first: the comparison then tests sharing as well as content.
    const Entry expected[] = {{1, 2, 3, 50, root, 0, 0x80000001}, {-4, 5, -6, 7.5f, child, 4, 0x80400002}};
    for (int i = 0; i < 2; ++i) {
        const LandEntry& e = land->entries[i];
        EXPECT_EQ(e.x, expected[i].x) << i;
        EXPECT_EQ(e.y, expected[i].y) << i;
        EXPECT_EQ(e.z, expected[i].z) << i;
        EXPECT_EQ(e.radius, expected[i].radius) << i;
        EXPECT_EQ(e.reserved0, 0u) << i;
        EXPECT_EQ(e.object, expected[i].object) << i;
        EXPECT_EQ(e.groupBits, expected[i].group) << i;
        EXPECT_EQ(e.flags, expected[i].flags) << i;
    }
    ASSERT_NE(land->animEntries, nullptr);
    const LandAnimEntry& a = land->animEntries[0];
    EXPECT_EQ(a.frame, 0.0f);
    EXPECT_EQ(a.frameStep, 0.5f);
    EXPECT_EQ(a.frameCount, 60.0f);
    EXPECT_EQ(a.object, root);
    EXPECT_EQ(a.action, get<Action>(*lib_, "___TEST_ACTIONS", 0));
    EXPECT_EQ(a.texlist, land->texlist);

    // The second table starts inside the first one's entries and has no
    // pieces, pack or list of its own.
    auto* second = get<LandTable>(*lib_, "___LANDTABLETEST", 1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->entryCount, 1);
    EXPECT_EQ(second->distance, 650.0f);
    // The table's pointer is landEntries + 1 and its count is 1, so its entry 0 is the first
    // table's entry 1. That entry holds child and the flags 0x80400002. A pointer into the middle
    // of an array therefore has to convert correctly.
    EXPECT_EQ(second->entries[0].object, child);
    EXPECT_EQ(second->entries[0].flags, 0x80400002u);
    EXPECT_EQ(second->animEntries, nullptr);
    EXPECT_EQ(second->texPackName, nullptr);
    EXPECT_EQ(second->texlist, nullptr);

    // The land code counts its loads in the table.
    land->loadCount = 1;
    // Asking again must return the same record with the written count of 1. A fresh conversion
    // would read 0 from the DLL and lose the change.
    EXPECT_EQ(get<LandTable>(*lib_, "___LANDTABLETEST", 0)->loadCount, 1);
}

// Reads chunk models directly, through a tree and through an action, naming ModelFormat::Chunk on
// each request. The last part reads one of them as a basic model to show that the format is part
// of what identifies a record.
TEST_F(DataLibraryTest, ChunkModelsConvertWithTheirLists) {
    std::string error;
    auto* model = lib_->element<ChunkModel>("___CNK_MODELS", 0, error, ModelFormat::Chunk);
    ASSERT_NE(model, nullptr) << error;
    expectVec(model->center, 0, 0, 0);
    EXPECT_EQ(model->radius, 0.0f);
    // The length is not stored in the model but follows from the chunks. The head's upper half
    // says 19 words follow it, one index word and 3 x 6 floats. With the head itself and the
    // closing 0xFF word that makes 21.
    ASSERT_EQ(model->vertexListWords, 21u);
    EXPECT_EQ(model->vertexList[0], 41u | 19u << 16);
    EXPECT_EQ(model->vertexList[1], 4u | 3u << 16);
    float x;
    // The words are unsigned integers, so the bits are copied into a float instead of being
    // converted. Words 0 and 1 are the head and the index word, words 2 to 7 are the first vertex,
    // and word 8 starts the second.
    std::memcpy(&x, &model->vertexList[8], 4);
    EXPECT_EQ(x, 1.0f); // second vertex, position x
    EXPECT_EQ(model->vertexList[20], 0xFFu);
    const uint16_t polygons[10] = {0x0008, 0x0005, 0x0040, 5, 0x0001, 3, 4, 5, 6, 0x00FF};
    // The count is in 16-bit units: two for the first chunks, then 0x0040 with its size 5 and the
    // five values that size covers, then the closing 0x00FF.
    ASSERT_EQ(model->polygonListWords, 10u);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(model->polygonList[i], polygons[i]) << i;
    // The converted lists must also pass the drawing library's own chunk checks, so the converter
    // and the code that reads the lists agree on what is well formed.
    EXPECT_TRUE(kvCheckVertexChunks(chunkVertexList(model)));
    EXPECT_TRUE(kvCheckPolygonChunks(chunkPolygonList(model)));

    // Missing lists are legal for a chunk model: the pointers stay null and the word count is
    // zero, while centre and radius are still converted.
    auto* bare = lib_->element<ChunkModel>("___CNK_MODELS", 1, error, ModelFormat::Chunk);
    ASSERT_NE(bare, nullptr) << error;
    EXPECT_EQ(bare->vertexList, nullptr);
    EXPECT_EQ(bare->polygonList, nullptr);
    EXPECT_EQ(bare->vertexListWords, 0u);
    expectVec(bare->center, 1, 2, 3);
    EXPECT_EQ(bare->radius, 4.0f);

    // A chunk tree's nodes hold chunk models, shared with the models export;
    // an action of chunk trees reaches the same nodes.
    auto* root = lib_->element<ObjectNode>("___CNK_OBJECTS", 0, error, ModelFormat::Chunk);
    ASSERT_NE(root, nullptr) << error;
    EXPECT_EQ(root->model, model);
    ASSERT_NE(root->child, nullptr);
    EXPECT_EQ(root->child->flags, 0x10u);
    EXPECT_EQ(root->child->model, bare);
    auto* action = lib_->element<Action>("___CNK_ACTIONS", 0, error, ModelFormat::Chunk);
    ASSERT_NE(action, nullptr) << error;
    EXPECT_EQ(action->object, root);
    // A motion does not depend on the model format, so the chunk action shares the record that the
    // basic reading of the motions export returns.
    EXPECT_EQ(action->motion, get<Motion>(*lib_, "___TEST_MOTIONS", 0));

    // Nothing in the data tells the formats apart: read as basic, this
    // chunk model (centre zero) passes for an empty basic model. The reader
    // names the format, and the two readings are separate records.
    auto* asBasic = lib_->element<Model>("___CNK_MODELS", 0, error);
    // It passes because the third word is a chunk model's centre x and a basic model's vertex
    // count. With the centre and radius all zero, the basic reading finds no vertices, no meshes
    // and no materials.
    ASSERT_NE(asBasic, nullptr) << error;
    EXPECT_NE(static_cast<void*>(asBasic), static_cast<void*>(model));
    EXPECT_EQ(asBasic->vertexCount, 0u);
    EXPECT_EQ(lib_->element<ChunkModel>("___CNK_MODELS", 0, error, ModelFormat::Chunk), model);
}

// Every record reachable from a node, printed with its fields; pointers as
// the order in which they were first met, so two conversions compare.
void dump(const ObjectNode* n, std::ostringstream& out, std::vector<const void*>& seen) {
    // Gives a pointer the position at which it was first met, or -1 for null. For the test tree,
    // root is 0, its model 1 and the child 2. The child's own line then repeats 2 and 1, so
    // sharing shows in the text while real addresses, which differ between runs, do not.
    auto id = [&](const void* p) {
        if (!p) return -1;
        auto it = std::find(seen.begin(), seen.end(), p);
        if (it != seen.end()) return int(it - seen.begin());
        seen.push_back(p);
        return int(seen.size() - 1);
    };
    if (!n) return;
    out << "node " << id(n) << ' ' << n->flags << ' ' << n->position.x << ' ' << n->rotation[1] << ' ' << n->scale.z
        << " model " << id(n->model) << " child " << id(n->child) << " sibling " << id(n->sibling) << '\n';
    // The model pointer is untyped, so the cast is right just for trees read in the basic format.
    // The model must also have at least two points, meshes and materials, because index 1 of each
    // is read.
    if (const auto* m = static_cast<const Model*>(n->model)) {
        out << m->vertexCount << ' ' << m->points[1].x << ' ' << m->meshes[1].polygons[0] << ' '
            << m->materials[1].diffuse << '\n';
    }
    // Follows children but not siblings, whose number is printed above. A node that is its own
    // child is stopped here, but a longer ring would recurse without end, so pass trees that have
    // already been converted successfully.
    if (n->child && n->child != n) dump(n->child, out, seen);
}

TEST_F(DataLibraryTest, ImageAtAnotherBaseGivesTheSameRecords) {
    // Loading 0x20000000 bytes above the preferred base changes the absolute addresses stored in
    // the DLL. The records can then match only if pointers are resolved against the actual base
    // and not the preferred one.
    auto moved = open(lib_->image().preferredBase() + 0x20000000);
    ASSERT_NE(moved, nullptr);
    std::ostringstream a, b;
    std::vector<const void*> seenA, seenB;
    dump(get<ObjectNode>(*lib_, "___TEST_OBJECTS", 0), a, seenA);
    dump(get<ObjectNode>(*moved, "___TEST_OBJECTS", 0), b, seenB);
    // Two failed lookups would both give an empty text and compare as equal, so the text is first
    // checked to have content.
    EXPECT_FALSE(a.str().empty());
    EXPECT_EQ(a.str(), b.str());
    // Each library has been asked for the same single element, so the number of records converted
    // on the way must agree too.
    EXPECT_EQ(lib_->recordCount(), moved->recordCount());
}

// Runs in two parts. The first checks requests that cannot name a usable element, or fail at once,
// and the library name at the front of the message. The second checks damaged records, where the
// message must name the export and index and the library must then refuse good elements as well.
TEST_F(DataLibraryTest, DamagedOrUnconvertedElementsAreRefused) {
    struct Case {
        const char* exportName;
        uint32_t k;
        const char* message;
    };
    // Index 0xFFFFFFFF has a byte offset that does not fit in 32 bits, so it must be caught before
    // it wraps back into the export. The ___BAD_OBJECTS element 2 is the address 0x20, which is
    // expected to be reported as null instead of as a pointer outside the image.
    const Case cases[] = {
        // The array has no length: what follows it is read up to the next export.
        {"___TEST_OBJECTS", 3, "___TEST_OBJECTS[3]: "},
        {"___TEST_OBJECTS", 0xFFFFFFFF, "past the end of the export"},
        {"___NO_OBJECTS", 0, "no export ___NO_OBJECTS"},
        {"SetClip_TEST", 0, "not a model-data export"},
        {"___BAD_OBJECTS", 2, "null"},
        {"___BAD_OBJECTS", 0, "a pointer leaves the image (at 0x7FFF0000)"},
    };
    for (const Case& c : cases) {
        // A new library for each case, because an earlier refusal could otherwise produce the
        // error that this case is looking for.
        auto lib = open(std::nullopt);
        std::string error;
        EXPECT_EQ(lib->element(c.exportName, c.k, error), nullptr) << c.exportName;
        // Searching backwards from position 0 finds the text only at the very start, so this is a
        // prefix test.
        EXPECT_EQ(error.rfind("test.dll: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
    // Each record breaks one rule. The basic model claims over a billion vertices. The first chunk
    // has 0xFFFF as its size, which is -1 when signed. The polygon chunk gives that same size for
    // a list of four values. The first bad land table has an entry count of -1.
    const Case damaged[] = {
        {"___BAD_OBJECTS", 1, "a basic model with impossible counts"},
        {"___BAD_TEXLISTS", 0, "a pointer leaves the image"},
        {"___BAD_ACTIONS", 0, "a pointer leaves the image"},
        {"___BADCNK_MODELS", 0, "a vertex chunk with a negative size"},
        {"___BADCNK_MODELS", 1, "a vertex chunk list that cannot be drawn"},
        {"___BADCNK_MODELS", 2, "a polygon chunk list that breaks off"},
        {"___BADCNK_MODELS", 3, "a pointer leaves the image (at 0x7FFF0000)"},
        {"___LANDTABLEBAD", 0, "a land table with impossible counts"},
        {"___LANDTABLEBAD", 1, "a pointer leaves the image (at 0x7FFF0000)"},
    };
    for (const Case& c : damaged) {
        auto lib = open(std::nullopt);
        std::string error;
        // The chunk exports must be read as chunk models. Read as basic ones, they would be
        // refused or accepted for reasons unrelated to their vertex and polygon lists.
        const auto format = std::string_view(c.exportName).starts_with("___BADCNK") ? ModelFormat::Chunk
                                                                                     : ModelFormat::Basic;
        EXPECT_EQ(lib->element(c.exportName, c.k, error, format), nullptr) << c.exportName;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_NE(error.find(std::string(c.exportName) + "[" + std::to_string(c.k) + "]"), std::string::npos) << error;
        // A library found damaged refuses everything after.
        EXPECT_EQ(lib->element("___TEST_MODELS", 0, error), nullptr);
    }
}

// Records whose pointers all stay inside the image but that the drawers,
// which trust the converter, would read out of bounds, through null or
// without end.
TEST_F(DataLibraryTest, RecordsTheDrawersWouldMisuseAreRefused) {
    struct Case {
        const char* exportName;
        uint32_t k;
        const char* message;
    };
    // The last case contains no loop. Each of the first 19 nodes names the next one as both child
    // and sibling, so visits double at each step: 1 + 2 + 4 and so on over 20 levels gives 2^20 -
    // 1. Just 20 records exist, so counting records would not reveal the cost.
    const Case cases[] = {
        {"___HOSTILE_MODELS", 0, "a mesh names a vertex the model does not have"}, // index 30000 of 3
        {"___HOSTILE_MODELS", 1, "a mesh names a vertex the model does not have"}, // index -1
        {"___HOSTILE_MODELS", 2, "a mesh names a vertex the model does not have"}, // strip index 4 of 4
        {"___HOSTILE_MODELS", 3, "a model without its meshes"},
        {"___HOSTILE_MODELS", 4, "a mesh without its polygons"},
        {"___HOSTILE_OBJECTS", 0, "a node tree that loops"}, // its own child
        {"___HOSTILE_OBJECTS", 1, "a node tree that loops"}, // A's sibling B has A as child
        {"___HOSTILE_OBJECTS", 2, "too large to walk"},      // 2^20 visits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.exportName) + "[" + std::to_string(c.k) + "]");
        auto lib = open(std::nullopt);
        std::string error;
        EXPECT_EQ(lib->element(c.exportName, c.k, error), nullptr);
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
    // Meshes shared with a good, larger model are checked against each model.
    auto lib = open(std::nullopt);
    // The good model goes first so that its meshes are already converted. Its first mesh names
    // vertices up to 3, which is valid with four vertices. The model asked for next has a vertex
    // count of 2 and uses that same mesh, so reusing the converted mesh without checking it again
    // would let the bad indices through.
    ASSERT_NE(get<Model>(*lib, "___TEST_MODELS", 0), nullptr);
    std::string error;
    EXPECT_EQ(lib->element("___HOSTILE_MODELS", 5, error), nullptr);
    EXPECT_NE(error.find("a mesh names a vertex"), std::string::npos) << error;
}

// Two motions reading one key array with different list counts read records
// of different sizes: the second never gets the first's converted records.
TEST_F(DataLibraryTest, KeyRecordsAreConvertedPerListCount) {
    // Both motions point at the same records array. The first declares one list per node, so a
    // record is a list and a count. The second declares two and would split the same memory
    // differently.
    Motion* one = get<Motion>(*lib_, "___KEYS_MOTIONS", 0);
    ASSERT_NE(one, nullptr);
    ASSERT_NE(one->keys, nullptr);
    EXPECT_EQ(one->keys[1].count, 2u); // record 0: keys0, 2 keys
    EXPECT_EQ(one->keys[3].count, 3u); // record 1: keys1, 3 keys
    std::string error;
    // Either outcome is accepted: a separate conversion, or a refusal that mentions the motion.
    // What must not happen is that the second motion receives the key array already converted for
    // the first, whose slots are laid out for one list.
    auto* two = static_cast<Motion*>(lib_->element("___KEYS_MOTIONS", 1, error));
    if (two != nullptr) {
        EXPECT_NE(two->keys, one->keys);
    } else {
        EXPECT_NE(error.find("motion"), std::string::npos) << error;
    }
}

} // namespace
