#pragma once
// Decoded pictures of recent files, kept below the texture cache: a purge of
// the textures (every scene does one at creation) drops the textures, not
// these pixels, so the next scene's pictures need no decoding. Bounded by
// bytes, least recently used first out. An entry is only used while the
// file's size and modification time are what they were when it was decoded,
// so a picture rewritten on disk (a new photo) is read again.
#include <cstdint>
#include <list>
#include <optional>
#include <string>
#include <unordered_map>

#include "engine/render/texture.h"

namespace mz {

struct CachedPixels {
    int width = 0, height = 0;
    PixelBuffer rgba;
};

class PixelCache {
public:
    static constexpr size_t kDefaultBudget = 24u << 20;  // bytes
    explicit PixelCache(size_t budgetBytes = kDefaultBudget) : budget_(budgetBytes) {}

    // The pixels decoded from `path`, if the file has not changed since.
    std::optional<CachedPixels> find(const std::string& path);
    // Remembers pixels just decoded from `path`; pictures over the budget
    // are not kept.
    void put(const std::string& path, CachedPixels pixels);
    // Drops the pixels of `path`, if kept.
    void forget(const std::string& path);
    void clear();

    size_t bytes() const { return bytes_; }
    size_t budget() const { return budget_; }
    size_t size() const { return entries_.size(); }

private:
    struct Stamp {
        uintmax_t size = 0;
        int64_t modified = 0;  // file clock ticks
        bool operator==(const Stamp&) const = default;
    };
    struct Entry {
        std::string path;
        Stamp stamp;
        CachedPixels pixels;
    };
    static std::optional<Stamp> stampOf(const std::string& path);
    void erase(std::list<Entry>::iterator it);

    size_t budget_;
    size_t bytes_ = 0;
    std::list<Entry> entries_;  // most recent first
    std::unordered_map<std::string, std::list<Entry>::iterator> byPath_;
};

} // namespace mz
