// Scenes and templates from content files, and the error paths of bad files.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/audio/SoundSource.h"
#include "platform/core/Content.h"
#include "platform/core/Layers.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/display/Camera.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/CapsuleMover.h"
#include "tests/support/WorldFixture.h"

using namespace platform;

namespace {

enum class Mode { Patrol, Chase, Attack };
}  // namespace
// The names are listed in the order of the enumerators, so a new enumerator needs its name at the
// same position. The unnamed namespace is closed around the macro so that it expands at global
// scope.
PLATFORM_ENUM_NAMES(Mode, "Patrol", "Chase", "Attack")

namespace {

// A plain record that is not a component. It is read both nested, as Guard's weapon, and on its
// own by LoadRecordText; keys absent from the JSON leave the defaults here untouched.
struct Settings {
    int clipSize = 30;
    float reloadTime = 2.0f;
    std::string name = "rifle";
    static void Describe(auto& f) {
        f.Field("clipSize", &Settings::clipSize)
            .Field("reloadTime", &Settings::reloadTime)
            .Field("name", &Settings::name);
    }
};

// Holds one field for each kind of bound. Range and Above apply to the Field named just before
// them, so their order in the chain matters. On a list, the range is checked for each element.
struct Ranged {
    float volume = 0.5f;
    int count = 10;
    float radius = 1.0f;
    std::vector<float> weights{0.5f};
    static void Describe(auto& f) {
        f.Field("volume", &Ranged::volume)
            .Range(0, 1)
            .Field("count", &Ranged::count)
            .Range(1, 1000)
            .Field("radius", &Ranged::radius)
            .Above(0)
            .Field("weights", &Ranged::weights)
            .Range(0, 1);
    }
};

// A component with fields of many kinds, so that one JSON entry can exercise numbers, enum,
// vector, colour, layer mask, references, lists and a nested record.
class Guard final : public Component {
    PLATFORM_COMPONENT(Guard)
    float speed = 1.0f;
    int hits = 0;
    bool alert = false;
    Mode mode = Mode::Patrol;
    Vec3 home{0.0f};
    Color tint;
    LayerMask sight;
    // Object and component handles are filled from {"ref": id}, and a Handle<Guard> resolves to
    // the Guard on the object with that id. The template handle is filled from {"asset": name}
    // instead.
    Handle<SceneObject> target;
    Handle<Guard> buddy;
    Handle<SceneObject> bulletTemplate;
    std::vector<Handle<SceneObject>> points;
    Settings weapon;
    int type = 0;  // named like the entry's own key
    // Left out of Describe, so a file cannot set it; it turns true through OnCreate alone and
    // shows whether that hook has run.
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
        // Called for its effect, not its result: the loader looks components up by the name in
        // "type", so Guard has to be known before a scene is read.
        TypeOf<Guard>();
        // The process id keeps parallel test processes apart. Tests within one process reuse the
        // same path, which works because TearDown deletes the folder after each of them.
        dir_ = std::filesystem::temp_directory_path() / ("content-test-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_ / "templates");
        Write("templates/bullet.json", R"({"object": {"name": "bul", "tag": "bul"}})");
        WorldSettings s;
        s.contentRoot = dir_;
        ResetWorld(s);
        // The name belongs to the world just built, so it must come after ResetWorld. Tests that
        // reset the world again start without "Enemy".
        W().GetLayers().SetName(9, "Enemy");
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // anything reads it. Missing folders are not created here: a test that needs another one, such
    // as scenes, makes it first.
    void Write(const std::string& name, const std::string& text) { std::ofstream(dir_ / name) << text; }
    // The last argument is the file name that faults are reported under, which is why expected
    // messages begin with test.json.
    bool Load(const std::string& text) { return ContentLoader::LoadSceneText(W(), text, "test.json"); }

    std::filesystem::path dir_;
};

TEST_F(ContentTest, SceneBuildsObjectsFieldsAndReferences) {
    LogCapture log;
    // Guard refers to "g2", which appears later in the list, so references can be resolved only
    // once the objects of the scene exist. The stray id_ignored key must cost one error and
    // nothing else of the component.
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
    // The last two hex digits of the colour are alpha: 0x80 is 128, so the value is 128 / 255,
    // about 0.502.
    EXPECT_NEAR(g->tint.a, 128.0f / 255.0f, 1e-6f);
    // Layer names become bits: "Default" is layer 0 and "Enemy" was named as layer 9, so the mask
    // is 1 + 512 = 513.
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
    // The file's "weapon" gives clipSize alone, so reloadTime keeps the default of the nested
    // record.
    EXPECT_FLOAT_EQ(g->weapon.reloadTime, 2.0f);
    // The parent sits at the origin and is turned about the y axis, which leaves the child's
    // height of 1.6 as written.
    EXPECT_EQ(guardObj->GetTransform().Find("Eye")->Position().y, 1.6f);
    EXPECT_FALSE(g->buddy.Get()->created) << "inactive objects are not created yet";
}

TEST_F(ContentTest, FieldsNamedLikeEntryKeysGoInFields) {
    LogCapture log;
    // A puts the clashing names inside "fields", where they mean the component's own fields. B
    // gives "fields" a number, which is a fault but still leaves a default Guard. C writes "type"
    // twice, and the later value decides the component.
    ASSERT_TRUE(Load(R"({"objects": [
      {"name": "A", "components": [{"type": "Guard", "speed": 2, "fields": {"type": 7, "enabled": 1}}]},
      {"name": "B", "components": [{"type": "Guard", "fields": 3}]},
      {"name": "C", "components": [{"type": 7, "speed": 3, "type": "Guard"}]}
    ]})"));
    auto* a = W().FindByName("A")->GetComponent<Guard>();
    EXPECT_EQ(a->type, 7);
    EXPECT_FLOAT_EQ(a->speed, 2.0f);
    EXPECT_TRUE(a->Enabled()) << "\"enabled\" inside fields is an unknown field, not the switch";
    EXPECT_TRUE(log.Contains("test.json:/objects/0/components/0/fields/enabled: unknown field")) << log.Dump();
    EXPECT_TRUE(log.Contains("test.json:/objects/1/components/0/fields: expected an object of fields")) << log.Dump();
    EXPECT_EQ(W().FindByName("B")->GetComponent<Guard>()->type, 0);
    // A field named like an entry key written beside it is not lost in silence.
    const Guard* c = W().FindByName("C")->GetComponent<Guard>();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->type, 0);
    EXPECT_FLOAT_EQ(c->speed, 3.0f);
    // Line and column are counted in the raw string above, its indentation included: column 65 is
    // the closing quote of the second "type" key on the fourth line. Re-indenting that text
    // changes the expected number.
    EXPECT_TRUE(
        log.Contains("test.json:4:65: /objects/2/components/0/type: \"type\" given twice in one object; the "
                     "first value is left out (a field named like an entry's own key goes in \"fields\")"))
        << log.Dump();
}

