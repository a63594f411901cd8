// Incoming host text, as the bridge's native entry receives it.
#include <string>

#include "bridge/NDKHelper.h"
#include "engine/director/director.h"
#include "engine/services/services.h"
#include "engine/services/settings_store.h"
#include "fuzz_driver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        mz::Services s;
        s.settings = std::make_shared<mz::InMemorySettingsStore>();
        mz::installServices(std::move(s));
        std::freopen("/dev/null", "w", stderr);  // parse errors are expected here
        return true;
    }();
    (void)ready;
    NDKHelper::receiveFromHost(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
