// The render list: batching by mesh and material, culling, show/hide, material instances and
// the scene's sky, all observed through the null backend.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "platform/core/engine.h"
#include "platform/rendering/rendering.h"
#include "support/test_engine.h"

namespace {

// Loads small scenes from JSON, runs frames and reads back the list of passes, batches and
// instances that the renderer built for the last one. A change to a component or material shows in
// that list only after another frame, so the tests step the engine between changing and checking.
// Materials are followed from the shared one to a renderer's own instance and on to the colour
// carried by a drawn instance. The mesh builders and the OBJ loader are also called directly,
// without a scene.
rs::RenderSystem& renderer(rstest::TestEngine& t) {
    rs::RenderSystem* rs = rs::renderSystem(t.engine());
    EXPECT_NE(rs, nullptr);
    return *rs;
}

// Builds a scene with a camera and a grid of objects, 20 to a row and 2 units apart, boxes first
// and then spheres. Object 45 lands at x = 5 * 2 - 20 = -10 and y = 2 * 2 = 4, with red 0.5. The
// camera is the first entity, which is why each object can start with a comma.
std::string primitives(int boxes, int spheres) {
    std::string s = R"({"entities": [{"name": "Cam", "tag": "MainCamera", "position": [0, 20, -60],
                        "components": [{"type": "Camera", "farClipPlane": 500}]})";
    for (int i = 0; i < boxes + spheres; ++i) {
        s += R"(, {"name": "P)" + std::to_string(i) + R"(", "position": [)" +
             std::to_string(i % 20 * 2 - 20) + ", " + std::to_string(i / 20 * 2) +
             R"(, 0], "components": [{"type": "MeshRenderer", "mesh": ")" + (i < boxes ? "Box" : "Sphere") +
             R"(", "colors": {"_Color": [)" + std::to_string((i % 10) / 10.0) + R"(, 0.5, 0.5, 1]}}]})";
    }
    return s + "]}";
}

TEST(RenderList, PrimitivesBatchByMeshWhateverTheirColours) {
    rstest::TestEngine t;
    // 400 objects fill 20 rows, x from -20 to 18 and y from 0 to 38. The camera stands 60 units
    // back at height 20, so the whole grid is in view and culling does not disturb the counts. The
    // ten shades of red do not split a batch.
    t.loadScene(primitives(300, 100));
    t.frames(1);
    const rs::RenderList& list = renderer(t).lastList();
    ASSERT_EQ(list.passes.size(), 1u);
    EXPECT_EQ(list.passes[0].batches.size(), 2u);
    EXPECT_EQ(list.instanceCount(), 400);
    EXPECT_EQ(list.drawCalls(), 3);  // two instanced batches and the sky
    EXPECT_EQ(renderer(t).stats().drawCalls, 3);
}

TEST(RenderList, CullingMaskFrustumAndHiddenRenderersLeaveTheList) {
    rstest::TestEngine t;
    t.loadScene(R"({"entities": [
        {"name": "Cam", "position": [0, 0, -10], "components": [{"type": "Camera", "cullingMask": ["Default", "Enemy"]}]},
        {"name": "Seen", "components": [{"type": "MeshRenderer"}]},
        {"name": "Enemy", "layer": "Enemy", "components": [{"type": "MeshRenderer"}]},
        {"name": "Blood", "layer": "Blood", "components": [{"type": "MeshRenderer"}]},
        {"name": "Behind", "position": [0, 0, -20], "components": [{"type": "MeshRenderer"}]},
        {"name": "Hidden", "components": [{"type": "MeshRenderer", "enabled": false}]}]})");
    t.frames(1);
    const rs::CameraPass& pass = renderer(t).lastList().passes.at(0);
    EXPECT_EQ(renderer(t).lastList().instanceCount(), 2);
    // The disabled renderer is not counted as culled: it is left out before the mask and frustum
    // tests count anything.
    EXPECT_EQ(pass.culled, 2);  // the blood layer and the box behind the camera
    // One renderer leaves and another enters, so the count stays at 2, now made up of Enemy and
    // Hidden. The enabled flag takes effect on the next frame without reloading the scene.
    t->find("Seen")->getComponent<rs::MeshRenderer>()->setEnabled(false);
    t->find("Hidden")->getComponent<rs::MeshRenderer>()->setEnabled(true);
    t.frames(1);
    EXPECT_EQ(renderer(t).lastList().instanceCount(), 2);
}

