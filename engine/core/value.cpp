/*
 * Reads never fail: a value of the wrong kind yields a shared empty object, a null pointer or 0.
 * The builders change the value in place and return it, so calls can be chained.
 */
#include "engine/core/value.h"

namespace mz {
namespace {
// The accessors return references, so what they fall back on has to outlive the call.
const std::string emptyString;
const Value::Array emptyArray;
const Value::Dictionary emptyDictionary;
} // namespace

const std::string& Value::asString() const {
    const auto* s = std::get_if<std::string>(&v_);
    return s ? *s : emptyString;
}

const Value::Array& Value::asArray() const {
    const auto* a = std::get_if<Array>(&v_);
    return a ? *a : emptyArray;
}

const Value::Dictionary& Value::asDictionary() const {
    const auto* d = std::get_if<Dictionary>(&v_);
    return d ? *d : emptyDictionary;
}

const Value* Value::find(std::string_view key) const {
    const auto* d = std::get_if<Dictionary>(&v_);
    if (!d) return nullptr;
    // The map compares with std::less<>, so a string_view is looked up without building a
    // std::string.
    auto it = d->find(key);
    return it == d->end() ? nullptr : &it->second;
}

const Value* Value::at(size_t index) const {
    const auto* a = std::get_if<Array>(&v_);
    return a && index < a->size() ? &(*a)[index] : nullptr;
}

size_t Value::size() const {
    if (const auto* a = std::get_if<Array>(&v_)) return a->size();
    if (const auto* d = std::get_if<Dictionary>(&v_)) return d->size();
    return 0;
}

Value& Value::set(std::string key, Value value) {
    if (isNone()) v_ = Dictionary{};
    // A key already present has its value overwritten.
    if (auto* d = std::get_if<Dictionary>(&v_)) d->insert_or_assign(std::move(key), std::move(value));
    return *this;
}

Value& Value::append(Value value) {
    if (isNone()) v_ = Array{};
    if (auto* a = std::get_if<Array>(&v_)) a->push_back(std::move(value));
    return *this;
}

} // namespace mz
