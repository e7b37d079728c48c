/*
 * Turns the JSON description of an animation graph into an AnimationGraph, and answers lookups on
 * it by hash or name. LoadAsset reads and parses the text, then FromJson fills the graph through a
 * Builder that holds the building state. The order matters: clips defined in the file come first,
 * then parameters, then layers, and within a layer its states before its transitions, because each
 * piece turns names into indices of pieces already read. Faults go to the ReadContext, and reading
 * carries on with what is left.
 */
#include "platform/animation/AnimationGraph.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "platform/animation/AnimationRead.h"
#include "platform/core/Content.h"
#include "platform/core/Log.h"

namespace platform {

namespace {

using animation_read::ForEachRecord;

// Upper limit for the parameter list and for the states and transitions of one layer. A list of
// exactly 4096 entries is read; a longer one is refused as a whole, not cut short.
constexpr std::size_t kMaxEntries = 4096;

// The graph file's pieces, read by the content's field reader; names are resolved afterwards.
struct ParameterRecord {
    static constexpr std::string_view kTypeName = "animation parameter";
    std::string name;
    std::string type = "float";
    static void Describe(auto& f) { f.Field("name", &ParameterRecord::name).Field("type", &ParameterRecord::type); }
};

struct ConditionRecord {
    static constexpr std::string_view kTypeName = "transition condition";
    std::string parameter;
    std::string mode;  // empty: "greater" for numbers, "true" otherwise
    float value = 0.0f;
    static void Describe(auto& f) {
        f.Field("parameter", &ConditionRecord::parameter)
            .Field("mode", &ConditionRecord::mode)
            .Field("value", &ConditionRecord::value);
    }
};

struct ChildRecord {
    static constexpr std::string_view kTypeName = "blend child";
    // When empty, the child gets no slot (-1) but still takes its place in the blend.
    std::string clip;
    float threshold = 0.0f;
    Vec2 position{0.0f};
    float speed = 1.0f;
    static void Describe(auto& f) {
        f.Field("clip", &ChildRecord::clip)
            .Field("threshold", &ChildRecord::threshold)
            .Field("position", &ChildRecord::position)
            .Field("speed", &ChildRecord::speed)
            .Range(-100, 100);
    }
};

struct BlendRecord {
    static constexpr std::string_view kTypeName = "blend tree";
    std::string type = "1d";
    std::string parameter;
    // Looked up only for "2d"; a "1d" tree leaves its parameterY index at -1.
    std::string parameterY;
    static void Describe(auto& f) {
        f.Field("type", &BlendRecord::type)
            .Field("parameter", &BlendRecord::parameter)
            .Field("parameterY", &BlendRecord::parameterY);
    }
};

struct StateRecord {
    static constexpr std::string_view kTypeName = "animation state";
    std::string name;
    std::string group;
    std::string clip;
    float speed = 1.0f;
    std::string speedParameter;
    static void Describe(auto& f) {
        f.Field("name", &StateRecord::name)
            .Field("group", &StateRecord::group)
            .Field("clip", &StateRecord::clip)
            .Field("speed", &StateRecord::speed)
            .Range(-100, 100)
            .Field("speedParameter", &StateRecord::speedParameter);
    }
};

struct TransitionRecord {
    static constexpr std::string_view kTypeName = "animation transition";
    // The word "any" is reserved here for transitions out of any state. A state whose short name
    // is "any" can still be a source through its full path, such as "Base.any".
    std::string from;
    std::string to;
    float duration = 0.0f;
    bool fixed = false;
    // Zero is a valid exit time, so absence needs a value outside the range; Transition() tests
    // for it with isnan.
    float exitTime = std::numeric_limits<float>::quiet_NaN();  // none
    float offset = 0.0f;
    bool canTransitionToSelf = false;
    static void Describe(auto& f) {
        f.Field("from", &TransitionRecord::from)
            .Field("to", &TransitionRecord::to)
            .Field("duration", &TransitionRecord::duration)
            .Range(0, 3600)
            .Field("fixed", &TransitionRecord::fixed)
            .Field("exitTime", &TransitionRecord::exitTime)
            .Range(0, 1000)
            .Field("offset", &TransitionRecord::offset)
            .Range(0, 1)
            .Field("canTransitionToSelf", &TransitionRecord::canTransitionToSelf);
    }
};

struct LayerRecord {
    static constexpr std::string_view kTypeName = "animation layer";
    std::string name;
    // Has no effect on the first layer, which Layer() sets to 1.
    float weight = 1.0f;
    std::string blending = "override";
    bool ik = false;
    // An empty list and a missing one look the same here, so Layer() asks the JSON itself whether
    // the key is present.
    std::vector<std::string> mask;
    std::string defaultState;
    static void Describe(auto& f) {
        f.Field("name", &LayerRecord::name)
            .Field("weight", &LayerRecord::weight)
            .Range(0, 1)
            .Field("blending", &LayerRecord::blending)
            .Field("ik", &LayerRecord::ik)
            .Field("mask", &LayerRecord::mask)
            .Field("defaultState", &LayerRecord::defaultState);
    }
};

// Has no fields of its own: FromJson reads the three top-level keys by hand and names them to
// ReadFields.
struct GraphRecord {
    static constexpr std::string_view kTypeName = "animation graph";
    static void Describe(auto&) {}
};

/// Building state shared by the readers below.
struct Builder {
    // Not owned; the shared pointer in FromJson keeps the graph alive while the Builder works.
    AnimationGraph* graph;
    ReadContext& ctx;
    Assets* assets;
    // Must be filled before any layer is read. Slot() looks here first, so a clip defined in the
    // file wins over an asset of the same name.
    std::map<std::string, std::shared_ptr<AnimationClip>, std::less<>> inlineClips;
    // These two refer to the graph's own vectors and run in parallel: entry i of one belongs to
    // entry i of the other, so they must grow together.
    std::vector<std::string>& slotNames;
    std::vector<std::shared_ptr<const AnimationClip>>& slotClips;

