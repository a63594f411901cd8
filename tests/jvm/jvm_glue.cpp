// The start glue of the JVM boundary test: what a phone's activity does
// before the host talks to the game. Starts the game headless on the
// calling thread, points its outgoing messages at the host class and lets
// the first kitchen ask for its banner, as the main menu will.
#include <jni.h>

#include <memory>
#include <string>

#include "ads/loadBanner.h"
#include "bridge/NDKHelper.h"
#include "engine/director/director.h"
#include "engine/nodes/scene.h"
#include "engine/services/services.h"
#include "frame/AppDelegate.h"
#include "frame/GameReset.h"
#include "platform/android_entry.h"
#include "platform/game_setup.h"

namespace {
void frames(int n) {
    for (int i = 0; i < n; ++i) mz::Director::instance().mainLoop(1.0f / 30);
}
} // namespace

extern "C" JNIEXPORT jboolean JNICALL Java_com_quillomatic_Marzipanville_JniBoundaryTest_startGame(JNIEnv* env, jclass,
                                                                                                 jstring assets) {
    const char* chars = env->GetStringUTFChars(assets, nullptr);
    GameOptions options;
    options.headless = true;
    options.assetsDir = chars ? chars : "";
    env->ReleaseStringUTFChars(assets, chars);
    std::string error;
    mz::Director::instance();
    if (!installGameServices(options, [] { return mz::Director::instance().getTotalTime(); }, error)) return JNI_FALSE;
    installAndroidHostSender(env);
    if (!marzipanvilleStart().applicationDidFinishLaunching()) return JNI_FALSE;
    frames(30);  // the start-up scene hands over to the kitchen
    mz::Scene* scene = mz::Director::instance().getRunningScene();
    if (!scene) return JNI_FALSE;
    loadBanner* banner = scene->addChild(std::make_unique<loadBanner>(), 0, "banner");
    banner->loadBannerAd(banner);
    frames(1);
    return JNI_TRUE;
}

extern "C" JNIEXPORT void JNICALL Java_com_quillomatic_Marzipanville_JniBoundaryTest_runFrames(JNIEnv*, jclass,
                                                                                             jint count) {
    frames(count);
}

extern "C" JNIEXPORT void JNICALL Java_com_quillomatic_Marzipanville_JniBoundaryTest_stopGame(JNIEnv*, jclass) {
    resetGame();
    removeTemporaryDataDir();
}
