/*
 * Finds pictures in two layers: finished textures by the name asked for and, below them, decoded
 * pixels by resolved path. Two names for one path can therefore share one decode, and a texture
 * forgotten here can be rebuilt without decoding while its pixels are still cached.
 */
#include "engine/services/texture_cache.h"

#include "engine/services/image_decoder.h"
#include "engine/core/log.h"
#include "engine/services/services.h"

namespace mz {

TexturePtr TextureCache::addImage(const std::string& name) {
    if (auto it = textures_.find(name); it != textures_.end()) return it->second;
    std::string path = resolver_ ? resolver_(name) : name;
    TexturePtr texture;
    if (name.empty()) {
        logOnce("texture: empty picture name");
    } else if (path.empty()) {
        logOnce("texture: missing picture " + name);
    } else if (auto cached = pixels_.find(path)) {
        texture = std::make_shared<Texture>(cached->width, cached->height, std::move(cached->rgba), path);
    } else if (!services().images) {
        logOnce("texture: no image decoder for " + name);
    } else {
        std::string error;
        if (auto img = images().decodeFile(path, error)) {
            // One buffer serves both the pixel cache and the texture. The cache takes its
            // reference first, because the next line moves the pointer away.
            auto shared = std::make_shared<const std::vector<uint8_t>>(std::move(img->rgba));
            pixels_.put(path, {img->width, img->height, shared});
            texture = std::make_shared<Texture>(img->width, img->height, std::move(shared), path);
        } else {
            logOnce("texture: cannot load " + name + ": " + error);
        }
    }
    // Broken pictures are remembered too, so they are not retried every frame.
    if (!texture) texture = Texture::placeholder();
    textures_[name] = texture;
    return texture;
}

TexturePtr TextureCache::addPixels(const std::string& key, int width, int height, std::vector<uint8_t> rgba) {
    auto texture = std::make_shared<Texture>(width, height, std::move(rgba), key);
    // Replaces a texture already under the key; nodes holding the old one keep it.
    textures_[key] = texture;
    return texture;
}

TexturePtr TextureCache::getTextureForKey(const std::string& name) const {
    auto it = textures_.find(name);
    return it == textures_.end() ? nullptr : it->second;
}

void TextureCache::removeUnusedTextures() {
    // A count of 1 means that the map holds the last reference.
    std::erase_if(textures_, [](const auto& kv) { return kv.second.use_count() == 1; });
}

} // namespace mz
