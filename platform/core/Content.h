#pragma once
// Content files: scenes, templates and settings records, in JSON.
//
// A scene file:    { "objects": [ <object>, ... ] }
// A template file: { "object": <object> }
// The project file "project": { "scenes": [ "scenes/home", ... ], "layers": { "8": "Character", ... } }
// <object>:
//   { "name": "Chaser", "id": "chaser1", "tag": "Enemy", "layer": "Enemy" | 9, "active": true,
//     "hide": 0, "position": [x, y, z], "rotation": [pitch, yaw, roll], "scale": [x, y, z],
//     "components": [ { "type": "myenemctr", "enabled": true, <field>: <value>, ... } ],
//     "children": [ <object>, ... ] }
// or an instance of a template, with optional overrides of its components' fields:
//   { "template": "chaser", "name": ..., "position": ..., "overrides": [ { "type": "myenemctr", "index": 0,
//     <field>: <value> } ], "children": [ ... ] }
// References: { "ref": "<id in this file>" } names an object (or, for a component field, its first component
// of the field's type; "index": n for a later one); { "asset": "<template name>" } names a template. Assets
// such as sounds are named by string.
//
// Every fault (bad syntax, wrong types, unknown types or fields, broken references, template cycles, nesting
// deeper than 64, numbers out of range) is logged once with the file and the place, and loading goes on with
// what is valid; a flood of one fault ends in a count. Limits: a position, rotation or scale component (and any
// vector field's) within +-1e6 (metres, degrees); a number beyond a double's range or a container nested
// deeper than 64 is reported with its line, column and place and only its entry is left out; a designer
// number outside its field's range is clamped into it (see Reflection.h); a chain of templates placing
// templates at most 32 long.

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Assets.h"
#include "platform/core/Json.h"
#include "platform/core/Reflection.h"

namespace platform {

class Layers;
class World;
class SceneObject;

class ContentLoader {
public:
    static constexpr int kMaxDepth = 64;
    /// Most values (numbers, strings, lists, objects...) one file may hold; a larger one is not loaded.
    static constexpr std::size_t kMaxValues = 2'000'000;
    /// Longest chain of templates that place (or reference) further templates.
    static constexpr int kMaxTemplateDepth = 32;

    /// Parses JSON text with the depth limit; logs "(Content) file:line:column: what" and returns a
    /// discarded value on failure.
    static Json Parse(std::string_view text, std::string_view file);
    /// Reads the project file: applies its layer names to layers and returns the scene build list.
    static std::vector<std::string> LoadBuildList(Assets& assets, Layers& layers);
    /// Builds the scene's objects into the world; their callbacks run. False when the file could not be read.
    static bool LoadScene(World& world, std::string_view name);
    static bool LoadSceneText(World& world, std::string_view text, std::string_view file);
    /// Builds a template from "<name>.json"; null when it could not be read.
    static SceneObject* LoadTemplate(World& world, std::string_view name);
    static SceneObject* LoadTemplateText(World& world, std::string_view text, std::string_view file, std::string name);

    /// Reads a record from "<name>.json" into out (fields missing from the file keep their values).
    template <class R>
    static bool LoadRecord(Assets& assets, std::string_view name, R& out) {
        auto text = assets.ReadText(name, ".json");
        if (!text) return false;
        return LoadRecordText(*text, std::string(name) + ".json", out, &assets);
    }
    template <class R>
    static bool LoadRecordText(std::string_view text, std::string_view file, R& out, Assets* assets = nullptr) {
        Json j = Parse(text, file);
        if (j.is_discarded()) return false;
        ReadContext ctx{std::string(file), assets};
        if (!j.is_object()) {
            ctx.Error("expected an object");
            return false;
        }
        TypeOf<R>().ReadFields(&out, j, ctx);
        return true;
    }

private:
    class Builder;
};

}  // namespace platform