TEST_F(ContentTest, TemplateInstancesWithOverrides) {
    Write("templates/guard.json", R"({"object": {"name": "Guard", "components": [{"type": "Guard", "speed": 2}],
                                     "children": [{"name": "Gun"}]}})");
    LogCapture log;
    // An instance's own name replaces the template's, and an override is matched to a component by
    // its type. The second instance gives neither, so it must still show the name "Guard" and
    // speed 2, which proves that the first override did not change the shared template.
    ASSERT_TRUE(Load(R"({"objects": [
      {"template": "templates/guard", "name": "G1", "position": [1, 0, 0],
       "overrides": [{"type": "Guard", "speed": 9}]},
      {"template": "templates/guard", "position": [2, 0, 0]}
    ]})"));
    EXPECT_EQ(log.Count(LogLevel::Error), 0) << log.Dump();
    auto guards = W().FindAll<Guard>();
    ASSERT_EQ(guards.size(), 2u);
    // The indices rely on FindAll returning the guards in the order the scene file lists them.
    EXPECT_EQ(guards[0]->Owner().Name(), "G1");
    EXPECT_FLOAT_EQ(guards[0]->speed, 9.0f);
    EXPECT_EQ(guards[1]->Owner().Name(), "Guard");
    EXPECT_FLOAT_EQ(guards[1]->speed, 2.0f);
    EXPECT_NE(guards[1]->Owner().GetTransform().Find("Gun"), nullptr);
}

