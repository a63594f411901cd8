// UI-editor documents.
#include <string>

#include "engine/director/director.h"
#include "engine/core/log.h"
#include "engine/formats/ui_document.h"
#include "fuzz_driver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] {
        mz::setLogSink([](std::string_view) {}, false);
        return true;
    }();
    (void)quiet;
    auto ui = mz::UiDocument::loadFromString(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz");
    return 0;
}
