// The two promotion texts as they come from the server.
#include <string>

#include "ads/Promotion.h"
#include "fuzz_driver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    auto exit = parseExitPromotion(text);
    auto rules = parsePromotionRules(text);
    // Touch every field so nothing is optimised away.
    size_t total = 0;
    for (const auto& f : exit.ids) total += f.size();
    for (const auto& f : rules.fields) total += f.size();
    return total == static_cast<size_t>(-1) ? 1 : 0;
}
