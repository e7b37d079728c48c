/*
 * Keeps time for the registered sound sources and, while a device is open, mixes them into one
 * stereo buffer that is queued to SDL. Sources and listeners register themselves as raw pointers
 * that are not owned here, so they must be removed before they are destroyed. A source's gain is
 * its own volume times the distance attenuation to the active listener times the master volume.
 * device_ alone decides between real output and silence; sources advance either way unless the
 * system is paused.
 */
#include "platform/audio/AudioSystem.h"

#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>

#include "platform/audio/SoundListener.h"
#include "platform/audio/SoundSource.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

namespace platform {

namespace {
constexpr int kDeviceRate = 48000;
constexpr std::size_t kMaxRecord = 4096;
constexpr float kMaxQueuedSeconds = 0.15f;  // beyond this the device is behind: skip rather than pile up latency
extern "C" void IgnoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

// The ALSA library that SDL's sound backend loads prints its own complaints straight to the terminal
// (several lines for a machine without a sound card). Its message handler is set once, in the same
// library instance SDL gets, to drop them: the one line that matters comes from us.
void QuietSoundLibrary() {
    static bool done = false;
    if (done) return;
    done = true;
    void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
    if (alsa == nullptr) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) set(&IgnoreAlsaMessage);
    // The library stays loaded, so the handler outlives SDL closing and reopening it.
}

/// Says once per run that there is no sound, and why.
void ReportNoOutput() {
    static bool said = false;
    if (said) return;
    said = true;
    Log::Warning("Audio",
                 std::string("<color=yellow>No audio output</color>; playing without sound [") + SDL_GetError() + "]");
}

}  // namespace

struct AudioSystem::Device {
    SDL_AudioDeviceID id = 0;
};

AudioSystem::AudioSystem(World& world) : WorldSystem(world) {
    sources_.reserve(64);
    record_.reserve(64);
}

AudioSystem::~AudioSystem() { CloseOutputDevice(); }

void AudioSystem::SetVolume(float volume) {
    if (!std::isfinite(volume)) {
        Log::Error("Audio", "<color=red>Refused non-finite volume</color> [master]");
        return;
    }
    volume_ = Clamp01(volume);
}

// An open device ends the call early, so repeated calls take no second SDL reference. A failure
// leaves device_ null, and a later call tries again from the start.
bool AudioSystem::OpenOutputDevice() {
    if (device_) return true;
    QuietSoundLibrary();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        ReportNoOutput();
        return false;
    }
    // The callback stays null, which puts SDL in queue mode: sound reaches the device only through
    // SDL_QueueAudio.
    SDL_AudioSpec want{};
    want.freq = kDeviceRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    SDL_AudioSpec have{};
    // Zero allowed changes makes SDL convert to the hardware's format itself, so the mixer can
    // count on 48 kHz stereo floats.
    SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (id == 0) {
        ReportNoOutput();
        // Gives back the subsystem reference taken above, because CloseOutputDevice does nothing
        // while device_ is null.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    // SDL opens devices paused; without this call the queue would not drain.
    SDL_PauseAudioDevice(id, 0);
    device_ = std::make_unique<Device>();
    device_->id = id;
    mix_.assign(static_cast<std::size_t>(kDeviceRate) * 2 / 2, 0.0f);  // half a second of stereo
    return true;
}

void AudioSystem::CloseOutputDevice() {
    if (!device_) return;
    SDL_CloseAudioDevice(device_->id);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    device_.reset();
}

void AudioSystem::Add(SoundSource* source) {
    if (std::find(sources_.begin(), sources_.end(), source) == sources_.end()) sources_.push_back(source);
}

void AudioSystem::Remove(SoundSource* source) {
    sources_.erase(std::remove(sources_.begin(), sources_.end(), source), sources_.end());
}

void AudioSystem::AddListener(SoundListener* listener) {
    // Removing first prevents duplicates and moves a listener that is added again to the back,
    // where ActiveListener starts looking.
    RemoveListener(listener);
    listeners_.push_back(listener);
    if (listeners_.size() > 1 && !warnedListeners_) {
        warnedListeners_ = true;
        Log::Warning("Audio", "<color=yellow>More than one enabled listener</color> [" + listener->Owner().Name() +
                                  "]; the one enabled last hears");
    }
}

