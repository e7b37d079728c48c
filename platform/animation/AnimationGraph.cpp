#include "platform/animation/AnimationGraph.h"

#include <algorithm>
#include <map>

#include "platform/core/Content.h"
#include "platform/core/Log.h"

namespace platform {

namespace {

constexpr std::size_t kMaxEntries = 4096;

bool ReadNumber(float& out, const Json& obj, const char* key, ReadContext& ctx, float lo = -3.0e38f,
                float hi = 3.0e38f) {
    auto it = obj.find(key);
    if (it == obj.end()) return false;
    ReadScope s(ctx, key);
    double d;
    if (!ReadDouble(d, 3.0e38, *it, ctx)) return false;
    if (d < lo || d > hi) {
        ctx.Error("number outside " + std::to_string(lo) + " .. " + std::to_string(hi));
        return false;
    }
    out = static_cast<float>(d);
    return true;
}

bool ReadText(std::string& out, const Json& obj, const char* key, ReadContext& ctx) {
    auto it = obj.find(key);
    if (it == obj.end()) return false;
    ReadScope s(ctx, key);
    return ReadString(out, *it, ctx);
}

bool ReadFlag(bool& out, const Json& obj, const char* key, ReadContext& ctx) {
    auto it = obj.find(key);
    if (it == obj.end()) return false;
    ReadScope s(ctx, key);
    return ReadBool(out, *it, ctx);
}

void CheckMembers(const Json& obj, std::initializer_list<std::string_view> known, ReadContext& ctx) {
    for (const auto& [key, value] : obj.items()) {
        if (std::find(known.begin(), known.end(), key) == known.end()) {
            ReadScope s(ctx, key);
            ctx.Error("unknown member");
        }
    }
}

/// Building state shared by the readers below.
struct Builder {
    AnimationGraph* graph;
    ReadContext& ctx;
    Assets* assets;
    std::map<std::string, std::shared_ptr<AnimationClip>, std::less<>> inlineClips;
    std::vector<std::string>& slotNames;
    std::vector<std::shared_ptr<const AnimationClip>>& slotClips;

    int Slot(const std::string& clipName) {
        for (std::size_t i = 0; i < slotNames.size(); ++i)
            if (slotNames[i] == clipName) return static_cast<int>(i);
        std::shared_ptr<const AnimationClip> clip;
        if (auto it = inlineClips.find(clipName); it != inlineClips.end()) {
            clip = it->second;
        } else if (assets != nullptr && Assets::IsSafeName(clipName)) {
            clip = assets->Load<AnimationClip>(clipName);
        }
        if (!clip) ctx.Error("animation clip not found: " + clipName);
        slotNames.push_back(clipName);
        slotClips.push_back(std::move(clip));
        return static_cast<int>(slotNames.size()) - 1;
    }

    int FloatParameter(const Json& obj, const char* key) {
        std::string name;
        if (!ReadText(name, obj, key, ctx)) return -1;
        int index = graph->FindParameter(HashName(name));
        if (index < 0 || graph->Parameters()[index].type != ParameterType::Float) {
            ReadScope s(ctx, key);
            ctx.Error("no float parameter named " + name);
            return -1;
        }
        return index;
    }

