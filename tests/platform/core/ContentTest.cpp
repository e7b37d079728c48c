// Scenes and templates from content files, and the error paths of bad files.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/core/Content.h"
#include "platform/core/Layers.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "tests/support/WorldFixture.h"

using namespace platform;

namespace {

enum class Mode { Patrol, Chase, Attack };
}  // namespace
PLATFORM_ENUM_NAMES(Mode, "Patrol", "Chase", "Attack")

namespace {

struct Settings {
    int clipSize = 30;
    float reloadTime = 2.0f;
    std::string name = "rifle";
    static void Describe(auto& f) {
        f.Field("clipSize", &Settings::clipSize).Field("reloadTime", &Settings::reloadTime).Field("name", &Settings::name);
    }
};

class Guard final : public Component {
    PLATFORM_COMPONENT(Guard)
    float speed = 1.0f;
    int hits = 0;
    bool alert = false;
    Mode mode = Mode::Patrol;
    Vec3 home{0.0f};
    Color tint;
    LayerMask sight;
    Handle<SceneObject> target;
    Handle<Guard> buddy;
    Handle<SceneObject> bulletTemplate;
    std::vector<Handle<SceneObject>> points;
    Settings weapon;
    int type = 0;  // named like the entry's own key
    bool created = false;
    static void Describe(auto& f) {
        f.Field("speed", &Guard::speed)
            .Field("type", &Guard::type)
            .Field("hits", &Guard::hits)
            .Field("alert", &Guard::alert)
            .Field("mode", &Guard::mode)
            .Field("home", &Guard::home)
            .Field("tint", &Guard::tint)
            .Field("sight", &Guard::sight)
            .Field("target", &Guard::target)
            .Field("buddy", &Guard::buddy)
            .Field("bulletTemplate", &Guard::bulletTemplate)
            .Field("points", &Guard::points)
            .Field("weapon", &Guard::weapon);
    }
    void OnCreate() override { created = true; }
};

class ContentTest : public testing_support::WorldFixture {
protected:
    void SetUp() override {
        TypeOf<Guard>();
        dir_ = std::filesystem::temp_directory_path() / ("content-test-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_ / "templates");
        Write("templates/bullet.json", R"({"object": {"name": "bul", "tag": "bul"}})");
        WorldSettings s;
        s.contentRoot = dir_;
        ResetWorld(s);
        Layers::SetName(9, "Enemy");
    }
    void TearDown() override {
        std::filesystem::remove_all(dir_);
        Layers::ResetToDefaults();
    }
    void Write(const std::string& name, const std::string& text) {
        std::ofstream(dir_ / name) << text;
    }
    bool Load(const std::string& text) { return ContentLoader::LoadSceneText(W(), text, "test.json"); }

    std::filesystem::path dir_;
};

TEST_F(ContentTest, SceneBuildsObjectsFieldsAndReferences) {
    LogCapture log;
    ASSERT_TRUE(Load(R"({"objects": [
      {"name": "Player", "id": "p", "tag": "Player", "position": [1, 2, 3]},
      {"name": "Guard", "layer": "Enemy", "rotation": [0, 90, 0], "components": [
        {"type": "Guard", "id_ignored": 1, "speed": 3.5, "hits": 2, "alert": true, "mode": "Chase",
         "home": [4, 5, 6], "tint": "#FF000080", "sight": ["Default", "Enemy"],
         "target": {"ref": "p"}, "buddy": {"ref": "g2"}, "bulletTemplate": {"asset": "templates/bullet"},
         "points": [{"ref": "p"}, {"ref": "g2"}], "weapon": {"clipSize": 12}}],
       "children": [{"name": "Eye", "position": [0, 1.6, 0]}]},
      {"name": "Guard2", "id": "g2", "active": false, "components": [{"type": "Guard", "enabled": false}]}
    ]})"));
    EXPECT_EQ(log.Count(LogLevel::Error), 1) << log.Dump();  // the unknown field only
    EXPECT_TRUE(log.Contains("test.json:/objects/1/components/0/id_ignored: unknown field"));

