/*
 * Puts the player's sound settings between the game and the engine's audio player. The constructor
 * copies the two stored flags, and later calls go by these copies rather than by the store. Loops,
 * and sounds begun while the scene is leaving, have their ids kept so that stopLeavingEffects can
 * end exactly those. The optional button leads through menuSoundCallback to toggleSound, which
 * governs the music but not the effects.
 */
#include "frame/Music.h"

#include "engine/actions/actions.h"
#include "engine/services/audio.h"
#include "engine/services/services.h"
#include "engine/services/settings_store.h"
#include "frame/SettingsKeys.h"

Music::Music() {
    soundOn = readBool(keys::soundState);
    effectsOn = readBool(keys::effectState);
    mz::audio().setBackgroundMusicVolume(soundOn ? 1.0f : 0.0f);
}

// Sound off means no track is started; muting a track already playing is the work of the volume in
// toggleSound.
void Music::playbackGroundMusic(const std::string& path) {
    if (soundOn) mz::audio().playBackgroundMusic(path, true);
}

void Music::stopbackGroundMusic() {
    if (soundOn) mz::audio().stopBackgroundMusic();
}

void Music::setbackGroundMusicVolume(float volume) { mz::audio().setBackgroundMusicVolume(volume); }

bool Music::isBackGroundMusicPlaying() const { return mz::audio().isBackgroundMusicPlaying(); }

unsigned Music::playEffect(const std::string& path, bool loop) {
    if (!effectsOn) {
        // Nothing plays; captions may still show what would have been said.
        mz::audio().announceUnheard(path);
        return 0;
    }
    const unsigned id = mz::audio().playEffect(path, loop, 1.0f, 0.0f, 1.0f);
    // Ids of finished sounds are removed before the new one is added, so the list does not grow
    // with every loop a long scene starts.
    if (loop || isLeaving()) {
        std::erase_if(stopAtExit_, [](unsigned playing) { return !mz::audio().isEffectPlaying(playing); });
        stopAtExit_.push_back(id);
    }
    return id;
}

// The wait belongs to `layer`, so stopping that node's actions cancels the sound. The effects flag
// is tested when the wait ends, not now. The callback holds `this`, so this object must still
// exist by then.
void Music::playEffectWithDelay(const std::string& path, float delay, mz::Node* layer) {
    if (!layer) return;
    layer->runAction(mz::Sequence::create(mz::DelayTime::create(delay),
                                          mz::CallFunc::create([this, path] { playEffect(path, false); })));
}

void Music::stopEffect(unsigned id) {
    // Forgotten first, so that leaving the scene does not stop the same id a second time.
    std::erase(stopAtExit_, id);
    mz::audio().stopEffect(id);
}

void Music::stopAllEffect() {
    stopAtExit_.clear();
    mz::audio().stopAllEffects();
}

void Music::stopLeavingEffects() {
    // Only those still playing: a stop of a finished id would say nothing
    // but still show in the trace.
    for (unsigned id : stopAtExit_)
        if (mz::audio().isEffectPlaying(id)) mz::audio().stopEffect(id);
    stopAtExit_.clear();
}

void Music::addSoundButton(mz::Vec2 position, mz::Node* layer) {
    if (!layer) return;
    const char* picture = soundOn ? "soundOn.png" : "soundOff.png";
    auto item = mz::MenuItemImage::create(picture, picture, [this](mz::MenuItem* s) { menuSoundCallback(s); });
    item->setPosition(position);
    item->setName("soundItem");
    // The plain pointer is taken before the item moves into the menu. The node tree owns both item
    // and menu; these members only refer to them, and a second call points them at the newer
    // button.
    soundItem = item.get();
    auto menu = mz::Menu::createWithItems(std::move(item));
    menu->setPosition(0, 0);
    menu->setName("soundMenu");
    soundMenu = layer->addChild(std::move(menu), 2);
}

void Music::showSoundBtn() {
    if (!soundMenu) return;
    soundMenu->setVisible(true);
    soundMenu->setEnabled(true);
}

// Visibility and the enabled state change together, so a hidden button takes no presses.
void Music::hideSoundBtn() {
    if (!soundMenu) return;
    soundMenu->setVisible(false);
    soundMenu->setEnabled(false);
}

void Music::menuSoundCallback(mz::MenuItem* sender) {
    if (sender && sender == soundItem) toggleSound();
}

void Music::toggleSound() {
    // While touches are switched off in the settings, the press changes nothing, neither sound nor
    // picture.
    if (!readBool(keys::touchState)) return;
    const char* picture = nullptr;
    // The store, the copied flag, the volume and the picture change together. Only the volume is
    // touched, so a playing track runs on silently and is heard again when sound returns.
    if (soundOn) {
        mz::settings().setBool(keys::soundState, false);
        soundOn = false;
        mz::audio().setBackgroundMusicVolume(0.0f);
        picture = "soundOff.png";
    } else {
        mz::settings().setBool(keys::soundState, true);
        soundOn = true;
        mz::audio().setBackgroundMusicVolume(1.0f);
        picture = "soundOn.png";
    }
    // The toggle also works for an object that never added a button.
    if (soundItem) {
        soundItem->setNormalImage(picture);
        soundItem->setSelectedImage(picture);
    }
}
