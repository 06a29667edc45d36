// The live reader, fed through a datagram socket pair in place of a CAN socket (a read, a frame),
// and the ways opening an interface can fail.
#include <trovoplotter/core/live/can_live.hpp>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace trovoplotter {
namespace {

using namespace std::chrono_literals;

using RawFrame = std::vector<std::byte>;

// A classic frame as the kernel delivers it.
RawFrame raw_frame(std::uint32_t word, std::uint8_t length, std::vector<std::uint8_t> bytes) {
    RawFrame raw(raw_frame_size);
    std::memcpy(raw.data(), &word, sizeof word);
    raw[4] = std::byte{length};
    for (std::size_t i = 0; i < bytes.size() && i < 8; ++i) raw[8 + i] = std::byte{bytes[i]};
    return raw;
}

// A CAN FD frame as the kernel delivers it.
RawFrame raw_fd_frame(std::uint32_t word, std::uint8_t length, std::uint8_t flags,
                      std::vector<std::uint8_t> bytes) {
    RawFrame raw(raw_fd_frame_size);
    std::memcpy(raw.data(), &word, sizeof word);
    raw[4] = std::byte{length};
    raw[5] = std::byte{flags};
    for (std::size_t i = 0; i < bytes.size() && i < 64; ++i) raw[8 + i] = std::byte{bytes[i]};
    return raw;
}

std::vector<std::uint8_t> counting(std::size_t n) {
    std::vector<std::uint8_t> bytes(n);
    for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>(i + 1);
    return bytes;
}

// One end feeds the reader, the other is written by the test.
struct Feed {
    int writer = -1;
    support::Receiver<LiveFrame> receiver;

    static Feed open() {
        int ends[2];
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, ends), 0) << std::strerror(errno);
        return Feed{ends[0], spawn_reader_on_fd(ends[1], {})};
    }
    ~Feed() {
        if (writer >= 0) ::close(writer);
    }

    // One frame a send, as the kernel delivers one a read.
    void write(const std::vector<RawFrame>& frames) const {
        for (const auto& raw : frames) {
            ASSERT_EQ(::send(writer, raw.data(), raw.size(), MSG_NOSIGNAL),
                      static_cast<ssize_t>(raw.size()))
                << std::strerror(errno);
        }
    }
    void end_stream() {
        ::close(writer);
        writer = -1;
    }

    // Everything the reader sent, once it has disconnected the channel.
    std::vector<LiveFrame> collect_until_end() {
        std::vector<LiveFrame> frames;
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < deadline) {
            if (receiver.drain(frames) == support::ReceiveStatus::Disconnected) {
                receiver.drain(frames);
                return frames;
            }
            std::this_thread::sleep_for(1ms);
        }
        ADD_FAILURE() << "the reader never ended the stream";
        return frames;
    }
};

struct FrameCase {
    const char* what;
    RawFrame raw;
    bool passed_on;
    std::uint32_t id;
    std::uint8_t dlc;
    std::uint64_t data;
};

