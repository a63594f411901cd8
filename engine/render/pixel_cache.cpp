/*
 * Keeps decoded pixels by path in a list ordered by last use, with a map from each path to its
 * list node and a running byte total. find moves a hit to the front and drops an entry whose file
 * stamp no longer matches; put evicts from the back until the new pixels fit. Removal of single
 * entries goes through erase, which keeps list, map and total in step.
 */
#include "engine/render/pixel_cache.h"

#include <filesystem>

namespace mz {

std::optional<PixelCache::Stamp> PixelCache::stampOf(const std::string& path) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) return std::nullopt;
    const auto time = std::filesystem::last_write_time(path, ec);
    if (ec) return std::nullopt;
    return Stamp{size, static_cast<int64_t>(time.time_since_epoch().count())};
}

std::optional<CachedPixels> PixelCache::find(const std::string& path) {
    auto it = byPath_.find(path);
    if (it == byPath_.end()) return std::nullopt;
    const auto stamp = stampOf(path);
    if (!stamp || !(*stamp == it->second->stamp)) {
        erase(it->second);
        return std::nullopt;
    }
    // Splicing moves the node without copying it, so the iterator in byPath_ stays good.
    entries_.splice(entries_.begin(), entries_, it->second);
    return it->second->pixels;
}

void PixelCache::put(const std::string& path, CachedPixels pixels) {
    if (auto it = byPath_.find(path); it != byPath_.end()) erase(it->second);
    const size_t size = pixels.rgba ? pixels.rgba->size() : 0;
    const auto stamp = stampOf(path);
    // The old entry is already gone here, so a refused picture leaves nothing kept for its path.
    if (!stamp || size == 0 || size > budget_) return;
    while (bytes_ + size > budget_ && !entries_.empty()) erase(std::prev(entries_.end()));
    entries_.push_front(Entry{path, *stamp, std::move(pixels)});
    byPath_[path] = entries_.begin();
    bytes_ += size;
}

void PixelCache::forget(const std::string& path) {
    if (auto it = byPath_.find(path); it != byPath_.end()) erase(it->second);
}

void PixelCache::clear() {
    entries_.clear();
    byPath_.clear();
    bytes_ = 0;
}

void PixelCache::erase(std::list<Entry>::iterator it) {
    // The list node goes last, because its pixels and path are still read here.
    bytes_ -= it->pixels.rgba ? it->pixels.rgba->size() : 0;
    byPath_.erase(it->path);
    entries_.erase(it);
}

} // namespace mz
