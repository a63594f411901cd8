// The window back end on a real (virtual) X display: the picture keeps the
// design's shape with bars around it, touches map through the same
// rectangle, F11 and Alt+Enter switch fullscreen, a resize snaps to the
// shape, and minimising is reported once each way. Run under xvfb-run with
// a 1280 x 800 screen and no window manager.
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "engine/director/director.h"
#include "engine/sdl/mixer_audio.h"
#include "engine/sdl/sdl_window.h"
#include "support/engine_fixture.h"

namespace mz {
namespace {

constexpr Color4B kPicture{250, 250, 250, 255};

class WindowTest : public test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        ASSERT_TRUE(window.open(openOptions())) << "no display: run under xvfb-run";
        // The whole picture in one colour, so bars and picture tell apart.
        director().setOverlayDrawer([](DrawList& list, const GLView& view) {
            const Size px = view.getFrameSize();
            Vertex q[4] = {{0, px.height, kPicture, 0, 0}, {px.width, px.height, kPicture, 0, 0},
                           {px.width, 0, kPicture, 0, 0}, {0, 0, kPicture, 0, 0}};
            list.addQuad(nullptr, BlendMode::Normal, q);
        });
        director().setInputFilter([this](const InputEvent& e) {
            seen.push_back(e);
            return true;
        });
    }
    void TearDown() override {
        director().setOverlayDrawer(nullptr);
        director().setInputFilter(nullptr);
        EngineFixture::TearDown();
    }

    virtual WindowOptions openOptions() const { return {}; }

