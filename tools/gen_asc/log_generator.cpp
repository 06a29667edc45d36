// The traffic model behind gen_asc.
#include "log_generator.hpp"

#include "can_fd_frame.hpp"
#include "j1939_traffic.hpp"

#include <dbc/attributes.hpp>

#include <algorithm>
#include <memory>
#include <cmath>
#include <numbers>
#include <queue>
#include <string>
#include <vector>

namespace gen_asc {

// Turns the messages of a DBC into a time-ordered stream of frames and prints it as text.
// build_models makes the MessageModels; Traffic queues each by its next due time, and when one is
// due payload computes its bytes, next fills the Event and the model is queued again a jittered
// period later. Frames of transport sessions wait in a second queue, which next merges with the
// first by time. Everything random comes from two generators, so the number and order of draws
// shape the output: one draw more or fewer changes all that follows on that generator.
class SplitMix64 {
public:
    explicit SplitMix64(std::uint64_t seed) : state_(seed) {}
    // The state itself only steps by a fixed odd constant, so it runs through all 2^64 values
    // before one repeats. The shifts and multiplications scramble a copy of it.
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Keeps the top 53 bits, as many as a double holds exactly, so nothing rounds up to 1.0: the
    // largest result is 1 - 2^-53.
    double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }  // [0, 1)

private:
    std::uint64_t state_;
};

struct SignalModel {
    // Points into the database given to Traffic, which must stay alive and unchanged as long as
    // the models are in use.
    const dbc::Signal* signal;
    double period;  // seconds of one slow swing
    double phase;
};

// SomeFrames leaves the choice to a draw for each frame in Traffic::next, where three in four
// switch on average.
enum class BitRateSwitch { Never, Always, SomeFrames };

struct MessageModel {
    std::uint32_t key;
    unsigned channel;
    unsigned dlc;
    double period;
    std::vector<SignalModel> signals;
    std::vector<std::uint64_t> switch_values;  // of its multiplexed signals
    // Payloads made so far. It selects the multiplexer page, so the copies made for several J1939
    // senders each go through the pages on their own.
    std::uint64_t count = 0;
    bool fd = false;
    BitRateSwitch bit_rate_switch = BitRateSwitch::Never;
    std::string_view name;
    // A J1939 group longer than 8 bytes: sent in transport sessions of `size` bytes, its signals
    // in the first dlc (up to 64) and "not available" (0xFF) after them.
    bool transport = false;
    std::uint64_t size = 0;
    std::uint32_t pgn = 0;
    J1939Sender sender;
};

struct PendingFrame {
    double time = 0;
    std::uint64_t order = 0;
    SessionFrame frame;
    unsigned channel = 1;
    // std::greater uses this in sessions_ to keep the earliest frame on top. On equal times the
    // lower order wins, because a priority queue alone does not keep insertion order.
    bool operator>(const PendingFrame& other) const {
        return std::pair(time, order) > std::pair(other.time, other.order);
    }
};