void AudioSystem::RemoveListener(SoundListener* listener) {
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

SoundListener* AudioSystem::ActiveListener() const {
    for (auto it = listeners_.rbegin(); it != listeners_.rend(); ++it)
        if (!(*it)->IsDestroyed() && (*it)->IsActiveAndEnabled()) return *it;
    return nullptr;
}

// A flat source, or a world without an active listener, gets full volume. With minDistance 1,
// distance 4 and blend 0.5, the fall-off is 1 / 4 and the result 0.625, halfway between 1 and
// 0.25.
float AudioSystem::Attenuation(const SoundSource& source) const {
    const float blend = Clamp01(source.spatialBlend);
    if (blend <= 0.0f) return 1.0f;
    SoundListener* listener = ActiveListener();
    if (listener == nullptr) return 1.0f;
    const float minD = std::max(source.minDistance, 1e-3f);
    const float maxD = std::max(source.maxDistance, minD);
    const float d = std::min(Distance(source.GetTransform().Position(), listener->GetTransform().Position()), maxD);
    const float falloff = d <= minD ? 1.0f : minD / d;  // logarithmic fall-off
    return LerpUnclamped(1.0f, falloff, blend);
}

void AudioSystem::NoteStart(const SoundSource& source, const SoundClip& clip, bool oneShot, float volume) {
    // Dropping the oldest 2048 of 4096 entries in one go means the rest are shifted once per 2048
    // starts, not on every start.
    if (record_.size() >= kMaxRecord) record_.erase(record_.begin(), record_.begin() + kMaxRecord / 2);
    record_.push_back({clip.Name(), source.Owner().Name(), GetWorld().GetTime().frameCount, oneShot, volume});
}

void AudioSystem::OnAfterLateUpdate(float /*deltaTime*/) {
    if (paused_) return;
    const float seconds = GetWorld().UnscaledDeltaTime();
    // The negated test also ends the pass when seconds is NaN.
    if (!(seconds > 0.0f)) return;

    float* out = nullptr;
    int frames = 0;
    if (device_) {
        frames = static_cast<int>(std::lround(seconds * kDeviceRate));
        const Uint32 queued = SDL_GetQueuedAudioSize(device_->id);
        // The limit is about 57,600 bytes (0.15 × 48,000 × 2 channels × 4 bytes). Above it, zero
        // frames leave out null, so this frame's sound is dropped while the sources still advance
        // by seconds.
        if (queued > static_cast<Uint32>(kMaxQueuedSeconds * kDeviceRate * 2 * sizeof(float))) frames = 0;
        if (mix_.size() < static_cast<std::size_t>(frames) * 2) mix_.resize(static_cast<std::size_t>(frames) * 2);
        // Voices add into the buffer, so the previous mix must be cleared first.
        std::fill(mix_.begin(), mix_.begin() + frames * 2, 0.0f);
        out = frames > 0 ? mix_.data() : nullptr;
    }

    SoundListener* listener = out ? ActiveListener() : nullptr;
    for (std::size_t i = 0; i < sources_.size(); ++i) {
        SoundSource* s = sources_[i];
        float left = 0.0f, right = 0.0f;
        if (out != nullptr && !s->mute) {
            float gain = Clamp01(s->volume) * Attenuation(*s) * volume_;
            float pan = 0.0f;
            if (listener != nullptr && s->spatialBlend > 0.0f) {
                Vec3 to = Normalize(s->GetTransform().Position() - listener->GetTransform().Position());
                pan = Dot(to, listener->GetTransform().Right()) * Clamp01(s->spatialBlend);
            }
            // The side facing away is turned down and the other keeps its full gain: pan 0.25
            // gives left 0.75 × gain and right 1 × gain.
            left = gain * (1.0f - std::max(pan, 0.0f));
            right = gain * (1.0f + std::min(pan, 0.0f));
        }
        s->Advance(seconds, out, frames, kDeviceRate, left, right);
    }
    if (out != nullptr) {
        // Several voices can sum beyond full scale; 0.8 + 0.7 is cut to 1 here.
        for (int i = 0; i < frames * 2; ++i) mix_[i] = std::clamp(mix_[i], -1.0f, 1.0f);
        SDL_QueueAudio(device_->id, mix_.data(), static_cast<Uint32>(frames * 2 * sizeof(float)));
    }
}

}  // namespace platform
