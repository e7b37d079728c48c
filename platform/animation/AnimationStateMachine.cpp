/*
 * Handles what gameplay asks of a state machine: choosing the graph, setting parameters and layer
 * weights, and requesting states. Most calls that need the graph go through NeedGraph, which binds
 * it on first use, and then turn a name or hash into an index. Play and CrossFade leave a request
 * on a layer instead of switching its state at once. Bad input is refused through Fault, which
 * keeps the old value and logs each kind of problem once.
 */
#include "platform/animation/AnimationStateMachine.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/animation/AnimationSystem.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"

namespace platform {

AnimationStateMachine::AnimationStateMachine() {
    events_.reserve(16);
    reported_.reserve(4);
}

AnimationStateMachine::~AnimationStateMachine() = default;

void AnimationStateMachine::OnEnable() { GetWorld().GetSystem<AnimationSystem>().Add(this); }

void AnimationStateMachine::OnDisable() {
    // The system may already be gone at this point, so it is looked up and a null result is
    // accepted.
    if (AnimationSystem* s = GetWorld().FindSystem<AnimationSystem>()) s->Remove(this);
}

// ---- Faults ----

void AnimationStateMachine::Fault(const char* what, std::string_view name, int key) const {
    // The tag combines the message with the key, so a parameter id can be reported once as missing
    // and once as having another type, while a call repeated each frame does not flood the log.
    int tag = key ^ HashName(what);
    if (std::find(reported_.begin(), reported_.end(), tag) != reported_.end()) return;
    reported_.push_back(tag);
    std::string shown = name.empty() ? "id " + std::to_string(key) : std::string(name);
    Log::Error("Animation", "<color=red>" + std::string(what) + "</color> [" + shown + "] on " + Owner().Name());
}

bool AnimationStateMachine::NeedGraph() const {
    if (bound_) return true;
    // The base of an override graph takes precedence over the plain graph. Callers may use bound_
    // once this has returned true.
    const auto& wanted = overrides_ ? overrides_->Base() : graph;
    if (wanted) {
        const_cast<AnimationStateMachine*>(this)->Bind(false);
        return true;
    }
    Fault("Missing animation graph", Owner().Name(), 0);
    return false;
}

// ---- Graph ----

void AnimationStateMachine::SetGraph(std::shared_ptr<const AnimationGraph> newGraph) {
    graph = std::move(newGraph);
    // Overrides left in place would win over the graph just set, because their base is preferred.
    overrides_.reset();
    Bind(false);
}

void AnimationStateMachine::SetOverrides(std::shared_ptr<AnimationOverrides> overrides) {
    overrides_ = std::move(overrides);
    const auto& wanted = overrides_ ? overrides_->Base() : graph;
    // Passes true only when the wanted graph is the very object already bound, as when new
    // overrides share the same base. Null overrides fall back to the plain graph.
    Bind(wanted == bound_);
}

void AnimationStateMachine::Rebind() {
    Bind(false);
    // Bones are searched again, but those that resolve to the same object keep their rest pose, so
    // this can be called in the middle of an animation.
    skeletonBound_ = false;
    BindSkeleton();
}

// ---- Parameters ----

int AnimationStateMachine::ParameterIndex(int id, ParameterType type, std::string_view name) const {
    // The common gate for typed parameter access: -1 means there is no graph, no such id or
    // another type, each already reported. Types must match exactly, so an Int cannot be set as a
    // Float.
    if (!NeedGraph()) return -1;
    int index = bound_->FindParameter(id);
    if (index < 0) {
        Fault("Missing animation parameter", name, id);
        return -1;
    }
    if (bound_->Parameters()[index].type != type) {
        Fault("Animation parameter of another type", name, id);
        return -1;
    }
    return index;
}

void AnimationStateMachine::SetFloat(int id, float value, std::string_view name) {
    if (!std::isfinite(value)) {
        Fault("Refused non-finite animation value", name, id);
        return;
    }
    int i = ParameterIndex(id, ParameterType::Float, name);
    if (i >= 0) {
        values_[i].f = value;
        // A direct set is a jump, so damping that follows starts from rest instead of continuing
        // with the old speed.
        values_[i].velocity = 0.0f;
    }
}

void AnimationStateMachine::SetFloatDamped(int id, float target, float dampTime, float deltaTime,
                                           std::string_view name) {
    if (!std::isfinite(target) || !std::isfinite(dampTime) || !std::isfinite(deltaTime)) {
        Fault("Refused non-finite animation value", name, id);
        return;
    }
    int i = ParameterIndex(id, ParameterType::Float, name);
    // A step of zero or less leaves both value and velocity as they are.
    if (i < 0 || deltaTime <= 0.0f) return;
    ParameterValue& v = values_[i];
    // Without a damping time the value snaps to the target.
    if (dampTime <= 0.0f) {
        v.f = target;
        v.velocity = 0.0f;
        return;
    }
    // The velocity is kept with the parameter from call to call, so the motion stays smooth even
    // if the target changes on the way.
    v.f = SmoothDamp(v.f, target, v.velocity, dampTime, deltaTime);
}

float AnimationStateMachine::GetFloat(int id, std::string_view name) const {
    int i = ParameterIndex(id, ParameterType::Float, name);
    return i >= 0 ? values_[i].f : 0.0f;
}

void AnimationStateMachine::SetBool(int id, bool value, std::string_view name) {
    int i = ParameterIndex(id, ParameterType::Bool, name);
    if (i >= 0) values_[i].b = value;
}

bool AnimationStateMachine::GetBool(int id, std::string_view name) const {
    // Triggers are handled before ParameterIndex, which would report them as being of another
    // type.
    if (!NeedGraph()) return false;
    int i = bound_->FindParameter(id);
    // A trigger reads like a bool: set until consumed.
    if (i >= 0 && bound_->Parameters()[i].type == ParameterType::Trigger) return values_[i].b;
    i = ParameterIndex(id, ParameterType::Bool, name);
    return i >= 0 && values_[i].b;
}

void AnimationStateMachine::SetInteger(int id, int value, std::string_view name) {
    int i = ParameterIndex(id, ParameterType::Int, name);
    if (i >= 0) values_[i].i = value;
}

int AnimationStateMachine::GetInteger(int id, std::string_view name) const {
    int i = ParameterIndex(id, ParameterType::Int, name);
    return i >= 0 ? values_[i].i : 0;
}

// Serves both directions: true arms the trigger and false withdraws one that has not been
// consumed.
void AnimationStateMachine::SetTriggerValue(int id, bool value, std::string_view name) {
    int i = ParameterIndex(id, ParameterType::Trigger, name);
    if (i >= 0) values_[i].b = value;
}

// Only asks the bound graph and does not bind one, so it is false before the first bind and logs
// nothing.
bool AnimationStateMachine::HasParameter(int id) const { return bound_ && bound_->FindParameter(id) >= 0; }

int AnimationStateMachine::ParameterCount() const { return bound_ ? static_cast<int>(bound_->Parameters().size()) : 0; }

const ParameterDesc* AnimationStateMachine::ParameterAt(int index) const {
    if (!bound_ || index < 0 || index >= ParameterCount()) return nullptr;
    return &bound_->Parameters()[index];
}

// ---- Layers ----

int AnimationStateMachine::LayerCount() const { return static_cast<int>(layers_.size()); }

int AnimationStateMachine::LayerIndex(std::string_view name) const {
    if (!bound_) return -1;
    for (std::size_t i = 0; i < bound_->Layers().size(); ++i)
        if (bound_->Layers()[i].name == name) return static_cast<int>(i);
    return -1;
}

float AnimationStateMachine::GetLayerWeight(int layer) const {
    if (layer < 0 || layer >= LayerCount()) return 0.0f;
    return layers_[layer].weight;
}

void AnimationStateMachine::SetLayerWeight(int layer, float weight) {
    if (!NeedGraph()) return;
    if (layer < 0 || layer >= LayerCount()) {
        Fault("Missing animation layer", {}, layer);
        return;
    }
    if (!std::isfinite(weight)) {
        Fault("Refused non-finite animation value", "layer weight", layer);
        return;
    }
    // The base layer keeps its weight; the call is ignored without a report.
    if (layer == 0) return;
    layers_[layer].weight = Clamp01(weight);
}

// ---- States ----

AnimationStateInfo AnimationStateMachine::CurrentState(int layer) const {
    if (layer < 0 || layer >= LayerCount()) return {};
    return Info(layer, layers_[layer].current);
}

AnimationStateInfo AnimationStateMachine::NextState(int layer) const {
    if (layer < 0 || layer >= LayerCount() || !layers_[layer].inTransition) return {};
    return Info(layer, layers_[layer].next);
}

bool AnimationStateMachine::IsInTransition(int layer) const {
    return layer >= 0 && layer < LayerCount() && layers_[layer].inTransition;
}

bool AnimationStateMachine::HasState(int layer, std::string_view name) const {
    return bound_ && bound_->FindState(layer, HashName(name)) >= 0;
}

// Turns the caller's layer into a valid index. A given layer must contain the state, while a
// negative one means the lowest layer that has it. Each failure is reported and gives -1.
int AnimationStateMachine::ResolveLayer(int hash, int layer, std::string_view name) const {
    if (layer >= LayerCount()) {
        Fault("Missing animation layer", name, layer);
        return -1;
    }
    if (layer >= 0) {
        if (bound_->FindState(layer, hash) < 0) {
            Fault("Missing animation state", name, hash);
            return -1;
        }
        return layer;
    }
    for (int l = 0; l < LayerCount(); ++l)
        if (bound_->FindState(l, hash) >= 0) return l;
    Fault("Missing animation state", name, hash);
    return -1;
}

void AnimationStateMachine::Play(std::string_view state, int layer, float normalizedTime) {
    if (!NeedGraph()) return;
    // Negative infinity passes this check and is stored as the request's time; only NaN and
    // positive infinity are refused.
    if (std::isnan(normalizedTime) || normalizedTime == std::numeric_limits<float>::infinity()) {
        Fault("Refused non-finite animation value", state, HashName(state));
        return;
    }
    int hash = HashName(state);
    int l = ResolveLayer(hash, layer, state);
    if (l < 0) return;
    Request& r = layers_[l].request;
    // A layer holds a single request, so a newer one replaces it. Resetting first keeps fields of
    // an earlier cross-fade from leaking in.
    r = {};
    r.kind = RequestKind::Play;
    r.state = bound_->FindState(l, hash);
    r.time = normalizedTime;
}

void AnimationStateMachine::CrossFade(std::string_view state, float normalizedDuration, int layer,
                                      float normalizedOffset, float normalizedTransitionTime) {
    if (!NeedGraph()) return;
    if (!std::isfinite(normalizedDuration) || !std::isfinite(normalizedOffset) ||
        !std::isfinite(normalizedTransitionTime)) {
        Fault("Refused non-finite animation value", state, HashName(state));
        return;
    }
    int hash = HashName(state);
    int l = ResolveLayer(hash, layer, state);
    if (l < 0) return;
    Request& r = layers_[l].request;
    r = {};
    r.kind = RequestKind::CrossFade;
    r.state = bound_->FindState(l, hash);
    // A negative duration becomes 0.
    r.duration = std::max(0.0f, normalizedDuration);
    r.offset = normalizedOffset;
    r.transitionTime = normalizedTransitionTime;
    r.fixed = false;
}

void AnimationStateMachine::CrossFadeInFixedTime(std::string_view state, float seconds, int layer, float secondsOffset,
                                                 float normalizedTransitionTime) {
    // The seconds travel in the same duration and offset fields as normalised values, and the
    // fixed flag tells the two apart. The transition time stays normalised either way.
    CrossFade(state, seconds, layer, secondsOffset, normalizedTransitionTime);
    int l = layer >= 0 ? layer : ResolveLayer(HashName(state), -1, state);
    if (l >= 0 && l < LayerCount() && layers_[l].request.kind == RequestKind::CrossFade)
        layers_[l].request.fixed = true;
}

// The hash and value lists run in parallel. An unknown curve reads as 0 and is not reported.
float AnimationStateMachine::GetFloatCurve(std::string_view name) const {
    int h = HashName(name);
    for (std::size_t i = 0; i < curveHashes_.size(); ++i)
        if (curveHashes_[i] == h) return curveValues_[i];
    return 0.0f;
}

}  // namespace platform
