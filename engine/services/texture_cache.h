#pragma once
// Pictures by file name, loaded once. A missing or broken picture logs once
// and yields the shared placeholder, never a crash.
#include <functional>
#include <string>
#include <unordered_map>

#include "engine/nodes/texture.h"
#include "engine/services/pixel_cache.h"

namespace mz {

class TextureCache {
public:
    // Maps a game name ("PizzaMaking/bg.png") to a full path; empty = not found.
    using Resolver = std::function<std::string(const std::string&)>;
    void setResolver(Resolver r) { resolver_ = std::move(r); }

    // The texture for `name` (a game name or a full path).
    TexturePtr addImage(const std::string& name);
    // Adds pixels under a key (captured photos, generated pictures).
    TexturePtr addPixels(const std::string& key, int width, int height, std::vector<uint8_t> rgba);
    TexturePtr getTextureForKey(const std::string& name) const;
    // Forgets every texture; nodes keep theirs until they go.
    void removeAllTextures() { textures_.clear(); }
    // Forgets the textures no node holds any more.
    void removeUnusedTextures();
    void removeTextureForKey(const std::string& name) { textures_.erase(name); }
    size_t size() const { return textures_.size(); }
    // The decoded pixels below the textures; a purge leaves them.
    PixelCache& pixelCache() { return pixels_; }

private:
    std::unordered_map<std::string, TexturePtr> textures_;
    PixelCache pixels_;
    Resolver resolver_;
};

} // namespace mz
