#pragma once
// Input as data: back ends turn mouse, finger and key events into these and
// queue them; the director hands them to the dispatcher at the frame start.
#include <cstdint>
#include <variant>

#include "engine/core/math.h"

namespace mz {

enum class KeyCode : uint8_t {
    Back,  // the phone's back key; Escape and Backspace on the desktop
    Other,
    // The keys that play without a pointer (the game itself hears only Back).
    Tab,
    Enter,
    Space,
    Left,
    Right,
    Up,
    Down,
};

enum class TouchPhase : uint8_t { Began, Moved, Ended, Cancelled };

// A touch as the game sees it. Locations are design units.
class Touch {
public:
    Touch(int id, Vec2 location) : id_(id), location_(location), start_(location), previous_(location) {}
    int getId() const { return id_; }
    // Design coordinates, origin bottom left.
    Vec2 getLocation() const { return location_; }
    Vec2 getPreviousLocation() const { return previous_; }
    Vec2 getStartLocation() const { return start_; }
    // Design units with the origin at the top left (y down); convert with
    // Director::convertToGL.
    Vec2 getLocationInView() const;
    void moveTo(Vec2 location) {
        previous_ = location_;
        location_ = location;
    }

private:
    int id_;
    Vec2 location_, start_, previous_;
};

struct TouchEvent {
    TouchPhase phase;
    int id;
    Vec2 location;  // design units, origin bottom left
};

struct KeyEvent {
    KeyCode key;
    bool pressed;
    // The key's character, lower case, for the printable ASCII keys ('c');
    // 0 for any other key. The game only tells Back from Other.
    int character = 0;
    bool shift = false;
};

using InputEvent = std::variant<TouchEvent, KeyEvent>;

} // namespace mz
