// GLFW window, OpenGL 3.3 core context and the ImGui backends; GLFW's input goes through our own
// queue to ImGui, and the redraw policy paces the frames.
#include <trovoplotter/ui/app_window.hpp>

#include <trovoplotter/core/app/file_requests.hpp>
#include <trovoplotter/core/app/report.hpp>
#include <trovoplotter/ui/background_work.hpp>
#include <trovoplotter/ui/fonts.hpp>
#include <trovoplotter/ui/frame_loop.hpp>
#include <trovoplotter/ui/input_queue.hpp>
#include <trovoplotter/ui/png_snapshot.hpp>
#include <trovoplotter/ui/redraw_policy.hpp>
#include <trovoplotter/ui/session_keys.hpp>
#include <trovoplotter/ui/settings_store.hpp>
#include <trovoplotter/ui/termination_signals.hpp>
#include <widgets/side_panel.hpp>

#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>
#include <imgui_internal.h>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <GL/gl.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

namespace trovoplotter {
namespace {

constexpr int default_width = 1280;
constexpr int default_height = 800;

// Whether the window exists, guarded so that a job thread never posts to a terminated GLFW.
std::mutex wake_mutex;
bool window_alive = false;

std::string last_glfw_error;
void remember_glfw_error(int, const char* description) { last_glfw_error = description ? description : ""; }

// Files dropped on the window, waiting for a frame without a pending job.
std::vector<std::filesystem::path> dropped_paths;
void on_drop(GLFWwindow*, int count, const char** paths) {
    for (int i = 0; i < count; ++i) dropped_paths.emplace_back(paths[i]);
    AppWindow::wake();
}

WindowSettings* tracked_geometry = nullptr;
void on_window_pos(GLFWwindow*, int x, int y) {
    if (!tracked_geometry) return;
    tracked_geometry->x = x;
    tracked_geometry->y = y;
    ImGui::MarkIniSettingsDirty();
}
void on_window_size(GLFWwindow*, int width, int height) {
    if (!tracked_geometry || width <= 0 || height <= 0) return;  // minimised
    tracked_geometry->width = width;
    tracked_geometry->height = height;
    ImGui::MarkIniSettingsDirty();
}

// GLFW's input, queued for ImGui in arrival order (the backend's own callbacks would write the
// state straight into ImGuiIO, where a press and release between two frames cancel out).
InputQueue* window_input = nullptr;

// The modifiers held once `key` has gone down or up. GLFW reports those held before the event, so
// a modifier key's own change comes from GLFW's record of the key events delivered so far.
ImGuiKeyModFlags mods_after(GLFWwindow* window, int key, int glfw_mods) {
    struct Modifier {
        ImGuiKeyModFlags flag;
        int glfw_flag, left, right;
    };
    static constexpr Modifier modifiers[] = {
        {ImGuiKeyModFlags_Ctrl, GLFW_MOD_CONTROL, GLFW_KEY_LEFT_CONTROL, GLFW_KEY_RIGHT_CONTROL},
        {ImGuiKeyModFlags_Shift, GLFW_MOD_SHIFT, GLFW_KEY_LEFT_SHIFT, GLFW_KEY_RIGHT_SHIFT},
        {ImGuiKeyModFlags_Alt, GLFW_MOD_ALT, GLFW_KEY_LEFT_ALT, GLFW_KEY_RIGHT_ALT},
        {ImGuiKeyModFlags_Super, GLFW_MOD_SUPER, GLFW_KEY_LEFT_SUPER, GLFW_KEY_RIGHT_SUPER},
    };
    ImGuiKeyModFlags mods = ImGuiKeyModFlags_None;
    for (const Modifier& m : modifiers) {
        const bool held = key == m.left || key == m.right
                              ? glfwGetKey(window, m.left) == GLFW_PRESS ||
                                    glfwGetKey(window, m.right) == GLFW_PRESS
                              : (glfw_mods & m.glfw_flag) != 0;
        if (held) mods |= m.flag;
    }
    return mods;
}

void on_key(GLFWwindow* window, int key, int, int action, int mods) {
    if (!window_input || action == GLFW_REPEAT) return;  // ImGui repeats held keys itself
    window_input->push(KeyEvent{key, action == GLFW_PRESS, mods_after(window, key, mods)});
}
void on_mouse_button(GLFWwindow*, int button, int action, int) {
    if (window_input) window_input->push(MouseButtonEvent{button, action == GLFW_PRESS});
}
void on_cursor_pos(GLFWwindow*, double x, double y) {
    if (window_input) {
        window_input->push(PointerMoveEvent{ImVec2(static_cast<float>(x), static_cast<float>(y))});
    }
}
void on_cursor_enter(GLFWwindow* window, int entered) {
    if (!window_input) return;
    if (!entered) {
        window_input->push(PointerLeftEvent{});
        return;
    }
    double x = 0.0, y = 0.0;
    glfwGetCursorPos(window, &x, &y);
    window_input->push(PointerMoveEvent{ImVec2(static_cast<float>(x), static_cast<float>(y))});
}
void on_scroll(GLFWwindow*, double x, double y) {
    if (window_input) window_input->push(WheelEvent{static_cast<float>(x), static_cast<float>(y)});
}
void on_char(GLFWwindow*, unsigned int character) {
    if (window_input) window_input->push(TextEvent{character});
}
void on_focus(GLFWwindow*, int focused) {
    if (window_input) window_input->push(FocusEvent{focused != 0});
}

// Reads the region back from the frame just rendered, before the buffers swap, and writes it.
void save_capture(PlotterApp& app, const PngCapture& capture, int framebuffer_width, int framebuffer_height) {
    const PixelRect rect = framebuffer_rect(capture.min, capture.max, ImGui::GetIO().DisplayFramebufferScale,
                                            framebuffer_width, framebuffer_height);
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(rect.width) * static_cast<std::size_t>(rect.height) * 4);
    if (!rgba.empty()) {
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadBuffer(GL_BACK);
        glReadPixels(rect.x, rect.y, rect.width, rect.height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    }
    const support::Status written = write_png_bottom_up(capture.path, rect.width, rect.height, rgba);
    if (written.ok()) clear_messages(app.messages, MessageTopic::Export);
    else report_failure(app.messages, MessageTopic::Export, written.error());
}

}  // namespace

struct AppWindow::State {
    GLFWwindow* window = nullptr;
    WindowSettings settings;
    std::string ini_path;  // ImGui keeps a pointer to it
    ImFont* heading_font = nullptr;
    bool imgui_backends = false;
    ViewState view;
    InputQueue input;
};

std::unique_ptr<AppWindow> AppWindow::open() {
    glfwSetErrorCallback(remember_glfw_error);
    if (!glfwInit()) {
        report("trovoplotter: cannot open a window: " + last_glfw_error);
        return nullptr;
    }
    std::unique_ptr<AppWindow> app_window(new AppWindow);
    app_window->state_ = std::make_unique<State>();
    State& s = *app_window->state_;

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    widgets::register_panel_settings();
    register_window_settings(s.settings);
    if (auto file = settings_file()) {
        std::error_code ignored;  // an unwritable place only means nothing is remembered
        std::filesystem::create_directories(file->parent_path(), ignored);
        s.ini_path = file->string();
        io.IniFilename = s.ini_path.c_str();
        ImGui::LoadIniSettingsFromDisk(io.IniFilename);
    }

    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    s.window = glfwCreateWindow(s.settings.width.value_or(default_width), s.settings.height.value_or(default_height),
                                "trovoplotter", nullptr, nullptr);
    if (!s.window) {
        report("trovoplotter: cannot open a window: " + last_glfw_error);
        return nullptr;  // the destructor releases ImGui and GLFW
    }
    if (s.settings.x && s.settings.y) glfwSetWindowPos(s.window, *s.settings.x, *s.settings.y);
    glfwShowWindow(s.window);
    glfwMakeContextCurrent(s.window);
    glfwSwapInterval(1);

    float scale_x = 1.0f, scale_y = 1.0f;
    glfwGetWindowContentScale(s.window, &scale_x, &scale_y);
    s.heading_font = load_fonts(scale_x);
    if (scale_x > 0.0f && scale_x != 1.0f) ImGui::GetStyle().ScaleAllSizes(scale_x);

    // Our own callbacks queue the input; the backend keeps the display size, the time step, the
    // pointer's shape and the clipboard.
    ImGui_ImplGlfw_InitForOpenGL(s.window, false);
    if (!ImGui_ImplOpenGL3_Init("#version 330 core")) {
        report("trovoplotter: cannot set up OpenGL 3.3 rendering");
        ImGui_ImplGlfw_Shutdown();
        return nullptr;
    }
    s.imgui_backends = true;

    tracked_geometry = &s.settings;
    int x = 0, y = 0, width = 0, height = 0;
    glfwGetWindowPos(s.window, &x, &y);
    glfwGetWindowSize(s.window, &width, &height);
    on_window_pos(s.window, x, y);
    on_window_size(s.window, width, height);
    glfwSetWindowPosCallback(s.window, on_window_pos);
    glfwSetWindowSizeCallback(s.window, on_window_size);
    glfwSetDropCallback(s.window, on_drop);
    window_input = &s.input;
    glfwSetKeyCallback(s.window, on_key);
    glfwSetMouseButtonCallback(s.window, on_mouse_button);
    glfwSetCursorPosCallback(s.window, on_cursor_pos);
    glfwSetCursorEnterCallback(s.window, on_cursor_enter);
    glfwSetScrollCallback(s.window, on_scroll);
    glfwSetCharCallback(s.window, on_char);
    glfwSetWindowFocusCallback(s.window, on_focus);
    {
        std::lock_guard lock(wake_mutex);
        window_alive = true;
    }
    return app_window;
}

AppWindow::~AppWindow() {
    {
        std::lock_guard lock(wake_mutex);
        window_alive = false;
    }
    tracked_geometry = nullptr;
    window_input = nullptr;
    if (state_->imgui_backends) {
        ImGui_ImplOpenGL3_Shutdown();
        ImGui_ImplGlfw_Shutdown();
    }
    ImGui::DestroyContext();  // writes imgui.ini, window geometry included
    if (state_->window) glfwDestroyWindow(state_->window);
    glfwTerminate();
}

bool AppWindow::remembered_default_attributes() const { return state_->settings.default_attributes; }

const RecentFiles& AppWindow::remembered_recent_files() const { return state_->settings.recent; }

std::optional<std::uint64_t> AppWindow::remembered_cache_limit() const {
    return state_->settings.cache_limit;
}
ViewState& AppWindow::view() { return state_->view; }

void AppWindow::wake() {
    std::lock_guard lock(wake_mutex);
    if (window_alive) glfwPostEmptyEvent();
}

void AppWindow::run(PlotterApp& app, FileDialog& dialog) {
    RedrawPolicy policy;
    while (true) {
        // Files dropped during a job wait for its end, polled for like the job itself.
        switch (policy.next_wait(background_work(app, state_->view) || !dropped_paths.empty())) {
            case FrameWait::None: glfwPollEvents(); break;
            case FrameWait::Briefly: glfwWaitEventsTimeout(1.0 / 60.0); break;
            case FrameWait::UntilEvent: glfwWaitEvents(); break;
        }
        if (glfwWindowShouldClose(state_->window) || termination_requested()) break;
        // Work that ends during the frame leaves a state that needs its settle frames.
        const bool worked = background_work(app, state_->view);
        const bool input_waiting = draw_frame(app, dialog);
        policy.frame_drawn(worked, input_waiting);
    }
}

bool AppWindow::draw_frame(PlotterApp& app, FileDialog& dialog) {
    ImGui_ImplOpenGL3_NewFrame();
    // The backend polls GLFW's pointer and buttons as they are now; the frame must see them as
    // the queue has handed them so far.
    ImGuiIO& io = ImGui::GetIO();
    const ImVec2 pointer = io.MousePos;
    bool buttons[IM_ARRAYSIZE(io.MouseDown)];
    std::copy(std::begin(io.MouseDown), std::end(io.MouseDown), buttons);
    ImGui_ImplGlfw_NewFrame();
    io.MousePos = pointer;
    std::copy(std::begin(buttons), std::end(buttons), io.MouseDown);
    const bool input_waiting = state_->input.apply_next_frame(io);
    if (state_->input.quit_requested()) glfwSetWindowShouldClose(state_->window, GLFW_TRUE);
    ImGui::NewFrame();

    // Dropped files wait while the decoding modal blocks the window.
    std::vector<FileRequest> dropped;
    if (!app.pending_job && !dropped_paths.empty()) {
        queue_dropped_sessions(dropped_paths, state_->view.session_requests);
        dropped = requests_for_dropped_files(dropped_paths);
        dropped_paths.clear();
    }
    const trovo::MissingAttributes choice = app.missing_attributes;
    run_frame(app, state_->view, FrameInputs{dialog, repaint_handle(), std::move(dropped), state_->heading_font});
    // Only the user changes it during a frame: remember the choice for the next run.
    if (app.missing_attributes != choice) {
        state_->settings.default_attributes = app.missing_attributes == trovo::MissingAttributes::UseBuiltIns;
        ImGui::MarkIniSettingsDirty();
    }
    // Also the limit chosen at first start, which is kept from then on.
    if (app.store_use.limit_bytes != state_->settings.cache_limit) {
        state_->settings.cache_limit = app.store_use.limit_bytes;
        ImGui::MarkIniSettingsDirty();
    }
    if (app.recent_files != state_->settings.recent) {
        state_->settings.recent = app.recent_files;
        ImGui::MarkIniSettingsDirty();
    }
    if (state_->view.quit_requested) glfwSetWindowShouldClose(state_->window, GLFW_TRUE);

    ImGui::Render();
    int width = 0, height = 0;
    glfwGetFramebufferSize(state_->window, &width, &height);
    glViewport(0, 0, width, height);
    glClearColor(0.08f, 0.08f, 0.09f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    if (state_->view.png_capture) {
        save_capture(app, *state_->view.png_capture, width, height);
        state_->view.png_capture.reset();
    }
    glfwSwapBuffers(state_->window);
    return input_waiting;
}

}  // namespace trovoplotter
