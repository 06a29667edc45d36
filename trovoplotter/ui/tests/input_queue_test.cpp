// The input queue on a bare ImGui context: events that arrive together between two frames are
// handed over so that each frame sees every press, release, position, turn and character of its
// share, in order, as ImGui's own functions report them.
#include <trovoplotter/ui/input_queue.hpp>

#include "../widgets/tests/headless_context.hpp"

#include <gtest/gtest.h>
#include <imgui.h>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>  // the key codes the window queues

#include <cmath>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace trovoplotter {
namespace {

constexpr ImGuiKeyModFlags ctrl = ImGuiKeyModFlags_Ctrl;
constexpr ImGuiKeyModFlags none = ImGuiKeyModFlags_None;

KeyEvent down(int key, ImGuiKeyModFlags mods = none) { return {key, true, mods}; }
KeyEvent up(int key, ImGuiKeyModFlags mods = none) { return {key, false, mods}; }
KeyEvent ctrl_down() { return {GLFW_KEY_LEFT_CONTROL, true, ctrl}; }
KeyEvent ctrl_up() { return {GLFW_KEY_LEFT_CONTROL, false, none}; }
MouseButtonEvent press(int button = 0) { return {button, true}; }
MouseButtonEvent release(int button = 0) { return {button, false}; }
PointerMoveEvent move(float x, float y) { return {ImVec2(x, y)}; }
WheelEvent wheel(float y) { return {0.0f, y}; }
TextEvent text(char c) { return {static_cast<unsigned char>(c)}; }

// Appended piece by piece: GCC 12 warns wrongly about `"literal" + std::string` at -O3.
std::string joined(std::initializer_list<std::string_view> pieces) {
    std::string text;
    for (const std::string_view piece : pieces) text.append(piece);
    return text;
}

std::string point(ImVec2 p) {
    return joined({std::to_string(std::lround(p.x)), ",", std::to_string(std::lround(p.y))});
}

// What the current frame sees, in ImGui's own terms: the pointer, Ctrl, letter keys pressed (+)
// and released (-), clicks with their position, releases, the wheel and the typed text.
std::string seen_in_frame() {
    const ImGuiIO& io = ImGui::GetIO();
    std::vector<std::string> items;
    items.push_back(ImGui::IsMousePosValid() ? joined({"@", point(io.MousePos)}) : "@out");
    if (io.KeyCtrl) items.emplace_back("ctrl");
    for (const char key : std::string("ABEQ")) {
        if (ImGui::IsKeyPressed(key, false)) items.push_back({key, '+'});
        if (ImGui::IsKeyReleased(key)) items.push_back({key, '-'});
    }
    for (int button = 0; button < 2; ++button) {
        const std::string name = std::to_string(button);
        if (ImGui::IsMouseClicked(button)) {
            items.push_back(joined({"click", name, "@", point(io.MouseClickedPos[button])}));
        }
        if (ImGui::IsMouseReleased(button)) items.push_back(joined({"release", name}));
    }
    if (io.MouseWheel != 0.0f)
        items.push_back(joined({"wheel", std::to_string(std::lround(io.MouseWheel))}));
    if (!io.InputQueueCharacters.empty()) {
        std::string typed;
        for (const ImWchar c : io.InputQueueCharacters) typed += static_cast<char>(c);
        items.push_back(joined({"text:", typed}));
    }
    std::string seen;
    for (const std::string& item : items) {
        if (!seen.empty()) seen += ' ';
        seen += item;
    }
    return seen;
}

class InputQueueFrames : public ::testing::Test {
protected:
    void SetUp() override {
        context_ = widgets::headless::create_headless_context(ImVec2(800, 600));
        ImGui::GetIO().KeyMap[ImGuiKey_Backspace] = GLFW_KEY_BACKSPACE;  // as the backend maps it
        frame();  // a first frame with nothing pressed
    }
    void TearDown() override { ImGui::DestroyContext(context_); }

    // One frame of the window: the queue's share, then `content`, observed by `seen_in_frame`.
    std::string frame(const std::function<void()>& content = {}) {
        waiting_ = queue.apply_next_frame(ImGui::GetIO());
        ImGui::NewFrame();
        const std::string seen = seen_in_frame();
        ImGui::Begin("window");
        if (content) content();
        ImGui::End();
        ImGui::Render();
        return seen;
    }

    // Queues `events` together and runs frames until the queue has handed them all over.
    std::vector<std::string> frames_for(std::initializer_list<InputEvent> events,
                                        const std::function<void()>& content = {}) {
        for (const InputEvent& event : events) queue.push(event);
        std::vector<std::string> frames;
        do {
            frames.push_back(frame(content));
        } while (waiting_ && frames.size() < 100);
        return frames;
    }

