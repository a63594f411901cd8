// A menu of two buttons: the left one counts presses, the right one disables
// the left. Headless, a script presses left twice, right once, left again.
#include "engine/nodes/menu.h"
#include "example_runner.h"

int main(int argc, char** argv) {
    int presses = 0;
    mz::MenuItemImage* left = nullptr;
    return example::run(argc, argv, {
        "menu", 2.0f,
        [&](mz::Scene& scene) {
            auto a = mz::MenuItemImage::create("", "", [&](mz::MenuItem*) { ++presses; });
            auto b = mz::MenuItemImage::create("", "", [&](mz::MenuItem*) { left->setEnabled(false); });
            a->setPosition(300, 320);
            b->setPosition(660, 320);
            left = a.get();
            scene.addChild(mz::Menu::createWithItems(std::move(a), std::move(b)));
        },
        [](mz::HeadlessBackend& backend, double t) {
            auto tapAt = [&](mz::Vec2 p) {
                backend.queue(mz::TouchEvent{mz::TouchPhase::Began, 1, p});
                backend.queue(mz::TouchEvent{mz::TouchPhase::Ended, 1, p});
            };
            const int frame = static_cast<int>(t * 30 + 0.5);
            if (frame == 5 || frame == 10) tapAt({300, 320});
            if (frame == 15) tapAt({660, 320});
            if (frame == 20) tapAt({300, 320});
        },
        [&] { return presses == 2 && !left->isEnabled(); },
    });
}
