/*
 * Keeps one process-wide set of services, which the accessors hand out by reference without
 * sharing ownership.
 */
#include "engine/services/services.h"

#include <cassert>

namespace mz {
namespace {
Services installed;

// The assert vanishes when NDEBUG is defined; the trap then still stops the program before a null
// pointer is dereferenced.
template <class T>
T& need(const std::shared_ptr<T>& p, const char* what) {
    assert(p && "service not installed");
    if (!p) {
        // Release builds: a missing service is a start-up bug; stop clearly.
        __builtin_trap();
    }
    (void)what;
    return *p;
}
} // namespace

Services& services() { return installed; }
void installServices(Services s) { installed = std::move(s); }
// Drops this set's hold on each service, so references obtained earlier may dangle.
void resetServices() { installed = Services{}; }

FileUtils& files() { return need(installed.files, "files"); }
SettingsStore& settings() { return need(installed.settings, "settings"); }
AudioPlayer& audio() { return need(installed.audio, "audio"); }
UrlOpener& urlOpener() { return need(installed.urlOpener, "open-url"); }
ImageDecoder& images() { return need(installed.images, "images"); }
TextRasterizer* textRasterizer() { return installed.text.get(); }

} // namespace mz
