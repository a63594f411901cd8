/*
 * Starts the game and follows its life cycle: the delegate describes the GL context, sets up the
 * director with its view, frame rate and first scene, and stops or restarts the animation as the
 * app leaves or returns to the foreground.
 */
#include "frame/AppDelegate.h"

#include "engine/director/director.h"
#include "engine/services/files.h"
#include "engine/core/log.h"
#include "engine/services/services.h"
#include "engine/render/view.h"
#include "frame/SceneChain.h"

AppDelegate& marzipanvilleStart() {
    mz::log("marzipanville: start");
    // Built on the first call only; later calls return the same object.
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
    // The folders are added before the first scene is made, so that its files can be found through
    // them.
    for (const char* path : {"Armatures", "misc", "scenes", "sounds"}) mz::files().addSearchPath(path);
    director.runWithScene(createScene("Policy"));
    return true;
}

void AppDelegate::applicationDidEnterBackground() { mz::Director::instance().stopAnimation(); }

void AppDelegate::applicationWillEnterForeground() { mz::Director::instance().startAnimation(); }
