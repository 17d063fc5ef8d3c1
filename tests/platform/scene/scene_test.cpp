// Scene data: loading, templates with remapped references, overrides, errors that name the file
// and the path inside it, atomic loads, persistence and the load-request rule.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/core/engine.h"
#include "support/test_engine.h"

namespace {

// The gap at 1 lets a test tell the stored number 2 from a position in the list.
enum class Mode { Calm = 0, Angry = 2 };

// A component with a field of each kind the tests load. The plain defaults differ from the values
// in FieldsOfEveryKindLoad, so a field the loader skipped is noticed.
class Designer : public rs::Component {
public:
    int count = 1;
    float speed = 2.5f;
    bool flag = false;
    std::string label = "none";
    rs::Vec3 offset{0};
    rs::Color tint;
    Mode mode = Mode::Calm;
    rs::LayerMask mask;
    rs::Ref<rs::Entity> target;
    rs::Ref<Designer> peer;
    std::vector<rs::Ref<rs::Entity>> templates;
    std::vector<int> numbers;
    int capacity = 1;  // divided by: at least 1
    float share = 0.5f;
    std::vector<float> weights;
    // Not registered below, so scene data cannot set it; only awake() changes it.
    int awakeCount = 0;
    void awake() override { ++awakeCount; }
};
// The quoted names are what JSON uses: "TestDesigner" as the type and one key for each field. A
// key that is not registered here is a load error, so a new field needs a line here before a scene
// can set it.
RS_COMPONENT(Designer, "TestDesigner") {
    t.field("count", &Designer::count);
    t.field("speed", &Designer::speed);
    t.field("flag", &Designer::flag);
    t.field("label", &Designer::label);
    t.field("offset", &Designer::offset);
    t.field("tint", &Designer::tint);
    t.field("mode", &Designer::mode);
    t.field("mask", &Designer::mask);
    t.field("target", &Designer::target);
    t.field("peer", &Designer::peer);
    t.field("templates", &Designer::templates);
    t.field("numbers", &Designer::numbers);
    t.field("capacity", &Designer::capacity, rs::atLeast(1));
    // Both ends belong to the range: 1 loads, 1.5 is refused.
    t.field("share", &Designer::share, rs::between(0, 1));
    // On a list the range applies to each element, so [1, -0.5] is reported at weights[1].
    t.field("weights", &Designer::weights, rs::atLeast(0));
}

// A data asset that refers to a template and to another asset, so that loading one file has to
// resolve others.
class Waves : public rs::DataAsset {
public:
    int waves = 1;
    rs::Ref<rs::Entity> enemy;
    rs::Ref<Waves> next;
};
RS_ASSET(Waves, "TestWaves") {
    t.field("waves", &Waves::waves);
    t.field("enemy", &Waves::enemy);
    t.field("next", &Waves::next);
}

void write(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << text;
}

// Writes a content folder that mixes valid files with deliberately bad ones (broken, badgun,
// loop). The bad ones do no harm until a test asks for them by name.
std::string makeContent() {
    std::string content = rstest::tempDir("content");
    {
        // The order sets the build indices: One is 0 and Two is 1.
        write(content + "/scenes/build.json", R"({"scenes": ["One", "Two"]})");
        write(content + "/input.json", R"({"axes": []})");
        // The key is the layer's number, so "Level" becomes bit 8 in a mask.
        write(content + "/layers.json", R"({"layers": {"8": "Level", "9": "PlayerCharacter"}})");
        write(content + "/scenes/One.json", R"({"entities": [{"name": "A"}]})");
        write(content + "/scenes/Two.json", R"({"entities": [{"name": "B"}, {"name": "C"}]})");
        // A soldier whose gun points back at its owner and at a sibling inside the template.
        write(content + "/templates/soldier.json", R"({
            "name": "Soldier", "tag": "Enemy",
            "components": [{"type": "TestDesigner", "target": "Hand/Gun", "peer": "Hand/Gun"}],
            "children": [{"name": "Hand", "position": [0.5, 1, 0], "children": [
                {"name": "Gun", "components": [{"type": "TestDesigner", "target": ".", "label": "gun"}]}]}]
        })");
        // Nests the soldier twice, changing only the right one. An override key with # addresses a
        // component's fields; a bare path addresses the entity's own keys.
        write(content + "/templates/squad.json", R"({
            "name": "Squad",
            "children": [
                {"template": "soldier", "name": "Left", "position": [-1, 0, 0]},
                {"template": "soldier", "name": "Right", "position": [1, 0, 0],
                 "overrides": {"Hand/Gun#TestDesigner": {"count": 9}, "Hand": {"active": false}}}]
        })");
        // The prefixes tell the loader what to look up: a template prototype for enemy, another
        // asset for next.
        write(content + "/assets/first.json",
              R"({"type": "TestWaves", "waves": 3, "enemy": "template:soldier", "next": "asset:second"})");
        write(content + "/assets/second.json", R"({"type": "TestWaves", "waves": 5})");
        // A path without a prefix means an entity in the scene, which an asset may not refer to.
        write(content + "/assets/broken.json", R"({"type": "TestWaves", "enemy": "Level/Door"})");
        write(content + "/templates/badgun.json",
              R"({"name": "BadGun", "components": [{"type": "TestDesigner", "count": "many"}]})");
        // Names itself as its own child, so it could never finish expanding.
        write(content + "/templates/loop.json", R"({"name": "Loop", "children": [{"template": "loop"}]})");
    }
    return content;
}