    Motion ReadBlend(const Json& j) {
        Motion m;
        if (!j.is_object()) {
            ctx.Error("expected a blend tree object");
            return m;
        }
        CheckMembers(j, {"type", "parameter", "parameterY", "children"}, ctx);
        std::string type = "1d";
        ReadText(type, j, "type", ctx);
        if (type == "1d") {
            m.kind = MotionKind::Blend1D;
        } else if (type == "2d") {
            m.kind = MotionKind::Blend2D;
        } else {
            ReadScope s(ctx, "type");
            ctx.Error("blend type must be \"1d\" or \"2d\"");
            return m;
        }
        m.parameterX = FloatParameter(j, "parameter");
        if (m.kind == MotionKind::Blend2D) m.parameterY = FloatParameter(j, "parameterY");
        auto it = j.find("children");
        if (it == j.end() || !it->is_array() || it->empty() || it->size() > 64) {
            ctx.Error("a blend tree needs a list of 1 to 64 children");
            m.kind = MotionKind::None;
            return m;
        }
        ReadScope sc(ctx, "children");
        for (std::size_t i = 0; i < it->size(); ++i) {
            ReadScope si(ctx, i);
            const Json& c = (*it)[i];
            if (!c.is_object()) {
                ctx.Error("expected a child object");
                continue;
            }
            CheckMembers(c, {"clip", "threshold", "position", "speed"}, ctx);
            BlendChild child;
            std::string clipName;
            if (ReadText(clipName, c, "clip", ctx)) child.slot = Slot(clipName);
            ReadNumber(child.threshold, c, "threshold", ctx);
            ReadNumber(child.speed, c, "speed", ctx, -100.0f, 100.0f);
            if (auto p = c.find("position"); p != c.end()) {
                ReadScope sp(ctx, "position");
                float f[2];
                if (ReadFloats(f, 2, *p, ctx)) child.position = Vec2(f[0], f[1]);
            }
            m.children.push_back(child);
        }
        if (m.kind == MotionKind::Blend1D)
            std::stable_sort(m.children.begin(), m.children.end(),
                             [](const BlendChild& a, const BlendChild& b) { return a.threshold < b.threshold; });
        if (m.children.empty()) m.kind = MotionKind::None;
        return m;
    }

    bool ReadCondition(const Json& c, TransitionCondition& out) {
        if (!c.is_object()) {
            ctx.Error("expected a condition object");
            return false;
        }
        CheckMembers(c, {"parameter", "mode", "value"}, ctx);
        std::string name;
        if (!ReadText(name, c, "parameter", ctx)) {
            ctx.Error("a condition needs a parameter");
            return false;
        }
        out.parameter = graph->FindParameter(HashName(name));
        if (out.parameter < 0) {
            ctx.Error("no parameter named " + name);
            return false;
        }
        ParameterType type = graph->Parameters()[out.parameter].type;
        std::string mode = type == ParameterType::Float ? "greater" : "true";
        ReadText(mode, c, "mode", ctx);
        if (mode == "true" || mode == "trigger") {
            out.mode = ConditionMode::If;
        } else if (mode == "false") {
            out.mode = ConditionMode::IfNot;
        } else if (mode == "greater") {
            out.mode = ConditionMode::Greater;
        } else if (mode == "less") {
            out.mode = ConditionMode::Less;
        } else if (mode == "equals") {
            out.mode = ConditionMode::Equals;
        } else if (mode == "notEqual") {
            out.mode = ConditionMode::NotEqual;
        } else {
            ReadScope s(ctx, "mode");
            ctx.Error("unknown condition mode " + mode);
            return false;
        }
        bool boolish = type == ParameterType::Bool || type == ParameterType::Trigger;
        bool boolMode = out.mode == ConditionMode::If || out.mode == ConditionMode::IfNot;
        if (boolish != boolMode || (type == ParameterType::Float &&
                                    (out.mode == ConditionMode::Equals || out.mode == ConditionMode::NotEqual))) {
            ReadScope s(ctx, "mode");
            ctx.Error("mode " + mode + " does not suit parameter " + name);
            return false;
        }
        ReadNumber(out.threshold, c, "value", ctx);
        return true;
    }
};

int StateByName(const LayerDesc& layer, std::string_view name) {
    int h = HashName(name);
    for (std::size_t i = 0; i < layer.states.size(); ++i)
        if (layer.states[i].shortHash == h || layer.states[i].fullHash == h) return static_cast<int>(i);
    return -1;
}

}  // namespace

int AnimationGraph::FindParameter(int id) const {
    auto it = std::lower_bound(parameterIndex_.begin(), parameterIndex_.end(), id,
                               [](const std::pair<int, int>& e, int v) { return e.first < v; });
    return it != parameterIndex_.end() && it->first == id ? it->second : -1;
}

int AnimationGraph::FindState(int layer, int hash) const {
    if (layer < 0 || layer >= static_cast<int>(layers_.size())) return -1;
    const auto& states = layers_[layer].states;
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].shortHash == hash || states[i].fullHash == hash) return static_cast<int>(i);
    return -1;
}

