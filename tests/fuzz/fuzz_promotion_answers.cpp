// The promotion server's answers after parsing: the two completion handlers
// fed the input as the exit promotion and the rules (split at a line "--"),
// with the statuses the first byte picks, then the downloader's call-backs
// in the order the second byte picks. The numbers must land in range and
// the pictures' addresses go to the downloader, whose transfers all meet a
// closed local port: a fuzzer reaches no network.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "ads/Promotion.h"
#include "engine/core/log.h"
#include "engine/director/director.h"
#include "engine/services/files.h"
#include "engine/services/services.h"
#include "engine/services/settings_store.h"
#include "frame/SettingsKeys.h"
#include "fuzz_driver.h"

namespace {

void installOnce() {
    for (const char* proxy : {"ALL_PROXY", "all_proxy", "http_proxy", "HTTPS_PROXY", "https_proxy"})
        setenv(proxy, "http://127.0.0.1:9", 1);
    unsetenv("NO_PROXY");
    unsetenv("no_proxy");
    mz::setLogSink([](std::string_view) {}, false);
    const auto dir = std::filesystem::temp_directory_path() / ("mz-fuzz-promotion-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    mz::Services s;
    s.files = std::make_shared<mz::FileUtils>(MZ_SOURCE_DIR "/assets");
    if (!s.files->setWritablePath(dir.string())) std::abort();
    s.settings = std::make_shared<mz::InMemorySettingsStore>();
    mz::installServices(std::move(s));
}

mz::HttpResponse answer(const std::string& body, bool ok) {
    mz::HttpResponse r;
    r.url = "http://promotion.invalid/text";
    r.status = ok ? 200 : 404;
    r.succeeded = ok;
    if (ok) r.body = body;
    return r;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool installed = [] {
        installOnce();
        return true;
    }();
    (void)installed;
    if (size < 2) return 0;
    const uint8_t statuses = data[0], calls = data[1];
    const std::string text(reinterpret_cast<const char*>(data) + 2, size - 2);
    const size_t cut = text.find("\n--\n");
    const std::string exitText = text.substr(0, cut);
    const std::string rulesText = cut == std::string::npos ? text : text.substr(cut + 4);

    mz::SettingsStore& store = mz::settings();
    store.setInt(keys::load, 4);
    store.setInt(keys::show, 2);
    Promotion::resetForTests();
    Promotion& promo = Promotion::instance();
    promo.onHttpRequestCompleted(nullptr, answer(exitText, statuses & 1));
    promo.onHttpRequestCompleted2(nullptr, answer(rulesText, statuses & 2));
    static const char* const batches[] = {"exitLoader", "promotionLoader", "thumbLoader"};
    for (int i = 0; i < 4; ++i) {
        const int pick = (calls >> (2 * i)) & 3;
        if (pick < 3) {
            promo.successCallback(promo.exitImageUrl, {}, batches[pick]);
        } else {
            mz::DownloadTask task{promo.promoParts[2], {}, promo.promoParts[2], batches[i % 3]};
            promo.errorCallback(task, static_cast<mz::DownloadError>(i % 5), rulesText.substr(0, 40));
        }
    }
    // The loading screen's seconds stay within a minute whatever the rules say.
    for (const char* key : {keys::load, keys::show}) {
        const int seconds = store.getInt(key, -1);
        if (seconds < 0 || seconds > kMaxRuleSeconds) __builtin_trap();
    }
    // Drops the transfers still under way; none calls back afterwards.
    Promotion::resetForTests();
    mz::Director::instance().mainLoop(1.0f / 30);
    return 0;
}