    // Returns the slot of a clip name, creating it on first use. Naming "Walk", "Run", "Walk" in
    // turn gives 0, 1, 0, with each clip looked up once.
    int Slot(const std::string& clipName) {
        for (std::size_t i = 0; i < slotNames.size(); ++i)
            if (slotNames[i] == clipName) return static_cast<int>(i);
        std::shared_ptr<const AnimationClip> clip;
        if (auto it = inlineClips.find(clipName); it != inlineClips.end()) {
            // Without assets, or with a name that IsSafeName refuses, nothing is loaded and the
            // clip counts as not found.
            clip = it->second;
        } else if (assets != nullptr && Assets::IsSafeName(clipName)) {
            clip = assets->Load<AnimationClip>(clipName);
        }
        // A clip that was not found still gets a slot, with a null entry. The indices stay in
        // step, and later uses of the name find that slot without reporting the error again.
        if (!clip) ctx.Error("animation clip not found: " + clipName);
        slotNames.push_back(clipName);
        slotClips.push_back(std::move(clip));
        return static_cast<int>(slotNames.size()) - 1;
    }

    /// The float parameter of that name (reported under key when there is none), or -1.
    int FloatParameter(const std::string& name, const char* key) {
        // Finds only parameters already added to the graph, so all of them must be read before the
        // first layer.
        int index = graph->FindParameter(HashName(name));
        if (index < 0 || graph->Parameters()[index].type != ParameterType::Float) {
            ReadScope s(ctx, key);
            ctx.Error("no float parameter named " + name);
            return -1;
        }
        return index;
    }