namespace {

// Looks for a value set on the message itself, then for the attribute's default, and returns 0
// when neither is there as an unsigned integer. message_model takes 0 to mean that it must choose
// a period itself.
double frequency_of(const dbc::Database& db, const dbc::Message& m) {
    for (const auto& a : db.attribute_values) {
        if (a.object == dbc::AttributeObject::Message && a.name == "Frequency" &&
            dbc::key_of_written_id(a.message_id) == m.key()) {
            if (const auto* v = std::get_if<std::uint64_t>(&a.value)) return static_cast<double>(*v);
        }
    }
    for (const auto& d : db.attribute_defaults) {
        if (d.name == "Frequency") {
            if (const auto* v = std::get_if<std::uint64_t>(&d.value)) return static_cast<double>(*v);
        }
    }
    return 0.0;
}

using Payload = std::array<std::uint8_t, 64>;

// Bit b of a payload is bit b % 8 of byte b / 8; bits from `bits` on are left alone.
void set_bits(Payload& data, std::uint64_t bits, const dbc::Signal& s, std::uint64_t raw) {
    // Sizes above 64 would shift a 64-bit value by its width or more, which is undefined, so such
    // a signal leaves the payload as it is.
    if (s.size == 0 || s.size > 64) return;
    const auto set = [&](std::uint64_t bit) {
        // Checked bit by bit, so a signal that crosses the limit keeps its part below it. The
        // limit is at most 512, which also keeps the index inside the array.
        if (bit < bits) {
            data[bit / 8] = static_cast<std::uint8_t>(data[bit / 8] | (1u << (bit % 8)));
        }
    };
    if (s.byte_order == dbc::ByteOrder::LittleEndian) {
        for (std::uint64_t i = 0; i < s.size; ++i) {
            if ((raw >> i) & 1) set(s.start_bit + i);
        }
        return;
    }
    // Big endian: the start bit is the most significant one; walk down within a byte, then on
    // to the most significant bit of the next byte.
    std::uint64_t bit = s.start_bit;
    for (std::uint64_t i = 0; i < s.size; ++i) {
        if ((raw >> (s.size - 1 - i)) & 1) set(bit);
        // For start bit 7 and size 12 this visits bits 7 down to 0, then 0 + 15 = 15, 14, 13 and
        // 12: all of byte 0 and the upper half of byte 1.
        bit = bit % 8 == 0 ? bit + 15 : bit - 1;
    }
}

// A VFrameFormat of StandardCAN_FD or ExtendedCAN_FD.
bool marked_fd(const dbc::Database& db, const dbc::Message& m) {
    const auto format = dbc::message_enum_label(db, "VFrameFormat", m.key());
    return format == "StandardCAN_FD" || format == "ExtendedCAN_FD";
}

bool needs_fd(const dbc::Database& db, const dbc::Message& m) {
    return m.size > 8 || marked_fd(db, m);
}

// Vector's CANFD_BRS attribute ("0" or "1") where the DBC sets it; otherwise most frames switch,
// so that logs carry both kinds.
BitRateSwitch bit_rate_switch_of(const dbc::Database& db, const dbc::Message& m) {
    const auto brs = dbc::message_enum_label(db, "CANFD_BRS", m.key());
    if (brs == "1") return BitRateSwitch::Always;
    if (brs == "0") return BitRateSwitch::Never;
    return BitRateSwitch::SomeFrames;
}

// Inverts physical = raw * factor + offset; with factor 0.5 and offset -40, a physical 10 becomes
// raw 100. A factor of 0 counts as 1 to avoid dividing by zero.
std::uint64_t raw_value(const dbc::Signal& s, double physical) {
    const double factor = s.factor != 0.0 ? s.factor : 1.0;
    double raw = std::round((physical - s.offset) / factor);
    const unsigned bits = static_cast<unsigned>(std::min<std::uint64_t>(s.size, 63));
    double low = 0.0, high = std::ldexp(1.0, static_cast<int>(bits)) - 1.0;
    if (s.value_type == dbc::ValueType::Signed && bits > 0) {
        // Two's complement range: 8 bits give -128 to 127.
        low = -std::ldexp(1.0, static_cast<int>(bits) - 1);
        high = -low - 1.0;
    }
    // Values outside the range stick at its end instead of wrapping: 300 in an unsigned 8-bit
    // signal becomes 255, not 44.
    raw = std::clamp(raw, low, high);
    const auto value = static_cast<std::uint64_t>(static_cast<std::int64_t>(raw));
    // The mask cuts a negative number down to the signal's own width, so -1 in 8 bits becomes 0xFF
    // and no sign bits reach set_bits.
    return bits >= 64 ? value : value & ((std::uint64_t{1} << bits) - 1);
}

double physical_value(const SignalModel& m, double t, SplitMix64& random) {
    const dbc::Signal& s = *m.signal;
    double low = s.minimum, high = s.maximum;
    // Without a usable minimum and maximum, such as 0 and 0, the range comes from the size and
    // scaling: 8 bits, factor 0.5 and offset -40 give -40 to 87.5. The cap of 52 bits keeps the
    // power of two minus one exact in a double.
    if (!(high > low)) {
        low = s.offset;
        high = s.offset + s.factor * (std::ldexp(1.0, static_cast<int>(std::min<std::uint64_t>(s.size, 52))) - 1.0);
    }
    const double middle = (low + high) / 2, half = (high - low) / 2;
    const double wave = std::sin(2 * std::numbers::pi * t / m.period + m.phase);
    const double noise = (random.unit() - 0.5) * 0.02;
    // The sine uses 80 % of the half range and the noise adds at most 1 %, so a signal from 0 to
    // 100 moves between about 9.5 and 90.5.
    return middle + half * std::clamp(0.8 * wave + noise, -1.0, 1.0);
}

MessageModel message_model(const dbc::Database& db, const dbc::Message& m, bool fd, double max_rate,
                           SplitMix64& random) {
    MessageModel model;
    model.key = m.key();
    model.channel = m.extended ? 2 : 1;
    model.dlc =
        fd ? fd_length_for(m.size) : static_cast<unsigned>(std::min<std::uint64_t>(m.size, 8));
    model.fd = fd;
    model.bit_rate_switch = fd ? bit_rate_switch_of(db, m) : BitRateSwitch::Never;
    model.name = m.name;
    const double frequency = frequency_of(db, m);
    // Without a frequency the period is drawn evenly on a logarithmic scale from 1 ms to 1 s; a
    // draw of 0.5 gives about 32 ms. The draw happens only in this case, so giving a message a
    // frequency shifts the later draws.
    model.period = frequency > 0 ? 1.0 / frequency : 0.001 * std::pow(1000.0, random.unit());
    if (max_rate > 0) model.period = std::max(model.period, 1.0 / max_rate);
    model.period = std::clamp(model.period, 0.001, 1.0);
    for (const dbc::Signal& s : m.signals) {
        // Swings last 2 to 32 seconds, so physical_value never divides by zero, and the random
        // phase keeps signals from moving in step.
        model.signals.push_back({&s, 2.0 + 30.0 * random.unit(), 6.283 * random.unit()});
        if (s.multiplexer.kind == dbc::Multiplexer::Kind::Multiplexed) {
            model.switch_values.push_back(s.multiplexer.switch_value);
        }
    }
    std::sort(model.switch_values.begin(), model.switch_values.end());
    // unique removes only neighbours, hence the sort before it. With duplicates gone, each page
    // gets the same share of frames however many signals it holds.
    model.switch_values.erase(std::unique(model.switch_values.begin(), model.switch_values.end()),
                              model.switch_values.end());
    return model;
}

bool j1939_message(const dbc::Database& db, const dbc::Message& m, const Options& options) {
    return options.j1939 && m.extended && !marked_fd(db, m);
}

// One model per sender of a J1939 group; a long group becomes transport sessions.
void add_j1939_models(const dbc::Database& db, const dbc::Message& m, const Options& options,
                      SplitMix64& random, std::vector<MessageModel>& models) {
    // Built once and copied, so the number of senders does not change how much is drawn, and all
    // senders of a group share its period and signal curves.
    const MessageModel base = message_model(db, m, false, options.max_rate, random);
    for (const J1939Sender& sender : j1939_senders(m)) {
        MessageModel model = base;
        model.key = sender.key;
        model.sender = sender;
        if (m.size > 8) {
            model.transport = true;
            // 1785 bytes is the most a J1939 transport session carries: 255 packets of 7 bytes.
            model.size = std::min<std::uint64_t>(m.size, 1785);
            model.dlc = static_cast<unsigned>(std::min<std::uint64_t>(m.size, 64));
            const std::uint32_t id = m.key() & 0x1FFFFFFFu;
            const std::uint32_t pdu_format = (id >> 16) & 0xFF;
            // Below PDU format 240 the low byte is a destination address and not part of the group
            // number. Identifier 0x18EF2100 gives 0xEF00, while 0x18FEF100 gives 0xFEF1.
            model.pgn = (id >> 8) & (pdu_format < 240 ? 0x3FF00u : 0x3FFFFu);
            // A sender starts no session before its previous one is over.
            model.period = std::max(model.period, session_duration(model.size) + 0.25);
        }
        models.push_back(std::move(model));
    }
}

// The classic messages first, drawing from `random` as they always have; then the CAN FD ones,
// drawing from `fd_random`.
std::vector<MessageModel> build_models(const dbc::Database& db, const Options& options,
                                       SplitMix64& random, SplitMix64& fd_random) {
    std::vector<MessageModel> models;
    for (const dbc::Message& m : db.messages) {
        // Tested before needs_fd, so a long extended message becomes transport sessions instead of
        // CAN FD frames when J1939 is on. The second loop repeats the test to keep such a message
        // from being added twice.
        if (j1939_message(db, m, options)) {
            add_j1939_models(db, m, options, random, models);
        } else if (!needs_fd(db, m)) {
            models.push_back(message_model(db, m, false, options.max_rate, random));
        }
    }
    // A message the DBC does not know, as real buses carry.
    MessageModel stranger;
    stranger.key = 1793;
    stranger.channel = 1;
    stranger.dlc = 8;
    stranger.period = 0.2;
    models.push_back(std::move(stranger));
    if (options.fd) {
        for (const dbc::Message& m : db.messages) {
            if (needs_fd(db, m) && !j1939_message(db, m, options)) {
                models.push_back(message_model(db, m, true, options.max_rate, fd_random));
            }
        }
    }
    return models;
}

Payload payload(MessageModel& model, double t, SplitMix64& random) {
    Payload data{};
    // A classic frame keeps what lies in its first 8 bytes, whatever the DBC says its size is.
    const std::uint64_t bits = model.fd || model.transport ? 8 * model.dlc : 64;
    if (model.signals.empty()) {
        for (unsigned word = 0; word < (model.fd ? (model.dlc + 7) / 8 : 1); ++word) {
            const std::uint64_t bytes = random.next();
            for (unsigned i = 0; i < 8 && 8 * word + i < data.size(); ++i) {
                data[8 * word + i] = static_cast<std::uint8_t>(bytes >> (8 * i));
            }
        }
    } else {
        const bool multiplexed = !model.switch_values.empty();
        // With switch values 0, 1 and 5, successive frames carry pages 0, 1, 5 and 0 again.
        const std::uint64_t page = multiplexed ? model.switch_values[model.count % model.switch_values.size()] : 0;
        for (const SignalModel& s : model.signals) {
            const auto kind = s.signal->multiplexer.kind;
            std::uint64_t raw;
            if (kind == dbc::Multiplexer::Kind::Multiplexor) {
                // The multiplexor gets the page number as a raw value, without scaling, so that it
                // matches the signals sent along with it.
                raw = page;
            } else if (kind == dbc::Multiplexer::Kind::Multiplexed && s.signal->multiplexer.switch_value != page) {
                // A signal of another page draws nothing from the generator, and its bits stay
                // free for the signals of this page.
                continue;
            } else {
                raw = raw_value(*s.signal, physical_value(s, t, random));
            }
            set_bits(data, bits, *s.signal, raw);
        }
    }
    // Clears what signals wrote past the frame's length. A classic message with dlc 4 may have had
    // bits set up to bit 63; bytes 4 to 7 become zero here.
    std::fill(data.begin() + model.dlc, data.end(), std::uint8_t{0});
    ++model.count;
    return data;
}

}  // namespace

