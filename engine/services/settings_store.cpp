/*
 * The part of the settings store that every implementation shares. The typed getters go through
 * one template, which asks the virtual get and falls back to the caller's default; set passes the
 * value to the virtual write and then to the observer.
 */
#include "engine/services/settings_store.h"

#include "engine/core/log.h"

namespace mz {

const char* settingTypeName(const SettingValue& value) {
    // The cases follow the order of the alternatives in SettingValue, so reordering the variant
    // means changing them too.
    switch (value.index()) {
    case 0: return "bool";
    case 1: return "int";
    default: return "string";
    }
}

SettingsStore::~SettingsStore() = default;

template <class T>
T SettingsStore::typed(const std::string& key, T defaultValue) const {
    const std::optional<SettingValue> value = get(key);
    if (!value) return defaultValue;
    // Nothing is converted: a key holding int 1 read through getBool gives the default, not true.
    if (const T* v = std::get_if<T>(&*value)) return *v;
    logOnce("settings: \"" + key + "\" holds " + settingTypeName(*value) + ", read as " +
            settingTypeName(SettingValue(defaultValue)) + "; using the default");
    return defaultValue;
}

bool SettingsStore::getBool(const std::string& key, bool defaultValue) const { return typed(key, defaultValue); }

int SettingsStore::getInt(const std::string& key, int defaultValue) const { return typed(key, defaultValue); }

std::string SettingsStore::getString(const std::string& key, const std::string& defaultValue) const {
    return typed(key, defaultValue);
}

void SettingsStore::set(const std::string& key, const SettingValue& value) {
    write(key, value);
    if (observer_) observer_(key, value);
}

std::optional<SettingValue> InMemorySettingsStore::get(const std::string& key) const {
    const auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

} // namespace mz
