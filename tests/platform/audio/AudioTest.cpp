/*
 * Checks the audio system against small sound files that the tests write themselves. The fixture
 * fills a temporary content folder with two sine clips and one unreadable file, then builds a
 * world on it; tests load clips through the world's assets and attach sources to new objects.
 * Playback time moves when a test steps the world, so clip ends, loops and one-shots are checked
 * after simulated spans rather than by waiting. Apart from the last two tests nothing opens an
 * output device, so results are read from the sources' state, the system's record of started
 * sounds and the captured log.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>

#include "platform/audio/AudioSystem.h"
#include "platform/audio/AudioTypes.h"
#include "platform/audio/SoundClip.h"
#include "platform/audio/SoundListener.h"
#include "platform/audio/SoundSource.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "tests/support/StderrCapture.h"
#include "tests/support/WorldFixture.h"

namespace {

using namespace platform;

/// Writes a 16-bit PCM WAV file: a sine of the given frequency.
void WriteWav(const std::filesystem::path& path, int rate, int channels, float seconds, float frequency) {
    // The product is truncated to whole frames: 0.3 s at 8000 Hz gives 2400 frames, which in
    // stereo at 2 bytes a sample makes 9600 data bytes.
    const auto frames = static_cast<std::uint32_t>(seconds * static_cast<float>(rate));
    const std::uint32_t dataBytes = frames * static_cast<std::uint32_t>(channels) * 2;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream f(path, std::ios::binary);
    // Both writers copy the value's bytes as they lie in memory. WAV fields are little-endian, so
    // the files are well formed on a little-endian host.
    auto u32 = [&](std::uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    f.write("RIFF", 4);
    // A RIFF size counts what follows the size field itself: the 44-byte header less its first 8
    // bytes, plus the samples.
    u32(36 + dataBytes);
    f.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(static_cast<std::uint16_t>(channels));
    u32(static_cast<std::uint32_t>(rate));
    u32(static_cast<std::uint32_t>(rate * channels * 2));
    u16(static_cast<std::uint16_t>(channels * 2));
    u16(16);
    f.write("data", 4);
    u32(dataBytes);
    for (std::uint32_t i = 0; i < frames; ++i) {
        // The peak of 16000 stays below the 16-bit limit of 32767, so the narrowing cannot
        // overflow.
        auto s =
            static_cast<std::int16_t>(std::lround(16000.0 * std::sin(2.0 * 3.14159265358979 * frequency * i / rate)));
        for (int c = 0; c < channels; ++c) u16(static_cast<std::uint16_t>(s));
    }
}

class AudioTest : public testing_support::WorldFixture {
protected:
    AudioTest() {
        // The test's name is part of the folder name, so tests run side by side in separate
        // processes do not overwrite or delete each other's files.
        root_ = std::filesystem::temp_directory_path() /
                ("audio-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        WriteWav(root_ / "sounds/beep.wav", 8000, 1, 1.0f, 440.0f);
        WriteWav(root_ / "sounds/click.wav", 8000, 2, 0.3f, 1000.0f);
        std::ofstream(root_ / "sounds/bad.wav") << "not a sound file at all";
        WorldSettings s;
        s.contentRoot = root_;
        s.scenes = {"none"};
        ResetWorld(s);
        RegisterAudioTypes();
    }
    ~AudioTest() override {
        // The world goes first, while its content folder still exists. The error_code overload
        // then reports a failed removal in ec instead of throwing out of the destructor.
        world_.reset();
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }

    // Names are relative to the content root and carry no extension. A sound that cannot be loaded
    // comes back as null, with the reason in the log.
    std::shared_ptr<const SoundClip> Clip(const char* name) { return W().GetAssets().Load<SoundClip>(name); }
    SoundSource* MakeSource(const char* name = "Speaker") {
        return W().CreateObject(name)->AddComponent<SoundSource>();
    }
    AudioSystem& Audio() { return W().GetSystem<AudioSystem>(); }

    std::filesystem::path root_;
};

TEST_F(AudioTest, WavFilesDecodeAndFaultsAreLogged) {
    auto beep = Clip("sounds/beep");
    ASSERT_NE(beep, nullptr);
    EXPECT_EQ(beep->Channels(), 1);
    EXPECT_EQ(beep->SampleRate(), 8000);
    EXPECT_FLOAT_EQ(beep->Length(), 1.0f);
    // Frame 5 of a 440 Hz sine at 8 kHz, scaled to 16000 / 32768.
    EXPECT_NEAR(beep->Sample(5, 0), 16000.0 / 32768.0 * std::sin(2.0 * 3.14159265 * 440.0 * 5 / 8000), 1e-4);
    EXPECT_EQ(Clip("sounds/click")->Channels(), 2);

    // Capture starts after the good loads, so the three faults below are matched against the three
    // bad names alone.
    LogCapture log;
    EXPECT_EQ(Clip("sounds/none"), nullptr);
    EXPECT_EQ(Clip("sounds/bad"), nullptr);
    EXPECT_EQ(Clip("../outside"), nullptr);
    EXPECT_EQ(log.Count("Missing sound</color> [sounds/none]"), 1) << log.Dump();
    EXPECT_EQ(log.Count("Unreadable sound</color> [sounds/bad]"), 1);
    EXPECT_EQ(log.Count("Refused sound name</color> [../outside]"), 1);
}

TEST_F(AudioTest, ClipsEndOnTheSilentDevice) {
    struct Case {
        float pitch;
        bool loop;
        float endsAfter;  // seconds; 0: never
    };
    // The beep lasts 1 s, so a source ends after 1 / pitch seconds: 0.5 s at pitch 2 and 2 s at
    // pitch 0.5.
    for (Case c : {Case{1.0f, false, 1.0f}, Case{2.0f, false, 0.5f}, Case{0.5f, false, 2.0f}, Case{1.0f, true, 0.0f}}) {
        SoundSource* s = MakeSource();
        s->clip = Clip("sounds/beep");
        s->pitch = c.pitch;
        s->loop = c.loop;
        s->Play();
        Step(0.25f);
        // Time counts seconds within the clip, not seconds since Play: at pitch 2, a quarter of a
        // second of stepping reaches 0.5.
        EXPECT_NEAR(s->Time(), 0.25f * c.pitch, 0.02f);
        if (c.endsAfter > 0.0f) {
            // The end is bracketed by 0.05 s on either side. At pitch 2 the source is checked at
            // 0.45 s, still playing, and at 0.55 s, stopped.
            Step(c.endsAfter - 0.25f - 0.05f);
            EXPECT_TRUE(s->IsPlaying()) << "pitch " << c.pitch;
            Step(0.1f);
            EXPECT_FALSE(s->IsPlaying()) << "pitch " << c.pitch;
            EXPECT_EQ(s->Time(), 0.0f);
        } else {
            Step(1.0f);
            EXPECT_TRUE(s->IsPlaying());
            EXPECT_NEAR(s->Time(), 0.25f, 0.02f) << "a loop wraps to its start";
        }
        W().Destroy(&s->Owner());
    }
}

TEST_F(AudioTest, OneShotsOverlapAndLeaveTheClipAlone) {
    SoundSource* s = MakeSource();
    auto beep = Clip("sounds/beep");
    auto click = Clip("sounds/click");
    s->clip = beep;
    s->volume = 0.5f;
    s->Play();
    s->PlayOneShot(click, 0.8f);
    Step(0.1f);
    s->PlayOneShot(click);
    EXPECT_EQ(s->OneShotCount(), 2);
    EXPECT_EQ(s->clip, beep);

    Step(0.25f);  // the first click (0.3 s) is over, the second is not
    EXPECT_EQ(s->OneShotCount(), 1);
    // The second click began at 0.1 s and ends at 0.4 s; this step brings the total to 0.45 s.
    Step(0.1f);
    EXPECT_EQ(s->OneShotCount(), 0);
    EXPECT_TRUE(s->IsPlaying()) << "the main clip carries on";

    // Play restarts the main clip; Stop silences one-shots too.
    s->Play();
    Frames(1);
    EXPECT_LT(s->Time(), 0.05f);
    s->PlayOneShot(click);
    s->Stop();
    EXPECT_FALSE(s->IsPlaying());
    EXPECT_EQ(s->OneShotCount(), 0);

    const auto& record = Audio().Record();
    // The record holds starts, not stops: Play, two clicks, the second Play and the last click
    // make five entries.
    ASSERT_EQ(record.size(), 5u);
    EXPECT_EQ(record[0].clip, "sounds/beep");
    EXPECT_FALSE(record[0].oneShot);
    EXPECT_EQ(record[1].clip, "sounds/click");
    EXPECT_TRUE(record[1].oneShot);
    // A one-shot's own volume is multiplied by the source's: 0.8 * 0.5 = 0.4.
    EXPECT_FLOAT_EQ(record[1].volume, 0.4f);
    EXPECT_EQ(record[1].object, "Speaker");
}

TEST_F(AudioTest, GlobalPauseStopsTimeButTheTimeScaleDoesNot) {
    SoundSource* s = MakeSource();
    s->clip = Clip("sounds/beep");
    s->Play();
    Step(0.2f);
    Audio().SetPaused(true);
    Step(0.5f);
    EXPECT_NEAR(s->Time(), 0.2f, 0.02f);
    EXPECT_TRUE(s->IsPlaying());
    Audio().SetPaused(false);
    W().SetTimeScale(0.0f);  // a paused game still hears its menus
    Step(0.3f);
    EXPECT_NEAR(s->Time(), 0.5f, 0.02f);

    LogCapture log;
    // A NaN leaves the volume at 1 and is logged, while 3 is held to the upper limit of 1 without
    // that message.
    Audio().SetVolume(NAN);
    EXPECT_EQ(Audio().Volume(), 1.0f);
    Audio().SetVolume(3.0f);
    EXPECT_EQ(Audio().Volume(), 1.0f);
    EXPECT_EQ(log.Count("non-finite volume"), 1);
}

TEST_F(AudioTest, TheListenerEnabledLastHearsWithDistanceFallOff) {
    auto* first = W().CreateObject("Camera A")->AddComponent<SoundListener>();
    LogCapture log;
    auto* second = W().CreateObject("Camera B")->AddComponent<SoundListener>();
    EXPECT_EQ(Audio().ActiveListener(), second);
    EXPECT_EQ(log.Count("More than one enabled listener"), 1);
    second->SetEnabled(false);
    EXPECT_EQ(Audio().ActiveListener(), first);
    second->SetEnabled(true);
    second->Owner().SetActive(false);
    EXPECT_EQ(Audio().ActiveListener(), first);

    SoundSource* s = MakeSource();
    s->minDistance = 1.0f;
    s->maxDistance = 10.0f;
    struct Case {
        float distance, blend, attenuation;
    };
    // The gain is minDistance / distance, with the distance held between minDistance and
    // maxDistance, and spatialBlend mixes it with full volume. At 4 m it is 1 / 4 = 0.25; at 40 m
    // the distance counts as 10, giving 0.1; half blend at 4 m gives (1 + 0.25) / 2 = 0.625.
    for (Case c : {Case{0.5f, 1.0f, 1.0f}, Case{4.0f, 1.0f, 0.25f}, Case{40.0f, 1.0f, 0.1f}, Case{4.0f, 0.5f, 0.625f},
                   Case{4.0f, 0.0f, 1.0f}}) {
        s->GetTransform().SetPosition({0.0f, 0.0f, c.distance});
        s->spatialBlend = c.blend;
        EXPECT_NEAR(Audio().Attenuation(*s), c.attenuation, 1e-5f) << c.distance << " m, blend " << c.blend;
    }
}

TEST_F(AudioTest, PlayOnEnableAndDisabledSources) {
    SceneObject* o = W().CreateObject("Flame");
    // The object is made inactive before the component is added, so clip, playOnEnable and loop
    // are in place when SetActive(true) enables the source.
    o->SetActive(false);
    auto* s = o->AddComponent<SoundSource>();
    s->clip = Clip("sounds/beep");
    s->playOnEnable = true;
    s->loop = true;
    EXPECT_FALSE(s->IsPlaying());
    o->SetActive(true);
    EXPECT_TRUE(s->IsPlaying());

    s->SetEnabled(false);
    EXPECT_FALSE(s->IsPlaying()) << "disabling stops the source";
    LogCapture log;
    s->Play();
    s->PlayOneShot(s->clip);
    EXPECT_FALSE(s->IsPlaying());
    // Both calls above are refused, yet the message is logged a single time.
    EXPECT_EQ(log.Count("Cannot play a disabled sound source</color> [Flame]"), 1);

    s->SetEnabled(true);  // plays on enable again
    s->clip.reset();
    s->Play();
    EXPECT_TRUE(log.Contains("Missing sound</color> [clip] on Flame"));
    ASSERT_NE(TypeRegistry::Find("SoundSource"), nullptr);
    EXPECT_NE(TypeRegistry::Find("SoundSource")->FindField("spatialBlend"), nullptr);
}

// A machine without a sound card: one plain line, none of the sound library's own.
TEST_F(AudioTest, WithoutOutputTheGameSaysSoOnceAndPlaysSilent) {
    LogCapture log;
    testing_support::StderrCapture stderrText;
    const bool opened = Audio().OpenOutputDevice();
    Audio().CloseOutputDevice();
    Audio().OpenOutputDevice();
    Audio().CloseOutputDevice();
    const std::string printed = stderrText.Text();
    // The checks below hold for a machine without output, so the test is skipped where a device
    // opened. Opening twice above is what shows that the message is not repeated.
    if (opened) GTEST_SKIP() << "this machine has sound output";
    EXPECT_EQ(printed.find("ALSA"), std::string::npos) << printed;
    EXPECT_EQ(log.Count("No audio output"), 1) << log.Dump();
    EXPECT_EQ(log.Count(LogLevel::Error), 0) << "no sound is not an error of the game";
}

TEST_F(AudioTest, RealOutputMixesAndKeepsTheSameTiming) {
    // SDL's dummy driver stands in for a sound card, so the mixing path runs everywhere.
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    // SDL reads the variable when its audio is initialised, so it has to be set before the device
    // is opened. It stays set for the rest of the process.
    if (!Audio().OpenOutputDevice()) GTEST_SKIP() << "no SDL audio driver";
    EXPECT_TRUE(Audio().HasOutputDevice());
    SoundSource* s = MakeSource();
    s->clip = Clip("sounds/click");
    s->spatialBlend = 1.0f;
    W().CreateObject("Ears")->AddComponent<SoundListener>();
    s->Play();
    s->PlayOneShot(Clip("sounds/beep"), 0.5f);
    Step(0.2f);
    EXPECT_TRUE(s->IsPlaying());
    // At 0.35 s the 0.3 s click is over, while the 1 s beep started as a one-shot still sounds.
    Step(0.15f);
    EXPECT_EQ(s->Time(), 0.0f) << "the 0.3 s clip has ended";
    EXPECT_EQ(s->OneShotCount(), 1);
    Audio().CloseOutputDevice();
    EXPECT_FALSE(Audio().HasOutputDevice());
}

}  // namespace
