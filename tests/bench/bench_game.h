#pragma once
// What the game benches share: the services as the headless game has them,
// over the source tree's assets, a fresh director, frames and taps by name.
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "ads/Promotion.h"
#include "bridge/NDKHelper.h"
#include "engine/core/random_seed.h"
#include "engine/director/director.h"
#include "engine/headless/recording_audio.h"
#include "engine/nodes/scene.h"
#include "engine/sdl/sdl_image_decoder.h"
#include "engine/services/files.h"
#include "engine/services/open_url.h"
#include "engine/services/services.h"
#include "engine/services/settings_store.h"
#include "engine/render/texture_cache.h"
#include "frame/GameConfig.h"
#include "frame/GameReset.h"
#include "frame/SettingsKeys.h"
#include "scenes/GameScenes.h"

namespace bench {

constexpr float kFrame = 1.0f / 30;

// Installs the services for its lifetime; a writable directory of its own.
class GameServices {
public:
    explicit GameServices(const std::string& name)
        : dir_(std::filesystem::temp_directory_path() / ("mz-" + name + "-" + std::to_string(getpid()))) {
        std::filesystem::create_directories(dir_);
        mz::Services s;
        s.files = std::make_shared<mz::FileUtils>(MZ_SOURCE_DIR "/assets");
        (void)s.files->setWritablePath(dir_.string());
        s.settings = std::make_shared<mz::InMemorySettingsStore>();
        s.images = std::make_shared<mz::SdlImageDecoder>();
        s.audio = std::make_shared<mz::RecordingAudioPlayer>(
            [f = s.files](const std::string& n) { return f->fullPathForFilename(n); },
            [] { return mz::Director::instance().getTotalTime(); });
        s.urlOpener = std::make_shared<mz::RecordingUrlOpener>();
        mz::installServices(std::move(s));
        for (const char* p : {"Armatures", "misc", "scenes", "sounds"}) mz::files().addSearchPath(p);
        installGameScenes();
        gameConfig().promoServer.clear();
        writeLaunchValues(LaunchWriter::Policy);
        writeLaunchValues(LaunchWriter::Splash);
        NDKHelper::setHostSender([](const std::string&) {});
    }
    ~GameServices() {
        resetGame();
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    GameServices(const GameServices&) = delete;
    GameServices& operator=(const GameServices&) = delete;

    const std::filesystem::path& dir() const { return dir_; }

    // A fresh director at game time 0, its pictures found in the assets.
    static mz::Director& freshDirector() {
        // The promotion's requests run on the director's queue.
        Promotion::resetForTests();
        mz::Director::destroyInstance();
        mz::setEngineSeed(1);
        auto& d = mz::Director::instance();
        d.textureCache().setResolver([](const std::string& n) { return mz::files().fullPathForFilename(n); });
        return d;
    }

private:
    std::filesystem::path dir_;
};

inline void frames(mz::Director& d, int n) {
    for (int i = 0; i < n; ++i) d.mainLoop(kFrame);
}

// A tap on the centre of the named node of the running scene, and one frame.
inline void tapOn(mz::Director& d, const char* name) {
    mz::Node* n = d.getRunningScene()->findDescendant(name);
    const mz::Vec2 p = n->getParent()->convertToWorldSpace(n->getBoundingBox().center());
    d.queueInput(mz::TouchEvent{mz::TouchPhase::Began, 1, p});
    d.queueInput(mz::TouchEvent{mz::TouchPhase::Ended, 1, p});
    frames(d, 1);
}

} // namespace bench
