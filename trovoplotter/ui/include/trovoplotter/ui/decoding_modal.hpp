// The decoding modal: "Decoding...", the file's name, how far the decode is, and Cancel, above
// everything else.
#pragma once

#include <imgui.h>

#include <optional>
#include <string>

namespace trovoplotter {

// The popup's name, for tests that look for it.
inline constexpr const char* decoding_modal_id = "##decoding";

struct DecodingProgress {
    std::string file_name;
    float fraction = 0.0f;  // of the file parsed so far
    std::string amount;     // e.g. "135.0 MB of 300.0 MB, 3.2 s"
};

// Shows the modal while `progress` is present and closes it in the first frame it is absent.
// Escape and clicks beside it do nothing; the Cancel button is the one way out. Returns true in
// the frame Cancel was clicked. The heading uses `heading_font` when given.
bool show_decoding_modal(const std::optional<DecodingProgress>& progress, ImFont* heading_font);

}  // namespace trovoplotter