    SceneObject* guardObj = W().FindByName("Guard");
    ASSERT_NE(guardObj, nullptr);
    EXPECT_EQ(guardObj->Layer(), 9);
    auto* g = guardObj->GetComponent<Guard>();
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(g->created);
    EXPECT_FLOAT_EQ(g->speed, 3.5f);
    EXPECT_EQ(g->hits, 2);
    EXPECT_TRUE(g->alert);
    EXPECT_EQ(g->mode, Mode::Chase);
    EXPECT_EQ(g->home, Vec3(4, 5, 6));
    EXPECT_NEAR(g->tint.a, 128.0f / 255.0f, 1e-6f);
    EXPECT_EQ(g->sight.value, (1u << 0) | (1u << 9));
    EXPECT_EQ(g->target.Get(), W().FindByName("Player"));
    ASSERT_TRUE(g->buddy);
    EXPECT_EQ(g->buddy.Get()->Owner().Name(), "Guard2");
    EXPECT_FALSE(g->buddy.Get()->Enabled());
    ASSERT_TRUE(g->bulletTemplate);
    EXPECT_TRUE(g->bulletTemplate.Get()->IsTemplate());
    EXPECT_EQ(g->bulletTemplate.Get()->Tag(), "bul");
    EXPECT_EQ(g->points.size(), 2u);
    EXPECT_EQ(g->weapon.clipSize, 12);
    EXPECT_FLOAT_EQ(g->weapon.reloadTime, 2.0f);
    EXPECT_EQ(guardObj->GetTransform().Find("Eye")->Position().y, 1.6f);
    EXPECT_FALSE(g->buddy.Get()->created) << "inactive objects are not created yet";
}

TEST_F(ContentTest, FieldsNamedLikeEntryKeysGoInFields) {
    LogCapture log;
    ASSERT_TRUE(Load(R"({"objects": [
      {"name": "A", "components": [{"type": "Guard", "speed": 2, "fields": {"type": 7, "enabled": 1}}]},
      {"name": "B", "components": [{"type": "Guard", "fields": 3}]}
    ]})"));
    auto* a = W().FindByName("A")->GetComponent<Guard>();
    EXPECT_EQ(a->type, 7);
    EXPECT_FLOAT_EQ(a->speed, 2.0f);
    EXPECT_TRUE(a->Enabled()) << "\"enabled\" inside fields is an unknown field, not the switch";
    EXPECT_TRUE(log.Contains("test.json:/objects/0/components/0/fields/enabled: unknown field")) << log.Dump();
    EXPECT_TRUE(log.Contains("test.json:/objects/1/components/0/fields: expected an object of fields")) << log.Dump();
    EXPECT_EQ(W().FindByName("B")->GetComponent<Guard>()->type, 0);
}

TEST_F(ContentTest, TemplateInstancesWithOverrides) {
    Write("templates/guard.json", R"({"object": {"name": "Guard", "components": [{"type": "Guard", "speed": 2}],
                                     "children": [{"name": "Gun"}]}})");
    LogCapture log;
    ASSERT_TRUE(Load(R"({"objects": [
      {"template": "templates/guard", "name": "G1", "position": [1, 0, 0],
       "overrides": [{"type": "Guard", "speed": 9}]},
      {"template": "templates/guard", "position": [2, 0, 0]}
    ]})"));
    EXPECT_EQ(log.Count(LogLevel::Error), 0) << log.Dump();
    auto guards = W().FindAll<Guard>();
    ASSERT_EQ(guards.size(), 2u);
    EXPECT_EQ(guards[0]->Owner().Name(), "G1");
    EXPECT_FLOAT_EQ(guards[0]->speed, 9.0f);
    EXPECT_EQ(guards[1]->Owner().Name(), "Guard");
    EXPECT_FLOAT_EQ(guards[1]->speed, 2.0f);
    EXPECT_NE(guards[1]->Owner().GetTransform().Find("Gun"), nullptr);
}

