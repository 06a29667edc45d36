// Opening a SocketCAN interface and the reader thread that feeds the live frame channel.
#include <trovoplotter/core/live/can_live.hpp>

#include <trovoplotter/core/app/detached_thread.hpp>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <system_error>
#include <utility>

#include <net/if.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#if __has_include(<linux/can.h>)
#include <linux/can.h>
#else
// The kernel's layout, for systems without the kernel headers: family, interface index, and
// sixteen bytes of protocol address that a raw socket leaves zero.
struct sockaddr_can {
    unsigned short can_family;
    int can_ifindex;
    alignas(8) unsigned char can_addr[16];
};
#define PF_CAN 29
#define AF_CAN PF_CAN
#define CAN_RAW 1
#define SOL_CAN_BASE 100
#define SOL_CAN_RAW (SOL_CAN_BASE + CAN_RAW)
#define CAN_RAW_FD_FRAMES 5
#endif
#if __has_include(<linux/can/raw.h>)
#include <linux/can/raw.h>
#endif

namespace trovoplotter {
namespace {

static_assert(sizeof(sockaddr_can) == 24, "the kernel expects a 24-byte CAN socket address");

std::string system_error_text(int error) { return std::generic_category().message(error); }

// The clock reading as seconds: whole seconds plus nanoseconds, so the value does not depend on
// how the duration type happens to be represented.
double seconds_since(std::chrono::steady_clock::time_point start) {
    const auto elapsed = std::chrono::steady_clock::now() - start;
    const auto whole = std::chrono::duration_cast<std::chrono::seconds>(elapsed);
    const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed - whole);
    return static_cast<double>(whole.count()) + static_cast<double>(nanos.count()) / 1'000'000'000.0;
}

// One frame a read; the size read says which kind. 0 at the end of the stream or on an error.
std::size_t read_frame(int fd, std::array<std::byte, raw_fd_frame_size>& raw) {
    while (true) {
        const ssize_t n = ::read(fd, raw.data(), raw.size());
        if (n > 0) return static_cast<std::size_t>(n);
        if (n < 0 && errno == EINTR) continue;
        return 0;  // end of stream, or the interface went away
    }
}

// Whether `fd` has something to read (or has failed) before `timeout` is over.
bool readable_within(int fd, std::chrono::steady_clock::duration timeout) {
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(timeout).count();
    pollfd wait{fd, POLLIN, 0};
    const int ready = ::poll(&wait, 1, static_cast<int>(std::max<decltype(ms)>(ms, 0)));
    return ready != 0;  // an interrupted or failed poll leaves it to the read
}

}  // namespace

std::optional<LiveFrame> frame_from_raw(std::span<const std::byte> raw, double time) {
    if (raw.size() != raw_frame_size && raw.size() != raw_fd_frame_size) return std::nullopt;
    std::uint32_t word = 0;
    std::memcpy(&word, raw.data(), sizeof word);
    if (word & (raw_remote_flag | raw_error_flag)) return std::nullopt;

    const bool fd = raw.size() == raw_fd_frame_size;
    LiveFrame live;
    trovo::CanFrame& frame = live.frame;
    frame.time = time;
    frame.id = (word & raw_extended_flag) ? ((word & 0x1FFFFFFFu) | raw_extended_flag) : (word & 0x7FFu);
    frame.channel = 0;
    // The kernel never delivers more bytes than the frame holds; anything else read here is clamped
    // so the bytes past the payload stay zero.
    const std::size_t length =
        std::min<std::size_t>(static_cast<std::uint8_t>(raw[4]), fd ? 64 : 8);
    frame.dlc = static_cast<std::uint16_t>(length);
    if (fd) {
        const auto flags = static_cast<std::uint8_t>(raw[5]);
        frame.flags = trovo::FrameFlags::Fd;
        if (flags & raw_fd_bit_rate_switch)
            frame.flags = frame.flags | trovo::FrameFlags::BitRateSwitch;
        if (flags & raw_fd_error_passive)
            frame.flags = frame.flags | trovo::FrameFlags::ErrorPassive;
    }
    for (std::size_t i = 0; i < length; ++i) live.bytes[i] = static_cast<std::uint8_t>(raw[8 + i]);
    if (!trovo::long_payload(frame)) std::memcpy(&frame.data, live.bytes.data(), length);
    return live;
}

void run_reader(int fd, support::Sender<LiveFrame> sender,
                std::chrono::steady_clock::time_point start, const RepaintHandle& wake) {
    using clock = std::chrono::steady_clock;
    // One call per frame would be tens of thousands a second; frames sent since the last call are
    // announced together, when the spacing is over or the next frame comes after it.
    clock::time_point last_wake{};
    bool unannounced = false;
    const auto announce = [&] {
        if (wake) wake();
        last_wake = clock::now();
        unannounced = false;
    };
    std::array<std::byte, raw_fd_frame_size> raw;
    while (true) {
        if (unannounced && !readable_within(fd, last_wake + reader_wake_spacing - clock::now())) {
            announce();  // the bus went quiet: the frames sent last must not wait for the next
            continue;
        }
        const std::size_t size = read_frame(fd, raw);
        if (size == 0) break;
        const auto frame =
            frame_from_raw(std::span<const std::byte>(raw.data(), size), seconds_since(start));
        if (!frame) continue;
        if (!sender.send(*frame)) break;  // the window is gone
        unannounced = true;
        if (clock::now() - last_wake >= reader_wake_spacing) announce();
    }
    ::close(fd);
    // Disconnect the channel before the last call, so that the frame it brings sees the end.
    { const support::Sender<LiveFrame> gone = std::move(sender); }
    announce();
}

support::Receiver<LiveFrame> spawn_reader_on_fd(int fd, RepaintHandle wake) {
    auto [sender, receiver] = support::make_channel<LiveFrame>();
    const auto start = std::chrono::steady_clock::now();
    start_detached("live CAN reader",
                   [fd, sender = std::move(sender), start, wake = std::move(wake)]() mutable {
                       run_reader(fd, std::move(sender), start, wake);
                   });
    return std::move(receiver);
}

support::Result<support::Receiver<LiveFrame>> spawn_reader(std::string_view interface_name,
                                                           RepaintHandle wake) {
    if (interface_name.find('\0') != std::string_view::npos) return support::fail(system_error_text(EINVAL));
    const std::string name(interface_name);

    const unsigned index = ::if_nametoindex(name.c_str());
    if (index == 0) return support::fail(system_error_text(errno));

    const int fd = ::socket(PF_CAN, SOCK_RAW, CAN_RAW);
    if (fd < 0) return support::fail(system_error_text(errno));

    // CAN FD frames too, where the kernel and interface know them; classic ones come either way.
    const int fd_frames = 1;
    ::setsockopt(fd, SOL_CAN_RAW, CAN_RAW_FD_FRAMES, &fd_frames, sizeof fd_frames);

    sockaddr_can address;
    std::memset(&address, 0, sizeof address);
    address.can_family = AF_CAN;
    address.can_ifindex = static_cast<int>(index);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        const int error = errno;
        ::close(fd);
        return support::fail(system_error_text(error));
    }
    return spawn_reader_on_fd(fd, std::move(wake));
}

}  // namespace trovoplotter