    // Frames until the X server has answered, within a bound.
    void settle(int count = 20) {
        for (int i = 0; i < count; ++i) {
            window.pollEvents(director());
            director().mainLoop(test::kFrame);
            window.present(director().drawList());
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    template <class F>
    bool settleUntil(F done) {
        // A loaded machine's X server can take seconds to answer.
        for (int i = 0; i < 400 && !done(); ++i) settle(1);
        settle(3);
        return done();
    }
    std::optional<DecodedImage> wholeWindow() {
        std::optional<DecodedImage> got;
        window.captureWholeWindowNextFrame([&](std::optional<DecodedImage> p) { got = std::move(p); });
        settle(1);
        return got;
    }
    static Color4B at(const DecodedImage& img, int x, int y) {
        const uint8_t* p = &img.rgba[(static_cast<size_t>(y) * static_cast<size_t>(img.width) + static_cast<size_t>(x)) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
    void key(SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
        for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
            SDL_Event e{};
            e.type = type;
            e.key.windowID = SDL_GetWindowID(window.window());
            e.key.keysym.sym = sym;
            e.key.keysym.mod = mod;
            SDL_PushEvent(&e);
        }
    }
    void windowEvent(Uint8 event) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = SDL_GetWindowID(window.window());
        e.window.event = event;
        SDL_PushEvent(&e);
    }

    SdlWindowBackend window;
    std::vector<InputEvent> seen;
};

TEST_F(WindowTest, FullscreenTogglesWithF11AndAltEnterAndLetterboxes) {
    ASSERT_TRUE(settleUntil([&] { return window.drawableSize() == PixelSize{960, 640}; }));
    EXPECT_EQ(window.picture(), (PixelRect{0, 0, 960, 640}));

    key(SDLK_F11);
    ASSERT_TRUE(settleUntil([&] { return window.drawableSize() == PixelSize{1280, 800}; }))
        << window.drawableSize().w << "x" << window.drawableSize().h;
    EXPECT_TRUE(window.isFullscreen());
    // 1280 x 800 is wider than 3:2: a 1200 x 800 picture between 40-pixel bars.
    EXPECT_EQ(window.picture(), (PixelRect{40, 0, 1200, 800}));
    EXPECT_EQ(director().getOpenGLView()->getFrameSize().width, 1200.0f);
    auto shot = wholeWindow();
    ASSERT_TRUE(shot);
    ASSERT_EQ(shot->width, 1280);
    ASSERT_EQ(shot->height, 800);
    EXPECT_EQ(at(*shot, 20, 400), (Color4B{0, 0, 0, 255}));
    EXPECT_EQ(at(*shot, 1260, 400), (Color4B{0, 0, 0, 255}));
    EXPECT_EQ(at(*shot, 41, 1), kPicture);
    EXPECT_EQ(at(*shot, 1238, 798), kPicture);
    EXPECT_TRUE(seen.empty()) << "the fullscreen key reached the game";

    key(SDLK_RETURN, KMOD_LALT);
    ASSERT_TRUE(settleUntil([&] { return window.drawableSize() == PixelSize{960, 640}; }))
        << window.drawableSize().w << "x" << window.drawableSize().h;
    EXPECT_FALSE(window.isFullscreen());
    EXPECT_EQ(window.picture(), (PixelRect{0, 0, 960, 640}));
}

// `--fullscreen`: the window opens on the whole screen with the picture
// between its bars, and F11 brings the 3:2 window back.
class WindowFullscreenAtStartTest : public WindowTest {
protected:
    WindowOptions openOptions() const override {
        WindowOptions o;
        o.fullscreen = true;
        return o;
    }
};

TEST_F(WindowFullscreenAtStartTest, OpensFullscreenWithBarsAndF11LeavesIt) {
    ASSERT_TRUE(settleUntil([&] { return window.drawableSize() == PixelSize{1280, 800}; }))
        << window.drawableSize().w << "x" << window.drawableSize().h;
    EXPECT_TRUE(window.isFullscreen());
    EXPECT_EQ(window.picture(), (PixelRect{40, 0, 1200, 800}));
    auto shot = wholeWindow();
    ASSERT_TRUE(shot);
    ASSERT_EQ(shot->width, 1280);
    EXPECT_EQ(at(*shot, 20, 400), (Color4B{0, 0, 0, 255}));
    EXPECT_EQ(at(*shot, 640, 400), kPicture);

    key(SDLK_F11);
    ASSERT_TRUE(settleUntil([&] { return !window.isFullscreen(); }));
    EXPECT_EQ(window.picture().w * 2, window.picture().h * 3);  // a 3:2 window again
}

TEST_F(WindowTest, TouchesMapThroughTheBars) {
    ASSERT_TRUE(window.setFullscreen(true));
    ASSERT_TRUE(settleUntil([&] { return window.drawableSize() == PixelSize{1280, 800}; }));
    seen.clear();
    // The picture's bottom-left and top-right corners, and a point on a bar.
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.windowID = SDL_GetWindowID(window.window());
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 40;
    e.button.y = 800;
    SDL_PushEvent(&e);
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 1240;
    e.motion.y = 0;
    SDL_PushEvent(&e);
    e.type = SDL_MOUSEBUTTONUP;
    e.button.x = 640;
    e.button.y = 400;
    SDL_PushEvent(&e);
    settle(2);
    std::vector<Vec2> at;
    for (const auto& ev : seen)
        if (const auto* t = std::get_if<TouchEvent>(&ev)) at.push_back(t->location);
    ASSERT_EQ(at.size(), 3u);
    EXPECT_NEAR(at[0].x, 0, 0.01f);
    EXPECT_NEAR(at[0].y, 0, 0.01f);
    EXPECT_NEAR(at[1].x, 960, 0.01f);
    EXPECT_NEAR(at[1].y, 640, 0.01f);
    EXPECT_NEAR(at[2].x, 480, 0.01f);
    EXPECT_NEAR(at[2].y, 320, 0.01f);
}

// The keys of play without a pointer reach the game as their own codes,
// Shift with them; the back key stays the back key.
TEST_F(WindowTest, PlayKeysKeepTheirNamesAndShift) {
    ASSERT_TRUE(settleUntil([&] { return window.drawableSize() == PixelSize{960, 640}; }));
    seen.clear();
    const std::pair<SDL_Keycode, KeyCode> keys[] = {
        {SDLK_TAB, KeyCode::Tab},     {SDLK_RETURN, KeyCode::Enter}, {SDLK_KP_ENTER, KeyCode::Enter},
        {SDLK_SPACE, KeyCode::Space}, {SDLK_LEFT, KeyCode::Left},    {SDLK_RIGHT, KeyCode::Right},
        {SDLK_UP, KeyCode::Up},       {SDLK_DOWN, KeyCode::Down},    {SDLK_ESCAPE, KeyCode::Back},
        {SDLK_a, KeyCode::Other},
    };
    for (const auto& [sym, code] : keys) key(sym);
    key(SDLK_TAB, KMOD_LSHIFT);
    ASSERT_TRUE(settleUntil([&] { return seen.size() >= 2 * (std::size(keys) + 1); }));
    for (size_t i = 0; i < seen.size(); ++i) {
        const auto* k = std::get_if<KeyEvent>(&seen[i]);
        ASSERT_TRUE(k) << i;
        const size_t n = i / 2;
        EXPECT_EQ(k->key, n < std::size(keys) ? keys[n].second : KeyCode::Tab) << i;
        EXPECT_EQ(k->pressed, i % 2 == 0) << i;
        EXPECT_EQ(k->shift, n == std::size(keys)) << i;
    }
}

TEST_F(WindowTest, AResizeSnapsToTheShape) {
    settle();
    // As the user drags the window narrower: the width moved most, the height follows.
    SDL_SetWindowSize(window.window(), 480, 700);
    ASSERT_TRUE(settleUntil([&] { return window.drawableSize() == PixelSize{480, 320}; }))
        << window.drawableSize().w << "x" << window.drawableSize().h;
    EXPECT_EQ(window.picture(), (PixelRect{0, 0, 480, 320}));
    auto shot = wholeWindow();
    ASSERT_TRUE(shot);
    EXPECT_EQ(at(*shot, 240, 160), kPicture);
}

TEST_F(WindowTest, TheWindowKeepsAReadableMinimumSize) {
    settle();
    SDL_SetWindowSize(window.window(), 100, 67);
    settle(5);
    int w = 0, h = 0;
    SDL_GetWindowSize(window.window(), &w, &h);
    EXPECT_GE(w, 480);
    EXPECT_GE(h, 320);
    EXPECT_GE(window.picture().w, 480);
}

// A touch screen: each finger is a touch with its own id, placed through the
// bars like the mouse; the mouse events SDL makes up from the fingers are
// not a third touch. Two items, each moved by the finger that took it.
TEST_F(WindowTest, TwoFingersMoveOnlyWhatEachTook) {
    ASSERT_TRUE(window.setFullscreen(true));
    ASSERT_TRUE(settleUntil([&] { return window.drawableSize() == PixelSize{1280, 800}; }));
    director().setInputFilter([this](const InputEvent& e) {
        seen.push_back(e);
        return false;
    });
    struct Item {
        Rect area;
        Vec2 at;
        int touch = -1;
    };
    Item items[2] = {{{0, 0, 480, 640}, {240, 320}}, {{480, 0, 480, 640}, {720, 320}}};
    for (Item& item : items) {
        auto l = EventListenerTouchOneByOne::create();
        l->setSwallowTouches(true);
        l->onTouchBegan = [&item](Touch* t) {
            if (item.touch >= 0 || !item.area.containsPoint(t->getLocation())) return false;
            item.touch = t->getId();
            return true;
        };
        l->onTouchMoved = [&item](Touch* t) { item.at = t->getLocation(); };
        l->onTouchEnded = [&item](Touch*) { item.touch = -1; };
        director().eventDispatcher().addEventListenerWithFixedPriority(std::move(l), 1);
    }
    const Uint32 windowId = SDL_GetWindowID(window.window());
    auto fingerEvent = [&](Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 7;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        e.tfinger.pressure = 1;
        e.tfinger.windowID = windowId;
        SDL_PushEvent(&e);
    };
    auto madeUpMouse = [&](Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.which = SDL_TOUCH_MOUSEID;
            e.motion.windowID = windowId;
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.which = SDL_TOUCH_MOUSEID;
            e.button.windowID = windowId;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
        }
        SDL_PushEvent(&e);
    };
    // Window fractions: x 0.25 is pixel 320, design (320 - 40) * 0.8 = 224.
    fingerEvent(SDL_FINGERDOWN, 1001, 0.25f, 0.5f);
    madeUpMouse(SDL_MOUSEBUTTONDOWN, 320, 400);
    fingerEvent(SDL_FINGERDOWN, 1002, 0.75f, 0.5f);
    settle(1);
    fingerEvent(SDL_FINGERMOTION, 1001, 0.25f, 0.25f);
    madeUpMouse(SDL_MOUSEMOTION, 320, 200);
    fingerEvent(SDL_FINGERMOTION, 1002, 0.75f, 0.75f);
    settle(1);
    fingerEvent(SDL_FINGERUP, 1001, 0.25f, 0.25f);
    madeUpMouse(SDL_MOUSEBUTTONUP, 320, 200);
    settle(1);
    EXPECT_NEAR(items[0].at.x, 224, 0.5f);
    EXPECT_NEAR(items[0].at.y, 480, 0.5f);
    EXPECT_NEAR(items[1].at.x, 736, 0.5f);
    EXPECT_NEAR(items[1].at.y, 160, 0.5f);
    EXPECT_EQ(items[0].touch, -1);
    EXPECT_GE(items[1].touch, 1);
    std::vector<int> ids;
    for (const auto& ev : seen)
        if (const auto* t = std::get_if<TouchEvent>(&ev)) ids.push_back(t->id);
    ASSERT_EQ(ids.size(), 5u) << "a made-up mouse event became a touch";
    EXPECT_NE(ids[0], ids[1]);
    EXPECT_NE(ids[0], 0);
    EXPECT_NE(ids[1], 0);
    // The second finger still down, the first lifted: a new finger takes the free id.
    fingerEvent(SDL_FINGERDOWN, 1003, 0.1f, 0.1f);
    settle(1);
    ASSERT_TRUE(std::holds_alternative<TouchEvent>(seen.back()));
    EXPECT_EQ(std::get<TouchEvent>(seen.back()).id, ids[0]);
    fingerEvent(SDL_FINGERUP, 1002, 0.75f, 0.75f);
    fingerEvent(SDL_FINGERUP, 1003, 0.1f, 0.1f);
    settle(1);
    director().eventDispatcher().removeAllEventListeners();
}

// As the desktop program does: the game's loop stops and the speakers hold
// their sounds while the window is minimised; both go on when it is back.
TEST_F(WindowTest, MinimisingPausesTheGameAndItsSoundOnceEachWay) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const std::string tone = std::string(MZ_SOURCE_DIR) + "/tests/fixtures/audio/tone.mp3";
    MixerAudioPlayer audio([&](const std::string&) { return tone; });
    ASSERT_TRUE(audio.hasDevice());
    std::vector<bool> reports;
    window.setBackgroundHandler([&](bool background) {
        reports.push_back(background);
        if (background) {
            director().stopAnimation();
            audio.pauseAll();
        } else {
            audio.resumeAll();
            director().startAnimation();
        }
    });
    settle(2);
    const unsigned id = audio.playEffect("tone.mp3");
    windowEvent(SDL_WINDOWEVENT_MINIMIZED);
    windowEvent(SDL_WINDOWEVENT_MINIMIZED);
    settle(2);
    const double stoppedAt = director().getTotalTime();
    // Well past the tone's length, in real time: nothing moved.
    settle(40);
    EXPECT_TRUE(audio.isPaused());
    EXPECT_TRUE(audio.isEffectPlaying(id));
    EXPECT_EQ(director().getTotalTime(), stoppedAt);