Traffic::Traffic(const dbc::Database& db, const Options& options)
    : options_(options),
      random_(std::make_unique<SplitMix64>(options.seed)),
      fd_random_(std::make_unique<SplitMix64>(options.seed ^ 0xCAFDCAFDCAFDCAFDull)) {
    models_ = build_models(db, options, *random_, *fd_random_);
    for (std::size_t i = 0; i < models_.size(); ++i) {
        SplitMix64& random = models_[i].fd ? *fd_random_ : *random_;
        // The first frame falls at a random point within the first period, so the messages do not
        // all start at time 0.
        queue_.push({models_[i].period * random.unit(), i});
    }
}

Traffic::~Traffic() = default;

bool Traffic::next(Event& event) {
    // Transport sessions are made when due and handed out frame by frame among the others.
    while (sessions_.empty() || queue_.top().first < sessions_.top().time) {
        const auto [time, index] = queue_.top();
        // Leaving the loop here means that an ordinary frame comes first. If the loop ends by its
        // condition, a session frame is due no later than the queue's top and is returned below.
        if (!models_[index].transport) break;
        queue_.pop();
        MessageModel& model = models_[index];
        const Payload signals = payload(model, time, *random_);
        std::vector<std::uint8_t> bytes(model.size, 0xFF);
        std::copy(signals.begin(), signals.begin() + model.dlc, bytes.begin());
        const SessionFault fault = session_fault(random_->next());
        for (const SessionFrame& f :
             transport_session(model.pgn, bytes, model.sender, time, fault)) {
            sessions_.push({f.time, session_frames_++, f, model.channel});
        }
        // The jitter is at most 2 % of the period either way, and the period counts from the
        // planned start of this session.
        const double jitter = (random_->unit() - 0.5) * 0.04 * model.period;
        queue_.push({time + model.period + jitter, index});
    }
    if (!sessions_.empty() && sessions_.top().time <= queue_.top().first) {
        const PendingFrame pending = sessions_.top();
        sessions_.pop();
        // The popped frame is not put back, so callers should stop at the first false.
        if (options_.duration > 0 && pending.time >= options_.duration) return false;
        event = Event{};
        event.time = pending.time;
        event.channel = pending.channel;
        event.key = pending.frame.key;
        event.dlc = 8;
        std::copy(pending.frame.data.begin(), pending.frame.data.end(), event.data.begin());
        return true;
    }
    const auto [time, index] = queue_.top();
    queue_.pop();
    if (options_.duration > 0 && time >= options_.duration) return false;
    MessageModel& model = models_[index];
    SplitMix64& random = model.fd ? *fd_random_ : *random_;
    event.time = time;
    event.channel = model.channel;
    event.key = model.key;
    event.dlc = model.dlc;
    event.data = payload(model, time, random);
    event.fd = model.fd;
    // The draw is made only for SomeFrames; the short-circuit leaves the generator untouched in
    // the other two cases.
    event.bit_rate_switch =
        model.bit_rate_switch == BitRateSwitch::Always ||
        (model.bit_rate_switch == BitRateSwitch::SomeFrames && random.next() % 4 != 0);
    event.name = model.name;
    // One frame in 1500 on average; a second draw supplies the error bits.
    event.error_frame = random.next() % 1500 == 0;
    if (event.error_frame) event.error_bits = static_cast<std::uint8_t>(random.next());
    const double jitter = (random.unit() - 0.5) * 0.04 * model.period;
    queue_.push({time + model.period + jitter, index});
    return true;
}

