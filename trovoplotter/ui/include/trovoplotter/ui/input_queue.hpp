// The window's input, queued as it arrives and handed to ImGui a frame at a time, so that a press
// and release between two slow frames is still seen as a press on one frame and a release on the
// next. Knows nothing of GLFW: keys are the codes the window system gives (GLFW's, whose letters
// are their upper-case ASCII codes).
#pragma once

#include <imgui.h>

#include <cstddef>
#include <deque>
#include <variant>

namespace trovoplotter {

// A key went down or up; `mods` are the modifiers held once it has (a Ctrl key's own press
// included). Repeats are not queued: ImGui repeats held keys itself.
struct KeyEvent {
    int key = 0;
    bool down = false;
    ImGuiKeyModFlags mods = ImGuiKeyModFlags_None;
};

struct MouseButtonEvent {
    int button = 0;  // 0 left, 1 right, 2 middle
    bool down = false;
};

// The pointer moved to `position` (window coordinates).
struct PointerMoveEvent {
    ImVec2 position;
};

// The pointer left the window: no item is under it any more.
struct PointerLeftEvent {};

struct WheelEvent {
    float x = 0.0f;  // horizontal
    float y = 0.0f;  // vertical, positive away from the user
};

// A character typed, as a Unicode code point.
struct TextEvent {
    unsigned int character = 0;
};

struct FocusEvent {
    bool focused = false;
};

using InputEvent = std::variant<KeyEvent, MouseButtonEvent, PointerMoveEvent, PointerLeftEvent,
                                WheelEvent, TextEvent, FocusEvent>;

class InputQueue {
public:
    void push(const InputEvent& event) { events_.push_back(event); }

    // Call before ImGui::NewFrame(). Hands ImGui the queued events in arrival order, up to the
    // first one that would hide an earlier one from this frame (a key or button changing twice, a
    // move after a press, ...; the rules are in the source). ImGuiIO holds the state: keys,
    // buttons, pointer and modifiers stay as the last handed event left them. Returns whether
    // events are still waiting, for which the window draws another frame at once.
    bool apply_next_frame(ImGuiIO& io);

    bool empty() const { return events_.empty(); }
    std::size_t size() const { return events_.size(); }

    // Whether Ctrl+Q has been pressed: the window closes. Noticed here, where every press passes
    // in order, so that neither a widget nor a modal can keep it from the window.
    bool quit_requested() const { return quit_requested_; }

private:
    std::deque<InputEvent> events_;
    bool quit_requested_ = false;
};

}  // namespace trovoplotter
