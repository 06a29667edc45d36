// The native file-open dialog: GTK 3's file chooser, run modally inside the frame.
#pragma once

#include <trovoplotter/ui/file_dialog.hpp>

namespace trovoplotter {

class GtkFileDialog : public FileDialog {
public:
    std::optional<std::filesystem::path> open(std::span<const FileFilter> filters) override;

    // Cancels the dialog that is open now, if any; callable from any thread (used when the
    // program is asked to end while the frame waits for a dialog).
    static void cancel_from_any_thread();

private:
    bool started_ = false;
    bool failed_ = false;
};

}  // namespace trovoplotter
