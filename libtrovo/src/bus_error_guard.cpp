// The SIGBUS handler behind BusErrorGuard. It runs on the thread whose read faulted, so it only
// reads a fixed table of atomics and makes one system call; a fault outside every guarded range
// goes to whoever handled SIGBUS before, or ends the process as it would have.
#include "bus_error_guard.hpp"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <mutex>

namespace trovo {

namespace {

struct GuardSlot {
    std::atomic<bool> taken{false};
    std::atomic<std::uintptr_t> begin{0};
    std::atomic<std::uintptr_t> end{0};  // 0 while the slot guards nothing
    std::atomic<bool> faulted{false};
};

// Enough for every decode the window and the tools run at once.
constexpr int slot_count = 64;
GuardSlot slots[slot_count];

std::uintptr_t page_size = 4096;
struct sigaction earlier_action {};

void pass_on(int signal, siginfo_t* info, void* context) {
    if ((earlier_action.sa_flags & SA_SIGINFO) != 0 && earlier_action.sa_sigaction != nullptr) {
        earlier_action.sa_sigaction(signal, info, context);
    } else if (earlier_action.sa_handler != SIG_DFL && earlier_action.sa_handler != SIG_IGN) {
        earlier_action.sa_handler(signal);
    } else {
        // Ignoring a fault would repeat it forever: the default action, when the read repeats.
        struct sigaction fallback {};
        fallback.sa_handler = SIG_DFL;
        ::sigaction(SIGBUS, &fallback, nullptr);
    }
}

void on_bus_error(int signal, siginfo_t* info, void* context) {
    const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
    for (GuardSlot& slot : slots) {
        const std::uintptr_t end = slot.end.load(std::memory_order_acquire);
        if (address >= end || address < slot.begin.load(std::memory_order_acquire)) continue;
        // Zeros from the faulting page to the end of the range: the rest of the file is gone too,
        // and one call spares a signal per page.
        const std::uintptr_t first = address & ~(page_size - 1);
        const std::uintptr_t last = (end + page_size - 1) & ~(page_size - 1);
        void* const zeros = ::mmap(reinterpret_cast<void*>(first), last - first, PROT_READ,
                                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
        if (zeros == MAP_FAILED) break;
        slot.faulted.store(true, std::memory_order_release);
        return;
    }
    pass_on(signal, info, context);
}

void install_handler() {
    const long page = ::sysconf(_SC_PAGESIZE);
    if (page > 0) page_size = static_cast<std::uintptr_t>(page);
    struct sigaction action {};
    action.sa_sigaction = on_bus_error;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGBUS, &action, &earlier_action);
}

}  // namespace

BusErrorGuard::BusErrorGuard(const void* begin, std::size_t length) {
    static std::once_flag installed;
    std::call_once(installed, install_handler);
    for (int i = 0; i < slot_count; ++i) {
        bool expected = false;
        if (!slots[i].taken.compare_exchange_strong(expected, true)) continue;
        const auto first = reinterpret_cast<std::uintptr_t>(begin);
        slots[i].faulted.store(false);
        slots[i].begin.store(first, std::memory_order_release);
        slots[i].end.store(first + length, std::memory_order_release);
        slot_ = i;
        return;
    }
}

BusErrorGuard::~BusErrorGuard() {
    if (slot_ < 0) return;
    GuardSlot& slot = slots[slot_];
    slot.end.store(0, std::memory_order_release);
    slot.begin.store(0, std::memory_order_release);
    slot.taken.store(false, std::memory_order_release);
}

bool BusErrorGuard::faulted() const {
    return slot_ >= 0 && slots[slot_].faulted.load(std::memory_order_acquire);
}

}  // namespace trovo