// A template that places itself, through another template or through an asset reference, is a cycle: it is
// reported once at the place that closes it, and everything else loads.
TEST_F(ContentTest, TemplateCyclesAreReportedAndTheRestLoads) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files;
        const char* expect;
    };
    // The expected text names the file and place of the reference that closes the loop, then the
    // whole path. With a placing b and b placing a, the fault is in b.json, and the path reads a,
    // b, a.
    const std::vector<Case> cases = {
        {"itself",
         {{"templates/a.json", R"({"object": {"name": "A", "children": [{"template": "templates/a"}]}})"}},
         "templates/a.json:/object/children/0/template: template cycle: templates/a -> templates/a"},
        {"through another",
         {{"templates/a.json", R"({"object": {"name": "A", "children": [{"template": "templates/b"}]}})"},
          {"templates/b.json",
           R"({"object": {"name": "B", "children": [{"template": "templates/a"}, {"name": "Kept"}]}})"}},
         "templates/b.json:/object/children/0/template: template cycle: templates/a -> templates/b -> templates/a"},
        {"asset field",
         {{"templates/a.json",
           R"({"object": {"name": "A", "components": [{"type": "Guard", "bulletTemplate": {"asset": "templates/a"}}]}})"}},
         "templates/a.json:/object/components/0/bulletTemplate: template cycle: templates/a -> templates/a"},
    };
    for (const auto& c : cases) {
        for (const auto& [name, text] : c.files) Write(name, text);
        // Each case rewrites templates/a.json, so it gets a fresh world. Placed and Other, looked
        // up below, then cannot be left over from the case before.
        ResetWorld([&] {
            WorldSettings s;
            s.contentRoot = dir_;
            return s;
        }());
        LogCapture log;
        ASSERT_TRUE(Load(R"({"objects": [{"template": "templates/a", "name": "Placed"}, {"name": "Other"}]})"));
        EXPECT_EQ(log.Count("template cycle"), 1) << c.what << "\n" << log.Dump();
        EXPECT_TRUE(log.Contains(c.expect)) << c.what << "\n" << log.Dump();
        EXPECT_NE(W().FindByName("Placed"), nullptr) << c.what;
        EXPECT_NE(W().FindByName("Other"), nullptr) << c.what;
        // Kept exists only in the case with two files. It stands beside the reference that closes
        // the cycle, so finding it shows that just that one child was dropped.
        if (c.files.size() > 1) {
            EXPECT_NE(W().FindByName("Kept"), nullptr) << "the rest of the template that closes the cycle loads";
        }
    }

    // A long chain of distinct templates stops at the depth limit instead of exhausting the stack.
    for (int i = 0; i < 40; ++i)
        Write("templates/c" + std::to_string(i) + ".json",
              R"({"object": {"children": [{"template": "templates/c)" + std::to_string(i + 1) + R"("}]}})");
    // The files c0 to c39 each place the next one. c39 names c40, which is never written, but the
    // depth limit stops the chain before that name matters. One message for the whole chain is
    // expected, and the object at its head remains.
    LogCapture log;
    ASSERT_TRUE(Load(R"({"objects": [{"template": "templates/c0", "name": "Chain"}]})"));
    EXPECT_EQ(log.Count("templates placing templates nested deeper than"), 1) << log.Dump();
    EXPECT_NE(W().FindByName("Chain"), nullptr);
}