int AnimationGraph::FindSlot(std::string_view name) const {
    for (std::size_t i = 0; i < slotNames_.size(); ++i) {
        std::string_view s = slotNames_[i];
        if (s == name) return static_cast<int>(i);
        auto slash = s.rfind('/');
        if (slash != std::string_view::npos && s.substr(slash + 1) == name) return static_cast<int>(i);
    }
    return -1;
}

std::shared_ptr<AnimationGraph> AnimationGraph::FromJson(std::string name, const Json& j, ReadContext& ctx,
                                                         Assets* assets) {
    if (!j.is_object()) {
        ctx.Error("expected a graph object");
        return nullptr;
    }
    auto graph = std::make_shared<AnimationGraph>();
    graph->name_ = std::move(name);
    CheckMembers(j, {"parameters", "clips", "layers"}, ctx);
    Builder b{graph.get(), ctx, assets, {}, graph->slotNames_, graph->slotClips_};

    // Clips defined in the file
    if (auto it = j.find("clips"); it != j.end()) {
        ReadScope s(ctx, "clips");
        if (!it->is_object()) {
            ctx.Error("expected an object of clips by name");
        } else {
            for (const auto& [clipName, clipJson] : it->items()) {
                ReadScope sc(ctx, clipName);
                if (auto clip = AnimationClip::FromJson(clipName, clipJson, ctx)) b.inlineClips[clipName] = clip;
            }
        }
    }

    // Parameters
    if (auto it = j.find("parameters"); it != j.end()) {
        ReadScope s(ctx, "parameters");
        if (!it->is_array() || it->size() > kMaxEntries) {
            ctx.Error("expected a list of parameters");
        } else {
            for (std::size_t i = 0; i < it->size(); ++i) {
                ReadScope si(ctx, i);
                const Json& p = (*it)[i];
                ParameterDesc d;
                if (!p.is_object() || !ReadText(d.name, p, "name", ctx) || d.name.empty()) {
                    ctx.Error("a parameter needs a name");
                    continue;
                }
                CheckMembers(p, {"name", "type", "default"}, ctx);
                d.id = HashName(d.name);
                if (graph->FindParameter(d.id) >= 0) {
                    ctx.Error("parameter named twice (or a name clash): " + d.name);
                    continue;
                }
                std::string type = "float";
                ReadText(type, p, "type", ctx);
                if (type == "float") {
                    d.type = ParameterType::Float;
                    ReadNumber(d.defaultFloat, p, "default", ctx);
                } else if (type == "int") {
                    d.type = ParameterType::Int;
                    float v = 0.0f;
                    if (ReadNumber(v, p, "default", ctx, -2.0e9f, 2.0e9f)) d.defaultInt = static_cast<int>(v);
                } else if (type == "bool" || type == "trigger") {
                    d.type = type == "bool" ? ParameterType::Bool : ParameterType::Trigger;
                    ReadFlag(d.defaultBool, p, "default", ctx);
                } else {
                    ReadScope st(ctx, "type");
                    ctx.Error("unknown parameter type " + type);
                    continue;
                }
                graph->parameters_.push_back(d);
                graph->parameterIndex_.emplace_back(d.id, static_cast<int>(graph->parameters_.size()) - 1);
                std::sort(graph->parameterIndex_.begin(), graph->parameterIndex_.end());
            }
        }
    }

    // Layers
    auto layersIt = j.find("layers");
    if (layersIt == j.end() || !layersIt->is_array() || layersIt->empty()) {
        ctx.Error("a graph needs a list of layers");
        return graph;
    }
    ReadScope sl(ctx, "layers");
    for (std::size_t li = 0; li < layersIt->size() && li < 32; ++li) {
        ReadScope sli(ctx, li);
        const Json& lj = (*layersIt)[li];
        if (!lj.is_object()) {
            ctx.Error("expected a layer object");
            continue;
        }
        CheckMembers(lj, {"name", "weight", "blending", "ik", "mask", "defaultState", "states", "transitions"}, ctx);
        LayerDesc layer;
        layer.name = "Layer " + std::to_string(li);
        ReadText(layer.name, lj, "name", ctx);
        ReadNumber(layer.weight, lj, "weight", ctx, 0.0f, 1.0f);
        if (li == 0) layer.weight = 1.0f;
        std::string blending = "override";
        ReadText(blending, lj, "blending", ctx);
        if (blending == "additive") {
            layer.blending = LayerBlending::Additive;
        } else if (blending != "override") {
            ReadScope s(ctx, "blending");
            ctx.Error("blending must be \"override\" or \"additive\"");
        }
        ReadFlag(layer.ikPass, lj, "ik", ctx);
        if (auto m = lj.find("mask"); m != lj.end()) {
            ReadScope sm(ctx, "mask");
            if (!m->is_array()) {
                ctx.Error("expected a list of bone names");
            } else {
                layer.mask = 0;
                for (std::size_t i = 0; i < m->size(); ++i) {
                    ReadScope si(ctx, i);
                    std::string bone;
                    if (!ReadString(bone, (*m)[i], ctx)) continue;
                    if (bone == "Root") {
                        layer.mask |= kMaskRoot;
                    } else if (auto b = HumanBoneFromName(bone)) {
                        layer.mask |= MaskBit(static_cast<int>(*b));
                    } else {
                        ctx.Error("no humanoid bone named " + bone);
                    }
                }
            }
        }

        // States
        if (auto it = lj.find("states"); it != lj.end() && it->is_array() && it->size() <= kMaxEntries) {
            ReadScope ss(ctx, "states");
            for (std::size_t si = 0; si < it->size(); ++si) {
                ReadScope ssi(ctx, si);
                const Json& sj = (*it)[si];
                StateDesc st;
                if (!sj.is_object() || !ReadText(st.name, sj, "name", ctx) || st.name.empty()) {
                    ctx.Error("a state needs a name");
                    continue;
                }
                CheckMembers(sj, {"name", "group", "clip", "blend", "speed", "speedParameter", "loop"}, ctx);
                std::string group;
                ReadText(group, sj, "group", ctx);
                st.fullPath = layer.name + "." + (group.empty() ? "" : group + ".") + st.name;
                st.shortHash = HashName(st.name);
                st.fullHash = HashName(st.fullPath);
                if (StateByName(layer, st.fullPath) >= 0) {
                    ctx.Error("state named twice: " + st.fullPath);
                    continue;
                }
                std::string clipName;
                if (ReadText(clipName, sj, "clip", ctx)) {
                    st.motion.kind = MotionKind::Clip;
                    st.motion.slot = b.Slot(clipName);
                } else if (auto bt = sj.find("blend"); bt != sj.end()) {
                    ReadScope sb(ctx, "blend");
                    st.motion = b.ReadBlend(*bt);
                }
                ReadNumber(st.speed, sj, "speed", ctx, -100.0f, 100.0f);
                if (sj.contains("speedParameter")) st.speedParameter = b.FloatParameter(sj, "speedParameter");
                bool loop;
                if (ReadFlag(loop, sj, "loop", ctx)) st.loop = loop ? 1 : 0;
                layer.states.push_back(std::move(st));
            }
        } else {
            ctx.Error("a layer needs a list of states");
        }
        if (layer.states.empty()) {
            ctx.Error("layer without states: " + layer.name);
            StateDesc empty;
            empty.name = "Empty";
            empty.fullPath = layer.name + ".Empty";
            empty.shortHash = HashName(empty.name);
            empty.fullHash = HashName(empty.fullPath);
            layer.states.push_back(std::move(empty));
        }
        std::string defaultState;
        if (ReadText(defaultState, lj, "defaultState", ctx)) {
            layer.defaultState = StateByName(layer, defaultState);
            if (layer.defaultState < 0) {
                ReadScope s(ctx, "defaultState");
                ctx.Error("no state named " + defaultState + "; the first state is the default");
                layer.defaultState = 0;
            }
        }

        // Transitions
        if (auto it = lj.find("transitions"); it != lj.end()) {
            ReadScope st(ctx, "transitions");
            if (!it->is_array() || it->size() > kMaxEntries) {
                ctx.Error("expected a list of transitions");
            } else {
                for (std::size_t ti = 0; ti < it->size(); ++ti) {
                    ReadScope sti(ctx, ti);
                    const Json& tj = (*it)[ti];
                    if (!tj.is_object()) {
                        ctx.Error("expected a transition object");
                        continue;
                    }
                    CheckMembers(tj, {"from", "to", "conditions", "duration", "fixed", "exitTime", "offset",
                                      "canTransitionToSelf"},
                                 ctx);
                    TransitionDesc t;
                    std::string from, to;
                    if (!ReadText(from, tj, "from", ctx) || !ReadText(to, tj, "to", ctx)) {
                        ctx.Error("a transition needs \"from\" and \"to\"");
                        continue;
                    }
                    t.from = from == "any" ? -1 : StateByName(layer, from);
                    t.to = StateByName(layer, to);
                    if ((from != "any" && t.from < 0) || t.to < 0) {
                        ctx.Error("no state named " + (t.to < 0 ? to : from));
                        continue;
                    }
                    ReadNumber(t.duration, tj, "duration", ctx, 0.0f, 3600.0f);
                    ReadFlag(t.fixedDuration, tj, "fixed", ctx);
                    t.hasExitTime = ReadNumber(t.exitTime, tj, "exitTime", ctx, 0.0f, 1000.0f);
                    ReadNumber(t.offset, tj, "offset", ctx, 0.0f, 1.0f);
                    ReadFlag(t.canTransitionToSelf, tj, "canTransitionToSelf", ctx);
                    bool ok = true;
                    if (auto c = tj.find("conditions"); c != tj.end()) {
                        ReadScope sc(ctx, "conditions");
                        if (!c->is_array()) {
                            ctx.Error("expected a list of conditions");
                            ok = false;
                        } else {
                            for (std::size_t ci = 0; ci < c->size() && ok; ++ci) {
                                ReadScope sci(ctx, ci);
                                TransitionCondition cond;
                                if (b.ReadCondition((*c)[ci], cond))
                                    t.conditions.push_back(cond);
                                else
                                    ok = false;  // a transition missing one of its conditions would fire early
                            }
                        }
                    }
                    if (!ok) continue;
                    if (t.conditions.empty() && !t.hasExitTime) {
                        ctx.Error("a transition needs conditions or an exit time");
                        continue;
                    }
                    int index = static_cast<int>(layer.transitions.size());
                    if (t.from < 0)
                        layer.anyStateTransitions.push_back(index);
                    else
                        layer.states[t.from].transitions.push_back(index);
                    layer.transitions.push_back(std::move(t));
                }
            }
        }
        graph->layers_.push_back(std::move(layer));
    }
    return graph;
}

std::shared_ptr<const AnimationGraph> AnimationGraph::LoadAsset(Assets& assets, std::string_view name) {
    auto text = assets.ReadText(name, ".json");
    if (!text) {
        Log::Error("Animation", "<color=red>Missing animation graph</color> [" + std::string(name) + "]");
        return nullptr;
    }
    // The content's parser: the same depth limit and syntax errors with line and column.
    const std::string file = std::string(name) + ".json";
    Json j = ContentLoader::Parse(*text, file);
    if (j.is_discarded()) return nullptr;
    ReadContext ctx(file, &assets);
    auto graph = AnimationGraph::FromJson(std::string(name), j, ctx, &assets);
    if (graph && graph->Layers().empty()) return nullptr;
    return graph;
}

}  // namespace platform
