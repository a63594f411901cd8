#pragma once
// Shared start-up for the engine's small examples: `--headless` runs a fixed
// number of seconds offscreen (the test suite does this), otherwise a window
// opens until it is closed.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <functional>

#include "engine/director/engine_reset.h"
#include "engine/director/director.h"
#include "engine/headless/headless_backend.h"
#include "engine/nodes/scene.h"
#include "engine/sdl/sdl_image_decoder.h"
#include "engine/sdl/sdl_window.h"
#include "engine/services/services.h"

namespace example {

struct Example {
    const char* title;
    float headlessSeconds;
    std::function<void(mz::Scene&)> build;
    // Called each frame in headless runs to script input: (backend, time).
    std::function<void(mz::HeadlessBackend&, double)> script;
    // Checked at the end of a headless run; false fails the example.
    std::function<bool()> check;
};

// `--headless`: offscreen for the example's own length. `--window S`: a real
// window for S seconds, then the same check. No option: a window until closed.
inline int run(int argc, char** argv, const Example& ex) {
    bool headless = argc > 1 && std::strcmp(argv[1], "--headless") == 0;
    double windowSeconds = argc > 2 && std::strcmp(argv[1], "--window") == 0 ? std::atof(argv[2]) : 0;
    mz::Services s;
    s.images = std::make_shared<mz::SdlImageDecoder>();
    mz::installServices(std::move(s));
    auto& director = mz::Director::instance();
    auto scene = mz::Scene::create();
    ex.build(*scene);
    director.runWithScene(std::move(scene));
    int code = 0;
    if (headless) {
        mz::HeadlessBackend backend(960, 640);
        while (director.getTotalTime() < ex.headlessSeconds && !director.hasEnded()) {
            if (ex.script) ex.script(backend, director.getTotalTime());
            backend.pollEvents(director);
            director.mainLoop(static_cast<float>(backend.frameDelta(director.getAnimationInterval())));
            backend.present(director.drawList());
        }
        code = ex.check && !ex.check() ? 1 : 0;
        std::printf("%s: %s\n", ex.title, code == 0 ? "ok" : "FAILED");
    } else {
        mz::SdlWindowBackend window;
        mz::WindowOptions options;
        options.title = ex.title;
        if (!window.open(options)) return 1;
        if (windowSeconds > 0) {
            // Real time, so the scripted part is skipped; only the timeline runs.
            while (director.getTotalTime() < std::max<double>(windowSeconds, ex.headlessSeconds) && window.pollEvents(director)) {
                director.mainLoop(static_cast<float>(window.frameDelta(director.getAnimationInterval())));
                window.present(director.drawList());
                window.waitForNextFrame(director.getAnimationInterval());
            }
            code = !ex.script && ex.check && !ex.check() ? 1 : 0;
            std::printf("%s (window, %s): %s\n", ex.title, window.rendererName().c_str(), code == 0 ? "ok" : "FAILED");
        } else {
            code = mz::runLoop(director, window);
        }
    }
    mz::resetEngine();
    return code;
}

// A plain coloured square picture.
inline mz::TexturePtr square(int side, mz::Color4B c) {
    std::vector<uint8_t> px;
    for (int i = 0; i < side * side; ++i) px.insert(px.end(), {c.r, c.g, c.b, c.a});
    return std::make_shared<mz::Texture>(side, side, std::move(px));
}

} // namespace example