// Every bad file gives a clear error naming the file and the place, and what is valid still loads.
TEST_F(ContentTest, BadFilesGiveOneClearErrorAndLoadingGoesOn) {
    struct Case {
        const char* what;
        std::string text;
        const char* expect;  // text of the error
        bool loads;          // the scene still loads (what is valid)
    };
    std::string deep(200, '[');
    deep += std::string(200, ']');
    std::vector<Case> cases = {
        {"syntax", R"({"objects": [ {"name": "A",, } ]})", "test.json:1:", false},
        {"truncated", R"({"objects": [ {"name": "A")", "syntax error", false},
        {"deep nesting", R"({"objects": )" + deep + "}", "nested deeper than 64", false},
        {"not a scene", R"([1, 2, 3])", "a scene needs", false},
        {"unknown type", R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
         "/objects/0/components/0: unknown component type \"Nope\"", true},
        {"wrong type", R"({"objects": [{"name": "A", "components": [{"type": "Guard", "speed": "fast"}]}]})",
         "/objects/0/components/0/speed: expected a number", true},
        {"huge number", R"({"objects": [{"name": "A", "components": [{"type": "Guard", "speed": 1e300}]}]})",
         "number out of range", true},
        {"huge int", R"({"objects": [{"name": "A", "components": [{"type": "Guard", "hits": 99999999999}]}]})",
         "number out of range", true},
        {"broken ref", R"({"objects": [{"name": "A", "components": [{"type": "Guard", "target": {"ref": "x"}}]}]})",
         "no object with id \"x\"", true},
        {"missing template", R"({"objects": [{"template": "templates/none", "name": "A"}]})",
         "Missing asset", true},
        {"escaping asset", R"({"objects": [{"template": "../../etc/passwd", "name": "A"}]})",
         "Refused asset name", true},
        {"bad enum", R"({"objects": [{"name": "A", "components": [{"type": "Guard", "mode": "Dance"}]}]})",
         "unknown value \"Dance\"", true},
        {"bad vector", R"({"objects": [{"name": "A", "position": [1, 2]}]})", "expected a list of 3 numbers", true},
        {"bad layer", R"({"objects": [{"name": "A", "layer": 40}]})", "number out of range", true},
        {"unknown property", R"({"objects": [{"name": "A", "colour": 1}]})", "unknown property \"colour\"", true},
        {"nan-ish", R"({"objects": [{"name": "A", "components": [{"type": "Guard", "home": [1, null, 2]}]}]})",
         "expected a number", true},
    };
    for (const auto& c : cases) {
        ResetWorld([&] {
            WorldSettings s;
            s.contentRoot = dir_;
            return s;
        }());
        LogCapture log;
        bool ok = Load(c.text);
        EXPECT_EQ(ok, c.loads) << c.what;
        EXPECT_GE(log.Count(LogLevel::Error), 1) << c.what;
        EXPECT_TRUE(log.Contains(c.expect)) << c.what << "\n" << log.Dump();
        if (c.loads) {
            EXPECT_NE(W().FindByName("A"), nullptr) << c.what;
        }
    }
}

TEST_F(ContentTest, RecordsAndProjectFile) {
    Settings s;
    LogCapture log;
    EXPECT_TRUE(ContentLoader::LoadRecordText(R"({"clipSize": 5, "bogus": 1})", "Input.json", s));
    EXPECT_EQ(s.clipSize, 5);
    EXPECT_EQ(s.name, "rifle");
    EXPECT_TRUE(log.Contains("Input.json:/bogus: unknown field"));

    Write("project.json", R"({"scenes": ["scenes/a", "scenes/b"], "layers": {"8": "Character", "77": "Bad"}})");
    auto scenes = ContentLoader::LoadBuildList(W().GetAssets());
    EXPECT_EQ(scenes, (std::vector<std::string>{"scenes/a", "scenes/b"}));
    EXPECT_EQ(Layers::NameToLayer("Character"), 8);
    EXPECT_TRUE(log.Contains("layer index must be 0-31"));
}

TEST_F(ContentTest, SceneLoadsAtTheEndOfTheFrameAndKeepsSurvivors) {
    std::filesystem::create_directories(dir_ / "scenes");
    Write("scenes/a.json", R"({"objects": [{"name": "InA"}]})");
    Write("scenes/b.json", R"({"objects": [{"name": "InB"}]})");
    WorldSettings s;
    s.contentRoot = dir_;
    s.scenes = {"scenes/a", "scenes/b"};
    ResetWorld(s);
    ASSERT_TRUE(W().LoadSceneNow(0));
    SceneObject* keeper = W().CreateObject("keeper");
    W().KeepAcrossLoads(keeper);
    W().LoadScene(1);
    EXPECT_NE(W().FindByName("InA"), nullptr) << "the load waits for the end of the frame";
    Frames(1);
    EXPECT_EQ(W().FindByName("InA"), nullptr);
    EXPECT_NE(W().FindByName("InB"), nullptr);
    EXPECT_NE(W().FindByName("keeper"), nullptr);
    EXPECT_EQ(W().ActiveSceneIndex(), 1);
    LogCapture log;
    W().LoadScene(7);
    EXPECT_TRUE(log.Contains("No scene at build index"));
}

TEST(AssetNames, UnsafeNamesAreRefused) {
    for (const char* bad : {"", "/etc/passwd", "../x", "a/../../x", "a//b", "a\\b", "C:/x", "~/x", "a/./b", "a\nb"})
        EXPECT_FALSE(Assets::IsSafeName(bad)) << bad;
    for (const char* good : {"Input", "UI Manager", "sounds/scream", "a.b/c"}) EXPECT_TRUE(Assets::IsSafeName(good));
}

}  // namespace
