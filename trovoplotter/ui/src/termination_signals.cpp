// Termination signals handled by a thread waiting in sigwait rather than in a signal handler,
// so the window can be woken through ordinary thread-safe calls.
#include <trovoplotter/ui/termination_signals.hpp>

#include <atomic>
#include <csignal>
#include <iostream>
#include <pthread.h>
#include <thread>

namespace trovoplotter {
namespace {

std::atomic<bool> requested{false};

}  // namespace

void watch_termination_signals(std::function<void()> wake) {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    if (pthread_sigmask(SIG_BLOCK, &signals, nullptr) != 0) return;
    try {
        std::thread([signals, wake = std::move(wake)] {
            int received = 0;
            while (sigwait(&signals, &received) != 0) {
            }
            requested = true;
            if (wake) wake();
        }).detach();
    } catch (const std::system_error&) {
        std::cerr << "failed to spawn thread\n";
        std::exit(EXIT_FAILURE);
    }
}

bool termination_requested() { return requested; }

}  // namespace trovoplotter
