/*
 * Asks the host for a banner and shrinks a scene to make room for it. The stored scaleY flag picks
 * the path: while it is off a banner is requested, and once it is on the stored banner height
 * becomes a vertical scale.
 */
#include "ads/loadBanner.h"

#include "bridge/NDKHelper.h"
#include "engine/director/director.h"
#include "engine/core/log.h"
#include "engine/services/services.h"
#include "engine/services/settings_store.h"
#include "frame/SettingsKeys.h"

namespace {
mz::Value bannerParams() { return mz::Value::dictionary({{"bundleid", mz::Value("loadADMob")}}); }
} // namespace

loadBanner::~loadBanner() = default;

void loadBanner::loadBannerAd(mz::Node* layer) {
    if (!readBool(keys::scaleY)) {
        bannerLayer = layer;
        setScale();
    } else {
        setSceneScale(layer);
    }
}

void loadBanner::setScale() {
    SendMessageWithParams("loadAdMobBanner", bannerParams());
    NDKHelper::RemoveSelectorsInGroup("bannerSel");
    NDKHelper::AddSelector("bannerSel", "returnFromBanner", ndkSelector(&loadBanner::returnFromBanner), bannerLayer);
}

void loadBanner::setSceneScale(mz::Node* layer) {
    const bool scaled = readBool(keys::scaleY);
    const bool allowed = readBool(keys::bannerAllowed);
    // Without the flag the scene keeps its size, and a banner is requested if allowed; a later
    // call has to do the scaling.
    if (!scaled) {
        if (allowed) {
            bannerLayer = layer;
            setScale();
        }
        return;
    }
    SendMessageWithParams("showAd");
    auto* view = mz::Director::instance().getOpenGLView();
    const int screenHeight = static_cast<int>(view->getScaleY() * view->getDesignResolutionSize().height);
    const int banner = readInt(keys::adData);
    // A banner of 100 pixels on a screen of 1000 gives 0.9. A screen height of zero gives 1 and
    // avoids the division.
    const float scale = screenHeight > 0 ? 1.0f - static_cast<float>(banner) / static_cast<float>(screenHeight) : 1.0f;
    mz::log("ad size form java %f", static_cast<double>(banner));
    mz::log("device scene height %d", screenHeight);
    mz::log("scale of scene %f", static_cast<double>(scale));
    if (!layer) return;
    // A banner as tall as the screen would flatten or flip the scene: keep it as it is.
    if (banner < 0 || banner >= screenHeight) {
        mz::log("banner height %d does not fit a screen of %d pixels; scene left unscaled", banner, screenHeight);
        return;
    }
    // Anchored at the lower left corner, the scene keeps its bottom edge and the strip comes free
    // at the top.
    layer->setAnchorPoint({0, 0});
    layer->setScaleY(scale);
}

void loadBanner::stretchBack(mz::Node* layer) {
    if (layer) layer->setScaleY(1.0f);
}

void loadBanner::returnFromBanner(mz::Node*, const mz::Value*) {}
