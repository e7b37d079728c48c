// Fuzz entry for the animation clip reader: any text as a clip file. A clip that is read keeps the limits its
// users rely on: a finite positive length, events inside the clip, curve keys in time order, and finite
// samples and root motion for any time.

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "platform/animation/AnimationClip.h"
#include "platform/core/Content.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

using fuzz::Check;

bool Finite(const platform::Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool Finite(const platform::Quat& q) {
    return std::isfinite(q.w) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::QuietLog();
    const platform::Json j = platform::ContentLoader::Parse(fuzz::Text(data, size), "anim/fuzz.json");
    if (j.is_discarded()) return 0;
    platform::ReadContext ctx("anim/fuzz.json", nullptr);
    auto clip = platform::AnimationClip::FromJson("fuzz", j, ctx);
    if (!clip) return 0;

    const float length = clip->Length();
    Check(std::isfinite(length) && length > 0.0f);
    for (const auto& e : clip->Events()) Check(e.time >= 0.0f && e.time <= length);
    for (const auto& curve : clip->Curves()) {
        for (std::size_t i = 1; i < curve.keys.size(); ++i) Check(curve.keys[i - 1].time <= curve.keys[i].time);
        for (float t : {-1.0f, 0.0f, 0.5f * length, length, 2.0f * length}) Check(std::isfinite(curve.Sample(t)));
    }
    for (float t : {0.0f, 0.3f * length, length}) {
        const platform::RootKey key = clip->SampleRoot(t);
        Check(Finite(key.position) && Finite(key.rotation));
    }
    for (bool loop : {false, true}) {
        const platform::RootDelta d = clip->RootMotion(0.1 * length, 2.7 * length, loop);
        Check(Finite(d.position) && Finite(d.rotation));
    }
    return 0;
}
