// State evaluation of AnimationStateMachine: binding a graph, requests, transitions, sampling, the pass.

#include <algorithm>
#include <bit>
#include <cmath>

#include "platform/animation/AnimationStateMachine.h"
#include "platform/core/Reflection.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"

namespace platform {

namespace {

constexpr float kMissingClipLength = 1.0f;  // a state without a clip still runs, as if one second long
// Caps the calls when a long frame covers many loops: a 0.1 s clip in a 1 s pass loops ten times,
// yet each of its events is called four times.
constexpr int kMaxEventRepeats = 4;         // loops of one event within a single pass

}  // namespace

// ---- Binding ----

void AnimationStateMachine::Bind(bool keepState) {
    // With overrides set, their base graph is played and the machine's own graph is ignored.
    const std::shared_ptr<const AnimationGraph>& wanted = overrides_ ? overrides_->Base() : graph;
    // Parameter values and layer states are indexed by the graph's own lists, so they can be kept
    // only when the same graph is bound again.
    bool sameGraph = keepState && bound_ && wanted == bound_;
    bound_ = wanted;
    if (!bound_) {
        layers_.clear();
        values_.clear();
        clips_.clear();
        slotCurves_.clear();
        curveHashes_.clear();
        curveParameters_.clear();
        curveValues_.clear();
        return;
    }
    if (!sameGraph) {
        // Runs parallel to the graph's parameter list: the index of a parameter is also the index
        // of its value.
        values_.assign(bound_->Parameters().size(), ParameterValue{});
        for (std::size_t i = 0; i < values_.size(); ++i) {
            const ParameterDesc& d = bound_->Parameters()[i];
            values_[i].f = d.defaultFloat;
            values_[i].i = d.defaultInt;
            values_[i].b = d.defaultBool;
        }
    }
    // childWeights_ is a scratch buffer sized for the largest blend in the graph, so MotionWeights
    // can fill it without resizing. It holds at least one entry because SamplePlayback writes the
    // first one for a plain clip too.
    std::size_t maxChildren = 1;
    for (const LayerDesc& l : bound_->Layers())
        for (const StateDesc& s : l.states) maxChildren = std::max(maxChildren, s.motion.children.size());
    childWeights_.assign(maxChildren, 0.0f);
    // Has to run before ResetStates, which works out state lengths from the clips. For blends that
    // also takes the parameter values and the weight buffer set up above.
    RefreshClips();
    if (!sameGraph) {
        layers_.assign(bound_->Layers().size(), LayerState{});
        ResetStates();
    }
}

// Rebuilds the clip of each slot and all the curve tables derived from them. Bind calls it, and so
// does RunPass when the overrides' version changes. Layer states and parameters are left alone, so
// clips can be swapped while a state plays on.
void AnimationStateMachine::RefreshClips() {
    const std::size_t slots = bound_->SlotClips().size();
    clips_.resize(slots);
    for (std::size_t i = 0; i < slots; ++i)
        clips_[i] = overrides_ ? overrides_->Effective(static_cast<int>(i)) : bound_->SlotClips()[i];
    overridesVersion_ = overrides_ ? overrides_->Version() : 0;

    // The curve table: every curve name of the clips that play, and the float parameter each one drives.
    curveHashes_.clear();
    // slotCurves_[slot][c] is the table index of the c-th curve of that slot's clip. Clips with
    // the curves A, B and with B alone give the table [A, B] and the maps {0, 1} and {1}, so both
    // add to the same B.
    slotCurves_.assign(slots, {});
    for (std::size_t i = 0; i < slots; ++i) {
        if (!clips_[i]) continue;
        for (const FloatCurve& c : clips_[i]->Curves()) {
            int h = HashName(c.name);
            auto it = std::find(curveHashes_.begin(), curveHashes_.end(), h);
            int index = static_cast<int>(it - curveHashes_.begin());
            if (it == curveHashes_.end()) curveHashes_.push_back(h);
            slotCurves_[i].push_back(index);
        }
    }
    // A curve whose name matches no float parameter stays at -1. It is still blended, but RunPass
    // writes it to no parameter.
    curveParameters_.assign(curveHashes_.size(), -1);
    for (std::size_t k = 0; k < curveHashes_.size(); ++k) {
        int p = bound_->FindParameter(curveHashes_[k]);
        if (p >= 0 && bound_->Parameters()[p].type == ParameterType::Float) curveParameters_[k] = p;
    }
    curveValues_.assign(curveHashes_.size(), 0.0f);
    layerCurves_.assign(curveHashes_.size(), 0.0f);
    layerHasCurve_.assign(curveHashes_.size(), 0);
}

// Replaces each layer's whole state, so a pending request and a running transition are dropped and
// the weight returns to the graph's value.
void AnimationStateMachine::ResetStates() {
    for (std::size_t l = 0; l < layers_.size(); ++l) {
        const LayerDesc& d = bound_->Layers()[l];
        LayerState& L = layers_[l];
        L = LayerState{};
        L.weight = d.weight;
        L.current.state = d.defaultState;
        L.current.length = StateLength(static_cast<int>(l), d.defaultState);
    }
}

// Null stands both for a slot out of range and for a slot without a clip; callers treat the two
// alike.
const AnimationClip* AnimationStateMachine::SlotClip(int slot) const {
    return slot >= 0 && slot < static_cast<int>(clips_.size()) ? clips_[slot].get() : nullptr;
}

// ---- Motions ----

void AnimationStateMachine::MotionWeights(const Motion& m) {
    // Fills the first n entries of childWeights_ with weights that add up to 1. The buffer is
    // shared: the next call, including one made through StateLength, overwrites it, so the weights
    // must be used before any other motion is measured.
    const std::size_t n = m.children.size();
    std::fill(childWeights_.begin(), childWeights_.begin() + static_cast<std::ptrdiff_t>(n), 0.0f);
    if (n == 0) return;
    if (n == 1) {
        childWeights_[0] = 1.0f;
        return;
    }
    if (m.kind == MotionKind::Blend1D) {
        // A blend without a parameter is evaluated at 0.
        float p = m.parameterX >= 0 ? values_[m.parameterX].f : 0.0f;
        if (p <= m.children.front().threshold) {
            childWeights_[0] = 1.0f;
            return;
        }
        if (p >= m.children.back().threshold) {
            childWeights_[n - 1] = 1.0f;
            return;
        }
        for (std::size_t i = 0; i + 1 < n; ++i) {
            float t0 = m.children[i].threshold, t1 = m.children[i + 1].threshold;
            if (p >= t0 && p < t1) {
                // The part of the way from one threshold to the next. With thresholds 0, 2 and 6
                // and a parameter of 3, f is 1 / 4, so the weights are 0, 0.75 and 0.25.
                float f = t1 > t0 ? (p - t0) / (t1 - t0) : 1.0f;
                childWeights_[i] = 1.0f - f;
                childWeights_[i + 1] = f;
                return;
            }
        }
        // Reached when no interval holds the value, as with a NaN parameter; one child still gets
        // the full weight.
        childWeights_[n - 1] = 1.0f;
        return;
    }
    // 2D: gradient-band interpolation over the children's positions.
    Vec2 p(m.parameterX >= 0 ? values_[m.parameterX].f : 0.0f, m.parameterY >= 0 ? values_[m.parameterY].f : 0.0f);
    float sum = 0.0f;
    // A child starts at full weight and loses it as p moves from it towards another child; the
    // strictest neighbour decides. With children at (0, 0), (1, 0) and (0, 1) and p at (0.25, 0),
    // the weights are 0.75, 0.25 and 0.
    for (std::size_t i = 0; i < n; ++i) {
        Vec2 pi = m.children[i].position;
        float w = 1.0f;
        for (std::size_t j = 0; j < n && w > 0.0f; ++j) {
            if (j == i) continue;
            Vec2 d = m.children[j].position - pi;
            float len2 = glm::dot(d, d);
            // Children at the same position have no direction between them, and dividing by a zero
            // distance must be avoided. They do not limit each other and share the weight when the
            // sum is normalised.
            if (len2 <= 0.0f) continue;
            w = std::min(w, Clamp01(1.0f - glm::dot(p - pi, d) / len2));
        }
        childWeights_[i] = w;
        sum += w;
    }
    // The raw weights need not add up to 1, and every user of childWeights_ counts on that.
    if (sum > 0.0f) {
        for (std::size_t i = 0; i < n; ++i) childWeights_[i] /= sum;
        return;
    }
    // If every child was cut to 0 there is nothing to normalise, so the nearest one plays alone.
    // Squared distances are enough for the comparison.
    std::size_t nearest = 0;
    float best = INFINITY;
    for (std::size_t i = 0; i < n; ++i) {
        Vec2 d = m.children[i].position - p;
        float dist = glm::dot(d, d);
        if (dist < best) best = dist, nearest = i;
    }
    childWeights_[nearest] = 1.0f;
}

// Seconds for one run through the state, without the state's own speed, which StateSpeed supplies.
// A blend takes the weighted mean of its children: 1 s at weight 0.75 and 2 s at 0.25 give 1.25 s.
// For blends this overwrites childWeights_.
float AnimationStateMachine::StateLength(int layer, int state) {
    if (state < 0) return kMissingClipLength;
    const Motion& m = bound_->Layers()[layer].states[state].motion;
    if (m.kind == MotionKind::Clip) {
        const AnimationClip* c = SlotClip(m.slot);
        return c ? c->Length() : kMissingClipLength;
    }
    if (m.kind == MotionKind::None) return kMissingClipLength;
    MotionWeights(m);
    float length = 0.0f;
    for (std::size_t i = 0; i < m.children.size(); ++i) {
        const AnimationClip* c = SlotClip(m.children[i].slot);
        // A child played backwards still takes a positive time, so the sign is dropped; the lower
        // bound keeps a speed of 0 from dividing by zero.
        float speedAbs = std::max(std::fabs(m.children[i].speed), 1e-3f);
        length += childWeights_[i] * (c ? c->Length() : kMissingClipLength) / speedAbs;
    }
    // EvaluateLayer divides by this length, so it must never be 0.
    return length > 1e-4f ? length : kMissingClipLength;
}

float AnimationStateMachine::StateSpeed(int layer, int state) const {
    if (state < 0) return 1.0f;
    const StateDesc& s = bound_->Layers()[layer].states[state];
    return s.speed * (s.speedParameter >= 0 ? values_[s.speedParameter].f : 1.0f);
}

bool AnimationStateMachine::StateLoops(int layer, int state) const {
    if (state < 0) return false;
    const StateDesc& s = bound_->Layers()[layer].states[state];
    // A negative setting leaves the choice to the clip; 0 or above overrides it, and only 1 loops.
    if (s.loop >= 0) return s.loop == 1;
    const Motion& m = s.motion;
    if (m.kind == MotionKind::Clip) {
        const AnimationClip* c = SlotClip(m.slot);
        return c != nullptr && c->Loop();
    }
    // A blend has a single loop flag, taken from the first child that has a clip, whatever the
    // weights are.
    for (const BlendChild& child : m.children)
        if (const AnimationClip* c = SlotClip(child.slot)) return c->Loop();
    return false;
}

AnimationStateInfo AnimationStateMachine::Info(int layer, const Playback& p) const {
    AnimationStateInfo info;
    if (!bound_ || p.state < 0) return info;
    const StateDesc& s = bound_->Layers()[layer].states[p.state];
    info.shortNameHash = s.shortHash;
    info.fullPathHash = s.fullHash;
    // Not wrapped at the loop point: 2.25 means a quarter of the way through the third loop.
    info.normalizedTime = static_cast<float>(p.time);
    info.length = p.length;
    info.speed = StateSpeed(layer, p.state);
    info.loop = StateLoops(layer, p.state);
    info.valid = true;
    return info;
}

// ---- Requests and transitions ----

void AnimationStateMachine::StartState(int layer, int state, float normalizedTime, float durationSeconds,
                                       bool /*restartOnSelf*/) {
    LayerState& L = layers_[layer];
    Playback p;
    p.state = state;
    p.time = p.previous = normalizedTime;
    p.length = StateLength(layer, state);
    // Without a duration the state is cut to at once, which also ends any transition that was
    // running.
    if (durationSeconds <= 0.0f) {
        L.current = p;
        L.inTransition = false;
        return;
    }
    // A new transition while one runs starts from the state being left.
    L.next = p;
    // L.current plays on beside L.next until EvaluateLayer finds the duration used up and moves
    // L.next into its place.
    L.inTransition = true;
    L.transitionElapsed = 0.0f;
    L.transitionDuration = durationSeconds;
}

void AnimationStateMachine::ApplyRequest(int layer) {
    LayerState& L = layers_[layer];
    Request r = L.request;
    // Taken off the layer before it is carried out, so a request is served only once.
    L.request = {};
    if (r.kind == RequestKind::Play) {
        float time = r.time;
        // Asking for the state that already plays, without giving a time, leaves it running
        // instead of restarting it. In any other case, a running transition included, the state
        // starts from 0.
        if (time == kKeepTime) {
            if (L.current.state == r.state && !L.inTransition) return;
            time = 0.0f;
        }
        StartState(layer, r.state, time, 0.0f, true);
    } else if (r.kind == RequestKind::CrossFade) {
        // A fixed duration is in seconds, otherwise it is a share of the current state's length:
        // 0.25 of a 2 s state is 0.5 s.
        float duration = r.fixed ? r.duration : r.duration * L.current.length;
        float offset = r.offset;
        // Playback time counts in state lengths, so an offset in seconds is converted: 0.5 s into
        // a 2 s state is 0.25.
        if (r.fixed) offset = r.offset / StateLength(layer, r.state);
        // A blend that starts part of the way through; at 1 or beyond it is already over.
        const float done = Clamp01(r.transitionTime);
        if (done >= 1.0f) duration = 0.0f;
        StartState(layer, r.state, offset, duration, true);
        // StartState sets the elapsed time to 0, so the head start must be added after it. With
        // done at 0.5, a blend of 0.4 s begins at 0.2 s.
        if (L.inTransition) L.transitionElapsed = done * duration;
    }
}

// The exit time and all conditions must hold together; a transition with neither is ready at once.
bool AnimationStateMachine::TransitionReady(int layer, const TransitionDesc& t) const {
    const Playback& c = layers_[layer].current;
    if (t.hasExitTime) {
        double e = t.exitTime;
        // Counts the exit points passed so far and looks for an increase. For an exit time of 0.9,
        // going from 1.85 to 1.95 raises the count from 1 to 2. Landing exactly on the point
        // counts in the next pass. An exit time of 1 or more, or a state that does not loop, is
        // compared with the total time instead and stays reached in later passes.
        if (StateLoops(layer, c.state) && e < 1.0) {
            // Once in every loop, in the pass that reaches the exit time.
            if (!(std::ceil(c.time - e) > std::ceil(c.previous - e))) return false;
        } else if (c.time < e) {
            return false;
        }
    }
    for (const TransitionCondition& cond : t.conditions) {
        const ParameterValue& v = values_[cond.parameter];
        ParameterType type = bound_->Parameters()[cond.parameter].type;
        float x = type == ParameterType::Int ? static_cast<float>(v.i) : v.f;
        bool ok = false;
        switch (cond.mode) {
            case ConditionMode::If: ok = v.b; break;
            case ConditionMode::IfNot: ok = !v.b; break;
            case ConditionMode::Greater: ok = x > cond.threshold; break;
            case ConditionMode::Less: ok = x < cond.threshold; break;
            // Equality uses the integer value, with the threshold cut to a whole number: 3.7
            // counts as 3.
            case ConditionMode::Equals: ok = v.i == static_cast<int>(cond.threshold); break;
            case ConditionMode::NotEqual: ok = v.i != static_cast<int>(cond.threshold); break;
        }
        if (!ok) return false;
    }
    return true;
}

// ---- Sampling ----

namespace {

/// q in the hemisphere of w > 0, as a 4-vector (x, y, z, w), so that weighted sums of rotations near the rest
/// pose do not cancel.
Vec4 Hemisphere(const Quat& q) {
    // q and -q are the same rotation, so changing the sign alters only how the sum behaves, not
    // the pose.
    Vec4 v(q.x, q.y, q.z, q.w);
    return q.w < 0.0f ? -v : v;
}

/// The rotation of a weighted quaternion sum whose weights add up to `weight` of 1; the rest is the identity.
Quat FinishRotation(Vec4 sum, float weight) {
    // The identity has w = 1 and zeros elsewhere, so the missing weight goes into w alone. A bone
    // turned by a clip of weight 0.5 and left out by the other clip ends up about half turned.
    sum.w += std::max(0.0f, 1.0f - weight);
    const float len = glm::length(sum);
    // The vector keeps w last while the constructor takes it first. A sum near zero has no
    // direction to normalise, so it becomes the identity.
    return len > 1e-6f ? Quat(sum.w / len, sum.x / len, sum.y / len, sum.z / len) : kQuatIdentity;
}

}  // namespace

// Adds one playback's weighted share to the layer's sums and queues its events. It relies on
// EvaluateLayer having advanced the playback and cleared the sums for this pass.
void AnimationStateMachine::SamplePlayback(int layer, Playback& p, float weight, bool events) {
    if (p.state < 0 || weight <= 0.0f) return;
    const Motion& m = bound_->Layers()[layer].states[p.state].motion;
    if (m.kind == MotionKind::None) return;
    const bool loops = StateLoops(layer, p.state);
    const BoneMask mask = bound_->Layers()[layer].mask;

    std::size_t n = 1;
    if (m.kind == MotionKind::Clip) {
        childWeights_[0] = 1.0f;
    } else {
        n = m.children.size();
        MotionWeights(m);
    }
    // Events come from the heaviest clip of a blend, so a walk-run blend does not step twice.
    std::size_t heaviest = 0;
    // The strict comparison lets the earlier child win a tie, so exactly one clip supplies the
    // events.
    for (std::size_t i = 1; i < n; ++i)
        if (childWeights_[i] > childWeights_[heaviest]) heaviest = i;

    for (std::size_t i = 0; i < n; ++i) {
        float w = childWeights_[i];
        if (w <= 0.0f) continue;
        int slot = m.kind == MotionKind::Clip ? m.slot : m.children[i].slot;
        const AnimationClip* clip = SlotClip(slot);
        if (clip == nullptr) continue;
        const double len = clip->Length();
        // Each clip scales the shared normalised time by its own length, which keeps a blend in
        // step: at 0.5 a 1 s clip is sampled at 0.5 s and a 2 s clip at 1 s.
        const double t0 = p.previous * len, t1 = p.time * len;
        const float ww = w * weight;
        // Tracks and curves are sampled at the pass's end time
        const float local = static_cast<float>(loops ? t1 - std::floor(t1 / len) * len : std::clamp(t1, 0.0, len));

        if ((mask & kMaskRoot) != 0) {
            RootDelta d = clip->RootMotion(t0, t1, loops);
            layerRootPosition_ += d.position * ww;
            layerRootRotation_ += Hemisphere(d.rotation) * ww;
            layerRootWeight_ += ww;
            // A clip without root keys still adds its weight but no movement, so it slows the
            // blend. The layer counts as having root motion once one sampled clip carries it.
            layerHasRoot_ = layerHasRoot_ || clip->HasRootMotion();
        }

        for (const BoneTrack& track : clip->BoneTracks()) {
            const int b = static_cast<int>(track.bone);
            if ((mappedMask_ & mask & MaskBit(b)) == 0) continue;
            // Clears a bone's sums the first time the layer touches it. Entries whose bit is not
            // set in layerBones_ hold old values and must not be read.
            if ((layerBones_ & MaskBit(b)) == 0) {
                layerBones_ |= MaskBit(b);
                layerBoneRotation_[b] = Vec4(0.0f);
                layerBoneOffset_[b] = Vec3(0.0f);
                layerBoneWeight_[b] = 0.0f;
            }
            if (!track.rotations.empty()) layerBoneRotation_[b] += Hemisphere(track.SampleRotation(local)) * ww;
            if (!track.positions.empty()) layerBoneOffset_[b] += track.SamplePosition(local) * ww;
            layerBoneWeight_[b] += ww;
        }

        if (!clip->Curves().empty()) {
            // The map runs parallel to the clip's curve list, which is why RefreshClips rebuilds
            // it together with clips_.
            const std::vector<int>& map = slotCurves_[slot];
            for (std::size_t c = 0; c < map.size(); ++c) {
                layerCurves_[map[c]] += ww * clip->Curves()[c].Sample(local);
                // Tells a curve that is 0 from one that was not played, so that the latter leaves
                // the value of the layers below alone.
                layerHasCurve_[map[c]] = 1;
            }
        }

        // Events within [t0, t1)
        if (events && i == heaviest && t1 > t0) {
            const auto& list = clip->Events();
            for (std::size_t e = 0; e < list.size(); ++e) {
                double te = list[e].time;
                int repeats;
                // Counts how often the event time comes round within the span. On a 1 s clip, an
                // event at 0.25 and a pass from 0.9 to 1.3 give 2 - 1 = 1 call. The end is
                // excluded, so an event exactly on it fires in the next pass and not twice.
                // Without looping, the playback time still runs on past the clip, so an event at
                // its very end is reached too.
                if (loops)
                    repeats = static_cast<int>(std::ceil((t1 - te) / len) - std::ceil((t0 - te) / len));
                else
                    repeats = (t0 <= te && te < t1) ? 1 : 0;
                repeats = std::min(repeats, kMaxEventRepeats);
                // Events are only queued here; RunPass calls them once the pose, root motion and
                // IK are done.
                for (int k = 0; k < repeats; ++k) events_.push_back({clips_[slot], static_cast<int>(e)});
            }
        }
    }
}

void AnimationStateMachine::BlendLayer(int layer, float layerWeight) {
    const bool additive = bound_->Layers()[layer].blending == LayerBlending::Additive;
    // Bones: the layer's pose (clips that leave a bone out hold it at rest) over the pose below
    for (BoneMask bits = layerBones_; bits != 0; bits &= bits - 1) {
        // Takes the lowest set bit, which the loop then clears, so only bones touched by this
        // layer are visited.
        const int b = std::countr_zero(bits);
        const Quat rotation = FinishRotation(layerBoneRotation_[b], layerBoneWeight_[b]);
        const Vec3 offset = layerBoneOffset_[b];
        // A bone that no lower layer has posed starts at rest, so a layer of partial weight blends
        // it from the rest pose and not from the last pass.
        if ((poseBones_ & MaskBit(b)) == 0) {
            poseBones_ |= MaskBit(b);
            poseRotation_[b] = kQuatIdentity;
            poseOffset_[b] = Vec3(0.0f);
        }
        if (additive) {
            // The layer's rotation is scaled by its weight and applied on top of the pose below:
            // at weight 0.5 a turn of 40 degrees adds 20.
            poseRotation_[b] = NormalizeQuat(poseRotation_[b] * Slerp(kQuatIdentity, rotation, layerWeight));
            poseOffset_[b] += offset * layerWeight;
        } else if (layerWeight >= 1.0f) {
            poseRotation_[b] = rotation;
            poseOffset_[b] = offset;
        } else {
            poseRotation_[b] = Slerp(poseRotation_[b], rotation, layerWeight);
            poseOffset_[b] = LerpUnclamped(poseOffset_[b], offset, layerWeight);
        }
    }
    // Root motion, from the layers whose clips carry it
    if (layerHasRoot_) {
        const Quat rotation = FinishRotation(layerRootRotation_, layerRootWeight_);
        if (additive) {
            rootPositionSum_ += layerRootPosition_ * layerWeight;
            rootRotationSum_ = NormalizeQuat(rootRotationSum_ * Slerp(kQuatIdentity, rotation, layerWeight));
        } else {
            // RunPass starts both sums at no motion, so the base layer, with weight 1, puts its
            // own motion in; later layers pull the result towards theirs.
            rootPositionSum_ = LerpUnclamped(rootPositionSum_, layerRootPosition_, layerWeight);
            rootRotationSum_ = Slerp(rootRotationSum_, rotation, layerWeight);
        }
    }
}

void AnimationStateMachine::EvaluateLayer(int layer, float dt) {
    LayerState& L = layers_[layer];
    const LayerDesc& d = bound_->Layers()[layer];
    // The base layer always counts in full, whatever weight is stored for it.
    const float layerWeight = layer == 0 ? 1.0f : L.weight;

    // The length is read again in each pass because a blend's parameters may have changed it;
    // normalised time keeps the phase when that happens. With dt 0.1, speed 2 and a length of 0.8
    // s, the time grows by 0.25.
    auto advance = [&](Playback& p) {
        p.length = StateLength(layer, p.state);
        p.previous = p.time;
        p.time += static_cast<double>(dt) * StateSpeed(layer, p.state) / p.length;
    };
    advance(L.current);
    if (L.inTransition) advance(L.next);

    // Blend factor of a running transition
    // (motion is blended with the weight at the middle of the pass, so the blend's result does not depend on
    // the frame rate)
    float f = 0.0f, fEnd = 0.0f;
    // In a 0.2 s transition with passes of 0.1 s, the first pass has fEnd 0.5 and blends with f
    // 0.25, the second has fEnd 1 and blends with 0.75.
    if (L.inTransition) {
        L.transitionElapsed += dt;
        if (L.transitionDuration > 0.0f) {
            fEnd = Clamp01(L.transitionElapsed / L.transitionDuration);
            f = Clamp01((L.transitionElapsed - 0.5f * dt) / L.transitionDuration);
        } else {
            f = fEnd = 1.0f;
        }
    }

    // Sample into this layer's curve sums, then blend them over the layers below
    std::fill(layerCurves_.begin(), layerCurves_.end(), 0.0f);
    std::fill(layerHasCurve_.begin(), layerHasCurve_.end(), 0);
    layerBones_ = 0;
    layerRootPosition_ = Vec3(0.0f);
    layerRootRotation_ = Vec4(0.0f);
    layerRootWeight_ = 0.0f;
    layerHasRoot_ = false;
    // A layer of weight 0 contributes no pose, curves or events, but its times and transitions
    // still run, so it is in the right state when its weight is raised.
    if (layerWeight > 0.0f) {
        SamplePlayback(layer, L.current, 1.0f - f, true);
        if (L.inTransition) SamplePlayback(layer, L.next, f, true);
        BlendLayer(layer, layerWeight);
    }
    // Curves that this layer did not play keep the value from the layers below.
    for (std::size_t k = 0; k < curveValues_.size(); ++k) {
        if (!layerHasCurve_[k]) continue;
        if (d.blending == LayerBlending::Additive)
            curveValues_[k] += layerWeight * layerCurves_[k];
        else
            curveValues_[k] = LerpUnclamped(curveValues_[k], layerCurves_[k], layerWeight);
    }

    // Follows the sampling so that the last pass still blends both states. It comes before the
    // transition test, so the state just entered can already leave in this pass.
    if (L.inTransition && fEnd >= 1.0f) {
        L.current = L.next;
        L.next = {};
        L.inTransition = false;
    }

    // Transitions of the current state (any-state ones first), unless one is already running. The time
    // this pass covered belongs to the state that played it; a new state starts in the next pass.
    if (!L.inTransition) {
        // The first ready transition in the list is taken, so the order of the list is its
        // priority.
        auto tryList = [&](const std::vector<int>& list, bool any) {
            for (int ti : list) {
                const TransitionDesc& t = d.transitions[ti];
                if (any && t.to == L.current.state && !t.canTransitionToSelf) continue;
                if (!TransitionReady(layer, t)) continue;
                // Triggers are used up only by a transition that is taken; until then they stay
                // set. Parameters are shared by the layers, so those evaluated later no longer see
                // the trigger.
                for (const TransitionCondition& c : t.conditions)
                    if (bound_->Parameters()[c.parameter].type == ParameterType::Trigger)
                        values_[c.parameter].b = false;
                // Like a requested cross-fade: seconds when fixed, otherwise a share of the length
                // of the state being left.
                float duration = t.fixedDuration ? t.duration : t.duration * L.current.length;
                StartState(layer, t.to, t.offset, duration, false);
                return true;
            }
            return false;
        };
        if (!tryList(d.anyStateTransitions, true)) tryList(d.states[L.current.state].transitions, false);
    }
}

// ---- The pass ----

void AnimationStateMachine::DispatchEvent(const AnimationEvent& e) {
    MethodArguments a;
    a.floatValue = e.floatParameter;
    a.intValue = e.intParameter;
    a.stringValue = e.stringParameter;
    // The template is loaded once by the world, which reports a missing one; the method then gets null.
    if (!e.objectParameter.empty()) a.objectValue = GetWorld().Template(e.objectParameter);
    Owner().SendEvent(e.method, a);
}

void AnimationStateMachine::RunPass(float deltaTime) {
    // A negative, infinite or NaN step becomes 0; the pass still runs and builds the pose, but no
    // time goes by.
    if (!std::isfinite(deltaTime) || deltaTime < 0.0f) deltaTime = 0.0f;
    const std::shared_ptr<const AnimationGraph>& wanted = overrides_ ? overrides_->Base() : graph;
    // A changed graph is bound from scratch, with default parameters and states.
    if (wanted != bound_) Bind(false);
    if (!bound_) {
        Fault("Missing animation graph", Owner().Name(), 0);
        return;
    }
    // Bind records the version itself, so the clips are not refreshed a second time after a new
    // binding.
    if (overrides_ && overrides_->Version() != overridesVersion_) RefreshClips();
    if (!skeletonBound_) BindSkeleton();

    inPass_ = true;
    // A speed that is not finite counts as 1. When time runs backwards poses are still sampled,
    // but there is no root motion and no event, since both need time that advances.
    const float step = deltaTime * (std::isfinite(speed) ? speed : 1.0f);
    // These sums gather over all layers and are cleared once per pass; EvaluateLayer clears only
    // those of its own layer.
    events_.clear();
    rootPositionSum_ = Vec3(0.0f);
    rootRotationSum_ = kQuatIdentity;
    poseBones_ = 0;
    std::fill(curveValues_.begin(), curveValues_.end(), 0.0f);

    // 1. States
    for (int l = 0; l < LayerCount(); ++l) {
        // Applied before the layer is evaluated, so a requested state already advances in this
        // pass, whereas one entered by a graph transition waits for the next.
        if (layers_[l].request.kind != RequestKind::None) ApplyRequest(l);
        EvaluateLayer(l, step);
    }
    // Written after all layers, so the conditions and blends of this pass still used the previous
    // values. A parameter driven by a curve is overwritten in every pass, with 0 when no layer
    // plays the curve.
    for (std::size_t k = 0; k < curveValues_.size(); ++k)
        if (curveParameters_[k] >= 0) values_[curveParameters_[k]].f = curveValues_[k];

    // 2. The animated pose
    ApplyPose();

    // 3. Root motion
    ApplyRootMotion();

    // 4. IK
    if (!IsDestroyed() && IsActiveAndEnabled()) RunIK();

    // 5. Events, unless a callback has disabled or destroyed the machine
    for (std::size_t i = 0; i < events_.size(); ++i) {
        // Tested before each event, because the one just called may have disabled or destroyed the
        // machine or its object; the remaining events are then dropped.
        if (IsDestroyed() || !IsActiveAndEnabled() || Owner().IsDestroyed()) break;
        DispatchEvent(events_[i].clip->Events()[events_[i].index]);
    }
    events_.clear();
    inPass_ = false;
}

}  // namespace platform
