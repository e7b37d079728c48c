/*
 * Plays one main voice and a list of one-shot voices for a scene object. Play and PlayOneShot only
 * set up voices and report the start to the audio system; sound and progress come from Advance,
 * which the system calls with a time step and an optional buffer. Each voice holds its own
 * reference to its clip, so changing the clip field does not affect a voice that is already
 * playing.
 */
#include "platform/audio/SoundSource.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioSystem.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"

namespace platform {

namespace {
constexpr std::size_t kMaxOneShots = 32;  // more overlapping one-shots drop the oldest
}

SoundSource::SoundSource() { oneShots_.reserve(8); }

void SoundSource::OnEnable() {
    GetWorld().GetSystem<AudioSystem>().Add(this);
    if (playOnEnable) Play();
}

void SoundSource::OnDisable() {
    // Ends all voices, so enabling the source again is silent unless playOnEnable is set.
    Stop();
    if (AudioSystem* s = GetWorld().FindSystem<AudioSystem>()) s->Remove(this);
}

void SoundSource::Play() {
    if (!clip) {
        Log::Error("Audio", "<color=red>Missing sound</color> [clip] on " + Owner().Name());
        return;
    }
    if (!IsActiveAndEnabled()) {
        Log::Warning("Audio", "<color=yellow>Cannot play a disabled sound source</color> [" + Owner().Name() + "]");
        return;
    }
    main_ = {clip, 0.0, 1.0f, true};
    GetWorld().GetSystem<AudioSystem>().NoteStart(*this, *clip, false, volume);
}

void SoundSource::PlayOneShot(const std::shared_ptr<const SoundClip>& oneShot, float volumeScale) {
    if (!oneShot) {
        Log::Error("Audio", "<color=red>Missing sound</color> [one-shot] on " + Owner().Name());
        return;
    }
    if (!std::isfinite(volumeScale)) {
        Log::Error("Audio", "<color=red>Refused non-finite volume</color> [one-shot] on " + Owner().Name());
        return;
    }
    if (!IsActiveAndEnabled()) return;  // a disabled source stays silent
    // Finished voices stay in the list until this point; clearing them first makes the limit below
    // count only voices that still play.
    oneShots_.erase(std::remove_if(oneShots_.begin(), oneShots_.end(), [](const Voice& v) { return !v.playing; }),
                    oneShots_.end());
    // New voices are added at the back, so the front one is the oldest.
    if (oneShots_.size() >= kMaxOneShots) oneShots_.erase(oneShots_.begin());
    oneShots_.push_back({oneShot, 0.0, std::max(0.0f, volumeScale), true});
    GetWorld().GetSystem<AudioSystem>().NoteStart(*this, *oneShot, true, volume * volumeScale);
}

void SoundSource::Stop() {
    main_.playing = false;
    main_.frame = 0.0;
    oneShots_.clear();
}

bool SoundSource::IsPlaying() const {
    if (main_.playing) return true;
    return std::any_of(oneShots_.begin(), oneShots_.end(), [](const Voice& v) { return v.playing; });
}

float SoundSource::Time() const {
    if (!main_.playing || !main_.clip) return 0.0f;
    return static_cast<float>(main_.frame / main_.clip->SampleRate());
}

int SoundSource::OneShotCount() const {
    return static_cast<int>(
        std::count_if(oneShots_.begin(), oneShots_.end(), [](const Voice& v) { return v.playing; }));
}

// The voice's position moves by elapsed time, while mixing steps through a local copy. A clip
// therefore ends on time even when no buffer is given.
bool SoundSource::AdvanceVoice(Voice& v, bool looping, float seconds, float* out, int frames, int deviceRate,
                               float gainLeft, float gainRight) {
    if (!v.playing || !v.clip) return false;
    const SoundClip& c = *v.clip;
    const double total = static_cast<double>(c.Frames());
    // An empty clip ends at once, looping or not; the fmod calls below need a total above zero.
    if (total <= 0.0) {
        v.playing = false;
        return false;
    }
    // Clip frames per second. A 24,000 Hz clip at pitch 2 gives 48,000, a step of exactly 1 clip
    // frame per device frame. A non-finite pitch plays as 1, and the lower bound keeps the voice
    // moving forward.
    const double rate = c.SampleRate() * static_cast<double>(Clamp(std::isfinite(pitch) ? pitch : 1.0f, 0.01f, 3.0f));
    if (out != nullptr && frames > 0) {
        // Mix by linear interpolation, stepping the clip at its own rate times the pitch.
        const double step = rate / deviceRate;
        const float l = gainLeft * v.volumeScale, r = gainRight * v.volumeScale;
        double pos = v.frame;
        for (int i = 0; i < frames; ++i) {
            if (pos >= total) {
                if (!looping) break;
                pos = std::fmod(pos, total);
            }
            auto f0 = static_cast<std::int64_t>(pos);
            float frac = static_cast<float>(pos - static_cast<double>(f0));
            // After the last frame, a loop blends toward frame 0 so the seam is smooth; a single
            // play holds the last frame.
            std::int64_t f1 = f0 + 1 < c.Frames() ? f0 + 1 : (looping ? 0 : f0);
            float sl = LerpUnclamped(c.Sample(f0, 0), c.Sample(f1, 0), frac);
            float sr = LerpUnclamped(c.Sample(f0, 1), c.Sample(f1, 1), frac);
            out[2 * i] += sl * l;
            out[2 * i + 1] += sr * r;
            pos += step;
        }
    }
    v.frame += seconds * rate;
    // The overshoot is kept when looping: frame 1010 of 1000 continues at 10, so the loop does not
    // drift.
    if (v.frame >= total) {
        if (looping)
            v.frame = std::fmod(v.frame, total);
        else
            v.playing = false;
    }
    return v.playing;
}

void SoundSource::Advance(float seconds, float* out, int frames, int deviceRate, float gainLeft, float gainRight) {
    AdvanceVoice(main_, loop, seconds, out, frames, deviceRate, gainLeft, gainRight);
    for (Voice& v : oneShots_) AdvanceVoice(v, false, seconds, out, frames, deviceRate, gainLeft, gainRight);
}

}  // namespace platform