// Every bad file gives a clear error naming the file and the place, and what is valid still loads.
TEST_F(ContentTest, BadFilesGiveOneClearErrorAndLoadingGoesOn) {
    struct Case {
        const char* what;
        std::string text;
        const char* expect;  // text of the error
        bool loads;          // the scene still loads (what is valid)
    };
    // Two hundred nested arrays, placed in the object list after a valid "A". They are well-formed
    // JSON, so this case tests the depth limit and not the syntax check.
    std::string deep(200, '[');
    deep += std::string(200, ']');
    // The flag in the last column separates two kinds of fault. Text that does not parse, or is
    // not a scene object, fails the load; a bad entry or value inside a scene is reported and
    // skipped, even when it is the template the object was to be built from. 1e300 fits a double
    // but not a float, and 99999999999 is above the 32-bit limit of 2147483647. 3e38 would fit a
    // float, yet it breaks the 1000000 limit on positions.
    std::vector<Case> cases = {
        {"syntax", R"({"objects": [ {"name": "A",, } ]})", "test.json:1:", false},
        {"truncated", R"({"objects": [ {"name": "A")", "syntax error", false},
        {"deep nesting", R"({"objects": [{"name": "A"}, )" + deep + "]}", "nested deeper than 64", true},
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
        {"missing template", R"({"objects": [{"template": "templates/none", "name": "A"}]})", "Missing asset", true},
        {"escaping asset", R"({"objects": [{"template": "../../etc/passwd", "name": "A"}]})", "Refused asset name",
         true},
        {"bad enum", R"({"objects": [{"name": "A", "components": [{"type": "Guard", "mode": "Dance"}]}]})",
         "unknown value \"Dance\"", true},
        {"bad vector", R"({"objects": [{"name": "A", "position": [1, 2]}]})", "expected a list of 3 numbers", true},
        {"far position", R"({"objects": [{"name": "A", "position": [3e38, 0, 0]}]})",
         "/objects/0/position/0: number out of range: 3e+38 (magnitude at most 1000000)", true},
        {"huge scale", R"({"objects": [{"name": "A", "scale": [1, 1, -2e7]}]})",
         "/objects/0/scale/2: number out of range", true},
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
        // At least one error is required here, not exactly one; the text that has to appear is
        // checked on the next line.
        EXPECT_GE(log.Count(LogLevel::Error), 1) << c.what;
        EXPECT_TRUE(log.Contains(c.expect)) << c.what << "\n" << log.Dump();
        // The cases that load name their object "A", and the world is reset for each case, so this
        // cannot find an object from an earlier one. A new case that loads has to use the same
        // name.
        if (c.loads) { EXPECT_NE(W().FindByName("A"), nullptr) << c.what; }
    }
}