TEST(RenderList, SplitScreenCamerasDrawInDepthOrder) {
    rstest::TestEngine t;
    t.loadScene(R"({"entities": [
        {"name": "Right", "components": [{"type": "Camera", "depth": 2, "rect": [0.5, 0, 0.5, 1]}]},
        {"name": "Left", "components": [{"type": "Camera", "depth": 1, "rect": [0, 0, 0.5, 1], "clearFlags": "SolidColor"}]},
        {"name": "Off", "components": [{"type": "Camera", "rect": [0, 0, 0, 0]}]},
        {"name": "Box", "position": [0, 0, 5], "components": [{"type": "MeshRenderer"}]}]})");
    t.frames(1);
    const rs::RenderList& list = renderer(t).lastList();
    // Right comes first in the scene but has the higher depth, so its pass comes second. The
    // camera with an empty rectangle gets no pass at all.
    ASSERT_EQ(list.passes.size(), 2u);
    EXPECT_EQ(list.passes[0].camera->entity().name(), "Left");
    EXPECT_EQ(list.passes[1].camera->entity().name(), "Right");
    EXPECT_EQ(list.drawCalls(), 3);  // a box in each view, one sky (the left clears to colour)
}

TEST(Material, InstancesAreOwnedByOneRendererAndPropertiesFollowTheShader) {
    rstest::TestEngine t;
    t.loadScene(R"({"entities": [
        {"name": "A", "components": [{"type": "MeshRenderer"}]},
        {"name": "B", "components": [{"type": "MeshRenderer", "floats": {"_Angle": 30}}]}]})");
    auto* a = t->find("A")->getComponent<rs::MeshRenderer>();
    auto* b = t->find("B")->getComponent<rs::MeshRenderer>();
    // A renderer starts on a shared material. Property values in the scene JSON, such as B's
    // _Angle, already give it an instance of its own at load.
    EXPECT_FALSE(a->hasInstance());
    EXPECT_TRUE(b->hasInstance());
    // Asking for material() is what gives A its own instance, so these writes reach neither B nor
    // the default material. Code that only wants to read uses drawnMaterial(), as the checks on B
    // do.
    a->material().setFloat("_DamageFX", 1);
    a->material().setColor("_Color", {1, 0, 0, 1});
    EXPECT_EQ(b->drawnMaterial().getFloat("_DamageFX"), 0);
    EXPECT_EQ(renderer(t).defaultMaterial().color(), (rs::Color{1, 1, 1, 1}));

    struct Case {
        const char* property;
        bool onA, onB;
    };
    // _FrozenMix was never set on A and is still reported, so it comes with the shader. _Angle is
    // reported on B alone, because B's JSON set it. The first loop reads the onA column and the
    // second the onB column.
    for (const Case& c :
         {Case{"_Color", true, true}, Case{"_DamageFX", true, true}, Case{"_FrozenMix", true, true},
          Case{"_Angle", false, true}, Case{"_MaskedColorA", false, false}})
        EXPECT_EQ(a->drawnMaterial().hasProperty(c.property), c.onA) << c.property;
    for (const Case& c : {Case{"_Angle", false, true}, Case{"_BaseColor", false, false}})
        EXPECT_EQ(b->drawnMaterial().hasProperty(c.property), c.onB) << c.property;

    t.frames(1);
    std::vector<rs::InstanceData> inst;
    for (const rs::CameraPass& p : renderer(t).lastList().passes)
        for (const rs::MeshBatch& m : p.batches) inst = m.instances;
    EXPECT_TRUE(inst.empty());  // no camera, nothing drawn
}

