#include "App/FontWarmUp.h"

#include "OrvelBase/Logging.h"
#include "OrvelDesign/Typography.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QTextLayout>

namespace orvel {

FontWarmUp::FontWarmUp(Scheduler& scheduler, BackgroundExecutor executor, QList<QFont> fonts,
                       QString sample)
    : m_runner(scheduler, std::move(executor)) {
    m_runner.run(
        [fonts = std::move(fonts), sample = std::move(sample)] {
            QElapsedTimer timer;
            timer.start();
            (void)QFontDatabase::families();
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
            m_elapsed = elapsed;
            qCInfo(lcLifecycle).noquote()
                << QStringLiteral("yazı tipleri hazır: %1 ms").arg(elapsed, 0, 'f', 0);
            std::vector<std::function<void()>> waiting;
            waiting.swap(m_waiting);
            for (const std::function<void()>& then : waiting) {
                then();
            }
        });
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

void FontWarmUp::whenReady(std::function<void()> then) {
    if (isReady()) {
        then();
        return;
    }
    m_waiting.push_back(std::move(then));
}

} // namespace orvel
