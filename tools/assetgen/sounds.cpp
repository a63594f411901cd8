// Sounds: spoken lines with espeak-ng, effects synthesised with sox, all encoded with lame.
//
// Every intermediate file is 22050 Hz mono 16-bit WAV in the job's scratch folder; sox runs in
// repeatable mode (-R) so noise-based effects come out the same on every run.
#include "canvas.h"
#include "generators.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <cstdio>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace assetgen {

namespace {
// Runs argv with standard input and output on /dev/null; its standard error is
// returned in `output`. True when it exited with 0.
bool runCapturing(const std::vector<std::string>& argv, std::string& output) {
    // The pipe carries only the child's standard error. The parent reads it to the end and then
    // collects the exit status, so the call blocks until the program is done.
    int pipeFd[2];
    if (pipe(pipeFd) != 0) {
        output = "pipe failed";
        return false;
    }
    const pid_t pid = fork();
    if (pid < 0) {
        output = "fork failed";
        return false;
    }
    if (pid == 0) {
        const int devNull = open("/dev/null", O_RDWR);
        dup2(devNull, 0);
        dup2(devNull, 1);
        dup2(pipeFd[1], 2);
        close(pipeFd[0]);
        // execvp wants a null-terminated array of pointers. They point into argv's own strings,
        // which stay alive in the child's copy of memory until the new program replaces it.
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        // Reached only when execvp fails, for example because the tool is not installed. _exit
        // skips the exit handlers and the stdio buffers copied from the parent, which would
        // otherwise be flushed twice. The parent sees status 127 and an empty output.
        _exit(127);
    }
    // The parent has to drop its own write end first: read reports the end of the data only when
    // no writer is left, so the loop below would otherwise wait forever.
    close(pipeFd[1]);
    output.clear();
    char buf[512];
    // The output is drained before waitpid. In the other order, a child with more to say than the
    // pipe can hold would block on writing while the parent blocked on waiting.
    ssize_t n;
    while ((n = read(pipeFd[0], buf, sizeof buf)) > 0) output.append(buf, static_cast<std::size_t>(n));
    close(pipeFd[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // A program killed by a signal has no exit status and counts as failed too.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
}  // namespace

// Runs a program whose output matters only on failure. On success err stays untouched; on failure
// the message is appended, so text already in err is kept.
bool runProgram(const std::vector<std::string>& argv, std::string& err) {
    std::string output;
    if (runCapturing(argv, output)) return true;
    std::string cmd;
    // The joined command line is for the message only. The program gets its arguments as separate
    // strings without a shell, so spaces or quotes inside one need no escaping.
    for (const auto& a : argv) cmd += (cmd.empty() ? "" : " ") + a;
    // Keeps the end of a long output: of 1000 bytes, the last 400 remain.
    if (output.size() > 400) output = output.substr(output.size() - 400);
    err += "'" + cmd + "' failed: " + output;
    return false;
}

namespace {

// Formats a number for a command line with four decimals, so the eighth note of 0.3125 s passes
// through without rounding.
std::string fmt(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.4f", v);
    return b;
}

using Args = std::vector<std::string>;

// Chains sox steps inside one scratch folder; after the first failure every step is skipped.
class Studio {
public:
    // Keeps a reference to err, so the caller's string must outlive the Studio. The folder must
    // already exist, as nothing here creates it.
    Studio(std::string dir, std::string& err) : dir_(std::move(dir)), err_(err) {}

    [[nodiscard]] bool ok() const { return ok_; }

    // A new sound: synth DURATION followed by generator arguments and effects.
    std::string synth(double seconds, const Args& rest) {
        // The path is returned even if the step failed or was skipped, so recipes can chain steps
        // without checking each one; whether the file exists is answered by ok(). In the command,
        // -n stands for "no input file", the format options apply to the output named after them,
        // and effects follow that name.
        const std::string out = fresh();
        Args a = {"sox", "-R", "-n", "-r", "22050", "-c", "1", "-b", "16", out, "synth", fmt(seconds)};
        a.insert(a.end(), rest.begin(), rest.end());
        run(a);
        return out;
    }
    // Applies effects to a sound.
    std::string fx(const std::string& in, const Args& effects) {
        // Writes to a new file and leaves the input as it was, so one sound can feed several
        // steps. The format options are repeated here to bring any input to the common format.
        const std::string out = fresh();
        Args a = {"sox", "-R", in, "-r", "22050", "-c", "1", "-b", "16", out};
        a.insert(a.end(), effects.begin(), effects.end());
        run(a);
        return out;
    }
    // With a single length, pad puts silence in front only, so the sound grows by that much: 0.5 s
    // delayed by 0.05 s ends at 0.55 s. Recipes use this to place parts on a timeline before
    // mixing.
    std::string delay(const std::string& in, double seconds) { return fx(in, {"pad", fmt(seconds)}); }
    // Mixes sounds, each with its volume factor; the result lasts as long as the longest.
    std::string mix(const std::vector<std::pair<std::string, double>>& parts) {
        // sox refuses to mix fewer than two inputs, so a single part only has its volume applied.
        if (parts.size() == 1) return fx(parts[0].first, {"vol", fmt(parts[0].second)});
        const std::string out = fresh();
        Args a = {"sox", "-R", "-m"};
        for (const auto& [file, vol] : parts) {
            // -v applies to the input file that follows it, so the order of these three matters.
            // Giving volumes also turns off sox's own scaling by the number of inputs, and the
            // factors act as written.
            a.push_back("-v");
            a.push_back(fmt(vol));
            a.push_back(file);
        }
        a.push_back(out);
        run(a);
        return out;
    }
    std::string concat(const std::vector<std::string>& parts) {
        // Given several inputs and no combining option, sox plays them one after another. They
        // must share sample rate and channel count, which holds for files made by synth and fx.
        const std::string out = fresh();
        Args a = {"sox", "-R"};
        a.insert(a.end(), parts.begin(), parts.end());
        a.push_back(out);
        run(a);
        return out;
    }
    // A spoken line in the game's friendly voice.
    std::string speak(const std::string& text) {
        // The raw file has whatever format espeak-ng writes; the fx step after it converts it to
        // the common one, cuts rumble below 90 Hz and adds 0.05 s of silence before and 0.1 s
        // after the words.
        const std::string raw = fresh();
        run({"espeak-ng", "-v", "en-us+f3", "-s", "150", "-p", "60", "-w", raw, text});
        return fx(raw, {"highpass", "90", "pad", "0.05", "0.1"});
    }
    // Brings a sound to an RMS level of `rmsDb` dBFS, or less where that would
    // push its peak past kPeakCeilingDb, and encodes it to MP3 (mono, 48 kbit/s).
    void encode(const std::string& in, double rmsDb, const std::string& outPath) {
        double rms = 0, peak = 0;
        if (!measure(in, rms, peak)) return;
        // Gain moves RMS and peak by the same number of dB, so the smaller allowance wins. With a
        // target of -18, an RMS of -30 and a peak of -8, the target asks for +12 but the ceiling
        // allows +7, giving an RMS of -23 and a peak of -1.
        const double gain = std::min(rmsDb - rms, kPeakCeilingDb - peak);
        const std::string level = fx(in, {"gain", fmt(gain)});
        run({"lame", "--quiet", "--noreplaygain", "-m", "m", "-b", "48", "-q", "2", level, outPath});
    }
    // RMS and peak levels of a sound in dBFS, as sox's stats reports them.
    bool measure(const std::string& in, double& rmsDb, double& peakDb) {
        if (!ok_) return false;
        std::string out;
        // sox prints its stats on standard error even when it succeeds. runProgram would discard
        // that text, so runCapturing is called directly and the failure is recorded by hand.
        if (!runCapturing({"sox", "-R", in, "-n", "stats"}, out)) {
            err_ += "'sox " + in + " -n stats' failed: " + out;
            return ok_ = false;
        }
        // Finds the first place the label occurs and reads the number after it; atof skips the
        // spaces between them.
        auto field = [&](const char* name, double& value) {
            const auto at = out.find(name);
            if (at == std::string::npos) return false;
            value = std::atof(out.c_str() + at + std::strlen(name));
            return true;
        };
        // For digital silence sox reports -inf, which atof turns into minus infinity. The -200
        // limit catches it before encode would work out an endless gain.
        if (!field("RMS lev dB", rmsDb) || !field("Pk lev dB", peakDb) || rmsDb < -200) {
            err_ += "no levels for " + in + " (silent?): " + out;
            // The assignment is intended: it marks the whole Studio as failed and returns false in
            // one go.
            return ok_ = false;
        }
        return true;
    }

private:
    // Names run s0.wav, s1.wav and so on, and the count starts again with each Studio. Two Studios
    // working in the same folder at once would overwrite each other's files.
    std::string fresh() { return dir_ + "/s" + std::to_string(counter_++) + ".wav"; }
    // The gate behind the skipping: once ok_ is false no program starts, so err_ holds the first
    // failure and not a trail of errors about missing input files.
    void run(const Args& a) {
        if (ok_) ok_ = runProgram(a, err_);
    }
    // Lame's filter may overshoot a sample peak a little; this leaves room.
    static constexpr double kPeakCeilingDb = -1.0;
    std::string dir_;
    std::string& err_;
    int counter_ = 0;
    bool ok_ = true;
};

// Splits at any run of white space; an empty or blank string gives an empty list.
std::vector<std::string> words(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// The fallback covers only a missing argument. One that is present but not a number reads as 0, as
// atof does.
double arg(const std::vector<std::string>& a, std::size_t i, double fallback) {
    return i < a.size() ? std::atof(a[i].c_str()) : fallback;
}

// Joins the words from index `from` with single spaces, so wider gaps in the original text are
// lost. Starting past the end gives an empty string.
std::string rest(const std::vector<std::string>& a, std::size_t from) {
    std::string s;
    for (std::size_t i = from; i < a.size(); ++i) s += (s.empty() ? "" : " ") + a[i];
    return s;
}

// A short falling-to-rising pop at frequency f.
std::string pop(Studio& s, double f) {
    // The tone sweeps from f up to 2.4 f, so 600 gives 600 to 1440 Hz. The fade arguments are
    // fade-in, stop time and fade-out; the stop time repeats the synth length, so change both
    // together.
    const auto tone = s.synth(0.14, {"sine", fmt(f) + "-" + fmt(f * 2.4), "fade", "q", "0.003", "0.14", "0.1"});
    const auto tick = s.synth(0.02, {"pinknoise", "fade", "q", "0", "0.02", "0.018"});
    return s.mix({{tone, 0.8}, {tick, 0.35}});
}

std::string applause(Studio& s, double seconds) {
    // Used as the stop time of both fades, which has to match the synth length. The tremolo rates
    // differ in all four places, so the swells of the two noises do not fall together, and
    // fade-outs scale with the length: 2 s gives 0.5 s and 0.6 s.
    const std::string len = fmt(seconds);
    const auto a = s.synth(seconds, {"pinknoise", "bandpass", "1800", "1500h", "tremolo", "11", "90", "tremolo", "7.3", "60",
                                     "fade", "q", "0.05", len, fmt(seconds * 0.25)});
    const auto b = s.synth(seconds, {"whitenoise", "bandpass", "2400", "1800h", "tremolo", "8.7", "95", "tremolo", "5.1", "50",
                                     "fade", "q", "0.1", len, fmt(seconds * 0.3)});
    return s.mix({{a, 0.7}, {b, 0.5}});
}

std::string bell(Studio& s, double f, double seconds) {
    const std::string len = fmt(seconds);
    const auto base = s.synth(seconds, {"sine", fmt(f), "fade", "q", "0.002", len, fmt(seconds * 0.95)});
    // The overtone sits slightly off the octave and dies earlier: for 0.8 s it lasts 0.48 s. At
    // 22050 Hz nothing above 11025 Hz can be represented, so f must stay below about 5480; the
    // highest bell used, 5100, has its overtone at 10251.
    const auto over = s.synth(seconds * 0.6, {"sine", fmt(f * 2.01), "fade", "q", "0.002", fmt(seconds * 0.6), fmt(seconds * 0.55)});
    return s.mix({{base, 0.7}, {over, 0.25}});
}

std::string melodyLoop(Studio& s) {
    // 96 beats a minute, four bars of 4/4: exactly 10 s, so it loops without a seam.
    const double eighth = 0.3125, quarter = 0.625;
    // Notes are looked up with at(), which throws for an unknown name, so a note added to either
    // line below needs an entry here.
    const std::map<std::string, double> hz = {{"C5", 523.25}, {"D5", 587.33}, {"E5", 659.25}, {"F5", 698.46},
                                              {"G5", 783.99}, {"A5", 880.0},  {"B5", 987.77}, {"C6", 1046.5},
                                              {"F2", 87.31},  {"G2", 98.0},   {"C3", 130.81}, {"D3", 146.83},
                                              {"G3", 196.0}};
    // The two lines must last equally long, or the mix ends with one of them alone: 32 eighths of
    // 0.3125 s and 16 quarters of 0.625 s both make 10 s.
    const char* melody[] = {"E5", "G5", "C6", "G5", "E5", "G5", "A5", "G5",   // C
                            "F5", "A5", "C6", "A5", "G5", "F5", "E5", "D5",   // F
                            "D5", "G5", "B5", "G5", "D5", "G5", "A5", "B5",   // G
                            "C6", "G5", "E5", "C5", "D5", "E5", "F5", "G5"};  // C, back to the top
    const char* bass[] = {"C3", "G3", "C3", "G3", "F2", "C3", "F2", "C3", "G2", "D3", "G2", "D3", "C3", "G2", "C3", "G2"};
    std::vector<std::string> top, low;
    for (const char* n : melody)
        top.push_back(s.synth(eighth, {"pluck", fmt(hz.at(n)), "fade", "q", "0.004", fmt(eighth), "0.04"}));
    for (const char* n : bass)
        low.push_back(s.synth(quarter, {"triangle", fmt(hz.at(n)), "fade", "q", "0.01", fmt(quarter), "0.25"}));
    const auto tune = s.concat(top);
    const auto line = s.concat(low);
    return s.mix({{tune, 0.75}, {line, 0.45}});
}

using Recipe = std::function<std::string(Studio&, const std::vector<std::string>&)>;

// Maps the first word of an effect recipe to the function that builds it; the function gets the
// remaining words and returns the path of an unlevelled WAV. The table is built on the first call
// and then shared. In the continuous loops each tremolo completes whole cycles within the length,
// such as 3.5 Hz over 2 s for 7 cycles, so the level meets itself at the seam; keep that when
// changing a rate or a length.
const std::map<std::string, Recipe>& recipes() {
    static const std::map<std::string, Recipe> table = {
        {"click", [](Studio& s, const auto&) { return s.synth(0.08, {"sine", "900-2200", "fade", "q", "0.002", "0.08", "0.06"}); }},
        {"pop", [](Studio& s, const auto& a) { return pop(s, arg(a, 0, 600)); }},
        {"bubble", [](Studio& s, const auto&) { return s.mix({{pop(s, 420), 0.8}, {s.delay(pop(s, 640), 0.1), 0.8}}); }},
        {"chime",
         [](Studio& s, const auto&) {
             const double notes[] = {1046.5, 1318.5, 1568.0, 2093.0};
             std::vector<std::pair<std::string, double>> parts;
             // The bells start 0.09 s apart and ring over one another; the last starts at 0.27 s
             // and ends at 1.07 s.
             for (int i = 0; i < 4; ++i) parts.push_back({s.delay(bell(s, notes[i], 0.8), 0.09 * i), 0.45});
             return s.mix(parts);
         }},
        {"shutter",
         [](Studio& s, const auto&) {
             const auto first = s.synth(0.02, {"whitenoise", "highpass", "1500", "fade", "q", "0", "0.02", "0.016"});
             const auto whirr = s.synth(0.07, {"square", "90", "lowpass", "600", "fade", "q", "0.005", "0.07", "0.02"});
             const auto second = s.synth(0.035, {"whitenoise", "highpass", "1200", "fade", "q", "0", "0.035", "0.03"});
             // On the timeline the first click fills 0 to 0.02 s, the whirr 0.02 to 0.09 s and the
             // second click 0.1 to 0.135 s.
             return s.mix({{first, 0.9}, {s.delay(whirr, 0.02), 0.3}, {s.delay(second, 0.1), 0.9}});
         }},
        {"applause", [](Studio& s, const auto& a) { return applause(s, arg(a, 0, 2.0)); }},
        {"cheer",
         [](Studio& s, const auto& a) { return s.mix({{applause(s, 2.2), 0.6}, {s.delay(s.speak(rest(a, 0)), 0.2), 1.0}}); }},
        {"chop-loop",
         [](Studio& s, const auto& a) {
             const double f = arg(a, 0, 150);
             const auto thock = s.synth(0.09, {"sine", fmt(f * 1.6) + "-" + fmt(f * 0.6), "fade", "q", "0.001", "0.09", "0.08"});
             const auto hit = s.synth(0.03, {"brownnoise", "highpass", "400", "fade", "q", "0", "0.03", "0.028"});
             // The chop lasts 0.09 s, the length of its longer part. Padding it with 0.41 s makes
             // 0.5 s, and repeating it once makes the loop exactly 1 s, so a new thock length
             // needs a new pad.
             const auto chop = s.mix({{thock, 0.9}, {hit, 0.7}});
             // Two chops per second, matching the knife's saw of one second.
             return s.fx(chop, {"pad", "0", "0.41", "repeat", "1"});
         }},
        {"pour-loop",
         [](Studio& s, const auto& a) {
             const auto flow = s.synth(2.0, {"brownnoise", "lowpass", fmt(arg(a, 0, 700)), "tremolo", "5", "40"});
             const auto gurgle = s.synth(2.0, {"pinknoise", "bandpass", "500", "300h", "tremolo", "3.5", "70"});
             return s.mix({{flow, 0.8}, {gurgle, 0.4}});
         }},
        {"glug-loop",
         [](Studio& s, const auto&) {
             // Both layers pulse at 5 Hz so that they swell together, ten times in the loop.
             const auto flow = s.synth(2.0, {"brownnoise", "lowpass", "500", "tremolo", "5", "80"});
             const auto glug = s.synth(2.0, {"sine", "180", "tremolo", "5", "100"});
             return s.mix({{flow, 0.8}, {glug, 0.3}});
         }},
        {"squeeze-loop",
         [](Studio& s, const auto&) {
             const auto squelch = s.synth(2.0, {"pinknoise", "lowpass", "500", "tremolo", "3", "85"});
             const auto wobble = s.synth(2.0, {"sine", "140", "tremolo", "6", "90"});
             return s.mix({{squelch, 0.8}, {wobble, 0.25}});
         }},
        {"hum-loop",
         [](Studio& s, const auto&) {
             const auto a = s.synth(2.0, {"sine", "120"});
             const auto b = s.synth(2.0, {"sine", "240"});
             const auto fan = s.synth(2.0, {"pinknoise", "lowpass", "400"});
             return s.mix({{a, 0.45}, {b, 0.15}, {fan, 0.25}});
         }},
        {"door-open",
         [](Studio& s, const auto&) {
             const auto latch = s.synth(0.03, {"square", "800", "fade", "q", "0", "0.03", "0.025"});
             const auto creak = s.synth(0.5, {"sawtooth", "180-320", "tremolo", "25", "80", "lowpass", "1500", "fade", "q", "0.05", "0.5", "0.2"});
             return s.mix({{latch, 0.7}, {s.delay(creak, 0.05), 0.35}});
         }},
        {"door-close",
         [](Studio& s, const auto&) {
             const auto thump = s.synth(0.25, {"sine", "110-55", "fade", "q", "0.002", "0.25", "0.22"});
             const auto click = s.synth(0.02, {"whitenoise", "highpass", "2000", "fade", "q", "0", "0.02", "0.018"});
             return s.mix({{thump, 1.0}, {s.delay(click, 0.06), 0.6}});
         }},
        {"clink",
         [](Studio& s, const auto&) {
             // Volumes multiply through nested mixes: the 2500 Hz bell ends up at 0.7 x 0.8 =
             // 0.56. The softer second touch follows at 0.12 s.
             const auto one = s.mix({{bell(s, 2500, 0.5), 0.7}, {bell(s, 3730, 0.3), 0.3}});
             return s.mix({{one, 0.8}, {s.delay(bell(s, 2700, 0.35), 0.12), 0.35}});
         }},
        {"stir-loop",
         [](Studio& s, const auto&) { return s.synth(1.6, {"pinknoise", "bandpass", "2500", "2000h", "tremolo", "2.5", "90"}); }},
        {"switch",
         [](Studio& s, const auto&) {
             const auto click = s.synth(0.015, {"square", "1200", "fade", "q", "0", "0.015", "0.012"});
             const auto snap = s.synth(0.02, {"whitenoise", "highpass", "1000", "fade", "q", "0", "0.02", "0.018"});
             const auto thunk = s.synth(0.06, {"sine", "220-120", "fade", "q", "0.001", "0.06", "0.05"});
             // Snap and thunk share one delay so that they are heard as a single hit, just after
             // the click.
             return s.mix({{click, 0.6}, {s.delay(snap, 0.05), 0.6}, {s.delay(thunk, 0.05), 0.8}});
         }},
        {"knob",
         [](Studio& s, const auto&) {
             std::vector<std::pair<std::string, double>> parts;
             // Three ticks at 0, 0.07 and 0.14 s, then a soft rush of noise from 0.2 to 0.55 s.
             for (int i = 0; i < 3; ++i)
                 parts.push_back({s.delay(s.synth(0.012, {"square", "1500", "fade", "q", "0", "0.012", "0.01"}), 0.07 * i), 0.6});
             parts.push_back({s.delay(s.synth(0.35, {"pinknoise", "lowpass", "900", "fade", "q", "0.05", "0.35", "0.2"}), 0.2), 0.3});
             return s.mix(parts);
         }},
        {"grinder-loop",
         [](Studio& s, const auto& a) {
             const double f = arg(a, 0, 70);
             const auto motor = s.synth(2.0, {"sawtooth", fmt(f), "lowpass", "900", "tremolo", "8", "30"});
             const auto whine = s.synth(2.0, {"square", fmt(f * 2), "lowpass", "1200"});
             const auto grind = s.synth(2.0, {"brownnoise", "tremolo", "8", "50"});
             return s.mix({{motor, 0.5}, {whine, 0.15}, {grind, 0.4}});
         }},
        {"plop",
         [](Studio& s, const auto&) {
             const auto drop = s.synth(0.18, {"sine", "700-140", "fade", "q", "0.002", "0.18", "0.12"});
             const auto squish = s.synth(0.2, {"brownnoise", "lowpass", "800", "fade", "q", "0.01", "0.2", "0.15"});
             return s.mix({{drop, 0.9}, {s.delay(squish, 0.03), 0.5}});
         }},
        {"rattle-loop",
         [](Studio& s, const auto&) { return s.synth(1.6, {"whitenoise", "highpass", "3500", "tremolo", "7.5", "100"}); }},
        {"sizzle-loop",
         [](Studio& s, const auto&) {
             const auto hiss = s.synth(2.0, {"whitenoise", "highpass", "2500", "tremolo", "17", "30"});
             const auto crackle = s.synth(2.0, {"whitenoise", "highpass", "5000", "tremolo", "23", "95", "tremolo", "3", "50"});
             return s.mix({{hiss, 0.45}, {crackle, 0.5}});
         }},
        {"splash",
         [](Studio& s, const auto&) {
             const auto drop = s.synth(0.15, {"sine", "400-120", "fade", "q", "0.002", "0.15", "0.1"});
             const auto sizzle = s.synth(0.8, {"whitenoise", "highpass", "2500", "fade", "q", "0.01", "0.8", "0.7"});
             return s.mix({{drop, 0.9}, {s.delay(sizzle, 0.05), 0.5}});
         }},
        {"plate-clink",
         [](Studio& s, const auto&) { return s.mix({{bell(s, 2200, 0.35), 0.7}, {bell(s, 3300, 0.25), 0.35}, {bell(s, 5100, 0.15), 0.2}}); }},
        {"munch",
         [](Studio& s, const auto& a) {
             const int n = static_cast<int>(arg(a, 0, 3));
             const double f = arg(a, 1, 1500);
             // The seed comes from the arguments alone, so the same recipe makes the same bites on
             // each run: 3 bites at 1500 Hz give 4500.
             Rng rng(static_cast<std::uint32_t>(n * 1000 + f));
             std::vector<std::pair<std::string, double>> parts;
             double t = 0.05;
             for (int i = 0; i < n; ++i) {
                 const auto crunch = s.synth(0.12, {"whitenoise", "bandpass", fmt(f * rng.range(0.8, 1.2)), "1500h", "fade", "q", "0.002", "0.12", "0.1"});
                 const auto thump = s.synth(0.08, {"sine", "130-80", "fade", "q", "0.002", "0.08", "0.07"});
                 parts.push_back({s.delay(crunch, t), 0.8});
                 parts.push_back({s.delay(thump, t), 0.5});
                 // The gap is drawn after the pitch of the bite. Adding, removing or reordering
                 // draws would change every later bite. The shortest gap asked for, 0.18 s, is
                 // longer than a crunch of 0.12 s, so bites stay apart.
                 t += rng.range(0.18, 0.26);
             }
             return s.mix(parts);
         }},
        {"melody-loop", [](Studio& s, const auto&) { return melodyLoop(s); }},
        {"jingle",
         [](Studio& s, const auto& a) {
             const double notes[] = {783.99, 1046.5, 1318.5};
             std::vector<std::pair<std::string, double>> parts;
             for (int i = 0; i < 3; ++i)
                 parts.push_back({s.delay(s.synth(0.9, {"pluck", fmt(notes[i]), "fade", "q", "0.004", "0.9", "0.5"}), 0.15 * i), 0.5});
             // The bell comes in at 0.45 s, one more step of 0.15 s after the three plucked notes,
             // and the words start at 0.7 s while the notes still ring.
             parts.push_back({s.delay(bell(s, 2093, 1.0), 0.45), 0.3});
             parts.push_back({s.delay(s.speak(rest(a, 0)), 0.7), 1.0});
             return s.mix(parts);
         }},
    };
    return table;
}

// Loudness targets, RMS in dBFS. Speech sits above the effects so that the
// teacher is heard over a loop; the music sits below both, under everything.
// Speech has the widest peaks, so the peak ceiling holds most lines a little
// under their target (about -19 to -21). The mixer then scales every channel
// down for headroom (engine/sdl).
constexpr double kSpeechRmsDb = -18.0;
// Also the default: targetFor uses it for any effect it does not single out.
constexpr double kEffectRmsDb = -23.0;
constexpr double kMusicRmsDb = -26.0;

double targetFor(const std::string& recipe) {
    if (recipe.rfind("say:", 0) == 0) return kSpeechRmsDb;
    // Drops the three characters of the "fx:" prefix. The recipe must have at least that many, as
    // substr throws otherwise.
    const auto w = words(recipe.substr(3));
    if (w.empty()) return kEffectRmsDb;
    if (w[0] == "melody-loop") return kMusicRmsDb;
    // These two end in spoken words: levelled as speech.
    if (w[0] == "cheer" || w[0] == "jingle") return kSpeechRmsDb;
    return kEffectRmsDb;
}

}  // namespace

// Gives the words a sound speaks, or nothing for other assets and for wordless effects. It must
// agree with the recipes: an effect that starts to call speak has to be added to the test below
// and to targetFor.
std::optional<std::string> spokenText(const Entry& e) {
    if (e.kind != Kind::Sound) return std::nullopt;
    if (e.size.rfind("say:", 0) == 0) {
        std::string text = e.size.substr(4);
        while (!text.empty() && text.front() == ' ') text.erase(0, 1);
        return text;
    }
    const auto w = words(e.size.rfind("fx:", 0) == 0 ? e.size.substr(3) : std::string());
    // For "fx:cheer Well done" the words are cheer, Well and done, and the result is "Well done",
    // the same text the recipe passes to speak.
    if (!w.empty() && (w[0] == "cheer" || w[0] == "jingle") && w.size() > 1) return rest(w, 1);
    return std::nullopt;
}

// Builds one sound from the recipe held in e.size and writes it as MP3 to outPath. Errors found
// here replace err, while failing programs append to it. tmpDir should belong to this job alone,
// since the scratch names start at s0.wav each time.
bool makeSound(const Entry& e, const std::string& outPath, const std::string& tmpDir, std::string& err) {
    Studio studio(tmpDir, err);
    const std::string recipe = e.size;
    if (recipe.rfind("say:", 0) == 0) {
        const std::string text = recipe.substr(4);
        if (words(text).empty()) {
            err = "nothing to say";
            return false;
        }
        // No check is needed between the two steps: if speaking fails, encode does nothing and
        // ok() reports it.
        studio.encode(studio.speak(text), kSpeechRmsDb, outPath);
        return studio.ok();
    }
    const auto w = words(recipe.substr(3));
    if (w.empty()) {
        err = "no recipe";
        return false;
    }
    const auto it = recipes().find(w[0]);
    if (it == recipes().end()) {
        err = "unknown recipe '" + w[0] + "'";
        return false;
    }
    // The recipe sees only what follows its name: "fx:pop 800" gives the single argument 800, a
    // sweep from 800 to 1920 Hz, and the effect target of -23. w is not empty here, so begin() + 1
    // is valid.
    const std::vector<std::string> args(w.begin() + 1, w.end());
    const std::string wav = it->second(studio, args);
    studio.encode(wav, targetFor(recipe), outPath);
    return studio.ok();
}

}  // namespace assetgen
