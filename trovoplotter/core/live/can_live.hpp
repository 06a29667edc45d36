// Live capture from a SocketCAN interface: a detached reader thread turns every received data
// frame, classic or CAN FD, into a LiveFrame and sends it over an unbounded channel to the user
// interface thread, which it wakes when frames arrive.
#pragma once

#include <libtrovo/can_frame.hpp>
#include <support/channel.hpp>
#include <support/result.hpp>
#include <trovoplotter/core/app/plotter_app.hpp>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace trovoplotter {

// The frames a raw CAN socket delivers, one per read: the classic frame (identifier word in host
// byte order, data length, three unused bytes, eight data bytes) and, once CAN FD frames are asked
// for, the CAN FD frame (identifier word, data length, FD flags, two unused bytes, 64 data bytes).
inline constexpr std::size_t raw_frame_size = 16;
inline constexpr std::size_t raw_fd_frame_size = 72;

inline constexpr std::uint32_t raw_extended_flag = 0x80000000u;
inline constexpr std::uint32_t raw_remote_flag = 0x40000000u;
inline constexpr std::uint32_t raw_error_flag = 0x20000000u;
inline constexpr std::uint8_t raw_fd_bit_rate_switch = 0x01;
inline constexpr std::uint8_t raw_fd_error_passive = 0x02;

// The frame one read delivered (`raw` is what it read: a classic or a CAN FD frame), stamped with
// `time`; none for remote-request and error frames and for a read of any other size. An extended
// identifier keeps bit 31 in the key, so it finds its DBC message as it does in a log.
std::optional<LiveFrame> frame_from_raw(std::span<const std::byte> raw, double time);

// The reader calls its repaint handle for the frames it sends at most this often: a frame after a
// quiet spell wakes the window at once, a busy bus (thousands of frames a second) about as often
// as the window draws, and no frame waits longer than this for its call.
inline constexpr std::chrono::milliseconds reader_wake_spacing{10};

// Opens a raw CAN socket on the interface, asks it for CAN FD frames too (a kernel or interface
// without CAN FD gives classic ones only), and starts its reader, which calls `wake` (if any) when
// frames arrive and when it ends. The error is the system's text (e.g. "No such device"); nothing
// is printed and no thread is started then.
support::Result<support::Receiver<LiveFrame>> spawn_reader(std::string_view interface_name,
                                                           RepaintHandle wake);

// Starts a detached reader on an already open descriptor, which it then owns; time stamps count
// from now. A thread the system refuses to create ends the program.
support::Receiver<LiveFrame> spawn_reader_on_fd(int fd, RepaintHandle wake);

// The reader loop: reads a frame a read from `fd` (a datagram socket: classic and CAN FD frames)
// until an error, the end of the stream or a receiver that is gone, then closes `fd` and drops the
// sender (which disconnects the channel).
// Every frame sent is followed by a call of `wake` within reader_wake_spacing, and so is the end.
void run_reader(int fd, support::Sender<LiveFrame> sender,
                std::chrono::steady_clock::time_point start, const RepaintHandle& wake);

}  // namespace trovoplotter
