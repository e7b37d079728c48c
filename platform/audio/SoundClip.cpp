/*
 * Decodes WAV files through libsndfile into memory and answers sample lookups on the result.
 * LoadAsset checks the name, the file and the header in turn before it allocates, and each failure
 * is logged and returns null. The constructor then derives the frame count that bounds later
 * lookups.
 */
#include "platform/audio/SoundClip.h"

#include <sndfile.h>

#include <algorithm>
#include <filesystem>

#include "platform/core/Log.h"

namespace platform {

namespace {
// Counted over all channels: 67,108,864 values, which 48 kHz stereo uses up in about 699 seconds.
constexpr std::int64_t kMaxSamples = 64ll << 20;  // 64 M samples: about 6 minutes of 48 kHz stereo
}

SoundClip::SoundClip(std::string name, std::vector<float> samples, int channels, int sampleRate)
    : name_(std::move(name)),
      samples_(std::move(samples)),
      channels_(std::clamp(channels, 1, 8)),
      sampleRate_(sampleRate > 0 ? sampleRate : 44100) {
    // Uses the clamped channel count, so the division is never by zero. An incomplete last frame
    // is left out: 7 stereo samples give 3 frames.
    frames_ = static_cast<std::int64_t>(samples_.size()) / channels_;
}

float SoundClip::Sample(std::int64_t frame, int channel) const {
    if (frame < 0 || frame >= frames_) return 0.0f;
    // A channel beyond the last one reads the last, so a mixer may ask for channel 1 of a mono
    // clip.
    int c = channels_ == 1 ? 0 : std::min(channel, channels_ - 1);
    return samples_[static_cast<std::size_t>(frame * channels_ + c)];
}

std::shared_ptr<const SoundClip> SoundClip::Silence(std::string name, float seconds, int sampleRate) {
    auto frames = static_cast<std::size_t>(std::max(0.0f, seconds) * static_cast<float>(sampleRate));
    return std::make_shared<SoundClip>(std::move(name), std::vector<float>(frames, 0.0f), 1, sampleRate);
}

std::shared_ptr<const SoundClip> SoundClip::LoadAsset(Assets& assets, std::string_view name) {
    const std::string shown(name);
    auto path = assets.Resolve(name, ".wav");
    if (!path) {
        Log::Error("Audio", "<color=red>Refused sound name</color> [" + shown + "]");
        return nullptr;
    }
    std::error_code ec;
    if (!std::filesystem::is_regular_file(*path, ec)) {
        Log::Error("Audio", "<color=red>Missing sound</color> [" + shown + "]");
        return nullptr;
    }
    SF_INFO info{};
    SNDFILE* file = sf_open(path->c_str(), SFM_READ, &info);
    if (file == nullptr) {
        Log::Error("Audio", "<color=red>Unreadable sound</color> [" + shown + "]: " + sf_strerror(nullptr));
        return nullptr;
    }
    // Stays null in the refusing branches below, so that they too reach sf_close.
    std::shared_ptr<const SoundClip> clip;
    if (info.channels < 1 || info.channels > 8 || info.samplerate <= 0) {
        Log::Error("Audio", "<color=red>Unsupported sound format</color> [" + shown + "]");
    } else if (info.frames * info.channels > kMaxSamples) {
        Log::Error("Audio", "<color=red>Sound too long</color> [" + shown + "]");
    } else {
        std::vector<float> samples(static_cast<std::size_t>(info.frames * info.channels));
        sf_count_t read = sf_readf_float(file, samples.data(), info.frames);
        // Keeps only what was decoded: 900 of 1000 stereo frames leave 1800 samples, and the clip
        // ends at frame 900.
        samples.resize(static_cast<std::size_t>(std::max<sf_count_t>(read, 0) * info.channels));
        if (read < info.frames)
            Log::Warning("Audio", "<color=yellow>Sound shorter than its header says</color> [" + shown + "]");
        clip = std::make_shared<SoundClip>(shown, std::move(samples), info.channels, info.samplerate);
    }
    sf_close(file);
    return clip;
}

}  // namespace platform