// Members are built in the order they are declared: the files must be on disk before the engine
// opens the folder, and the reference needs a finished engine. Each test gets its own folder and
// engine.
class SceneTest : public ::testing::Test {
protected:
    std::string content = makeContent();
    rstest::TestEngine te{{.installModules = false, .contentDir = content}};
    rs::Engine& e = te.engine();

    // Loads a scene that must fail and returns its error. The name "Bad" reappears as the <Bad>
    // prefix that the callers check.
    std::string loadError(const std::string& json) {
        std::string error;
        EXPECT_FALSE(e.scenes().loadFromText("Bad", json, &error));
        return error;
    }
};

TEST_F(SceneTest, FieldsOfEveryKindLoad) {
    te.loadScene(R"({"entities": [
        {"name": "Level", "layer": "Level", "children": [{"name": "Door", "tag": "Usable"}]},
        {"name": "Brain", "position": [1, 2, 3], "rotation": [0, 90, 0], "components": [
            {"type": "TestDesigner", "count": 4, "speed": 1, "flag": true, "label": "x", "offset": [1, 2, 3],
             "tint": "#ff000080", "mode": 2, "mask": ["Level", 0], "target": "Level/Door",
             "peer": "Brain#TestDesigner", "templates": ["template:soldier", null], "numbers": [1, 2],
             "capacity": 3, "share": 1, "weights": [0, 2.5]}]}]})");
    rs::Entity* brain = e.find("Brain");
    ASSERT_NE(brain, nullptr);
    auto* d = brain->getComponent<Designer>();
    EXPECT_EQ(d->count, 4);
    EXPECT_EQ(d->speed, 1.0f);
    EXPECT_TRUE(d->flag);
    EXPECT_EQ(d->offset, rs::Vec3(1, 2, 3));
    // The last two hex digits are alpha: 80 is 128 of 255.
    EXPECT_NEAR(d->tint.a, 128 / 255.0f, 1e-6);
    EXPECT_EQ(d->mode, Mode::Angry);
    // A mask accepts layer names and numbers side by side: "Level" sets bit 8 and 0 sets bit 0,
    // giving 257.
    EXPECT_EQ(d->mask.bits, (1u << 8) | 1u);
    EXPECT_EQ(d->target.get(), e.find("Level/Door"));
    // The component names itself, so the reference can only be resolved once the component exists.
    EXPECT_EQ(d->peer.get(), d);
    ASSERT_EQ(d->templates.size(), 2u);
    // A template reference leads to the shared prototype, not to a copy placed in the scene.
    EXPECT_TRUE(d->templates[0]->isPrototype());
    // The null in the list keeps its place as an empty reference instead of being dropped.
    EXPECT_FALSE(d->templates[1]);
    EXPECT_EQ(e.find("Level")->layer(), 8);
    EXPECT_NEAR(brain->transform().eulerAngles().y, 90.0f, 1e-3);
    EXPECT_EQ(d->awakeCount, 1);
    // The ends of a range are inside it; the range is part of the field's descriptor.
    EXPECT_EQ(d->capacity, 3);
    EXPECT_EQ(d->share, 1.0f);
    EXPECT_EQ(d->weights, (std::vector<float>{0, 2.5f}));
    EXPECT_EQ(rs::typeOf<Designer>().field("capacity")->range.min, 1);
    // A field registered without a range reports itself as unlimited.
    EXPECT_FALSE(rs::typeOf<Designer>().field("count")->range.limited());
}