    // Builds the motion of a blend tree. A result with a blend kind has at least one child; a
    // wrong type or an unusable child list gives kind None, and the state that owns it is kept.
    Motion ReadBlend(const Json& j) {
        Motion m;
        if (!j.is_object()) {
            ctx.Error("expected a blend tree object");
            return m;
        }
        BlendRecord r;
        TypeOf<BlendRecord>().ReadFields(&r, j, ctx, {"children"});
        if (r.type == "1d") {
            m.kind = MotionKind::Blend1D;
        } else if (r.type == "2d") {
            m.kind = MotionKind::Blend2D;
        } else {
            ReadScope s(ctx, "type");
            ctx.Error("blend type must be \"1d\" or \"2d\"");
            return m;
        }
        // An unknown parameter does not drop the tree: the error is reported, the index is -1 and
        // the children are still read.
        m.parameterX = FloatParameter(r.parameter, "parameter");
        if (m.kind == MotionKind::Blend2D) m.parameterY = FloatParameter(r.parameterY, "parameterY");
        auto it = j.find("children");
        if (it == j.end() || !it->is_array() || it->empty() || it->size() > 64) {
            ctx.Error("a blend tree needs a list of 1 to 64 children");
            m.kind = MotionKind::None;
            return m;
        }
        ForEachRecord<ChildRecord>(j, "children", ctx, false, [&](ChildRecord& c, const Json&) {
            BlendChild child;
            // Slots are handed out in file order, before the sort below. If "Run" (threshold 4) is
            // listed before "Walk" (1.5) and both are new, Run gets the lower slot although Walk
            // ends up as the first child.
            if (!c.clip.empty()) child.slot = Slot(c.clip);
            child.threshold = c.threshold;
            child.position = c.position;
            child.speed = c.speed;
            m.children.push_back(child);
        });
        // A 1D tree promises ascending thresholds. The stable sort keeps children with equal
        // thresholds in file order; 2D children stay as listed.
        if (m.kind == MotionKind::Blend1D)
            std::stable_sort(m.children.begin(), m.children.end(),
                             [](const BlendChild& a, const BlendChild& b) { return a.threshold < b.threshold; });
        if (m.children.empty()) m.kind = MotionKind::None;
        return m;
    }

    // Resolves one condition record into out. On false the fault has been reported and out may be
    // half filled, so the caller must throw it away.
    bool Condition(const ConditionRecord& c, TransitionCondition& out) {
        if (c.parameter.empty()) {
            ctx.Error("a condition needs a parameter");
            return false;
        }
        out.parameter = graph->FindParameter(HashName(c.parameter));
        if (out.parameter < 0) {
            ctx.Error("no parameter named " + c.parameter);
            return false;
        }
        ParameterType type = graph->Parameters()[out.parameter].type;
        std::string mode = !c.mode.empty() ? c.mode : type == ParameterType::Float ? "greater" : "true";
        // "trigger" is a second spelling of "true": both give the same mode, and either suits a
        // bool or a trigger parameter.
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
        // Bool and trigger parameters take only the true/false modes, and numbers only the
        // comparisons. Floats are also barred from the equality modes. So "equals" passes for an
        // int but not for a float, and "greater" is refused for a bool.
        bool boolish = type == ParameterType::Bool || type == ParameterType::Trigger;
        bool boolMode = out.mode == ConditionMode::If || out.mode == ConditionMode::IfNot;
        if (boolish != boolMode || (type == ParameterType::Float &&
                                    (out.mode == ConditionMode::Equals || out.mode == ConditionMode::NotEqual))) {
            ReadScope s(ctx, "mode");
            ctx.Error("mode " + mode + " does not suit parameter " + c.parameter);
            return false;
        }
        out.threshold = c.value;
        return true;
    }

