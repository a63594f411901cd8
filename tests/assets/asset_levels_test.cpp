// The sound levels of the asset tree, decoded as the game's mixer decodes
// them: speech louder than every effect, nothing near clipping on its own,
// and the usual overlap (a chime over a loop over speech) mixed at the
// mixer's channel levels stays below full scale.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/sdl/mixer_audio.h"

namespace {

const std::string kRoot = MZ_SOURCE_DIR;

enum class Role { Speech, Effect, Music };

// Every sound of the manifest with its role, as the generator levels it.
std::map<std::string, Role> soundRoles() {
    std::map<std::string, Role> out;
    std::ifstream in(kRoot + "/tools/assetgen/manifest.txt");
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#' || line.find("| sound |") == std::string::npos) continue;
        const std::string path = line.substr(0, line.find(" |"));
        Role role = Role::Effect;
        if (line.find("| say:") != std::string::npos || line.find("| fx: cheer") != std::string::npos ||
            line.find("| fx: jingle") != std::string::npos)
            role = Role::Speech;
        else if (line.find("| fx: melody-loop") != std::string::npos)
            role = Role::Music;
        out[path] = role;
    }
    return out;
}

struct Level {
    double rmsDb = -200, peakDb = -200;
};

class AssetLevels : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
        ASSERT_EQ(Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024), 0) << Mix_GetError();
    }
    static void TearDownTestSuite() {
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    // The sound's samples as the device gets them (16-bit, interleaved stereo).
    static std::vector<int16_t> samples(const std::string& path) {
        Mix_Chunk* chunk = Mix_LoadWAV((kRoot + "/assets/" + path).c_str());
        EXPECT_TRUE(chunk) << path << ": " << Mix_GetError();
        if (!chunk) return {};
        std::vector<int16_t> s(chunk->alen / 2);
        std::memcpy(s.data(), chunk->abuf, s.size() * 2);
        Mix_FreeChunk(chunk);
        return s;
    }
    static Level level(const std::vector<int16_t>& s) {
        double sum = 0;
        int peak = 0;
        for (int16_t v : s) {
            sum += static_cast<double>(v) * v;
            peak = std::max(peak, std::abs(static_cast<int>(v)));
        }
        Level l;
        if (s.empty()) return l;
        l.rmsDb = 20 * std::log10(std::max(1e-9, std::sqrt(sum / static_cast<double>(s.size())) / 32768.0));
        l.peakDb = 20 * std::log10(std::max(1e-9, peak / 32768.0));
        return l;
    }
};

TEST_F(AssetLevels, SpeechIsLouderThanEveryEffectAndNothingClips) {
    double quietestSpeech = 0, loudestEffect = -200, loudestMusic = -200;
    std::string quietest, loudest;
    for (const auto& [path, role] : soundRoles()) {
        const Level l = level(samples(path));
        EXPECT_LT(l.peakDb, -0.5) << path << " peaks at " << l.peakDb << " dBFS";
        if (role == Role::Speech && l.rmsDb < quietestSpeech) {
            quietestSpeech = l.rmsDb;
            quietest = path;
        }
        if (role == Role::Effect && l.rmsDb > loudestEffect) {
            loudestEffect = l.rmsDb;
            loudest = path;
        }
        if (role == Role::Music) loudestMusic = std::max(loudestMusic, l.rmsDb);
    }
    EXPECT_GT(quietestSpeech, loudestEffect) << "quietest speech " << quietest << " " << quietestSpeech
                                              << " dBFS, loudest effect " << loudest << " " << loudestEffect << " dBFS";
    EXPECT_GT(quietestSpeech, -24.0) << quietest;
    EXPECT_LT(loudestMusic, loudestEffect);
}

TEST_F(AssetLevels, TheUsualOverlapMixesWithoutClippingAtTheMixersLevels) {
    // The pizza kitchen's busiest moment: the instruction, the knife loop and
    // the completion chime at once, each on its channel at the effect level.
    const auto speech = samples("sounds/3rd-scene-cutting/speaking/start.mp3");
    const auto loop = samples("sounds/3rd-scene-cutting/knife-sound.mp3");
    const auto chime = samples("sounds/completion.mp3");
    const auto word = samples("sounds/3rd-scene-cutting/speaking/onion.mp3");
    ASSERT_FALSE(speech.empty() || loop.empty() || chime.empty() || word.empty());
    const double k = mz::MixerAudioPlayer::kEffectLevel;
    int clipped = 0;
    double peak = 0;
    // Every offset of the chime and the word against the speech, in 10 ms steps
    // (a stereo frame is two samples, so the step is even).
    for (size_t offset = 0; offset + 2 < speech.size(); offset += 882) {
        for (size_t i = 0; i < speech.size(); ++i) {
            double sum = speech[i] + loop[i % loop.size()];
            if (i >= offset && i - offset < chime.size()) sum += chime[i - offset];
            if (i >= offset && i - offset < word.size()) sum += word[i - offset];
            const double v = std::abs(sum * k);
            peak = std::max(peak, v);
            if (v >= 32767) ++clipped;
        }
    }
    EXPECT_EQ(clipped, 0) << "peak " << 20 * std::log10(peak / 32768.0) << " dBFS";
    // Not only no clipping: room to spare for what the kitchen adds around it.
    EXPECT_LT(20 * std::log10(peak / 32768.0), -1.0);
}

// As the family hears it: each spoken line, at its channel's level and the
// mix's gain, near -16 dBFS RMS (the loudness of other desktop programs).
TEST_F(AssetLevels, SpeechIsAboutMinus16InTheMix) {
    const double mixDb = 20 * std::log10(mz::MixerAudioPlayer::kEffectLevel * mz::MixerAudioPlayer::kMixGain);
    std::vector<double> speech;
    std::ifstream in(kRoot + "/tools/assetgen/manifest.txt");
    for (std::string line; std::getline(in, line);) {
        if (line.find("| sound | say:") == std::string::npos) continue;
        const std::string path = line.substr(0, line.find(" |"));
        const double db = level(samples(path)).rmsDb + mixDb;
        EXPECT_GT(db, -20.0) << path << " " << db;
        EXPECT_LT(db, -12.0) << path << " " << db;
        speech.push_back(db);
    }
    ASSERT_GT(speech.size(), 20u);
    std::sort(speech.begin(), speech.end());
    EXPECT_NEAR(speech[speech.size() / 2], -16.0, 1.5) << "median of " << speech.size() << " lines";
}

} // namespace
