// BLF: a LOGG header, CAN_MESSAGE, CAN_FD_MESSAGE_64 and CAN_ERROR_EXT objects with nanosecond
// time stamps, packed into log containers of 128 KiB content (deflated, or plain at level 0); an
// object that does not fit runs on into the next container, as Vector's tools and python-can
// write them.
#include "can_fd_frame.hpp"
#include "format_writers.hpp"

#include <zlib.h>

#include <cmath>
#include <cstring>
#include <string>

namespace gen_asc {

namespace {

constexpr std::size_t file_header_size = 144;
constexpr std::size_t container_content = 128 * 1024;

template <class T>
void put(std::string& out, T value) {
    char bytes[sizeof value];
    std::memcpy(bytes, &value, sizeof value);
    out.append(bytes, sizeof value);
}

class Blf final : public FormatWriter {
public:
    Blf(std::FILE* out, int compression) : out_(out), compression_(compression) {
        std::string header(file_header_size, '\0');
        std::fwrite(header.data(), 1, header.size(), out_);  // written again at the end
        written_ = file_header_size;
    }
    void frame(const Traffic::Event& e) override {
        if (e.fd) {
            fd_frame(e);
            return;
        }
        std::string payload;
        put<std::uint16_t>(payload, static_cast<std::uint16_t>(e.channel));
        put<std::uint8_t>(payload, 0);  // flags: received, not remote
        put<std::uint8_t>(payload, static_cast<std::uint8_t>(e.dlc));
        put<std::uint32_t>(payload, e.key);  // bit 31 marks an extended identifier here too
        payload.append(reinterpret_cast<const char*>(e.data.data()), 8);
        object(1, e.time, payload);
    }
    void error_frame(double time, unsigned channel) override {
        std::string payload;
        put<std::uint16_t>(payload, static_cast<std::uint16_t>(channel));
        put<std::uint16_t>(payload, 0);    // length
        put<std::uint32_t>(payload, 0);    // flags
        put<std::uint8_t>(payload, 0x21);  // ecc
        put<std::uint8_t>(payload, 0);     // position
        put<std::uint8_t>(payload, 0);     // dlc
        put<std::uint8_t>(payload, 0);
        put<std::uint32_t>(payload, 0);  // frame length
        put<std::uint32_t>(payload, 0);  // id
        put<std::uint16_t>(payload, 0);  // extended flags
        put<std::uint16_t>(payload, 0);
        put<std::uint64_t>(payload, 0);  // data
        object(73, time, payload);
    }
    std::uint64_t size() const override { return written_ + pending_.size() / 2; }
    void finish() override {
        while (!pending_.empty()) container();
        std::string header;
        header += "LOGG";
        put<std::uint32_t>(header, file_header_size);
        header += std::string{5, 0, 0, 0, 2, 6, 8, 1};  // application and format versions
        put<std::uint64_t>(header, written_);
        put<std::uint64_t>(header, uncompressed_);
        put<std::uint32_t>(header, objects_);
        put<std::uint32_t>(header, 0);
        for (int part : {2023, 3, 2, 14, 21, 12, 40, 0}) put(header, static_cast<std::uint16_t>(part));  // start
        for (int part : {2023, 3, 2, 14, 21, 12, 40, 0}) put(header, static_cast<std::uint16_t>(part));  // stop
        header.resize(file_header_size, '\0');
        std::fseek(out_, 0, SEEK_SET);
        std::fwrite(header.data(), 1, header.size(), out_);
        std::fseek(out_, 0, SEEK_END);
    }

private:
    // CAN_FD_MESSAGE_64 (type 101): 40 bytes of frame facts, then only the data bytes it carries.
    void fd_frame(const Traffic::Event& e) {
        const bool extended = (e.key & 0x80000000u) != 0;
        const FdFrameTiming timing = fd_frame_timing(e.dlc, extended, e.bit_rate_switch);
        std::string payload;
        put<std::uint8_t>(payload, static_cast<std::uint8_t>(e.channel));
        put<std::uint8_t>(payload, static_cast<std::uint8_t>(fd_dlc_code(e.dlc)));
        put<std::uint8_t>(payload, static_cast<std::uint8_t>(e.dlc));  // valid data bytes
        put<std::uint8_t>(payload, 0);                                 // transmission attempts
        put<std::uint32_t>(payload, e.key);
        put<std::uint32_t>(payload, timing.duration_ns);
        put<std::uint32_t>(payload, e.bit_rate_switch ? 0x3000u : 0x1000u);  // EDL, BRS
        put<std::uint32_t>(payload, 0);  // bit timing of the arbitration phase: not known
        put<std::uint32_t>(payload, 0);  // and of the data phase
        put<std::uint32_t>(payload, timing.brs_offset_ns);
        put<std::uint32_t>(payload, timing.crc_delimiter_offset_ns);
        put<std::uint16_t>(payload, static_cast<std::uint16_t>(timing.bits));
        put<std::uint8_t>(payload, 0);   // direction: received
        put<std::uint8_t>(payload, 0);   // no extended frame data
        put<std::uint32_t>(payload, 0);  // CRC: not known
        payload.append(reinterpret_cast<const char*>(e.data.data()), e.dlc);
        object(101, e.time, payload);
    }