    // Adds one parameter to the graph. Its default is taken from the raw JSON because the type to
    // read it as is known only from the record's "type".
    void Parameter(const ParameterRecord& r, const Json& e) {
        ParameterDesc d;
        d.name = r.name;
        if (d.name.empty()) {
            ctx.Error("a parameter needs a name");
            return;
        }
        d.id = HashName(d.name);
        // Lookups go by hash alone, so two different names with the same hash could not be told
        // apart. The first one stays and the later one is left out.
        if (graph->FindParameter(d.id) >= 0) {
            ctx.Error("parameter named twice (or a name clash): " + d.name);
            return;
        }
        // Stays null when there is no "default" key; the descriptor's zero or false then stands.
        const Json* def = nullptr;
        if (auto it = e.find("default"); it != e.end()) def = &*it;
        ReadScope sd(ctx, "default");
        if (r.type == "float") {
            d.type = ParameterType::Float;
            // Nothing here checks whether the default could be read, so the parameter is added
            // either way and references to it still resolve.
            if (def != nullptr) FieldTraits<float>::Read(d.defaultFloat, *def, ctx);
        } else if (r.type == "int") {
            d.type = ParameterType::Int;
            if (def != nullptr) FieldTraits<int>::Read(d.defaultInt, *def, ctx);
        } else if (r.type == "bool" || r.type == "trigger") {
            d.type = r.type == "bool" ? ParameterType::Bool : ParameterType::Trigger;
            if (def != nullptr) FieldTraits<bool>::Read(d.defaultBool, *def, ctx);
        } else {
            ctx.Error("unknown parameter type " + r.type);
            return;
        }
        graph->AddParameter(std::move(d));
    }

    // Builds one layer in a local LayerDesc and adds it to the graph at the end, whatever faults
    // were found on the way. That keeps li equal to the layer's index in the graph.
    void Layer(const LayerRecord& r, const Json& lj, std::size_t li) {
        LayerDesc layer;
        // The name also begins the full path of each state: in an unnamed third layer, "Idle"
        // becomes "Layer 2.Idle".
        layer.name = r.name.empty() ? "Layer " + std::to_string(li) : r.name;
        // The first layer gets full weight whatever the file says.
        layer.weight = li == 0 ? 1.0f : r.weight;
        if (r.blending == "additive") {
            layer.blending = LayerBlending::Additive;
        } else if (r.blending != "override") {
            // After an unknown word the layer keeps the default, override.
            ReadScope s(ctx, "blending");
            ctx.Error("blending must be \"override\" or \"additive\"");
        }
        layer.ikPass = r.ik;
        if (lj.contains("mask")) {
            ReadScope sm(ctx, "mask");
            // Bits are added from zero, so an empty list animates nothing, while a layer without
            // the key keeps the full mask. ["Root", "Hips"] sets bit 63 and the bit of the hips.
            layer.mask = 0;
            for (std::size_t i = 0; i < r.mask.size(); ++i) {
                if (r.mask[i] == "Root") {
                    layer.mask |= kMaskRoot;
                } else if (auto bone = HumanBoneFromName(r.mask[i])) {
                    layer.mask |= MaskBit(static_cast<int>(*bone));
                } else {
                    // Only the unknown name is skipped; the other names in the list still count.
                    ReadScope si(ctx, i);
                    ctx.Error("no humanoid bone named " + r.mask[i]);
                }
            }
        }

        // States
        auto states = lj.find("states");
        if (states == lj.end() || !states->is_array() || states->size() > kMaxEntries) {
            // No return here: the layer goes on and receives the placeholder state below.
            ctx.Error("a layer needs a list of states");
        } else {
            ForEachRecord<StateRecord>(lj, "states", ctx, false,
                                       [&](StateRecord& sr, const Json& sj) { State(layer, sr, sj); },
                                       {"blend", "loop"});
        }
        // Gives a layer at least one state, also when each listed state was left out, so that
        // defaultState 0 is a valid index. The placeholder has no motion.
        if (layer.states.empty()) {
            ctx.Error("layer without states: " + layer.name);
            StateDesc empty;
            empty.name = "Empty";
            empty.fullPath = layer.name + ".Empty";
            empty.shortHash = HashName(empty.name);
            empty.fullHash = HashName(empty.fullPath);
            layer.states.push_back(std::move(empty));
        }
        if (!r.defaultState.empty()) {
            // Accepts a short name or a full path, and can only work once the states are in place.
            layer.defaultState = StateByName(layer, r.defaultState);
            if (layer.defaultState < 0) {
                ReadScope s(ctx, "defaultState");
                ctx.Error("no state named " + r.defaultState + "; the first state is the default");
                layer.defaultState = 0;
            }
        }

        // Transitions
        if (auto t = lj.find("transitions"); t != lj.end() && t->is_array() && t->size() > kMaxEntries) {
            ReadScope st(ctx, "transitions");
            ctx.Error("expected a list of transitions");
        } else {
            // Transition() stores indices into layer.states, so the state list must be complete
            // and must not be reordered from here on.
            ForEachRecord<TransitionRecord>(lj, "transitions", ctx, false,
                                            [&](TransitionRecord& tr, const Json& tj) { Transition(layer, tr, tj); },
                                            {"conditions"});
        }
        graph->AddLayer(std::move(layer));
    }

