// Stand-alone driver: fuzz_<name> CORPUS_DIR [ROUNDS]. Mutations are seeded
// and the seed is printed, so a failure replays.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "fuzz_driver.h"

// Loads the regular files directly inside the corpus folder, feeds each one unchanged to
// LLVMFuzzerTestOneInput, then feeds it ROUNDS inputs made by stacking 1 to 8 random edits on a
// randomly picked seed. A target reports a failure by trapping, which ends the process, so the
// closing line is printed only when no input did so. The exit code is 2 for wrong usage and 1 when
// the target's shortfall hook names something never reached.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s CORPUS_DIR [ROUNDS]\n", argv[0]);
        return 2;
    }
    // atoi gives 0 for text that is no number, and then the unedited seeds alone run.
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 2000;
    std::vector<std::string> seeds;
    for (const auto& e : std::filesystem::directory_iterator(argv[1])) {
        if (!e.is_regular_file()) continue;
        std::ifstream in(e.path(), std::ios::binary);
        seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // An empty corpus gets one empty seed, since the picks below take a remainder by seeds.size().
    if (seeds.empty()) seeds.emplace_back();
    const uint32_t seed = 20261223;
    std::printf("fuzz driver: %zu seeds, %d rounds, seed %u\n", seeds.size(), rounds, seed);
    std::mt19937 rng(seed);
    for (const auto& s : seeds) LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(s.data()), s.size());
    for (int r = 0; r < rounds; ++r) {
        std::string input = seeds[rng() % seeds.size()];
        const int edits = 1 + static_cast<int>(rng() % 8);
        for (int e = 0; e < edits; ++e) {
            // The position may equal the size: inserting there appends, while overwriting and
            // erasing skip it.
            const size_t at = input.empty() ? 0 : rng() % (input.size() + 1);
            switch (rng() % 5) {
                case 0: if (!input.empty() && at < input.size()) input[at] = static_cast<char>(rng()); break;
                case 1: input.insert(at, 1, static_cast<char>(rng())); break;
                case 2: if (at < input.size()) input.erase(at, 1 + rng() % 16); break;
                case 3: input.insert(at, input.substr(rng() % (input.size() + 1), rng() % 32)); break;
                case 4: {
                    static const char* tokens[] = {",", "|", "=", "<ids>", "</ids>", "<img>", "</img>", "{", "}",
                                                   "[", "]", "\"", "\\u0000", "99999999999", "-1", "nan", "<dict>",
                                                   "</dict>", "<real>", "1e309", "\xff\xfe"};
                    input.insert(at, tokens[rng() % (sizeof tokens / sizeof *tokens)]);
                    break;
                }
            }
        }
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.data()), input.size());
    }
    // A weak symbol left undefined has a null address, so it is tested before the call.
    if (mzFuzzShortfall)
        if (const char* missed = mzFuzzShortfall()) {
            std::printf("fuzz driver: %s\n", missed);
            return 1;
        }
    std::printf("fuzz driver: done\n");
    return 0;
}