    windowEvent(SDL_WINDOWEVENT_RESTORED);
    windowEvent(SDL_WINDOWEVENT_SHOWN);
    settle(2);
    EXPECT_FALSE(audio.isPaused());
    EXPECT_GT(director().getTotalTime(), stoppedAt);
    EXPECT_TRUE(settleUntil([&] { return !audio.isEffectPlaying(id); }));
    EXPECT_EQ(reports, (std::vector<bool>{true, false}));
}

// On a software rasteriser the window draws in software and sends only the
// bands that changed: what the window surface holds follows every change,
// and the rest stays as it was.
TEST_F(WindowTest, TheWindowSurfaceFollowsSmallChanges) {
    settle();
    if (window.rendererName().find("into the window surface") == std::string::npos)
        GTEST_SKIP() << "the GPU renderer draws here: " << window.rendererName();
    Color4B spot{200, 30, 40, 255};
    director().setOverlayDrawer([&](DrawList& list, const GLView& view) {
        const Size px = view.getFrameSize();
        Vertex q[4] = {{0, px.height, kPicture, 0, 0}, {px.width, px.height, kPicture, 0, 0},
                       {px.width, 0, kPicture, 0, 0}, {0, 0, kPicture, 0, 0}};
        list.addQuad(nullptr, BlendMode::Normal, q);
        Vertex s[4] = {{100, 140, spot, 0, 0}, {140, 140, spot, 0, 0}, {140, 100, spot, 0, 0}, {100, 100, spot, 0, 0}};
        list.addQuad(nullptr, BlendMode::Normal, s);
    });
    auto shown = [&](int x, int y) {
        SDL_Surface* surface = SDL_GetWindowSurface(window.window());
        Uint8 r = 0, g = 0, b = 0;
        const auto* row = static_cast<const uint8_t*>(surface->pixels) + static_cast<size_t>(y) * surface->pitch;
        Uint32 p = 0;
        std::memcpy(&p, row + static_cast<size_t>(x) * surface->format->BytesPerPixel, sizeof p);
        SDL_GetRGB(p, surface->format, &r, &g, &b);
        return Color4B{r, g, b, 255};
    };
    settle(3);
    EXPECT_EQ(shown(120, 120), spot);
    EXPECT_EQ(shown(500, 300), kPicture);
    for (Color4B next : {Color4B{10, 220, 30, 255}, Color4B{0, 0, 250, 255}}) {
        spot = next;
        settle(2);
        EXPECT_EQ(shown(120, 120), spot);
        EXPECT_EQ(shown(100, 100), spot);
        EXPECT_EQ(shown(139, 139), spot);
        EXPECT_EQ(shown(141, 120), kPicture);
        EXPECT_EQ(shown(500, 300), kPicture);
    }
}

