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
//
// The worker builds the database at once. The faces (each font's fallbacks, some milliseconds
// each) are laid out only once something waits for them: while the worker lays them out it
// holds the lock nearly throughout, and the interface thread, which needs a few faces of its own
// for the first countdown, would wait for all of them.
class FontWarmUp final {
public:
    // Starts building the database at once on `executor`, after `beforeDatabase` when given
    // (which may still change what the database takes in); `sample` is laid out in each of
    // `fonts` on the first `whenReady`.
    FontWarmUp(Scheduler& scheduler, BackgroundExecutor executor, QList<QFont> fonts,
               QString sample = sampleText(), std::function<void()> beforeDatabase = {});
    FontWarmUp(const FontWarmUp&) = delete;
    FontWarmUp& operator=(const FontWarmUp&) = delete;

    // The interface's own faces (sans, serif, monospaced, and the status item's text without a
    // style hint) and the application's font, which the settings window's widgets use. On the
    // interface thread, after the application object exists.
    [[nodiscard]] static QList<QFont> interfaceFonts();
    // Turkish and English letters, digits and the signs the interface shows, the shortcut
    // modifiers among them, which the interface faces lack and fallback faces draw.
    [[nodiscard]] static QString sampleText();

    [[nodiscard]] bool isDatabaseReady() const { return m_databaseElapsed.has_value(); }
    [[nodiscard]] bool isReady() const { return m_elapsed.has_value(); }
    // How long the worker took, once it is done with the faces.
    [[nodiscard]] std::optional<double> elapsedMilliseconds() const { return m_elapsed; }
    // Runs `then` on the scheduler's thread once the font database is built: at once when it
    // is, else after the worker has built it, in the order asked.
    void whenDatabaseReady(std::function<void()> then);
    // The same once the faces are laid out too, which the first call asks the worker for.
    void whenReady(std::function<void()> then);

private:
    void layOutFaces();
    static void runAll(std::vector<std::function<void()>>& queue);

    QList<QFont> m_fonts;
    QString m_sample;
    bool m_facesStarted = false;
    std::optional<double> m_databaseElapsed;
    std::optional<double> m_elapsed;
    std::vector<std::function<void()>> m_waitingForDatabase;
    std::vector<std::function<void()>> m_waiting;
    BackgroundRunner m_runner;
};

} // namespace orvel