    InputQueue queue;

private:
    ImGuiContext* context_ = nullptr;
    bool waiting_ = false;
};

using Frames = std::vector<std::string>;

TEST_F(InputQueueFrames, EachFrameSeesEveryChangeOfItsShareWhereAndWithWhatItHappened) {
    struct Case {
        const char* what;
        std::initializer_list<InputEvent> events;
        Frames frames;
    };
    const Case cases[] = {
        {"a key tapped between two frames is pressed on one and released on the next",
         {move(5, 5), down('A'), up('A')},
         {"@5,5", "@5,5 A+", "@5,5 A-"}},
        {"Ctrl+E typed between two frames",
         {ctrl_down(), down('E', ctrl), up('E', ctrl), ctrl_up()},
         {"@5,5 ctrl E+", "@5,5 E-"}},
        {"a click at a point",
         {move(100, 50), press(), release()},
         {"@100,50 click0@100,50", "@100,50 release0"}},
        {"a drag keeps where it was pressed",
         {move(10, 10), press(), move(50, 50), move(60, 60), release()},
         {"@10,10 click0@10,10", "@60,60 release0"}},
        {"a right click, then a left one",
         {press(1), release(1), press(0), release(0)},
         {"@60,60 click1@60,60", "@60,60 click0@60,60 release1", "@60,60 release0"}},
        {"turns add up where the pointer was when they came",
         {move(30, 30), wheel(1), wheel(1), move(40, 40)},
         {"@30,30 wheel2", "@40,40"}},
        {"a turn during a click is neither lost nor joined to the click",
         {press(), wheel(-1), release()},
         {"@40,40 click0@40,40", "@40,40 wheel-1", "@40,40 release0"}},
        {"Ctrl pressed just after a click makes no Ctrl+click",
         {press(), release(), ctrl_down(), ctrl_up()},
         {"@40,40 click0@40,40", "@40,40 release0", "@40,40 ctrl", "@40,40"}},
        {"typed text keeps its order", {text('h'), text('i'), text('!')}, {"@40,40 text:hi!"}},
        {"the pointer leaving the window", {PointerLeftEvent{}}, {"@out"}},
    };
    // The cases run in turn on one context, each starting where the one before left the pointer.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(frames_for(c.events), c.frames);
        EXPECT_TRUE(queue.empty());
    }
}

TEST_F(InputQueueFrames, TextTypedWithBackspaceInOneBatchEndsUpAsTyped) {
    char buffer[32] = "";
    bool focus = true;
    const auto field = [&] {
        if (std::exchange(focus, false)) ImGui::SetKeyboardFocusHere();
        ImGui::InputText("##field", buffer, sizeof buffer);
    };
    frames_for({}, field);
    frames_for({}, field);  // the field has the keyboard
    // "ab", Backspace, "c" as GLFW reports fast typing: each key's press and its character, and
    // its release only once the next key is down.
    frames_for({down('A'), text('a'), down('B'), text('b'), up('A'), down(GLFW_KEY_BACKSPACE),
                up('B'), down('C'), text('c'), up(GLFW_KEY_BACKSPACE), up('C')},
               field);
    EXPECT_STREQ(buffer, "ac");
}

TEST_F(InputQueueFrames, AKeyPressedJustBeforeTheWindowLosesTheFocusIsStillSeen) {
    const Frames frames = frames_for({down('A'), FocusEvent{false}, up('A')});
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.front(), "@out A+");
    frame();
    EXPECT_FALSE(ImGui::IsKeyDown('A'));
}

TEST_F(InputQueueFrames, CtrlReleasedThatWasPressedBeforeTheWindowHadTheFocusLetsGo) {
    // The press of Ctrl went to another window; only the modifiers of the Q press tell of it.
    frames_for({down('Q', ctrl), up('Q', ctrl), ctrl_up()});
    frame();
    EXPECT_FALSE(ImGui::GetIO().KeyCtrl);
}

TEST_F(InputQueueFrames, OnlyCtrlQAsksToQuit) {
    struct Case {
        const char* what;
        std::initializer_list<InputEvent> events;
        bool quits;
    };
    const Case cases[] = {
        {"Q alone", {down('Q'), up('Q')}, false},
        {"Ctrl+W", {ctrl_down(), down('W', ctrl), up('W', ctrl), ctrl_up()}, false},
        {"Ctrl pressed while Q is held", {down('Q'), ctrl_down(), up('Q', ctrl), ctrl_up()}, false},
        {"Ctrl+Q", {ctrl_down(), down('Q', ctrl), up('Q', ctrl), ctrl_up()}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        queue = InputQueue{};
        frames_for(c.events);
        EXPECT_EQ(queue.quit_requested(), c.quits);
    }
}

}  // namespace
}  // namespace trovoplotter
