/*
 * Builds an exit panel from a UI file, plain or with two promoted icons, and turns touches on it
 * into the overlay's callbacks. Every panel comes from load(), which swaps the old one out and
 * refreshes the node pointers the other methods use. pickRow sets row_, which ties the visible
 * icons to the store ids that press hands out. The free functions check store ids and saved
 * pictures before use.
 */
#include "ads/ExitPanel.h"

#include "ads/Promotion.h"
#include "engine/core/log.h"
#include "engine/director/director.h"
#include "engine/formats/ui_document.h"
#include "engine/nodes/sprite.h"
#include "engine/render/texture_cache.h"
#include "engine/services/files.h"
#include "engine/services/http_client.h"
#include "engine/services/open_url.h"
#include "engine/services/services.h"
#include "engine/services/settings_store.h"
#include "frame/SettingsKeys.h"

using namespace mz;

bool isPlainPackageName(const std::string& id) {
    if (id.empty() || id.size() > 200) return false;
    // Characters such as '&' or a space are refused, so the id stays a single query value in
    // openStorePage. The cast matters because isalnum is undefined for negative char values.
    for (char c : id)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.')) return false;
    return true;
}

void openStorePage(const std::string& id, const char* who) {
    if (!isPlainPackageName(id)) {
        log("%s: not opening the store for id '%.200s'", who, id.c_str());
        return;
    }
    (void)urlOpener().openURL("market://details?id=" + id);
}

TexturePtr storedPicture(const char* pathKey, const char* who) {
    const std::string path = settings().getString(pathKey, "NULL");
    if (path == "NULL") return nullptr;
    if (!files().isInsideWritableDir(path)) {
        log("%s: ignoring picture path outside the data directory", who);
        return nullptr;
    }
    auto& cache = Director::instance().textureCache();
    // A new download is saved under the same path, so the old texture must leave the cache before
    // addImage looks that key up.
    cache.removeTextureForKey(path);
    TexturePtr texture = cache.addImage(path);
    // The downloader stores the path before the file arrives, so a set path does not prove there
    // is a picture.
    if (!texture || texture->isPlaceholder()) {
        log("%s: the picture of \"%s\" did not load", who, pathKey);
        return nullptr;
    }
    return texture;
}

PlacedUi placeCentredUi(Node* owner, const char* file, const char* name) {
    LoadedUi ui = UiDocument::load(file);
    ui.root->setPosition(480, 320);
    ui.root->setAnchorPoint({0.5f, 0.5f});
    ui.root->setGlobalZOrder(20);
    // Both raw pointers are taken before the next line moves ui.timeline away; from then on only
    // placed is usable.
    PlacedUi placed{owner->addChild(std::move(ui.root), 0, name), ui.timeline.get()};
    placed.root->runAction(std::move(ui.timeline));
    placed.timeline->gotoFrameAndPause(0);
    return placed;
}

void ExitPanel::load(const char* file) {
    if (root_) root_->removeFromParent();
    const PlacedUi placed = placeCentredUi(owner_, file, nodeName_);
    root_ = placed.root;
    timeline_ = placed.timeline;
    box_ = UiDocument::findChild(root_, "text");
    yes_ = UiDocument::findChild(box_, "yes");
    no_ = UiDocument::findChild(box_, "no");
    // Only the promoted panel fills these; left alone, they would still point into the panel just
    // removed.
    rate_ = nullptr;
    apps_ = {};
}

void ExitPanel::loadPlain() { load("exitMenu.csb"); }

void ExitPanel::loadPromoted(const std::string& storedPromotion) {
    load("exitMenuLand.csb");
    rate_ = UiDocument::findChild(box_, "rateus");
    apps_[0] = dynamic_cast<Sprite*>(UiDocument::findChild(box_, "exitAd_0"));
    apps_[1] = dynamic_cast<Sprite*>(UiDocument::findChild(box_, "exitAd_1"));
    // The ids stay set even when the fallback below loads the plain panel; hasPromotedApps() goes
    // by the icons instead.
    storeIds_ = parseExitPromotion(storedPromotion).ids;
    const TexturePtr picture = storedPicture(keys::exitImagePath, who_);
    if (!picture) {
        // Without the icons: the plain panel, as with no promotion.
        loadPlain();
        return;
    }
    // The whole picture; each showing cuts the icons to its row.
    for (Sprite* app : apps_)
        if (app) app->setTexture(picture);
}

void ExitPanel::loadForAnswer(const HttpResponse* response, bool picturesDownloaded) {
    // The answer's body is not read: the downloader stored the same file.
    if (response && response->status == 200 && picturesDownloaded) loadPromoted(readString(keys::rulesExitMetaResponce));
    else loadPlain();
}

void ExitPanel::pickRow(std::mt19937& random) {
    if (!apps_[0]) return;
    row_ = std::uniform_int_distribution<int>(0, 1)(random);
    // Row 1 gives y = 200, so the icons are cut at (0, 200) and (200, 200).
    const float y = 200.0f * static_cast<float>(row_);
    apps_[0]->setTextureRect({0, y, 200, 200});
    if (apps_[1]) apps_[1]->setTextureRect({200, y, 200, 200});
}

void ExitPanel::play(const char* animation) {
    if (timeline_) timeline_->play(animation, false);
}

Node* ExitPanel::button(Button b) const {
    switch (b) {
    case Button::No: return no_;
    case Button::Rate: return rate_;
    case Button::App0: return apps_[0];
    case Button::App1: return apps_[1];
    case Button::Yes: return yes_;
    }
    return nullptr;
}

const std::string& ExitPanel::appStoreId(int app) const {
    // Row 0 maps apps 0 and 1 to ids 0 and 1, row 1 to ids 2 and 3. The index is unchecked, so app
    // must be 0 or 1.
    return storeIds_[static_cast<size_t>(row_ == 0 ? app : app + 2)];
}

void ExitPanel::answerTouch(Vec2 world, bool shown, const Answers& answers) const {
    if (!exists() || !shown) return;
    // Button boxes live in the panel box's own space.
    const Vec2 p = box_->convertToNodeSpace(world);
    for (Button b : {Button::No, Button::Rate, Button::App0, Button::App1, Button::Yes}) {
        Node* node = button(b);
        if (node && node->getBoundingBox().containsPoint(p)) press(b, answers);
    }
}

// Unlike answerTouch, this does not test whether the panel exists or is shown; an unset callback
// is skipped.
void ExitPanel::press(Button b, const Answers& answers) const {
    switch (b) {
    case Button::No:
        if (answers.no) answers.no();
        break;
    case Button::Rate:
        if (answers.rate) answers.rate();
        break;
    case Button::App0:
    case Button::App1:
        if (answers.app) answers.app(appStoreId(b == Button::App0 ? 0 : 1));
        break;
    case Button::Yes:
        Director::instance().end(0);
        break;
    }
}

void ExitPanel::listenForKeys(std::function<void(KeyCode)> onKey) {
    if (listening_) return;
    listening_ = true;
    onKey_ = std::move(onKey);
    auto keys = EventListenerKeyboard::create();
    // The lambda holds this, so the panel object must outlive the listener.
    keys->onKeyReleased = [this](KeyCode k) {
        if (onKey_) onKey_(k);
    };
    Director::instance().eventDispatcher().addEventListenerWithFixedPriority(std::move(keys), 3, owner_);
}

void ExitPanel::listenAgain() {
    if (!listening_) return;
    // Cleared first, or listenForKeys would return at once. Its by-value parameter holds the
    // callback while onKey_ is refilled.
    listening_ = false;
    listenForKeys(std::move(onKey_));
}
