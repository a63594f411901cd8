#pragma once
// The game's application object.
#include "engine/director/application.h"

class AppDelegate : public mz::Application {
public:
    void initGLContextAttrs() override;
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
};

// The start hook the program calls once: one log line and the one
// application object.
AppDelegate& marzipanvilleStart();
