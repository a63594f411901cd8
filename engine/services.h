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

struct Services {
    std::unique_ptr<FileUtils> files;
    std::unique_ptr<SettingsStore> settings;
    std::unique_ptr<AudioPlayer> audio;
    std::unique_ptr<UrlOpener> urlOpener;
    std::unique_ptr<ImageDecoder> images;

    Services();
    ~Services();
    Services(Services&&) noexcept;
    Services& operator=(Services&&) noexcept;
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

} // namespace mz
