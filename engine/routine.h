#pragma once
// Timed routines as C++20 coroutines. A routine runs its first step when launched and
// resumes after each wait, measured in game seconds from the game time at which the
// wait was issued. A wait of 0 resumes on the next frame.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>

#include "ref.h"

namespace pw {

class Runtime;
class SceneObject;
class Behaviour;

struct RoutineState {
    Runtime* runtime = nullptr;
    std::coroutine_handle<> handle;
    Ref<SceneObject> owner;
    Behaviour* launcher = nullptr;
    std::shared_ptr<Life> launcherLife;
    std::string name;
    uint64_t id = 0;
    double resumeAt = 0.0;    // game time at which the current wait is over
    int64_t waitFrame = 0;    // frame in which the current wait was issued
    bool waiting = false;
    bool running = false;
    bool stopped = false;     // ended from outside; freed once it is not running
    bool done = false;
};

class Routine {
public:
    struct promise_type {
        std::shared_ptr<RoutineState> state;
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = nullptr; }
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = o.h_;
            o.h_ = nullptr;
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();  // never launched
    }
    Handle release() {
        Handle h = h_;
        h_ = nullptr;
        return h;
    }
    explicit operator bool() const { return bool(h_); }

private:
    Handle h_;
};

// What launch() gives back: stop it, or ask whether it still runs.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::weak_ptr<RoutineState> s) : s_(std::move(s)) {}
    bool running() const {
        auto s = s_.lock();
        return s && !s->done && !s->stopped;
    }
    void stop() {
        if (auto s = s_.lock()) s->stopped = true;
    }
    uint64_t id() const {
        auto s = s_.lock();
        return s ? s->id : 0;
    }

private:
    std::weak_ptr<RoutineState> s_;
};

struct Wait {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
    void await_resume() const noexcept {}
};

inline Wait wait(double seconds) { return Wait{seconds}; }

}  // namespace pw
