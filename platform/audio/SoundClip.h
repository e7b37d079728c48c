#pragma once
// A decoded sound: interleaved float samples in [-1, 1] with their channel count and rate.
//
// Sounds are WAV files in the content folder, loaded by name without the extension ("sounds/scream").

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Assets.h"

namespace platform {

class SoundClip {
public:
    /// samples holds frames × channels values, interleaved. channels [Limit: 1 .. 8], sampleRate [Limit: > 0].
    SoundClip(std::string name, std::vector<float> samples, int channels, int sampleRate);

    /// Decodes "<name>.wav"; null (with a log line naming the sound) when missing, unreadable or too long.
    static std::shared_ptr<const SoundClip> LoadAsset(Assets& assets, std::string_view name);
    /// A clip of silence of the given length, for tests and placeholders.
    static std::shared_ptr<const SoundClip> Silence(std::string name, float seconds, int sampleRate = 44100);

    const std::string& Name() const { return name_; }
    int Channels() const { return channels_; }
    int SampleRate() const { return sampleRate_; }
    std::int64_t Frames() const { return frames_; }
    /// Seconds.
    float Length() const { return static_cast<float>(static_cast<double>(frames_) / sampleRate_); }
    const std::vector<float>& Samples() const { return samples_; }
    /// One channel of one frame; 0 outside the clip (a mono clip answers every channel).
    float Sample(std::int64_t frame, int channel) const;

private:
    std::string name_;
    std::vector<float> samples_;
    int channels_ = 1;
    int sampleRate_ = 44100;
    std::int64_t frames_ = 0;
};

}  // namespace platform
