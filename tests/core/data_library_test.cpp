// Model-data libraries built by the cross-compiler, converted into native
// records: field by field, shared records once, the same at any base, and
// damaged records refused with the library, export and element named.
#include <gtest/gtest.h>

#include <sstream>

#include "core/bind/data_library.h"
#include "support/data_library_source.h"
#include "support/pe_test_library.h"
#include "support/test_temp_folder.h"

namespace {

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
EXPORT Node* ___LANDTABLETEST[] = {&root};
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
)";

class DataLibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        dll_ = test_support::buildTestDll(folder_.path(), "test.dll", kSource);
        ASSERT_FALSE(dll_.empty());
        lib_ = open(std::nullopt);
        ASSERT_NE(lib_, nullptr);
    }
    std::unique_ptr<DataLibrary> open(std::optional<uint32_t> base) {
        std::string error;
        auto image = host::os::PeImage::load(dll_.string(), base, error);
        EXPECT_TRUE(image) << error;
        return image ? std::make_unique<DataLibrary>(std::move(*image), "test.dll") : nullptr;
    }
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

void expectVec(const Vec3& v, float x, float y, float z) {
    EXPECT_EQ(v.x, x);
    EXPECT_EQ(v.y, y);
    EXPECT_EQ(v.z, z);
}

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
    EXPECT_EQ(get<Model>(*lib_, "___TEST_MODELS", 0), model);
    EXPECT_EQ(get<ObjectNode>(*lib_, "___TEST_OBJECTS", 1), child);
    EXPECT_EQ(model->vertexCount, 4u);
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

    const ModelMesh& tri = model->meshes[0];
    EXPECT_EQ(meshPolygonType(&tri), kMeshTriangles);
    EXPECT_EQ(meshMaterialIndex(&tri), 1u);
    EXPECT_EQ(tri.polygonCount, 2);
    const int16_t triangles[6] = {0, 1, 2, 1, 3, 2};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(tri.polygons[i], triangles[i]);
    EXPECT_EQ(tri.colors[2], 0xFF708090u);
    EXPECT_EQ(tri.uvs[7], 255);
    EXPECT_EQ(tri.reserved0, nullptr);
    EXPECT_EQ(tri.buffers, nullptr);
    const ModelMesh& strip = model->meshes[1];
    EXPECT_EQ(meshPolygonType(&strip), kMeshStrips);
    EXPECT_EQ(strip.polygons[5], 0x4002);
    EXPECT_EQ(strip.polygons[6], 1);
    EXPECT_EQ(strip.colors, nullptr);
    EXPECT_EQ(strip.uvs[11], 40); // six strip vertices: twelve coordinates

    // The records are the program's own, writable data.
    model->materials[0].diffuse = 0xFF000000;
    child->model = nullptr;
    EXPECT_EQ(static_cast<Model*>(root->model)->materials[0].diffuse, 0xFF000000u);
}

TEST_F(DataLibraryTest, EveryBasicKindConverts) {
    Action* action = get<Action>(*lib_, "___TEST_ACTIONS", 0);
    ASSERT_NE(action, nullptr);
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
    EXPECT_EQ(motion->keys[3].count, 3u);
    const auto* k0 = static_cast<const MotionKeyVector*>(motion->keys[0].list);
    const auto* k1 = static_cast<const MotionKeyVector*>(motion->keys[2].list);
    EXPECT_EQ(k0[1].frame, 10u);
    EXPECT_EQ(k0[1].z, 6.0f);
    EXPECT_EQ(k1[2].frame, 20u);
    EXPECT_EQ(k1[2].x, 2.0f);

    CameraAction* cam = get<CameraAction>(*lib_, "___TEST_CACTIONS", 0);
    ASSERT_NE(cam, nullptr);
    EXPECT_EQ(cam->motion, motion);
    expectVec(cam->camera->position, 1, 2, 3);
    EXPECT_EQ(cam->camera->farZ, -1000.0f);

    TexList* texlist = get<TexList>(*lib_, "___TEST_TEXLISTS", 0);
    ASSERT_NE(texlist, nullptr);
    ASSERT_EQ(texlist->count, 2u);
    EXPECT_STREQ(static_cast<const char*>(texlist->entries[1].name), "GRASS01");
    EXPECT_EQ(texlist->entries[1].texture, nullptr);

    Vec3* points = get<Vec3>(*lib_, "___TEST_POINTS", 0);
    ASSERT_NE(points, nullptr);
    expectVec(points[2], 7, 8, 9);
    auto* materials = get<ModelMaterial>(*lib_, "___TEST_MATERIALS", 0);
    ASSERT_NE(materials, nullptr);
    EXPECT_EQ(materials[1].exponent, 2.5f);

    // A cycle is converted, not walked forever; a small value in a pointer
    // field is absent.
    ObjectNode* loop = get<ObjectNode>(*lib_, "___TEST_OBJECTS", 2);
    ASSERT_NE(loop, nullptr);
    EXPECT_EQ(loop->sibling, loop);
    EXPECT_EQ(loop->model, nullptr);
}