TEST_F(SceneTest, TemplateCopiesRemapInnerReferencesAndNameTheCopy) {
    rs::Entity& proto = e.scenes().templatePrototype("soldier");
    rs::Entity& a = e.instantiate(proto, rs::Vec3(5, 0, 0), rs::math::kIdentity);
    rs::Entity& b = e.instantiate(proto);
    EXPECT_EQ(a.name(), "Soldier (Clone)") << "copy-naming rule: stored keys depend on it";
    // The suffix is added again even when the name already ends in it.
    EXPECT_EQ(rs::Engine::cloneName("Soldier (Clone)"), "Soldier (Clone) (Clone)");
    rs::Entity* gunA = &a.transform().find("Hand/Gun")->entity();
    auto* rootA = a.getComponent<Designer>();
    EXPECT_EQ(rootA->target.get(), gunA);
    EXPECT_EQ(rootA->peer.get(), gunA->getComponent<Designer>());
    // The gun's target is written as "." but means the soldier, not the gun: paths inside a
    // template start at the template's root, whichever entity holds the component.
    EXPECT_EQ(gunA->getComponent<Designer>()->target.get(), &a);
    // The second copy must have its own gun. Sharing the first one's would mean the reference was
    // copied without being remapped.
    EXPECT_NE(b.getComponent<Designer>()->target.get(), gunA);
    // Hand sits at (0.5, 1, 0) below a root placed at x = 5, and Gun adds no offset.
    EXPECT_EQ(gunA->transform().position(), rs::Vec3(5.5f, 1, 0));
    EXPECT_EQ(a.tag(), "Enemy");
    // Two copies, not three: the prototype carries the same tag but is not part of the scene.
    EXPECT_EQ(e.findAllWithTag("Enemy").size(), 2u);
    EXPECT_TRUE(proto.getComponent<Designer>()->target->isPrototype()) << "the prototype is untouched";
    // A copy of a live copy is remapped the same way.
    rs::Entity& c = e.instantiate(a);
    // The copied reference pointed at the gun of a, so remapping must work from live objects and
    // not only from template paths.
    EXPECT_EQ(c.getComponent<Designer>()->target.get(), &c.transform().find("Hand/Gun")->entity());
}

