#pragma once
// The engine's services, chosen once at start-up by the program (window or
// headless) and reached by the game through these accessors. Tests install
// their own and call resetServices() between cases.
#include <memory>

namespace mz {

class FileUtils;
class SettingsStore;
class AudioPlayer;
class UrlOpener;
class ImageDecoder;
class TextRasterizer;

struct Services {
    // Shared pointers so this header needs no service's definition.
    std::shared_ptr<FileUtils> files;
    std::shared_ptr<SettingsStore> settings;
    std::shared_ptr<AudioPlayer> audio;
    std::shared_ptr<UrlOpener> urlOpener;
    std::shared_ptr<ImageDecoder> images;
    std::shared_ptr<TextRasterizer> text;  // optional: no text is drawn without it
};

// The installed services. Each accessor below asserts its service is installed.
Services& services();
void installServices(Services s);
void resetServices();

FileUtils& files();
SettingsStore& settings();
AudioPlayer& audio();
UrlOpener& urlOpener();
ImageDecoder& images();
// Null when the program installed none (or its font is missing).
TextRasterizer* textRasterizer();

} // namespace mz