    // Adds one state to the layer being built. Its position in layer.states is the index that
    // transitions and defaultState refer to, and a rejected state takes no index.
    void State(LayerDesc& layer, const StateRecord& r, const Json& sj) {
        if (r.name.empty()) {
            ctx.Error("a state needs a name");
            return;
        }
        StateDesc st;
        st.name = r.name;
        // With a group: "Base.Airborne.Jump". Without one: "Base.Jump".
        st.fullPath = layer.name + "." + (r.group.empty() ? "" : r.group + ".") + st.name;
        st.shortHash = HashName(st.name);
        st.fullHash = HashName(st.fullPath);
        // Only the full path has to be new, so groups may share a short name: "Base.Airborne.Jump"
        // and "Base.Ground.Jump" can both exist. The short name "Jump" then finds the one listed
        // first.
        if (StateByName(layer, st.fullPath) >= 0) {
            ctx.Error("state named twice: " + st.fullPath);
            return;
        }
        // A clip takes precedence over a blend tree when both are given. With neither, the motion
        // stays None.
        if (!r.clip.empty()) {
            st.motion.kind = MotionKind::Clip;
            st.motion.slot = Slot(r.clip);
        } else if (auto bt = sj.find("blend"); bt != sj.end()) {
            ReadScope sb(ctx, "blend");
            st.motion = ReadBlend(*bt);
        }
        st.speed = r.speed;
        if (!r.speedParameter.empty()) st.speedParameter = FloatParameter(r.speedParameter, "speedParameter");
        // Read by hand because there are three outcomes: true gives 1, false gives 0, and a
        // missing or unreadable value leaves -1, which follows the clip.
        if (auto l = sj.find("loop"); l != sj.end()) {
            ReadScope sl(ctx, "loop");
            bool loop = false;
            if (ReadBool(loop, *l, ctx)) st.loop = loop ? 1 : 0;
        }
        layer.states.push_back(std::move(st));
    }

