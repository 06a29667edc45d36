// Live capture from a SocketCAN interface: a detached reader thread turns every received classic
// data frame into a CanFrame and sends it over an unbounded channel to the user interface thread,
// which it wakes when frames arrive.
#pragma once

#include <libtrovo/can_frame.hpp>
#include <support/channel.hpp>
#include <support/result.hpp>
#include <trovoplotter/core/app/plotter_app.hpp>

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace trovoplotter {

// The classic SocketCAN frame as the kernel delivers it: identifier word (host byte order), data
// length, three unused bytes, eight data bytes.
inline constexpr std::size_t raw_frame_size = 16;
using RawFrame = std::array<std::byte, raw_frame_size>;

inline constexpr std::uint32_t raw_extended_flag = 0x80000000u;
inline constexpr std::uint32_t raw_remote_flag = 0x40000000u;
inline constexpr std::uint32_t raw_error_flag = 0x20000000u;

// The frame a raw frame carries, stamped with `time`; none for remote-request and error frames.
// An extended identifier keeps bit 31 in the key, so it finds its DBC message as it does in a log.
std::optional<trovo::CanFrame> frame_from_raw(const RawFrame& raw, double time);

// The reader calls its repaint handle for the frames it sends at most this often: a frame after a
// quiet spell wakes the window at once, a busy bus (thousands of frames a second) about as often
// as the window draws, and no frame waits longer than this for its call.
inline constexpr std::chrono::milliseconds reader_wake_spacing{10};

// Opens a raw CAN socket on the interface and starts its reader, which calls `wake` (if any) when
// frames arrive and when it ends. The error is the system's text (e.g. "No such device"); nothing
// is printed and no thread is started then.
support::Result<support::Receiver<trovo::CanFrame>> spawn_reader(std::string_view interface_name,
                                                                 RepaintHandle wake);

// Starts a detached reader on an already open descriptor, which it then owns; time stamps count
// from now. A thread the system refuses to create ends the program.
support::Receiver<trovo::CanFrame> spawn_reader_on_fd(int fd, RepaintHandle wake);

// The reader loop: reads 16-byte frames from `fd` until an error, the end of the stream or a
// receiver that is gone, then closes `fd` and drops the sender (which disconnects the channel).
// Every frame sent is followed by a call of `wake` within reader_wake_spacing, and so is the end.
void run_reader(int fd, support::Sender<trovo::CanFrame> sender,
                std::chrono::steady_clock::time_point start, const RepaintHandle& wake);

}  // namespace trovoplotter
