// Termination signals handled by a thread waiting in sigwait rather than in a signal handler,
// so the window can be woken through ordinary thread-safe calls.
#include <trovoplotter/ui/termination_signals.hpp>

#include <trovoplotter/core/app/detached_thread.hpp>

#include <atomic>
#include <csignal>
#include <pthread.h>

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
    start_detached("termination signal watcher", [signals, wake = std::move(wake)] {
        int received = 0;
        while (sigwait(&signals, &received) != 0) {
        }
        requested = true;
        if (wake) wake();
    });
}

bool termination_requested() { return requested; }

}  // namespace trovoplotter