    // Resolves both ends, collects the conditions, and only then files the transition, so one that
    // is rejected leaves no trace in the layer.
    void Transition(LayerDesc& layer, const TransitionRecord& r, const Json& tj) {
        if (r.from.empty() || r.to.empty()) {
            ctx.Error("a transition needs \"from\" and \"to\"");
            return;
        }
        TransitionDesc t;
        // Here -1 stands both for "any" and for a name that was not found, so the check below
        // looks at the text again: "any" passes, a misspelt state is refused. The word has no
        // special meaning in "to".
        t.from = r.from == "any" ? -1 : StateByName(layer, r.from);
        t.to = StateByName(layer, r.to);
        if ((r.from != "any" && t.from < 0) || t.to < 0) {
            ctx.Error("no state named " + (t.to < 0 ? r.to : r.from));
            return;
        }
        t.duration = r.duration;
        t.fixedDuration = r.fixed;
        // From here on the flag tells whether there is an exit time; the NaN marker is replaced by
        // 0 and does not reach the graph.
        t.hasExitTime = !std::isnan(r.exitTime);
        t.exitTime = t.hasExitTime ? r.exitTime : 0.0f;
        t.offset = r.offset;
        t.canTransitionToSelf = r.canTransitionToSelf;
        // A transition missing one of its conditions would fire early: any fault in them leaves it out.
        bool ok = true;
        if (auto c = tj.find("conditions"); c != tj.end() && !c->is_array()) {
            ReadScope sc(ctx, "conditions");
            ctx.Error("expected a list of conditions");
            ok = false;
        }
        // Faults that the record reader reports by itself do not clear ok, so the error count is
        // compared as well.
        const int before = ctx.Errors();
        ForEachRecord<ConditionRecord>(tj, "conditions", ctx, true, [&](ConditionRecord& cr, const Json&) {
            TransitionCondition cond;
            // After the first fault the remaining conditions are no longer resolved, since the
            // transition is lost anyway.
            if (ok && Condition(cr, cond))
                t.conditions.push_back(cond);
            else
                ok = false;
        });
        if (!ok || ctx.Errors() != before) return;
        // With neither of them, nothing would hold the transition back.
        if (t.conditions.empty() && !t.hasExitTime) {
            ctx.Error("a transition needs conditions or an exit time");
            return;
        }
        // Taken before the push below, so it is the index the transition will have. With states
        // Idle, Walk, Jump and transitions Idle to Walk, Jump to Idle, any to Jump, state 0 lists
        // 0, state 2 lists 1 and the any-state list holds 2.
        int index = static_cast<int>(layer.transitions.size());
        if (t.from < 0)
            layer.anyStateTransitions.push_back(index);
        else
            layer.states[t.from].transitions.push_back(index);
        layer.transitions.push_back(std::move(t));
    }

    // Compares hashes, not text, against both the short name and the full path; the first match in
    // file order wins. It works on a layer that is not in the graph yet, which FindState could not
    // do.
    static int StateByName(const LayerDesc& layer, std::string_view name) {
        int h = HashName(name);
        for (std::size_t i = 0; i < layer.states.size(); ++i)
            if (layer.states[i].shortHash == h || layer.states[i].fullHash == h) return static_cast<int>(i);
        return -1;
    }
};

}  // namespace

int AnimationGraph::FindParameter(int id) const {
    // Binary search for the first id not below the wanted one, which may be a larger id, hence the
    // equality test after it. With ids 7 and 20, searching for 8 stops at 20 and gives -1. The
    // result is an index into parameters_, which keeps file order.
    auto it = std::lower_bound(parameterIndex_.begin(), parameterIndex_.end(), id,
                               [](const std::pair<int, int>& e, int v) { return e.first < v; });
    return it != parameterIndex_.end() && it->first == id ? it->second : -1;
}

// An invalid layer index gives -1. When groups share a short name, its hash finds the first such
// state; the full-path hash picks a particular one.
int AnimationGraph::FindState(int layer, int hash) const {
    if (layer < 0 || layer >= static_cast<int>(layers_.size())) return -1;
    const auto& states = layers_[layer].states;
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].shortHash == hash || states[i].fullHash == hash) return static_cast<int>(i);
    return -1;
}

// Both ways of matching are tried on each slot in turn, so the lowest matching slot wins,
// whichever way it matched.
int AnimationGraph::FindSlot(std::string_view name) const {
    for (std::size_t i = 0; i < slotNames_.size(); ++i) {
        std::string_view s = slotNames_[i];
        if (s == name) return static_cast<int>(i);
        auto slash = s.rfind('/');
        // For "anim/Jump" the slash is at 4 and the rest from 5 is "Jump". A name without a slash
        // matches only as a whole.
        if (slash != std::string_view::npos && s.substr(slash + 1) == name) return static_cast<int>(i);
    }
    return -1;
}

