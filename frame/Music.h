#pragma once
// The game's sound calls over the engine's audio player: one background
// music and any number of effects, under the stored sound settings, and an
// optional sound on/off button.
#include <string>
#include <vector>

#include "engine/nodes/menu.h"

class Music {
public:
    // Reads "soundState" and "effectState"; sets the music volume to match.
    Music();
    virtual ~Music() = default;

    void playbackGroundMusic(const std::string& path);
    void stopbackGroundMusic();
    void setbackGroundMusicVolume(float volume);
    bool isBackGroundMusicPlaying() const;
    // 0 (and nothing played) when effects are off.
    unsigned playEffect(const std::string& path, bool loop);
    // `layer` runs: wait `delay` seconds, then plays the effect once.
    void playEffectWithDelay(const std::string& path, float delay, mz::Node* layer);
    void stopEffect(unsigned id);
    void stopAllEffect();
    // Stops, by their ids, the loops this object started and the sounds it
    // started while leaving, those that still play; other one-shot sounds
    // play out.
    void stopLeavingEffects();

    void addSoundButton(mz::Vec2 position, mz::Node* layer);
    void addSoundButton(float x, float y, mz::Node* layer) { addSoundButton({x, y}, layer); }
    void showSoundBtn();
    void hideSoundBtn();
    void menuSoundCallback(mz::MenuItem* sender);
    void toggleSound();

    bool isSoundOn() const { return soundOn; }
    bool isEffectsOn() const { return effectsOn; }
    mz::MenuItemImage* getSoundItem() const { return soundItem; }

protected:
    bool soundOn = false;
    bool effectsOn = false;
    mz::MenuItemImage* soundItem = nullptr;
    mz::Menu* soundMenu = nullptr;

    // Whether the object's scene is on its way out (a sound started then
    // belongs to nothing the player will see).
    virtual bool isLeaving() const { return false; }

private:
    std::vector<unsigned> stopAtExit_;
};