// Every record reachable from a node, printed with its fields; pointers as
// the order in which they were first met, so two conversions compare.
void dump(const ObjectNode* n, std::ostringstream& out, std::vector<const void*>& seen) {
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
    if (const auto* m = static_cast<const Model*>(n->model)) {
        out << m->vertexCount << ' ' << m->points[1].x << ' ' << m->meshes[1].polygons[0] << ' '
            << m->materials[1].diffuse << '\n';
    }
    if (n->child && n->child != n) dump(n->child, out, seen);
}

TEST_F(DataLibraryTest, ImageAtAnotherBaseGivesTheSameRecords) {
    auto moved = open(lib_->image().preferredBase() + 0x20000000);
    ASSERT_NE(moved, nullptr);
    std::ostringstream a, b;
    std::vector<const void*> seenA, seenB;
    dump(get<ObjectNode>(*lib_, "___TEST_OBJECTS", 0), a, seenA);
    dump(get<ObjectNode>(*moved, "___TEST_OBJECTS", 0), b, seenB);
    EXPECT_FALSE(a.str().empty());
    EXPECT_EQ(a.str(), b.str());
    EXPECT_EQ(lib_->recordCount(), moved->recordCount());
}

TEST_F(DataLibraryTest, DamagedOrUnconvertedElementsAreRefused) {
    struct Case {
        const char* exportName;
        uint32_t k;
        const char* message;
    };
    const Case cases[] = {
        // The array has no length: what follows it is read up to the next export.
        {"___TEST_OBJECTS", 3, "___TEST_OBJECTS[3]: "},
        {"___TEST_OBJECTS", 0xFFFFFFFF, "past the end of the export"},
        {"___NO_OBJECTS", 0, "no export ___NO_OBJECTS"},
        {"SetClip_TEST", 0, "not a model-data export"},
        {"___LANDTABLETEST", 0, "land tables are not converted yet"},
        {"___BAD_OBJECTS", 2, "null"},
        {"___BAD_OBJECTS", 0, "a pointer leaves the image (at 0x7FFF0000)"},
    };
    for (const Case& c : cases) {
        auto lib = open(std::nullopt);
        std::string error;
        EXPECT_EQ(lib->element(c.exportName, c.k, error), nullptr) << c.exportName;
        EXPECT_EQ(error.rfind("test.dll: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
    const Case damaged[] = {
        {"___BAD_OBJECTS", 1, "not in the basic format (chunk models are not converted yet)"},
        {"___BAD_TEXLISTS", 0, "a pointer leaves the image"},
        {"___BAD_ACTIONS", 0, "a pointer leaves the image"},
    };
    for (const Case& c : damaged) {
        auto lib = open(std::nullopt);
        std::string error;
        EXPECT_EQ(lib->element(c.exportName, c.k, error), nullptr) << c.exportName;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_NE(error.find(std::string(c.exportName) + "[" + std::to_string(c.k) + "]"), std::string::npos) << error;
        // A library found damaged refuses everything after.
        EXPECT_EQ(lib->element("___TEST_MODELS", 0, error), nullptr);
    }
}

} // namespace