// A number outside its field's range is clamped (or, at an open bound, not used) with one fault naming the
// place; a value in range loads as written.
TEST_F(ContentTest, NumbersOutsideTheirRangeAreClampedOrRefusedOnce) {
    // The four values are what the record must hold after loading, so a case that touches one
    // field expects the defaults of Ranged for the others: 0.5, 10, 1 and 0.5.
    struct Case {
        const char* text;
        float volume;
        int count;
        float radius;
        float weight;
        const char* expect;  // the one fault, or nullptr
    };
    // A closed bound gives a nearest legal value to clamp to: 7 becomes 1 and -5 becomes 1. The
    // radius must be above 0, which has no nearest value, so 0 is dropped and the default 1 stays.
    // A count of 1000000000000 does not fit an int but still clamps to 1000, so its range is
    // compared before the value is narrowed. 1e308 for a float is refused as out of range instead,
    // and the volume stays 0.5.
    const Case cases[] = {
        {R"({"volume": 0.25, "count": 7, "radius": 2, "weights": [1]})", 0.25f, 7, 2.0f, 1.0f, nullptr},
        {R"({"volume": 7})", 1.0f, 10, 1.0f, 0.5f, "r.json:/volume: 7 is not from 0 to 1; clamped to 1"},
        {R"({"count": 1000000000000})", 0.5f, 1000, 1.0f, 0.5f, "/count: 1000000000000 is not from 1 to 1000"},
        {R"({"count": -5})", 0.5f, 1, 1.0f, 0.5f, "/count: -5 is not from 1 to 1000; clamped to 1"},
        {R"({"radius": 0})", 0.5f, 10, 1.0f, 0.5f, "/radius: 0 is not above 0; the value is not used"},
        {R"({"weights": [0.5, -2]})", 0.5f, 10, 1.0f, 0.0f, "/weights/1: -2 is not from 0 to 1; clamped to 0"},
        {R"({"volume": 1e308})", 0.5f, 10, 1.0f, 0.5f, "/volume: number out of range: 1e+308"},
    };
    for (const auto& c : cases) {
        // Made anew for each case, since fields absent from the text keep whatever the record
        // already holds.
        Ranged r;
        LogCapture log;
        // Faults in single fields do not fail the load: the result is true for the bad cases too,
        // and the log tells them apart.
        EXPECT_TRUE(ContentLoader::LoadRecordText(c.text, "r.json", r));
        EXPECT_FLOAT_EQ(r.volume, c.volume) << c.text;
        EXPECT_EQ(r.count, c.count) << c.text;
        EXPECT_FLOAT_EQ(r.radius, c.radius) << c.text;
        // Only the last weight is compared. In the list [0.5, -2] that is the bad one, clamped to
        // 0, and in [1] it shows that the file's list replaces the default one.
        EXPECT_FLOAT_EQ(r.weights.back(), c.weight) << c.text;
        EXPECT_EQ(log.Count(LogLevel::Error), c.expect ? 1 : 0) << c.text << "\n" << log.Dump();
        if (c.expect) { EXPECT_TRUE(log.Contains(c.expect)) << c.text << "\n" << log.Dump(); }
    }
}