// Set a duration or max_bytes: with both at 0 the loop has no end.
std::uint64_t write_log(const dbc::Database& db, const Options& options, std::FILE* out) {
    Traffic traffic(db, options);
    std::string text =
        "date Tue Mar 14 09:12:40 pm 2023\r\n"
        "base dec  timestamps absolute\r\n"
        "internal events logged\r\n"
        "Begin Triggerblock Tue Mar 14 09:12:40 pm 2023\r\n";
    const std::string footer = "End TriggerBlock\r\n";
    std::uint64_t written = 0;
    char line[160];
    Traffic::Event event;
    while (traffic.next(event)) {
        if (event.fd) continue;  // the dialect holds 8 data bytes at most: gen_asc refuses --fd
        int length = std::snprintf(line, sizeof line, "   %.6f %u  %-15u  Rx   D %u", event.time, event.channel,
                                   event.key, event.dlc);
        for (unsigned i = 0; i < event.dlc; ++i) {
            length += std::snprintf(line + length, sizeof line - static_cast<std::size_t>(length),
                                    " %3u", static_cast<unsigned>(event.data[i]));
        }
        text.append(line, static_cast<std::size_t>(length));
        text += "  \r\n";
        if (event.error_frame) {
            std::string ecc = "        ";
            // Bit 0 comes first, so error bits 0x05 print as 10100000.
            for (int b = 0; b < 8; ++b) ecc[static_cast<std::size_t>(b)] = (event.error_bits >> b) & 1 ? '1' : '0';
            length = std::snprintf(line, sizeof line, "   %.6f 1  Errorframe ECC: %s\r\n", event.time, ecc.c_str());
            text.append(line, static_cast<std::size_t>(length));
        }
        // Checked before the text is written out, so the bytes already in the file always leave
        // room for the footer and only the text in memory may need trimming.
        if (options.max_bytes > 0 && written + text.size() + footer.size() > options.max_bytes) break;
        if (text.size() >= (1u << 20)) {
            std::fwrite(text.data(), 1, text.size(), out);
            written += text.size();
            text.clear();
        }
    }
    // The last line may have overshot the size budget; trim to whole lines that fit.
    if (options.max_bytes > 0) {
        while (!text.empty() && written + text.size() + footer.size() > options.max_bytes) {
            // The search starts before the final newline and finds the end of the line before it,
            // so each pass removes one line. Without an earlier newline the text becomes empty.
            const std::size_t cut = text.rfind('\n', text.size() - 2);
            text.resize(cut == std::string::npos ? 0 : cut + 1);
        }
    }
    text += footer;
    std::fwrite(text.data(), 1, text.size(), out);
    written += text.size();
    return written;
}

}  // namespace gen_asc
