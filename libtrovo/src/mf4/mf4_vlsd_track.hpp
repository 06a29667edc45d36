// Pairs records of a CAN group with their data bytes in a VLSD channel group of the same data
// group. A record holds the offset of its bytes in the VLSD group's stream of entries (a 4-byte
// length and the bytes, one after the other). Writers put the entry right before or right after
// the record, so a run keeps the last entries it passed and the records still waiting for theirs.
//
// A run that starts in the middle of the data does not know how many entry bytes came before it
// (its base); it assumes its first reference points at its first entry and the run before it
// confirms that (or the run is read again knowing it).
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace trovo::mf4 {

inline constexpr std::size_t vlsd_kept_bytes = 64;  // a CAN FD payload at most

struct VlsdEntry {
    std::int64_t local = 0;  // offset in the VLSD stream from the run's base
    std::uint32_t length = 0;
    std::uint8_t bytes[vlsd_kept_bytes];
};

// A record waiting for its entry.
struct PendingRecord {
    std::int64_t local = 0;
    std::size_t group = 0;
    std::uint64_t index = 0;
    // A copy of the record: in place when short (as frames' records are), so that waiting costs
    // no allocation.
    void keep(const char* bytes, std::size_t size) {
        if (size <= sizeof(short_record)) {
            std::memcpy(short_record, bytes, size);
            long_record.clear();
        } else {
            long_record.assign(bytes, size);
        }
        record_size = size;
    }
    const char* record() const {
        return record_size <= sizeof(short_record) ? short_record : long_record.data();
    }

private:
    char short_record[64];
    std::size_t record_size = 0;
    std::string long_record;
};

class VlsdTrack {
public:
    explicit VlsdTrack(std::uint64_t record_id) : record_id_(record_id) {}

    std::uint64_t record_id() const { return record_id_; }
    bool base_known() const { return base_.has_value(); }
    std::uint64_t base() const { return base_.value_or(0); }
    bool inferred() const { return inferred_; }
    std::uint64_t consumed() const { return consumed_; }

    void know_base(std::uint64_t base) {
        base_ = base;
        inferred_ = false;
    }

    // An entry of `length` bytes, of which `kept` are given, passes.
    const VlsdEntry& add_entry(std::uint32_t length, std::span<const std::uint8_t> kept) {
        VlsdEntry& e = ring_[next_ % ring_.size()];
        ++next_;
        e.local = static_cast<std::int64_t>(consumed_);
        e.length = length;
        std::memcpy(e.bytes, kept.data(), kept.size());
        consumed_ += 4 + std::uint64_t{length};
        return e;
    }

    // Where a reference points from this run's base; the first reference of a run that does not
    // know its base fixes it.
    std::int64_t local_of(std::uint64_t reference) {
        if (!base_) {
            base_ = reference;  // the run's first entry lies at local 0
            inferred_ = true;
        }
        return static_cast<std::int64_t>(reference - *base_);
    }

    // A passed entry at `local`, if still kept.
    const VlsdEntry* passed(std::int64_t local) const {
        const std::size_t kept = next_ < ring_.size() ? next_ : ring_.size();
        for (std::size_t i = 1; i <= kept; ++i) {
            const VlsdEntry& e = ring_[(next_ - i) % ring_.size()];
            if (e.local == local) return &e;
            if (e.local < local) return nullptr;
        }
        return nullptr;
    }

    // The state a run that starts where this one ended begins with: the base moves on by the
    // entries passed, the kept entries stay reachable by the records right after.
    VlsdTrack successor() const {
        VlsdTrack next = *this;
        next.base_ = base() + consumed_;
        next.inferred_ = false;
        for (VlsdEntry& e : next.ring_) e.local -= static_cast<std::int64_t>(consumed_);
        next.consumed_ = 0;
        next.pending.clear();
        next.pending_head = 0;
        return next;
    }

    // An entry that the run before paired up in reading past its end: it lies before this run.
    void skip_entry(std::uint32_t length) {
        const std::uint64_t size = 4 + std::uint64_t{length};
        base_ = base() + size;
        for (VlsdEntry& e : ring_) e.local -= static_cast<std::int64_t>(size);
    }

    std::vector<PendingRecord> pending;  // in order of their entries
    std::size_t pending_head = 0;        // the ones before it are done

private:
    std::uint64_t record_id_;
    std::optional<std::uint64_t> base_;
    bool inferred_ = false;
    std::uint64_t consumed_ = 0;
    std::array<VlsdEntry, 8> ring_{};
    std::size_t next_ = 0;  // entries passed in all
};

}  // namespace trovo::mf4
