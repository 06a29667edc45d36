// When the window draws its next frame: at once while queued input waits or a change settles,
// at the spinner's pace while background work runs, and otherwise only on input or a repaint
// request, so an idle window costs no processor time.
#pragma once

namespace trovoplotter {

// How the window waits for events before its next frame.
enum class FrameWait {
    None,        // poll and draw at once
    Briefly,     // up to a sixtieth of a second
    UntilEvent,  // until input or a repaint request
};

// Frames drawn after each change without waiting: ImGui needs a couple to settle hover and a
// new layout (a scrollbar appears in the frame after the content that needs it).
inline constexpr int settle_frames = 2;

class RedrawPolicy {
public:
    // `working`: whether background work runs now (or dropped files wait for it to end).
    FrameWait next_wait(bool working);

    // After each frame: whether background work ran during it and whether queued input is still
    // waiting. The end of work is a change like any input, and needs its settle frames too.
    void frame_drawn(bool worked, bool input_waiting);

private:
    int settle_left_ = settle_frames;  // the first frames lay the window out
    bool input_waiting_ = false;
};

}  // namespace trovoplotter
