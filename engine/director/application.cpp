/*
 * Registers the latest application constructed, until its destruction.
 */
#include "engine/director/application.h"

namespace mz {
namespace {
Application* current = nullptr;
}

Application::Application() { current = this; }
Application::~Application() {
    // A newer object may have replaced this one; keep it.
    if (current == this) current = nullptr;
}
Application* Application::getInstance() { return current; }

} // namespace mz
