// Set-up work that splits into independent pieces runs them at once: each on
// a thread of its own, the results handed back in the order of the tasks.
// For start-up only (threads are made per call), never for a frame.
#pragma once

#include <functional>
#include <future>
#include <system_error>
#include <vector>

// Starts a task on a thread of its own; where no thread can be had, it runs
// when its result is asked for.
template <class Task>
auto ofStartInBackground(const Task& task) -> std::future<decltype(task())> {
    try {
        return std::async(std::launch::async, task);
    } catch (const std::system_error&) {
        return std::async(std::launch::deferred, task);
    }
}

// Each task must only read what it shares with the others and with the
// caller; the caller waits for all of them. A task that gets no thread runs
// on the caller's when its result is collected. A task's exception reaches
// the caller.
template <class Result>
std::vector<Result> ofRunSideBySide(const std::vector<std::function<Result()>>& tasks) {
    std::vector<std::future<Result>> running;
    running.reserve(tasks.size());
    for (const auto& task : tasks)
        // One task alone gains nothing from a thread.
        running.push_back(tasks.size() == 1 ? std::async(std::launch::deferred, task) : ofStartInBackground(task));
    std::vector<Result> results;
    results.reserve(running.size());
    for (auto& result : running) results.push_back(result.get());
    return results;
}

// The same for tasks that leave their results where the caller gave them room.
inline void ofRunSideBySide(const std::vector<std::function<void()>>& tasks) {
    std::vector<std::function<bool()>> wrapped;
    wrapped.reserve(tasks.size());
    for (const auto& task : tasks)
        wrapped.push_back([&task] {
            task();
            return true;
        });
    ofRunSideBySide(wrapped);
}