TEST(Material, SharedMaterialsAreNotChangedByInstances) {
    rstest::TestEngine t;
    rs::Material shared;
    shared.setColor("_Color", {0.5f, 0.5f, 0.6f, 1});
    // The material lives on the stack and is registered by address, so it has to be retired before
    // the function ends and the object goes away.
    t->objects().add(&shared);
    t.loadScene(R"({"entities": [
        {"name": "Cam", "position": [0, 0, -5], "components": [{"type": "Camera"}]},
        {"name": "A", "components": [{"type": "MeshRenderer"}]},
        {"name": "B", "components": [{"type": "MeshRenderer"}]}]})");
    auto* a = t->find("A")->getComponent<rs::MeshRenderer>();
    // The shared material must be assigned before material() is called, because the instance is
    // made from the material in use at that moment and remembers it as its origin.
    a->setSharedMaterial(&shared);
    t->find("B")->getComponent<rs::MeshRenderer>()->setSharedMaterial(&shared);
    a->material().setColor("_Color", {0, 1, 0, 1});
    a->material().setFloat("_BurningMix", 0.5f);
    EXPECT_EQ(shared.color(), (rs::Color{0.5f, 0.5f, 0.6f, 1}));
    EXPECT_EQ(shared.getFloat("_BurningMix"), 0);
    EXPECT_EQ(a->material().origin(), &shared);
    t.frames(1);
    const auto& batches = renderer(t).lastList().passes.at(0).batches;
    ASSERT_EQ(batches.size(), 1u);  // both share a batch: the colour travels per instance
    ASSERT_EQ(batches[0].instances.size(), 2u);
    std::vector<rs::Color> colours{batches[0].instances[0].color, batches[0].instances[1].color};
    // The colours are searched for instead of compared by index, so the test does not depend on
    // the order of instances within a batch.
    EXPECT_NE(std::find(colours.begin(), colours.end(), rs::Color{0, 1, 0, 1}), colours.end());
    EXPECT_NE(std::find(colours.begin(), colours.end(), rs::Color{0.5f, 0.5f, 0.6f, 1}), colours.end());
    t->objects().retire(&shared);
}

TEST(Sky, EnvironmentChoosesTheSkybox) {
    struct Case {
        const char* environment;
        bool sky;
        float rotation;
        bool error;
    };
    // A missing key gives the default sky, while an explicit null turns the sky off without an
    // error. An unknown name, a value of the wrong type and an unknown shader also leave no sky,
    // but each logs an error that names the key.
    for (const Case& c :
         {Case{"{}", true, 0, false}, Case{R"({"skybox": null})", false, 0, false},
          Case{R"({"skybox": {"shader": "Skybox", "floats": {"_Rotation": 45}}})", true, 45, false},
          Case{R"({"skybox": "no_such_sky"})", false, 0, true}, Case{R"({"skybox": 3})", false, 0, true},
          Case{R"({"skybox": {"shader": "Nope"}})", false, 0, true}}) {
        // A new engine for each case keeps the log and the sky of one case out of the next.
        rstest::TestEngine t;
        t.loadScene(std::string(R"({"environment": )") + c.environment + R"(, "entities": [
            {"name": "Cam", "components": [{"type": "Camera"}]}]})");
        t.frames(1);
        const rs::RenderList& list = renderer(t).lastList();
        EXPECT_EQ(list.hasSky, c.sky) << c.environment;
        EXPECT_FLOAT_EQ(list.sky.rotation, c.rotation) << c.environment;
        EXPECT_EQ(t->log().contains("environment.skybox"), c.error) << c.environment;
    }
}

TEST(Sky, RotationSetOnTheSkyMaterialShowsNextFrame) {
    rstest::TestEngine t;
    t.loadScene(R"({"entities": [{"name": "Cam", "components": [{"type": "Camera"}]}]})");
    rs::Material* sky = renderer(t).skybox();
    ASSERT_NE(sky, nullptr);
    EXPECT_TRUE(sky->hasProperty("_Rotation"));
    // The renderer hands out the material it draws the sky with, so a write to it is enough and
    // nothing has to be assigned back.
    sky->setFloat("_Rotation", 90);
    t.frames(1);
    EXPECT_FLOAT_EQ(renderer(t).lastList().sky.rotation, 90);
}