TEST_F(SceneTest, NestedTemplatesAndOverrides) {
    te.loadScene(R"({"entities": [{"template": "squad"}]})");
    rs::Entity* right = e.find("Squad/Right");
    ASSERT_NE(right, nullptr);
    auto* gun = right->transform().find("Hand/Gun")->entity().getComponent<Designer>();
    // Reaches through two levels: squad overrides a gun that is defined inside soldier.
    EXPECT_EQ(gun->count, 9);
    EXPECT_EQ(gun->label, "gun") << "fields not overridden keep the template's values";
    EXPECT_FALSE(right->transform().find("Hand")->entity().activeSelf());
    // The left soldier comes from the same template, so a count of 1 shows that the override did
    // not leak into the shared prototype.
    EXPECT_EQ(e.find("Squad/Left")->transform().find("Hand/Gun")->entity().getComponent<Designer>()->count,
              1);
    EXPECT_EQ(e.find("Squad/Left")->getComponent<Designer>()->target->name(), "Gun");
    // An instance can mount children and components deep inside its template.
    te.loadScene(R"({"entities": [{"template": "soldier", "overrides": {"Hand": {"children": [
        {"template": "soldier", "name": "Backpack", "overrides": {".#TestDesigner": {"label": "pack"}}}],
        "components": [{"type": "TestDesigner", "count": 5, "target": "Soldier/Hand/Backpack"}]}}}]})");
    rs::Entity* hand = e.find("Soldier/Hand");
    ASSERT_NE(hand, nullptr);
    // Hand has no component of its own in the template, so the one found here came from the
    // override.
    EXPECT_EQ(hand->getComponents<Designer>().back()->count, 5);
    // The same override adds both the child and the component that refers to it. The path starts
    // at the scene's root, unlike the paths in template files.
    EXPECT_EQ(hand->getComponents<Designer>().back()->target.get(), e.find("Soldier/Hand/Backpack"));
    // The inner override uses "." for the root of the backpack's own template.
    EXPECT_EQ(e.find("Soldier/Hand/Backpack")->getComponent<Designer>()->label, "pack");
}

