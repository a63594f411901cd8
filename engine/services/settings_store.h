#pragma once
// The settings store: persistent bool, int and string values by key. Keys are
// case-sensitive and taken letter for letter; a key holds one value of one
// type, and writing another type replaces it. Engine thread only.
//
// A write always takes effect for the running game; if it cannot be made
// durable the store logs it and carries on (the game never hears of it).
// Implementations: SqliteSettingsStore (engine/services/settings_sqlite.h) and
// InMemorySettingsStore below.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>

namespace mz {

using SettingValue = std::variant<bool, int, std::string>;

// Sees every write, after it took effect (the headless runner traces them).
using SettingWriteObserver = std::function<void(const std::string& key, const SettingValue& value)>;

// "bool", "int" or "string".
const char* settingTypeName(const SettingValue& value);

class SettingsStore {
public:
    virtual ~SettingsStore();

    // The stored value, or `defaultValue` when the key is absent or holds
    // another type (the latter is logged once per key and type).
    bool getBool(const std::string& key, bool defaultValue = false) const;
    int getInt(const std::string& key, int defaultValue = 0) const;
    std::string getString(const std::string& key, const std::string& defaultValue = {}) const;
    // The value with its type; none when absent.
    virtual std::optional<SettingValue> get(const std::string& key) const = 0;

    void setBool(const std::string& key, bool value) { set(key, SettingValue(value)); }
    void setInt(const std::string& key, int value) { set(key, SettingValue(value)); }
    void setString(const std::string& key, const std::string& value) { set(key, SettingValue(value)); }
    void set(const std::string& key, const SettingValue& value);

    // Replaces the observer; nullptr removes it.
    void setWriteObserver(SettingWriteObserver observer) { observer_ = std::move(observer); }

protected:
    // Stores the value; reports trouble through the log itself.
    virtual void write(const std::string& key, const SettingValue& value) = 0;

private:
    template <class T>
    T typed(const std::string& key, T defaultValue) const;

    SettingWriteObserver observer_;
};

// Keeps everything in memory; forgets it on destruction. For tests of other
// modules, and the fallback when no database can be opened.
class InMemorySettingsStore final : public SettingsStore {
public:
    std::optional<SettingValue> get(const std::string& key) const override;
    const std::map<std::string, SettingValue>& values() const { return values_; }

protected:
    void write(const std::string& key, const SettingValue& value) override { values_[key] = value; }

private:
    std::map<std::string, SettingValue> values_;
};

} // namespace mz
