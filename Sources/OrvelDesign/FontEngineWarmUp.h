#pragma once

#include "OrvelBase/Scheduler.h"

#include <QFont>
#include <QList>

#include <functional>

namespace orvel {

// Readies the font engines of many fonts ahead of a view that needs them all at once, one font
// per turn of the event loop. Each font of a new size or weight costs its thread a fontconfig
// match and often a face of its own (a millisecond or more each with many fonts installed), and
// the expanded notch lays out dozens of them in one go; readied while the pointer rests on the
// notch, they no longer hold up the frame that opens it. Qt keeps engines per thread, so this
// runs on the thread that draws. Interface thread only.
class FontEngineWarmUp final {
public:
    // What readying a font does; by default laying out a short sample in it.
    using Prepare = std::function<void(const QFont&)>;

    explicit FontEngineWarmUp(Scheduler& scheduler, Prepare prepare = layOutSample);
    FontEngineWarmUp(const FontEngineWarmUp&) = delete;
    FontEngineWarmUp& operator=(const FontEngineWarmUp&) = delete;

    // Readies `fonts`, the first on the next turn; once only: later calls do nothing, so callers
    // may ask on every occasion that suggests the fonts will soon be needed.
    void start(QList<QFont> fonts);
    [[nodiscard]] bool hasStarted() const { return m_hasStarted; }
    // Every font has been readied.
    [[nodiscard]] bool isDone() const { return m_hasStarted && m_next >= m_fonts.size(); }
    // Runs `then` once every font has been readied: at once when they have been, otherwise in
    // the turn that readies the last one. A later call replaces a `then` still waiting.
    void whenDone(std::function<void()> then);

    // Lays out a sample of interface text (Turkish letters and digits) in `font`.
    static void layOutSample(const QFont& font);

private:
    void prepareNext();

    Scheduler& m_scheduler;
    Prepare m_prepare;
    QList<QFont> m_fonts;
    qsizetype m_next = 0;
    bool m_hasStarted = false;
    std::function<void()> m_then;
    // Cancelled with the warm-up, so no turn runs after it is gone.
    TaskHandle m_turn;
};

} // namespace orvel
