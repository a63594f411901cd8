#pragma once
// The engine's plain value objects: a dictionary (keys kept in key order), an
// array, a string, or no value. What the host bridge hands to call-backs and
// takes for outgoing parameters. Copies are deep; nothing is shared.
#include <cstddef>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace mz {

class Value {
public:
    using Array = std::vector<Value>;
    using Dictionary = std::map<std::string, Value, std::less<>>;

    // No value.
    Value() = default;
    Value(std::string s) : v_(std::move(s)) {}
    Value(const char* s) : v_(std::string(s ? s : "")) {}
    Value(std::nullptr_t) = delete;
    Value(Array a) : v_(std::move(a)) {}
    Value(Dictionary d) : v_(std::move(d)) {}

    static Value array(std::initializer_list<Value> items = {}) { return Value(Array(items)); }
    static Value dictionary(std::initializer_list<std::pair<const std::string, Value>> entries = {}) {
        return Value(Dictionary(entries));
    }

    bool isNone() const { return std::holds_alternative<std::monostate>(v_); }
    bool isString() const { return std::holds_alternative<std::string>(v_); }
    bool isArray() const { return std::holds_alternative<Array>(v_); }
    bool isDictionary() const { return std::holds_alternative<Dictionary>(v_); }

    // The contents; of another kind, an empty one (so a reader never trips
    // over a host that sent the wrong shape).
    const std::string& asString() const;
    const Array& asArray() const;
    const Dictionary& asDictionary() const;

    // Dictionary entry by key; null when absent or not a dictionary.
    const Value* find(std::string_view key) const;
    // Array element; null when out of range or not an array.
    const Value* at(size_t index) const;
    // Elements of an array, entries of a dictionary, 0 otherwise.
    size_t size() const;

    // Builders. set() turns no value into a dictionary, append() into an
    // array; on a value of another kind they do nothing.
    Value& set(std::string key, Value value);
    Value& append(Value value);

    bool operator==(const Value& other) const { return v_ == other.v_; }

private:
    std::variant<std::monostate, std::string, Array, Dictionary> v_;
};

} // namespace mz