TEST(Meshes, PrimitivesHaveTheirUsualSizes) {
    struct Case {
        const char* name;
        float radius;
    };
    // The bounding radius reaches from the centre to the farthest vertex. A unit box gives sqrt(3
    // * 0.25) = 0.866, a cylinder of radius 0.5 and height 2 gives sqrt(0.25 + 1) = 1.118, and a
    // 10 by 10 plane gives sqrt(50) = 7.071.
    for (const Case& c : {Case{"Box", 0.866f}, Case{"Sphere", 0.5f}, Case{"Capsule", 1.0f},
                          Case{"Cylinder", 1.118f}, Case{"Plane", 7.071f}, Case{"Quad", 0.707f}}) {
        rs::MeshData m;
        ASSERT_TRUE(rs::buildPrimitiveMesh(c.name, m)) << c.name;
        EXPECT_NEAR(m.boundsRadius, c.radius, 0.01f) << c.name;
        EXPECT_EQ(m.indices.size() % 3, 0u);
        EXPECT_EQ(m.normals.size(), m.positions.size());
    }
}

TEST(Meshes, MissingMeshFileLogsOneLineAndDrawsABox) {
    rstest::TestEngine t;
    t.loadScene(R"({"entities": [
        {"name": "Cam", "position": [0, 0, -5], "components": [{"type": "Camera"}]},
        {"name": "A", "components": [{"type": "MeshRenderer", "mesh": "no_such_mesh"}]}]})");
    // Three frames are drawn so that an error repeated per frame would show up as a count of 3.
    t.frames(3);
    EXPECT_EQ(t->log().count(rs::LogLevel::Error), 1u);
    EXPECT_EQ(renderer(t).lastList().instanceCount(), 1);
}

TEST(Meshes, ObjFilesLoadWithFaceCorners) {
    std::string dir = rstest::tempDir("obj");
    std::string path = dir + "/tri.obj";
    FILE* f = std::fopen(path.c_str(), "w");
    std::fputs("# a quad\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0 0\nvn 0 0 -1\nf 1/1/1 2/1/1 3/1/1 4/1/1\n",
               f);
    // Closing the file flushes it; the loader opens the same path by name and could otherwise find
    // it empty.
    std::fclose(f);
    rs::MeshData m;
    std::string error;
    ASSERT_TRUE(rs::loadObjMesh(path, m, &error)) << error;
    // The face has four corners and is split into two triangles, hence 2 * 3 = 6 indices.
    EXPECT_EQ(m.indices.size(), 6u);
    FILE* g = std::fopen(path.c_str(), "w");
    std::fputs("v 0 0 0\nf 1 2 3\n", g);
    std::fclose(g);
    EXPECT_FALSE(rs::loadObjMesh(path, m, &error));
    EXPECT_NE(error.find("tri.obj:2"), std::string::npos) << error;
}

TEST(WorldGeometry, LinesTrailsSpritesAndLabelsBecomeOneGroupPerTexture) {
    rstest::TestEngine t;
    t.loadScene(R"({"entities": [
        {"name": "Cam", "position": [0, 0, -10], "components": [{"type": "Camera"}]},
        {"name": "Line", "components": [{"type": "LineRenderer", "positions": [[0, 0, 0], [1, 0, 0], [1, 1, 0]]}]},
        {"name": "Line2", "components": [{"type": "LineRenderer", "positions": [[0, 0, 0], [0, 2, 0]]}]},
        {"name": "Sprite", "components": [{"type": "SpriteRenderer", "sprite": "ui/bolt"}]},
        {"name": "Label", "components": [{"type": "TextMesh", "text": "hello"}]}]})");
    t.frames(1);
    const rs::CameraPass& p = renderer(t).lastList().passes.at(0);
    ASSERT_EQ(p.triangles.size(), 2u);               // plain lines together, the sprite's texture apart
    // The first line has three points and so two segments, the second has one. Together that is 3
    // * 2 * 3 = 18 vertices, with no vertex shared between triangles.
    EXPECT_EQ(p.triangles[0].vertices.size(), 18u);  // 3 segments, 2 triangles each
    EXPECT_EQ(p.triangles[1].texture, "ui/bolt");
    ASSERT_EQ(p.texts.size(), 1u);
    EXPECT_EQ(p.texts[0].text, "hello");
}

}  // namespace
