/*
 * Readies a list of fonts one per scheduler turn, each turn scheduling the next until the list is
 * used up, then runs the waiting callback.
 */
#include "OrvelDesign/FontEngineWarmUp.h"

#include "OrvelBase/InterfaceThread.h"

#include <QTextLayout>

#include <utility>

namespace orvel {

FontEngineWarmUp::FontEngineWarmUp(Scheduler& scheduler, Prepare prepare)
    : m_scheduler(scheduler)
    , m_prepare(std::move(prepare)) {
    assertInterfaceThread();
}

void FontEngineWarmUp::start(QList<QFont> fonts) {
    assertInterfaceThread();
    if (m_hasStarted) {
        return;
    }
    m_hasStarted = true;
    m_fonts = std::move(fonts);
    m_turn = m_scheduler.after(0, [this] { prepareNext(); });
}

// May be called before start, in which case `then` waits.
void FontEngineWarmUp::whenDone(std::function<void()> then) {
    assertInterfaceThread();
    if (isDone()) {
        m_then = nullptr;
        if (then) {
            then();
        }
        return;
    }
    m_then = std::move(then);
}

void FontEngineWarmUp::prepareNext() {
    // An empty list still gets one turn: no font is prepared, but a waiting callback runs.
    if (m_next < m_fonts.size()) {
        m_prepare(m_fonts[m_next++]);
    }
    if (m_next < m_fonts.size()) {
        // The exchange empties m_then before the call, so the callback runs once and may itself
        // call whenDone.
        m_turn = m_scheduler.after(0, [this] { prepareNext(); });
    } else if (std::function<void()> then = std::exchange(m_then, nullptr)) {
        then();
    }
}

void FontEngineWarmUp::layOutSample(const QFont& font) {
    // The shaping of a line makes the engine for the Latin script, the one interface text uses.
    QTextLayout layout(QStringLiteral("Toplantı İçerik 12:30"), font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
}

} // namespace orvel
