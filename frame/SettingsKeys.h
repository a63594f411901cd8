#pragma once
// Every stored setting the game keeps, defined once: its key (letter for
// letter), type, the value written at launch and by whom, and the value a
// reader gets when the key is absent.
#include <optional>
#include <span>
#include <string>
#include <variant>

#include "engine/services/settings_store.h"

namespace keys {
inline constexpr const char* soundState = "soundState";
inline constexpr const char* effectState = "effectState";
inline constexpr const char* touchState = "touchState";
inline constexpr const char* scaleY = "scaleY";
inline constexpr const char* bannerAllowed = "bannerAllowed";
inline constexpr const char* adData = "adData";
inline constexpr const char* useCase = "useCase";
inline constexpr const char* load = "load";
inline constexpr const char* show = "show";
inline constexpr const char* totalCoins = "totalCoins";
inline constexpr const char* currentLevel = "currentLevel";
inline constexpr const char* isOnLoading = "isOnLoading";
inline constexpr const char* isOnMain = "isOnMain";
inline constexpr const char* isAdShowing = "isAdShowing";
inline constexpr const char* rulesMetaResponce = "rulesMetaResponce";
inline constexpr const char* rulesExitMetaResponce = "rulesExitMetaResponce";
inline constexpr const char* exitImagePath = "exitImagePath";
inline constexpr const char* adImagePath = "adImagePath";
inline constexpr const char* newImagePath = "newImagePath";
inline constexpr const char* laodingImages = "laodingImages";
inline constexpr const char* downloadAdImageComplete = "downloadAdImageComplete";
inline constexpr const char* downloadExitImageComplete = "downloadExitImageComplete";
inline constexpr const char* downloadThumbImageComplete = "downloadThumbImageComplete";
} // namespace keys

// Which scene writes the launch value at every start.
enum class LaunchWriter { None, Policy, Splash };

struct SettingKey {
    const char* key;
    LaunchWriter writer;
    // Written at launch (when writer is not None); its type is the key's type.
    mz::SettingValue launchValue;
    // What a reader gets when the key is absent; none where nothing reads it
    // or each reader gives its own.
    std::optional<mz::SettingValue> readDefault;
};

// The whole table, in the order the launch values are written.
std::span<const SettingKey> settingKeys();
const SettingKey* findSettingKey(const std::string& key);

// Writes the launch values of one writer, in table order.
void writeLaunchValues(LaunchWriter writer);

// Typed reads with the table's read default (false / 0 / "" when it has none).
bool readBool(const char* key);
int readInt(const char* key);
std::string readString(const char* key);
