/*
 * Runs closures on one dedicated thread that iterates a private main context. The constructor
 * returns once that thread has made the context its default; post() wraps each closure in a
 * one-shot source for the loop to dispatch. The cancellable helpers keep GIO calls out of the
 * header, whose call() template needs them.
 */
#include <gio/gio.h>

#include "Platform/EventStore/GLibWorker.h"

#include <utility>

namespace orvel {

namespace {

gboolean runPosted(gpointer data) {
    (*static_cast<std::function<void()>*>(data))();
    return G_SOURCE_REMOVE;
}

void deletePosted(gpointer data) {
    delete static_cast<std::function<void()>*>(data);
}

} // namespace

GLibWorker::GLibWorker()
    : m_context(g_main_context_new())
    , m_loop(g_main_loop_new(m_context, FALSE)) {
    std::mutex startMutex;
    std::condition_variable started;
    bool running = false;
    m_thread = std::thread([this, &startMutex, &started, &running] {
        g_main_context_push_thread_default(m_context);
        {
            const std::lock_guard lock(startMutex);
            running = true;
            // Notified under the lock, because these are the constructor's locals and it may
            // return once the mutex is free.
            started.notify_all();
        }
        g_main_loop_run(m_loop);
        // What is still queued (objects released on their own context) is dispatched before the
        // context goes.
        while (g_main_context_iteration(m_context, FALSE)) {
        }
        g_main_context_pop_thread_default(m_context);
    });
    std::unique_lock lock(startMutex);
    started.wait(lock, [&] { return running; });
}

GLibWorker::~GLibWorker() {
    // Posted, not called directly: a quit that came before g_main_loop_run would be lost. Work
    // queued earlier at this priority still runs first.
    post([loop = m_loop] { g_main_loop_quit(loop); });
    if (m_thread.joinable()) {
        m_thread.join();
    }
    g_main_loop_unref(m_loop);
    g_main_context_unref(m_context);
}

void GLibWorker::post(std::function<void()> work) {
    GSource* source = g_idle_source_new();
    // Idle sources default to a lower priority, which steady signal traffic could starve.
    g_source_set_priority(source, G_PRIORITY_DEFAULT);
    // The destroy notify frees the closure even if it is never dispatched.
    g_source_set_callback(source, runPosted, new std::function<void()>(std::move(work)),
                          deletePosted);
    g_source_attach(source, m_context);
    g_source_unref(source);
}

void GLibWorker::CancellableDeleter::operator()(GCancellable* cancellable) const {
    g_object_unref(cancellable);
}

GLibWorker::CancellablePtr GLibWorker::newCancellable() {
    return CancellablePtr(g_cancellable_new(), CancellableDeleter{});
}

bool GLibWorker::isCancelled(GCancellable* cancellable) {
    return g_cancellable_is_cancelled(cancellable) != FALSE;
}

void GLibWorker::cancel(GCancellable* cancellable) {
    g_cancellable_cancel(cancellable);
}

} // namespace orvel