    void object(std::uint32_t type, double time, const std::string& payload) {
        const std::uint32_t size = static_cast<std::uint32_t>(32 + payload.size());
        pending_ += "LOBJ";
        put<std::uint16_t>(pending_, 32);  // header size
        put<std::uint16_t>(pending_, 1);   // header version
        put<std::uint32_t>(pending_, size);
        put<std::uint32_t>(pending_, type);
        put<std::uint32_t>(pending_, 2);  // time stamps in nanoseconds
        put<std::uint16_t>(pending_, 0);  // client index
        put<std::uint16_t>(pending_, 0);  // object version
        put<std::uint64_t>(pending_, static_cast<std::uint64_t>(std::llround(time * 1e9)));
        pending_ += payload;
        pending_.append(size % 4, '\0');
        ++objects_;
        while (pending_.size() >= container_content) container();
    }

    void container() {
        const std::size_t content = std::min(pending_.size(), container_content);
        std::string stored;
        if (compression_ == 0) {
            stored = pending_.substr(0, content);
        } else {
            uLongf length = compressBound(static_cast<uLong>(content));
            stored.resize(length);
            compress2(reinterpret_cast<Bytef*>(stored.data()), &length,
                      reinterpret_cast<const Bytef*>(pending_.data()), static_cast<uLong>(content), compression_);
            stored.resize(length);
        }
        pending_.erase(0, content);
        const std::uint32_t size = static_cast<std::uint32_t>(32 + stored.size());
        std::string out = "LOBJ";
        put<std::uint16_t>(out, 16);
        put<std::uint16_t>(out, 1);
        put<std::uint32_t>(out, size);
        put<std::uint32_t>(out, 10);  // log container
        put<std::uint16_t>(out, compression_ == 0 ? 0 : 2);
        out.append(6, '\0');
        put<std::uint32_t>(out, static_cast<std::uint32_t>(content));
        out.append(4, '\0');
        out += stored;
        out.append(size % 4, '\0');
        std::fwrite(out.data(), 1, out.size(), out_);
        written_ += out.size();
        uncompressed_ += 32 + content;
    }

    std::FILE* out_;
    int compression_;
    std::string pending_;
    std::uint64_t written_ = 0;
    std::uint64_t uncompressed_ = file_header_size;
    std::uint32_t objects_ = 0;
};

}  // namespace

std::unique_ptr<FormatWriter> blf_writer(std::FILE* out, int compression) {
    return std::make_unique<Blf>(out, compression);
}

}  // namespace gen_asc
