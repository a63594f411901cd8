#include "engine/director/backend.h"

#include "engine/director/director.h"

namespace mz {

int runLoop(Director& director, Backend& backend) {
    while (!director.hasEnded()) {
        if (!backend.pollEvents(director)) return 0;
        double dt = backend.frameDelta(director.getAnimationInterval());
        director.mainLoop(static_cast<float>(dt));
        backend.present(director.drawList());
        if (director.hasEnded()) break;
        backend.waitForNextFrame(director.getAnimationInterval());
    }
    return director.exitCode();
}

} // namespace mz
