#include "frame/GameReset.h"

#include "ads/Promotion.h"
#include "ads/exitMenu.h"
#include "bridge/NDKHelper.h"
#include "engine/director/engine_reset.h"
#include "frame/GameConfig.h"
#include "frame/SceneChain.h"

void resetGame() {
    // No more messages to or from a host, and no entries pointing into scenes.
    NDKHelper::reset();
    // The promotion's client and downloader post to the director's queue.
    Promotion::destroyInstance();
    clearSceneFactoryOverrides();
    setStartScene("");
    // The scenes go with the director; their exit panels still read the seed.
    mz::resetEngine();
    resetPromoRandom();
    gameConfig() = GameConfig{};
}
