#pragma once
// The audio service: advances every playing source after the late updates, mixes them for the output
// device and keeps a record of what started playing.
//
// By default the device is silent: sources keep time and clips end, but nothing is heard (headless runs and
// tests). OpenOutputDevice() switches to real output (when the program has a window).

#include <memory>
#include <string>
#include <vector>

#include "platform/core/World.h"

namespace platform {

class SoundClip;
class SoundListener;
class SoundSource;

/// One start of a sound, for tests and debugging.
struct PlayRecord {
    std::string clip;
    std::string object;
    long long frame = 0;
    bool oneShot = false;
    float volume = 1.0f;
};

class AudioSystem final : public WorldSystem {
public:
    explicit AudioSystem(World& world);
    ~AudioSystem() override;

    SystemOrder Order() const override { return SystemOrder::Audio; }
    void OnAfterLateUpdate(float deltaTime) override;

    /// Pauses or resumes every source at once.
    void SetPaused(bool paused) { paused_ = paused; }
    bool Paused() const { return paused_; }
    /// Master volume [0, 1] (clamped; NaN refused with a log line).
    void SetVolume(float volume);
    float Volume() const { return volume_; }

    /// Opens the real output device; false (logged) when none can be opened, and output stays silent.
    bool OpenOutputDevice();
    void CloseOutputDevice();
    bool HasOutputDevice() const { return device_ != nullptr; }

    /// The listener that hears, or null.
    SoundListener* ActiveListener() const;
    /// Volume of a source as the active listener hears it, before the master volume: distance fall-off
    /// blended by the source's spatial blend.
    float Attenuation(const SoundSource& source) const;

    /// Every start of a sound since the last ClearRecord (the newest few thousand).
    const std::vector<PlayRecord>& Record() const { return record_; }
    void ClearRecord() { record_.clear(); }

    // For sources and listeners
    void Add(SoundSource* source);
    void Remove(SoundSource* source);
    void AddListener(SoundListener* listener);
    void RemoveListener(SoundListener* listener);
    void NoteStart(const SoundSource& source, const SoundClip& clip, bool oneShot, float volume);

private:
    struct Device;

    std::vector<SoundSource*> sources_;
    std::vector<SoundListener*> listeners_;
    std::vector<PlayRecord> record_;
    std::vector<float> mix_;
    std::unique_ptr<Device> device_;
    bool paused_ = false;
    bool warnedListeners_ = false;
    float volume_ = 1.0f;
};

}  // namespace platform