// A limit between two fields broken in a file is one fault at the component; it mends one field and keeps the
// others as written.
TEST_F(ContentTest, LimitsBetweenFieldsAreOneFaultEachAndMendOneField) {
    struct Case {
        const char* component;
        const char* expect;  // the one fault, or nullptr
        std::function<void(SceneObject&)> check;
    };
    // A capsule's height must be at least twice its radius, so a height of 0.4 with radius 0.5 is
    // raised to 1, and 0.5 with radius 0.4 to 0.8. A sound's maxDistance of 5 is raised to its
    // minDistance of 10. The last case respects its limit and must log nothing.
    const Case cases[] = {
        {R"({"type": "CapsuleCollider", "radius": 0.5, "height": 0.4, "center": [0, 1, 0]})",
         ":/objects/0/components/0: height 0.4 is less than twice the radius 0.5; taken as 1",
         [](SceneObject& o) {
             auto* c = o.GetComponent<CapsuleCollider>();
             EXPECT_FLOAT_EQ(c->height, 1.0f);
             EXPECT_FLOAT_EQ(c->center->y, 1.0f);
         }},
        {R"({"type": "CapsuleMover", "radius": 0.4, "height": 0.5, "stepOffset": 0.2})",
         "height 0.5 is less than twice the radius 0.4; taken as 0.8",
         [](SceneObject& o) {
             auto* m = o.GetComponent<CapsuleMover>();
             EXPECT_FLOAT_EQ(m->height, 0.8f);
             EXPECT_FLOAT_EQ(m->stepOffset, 0.2f);
         }},
        {R"({"type": "Camera", "nearClipPlane": 5, "farClipPlane": 2, "fieldOfView": 40})",
         "farClipPlane 2 is not beyond nearClipPlane 5; the camera keeps its default planes",
         [](SceneObject& o) {
             auto* c = o.GetComponent<Camera>();
             // The message speaks of the default planes, but the check asks only for their order,
             // so changing those defaults does not break the test. The field of view of 40 shows
             // that the rest of the entry was kept.
             EXPECT_LT(c->nearClipPlane, c->farClipPlane);
             EXPECT_FLOAT_EQ(c->fieldOfView, 40.0f);
         }},
        {R"({"type": "SoundSource", "minDistance": 10, "maxDistance": 5, "volume": 0.5})",
         "maxDistance 5 is below minDistance 10; taken as 10",
         [](SceneObject& o) {
             auto* s = o.GetComponent<SoundSource>();
             EXPECT_FLOAT_EQ(s->maxDistance, 10.0f);
             EXPECT_FLOAT_EQ(s->volume, 0.5f);
         }},
        {R"({"type": "Camera", "nearClipPlane": 0.1, "farClipPlane": 50})", nullptr,
         [](SceneObject& o) { EXPECT_FLOAT_EQ(o.GetComponent<Camera>()->farClipPlane, 50.0f); }},
    };
    // Evaluated for their effect, as in SetUp: the component types must be known by name before
    // the scenes below use them.
    TypeOf<CapsuleCollider>(), TypeOf<CapsuleMover>(), TypeOf<Camera>(), TypeOf<SoundSource>();
    int n = 0;
    for (const auto& c : cases) {
        // The world is not reset between these cases, so a numbered name makes sure that the
        // object found below belongs to the current one.
        const std::string name = "limits" + std::to_string(n++);
        LogCapture log;
        ASSERT_TRUE(Load(R"({"objects": [{"name": ")" + name + R"(", "components": [)" + c.component + "]}]}"));
        EXPECT_EQ(log.Count(LogLevel::Error), c.expect ? 1 : 0) << c.component << "\n" << log.Dump();
        if (c.expect) { EXPECT_TRUE(log.Contains(c.expect)) << c.component << "\n" << log.Dump(); }
        SceneObject* o = W().FindByName(name);
        ASSERT_NE(o, nullptr);
        c.check(*o);
    }
}

