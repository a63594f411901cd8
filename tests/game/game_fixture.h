/*
 * Sets up the whole game for a test and takes it down again: assets come from the source tree,
 * writes go to a temporary directory, settings live in memory, and sounds, opened links and host
 * messages are recorded. SetUp installs the services globally and keeps its own pointers to the
 * store, audio and urls, so a test can inspect what the game did through them. Messages to the
 * host land in sent, where sentAt looks them up, and hostSays sends the other way. Sounds and
 * messages are both stamped with the director's total time, so their times can be compared.
 */
#pragma once
// The game's services over the real asset tree, a recording audio player and
// URL opener, and a host that records every message with its game time.
#include <gtest/gtest.h>

#include "ads/Promotion.h"
#include "bridge/NDKHelper.h"
#include "engine/director/director.h"
#include "engine/services/files.h"
#include "engine/headless/recording_audio.h"
#include "engine/services/open_url.h"
#include "engine/sdl/sdl_image_decoder.h"
#include "engine/services/services.h"
#include "engine/services/settings_store.h"
#include "engine/render/texture_cache.h"
#include "frame/GameConfig.h"
#include "frame/GameReset.h"
#include "frame/SettingsKeys.h"
#include "scenes/GameScenes.h"
#include "support/engine_fixture.h"
#include "support/test_support.h"

namespace game_test {

struct HostMessage {
    double time;
    std::string envelope;
};

class GameFixture : public mz::test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        installGameScenes();
        // Some tests call SetUp again for each row of a table; messages left from the row before
        // would satisfy sentAt.
        sent.clear();
        mz::Services s;
        s.files = std::make_shared<mz::FileUtils>(MZ_SOURCE_DIR "/assets");
        ASSERT_TRUE(s.files->setWritablePath(data.str()));
        s.settings = store = std::make_shared<mz::InMemorySettingsStore>();
        s.images = std::make_shared<mz::SdlImageDecoder>();
        auto files = s.files;
        s.audio = audio = std::make_shared<mz::RecordingAudioPlayer>(
            [files](const std::string& n) { return files->fullPathForFilename(n); },
            [] { return mz::Director::instance().getTotalTime(); });
        s.urlOpener = urls = std::make_shared<mz::RecordingUrlOpener>();
        mz::installServices(std::move(s));
        // Must follow installServices, because mz::files() is the object installed there.
        for (const char* p : {"Armatures", "misc", "scenes", "sounds"}) mz::files().addSearchPath(p);
        mz::Director::instance().textureCache().setResolver(
            [](const std::string& n) { return mz::files().fullPathForFilename(n); });
        // The sender holds this, so nothing may be sent through it once the fixture is destroyed.
        NDKHelper::setHostSender([this](const std::string& e) {
            sent.push_back({mz::Director::instance().getTotalTime(), e});
        });
    }
    void TearDown() override { resetGame(); }
    // Game time of the first message with that name, or -1.
    double sentAt(const std::string& name) const {
        // A plain text match, so the envelope must have no space around the colon. The closing
        // quote keeps a name from matching a longer one that starts with it.
        for (const auto& m : sent)
            if (m.envelope.find("\"calling_method_name\":\"" + name + "\"") != std::string::npos) return m.time;
        return -1;
    }
    void hostSays(const std::string& name, const std::string& paramsJson = "") {
        // Neither argument is escaped: paramsJson must already be valid JSON, and when empty the
        // params field is left out.
        std::string e = "{\"calling_method_name\":\"" + name + "\"";
        if (!paramsJson.empty()) e += ",\"calling_method_params\":" + paramsJson;
        NDKHelper::receiveFromHost(e + "}");
    }

    mz::test::TempDir data;
    std::shared_ptr<mz::InMemorySettingsStore> store;
    std::shared_ptr<mz::RecordingAudioPlayer> audio;
    std::shared_ptr<mz::RecordingUrlOpener> urls;
    std::vector<HostMessage> sent;
};

} // namespace game_test
