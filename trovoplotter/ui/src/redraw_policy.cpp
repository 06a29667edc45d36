// The window's pace between frames.
#include <trovoplotter/ui/redraw_policy.hpp>

namespace trovoplotter {

FrameWait RedrawPolicy::next_wait(bool working) {
    if (input_waiting_) return FrameWait::None;
    if (working) return FrameWait::Briefly;  // the spinner turns; a job's result is polled
    if (settle_left_ > 0) {
        --settle_left_;
        return FrameWait::None;
    }
    // Whatever wakes the window changes something: the frame it brings and the settle frames.
    settle_left_ = settle_frames;
    return FrameWait::UntilEvent;
}

void RedrawPolicy::frame_drawn(bool worked, bool input_waiting) {
    input_waiting_ = input_waiting;
    if (worked || input_waiting) settle_left_ = settle_frames;
}

}  // namespace trovoplotter