// Nesting beyond the limit and numbers no double holds are reported once with line, column and place; only
// the entry holding them is left out.
TEST_F(ContentTest, DeepNestingAndHugeNumbersLoseOnlyTheirEntry) {
    // Forty levels of children: the levels beyond 64 JSON containers are left out, the rest loads.
    std::string deep = R"({"name": "L40"})";
    // Built from the inside out, so L0 ends up outermost. Each level adds two JSON containers, an
    // object and its "children" list.
    for (int i = 39; i >= 0; --i) deep = R"({"name": "L)" + std::to_string(i) + R"(", "children": [)" + deep + "]}";
    LogCapture log;
    ASSERT_TRUE(
        Load("{\"objects\": [\n"
             "  {\"name\": \"A\", \"position\": [1e999, 2, 3], \"scale\": [2, 2, 2]},\n"
             "  {\"name\": \"B\", \"components\": [{\"type\": \"Guard\", \"speed\": -1e400, \"hits\": 3}]},\n"
             "  {\"name\": \"C\", \"children\": [" +
             deep +
             ", {\"name\": \"D\"}]}\n"
             "]}"));
    // One error for each of the three faults: the position in A, the speed in B and the whole
    // overdeep branch under C.
    EXPECT_EQ(log.Count(LogLevel::Error), 3) << log.Dump();
    // The column points at the first character of the number, so the spacing of the text above is
    // part of the expectation.
    EXPECT_TRUE(
        log.Contains("test.json:2:30: /objects/0/position/0: number beyond the range of a double (1e999); left out"))
        << log.Dump();
    EXPECT_TRUE(
        log.Contains("test.json:3:59: /objects/1/components/0/speed: number beyond the range of a double (-1e400)"))
        << log.Dump();
    EXPECT_TRUE(log.Contains("/objects/2/children/0/children/0/children/0/")) << log.Dump();
    EXPECT_TRUE(log.Contains("nested deeper than 64 levels; left out")) << log.Dump();
    // The scene, its object list, C and C's children take containers 1 to 4, so L0 is the fifth
    // and level n is number 5 + 2n. L29 is number 63 and its list is number 64; L30 would be
    // number 65 and is left out with all below it.
    EXPECT_NE(W().FindByName("L29"), nullptr);
    EXPECT_EQ(W().FindByName("L30"), nullptr);

    SceneObject* a = W().FindByName("A");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetTransform().LocalPosition(), Vec3(0.0f)) << "the list of numbers goes as one";
    // Scale stands after the bad position in the same object, so this shows that dropping one
    // property leaves the next one intact.
    EXPECT_EQ(a->GetTransform().LocalScale(), Vec3(2.0f));
    auto* g = W().FindByName("B")->GetComponent<Guard>();
    // The speed falls back to its default of 1, while hits, written after it, is still read.
    EXPECT_FLOAT_EQ(g->speed, 1.0f);
    EXPECT_EQ(g->hits, 3);
    // D follows the overdeep branch in the same list, so it shows that reading carries on after
    // the part that was skipped.
    EXPECT_NE(W().FindByName("D"), nullptr);

    // A huge number inside a string is text, and a number at the top level leaves nothing to load.
    LogCapture log2;
    // Parse signals failure by returning a discarded JSON value, so callers have to test
    // is_discarded before they use the result.
    EXPECT_FALSE(ContentLoader::Parse(R"({"a": "1e999"})", "s.json").is_discarded());
    EXPECT_EQ(log2.Count(LogLevel::Error), 0) << log2.Dump();
    EXPECT_TRUE(ContentLoader::Parse("1e999", "s.json").is_discarded());
    EXPECT_EQ(log2.Count("number beyond the range of a double"), 1) << log2.Dump();

    // A file of more values than any content needs is refused before it takes the memory.
    std::string many = "[0";
    // The leading 0 plus kMaxValues more makes one number above the limit, so the file is refused
    // by the narrowest margin whether or not the list itself is counted.
    for (std::size_t i = 0; i < ContentLoader::kMaxValues; ++i) many += ",0";
    many += "]";
    EXPECT_TRUE(ContentLoader::Parse(many, "many.json").is_discarded());
    EXPECT_EQ(log2.Count("values; the file is not loaded"), 1) << log2.Dump();
}

TEST_F(ContentTest, RecordsAndProjectFile) {
    Settings s;
    LogCapture log;
    // An unknown key is logged but does not fail the load, and name, which the text does not
    // mention, keeps its default.
    EXPECT_TRUE(ContentLoader::LoadRecordText(R"({"clipSize": 5, "bogus": 1})", "Input.json", s));
    EXPECT_EQ(s.clipSize, 5);
    EXPECT_EQ(s.name, "rifle");
    EXPECT_TRUE(log.Contains("Input.json:/bogus: unknown field"));

    Write("project.json", R"({"scenes": ["scenes/a", "scenes/b"], "layers": {"8": "Character", "77": "Bad"}})");
    // Returns the scene names in file order and writes the layer names into the world's table.
    // Index 77 lies outside 0 to 31, so it is reported and skipped, while 8 is still named.
    auto scenes = ContentLoader::LoadBuildList(W().GetAssets(), W().GetLayers());
    EXPECT_EQ(scenes, (std::vector<std::string>{"scenes/a", "scenes/b"}));
    EXPECT_EQ(W().GetLayers().NameToLayer("Character"), 8);
    EXPECT_TRUE(log.Contains("layer index must be 0-31"));
}