TEST_F(SceneTest, LoadErrorsNameThePlaceAndChangeNothing) {
    te.loadScene(R"({"entities": [{"name": "Keep"}]})", "Good");
    // Cases below use squad and the soldier nested in it; loading them only then could raise the
    // count and look like a leak.
    e.scenes().templatePrototype("squad");  // cached templates are not part of the count below
    const size_t objectsBefore = e.objects().liveCount();
    // The message is a std::string because one row builds it from the temporary content folder's
    // path.
    struct Case {
        const char* scene;
        std::string message;
    };
    // Each message is a fragment looked for anywhere in the error, so rows may leave out the start
    // or the end of the line.
    const Case cases[] = {
        {R"({"entities": [{"name": "X", "components": [{"type": "NoSuchThing"}]}]})",
         "entities[0].components[0]: unknown component type \"NoSuchThing\""},
        {R"({"entities": [{"name": "X", "components": [{"type": "TestDesigner", "sped": 1}]}]})",
         "entities[0].components[0] (TestDesigner): TestDesigner has no field \"sped\""},
        {R"({"entities": [{"name": "X", "components": [{"type": "TestDesigner", "count": "three"}]}]})",
         "entities[0].components[0] (TestDesigner).count: expected an integer"},
        {R"({"entities": [{"name": "X", "components": [{"type": "TestDesigner", "count": 2.5}]}]})",
         "(TestDesigner).count: expected an integer"},
        {R"({"entities": [{"name": "X", "components": [{"type": "TestDesigner", "target": "Nowhere"}]}]})",
         ".target: no entity at \"Nowhere\""},
        {R"({"entities": [{"name": "X", "components": [{"type": "TestDesigner", "numbers": [1, "b"]}]}]})",
         ".numbers[1]: expected an integer"},
        {R"({"entities": [{"name": "X", "childs": []}]})", "entities[0]: unknown key \"childs\""},
        {R"({"entities": [{"name": "X", "children": [{"template": "../scenes/One"}]}]})",
         "entities[0].children[0].template: template name \"../scenes/One\" is not a plain content name"},
        {R"({"entities": [{"template": "loop"}]})", "template contains itself"},
        {R"({"entities": [{"template": "squad", "overrides": {"Nope#TestDesigner": {}}}]})",
         "the template has no entity \"Nope\""},
        {R"({"entities": [{"name": "X", "layer": "Lava"}]})", "entities[0].layer: unknown layer"},
        {R"({"entities": [{"name": "X", "position": [1, 2]}]})", "entities[0].position: expected [x, y, z]"},
        {R"({"entities": [{"name": "X"}, {"name": "Y", "components": [{"type": "TestDesigner", "speed": "fast"}]}]})",
         "entities[1].components[0] (TestDesigner).speed: expected a number, got string \"fast\""},
        {R"({"entities": [{"name": "X", "rotation": {"quat": [0, 0, "w", 1]}}]})",
         "entities[0].rotation.quat[2]: expected a number"},
        {R"({"entities": [{"name": "X", "components": [{"type": "TestDesigner", "count": 1e10}]}]})",
         "(TestDesigner).count: expected an integer from -2147483648 to 2147483647, got number "
         "10000000000.0"},
        {R"({"entities": [{"name": "X", "components": [{"type": "TestDesigner", "speed": 1e39}]}]})",
         "(TestDesigner).speed: expected a number from -3.4e38 to 3.4e38"},
        {R"({"entities": [{"template": "soldier", "overrides": {"Hand/Gun#TestDesigner": {"count": "x"}}}]})",
         "entities[0].overrides[\"Hand/Gun#TestDesigner\"].count: expected an integer"},
        {R"({"entities": [{"name": "X"}]} 1e400)", "<Bad>: column"},
        // Fields with a range refuse what lies outside it instead of clamping.
        {R"({"entities": [{"name": "X", "components": [{"type": "TestDesigner", "capacity": 0}]}]})",
         "(TestDesigner).capacity: expected a value of at least 1, got number 0"},
        {R"({"entities": [{"name": "X", "components": [{"type": "TestDesigner", "capacity": -2147483648}]}]})",
         "(TestDesigner).capacity: expected a value of at least 1, got number -2147483648"},
        {R"({"entities": [{"name": "X", "components": [{"type": "TestDesigner", "share": 1.5}]}]})",
         "(TestDesigner).share: expected a value from 0 to 1, got number 1.5"},
        {R"({"entities": [{"name": "X", "components": [{"type": "TestDesigner", "weights": [1, -0.5]}]}]})",
         "(TestDesigner).weights[1]: expected a value of at least 0, got number -0.5"},
        {R"({"entities": [{"template": "soldier", "overrides": {".#TestDesigner": {"capacity": 0}}}]})",
         "entities[0].overrides[\".#TestDesigner\"].capacity: expected a value of at least 1"},
        // A template's errors start at its root: the file names it.
        {R"({"entities": [{"template": "badgun"}]})",
         "entities[0].template: " + content +
             "/templates/badgun.json: components[0] (TestDesigner).count: expected"},
        {R"({"entities": [{"name": "X", "position": [1e400, 0, 0]}]})", "number out of range: 1e400"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        std::string error = loadError(c.scene);
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        // Searching backwards from position 0 can match only at the very start, which makes this a
        // prefix test.
        EXPECT_EQ(error.rfind("<Bad>: ", 0), 0u) << "errors start with the file: " << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << "one line: " << error;
        EXPECT_EQ(e.scenes().activeName(), "Good");
        EXPECT_NE(e.find("Keep"), nullptr);
        // Only Keep remains. Several cases fail after an entity has already been described, so
        // this would catch a scene left half built.
        EXPECT_EQ(e.entityCount(), 1u) << "nothing of the failed load stays";
    }
    // Compared once after all the cases, so an object left behind by even one of them shows up
    // here.
    EXPECT_EQ(e.objects().liveCount(), objectsBefore) << "failed loads release every object they made";
}

TEST_F(SceneTest, FilesByNameAndIndexLastRequestWinsAndPersistentEntitiesSurvive) {
    std::string error;
    ASSERT_TRUE(e.scenes().loadNow("One", &error)) << error;
    EXPECT_EQ(e.scenes().activeIndex(), 0);
    // The reference is used again after the scene switch, which holds only because the entity is
    // marked to survive it.
    rs::Entity& keeper = e.createEntity("Keeper");
    e.dontDestroyOnLoad(keeper);
    // A scene can be requested by build index or by name; 1 is Two.
    e.scenes().load(1);
    e.scenes().load("One");
    e.scenes().load("Two");  // the last request of the frame wins
    EXPECT_NE(e.find("A"), nullptr) << "the switch happens at the end of the frame";
    // Runs the end of the frame, where the pending request is carried out.
    e.frame(0.01f);
    EXPECT_EQ(e.scenes().activeName(), "Two");
    EXPECT_EQ(e.find("A"), nullptr);
    EXPECT_NE(e.find("C"), nullptr);
    // Compares addresses: the same entity must survive, not a new one with its name.
    EXPECT_EQ(e.find("Keeper"), &keeper);
    EXPECT_TRUE(e.log().contains("scene loaded: Two"));

    // Names that look like paths are refused just like a missing scene, and the running scene
    // stays.
    for (const char* bad : {"../One", "/etc/passwd", "Missing", ""}) {
        EXPECT_FALSE(e.scenes().loadNow(bad, &error)) << bad;
        EXPECT_EQ(e.scenes().activeName(), "Two");
    }
    // A deferred request has no result to return, so its failure is visible only in the log.
    e.scenes().load("Missing");
    e.frame(0.01f);
    EXPECT_TRUE(e.log().contains("scene load failed"));
    EXPECT_EQ(e.scenes().activeName(), "Two");
}

TEST_F(SceneTest, DataAssetsAreSharedAndCheckTheirReferences) {
    te.loadScene(
        R"({"entities": [{"name": "Setup", "components": [{"type": "TestDesigner", "peer": null}]}]})");
    // The chain starts here: first leads to second and to the soldier template, all resolved by
    // this one call.
    auto* first = e.scenes().assetAs<Waves>("first");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->waves, 3);
    EXPECT_EQ(first->next->waves, 5);
    // The plain name, without "(Clone)", shows that the reference leads to the prototype.
    EXPECT_EQ(first->enemy->name(), "Soldier");
    EXPECT_EQ(&e.scenes().asset("first"), first) << "one shared instance";
    te.loadScene(R"({"entities": []})", "Other");
    // The same address after a scene change means the asset was neither released nor loaded again.
    EXPECT_EQ(e.scenes().assetAs<Waves>("first"), first) << "assets outlive scene loads";
    try {
        e.scenes().asset("broken");
        // Reached only if the load did not throw.
        ADD_FAILURE() << "an asset referencing a scene entity must not load";
    } catch (const rs::DataError& err) {
        EXPECT_NE(std::string(err.what()).find("broken.json: enemy: a data asset cannot reference"),
                  std::string::npos)
            << err.what();
    }
}

TEST_F(SceneTest, FindByNameTagAndType) {
    te.loadScene(R"({"entities": [
        {"name": "A", "tag": "Enemy", "components": [{"type": "TestDesigner"}]},
        {"name": "B", "tag": "Enemy", "active": false, "components": [{"type": "TestDesigner"}]},
        {"name": "P", "children": [{"name": "A", "tag": "Enemy"}]}]})");
    // Three entities carry the tag, but B is inactive, which leaves the top-level A and the one
    // below P.
    EXPECT_EQ(e.findAllWithTag("Enemy").size(), 2u) << "inactive entities are not found";
    EXPECT_EQ(e.countActiveWithTag("Enemy"), 2);
    EXPECT_EQ(e.find("B"), nullptr);
    // Two entities are named A; the path picks the nested one, as its parent proves.
    EXPECT_EQ(e.find("P/A")->transform().parent()->entity().name(), "P");
    EXPECT_EQ(e.findObjectsOfType<Designer>().size(), 1u);
    // Passing true includes components on inactive entities, which adds the one on B.
    EXPECT_EQ(e.findObjectsOfType<Designer>(true).size(), 2u);
}

}  // namespace