TEST(LiveReader, TurnsEachKindOfRawFrameIntoWhatTheRestOfTheSystemFiles) {
    const FrameCase cases[] = {
        {"standard", raw_frame(0x123, 3, {0x11, 0x22, 0x33}), true, 0x123, 3, 0x332211},
        {"standard id masked to 11 bits", raw_frame(0x1ABC, 1, {0xFF}), true, 0x2BC, 1, 0xFF},
        {"extended keeps bit 31", raw_frame(0x80000000u | 0x18FEF100u, 8, {1, 2, 3, 4, 5, 6, 7, 8}),
         true, 0x98FEF100u, 8, 0x0807060504030201ull},
        {"extended id masked to 29 bits", raw_frame(0xFFFFFFFFu & ~0x60000000u, 2, {0xAA, 0xBB}),
         true, 0x9FFFFFFFu, 2, 0xBBAA},
        {"length 0", raw_frame(0x7FF, 0, {0x99, 0x99}), true, 0x7FF, 0, 0},
        {"bytes past the length stay zero", raw_frame(0x10, 2, {0x01, 0x02, 0x03, 0x04}), true,
         0x10, 2, 0x0201},
        {"classic length beyond 8 reads 8 bytes", raw_frame(0x10, 12, {1, 1, 1, 1, 1, 1, 1, 1}),
         true, 0x10, 8, 0x0101010101010101ull},
        {"CAN FD of 8 bytes or fewer holds them itself",
         raw_fd_frame(0x20, 5, 0, {1, 2, 3, 4, 5, 6}), true, 0x20, 5, 0x0504030201ull},
        {"a read of another size", RawFrame(20), false, 0, 0, 0},
        {"remote request", raw_frame(0x40000000u | 0x123, 0, {}), false, 0, 0, 0},
        {"extended remote request", raw_frame(0xC0000000u | 0x123, 0, {}), false, 0, 0, 0},
        {"error frame", raw_frame(0x20000000u | 0x004, 8, {0, 0, 0, 0, 0, 0, 0, 0}), false, 0, 0,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Feed feed = Feed::open();
        feed.write({c.raw});
        feed.end_stream();
        const auto frames = feed.collect_until_end();
        if (!c.passed_on) {
            EXPECT_TRUE(frames.empty());
            continue;
        }
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(frames[0].frame.id, c.id);
        EXPECT_EQ(frames[0].frame.dlc, c.dlc);
        EXPECT_EQ(frames[0].frame.data, c.data);
        EXPECT_EQ(frames[0].frame.channel, 0);
    }
}

TEST(LiveReader, KeepsCanFdFramesWholeWithTheirFlags) {
    Feed feed = Feed::open();
    feed.write({raw_fd_frame(0x80000000u | 0x18DA00F1u, 64, raw_fd_bit_rate_switch, counting(64)),
                raw_frame(0x100, 2, {7, 8}),
                raw_fd_frame(0x101, 70, raw_fd_error_passive, counting(64))});
    feed.end_stream();
    const auto frames = feed.collect_until_end();
    ASSERT_EQ(frames.size(), 3u);
    const trovo::CanFrame& fd = frames[0].frame;
    EXPECT_EQ(fd.id, 0x98DA00F1u);
    EXPECT_EQ(fd.dlc, 64u);
    EXPECT_EQ(fd.flags, trovo::FrameFlags::Fd | trovo::FrameFlags::BitRateSwitch);
    const auto bytes = frames[0].long_bytes();
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), counting(64));
    EXPECT_EQ(frames[1].frame.flags, trovo::FrameFlags::None);
    EXPECT_EQ(frames[1].frame.data, 0x0807u);
    EXPECT_TRUE(frames[1].long_bytes().empty());
    EXPECT_EQ(frames[2].frame.dlc, 64u) << "a length beyond 64 is clamped to the frame";
    EXPECT_EQ(frames[2].frame.flags, trovo::FrameFlags::Fd | trovo::FrameFlags::ErrorPassive);
}

TEST(LiveReader, StampsSecondsSinceStartInArrivalOrder) {
    Feed feed = Feed::open();
    feed.write({raw_frame(0x1, 0, {})});
    std::this_thread::sleep_for(50ms);
    feed.write({raw_frame(0x2, 0, {}), raw_frame(0x3, 0, {})});
    feed.end_stream();
    const auto frames = feed.collect_until_end();

    ASSERT_EQ(frames.size(), 3u);
    EXPECT_GE(frames[0].frame.time, 0.0);
    EXPECT_LT(frames[0].frame.time, 5.0);  // near the start, with room for a loaded machine
    // Seconds, not another unit: the pause shows as at least 40 ms.
    EXPECT_GE(frames[1].frame.time - frames[0].frame.time, 0.040);
    EXPECT_LE(frames[1].frame.time, frames[2].frame.time);
}

