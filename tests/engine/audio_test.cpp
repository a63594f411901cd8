/*
 * Checks the two sound players, one that records calls and one that plays through SDL's mixer,
 * along with the MP3 length reader, the check of sound file headers and the limiter at the end of
 * the mix. Both players get file names through the same resolver and report each call to an
 * observer, so their tests make much the same calls. The recorder's time is a plain variable that
 * a test moves by hand, while the mixer plays in real time and its tests wait for sounds to end.
 * Damaged sounds are built byte by byte in a temporary directory. Messages given once per name are
 * remembered between tests, so both fixtures clear that memory before each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "engine/services/audio.h"
#include "engine/headless/recording_audio.h"
#include "engine/core/log.h"
#include "engine/sdl/mixer_audio.h"
#include "support/test_support.h"

namespace mz {
namespace {

// Between 0.2 and 0.3 s long, as the Mp3Duration test confirms. The recorder tests count on that:
// a sound played once is still going after 0.1 s and over after 1 s.
const std::string kTone = std::string(MZ_SOURCE_DIR) + "/tests/fixtures/audio/tone.mp3";

// Knows one sound, "sounds/tone.mp3"; every other name is missing.
std::string resolve(const std::string& name) { return name == "sounds/tone.mp3" ? kTone : std::string(); }

using Kind = AudioEvent::Kind;

// The player reads the clock through the lambda, so setting t moves game time for it. t is
// declared before audio so that it has its value when the player is constructed.
class RecorderTest : public ::testing::Test {
protected:
    // The mixer tests ask for the same missing names. Without the reset, a name already reported
    // by an earlier test would log nothing here.
    void SetUp() override { resetLogOnce(); }
    double t = 0.0;
    RecordingAudioPlayer audio{resolve, [this] { return t; }};
};

TEST_F(RecorderTest, RecordsEveryCallWithItsGameTimeInOrder) {
    std::vector<AudioEvent> observed;
    audio.setObserver([&](const AudioEvent& e) { observed.push_back(e); });

    audio.playBackgroundMusic("sounds/tone.mp3", true);
    t = 0.5;
    const unsigned a = audio.playEffect("sounds/tone.mp3");
    t = 1.0;
    // The three numbers after the loop flag must come back unchanged and in the same order in the
    // recorded event.
    const unsigned b = audio.playEffect("sounds/tone.mp3", true, 1.0f, -0.5f, 0.25f);
    audio.stopEffect(b);
    t = 2.0;
    audio.setBackgroundMusicVolume(0.5f);
    audio.stopAllEffects();
    audio.stopBackgroundMusic();

    EXPECT_EQ(a, 1u);
    EXPECT_EQ(b, 2u);
    const std::vector<std::pair<double, AudioEvent>> expected = {
        {0.0, AudioEvent::music("sounds/tone.mp3", true)},
        {0.5, AudioEvent::effect("sounds/tone.mp3", false, 1)},
        {1.0, AudioEvent::effect("sounds/tone.mp3", true, 2, 1.0f, -0.5f, 0.25f)},
        {1.0, AudioEvent::stopEffect(2)},
        {2.0, AudioEvent::musicVolume(0.5f)},
        {2.0, AudioEvent::stopEffects()},
        {2.0, AudioEvent::musicStop()},
    };
    // Both sizes have to match before the loop, which indexes the two lists by the expected one.
    ASSERT_EQ(audio.calls().size(), expected.size());
    ASSERT_EQ(observed.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(audio.calls()[i].time, expected[i].first);
        EXPECT_EQ(audio.calls()[i].event, expected[i].second);
        EXPECT_EQ(observed[i], expected[i].second);
    }
    EXPECT_STREQ(audioEventName(audio.calls()[3].event.kind), "stop-effect");
}

TEST_F(RecorderTest, MusicStateAndVolume) {
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    EXPECT_FLOAT_EQ(audio.backgroundMusicVolume(), 1.0f);

    audio.playBackgroundMusic("sounds/tone.mp3", true);
    t = 100.0; // looping music outlives its length
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    audio.stopBackgroundMusic();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    audio.playBackgroundMusic("sounds/tone.mp3", false);
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    // The clock goes from 100 to 101. The length counts from when the music was started, not from
    // 0.
    t += 1.0; // a one-shot music ends with its sound
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());

    // Volumes are held to the range 0 to 1: 1.5 is kept as 1 and -1 as 0. The recorded event
    // carries the kept value, not the one asked for.
    for (auto [asked, kept] : {std::pair{0.25f, 0.25f}, {1.5f, 1.0f}, {-1.0f, 0.0f}}) {
        audio.setBackgroundMusicVolume(asked);
        EXPECT_FLOAT_EQ(audio.backgroundMusicVolume(), kept) << asked;
        EXPECT_FLOAT_EQ(audio.calls().back().event.volume, kept) << asked;
    }
}

TEST_F(RecorderTest, EffectsPlayUntilStoppedOrOver) {
    const unsigned once = audio.playEffect("sounds/tone.mp3");
    const unsigned looped = audio.playEffect("sounds/tone.mp3", true);
    const unsigned other = audio.playEffect("sounds/tone.mp3", true);
    EXPECT_TRUE(audio.isEffectPlaying(once));
    // Less than the tone's length after the start, so the single play is still on.
    t = 0.1;
    EXPECT_TRUE(audio.isEffectPlaying(once));
    t = 1.0;
    EXPECT_FALSE(audio.isEffectPlaying(once));
    EXPECT_TRUE(audio.isEffectPlaying(looped));

    audio.stopEffect(looped);
    audio.stopEffect(once);   // already over
    audio.stopEffect(12345);  // never played
    EXPECT_FALSE(audio.isEffectPlaying(looped));
    EXPECT_TRUE(audio.isEffectPlaying(other));
    // Ids start at 1, so 0 never names a sound.
    EXPECT_FALSE(audio.isEffectPlaying(0));

    const unsigned next = audio.playEffect("sounds/tone.mp3", true);
    // The stops of finished and unknown ids above used up no number, and no old number is given
    // out again.
    EXPECT_EQ(next, other + 1);
    audio.stopAllEffects();
    EXPECT_FALSE(audio.isEffectPlaying(other));
    EXPECT_FALSE(audio.isEffectPlaying(next));
}

// A missing effect still takes an id and is recorded, with its missing flag set, so a script of
// calls gives the same ids whether or not the files exist. It never counts as playing, even when
// asked to loop.
TEST_F(RecorderTest, MissingFileIsRecordedAndPlaysNothing) {
    LogCapture log;
    const unsigned a = audio.playEffect("sounds/nope.mp3", true);
    const unsigned b = audio.playEffect("sounds/nope.mp3", true);
    audio.playBackgroundMusic("sounds/nomusic.mp3", true);

    EXPECT_EQ(a, 1u);
    EXPECT_EQ(b, 2u);
    EXPECT_FALSE(audio.isEffectPlaying(a));
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    ASSERT_EQ(audio.calls().size(), 3u);
    EXPECT_EQ(audio.calls()[0].event, AudioEvent::effect("sounds/nope.mp3", true, 1, 1, 0, 1, true));
    EXPECT_EQ(audio.calls()[2].event, AudioEvent::music("sounds/nomusic.mp3", true, true));
    // Three calls give two lines, since each name is reported once.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"audio: missing sound file sounds/nope.mp3",
                                                    "audio: missing sound file sounds/nomusic.mp3"}));

    // A resolver that names a file which is not there counts as missing too.
    RecordingAudioPlayer stale([](const std::string&) { return std::string("/no/such/dir/x.mp3"); },
                               [] { return 0.0; });
    // The resolver's answer is not taken as proof: the path is not empty, but no file is there.
    EXPECT_FALSE(stale.isEffectPlaying(stale.playEffect("x.mp3", true)));
    EXPECT_TRUE(stale.calls().back().event.missing);
}

std::vector<char> readAll(const std::string& file) {
    // Binary mode and the stream buffer iterators keep every byte, white space included. A file
    // that cannot be opened gives an empty vector.
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeAll(const std::filesystem::path& file, const std::vector<char>& bytes) {
    // The stream is a temporary, closed at the end of the statement, so the bytes are written out
    // before a test reads the file back.
    std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TEST(Mp3Duration, ReadsTheLengthFromFrameHeaders) {
    // 0.2 s of tone at 22050 Hz; the encoder adds about 50 ms of padding.
    const auto tone = mp3Duration(kTone);
    ASSERT_TRUE(tone.has_value());
    EXPECT_GT(*tone, 0.2);
    EXPECT_LT(*tone, 0.3);

    test::TempDir dir;
    const std::vector<char> bytes = readAll(kTone);

    // A leading tag is skipped, not read as sound or as junk.
    std::vector<char> tagged = {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 20};
    // The tag header is 10 bytes and declares 20 more, hence 30. The filler is 0xFF, the byte an
    // MP3 frame header begins with, so a reader that searched inside the tag would meet false
    // starts.
    tagged.resize(30, '\xFF');
    tagged.insert(tagged.end(), bytes.begin(), bytes.end());
    writeAll(dir.path() / "tagged.mp3", tagged);
    EXPECT_EQ(mp3Duration((dir.path() / "tagged.mp3").string()), tone);

    // A cut-off file counts only its whole frames.
    writeAll(dir.path() / "cut.mp3", std::vector<char>(bytes.begin(), bytes.begin() + std::ssize(bytes) / 2));
    // Half the bytes give a shorter length, but not none: the whole frames before the cut still
    // count.
    const auto cut = mp3Duration((dir.path() / "cut.mp3").string());
    ASSERT_TRUE(cut.has_value());
    EXPECT_LT(*cut, *tone);
    EXPECT_GT(*cut, 0.0);

    const std::string text = "not a sound at all, just some words\n";
    writeAll(dir.path() / "text.mp3", std::vector<char>(text.begin(), text.end()));
    // No frames means no value rather than a length of 0, and an absent file gives the same
    // answer.
    EXPECT_FALSE(mp3Duration((dir.path() / "text.mp3").string()).has_value());
    EXPECT_FALSE(mp3Duration((dir.path() / "absent.mp3").string()).has_value());
}

// A WAV of `samples` bytes of 8-bit mono sound whose data chunk declares `declared` bytes.
std::vector<char> wav(uint32_t declared, uint32_t samples, uint32_t fmtLength = 16) {
    std::vector<char> out;
    // Copies exactly four characters, so a chunk name must have four; "fmt " needs its space.
    const auto text = [&](const char* t) { out.insert(out.end(), t, t + 4); };
    const auto le32 = [&](uint32_t v) {
        // WAV numbers are stored low byte first, and shifting writes them so whatever the
        // machine's own order.
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
    };
    const auto le16 = [&](uint16_t v) {
        out.push_back(static_cast<char>(v));
        out.push_back(static_cast<char>(v >> 8));
    };
    text("RIFF");
    // The size after this field: 4 bytes for "WAVE", 24 for the format chunk, 8 for the data
    // chunk's header, then the sound. It stays true even when a chunk length below does not.
    le32(36 + samples);
    text("WAVE");
    text("fmt ");
    // Only the declared length changes. The 16 bytes of format fields follow in any case, so
    // another value makes the chunk claim something false.
    le32(fmtLength);
    le16(1);     // PCM
    le16(1);     // mono
    le32(8000);  // rate
    le32(8000);  // bytes a second
    le16(1);
    le16(8);
    text("data");
    le32(declared);
    // 0x80 is the middle of unsigned 8-bit sound, which is silence. The whole file is 44 bytes
    // plus the samples.
    out.resize(out.size() + samples, '\x80');
    return out;
}

TEST(SoundFileFault, AHeaderClaimingMoreThanTheFileHoldsIsFound) {
    test::TempDir dir;
    // Claims are measured against the bytes left after the chunk's own header. In big-fmt.wav
    // those are 16 of format, 8 of data header and 8 of sound, so 32. One byte too many, 801
    // against 800, is already a fault. The tag's length holds 7 bits a byte, so four 0x7F make
    // 268435455. Files too short to hold a claim have no fault, and liar.mp3 shows that the
    // content decides, not the ending.
    const struct {
        const char* name;
        std::vector<char> bytes;
        std::string fault; // empty: none
    } cases[] = {
        {"honest.wav", wav(800, 800), ""},
        {"liar.mp3", wav(0xFFFFFFF0u, 64), "the \"data\" chunk claims 4294967280 bytes, the file has 64 after it"},
        {"cut.wav", wav(801, 800), "the \"data\" chunk claims 801 bytes, the file has 800 after it"},
        {"big-fmt.wav", wav(8, 8, 0x7FFFFFFFu), "the \"fmt \" chunk claims 2147483647 bytes, the file has 32 after it"},
        {"tagged.mp3", {'I', 'D', '3', 3, 0, 0, 0x7F, 0x7F, 0x7F, 0x7F, 'x'},
         "the leading tag claims 268435455 bytes, the file has 1 after it"},
        {"short.wav", {'R', 'I', 'F', 'F'}, ""},
        {"empty.mp3", {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeAll(dir.path() / c.name, c.bytes);
        EXPECT_EQ(soundFileFault((dir.path() / c.name).string()).value_or(""), c.fault);
    }
    EXPECT_EQ(soundFileFault(kTone), std::nullopt);
    // An absent file is no fault here; the players report it as missing, with a message of its
    // own.
    EXPECT_EQ(soundFileFault((dir.path() / "absent.wav").string()), std::nullopt);
}

// The mixer runs on SDL's dummy audio driver here: a real device that makes
// no sound, mixing in real time.
class MixerTest : public ::testing::Test {
protected:
    // The driver has to be chosen before a test constructs its player, because SDL reads the
    // variable when it opens the audio device.
    void SetUp() override {
        // Tests never use the speakers, however they are started.
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        resetLogOnce();
    }

    // Waits, within a bound, for a condition the audio thread brings about.
    template <class F>
    static bool eventually(F condition) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // The condition is tried before the time limit, so one that already holds returns at once.
        // One that never holds fails the test after 5 s instead of hanging it.
        while (!condition()) {
            if (std::chrono::steady_clock::now() > until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }
};

TEST_F(MixerTest, PlaysMp3MusicAndEffects) {
    LogCapture log;
    MixerAudioPlayer audio(resolve);
    // Needed before the rest: a player without a device also says that its sounds are playing, so
    // the checks below could pass with nothing mixed.
    ASSERT_TRUE(audio.hasDevice());

    audio.playBackgroundMusic("sounds/tone.mp3", true);
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    audio.setBackgroundMusicVolume(0.5f);
    EXPECT_FLOAT_EQ(audio.backgroundMusicVolume(), 0.5f);
    audio.stopBackgroundMusic();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    audio.playBackgroundMusic("sounds/tone.mp3", true); // kept data plays again
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());

    const unsigned looped = audio.playEffect("sounds/tone.mp3", true, 1.0f, 0.7f, 0.5f);
    EXPECT_EQ(looped, 1u);
    EXPECT_TRUE(audio.isEffectPlaying(looped));
    audio.stopEffect(looped);
    EXPECT_FALSE(audio.isEffectPlaying(looped));
    const unsigned once = audio.playEffect("sounds/tone.mp3", false, 1.0f, -1.0f, 1.0f);
    EXPECT_EQ(once, 2u);
    EXPECT_TRUE(eventually([&] { return !audio.isEffectPlaying(once); }));
    EXPECT_TRUE(audio.isBackgroundMusicPlaying()); // looping music goes on
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
}

TEST_F(MixerTest, AnOldIdNeverStopsANewerSoundOnItsChannel) {
    MixerAudioPlayer audio(resolve);
    ASSERT_TRUE(audio.hasDevice());

    // Stopped by hand, then its channel is reused.
    const unsigned stopped = audio.playEffect("sounds/tone.mp3", true);
    audio.stopEffect(stopped);
    const unsigned newer = audio.playEffect("sounds/tone.mp3", true);
    // The second stop of the same id. If an id stood for nothing more than its channel, this would
    // silence the newer sound.
    audio.stopEffect(stopped);
    EXPECT_TRUE(audio.isEffectPlaying(newer));
    EXPECT_FALSE(audio.isEffectPlaying(stopped));
    audio.stopAllEffects();
    EXPECT_FALSE(audio.isEffectPlaying(newer));

    // Finished by itself, then its channel is reused.
    const unsigned finished = audio.playEffect("sounds/tone.mp3");
    // If the sound were still going, its channel would not be free for the next one and the checks
    // below would show nothing.
    ASSERT_TRUE(eventually([&] { return !audio.isEffectPlaying(finished); }));
    const unsigned latest = audio.playEffect("sounds/tone.mp3", true);
    audio.stopEffect(finished);
    EXPECT_TRUE(audio.isEffectPlaying(latest));
    EXPECT_FALSE(audio.isEffectPlaying(finished));
}

TEST_F(MixerTest, ChannelsGrowWhenAllAreBusy) {
    MixerAudioPlayer audio(resolve);
    ASSERT_TRUE(audio.hasDevice());
    std::vector<unsigned> ids;
    // SDL_mixer starts with 8 channels, so 40 sounds at once need more. They loop so that none
    // ends during the test and frees a channel.
    for (int i = 0; i < 40; ++i) ids.push_back(audio.playEffect("sounds/tone.mp3", true));
    for (unsigned id : ids) EXPECT_TRUE(audio.isEffectPlaying(id)) << id;
    audio.stopEffect(ids[20]);
    // Stopping one sound in the middle must leave its neighbour alone, so ids still lead to the
    // right channels after the growth.
    EXPECT_FALSE(audio.isEffectPlaying(ids[20]));
    EXPECT_TRUE(audio.isEffectPlaying(ids[21]));
}

TEST_F(MixerTest, MissingFileReturnsQuietly) {
    LogCapture log;
    MixerAudioPlayer audio(resolve);
    std::vector<AudioEvent> observed;
    audio.setObserver([&](const AudioEvent& e) { observed.push_back(e); });

    const unsigned a = audio.playEffect("sounds/nope.mp3");
    const unsigned b = audio.playEffect("sounds/nope.mp3");
    audio.stopEffect(a);
    audio.playBackgroundMusic("sounds/nomusic.mp3", true);

    EXPECT_EQ(a, 1u);
    EXPECT_EQ(b, 2u);
    EXPECT_FALSE(audio.isEffectPlaying(b));
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    // Two effects, the stop and the music. The stop is reported although its sound never played,
    // which puts the music at index 3.
    ASSERT_EQ(observed.size(), 4u);
    EXPECT_TRUE(observed[0].missing);
    EXPECT_TRUE(observed[3].missing);
    EXPECT_EQ(log.lines().size(), 2u); // once per name
}

TEST_F(MixerTest, ASoundWhoseHeaderLiesIsRefusedWithALogLine) {
    test::TempDir dir;
    // 44 bytes of headers and 64 of sound.
    const std::vector<char> liar = wav(0xFFFFFFF0u, 64); // 108 bytes declaring 4 GB
    ASSERT_EQ(liar.size(), 108u);
    writeAll(dir.path() / "liar.mp3", liar);
    const std::string file = (dir.path() / "liar.mp3").string();
    LogCapture log;
    // The lambda refers to file, which therefore has to be declared before the player and outlive
    // it.
    MixerAudioPlayer audio([&](const std::string& name) { return name == "sounds/liar.mp3" ? file : resolve(name); });
    ASSERT_TRUE(audio.hasDevice());
    const unsigned id = audio.playEffect("sounds/liar.mp3");
    audio.playBackgroundMusic("sounds/liar.mp3", true);
    // A refused sound behaves like a missing one: the call returns an id, but nothing plays under
    // it.
    EXPECT_FALSE(audio.isEffectPlaying(id));
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    const std::string why = ": the \"data\" chunk claims 4294967280 bytes, the file has 64 after it";
    EXPECT_TRUE(log.contains("audio: refused sounds/liar.mp3" + why));
    EXPECT_EQ(log.lines().size(), 1u) << "once, for the effect and the music alike";
    // Honest sounds still play beside it.
    EXPECT_TRUE(audio.isEffectPlaying(audio.playEffect("sounds/tone.mp3", true)));
}

TEST_F(MixerTest, WithoutADeviceItPlaysSilently) {
    LogCapture log;
    {
        // Only one player can own the device; a second one keeps quiet.
        MixerAudioPlayer first(resolve);
        MixerAudioPlayer second(resolve);
        EXPECT_TRUE(first.hasDevice());
        EXPECT_FALSE(second.hasDevice());
        EXPECT_TRUE(log.contains("audio: no sound device, playing silently"));
    }

    const char* was = std::getenv("SDL_AUDIODRIVER");
    // Copied, because the setenv below may invalidate the pointer that getenv returned.
    const std::string saved = was ? was : "";
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    MixerAudioPlayer audio(resolve);
    // Put back straight after the constructor, before any check can end the test. SetUp leaves a
    // value that is already set, so a leftover name would leave later mixer tests without a
    // device.
    if (was) setenv("SDL_AUDIODRIVER", saved.c_str(), 1); else unsetenv("SDL_AUDIODRIVER");
    EXPECT_FALSE(audio.hasDevice());

    std::vector<AudioEvent> observed;
    audio.setObserver([&](const AudioEvent& e) { observed.push_back(e); });
    audio.playBackgroundMusic("sounds/tone.mp3", true);
    // Without a device the player still keeps its state, so a game that asks what is playing gets
    // the answers it would get with sound.
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    const unsigned id = audio.playEffect("sounds/tone.mp3", true);
    EXPECT_EQ(id, 1u);
    EXPECT_TRUE(audio.isEffectPlaying(id));
    audio.stopEffect(id);
    EXPECT_FALSE(audio.isEffectPlaying(id));
    EXPECT_EQ(observed.size(), 3u);
}

} // namespace
} // namespace mz

namespace mz {
namespace {

// The mix's last stage: a quiet mix comes out the gain louder, a loud one
// never over the ceiling, and the gain comes back once the loud part is over.
TEST(MixLimiterTest, GainsQuietMixesAndHoldsLoudOnesUnderTheCeiling) {
    constexpr int kRate = 44100;
    const float ceiling = MixerAudioPlayer::kMixCeiling * 32767.0f;
    auto tone = [](double amplitude, int frames) {
        // Two samples a frame, left and right interleaved and equal, as process() is told by its
        // channel count of 2.
        std::vector<int16_t> s(static_cast<size_t>(frames) * 2);
        for (int i = 0; i < frames; ++i)
            s[2 * i] = s[2 * i + 1] = static_cast<int16_t>(std::lround(amplitude * 32767 * std::sin(i * 2 * M_PI * 440 / kRate)));
        return s;
    };
    // One limiter serves all the cases, so the gain it ends one with carries into the next.
    MixLimiter limiter(MixerAudioPlayer::kMixGain, MixerAudioPlayer::kMixCeiling, kRate);
    struct Case {
        double amplitude;  // of full scale, as mixed
        double expectedPeak;  // of full scale, after the stage
    } cases[] = {{0.1, 0.1 * MixerAudioPlayer::kMixGain}, {0.3, 0.3 * MixerAudioPlayer::kMixGain},
                 {0.6, MixerAudioPlayer::kMixCeiling}, {1.0, MixerAudioPlayer::kMixCeiling}};
    for (const Case& c : cases) {
        // Half a second of quiet first, so each case starts at the full gain.
        auto quiet = tone(0.0, kRate / 2);
        limiter.process(quiet.data(), quiet.size(), 2);
        auto s = tone(c.amplitude, kRate / 4);
        limiter.process(s.data(), s.size(), 2);
        // The peak is taken from the first sample on, so the limiter may not let the start of a
        // loud tone through before it reacts.
        int peak = 0;
        for (int16_t v : s) peak = std::max(peak, std::abs(static_cast<int>(v)));
        // The ceiling is cut to a whole sample value by the cast; the 1 leaves room for rounding.
        EXPECT_LE(peak, static_cast<int>(ceiling) + 1) << c.amplitude;
        EXPECT_NEAR(peak / 32767.0, c.expectedPeak, 0.01) << c.amplitude;
    }
    // After the loud tone: back to the full gain within a second of quiet,
    // rising smoothly (never a jump of more than 1 % a block).
    EXPECT_LT(limiter.currentGain(), 1.0f);
    float last = limiter.currentGain();
    // As many blocks as fit in one second. Each buffer is exactly one block long, so the gain can
    // be read after every step.
    for (int block = 0; block < kRate / MixLimiter::kBlockFrames; ++block) {
        std::vector<int16_t> s(MixLimiter::kBlockFrames * 2, 100);
        limiter.process(s.data(), s.size(), 2);
        EXPECT_LE(limiter.currentGain(), last * 1.01f);
        last = limiter.currentGain();
    }
    // The rise has to end at the full gain itself, not just approach it.
    EXPECT_FLOAT_EQ(limiter.currentGain(), MixerAudioPlayer::kMixGain);
}

} // namespace
} // namespace mz
