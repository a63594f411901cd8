#include "frame/AppDelegate.h"

#include "engine/director.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/services.h"
#include "engine/view.h"
#include "scenes/Policy.h"

AppDelegate& marzipanvilleStart() {
    mz::log("marzipanville: start");
    static AppDelegate app;
    return app;
}

void AppDelegate::initGLContextAttrs() {
    mz::GLContextAttrs attrs;
    attrs.redBits = attrs.greenBits = attrs.blueBits = attrs.alphaBits = 8;
    attrs.depthBits = 24;
    attrs.stencilBits = 8;
    mz::GLView::setGLContextAttrs(attrs);
}

bool AppDelegate::applicationDidFinishLaunching() {
    auto& director = mz::Director::instance();
    if (!director.hasOpenGLView()) director.setOpenGLView(std::make_unique<mz::GLView>("thisGame"));
    director.setAnimationInterval(1.0 / 30);
    director.getOpenGLView()->setDesignResolutionSize(960, 640, mz::ResolutionPolicy::ExactFit);
    for (const char* path : {"Armatures", "misc", "scenes", "sounds"}) mz::files().addSearchPath(path);
    director.runWithScene(Policy::createScene());
    return true;
}

void AppDelegate::applicationDidEnterBackground() { mz::Director::instance().stopAnimation(); }

void AppDelegate::applicationWillEnterForeground() { mz::Director::instance().startAnimation(); }
