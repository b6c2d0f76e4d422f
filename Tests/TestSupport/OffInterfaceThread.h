#pragma once

#include <QCoreApplication>
#include <QEventLoop>

#include <chrono>
#include <future>
#include <type_traits>
#include <utility>

namespace orvel::testsupport {

// Runs `work` on a thread of its own, as the application runs a call that blocks on another
// program, and hands back its result. The calling thread (the test's, standing for the interface
// thread) keeps its event loop turning meanwhile, so a service the test serves in-process still
// answers. Waits for as long as the work takes: the work's own bound is what a test checks.
template <typename Work> std::invoke_result_t<std::decay_t<Work>&> offInterfaceThread(Work&& work) {
    std::future<std::invoke_result_t<std::decay_t<Work>&>> result =
        std::async(std::launch::async, std::forward<Work>(work));
    while (result.wait_for(std::chrono::milliseconds(2)) != std::future_status::ready) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return result.get();
}

} // namespace orvel::testsupport
