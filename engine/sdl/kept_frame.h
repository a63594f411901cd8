#pragma once
// Frames drawn into a target that keeps its pixels from one frame to the
// next (the window's canvas on the software route): each frame is drawn
// again only where its draw list can draw otherwise than the list drawn
// before, and the target ends byte for byte as drawing the whole list
// afresh would leave it.
#include <SDL.h>

#include "engine/render/draw_damage.h"
#include "engine/render/draw_list.h"
#include "engine/render/view.h"
#include "engine/sdl/sdl_renderer.h"

namespace mz {

class KeptFrame {
public:
    // Draws `list` with `renderer`, whose viewport is set to the picture
    // (`picture` its size, pixels). `whole` draws everything: the target
    // lost its pixels, or they are wanted whole. The damage drawn comes
    // back, in the list's pixels: everything when drawn whole, none when
    // the target already shows the list.
    Damage draw(SdlRenderer& renderer, const DrawList& list, PixelSize picture, bool whole);
    // The list the target shows, its texture versions remembered.
    const DrawList& shown() const { return shown_; }
    // Whether anything was drawn yet (since forget()).
    bool holdsAFrame() const { return holds_; }
    // The next frame is drawn whole.
    void forget() { holds_ = false; }

private:
    void remember(const DrawList& list, PixelSize picture);

    DrawList shown_;
    PixelSize picture_;
    bool holds_ = false;
    // The last frame ran out of triangle cuts: which triangles were cut
    // then hangs on every triangle before them.
    bool outOfCuts_ = false;
};

} // namespace mz
