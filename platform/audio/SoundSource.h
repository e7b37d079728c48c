#pragma once
// A sound source on an object: one main clip (play, stop, loop) plus overlapping one-shots.
//
// Sources advance in the audio pass after the late updates, by unscaled frame time (the global pause stops
// them). Without an output device they are silent but keep time, so clips still end.

#include <memory>
#include <vector>

#include "platform/audio/SoundClip.h"
#include "platform/core/Component.h"
#include "platform/math/Format.h"

namespace platform {

class SoundSource final : public Component {
    PLATFORM_COMPONENT(SoundSource)

    std::shared_ptr<const SoundClip> clip;
    float volume = 1.0f;  ///< [Limit: 0 .. 1]
    float pitch = 1.0f;   ///< playback rate. [Limit: 0.01 .. 3]
    bool loop = false;
    float spatialBlend = 0.0f;   ///< 0: flat, 1: fully placed in the world. [Limit: 0 .. 1]
    float minDistance = 1.0f;    ///< full volume up to here. [Units: m] [Limit: > 0]
    float maxDistance = 500.0f;  ///< no further fall-off beyond. [Units: m] [Limit: >= minDistance]
    bool playOnEnable = false;
    bool mute = false;

    static void Describe(auto& f) {
        f.Field("clip", &SoundSource::clip)
            .Field("volume", &SoundSource::volume)
            .Range(0, 1)
            .Field("pitch", &SoundSource::pitch)
            .Range(0.01, 3)
            .Field("loop", &SoundSource::loop)
            .Field("spatialBlend", &SoundSource::spatialBlend)
            .Range(0, 1)
            .Field("minDistance", &SoundSource::minDistance)
            .Above(0)
            .Field("maxDistance", &SoundSource::maxDistance)
            .Check([](SoundSource& s, ReadContext& ctx) {
                if (s.maxDistance >= s.minDistance) return;
                ctx.Error("maxDistance " + FormatGeneral(s.maxDistance) + " is below minDistance " +
                          FormatGeneral(s.minDistance) + "; taken as " + FormatGeneral(s.minDistance));
                s.maxDistance = s.minDistance;
            })
            .Field("playOnEnable", &SoundSource::playOnEnable)
            .Field("mute", &SoundSource::mute);
    }

    SoundSource();

    /// Starts the clip from its beginning (restarting it when it plays). Without a clip, or on a disabled
    /// source: a log line and nothing plays.
    void Play();
    /// Plays clip once at volume × volumeScale, overlapping whatever plays; the source's clip is unchanged.
    /// Ignored on a disabled source.
    void PlayOneShot(const std::shared_ptr<const SoundClip>& oneShot, float volumeScale = 1.0f);
    /// Stops the clip and every one-shot.
    void Stop();
    /// True while the clip or a one-shot plays.
    bool IsPlaying() const;
    /// Seconds into the main clip (0 when stopped).
    float Time() const;
    /// Number of one-shots playing.
    int OneShotCount() const;

    void OnEnable() override;
    void OnDisable() override;

    /// Advances every voice by seconds and, when out is given, mixes them into it (stereo, frames of the
    /// device rate). Called by the audio system.
    void Advance(float seconds, float* out, int frames, int deviceRate, float gainLeft, float gainRight);

private:
    struct Voice {
        std::shared_ptr<const SoundClip> clip;
        double frame = 0.0;
        float volumeScale = 1.0f;
        bool playing = false;
    };
    bool AdvanceVoice(Voice& v, bool looping, float seconds, float* out, int frames, int deviceRate, float gainLeft,
                      float gainRight);

    Voice main_;
    std::vector<Voice> oneShots_;
};

}  // namespace platform
