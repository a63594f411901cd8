#pragma once
// The game's application object, called by the program around the loop:
// context attributes before the window exists, launch once, background and
// foreground whenever the app leaves or returns to the screen.
namespace mz {

class Application {
public:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The one application object, or null before it is made.
    static Application* getInstance();

    virtual void initGLContextAttrs() {}
    // Returns false when the game cannot start.
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() {}
    virtual void applicationWillEnterForeground() {}
};

} // namespace mz