std::shared_ptr<AnimationGraph> AnimationGraph::FromJson(std::string name, const Json& j, ReadContext& ctx,
                                                         Assets* assets) {
    // The only case that returns null. Other faults are left in ctx, and the graph comes back with
    // whatever could be read, possibly without layers.
    if (!j.is_object()) {
        ctx.Error("expected a graph object");
        return nullptr;
    }
    auto graph = std::make_shared<AnimationGraph>();
    graph->name_ = std::move(name);
    GraphRecord top;
    TypeOf<GraphRecord>().ReadFields(&top, j, ctx, {"parameters", "clips", "layers"});
    // The values follow the order in which Builder declares its members. The slot vectors are
    // private to the graph, so this member function passes references to them.
    Builder b{graph.get(), ctx, assets, {}, graph->slotNames_, graph->slotClips_};

    // Clips defined in the file, by name
    if (auto it = j.find("clips"); it != j.end()) {
        ReadScope s(ctx, "clips");
        if (!it->is_object()) {
            ctx.Error("expected an object of clips by name");
        } else {
            for (auto c = it->begin(); c != it->end(); ++c) {
                ReadScope sc(ctx, c.key());
                // A clip that fails to read is not registered, so a state naming it falls through
                // to the asset lookup in Slot().
                if (auto clip = AnimationClip::FromJson(c.key(), c.value(), ctx)) b.inlineClips[c.key()] = clip;
            }
        }
    }

    if (auto it = j.find("parameters"); it != j.end() && it->is_array() && it->size() > kMaxEntries) {
        ReadScope s(ctx, "parameters");
        ctx.Error("expected a list of parameters");
    } else {
        // Has to finish before the layers: blend trees, speed parameters and conditions look
        // parameters up by name.
        ForEachRecord<ParameterRecord>(j, "parameters", ctx, false,
                                       [&](ParameterRecord& r, const Json& e) { b.Parameter(r, e); }, {"default"});
    }

    auto layers = j.find("layers");
    if (layers == j.end() || !layers->is_array() || layers->empty()) {
        ctx.Error("a graph needs a list of layers");
        return graph;
    }
    std::size_t index = 0;
    ForEachRecord<LayerRecord>(j, "layers", ctx, false,
                               [&](LayerRecord& r, const Json& lj) {
                                   // Builds at most 32 layers. The index also gives the fallback
                                   // name and marks the first layer, so it advances only when a
                                   // layer is built.
                                   if (index < 32) b.Layer(r, lj, index++);
                               },
                               {"states", "transitions"});
    return graph;
}

// The index entry is made before the push, when the size is still the new parameter's position.
// Sorting on each call keeps FindParameter usable between additions, which the duplicate check in
// Builder relies on. Ids must be unique, and the caller checks that.
void AnimationGraph::AddParameter(ParameterDesc parameter) {
    parameterIndex_.emplace_back(parameter.id, static_cast<int>(parameters_.size()));
    std::sort(parameterIndex_.begin(), parameterIndex_.end());
    parameters_.push_back(std::move(parameter));
}

void AnimationGraph::AddLayer(LayerDesc layer) { layers_.push_back(std::move(layer)); }

// Returns null when the text is missing, does not parse, is not an object or yields no layers.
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
    // The file name goes into the context so that faults can be traced to their file.
    ReadContext ctx(file, &assets);
    auto graph = AnimationGraph::FromJson(std::string(name), j, ctx, &assets);
    // FromJson may return a graph without layers. Refusing it here means that a loaded graph has
    // at least one layer, each with at least one state.
    if (graph && graph->Layers().empty()) return nullptr;
    return graph;
}

}  // namespace platform
