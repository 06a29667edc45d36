// Handing queued input to ImGui 1.86, which sees only the state of each key and button at the
// start of a frame: one frame takes events in order until one would hide an earlier one.
#include <trovoplotter/ui/input_queue.hpp>

#include <algorithm>
#include <cfloat>
#include <vector>

namespace trovoplotter {
namespace {

constexpr int key_q = 'Q';  // GLFW's code for Q is its ASCII code

ImGuiKeyModFlags held_mods(const ImGuiIO& io) {
    return (io.KeyCtrl ? ImGuiKeyModFlags_Ctrl : 0) | (io.KeyShift ? ImGuiKeyModFlags_Shift : 0) |
           (io.KeyAlt ? ImGuiKeyModFlags_Alt : 0) | (io.KeySuper ? ImGuiKeyModFlags_Super : 0);
}

// One frame's share of the queue: what the events taken so far changed, and the rules that stop
// the frame at an event that must wait for the next one. A call returns false for such an
// event, which then stays queued with everything after it.
class FrameBatch {
public:
    FrameBatch(ImGuiIO& io, bool& quit_requested) : io_(io), quit_requested_(quit_requested) {}

    bool ended() const { return ended_; }

    bool operator()(const KeyEvent& e) {
        if (e.key < 0 || e.key >= static_cast<int>(IM_ARRAYSIZE(io_.KeysDown))) return true;
        const bool key_changes = io_.KeysDown[e.key] != e.down;
        if (!key_changes && held_mods(io_) == e.mods) return true;  // nothing to tell ImGui
        // A key changes once per frame: a press and release in one frame would be neither.
        if (std::find(keys_.begin(), keys_.end(), e.key) != keys_.end()) return false;
        // The modifiers of a click or a wheel turn are those held before it, so a key after one
        // waits, or Ctrl pressed just after a click would make it a Ctrl+click.
        if (buttons_ != 0 || wheeled_) return false;
        // The pointer rests where it was for a whole frame before a key acts there: the plot
        // panel places a cursor at the time the previous frame found under the pointer.
        if (moved_) return false;

        io_.KeysDown[e.key] = e.down;
        io_.KeyCtrl = (e.mods & ImGuiKeyModFlags_Ctrl) != 0;
        io_.KeyShift = (e.mods & ImGuiKeyModFlags_Shift) != 0;
        io_.KeyAlt = (e.mods & ImGuiKeyModFlags_Alt) != 0;
        io_.KeySuper = (e.mods & ImGuiKeyModFlags_Super) != 0;
        keys_.push_back(e.key);
        if (key_changes && e.down) {
            key_pressed_ = true;
            if (e.key == key_q && (e.mods & ImGuiKeyModFlags_Ctrl)) quit_requested_ = true;
        }
        return true;
    }

    bool operator()(const MouseButtonEvent& e) {
        if (e.button < 0 || e.button >= static_cast<int>(IM_ARRAYSIZE(io_.MouseDown))) return true;
        if (io_.MouseDown[e.button] == e.down) return true;
        const unsigned bit = 1u << e.button;
        // A button changes once per frame, or a quick click is lost.
        if (buttons_ & bit) return false;
        // A click after a wheel turn waits: the turn came first and belongs to the frame before.
        if (wheeled_) return false;
        io_.MouseDown[e.button] = e.down;
        buttons_ |= bit;
        return true;
    }

    bool operator()(const PointerMoveEvent& e) { return move_to(e.position); }
    bool operator()(const PointerLeftEvent&) { return move_to(ImVec2(-FLT_MAX, -FLT_MAX)); }

    bool operator()(const WheelEvent& e) {
        // A turn after a click waits, so that a press and a turn are never one gesture.
        if (buttons_ != 0) return false;
        io_.MouseWheel += e.y;
        io_.MouseWheelH += e.x;
        wheeled_ = true;
        return true;
    }

    bool operator()(const TextEvent& e) {
        // ImGui 1.86's text field takes a frame's characters before its keys: a character typed
        // after Backspace in the same frame would be the one erased.
        if (key_pressed_) return false;
        // A click may give another field the keyboard; what is typed after it goes there.
        if (buttons_ != 0) return false;
        io_.AddInputCharacter(e.character);
        return true;
    }

    bool operator()(const FocusEvent& e) {
        // ImGui lets go of every key when the window loses focus, which would swallow a key
        // changed in this frame, or after the focus event in it: the event waits for a frame of
        // its own and ends it.
        if (!keys_.empty()) return false;
        io_.AddFocusEvent(e.focused);
        ended_ = true;
        return true;
    }

private:
    bool move_to(ImVec2 position) {
        // A click, a key or a wheel turn acts where the pointer was when it came: a move after
        // one waits for the next frame.
        if (buttons_ != 0 || !keys_.empty() || wheeled_) return false;
        io_.MousePos = position;
        moved_ = true;
        return true;
    }

    ImGuiIO& io_;
    bool& quit_requested_;
    std::vector<int> keys_;  // changed in this frame
    unsigned buttons_ = 0;   // a bit per button changed in this frame
    bool key_pressed_ = false;
    bool moved_ = false;
    bool wheeled_ = false;
    bool ended_ = false;
};

}  // namespace

bool InputQueue::apply_next_frame(ImGuiIO& io) {
    FrameBatch batch(io, quit_requested_);
    while (!events_.empty() && !batch.ended()) {
        if (!std::visit(batch, events_.front())) break;
        events_.pop_front();
    }
    return !events_.empty();
}

}  // namespace trovoplotter
