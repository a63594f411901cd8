// The desktop program. Until the game's scenes land it opens the window on
// the engine alone, so the build and run commands stay true.
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/actions.h"
#include "engine/director.h"
#include "engine/scene.h"
#include "engine/sdl/sdl_image_decoder.h"
#include "engine/sdl/sdl_window.h"
#include "engine/services.h"
#include "engine/sprite.h"

int main(int argc, char** argv) {
    mz::WindowOptions options;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--help") {
            std::printf("usage: marzipanville [--size WxH] [--fullscreen] [--assets DIR]\n");
            return 0;
        }
        if (a == "--fullscreen") options.fullscreen = true;
        else if (a == "--size" && i + 1 < argc) std::sscanf(argv[++i], "%dx%d", &options.width, &options.height);
        else if (a == "--assets" && i + 1 < argc) ++i;
        else {
            std::fprintf(stderr, "marzipanville: unknown option %s\n", a.c_str());
            return 2;
        }
    }
    mz::Services services;
    services.images = std::make_shared<mz::SdlImageDecoder>();
    mz::installServices(std::move(services));
    mz::SdlWindowBackend window;
    if (!window.open(options)) return 1;
    auto scene = mz::Scene::create();
    auto logo = mz::Sprite::create("");
    logo->setPosition(480, 320);
    logo->setScale(3);
    scene->addChild(std::move(logo))->runAction(mz::RepeatForever::create(mz::RotateBy::create(4, 360)));
    mz::Director::instance().runWithScene(std::move(scene));
    int code = mz::runLoop(mz::Director::instance(), window);
    mz::Director::destroyInstance();
    return code;
}
