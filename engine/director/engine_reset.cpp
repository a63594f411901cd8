/*
 * Undoes the process-wide registrations one by one: callbacks first, then the director, then the
 * services its scenes may still use.
 */
#include "engine/director/engine_reset.h"

#include "engine/core/log.h"
#include "engine/core/random_seed.h"
#include "engine/director/director.h"
#include "engine/render/view.h"
#include "engine/services/downloader.h"
#include "engine/services/http_client.h"
#include "engine/director/screen_capture.h"
#include "engine/services/services.h"

namespace mz {

void resetEngine() {
    HttpClient::setGlobalCompletionObserver(nullptr);
    Downloader::setGlobalCompletionObserver(nullptr);
    setUserAgent({});
    setFrameGrabber(nullptr);
    // The scenes may still use services while they are torn down.
    Director::destroyInstance();
    resetServices();
    GLView::setGLContextAttrs(GLContextAttrs{});
    // The sink goes after the teardown, so lines logged while scenes and services go away still
    // reach it.
    setLogSink(nullptr);
    resetLogOnce();
    setEngineSeed(kDefaultEngineSeed);
}

} // namespace mz
