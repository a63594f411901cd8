#pragma once
// The photo review: the photo the finale's camera took, over the whole
// window, with home and save. Save captures this screen again without its
// buttons, over the same photo file, and then tells the host "savePhoto" so
// it can keep a copy in the player's pictures.
//
// No touch listener of its own: touches reach only the menu, and the back
// key belongs to the exit layer as everywhere.
#include <memory>
#include <string>

#include "frame/SceneFrame.h"

namespace mz {
class Sprite;
} // namespace mz

class GamePlaySceneSnapShot : public SceneFrame {
public:
    static std::unique_ptr<GamePlaySceneSnapShot> create();
    static std::unique_ptr<mz::Scene> createScene();
    const char* className() const override { return "GamePlaySceneSnapShot"; }
    bool init();

    // The two buttons' action: home, or save.
    void eventHandler(mz::MenuItem* sender);
    // Save, then home once the photo is saved.
    mz::Node* goOnButton() const override;
    // The save capture's answer: "savePhoto" on success; the menu comes
    // back either way, so the player is never left without home.
    void onScreenShot(bool succeeded, const std::string& path);

private:
    mz::MenuItemImage* homeButton = nullptr;
    mz::MenuItemImage* saveButton = nullptr;
    mz::Menu* reviewMenu = nullptr;
    mz::Sprite* photoSprite = nullptr;
};
