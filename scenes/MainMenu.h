#pragma once
// The title screen: the waving title with its rings and pan, the mother
// with blinking eyes, flower particles, a spinning play button into the
// story and a rocking more-fun button to the publisher's apps, with the
// more-games panel on top. The background music of the whole game starts
// here and banners are allowed from here on.
#include <memory>

#include "ads/loadAd.h"

namespace mz {
class Menu;
class MenuItem;
class MenuItemImage;
class NodeGrid;
class ParticleSystem;
class Sprite;
} // namespace mz

class mainAd;

class MainMenu : public loadAd {
public:
    static std::unique_ptr<MainMenu> create();
    static std::unique_ptr<mz::Scene> createScene();
    const char* className() const override { return "MainMenu"; }
    bool init();
    // The spoken welcome, and the play button starts to pulse.
    void onEnterTransitionDidFinish() override;
    // Both buttons' action.
    void eventHandler(mz::MenuItem* sender);

    mz::MenuItemImage* getPlayItem() const { return playItem; }
    mz::MenuItemImage* getMoreItem() const { return moreItem; }
    mz::Menu* getMenu() const { return menu; }
    mainAd* getMoreGamesPanel() const { return moreGames; }
    mz::Node* focusStart() const override;

private:
    mz::Sprite* mommy = nullptr;
    mz::Sprite* titleSprite = nullptr;
    mz::NodeGrid* titleGrid = nullptr;
    mz::ParticleSystem* flowers = nullptr;
    mz::MenuItemImage* playItem = nullptr;
    mz::MenuItemImage* moreItem = nullptr;
    mz::Menu* menu = nullptr;
    mz::Sprite* blackStrip = nullptr;
    mainAd* moreGames = nullptr;
};