TEST_F(ContentTest, SceneLoadsAtTheEndOfTheFrameAndKeepsSurvivors) {
    std::filesystem::create_directories(dir_ / "scenes");
    Write("scenes/a.json", R"({"objects": [{"name": "InA"}]})");
    Write("scenes/b.json", R"({"objects": [{"name": "InB"}]})");
    WorldSettings s;
    s.contentRoot = dir_;
    // A scene's position in this list is its build index, so LoadSceneNow(0) loads scenes/a and
    // LoadScene(1) asks for scenes/b.
    s.scenes = {"scenes/a", "scenes/b"};
    ResetWorld(s);
    ASSERT_TRUE(W().LoadSceneNow(0));
    SceneObject* keeper = W().CreateObject("keeper");
    // Without this call the object would go away with scene a, as InA does once the frame ends.
    W().KeepAcrossLoads(keeper);
    W().LoadScene(1);
    EXPECT_NE(W().FindByName("InA"), nullptr) << "the load waits for the end of the frame";
    Frames(1);
    EXPECT_EQ(W().FindByName("InA"), nullptr);
    EXPECT_NE(W().FindByName("InB"), nullptr);
    EXPECT_NE(W().FindByName("keeper"), nullptr);
    EXPECT_EQ(W().ActiveSceneIndex(), 1);
    LogCapture log;
    // A bad index is reported by the call itself; no frame has to pass before the message appears.
    W().LoadScene(7);
    EXPECT_TRUE(log.Contains("No scene at build index"));
}

TEST(AssetNames, UnsafeNamesAreRefused) {
    // The refused names would leave the content root, or spell a path in a form the loader does
    // not take: absolute, climbing, doubled slash, backslash, drive, home, dot segment or control
    // character.
    for (const char* bad : {"", "/etc/passwd", "../x", "a/../../x", "a//b", "a\\b", "C:/x", "~/x", "a/./b", "a\nb"})
        EXPECT_FALSE(Assets::IsSafeName(bad)) << bad;
    // Dots and spaces inside a segment are allowed: "a.b/c" passes, while a segment that is just
    // "." or ".." does not.
    for (const char* good : {"Input", "UI Manager", "sounds/scream", "a.b/c"}) EXPECT_TRUE(Assets::IsSafeName(good));
}

}  // namespace

// A flood of one fault shows its first few places and then a count, and the console folds a run of one line.
TEST(ContentFaults, RepeatsCollapseIntoACount) {
    std::string text = R"({"weights": [)";
    // The comma goes before every element but the first, which keeps the list valid JSON; each "x"
    // is then one fault of the same kind.
    for (int i = 0; i < 5000; ++i) text += std::string(i ? "," : "") + "\"x\"";
    text += "]}";
    Ranged r;
    {
        LogCapture log;
        EXPECT_TRUE(ContentLoader::LoadRecordText(text, "flood.json", r));
        // The summary line repeats the phrase, which accounts for the + 1. Of 5000 faults, 4997
        // are folded, so three are shown in full, and the last one is at index 4999.
        EXPECT_EQ(log.Count("expected a number, found a string"), ReadContext::kSameFaultsShown + 1) << log.Dump();
        EXPECT_TRUE(
            log.Contains("flood.json: 4997 more like \"expected a number, found a string\" (the last at "
                         "/weights/4999)"))
            << log.Dump();
    }
    // The console switch is global, so its state is saved here and put back before the comparison,
    // where a failure can no longer leave it changed.
    const bool console = Log::ConsoleEnabled();
    Log::SetConsoleEnabled(true);
    testing::internal::CaptureStderr();
    for (int i = 0; i < 1000; ++i) Log::Warning("Flood", "same line");
    // A different line ends the run and brings out the count: of 1000 equal warnings the first is
    // printed and the other 999 are folded into one line.
    Log::Warning("Flood", "another line");
    const std::string err = testing::internal::GetCapturedStderr();
    Log::SetConsoleEnabled(console);
    EXPECT_EQ(err,
              "warning: (Flood) same line\nwarning: (the line above 999 more times)\nwarning: (Flood) another line\n");
}
