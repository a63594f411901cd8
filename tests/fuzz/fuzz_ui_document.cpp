// UI-editor documents: loaded, then shown as the game shows them: the tree
// in a running scene, its timeline posed and played through the game's
// animation names for a few frames, and the result drawn once by the
// software renderer at the window's size.
#include <memory>
#include <string>

#include "engine/core/log.h"
#include "engine/director/director.h"
#include "engine/formats/ui_document.h"
#include "engine/headless/headless_backend.h"
#include "engine/nodes/scene.h"
#include "engine/render/texture_cache.h"
#include "engine/services/files.h"
#include "engine/services/services.h"
#include "fuzz_driver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static mz::HeadlessBackend* backend = [] {
        mz::setLogSink([](std::string_view) {}, false);
        mz::Services s;
        s.files = std::make_shared<mz::FileUtils>(MZ_SOURCE_DIR "/assets");
        mz::installServices(std::move(s));
        mz::Director::instance().textureCache().setResolver(
            [](const std::string& n) { return mz::files().fullPathForFilename(n); });
        return new mz::HeadlessBackend(480, 320);
    }();
    auto ui = mz::UiDocument::loadFromString(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz");
    if (!ui.ok()) return 0;

    mz::Director& director = mz::Director::instance();
    auto scene = mz::Scene::create();
    mz::Scene* shown = scene.get();
    director.runWithScene(std::move(scene));
    mz::Node* root = shown->addChild(std::move(ui.root));
    auto* timeline = static_cast<mz::UiTimeline*>(root->runAction(std::move(ui.timeline)));
    timeline->gotoFrameAndPause(timeline->getDuration() / 2);
    director.mainLoop(1.0f / 30);
    int played = 0;
    for (const char* name : {"exitIn", "exitOut", "adIncoming", "adOutGoing", "timeLineSN"})
        if (timeline->hasAnimation(name)) {
            timeline->play(name, ++played % 2 == 0);
            director.mainLoop(1.0f / 30);
            director.mainLoop(0.5f);
        }
    backend->present(director.drawList());
    // The next input starts on an empty stage.
    director.runWithScene(mz::Scene::create());
    director.mainLoop(1.0f / 30);
    return 0;
}
