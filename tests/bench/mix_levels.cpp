// mix_levels MIX.raw TRACE.jsonl: the loudness of a recorded playthrough.
//
// MIX.raw is what SDL's disk audio driver wrote (44100 Hz, stereo, 16-bit)
// while the runner played with --speakers --captions; the trace's caption
// events tell when a spoken line plays. The recording is lined up with the
// trace by the first sound. Prints the length, the peak and the samples at
// full scale, the RMS of each spoken line as mixed (with what plays under
// it: lowest, median, highest), the RMS between the lines, and the loudest
// 400 ms of the whole mix.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

constexpr double kRate = 44100;

double db(double v) { return 20 * std::log10(std::max(v, 1e-9) / 32768.0); }

struct Line {
    double from, to;
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: mix_levels MIX.raw TRACE.jsonl\n");
        return 2;
    }
    std::ifstream raw(argv[1], std::ios::binary | std::ios::ate);
    std::vector<int16_t> s;
    const auto bytes = static_cast<size_t>(raw.tellg());
    raw.seekg(0);
    s.assign(bytes / 2, 0);
    raw.read(reinterpret_cast<char*>(s.data()), static_cast<std::streamsize>(s.size() * 2));
    if (s.size() < 4) {
        std::fprintf(stderr, "mix_levels: no samples in %s\n", argv[1]);
        return 1;
    }
    std::ifstream trace(argv[2]);
    if (!trace) {
        std::fprintf(stderr, "mix_levels: cannot read %s\n", argv[2]);
        return 2;
    }
    const std::regex time("\"t\":([0-9.]+)");
    std::vector<Line> lines;
    double firstSound = -1, open = -1;
    for (std::string l; std::getline(trace, l);) {
        std::smatch m;
        if (!std::regex_search(l, m, time)) continue;
        const double t = std::stod(m[1]);
        if (firstSound < 0 && (l.find("\"type\":\"effect\"") != std::string::npos || l.find("\"type\":\"music\"") != std::string::npos))
            firstSound = t;
        if (l.find("\"type\":\"caption\"") == std::string::npos) continue;
        if (l.find("\"shown\":true") != std::string::npos) {
            if (open >= 0) lines.push_back({open, t});
            open = t;
        } else if (open >= 0) {
            lines.push_back({open, t});
            open = -1;
        }
    }
    const size_t frames = s.size() / 2;
    // The recording starts before the game's clock: the first sound lines them up.
    size_t onset = 0;
    while (onset < frames && std::abs(s[2 * onset]) < 64 && std::abs(s[2 * onset + 1]) < 64) ++onset;
    const double offset = firstSound >= 0 ? onset / kRate - firstSound : 0;
    auto rms = [&](double from, double to) {
        const size_t a = static_cast<size_t>(std::clamp((from + offset) * kRate, 0.0, static_cast<double>(frames)));
        const size_t b = static_cast<size_t>(std::clamp((to + offset) * kRate, 0.0, static_cast<double>(frames)));
        double sum = 0;
        for (size_t i = 2 * a; i < 2 * b; ++i) sum += static_cast<double>(s[i]) * s[i];
        return b > a ? std::sqrt(sum / (2.0 * static_cast<double>(b - a))) : 0.0;
    };
    int peak = 0;
    size_t full = 0;
    for (int16_t v : s) {
        peak = std::max(peak, std::abs(static_cast<int>(v)));
        if (v >= 32767 || v <= -32768) ++full;
    }
    std::printf("length %.1f s, lined up at %.3f s, peak %.2f dBFS, samples at full scale %zu\n", frames / kRate, offset,
                db(peak), full);
    std::vector<double> speech;
    double inLines = 0, all = 0;
    for (const Line& l : lines) {
        // Too short to measure, or past the end of the recording.
        if (l.to - l.from < 0.3 || (l.to + offset) * kRate > static_cast<double>(frames)) continue;
        speech.push_back(db(rms(l.from, l.to)));
        inLines += l.to - l.from;
    }
    std::sort(speech.begin(), speech.end());
    if (!speech.empty())
        std::printf("spoken lines (%zu, %.0f s): RMS lowest %.1f, median %.1f, highest %.1f dBFS\n", speech.size(), inLines,
                    speech.front(), speech[speech.size() / 2], speech.back());
    // Between the lines: the rest of the mix, music and effects.
    double sum = 0;
    size_t count = 0;
    std::vector<bool> spoken(frames, false);
    for (const Line& l : lines)
        for (double t = l.from; t < l.to; t += 1 / kRate) {
            const auto f = static_cast<size_t>((t + offset) * kRate);
            if (f < frames) spoken[f] = true;
        }
    for (size_t f = onset; f < frames; ++f)
        if (!spoken[f]) {
            sum += static_cast<double>(s[2 * f]) * s[2 * f] + static_cast<double>(s[2 * f + 1]) * s[2 * f + 1];
            count += 2;
        }
    all = count ? std::sqrt(sum / static_cast<double>(count)) : 0;
    std::printf("between the lines: RMS %.1f dBFS\n", db(all));
    double loudest = 0, at = 0;
    const size_t window = static_cast<size_t>(0.4 * kRate);
    for (size_t f = 0; f + window < frames; f += window / 4) {
        const double r = rms(f / kRate - offset, (f + window) / kRate - offset);
        if (r > loudest) {
            loudest = r;
            at = f / kRate - offset;
        }
    }
    std::printf("loudest 400 ms: RMS %.1f dBFS at game time %.1f s\n", db(loudest), at);
    return 0;
}
