/*
 * Runs two timed jobs on a background runner: the font database first, then the layout of a sample
 * text in each font. Completions come back through the scheduler, record the elapsed time, which
 * doubles as the ready flag, and release the callbacks queued for that stage. The layout job needs
 * the database stage finished, because it adds to that stage's time.
 */
#include "App/FontWarmUp.h"

#include "OrvelBase/Logging.h"
#include "OrvelDesign/Typography.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QTextLayout>

namespace orvel {

FontWarmUp::FontWarmUp(Scheduler& scheduler, BackgroundExecutor executor, QList<QFont> fonts,
                       QString sample, std::function<void()> beforeDatabase)
    : m_fonts(std::move(fonts))
    , m_sample(std::move(sample))
    , m_runner(scheduler, std::move(executor)) {
    m_runner.run(
        [beforeDatabase = std::move(beforeDatabase)] {
            QElapsedTimer timer;
            timer.start();
            if (beforeDatabase) {
                beforeDatabase();
            }
            (void)QFontDatabase::families();
            // Nanoseconds to milliseconds: 250,000,000 ns gives 250.0.
            return double(timer.nsecsElapsed()) / 1e6;
        },
        [this](double elapsed) {
            // Set before the callbacks run, so that one calling `whenDatabaseReady` again from
            // inside is run at once and not queued.
            m_databaseElapsed = elapsed;
            runAll(m_waitingForDatabase);
            if (!m_waiting.empty()) {
                layOutFaces();
            }
        });
}

void FontWarmUp::layOutFaces() {
    m_facesStarted = true;
    m_runner.run(
        [fonts = m_fonts, sample = m_sample] {
            QElapsedTimer timer;
            timer.start();
            for (const QFont& font : fonts) {
                // A layout resolves the font, its fallback families and a fallback face for
                // every sign the font lacks, as the interface's first label would.
                QTextLayout layout(sample, font);
                layout.beginLayout();
                layout.createLine();
                layout.endLayout();
            }
            return double(timer.nsecsElapsed()) / 1e6;
        },
        [this](double elapsed) {
            // The two jobs' working times added, without any pause between them: 300 ms and 40 ms
            // give 340.
            m_elapsed = *m_databaseElapsed + elapsed;
            qCInfo(lcLifecycle).noquote()
                << QStringLiteral("yazı tipleri hazır: %1 ms").arg(*m_elapsed, 0, 'f', 0);
            runAll(m_waiting);
        });
}

void FontWarmUp::runAll(std::vector<std::function<void()>>& queue) {
    std::vector<std::function<void()>> waiting;
    // Empties the member before anything is called, so a callback never changes the list being
    // walked.
    waiting.swap(queue);
    for (const std::function<void()>& then : waiting) {
        then();
    }
}

QList<QFont> FontWarmUp::interfaceFonts() {
    QFont statusText;
    statusText.setFamilies({QStringLiteral("Noto Sans"), QStringLiteral("DejaVu Sans")});
    statusText.setWeight(QFont::Bold);
    return {Ov::UI::body(), Ov::Mono::s(), Ov::Display::xs(), statusText, QApplication::font()};
}

QString FontWarmUp::sampleText() {
    return QStringLiteral("Toplantı 09:41 — ÇĞİÖŞÜ çğıöşü AaZz 0123456789 %°•·…→←↑↓✓⏎⌫");
}

void FontWarmUp::whenDatabaseReady(std::function<void()> then) {
    if (isDatabaseReady()) {
        then();
        return;
    }
    m_waitingForDatabase.push_back(std::move(then));
}

void FontWarmUp::whenReady(std::function<void()> then) {
    if (isReady()) {
        then();
        return;
    }
    m_waiting.push_back(std::move(then));
    // While the database is still being built the request only waits; the constructor's completion
    // finds it in the queue and starts the layout.
    if (isDatabaseReady() && !m_facesStarted) {
        layOutFaces();
    }
}

} // namespace orvel
