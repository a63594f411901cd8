/*
 * Describes the stored settings in one table and reads and writes them through it. Each row names
 * the key, who writes it at launch, the value written then, and the default used when it is read.
 * writeLaunchValues puts one writer's rows into the settings store, and the three read functions
 * share readTyped, which takes the default from the row before asking the store. A new key
 * therefore needs a row here to get a launch value or a read default.
 */
#include "frame/SettingsKeys.h"

#include <array>
#include <string_view>

#include "engine/services/services.h"

namespace {
using mz::SettingValue;
using W = LaunchWriter;
using std::string;

// The launch value and the read default are separate and may differ. soundState is launched as
// true but read with a default of false, so a reader that comes before the Policy rows are
// written, with nothing stored, finds sound off. A row without a read default leaves the choice to
// the caller's fallback. The type inside each value matters too: a default is used only by the
// reader of that same type, so an int key needs an int here, not a bool.
const std::array kKeys = {
    // key                          writer     launch value          read default
    SettingKey{keys::scaleY,        W::Policy, SettingValue(false),  SettingValue(false)},
    SettingKey{keys::adData,        W::Policy, SettingValue(0),      SettingValue(0)},
    SettingKey{keys::totalCoins,    W::Policy, SettingValue(20),     std::nullopt},
    SettingKey{keys::currentLevel,  W::Policy, SettingValue(0),      std::nullopt},
    SettingKey{keys::soundState,    W::Policy, SettingValue(true),   SettingValue(false)},
    SettingKey{keys::effectState,   W::Policy, SettingValue(true),   SettingValue(false)},
    SettingKey{keys::touchState,    W::Policy, SettingValue(true),   SettingValue(true)},
    SettingKey{keys::bannerAllowed, W::Policy, SettingValue(false),  SettingValue(false)},
    SettingKey{"scene_0",           W::Policy, SettingValue(true),   std::nullopt},
    SettingKey{"scene_1",           W::Policy, SettingValue(false),  std::nullopt},
    SettingKey{"scene_2",           W::Policy, SettingValue(false),  std::nullopt},
    SettingKey{"scene_3",           W::Policy, SettingValue(false),  std::nullopt},
    SettingKey{"scene_4",           W::Policy, SettingValue(false),  std::nullopt},
    SettingKey{"scene_5",           W::Policy, SettingValue(false),  std::nullopt},
    SettingKey{"scene_6",           W::Policy, SettingValue(false),  std::nullopt},
    SettingKey{"scene_7",           W::Policy, SettingValue(false),  std::nullopt},
    SettingKey{"scene_8",           W::Policy, SettingValue(false),  std::nullopt},
    SettingKey{"scene_9",           W::Policy, SettingValue(false),  std::nullopt},
    SettingKey{keys::useCase,       W::Policy, SettingValue(2),      SettingValue(2)},
    SettingKey{keys::load,          W::Policy, SettingValue(5),      SettingValue(5)},
    SettingKey{keys::show,          W::Policy, SettingValue(1),      SettingValue(1)},
    SettingKey{keys::isOnLoading,   W::None,   SettingValue(false),  SettingValue(false)},
    SettingKey{keys::isOnMain,      W::None,   SettingValue(false),  SettingValue(false)},
    SettingKey{keys::isAdShowing,   W::None,   SettingValue(false),  std::nullopt},
    // The two rules texts: each reader names its own default ("" or "NULL").
    SettingKey{keys::rulesMetaResponce,          W::Splash, SettingValue(string("NULL")), std::nullopt},
    SettingKey{keys::rulesExitMetaResponce,      W::Splash, SettingValue(string("NULL")), SettingValue(string(""))},
    SettingKey{keys::exitImagePath,              W::Splash, SettingValue(string("NULL")), SettingValue(string("NULL"))},
    SettingKey{keys::adImagePath,                W::Splash, SettingValue(string("NULL")), SettingValue(string("NULL"))},
    SettingKey{keys::newImagePath,               W::Splash, SettingValue(string("NULL")), SettingValue(string("NULL"))},
    SettingKey{keys::laodingImages,              W::Splash, SettingValue(true),  SettingValue(false)},
    SettingKey{keys::downloadAdImageComplete,    W::Splash, SettingValue(false), SettingValue(false)},
    SettingKey{keys::downloadExitImageComplete,  W::Splash, SettingValue(false), SettingValue(false)},
    SettingKey{keys::downloadThumbImageComplete, W::Splash, SettingValue(false), SettingValue(false)},
};

// Chooses the fallback in two steps: the caller's value first, then the row's read default if
// there is one. readInt("load") passes 0, finds 5 in the row and asks the store with 5. For
// totalCoins the row has no read default, so 0 goes to the store, not the launch value of 20.
template <class T>
T readTyped(const char* key, T fallback) {
    const SettingKey* k = findSettingKey(key);
    if (k && k->readDefault) {
        // A default of another type gives null here, and the caller's fallback stands. A key that
        // is not in the table is also read this way, without an error.
        if (const T* d = std::get_if<T>(&*k->readDefault)) fallback = *d;
    }
    // Settled at compile time, so each instance holds just the one store call that fits its return
    // type. A type other than bool or int goes to the string branch.
    if constexpr (std::is_same_v<T, bool>) return mz::settings().getBool(key, fallback);
    else if constexpr (std::is_same_v<T, int>) return mz::settings().getInt(key, fallback);
    else return mz::settings().getString(key, fallback);
}
} // namespace

// The table lives as long as the program, so the span and the pointers from findSettingKey can be
// kept.
std::span<const SettingKey> settingKeys() { return kKeys; }

const SettingKey* findSettingKey(const std::string& key) {
    // Goes through the rows in order and compares the text, so if a key stood in two rows the
    // first would be found.
    for (const auto& k : kKeys)
        if (key == k.key) return &k;
    return nullptr;
}

// Writes the rows of one writer and leaves the others alone: Splash sets the rules texts, image
// paths and download flags, Policy the rest that has a writer. What is stored already is not
// looked at first, so calling this later in a run puts those keys back to their launch values.
void writeLaunchValues(LaunchWriter writer) {
    // The second test keeps rows marked None from being written even when the caller passes None
    // itself.
    for (const auto& k : kKeys)
        if (k.writer == writer && writer != LaunchWriter::None) mz::settings().set(k.key, k.launchValue);
}

// The type is chosen by the function called, not by the row, so callers must use the one that
// matches the key's values. The fallbacks given here count only where the row has no read default
// of that type.
bool readBool(const char* key) { return readTyped<bool>(key, false); }
int readInt(const char* key) { return readTyped<int>(key, 0); }
std::string readString(const char* key) { return readTyped<std::string>(key, {}); }