TEST(LiveReader, EndsAndClosesItsDescriptorWhenTheReceiverIsGone) {
    int ends[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, ends), 0);
    { auto receiver = spawn_reader_on_fd(ends[1], {}); }  // the window closes before any frame

    const RawFrame raw = raw_frame(0x123, 0, {});
    ASSERT_EQ(::send(ends[0], raw.data(), raw.size(), MSG_NOSIGNAL), static_cast<ssize_t>(raw.size()));
    // The reader notices on its next send and closes its end: our end then reads end of stream.
    pollfd wait{ends[0], POLLIN, 0};
    ASSERT_EQ(::poll(&wait, 1, 10'000), 1) << "the reader kept its descriptor open";
    char byte;
    EXPECT_EQ(::read(ends[0], &byte, 1), 0);
    ::close(ends[0]);
}

TEST(LiveReader, EndsTheStreamWhenReadingFails) {
    // Reading a directory fails (EISDIR), like a receive on an interface that was deleted.
    const int fd = ::open("/", O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    Feed feed{-1, spawn_reader_on_fd(fd, {})};
    EXPECT_TRUE(feed.collect_until_end().empty());
}

// A window that draws a frame only when the reader wakes it, and then takes what the channel holds.
struct WokenWindow {
    std::mutex mutex;
    std::optional<support::Receiver<LiveFrame>> receiver;
    std::vector<LiveFrame> taken;
    int wakes = 0;
    bool saw_end = false;

    void wake() {
        std::lock_guard lock(mutex);
        ++wakes;
        if (receiver && receiver->drain(taken) == support::ReceiveStatus::Disconnected)
            saw_end = true;
    }

    // Whether `done` came true, without any help from the test, within ten seconds.
    bool eventually(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < deadline) {
            {
                std::lock_guard lock(mutex);
                if (done()) return true;
            }
            std::this_thread::sleep_for(1ms);
        }
        return false;
    }
};

TEST(LiveReader, WakesTheWindowForEveryFrameItSendsAndForItsEndButNotOncePerFrame) {
    int ends[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, ends), 0) << std::strerror(errno);
    // The window outlives the detached reader's last call.
    auto window = std::make_shared<WokenWindow>();
    auto receiver = spawn_reader_on_fd(ends[1], [window] { window->wake(); });
    {
        std::lock_guard lock(window->mutex);
        window->receiver.emplace(std::move(receiver));
    }
    Feed feed{ends[0], support::make_channel<LiveFrame>().second};

    feed.write({raw_frame(0x1, 0, {})});
    ASSERT_TRUE(window->eventually([&] { return window->taken.size() == 1; })) << "a lone frame";

    // Frames sent just after a call must not wait for more traffic that never comes.
    constexpr std::size_t burst = 2000;
    const int wakes_before = window->wakes;
    feed.write(std::vector<RawFrame>(burst, raw_frame(0x2, 1, {0x7})));
    ASSERT_TRUE(window->eventually([&] { return window->taken.size() == 1 + burst; })) << "a burst";
    EXPECT_LT(window->wakes - wakes_before, static_cast<int>(burst / 4)) << "calls are coalesced";

    std::this_thread::sleep_for(3 * reader_wake_spacing);
    feed.write({raw_frame(0x3, 0, {})});
    ASSERT_TRUE(window->eventually([&] { return window->taken.size() == 2 + burst; }))
        << "a frame after a quiet spell";

    feed.end_stream();
    EXPECT_TRUE(window->eventually([&] { return window->saw_end; })) << "the end of the stream";
    EXPECT_EQ(window->taken.back().frame.id, 0x3u);
}

std::size_t entries_in(const char* directory) {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(directory)) ++count;
    return count;
}

TEST(SpawnReader, FailsWithTheSystemTextAndStartsNothing) {
    struct Case {
        const char* what;
        std::string name;
        int error;
    };
    const Case cases[] = {
        {"zero byte in the name", std::string("vcan\0x", 6), EINVAL},
        {"no such interface", "nope0", ENODEV},
        {"name longer than any interface name", std::string(40, 'c'), ENODEV},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Other tests' readers may still be ending: counts can only drop meanwhile.
        const std::size_t threads = entries_in("/proc/self/task");
        const std::size_t descriptors = entries_in("/proc/self/fd");
        const auto result = spawn_reader(c.name, {});
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error(), std::strerror(c.error));
        EXPECT_LE(entries_in("/proc/self/task"), threads);
        EXPECT_LE(entries_in("/proc/self/fd"), descriptors);
    }
}

TEST(SpawnReader, LoopbackIsNoCanInterface) {
    // Without CAN in the kernel the socket cannot be made; with it, binding to a non-CAN device is
    // refused. Either way the caller gets a system text and no reader runs.
    const std::size_t descriptors = entries_in("/proc/self/fd");
    const auto result = spawn_reader("lo", {});
    if (result.ok()) GTEST_SKIP() << "this kernel accepted a CAN socket on lo";
    std::vector<std::string> system_texts;
    for (int error = 1; error < 134; ++error) system_texts.push_back(std::strerror(error));
    EXPECT_NE(std::find(system_texts.begin(), system_texts.end(), result.error()), system_texts.end())
        << result.error();
    EXPECT_LE(entries_in("/proc/self/fd"), descriptors);
}

}  // namespace
}  // namespace trovoplotter
