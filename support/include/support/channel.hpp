// Unbounded multi-producer, single-consumer channel with a non-blocking receive.
// Threads hand values over only through these; the application state itself is never locked.
// Dropping every sender disconnects the channel for the receiver; dropping the receiver makes
// further sends fail, so a producer notices that nobody listens any more.
#pragma once

#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace support {

enum class ReceiveStatus { Value, Empty, Disconnected };

namespace detail {
template <class T>
struct ChannelState {
    std::mutex mutex;
    std::deque<T> queue;
    int senders = 1;
    bool receiver_alive = true;
};
}  // namespace detail

template <class T>
class Sender {
public:
    explicit Sender(std::shared_ptr<detail::ChannelState<T>> state) : state_(std::move(state)) {}
    Sender(const Sender& other) : state_(other.state_) {
        if (state_) {
            std::lock_guard lock(state_->mutex);
            ++state_->senders;
        }
    }
    Sender(Sender&& other) noexcept = default;
    Sender& operator=(const Sender&) = delete;
    Sender& operator=(Sender&&) = delete;
    ~Sender() {
        if (state_) {
            std::lock_guard lock(state_->mutex);
            --state_->senders;
        }
    }

    // False when the receiver is gone; the value is then dropped.
    bool send(T value) {
        std::lock_guard lock(state_->mutex);
        if (!state_->receiver_alive) return false;
        state_->queue.push_back(std::move(value));
        return true;
    }

private:
    std::shared_ptr<detail::ChannelState<T>> state_;
};

template <class T>
class Receiver {
public:
    explicit Receiver(std::shared_ptr<detail::ChannelState<T>> state) : state_(std::move(state)) {}
    Receiver(const Receiver&) = delete;
    Receiver& operator=(const Receiver&) = delete;
    Receiver(Receiver&&) noexcept = default;
    Receiver& operator=(Receiver&& other) noexcept {
        if (this != &other) {
            close();
            state_ = std::move(other.state_);
        }
        return *this;
    }
    ~Receiver() { close(); }

    // Never blocks. Values queued before the last sender left are still delivered.
    ReceiveStatus try_receive(T& out) {
        std::lock_guard lock(state_->mutex);
        if (!state_->queue.empty()) {
            out = std::move(state_->queue.front());
            state_->queue.pop_front();
            return ReceiveStatus::Value;
        }
        return state_->senders == 0 ? ReceiveStatus::Disconnected : ReceiveStatus::Empty;
    }

    // Moves everything queued so far into `out`, in order, with one lock. Returns the status
    // after draining: Empty or Disconnected.
    template <class Container>
    ReceiveStatus drain(Container& out) {
        std::deque<T> taken;
        bool disconnected;
        {
            std::lock_guard lock(state_->mutex);
            taken.swap(state_->queue);
            disconnected = state_->senders == 0;
        }
        for (auto& value : taken) out.push_back(std::move(value));
        return disconnected ? ReceiveStatus::Disconnected : ReceiveStatus::Empty;
    }

private:
    void close() {
        if (!state_) return;
        std::deque<T> dropped;  // released outside the lock
        {
            std::lock_guard lock(state_->mutex);
            state_->receiver_alive = false;
            dropped.swap(state_->queue);
        }
        state_.reset();
    }

    std::shared_ptr<detail::ChannelState<T>> state_;
};

template <class T>
std::pair<Sender<T>, Receiver<T>> make_channel() {
    auto state = std::make_shared<detail::ChannelState<T>>();
    return {Sender<T>(state), Receiver<T>(state)};
}

}  // namespace support
