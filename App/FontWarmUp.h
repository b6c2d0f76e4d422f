#pragma once

#include "OrvelBase/BackgroundRunner.h"

#include <QFont>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace orvel {

class Scheduler;

// Readies the fonts the interface draws with off the interface thread, as early in the start as
// the application object allows. The first text laid out in a process builds the font
// database (fontconfig's cache and every installed face, a few hundred milliseconds with a
// large font collection) and works out the fallback families of each font; Qt keeps both for
// the whole process behind one lock, so once a worker has done it the interface thread finds it
// done. Only the font engines (a face per size, cheap) are still made per thread.
class FontWarmUp final {
public:
    // Starts at once on `executor`: lays out `sample` in each of `fonts`.
    FontWarmUp(Scheduler& scheduler, BackgroundExecutor executor, QList<QFont> fonts,
               QString sample = sampleText());
    FontWarmUp(const FontWarmUp&) = delete;
    FontWarmUp& operator=(const FontWarmUp&) = delete;

    // The interface's own faces (sans, serif, monospaced, and the status item's text without a
    // style hint) and the application's font, which the settings window's widgets use. On the
    // interface thread, after the application object exists.
    [[nodiscard]] static QList<QFont> interfaceFonts();
    // Turkish and English letters, digits and the signs the interface shows, the shortcut
    // modifiers among them, which the interface faces lack and fallback faces draw.
    [[nodiscard]] static QString sampleText();

    [[nodiscard]] bool isReady() const { return m_elapsed.has_value(); }
    // How long the worker took, once it is done.
    [[nodiscard]] std::optional<double> elapsedMilliseconds() const { return m_elapsed; }
    // Runs `then` on the scheduler's thread once the fonts are ready: at once when they are,
    // else after the worker is done, in the order asked.
    void whenReady(std::function<void()> then);

private:
    std::optional<double> m_elapsed;
    std::vector<std::function<void()>> m_waiting;
    BackgroundRunner m_runner;
};

} // namespace orvel
