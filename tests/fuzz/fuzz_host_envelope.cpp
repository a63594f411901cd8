// Incoming host text, as the bridge's native entry receives it, with the
// game's own handlers registered: a kitchen scene with its loading screen
// and banner is running, and each input is followed by one frame, so the
// handlers the text reaches run with its parameters.
#include <memory>
#include <string>

#include "bridge/NDKHelper.h"
#include "engine/core/log.h"
#include "engine/director/director.h"
#include "engine/headless/recording_audio.h"
#include "engine/services/files.h"
#include "engine/services/open_url.h"
#include "engine/services/services.h"
#include "engine/services/settings_store.h"
#include "engine/render/texture_cache.h"
#include "frame/SceneChain.h"
#include "frame/SettingsKeys.h"
#include "fuzz_driver.h"
#include "scenes/GameScenes.h"

namespace {

constexpr float kFrame = 1.0f / 30.0f;

void installGame() {
    mz::Services s;
    s.files = std::make_shared<mz::FileUtils>(MZ_SOURCE_DIR "/assets");
    s.settings = std::make_shared<mz::InMemorySettingsStore>();
    auto files = s.files;
    s.audio = std::make_shared<mz::RecordingAudioPlayer>(
        [files](const std::string& n) { return files->fullPathForFilename(n); },
        [] { return mz::Director::instance().getTotalTime(); });
    s.urlOpener = std::make_shared<mz::RecordingUrlOpener>();
    mz::installServices(std::move(s));
    mz::Director::instance().textureCache().setResolver(
        [](const std::string& n) { return mz::files().fullPathForFilename(n); });
    // The game's log lines would only slow the fuzzer; the bridge's own error
    // line and every sanitizer or fuzzer report still go to standard error.
    mz::setLogSink([](std::string_view) {}, false);
    NDKHelper::setHostSender([](const std::string&) {});
    installGameScenes();
    writeLaunchValues(LaunchWriter::Policy);
    writeLaunchValues(LaunchWriter::Splash);
    mz::settings().setBool(keys::bannerAllowed, true);
}

// A fresh kitchen now and then: its handlers remove and register each other
// as the loading screen runs its course, and each use case registers others.
void freshScene(int round) {
    mz::settings().setInt(keys::useCase, round % 4);
    mz::settings().setBool(keys::scaleY, false);
    if (auto scene = createScene("GamePlayScenePizzaMaking")) mz::Director::instance().replaceScene(std::move(scene), 0);
    mz::Director::instance().mainLoop(kFrame);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static int inputs = [] {
        installGame();
        return 0;
    }();
    if (inputs++ % 200 == 0) freshScene(inputs / 200);
    NDKHelper::receiveFromHost(std::string(reinterpret_cast<const char*>(data), size));
    mz::Director::instance().mainLoop(kFrame);
    return 0;
}
