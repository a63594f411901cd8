/*
 * Turns audio calls into event records and keeps the clock-based state of a player that makes no
 * sound. A play call goes through locate() to find the file, endTime() to work out when it would
 * fall silent, and emit() to report it; the playing queries then compare that stored time with the
 * clock, so nothing needs regular updating. End times rest on mp3Duration(), which walks a file
 * frame by frame. soundFileFault() stands apart from that path and compares the sizes a file
 * declares with the bytes it has.
 */
#include "engine/services/audio.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/core/log.h"

namespace mz {

AudioPlayer::~AudioPlayer() = default;

const char* audioEventName(AudioEvent::Kind kind) {
    switch (kind) {
    case AudioEvent::Kind::Effect: return "effect";
    case AudioEvent::Kind::StopEffect: return "stop-effect";
    case AudioEvent::Kind::StopEffects: return "stop-effects";
    case AudioEvent::Kind::Music: return "music";
    case AudioEvent::Kind::MusicVolume: return "music-volume";
    case AudioEvent::Kind::MusicStop: return "music-stop";
    case AudioEvent::Kind::Unheard: return "unheard-effect";
    }
    return "?";
}

// Like the factories below, this sets the fields its kind uses and leaves others at their
// defaults, so two events for the same call compare equal.
AudioEvent AudioEvent::unheard(std::string path) {
    AudioEvent e;
    e.kind = Kind::Unheard;
    e.path = std::move(path);
    return e;
}

AudioEvent AudioEvent::effect(std::string path, bool loop, unsigned id, float pitch, float pan, float gain,
                              bool missing) {
    AudioEvent e;
    e.kind = Kind::Effect;
    e.path = std::move(path);
    e.loop = loop;
    e.id = id;
    e.pitch = pitch;
    e.pan = pan;
    e.gain = gain;
    e.missing = missing;
    return e;
}

AudioEvent AudioEvent::stopEffect(unsigned id) {
    AudioEvent e;
    e.kind = Kind::StopEffect;
    e.id = id;
    return e;
}

AudioEvent AudioEvent::stopEffects() {
    AudioEvent e;
    e.kind = Kind::StopEffects;
    return e;
}

AudioEvent AudioEvent::music(std::string path, bool loop, bool missing) {
    AudioEvent e;
    e.kind = Kind::Music;
    e.path = std::move(path);
    e.loop = loop;
    e.missing = missing;
    return e;
}

AudioEvent AudioEvent::musicVolume(float volume) {
    AudioEvent e;
    e.kind = Kind::MusicVolume;
    e.volume = volume;
    return e;
}

AudioEvent AudioEvent::musicStop() {
    AudioEvent e;
    e.kind = Kind::MusicStop;
    return e;
}

namespace {

struct FrameInfo {
    size_t length = 0;
    int samples = 0;
    int rate = 0;
};

// Decodes one MPEG audio frame header; none for anything that is not one
// (including free-format frames, whose length the header does not give).
std::optional<FrameInfo> parseFrameHeader(const uint8_t* h) {
    if (h[0] != 0xFF || (h[1] & 0xE0) != 0xE0) return std::nullopt;
    const int version = (h[1] >> 3) & 3; // 0: 2.5, 2: 2, 3: 1
    const int layer = (h[1] >> 1) & 3;   // 1: III, 2: II, 3: I
    const int bitrateIndex = (h[2] >> 4) & 15;
    const int rateIndex = (h[2] >> 2) & 3;
    const int padding = (h[2] >> 1) & 1;
    // Reserved values and the two unusable bitrate indexes go out here, which also keeps the
    // lookups below inside their tables and the divisor above zero.
    if (version == 1 || layer == 0 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3)
        return std::nullopt;

    static constexpr int kBitrates[2][3][15] = {
        {// MPEG 1: layer I, II, III
         {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
         {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
         {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
        {// MPEG 2 and 2.5
         {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}}};
    static constexpr int kRates[3] = {44100, 48000, 32000};

    const bool mpeg1 = version == 3;
    const int layerNumber = 4 - layer; // 1, 2 or 3
    const int bitrate = kBitrates[mpeg1 ? 0 : 1][layerNumber - 1][bitrateIndex] * 1000;
    // The table holds the MPEG 1 rates; MPEG 2 halves them and 2.5 quarters them, so 44100 becomes
    // 22050 or 11025.
    const int rate = kRates[rateIndex] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);

    FrameInfo f;
    f.rate = rate;
    if (layerNumber == 1) {
        f.samples = 384;
        f.length = static_cast<size_t>((12 * bitrate / rate + padding) * 4);
    } else if (layerNumber == 2 || mpeg1) {
        f.samples = 1152;
        // The bytes FF FB 90 give MPEG 1 layer III at 128 kbit/s and 44100 Hz without padding: 144
        // * 128000 / 44100 = 417 bytes after integer division, for 1152 samples or about 26 ms.
        f.length = static_cast<size_t>(144 * bitrate / rate + padding);
    } else {
        f.samples = 576;
        f.length = static_cast<size_t>(72 * bitrate / rate + padding);
    }
    return f;
}

// True when the frame carries an encoder's summary header instead of sound.
bool isSummaryFrame(const uint8_t* frame, size_t length) {
    const size_t n = std::min<size_t>(length, 64);
    // The marker's distance from the header varies with version and channel count, so the start of
    // the frame is searched instead of one fixed offset. The bound on i keeps the four-byte
    // comparison inside the frame.
    for (size_t i = 4; i + 4 <= n; ++i) {
        if (std::equal(frame + i, frame + i + 4, "Xing") || std::equal(frame + i, frame + i + 4, "Info") ||
            std::equal(frame + i, frame + i + 4, "VBRI"))
            return true;
    }
    return false;
}

} // namespace

std::optional<double> mp3Duration(const std::string& file) {
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in) return std::nullopt;
    const std::streamoff size = in.tellg();
    if (size < 0) return std::nullopt;
    std::vector<uint8_t> data(static_cast<size_t>(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(data.data()), size)) return std::nullopt;

    size_t pos = 0;
    // A leading tag: 10-byte header, then a size in four 7-bit bytes.
    if (data.size() >= 10 && data[0] == 'I' && data[1] == 'D' && data[2] == '3') {
        // Bytes 00 00 02 01 give 2 * 128 + 1 = 257, so the scan starts at 267, or at 277 when the
        // flag bit announces a ten-byte footer. A size beyond the data keeps the loop from
        // running, and the result is none.
        const size_t tagSize = (size_t{data[6]} << 21) | (size_t{data[7]} << 14) | (size_t{data[8]} << 7) | data[9];
        pos = 10 + tagSize + ((data[5] & 0x10) ? 10 : 0);
    }

    double seconds = 0.0;
    bool first = true;
    int frames = 0;
    while (pos + 4 <= data.size()) {
        auto frame = parseFrameHeader(&data[pos]);
        bool ok = frame && pos + frame->length <= data.size();
        if (ok && first) {
            // Junk can look like a header: the first frame must be followed
            // by another one, or by the end of the file.
            const size_t next = pos + frame->length;
            ok = next == data.size() || (next + 4 <= data.size() && parseFrameHeader(&data[next]));
        }
        if (!ok) {
            // Before the first frame, skip junk; after it, anything else (a
            // trailing tag, a cut-off frame) ends the sound.
            if (!first) break;
            ++pos;
            continue;
        }
        if (!(first && isSummaryFrame(&data[pos], std::min(frame->length, data.size() - pos)))) {
            // Summed frame by frame rather than estimated from the first bitrate, so files with a
            // varying bitrate come out right.
            seconds += static_cast<double>(frame->samples) / frame->rate;
            ++frames;
        }
        // Cleared by a summary frame too: frames must follow it directly, as junk is no longer
        // skipped from here on.
        first = false;
        pos += frame->length;
    }
    if (frames == 0) return std::nullopt;
    return seconds;
}

std::optional<std::string> soundFileFault(const std::string& file) {
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in) return std::nullopt; // the library reports what it cannot open
    const std::streamoff end = in.tellg();
    if (end < 0) return std::nullopt;
    const uint64_t size = static_cast<uint64_t>(end);
    in.seekg(0);
    uint8_t head[12] = {};
    in.read(reinterpret_cast<char*>(head), sizeof head);
    const auto got = in.gcount();
    in.clear();
    const auto le32 = [](const uint8_t* p) {
        return uint64_t{p[0]} | uint64_t{p[1]} << 8 | uint64_t{p[2]} << 16 | uint64_t{p[3]} << 24;
    };
    const auto past = [&](const char* what, uint64_t claimed, uint64_t at) {
        return std::string(what) + " claims " + std::to_string(claimed) + " bytes, the file has " +
               std::to_string(size > at ? size - at : 0) + " after it";
    };

    if (got == 12 && std::equal(head, head + 4, "RIFF") && std::equal(head + 8, head + 12, "WAVE")) {
        // Chunk by chunk: each one's size must fit what the file holds after it.
        uint64_t at = 12;
        // The cap bounds the reads on a file made of countless tiny chunks. Even a chunk of length
        // 0 moves the position on by 8, so the walk cannot stand still.
        for (int chunks = 0; chunks < 256 && at + 8 <= size; ++chunks) {
            uint8_t chunk[8];
            in.seekg(static_cast<std::streamoff>(at));
            if (!in.read(reinterpret_cast<char*>(chunk), sizeof chunk)) break;
            const uint64_t length = le32(chunk + 4);
            const std::string name(reinterpret_cast<const char*>(chunk), 4);
            // In a file of 544 bytes whose data chunk starts at 36 and claims 1000, 44 + 1000 is
            // past the end, and the text says 500 bytes are left. The sums are 64-bit, so a 32-bit
            // length cannot wrap them. This test precedes the break so that the data chunk is
            // checked as well.
            if (at + 8 + length > size) return past(("the \"" + printable(name) + "\" chunk").c_str(), length, at + 8);
            if (name == "data") break;
            // Chunks are padded to an even length, and the pad byte is not part of the declared
            // size: a length of 5 moves on by 14.
            at += 8 + length + (length & 1);
        }
        return std::nullopt;
    }
    if (got >= 10 && std::equal(head, head + 3, "ID3")) {
        const uint64_t length = (uint64_t{head[6] & 0x7fu} << 21) | (uint64_t{head[7] & 0x7fu} << 14) |
                                (uint64_t{head[8] & 0x7fu} << 7) | (head[9] & 0x7fu);
        if (10 + length > size) return past("the leading tag", length, 10);
    }
    return std::nullopt;
}

SilentAudioPlayer::SilentAudioPlayer(AudioPathResolver resolver, std::function<double()> clock)
    : resolver_(std::move(resolver)), clock_(std::move(clock)) {}

std::string SilentAudioPlayer::locate(const std::string& name) const {
    std::string file = resolver_ ? resolver_(name) : std::string();
    std::error_code ec;
    if (!file.empty() && std::filesystem::is_regular_file(file, ec)) return file;
    logOnce("audio: missing sound file " + name);
    return {};
}

double SilentAudioPlayer::endTime(const std::string& file, bool loop) {
    if (loop) return kForever;
    auto it = durations_.find(file);
    if (it == durations_.end()) {
        // Only MP3 lengths are cheap to learn; other files play until stopped.
        const auto ext = std::filesystem::path(file).extension().string();
        const bool mp3 = ext == ".mp3" || ext == ".MP3";
        // A failed read is cached as none, so each path is scanned at most once, and a file that
        // changes later keeps its first answer.
        it = durations_.emplace(file, mp3 ? mp3Duration(file) : std::nullopt).first;
    }
    return it->second ? now() + *it->second : kForever;
}

// Callers change their state first and emit last, so an observer that queries the player sees the
// result of the call.
void SilentAudioPlayer::emit(const AudioEvent& event) {
    onEvent(event);
    notify(event);
}

void SilentAudioPlayer::playBackgroundMusic(const std::string& path, bool loop) {
    const std::string file = locate(path);
    // A missing file also ends the music that was playing, since the request replaces it either
    // way.
    musicStarted_ = !file.empty();
    if (musicStarted_) musicEnd_ = endTime(file, loop);
    emit(AudioEvent::music(path, loop, file.empty()));
}

void SilentAudioPlayer::stopBackgroundMusic() {
    musicStarted_ = false;
    emit(AudioEvent::musicStop());
}

void SilentAudioPlayer::setBackgroundMusicVolume(float volume) {
    musicVolume_ = std::clamp(volume, 0.0f, 1.0f);
    emit(AudioEvent::musicVolume(musicVolume_));
}

bool SilentAudioPlayer::isBackgroundMusicPlaying() const { return musicStarted_ && now() < musicEnd_; }

unsigned SilentAudioPlayer::playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) {
    // Taken before the lookup, so a missing file uses up an id as well; having no entry in
    // effects_, it never counts as playing.
    const unsigned id = nextId_++;
    const std::string file = locate(path);
    if (!file.empty()) {
        // Drop the ones that have ended, so a long session keeps a short list.
        const double t = now();
        // The comparison mirrors isEffectPlaying(): an effect of 1.5 s started at 10 has ended at
        // exactly 11.5. Entries with kForever stay until they are stopped.
        std::erase_if(effects_, [t](const auto& entry) { return entry.second <= t; });
        effects_[id] = endTime(file, loop);
    }
    emit(AudioEvent::effect(path, loop, id, pitch, pan, gain, file.empty()));
    return id;
}

void SilentAudioPlayer::stopEffect(unsigned id) {
    // An unknown id erases nothing, but the call is still reported.
    effects_.erase(id);
    emit(AudioEvent::stopEffect(id));
}

void SilentAudioPlayer::stopAllEffects() {
    effects_.clear();
    emit(AudioEvent::stopEffects());
}

bool SilentAudioPlayer::isEffectPlaying(unsigned id) const {
    auto it = effects_.find(id);
    return it != effects_.end() && now() < it->second;
}

} // namespace mz