// Only what can have changed is drawn again and looked at for sending: a
// spot that moves sends its old and new place, a change off the picture
// sends nothing.
TEST_F(WindowTest, OnlyWhatChangedIsSent) {
    settle();
    if (window.rendererName().find("into the window surface") == std::string::npos)
        GTEST_SKIP() << "the GPU renderer draws here: " << window.rendererName();
    const Color4B spot{200, 30, 40, 255};
    float spotX = 100;
    director().setOverlayDrawer([&](DrawList& list, const GLView& view) {
        const Size px = view.getFrameSize();
        Vertex q[4] = {{0, px.height, kPicture, 0, 0}, {px.width, px.height, kPicture, 0, 0},
                       {px.width, 0, kPicture, 0, 0}, {0, 0, kPicture, 0, 0}};
        list.addQuad(nullptr, BlendMode::Normal, q);
        Vertex s[4] = {{spotX, 130, spot, 0, 0}, {spotX + 30, 130, spot, 0, 0}, {spotX + 30, 100, spot, 0, 0},
                       {spotX, 100, spot, 0, 0}};
        list.addQuad(nullptr, BlendMode::Normal, s);
    });
    settle(3);
    auto within = [](const SDL_Rect& r, int x0, int y0, int x1, int y1) {
        return r.x >= x0 && r.y >= y0 && r.x + r.w <= x1 && r.y + r.h <= y1;
    };
    spotX = 160;
    settle(1);
    const std::vector<SDL_Rect> moved = window.sentLastFrame();
    ASSERT_FALSE(moved.empty());
    for (const SDL_Rect& r : moved) EXPECT_TRUE(within(r, 96, 96, 194, 134)) << r.x << "," << r.y << " " << r.w << "x" << r.h;
    spotX = -500;  // off the picture: its last place is sent
    settle(1);
    ASSERT_FALSE(window.sentLastFrame().empty());
    for (const SDL_Rect& r : window.sentLastFrame()) EXPECT_TRUE(within(r, 156, 96, 194, 134));
    spotX = -400;
    settle(1);
    EXPECT_TRUE(window.sentLastFrame().empty());
}

} // namespace
} // namespace mz
