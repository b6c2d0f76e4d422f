// A frame of the notch's content fading in: every opening, tab and pane change fades the new
// content in over a dozen frames while the surface grows. The content here is a grid of labels,
// as text-heavy as the expanded notch's tabs; each iteration is one frame of the fade, painted
// whole (the surface moves, so every frame repaints the window).
#include "NotchKit/NotchController.h"
#include "NotchKit/NotchRootView.h"
#include "OrvelBase/ManualScheduler.h"
#include "Platform/Screens/InProcessScreenList.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>

#include <benchmark/benchmark.h>

using namespace orvel;

namespace {

ScreenReport notchedScreen() {
    ScreenReport report;
    report.name = QStringLiteral("eDP-1");
    report.geometry = QRect(0, 0, 1512, 982);
    report.availableGeometry = report.geometry.adjusted(0, 37, 0, 0);
    report.scale = 1;
    report.topSafeAreaInset = 32;
    report.auxiliaryTopLeftArea = QRect(0, 0, 655, 32);
    report.auxiliaryTopRightArea = QRect(840, 0, 1512 - 840, 32);
    return report;
}

QWidget* labelGrid() {
    auto* content = new QWidget;
    auto* grid = new QGridLayout(content);
    for (int row = 0; row < 8; ++row) {
        for (int column = 0; column < 6; ++column) {
            auto* label =
                new QLabel(QStringLiteral("Toplantı %1 · İçerik %2").arg(row).arg(column));
            label->setStyleSheet(QStringLiteral("color: #e4ded2; background: transparent;"));
            grid->addWidget(label, row, column);
        }
    }
    return content;
}

void fadeFrame(benchmark::State& state) {
    ManualScheduler scheduler;
    InProcessScreenList screens({notchedScreen()}, 0);
    NotchController controller(scheduler, screens);
    controller.install(nullptr);
    controller.remove();
    NotchRootView view(controller, scheduler, [](const NotchPresentation& presentation) {
        return presentation.state == NotchState::expanded ? labelGrid() : nullptr;
    });
    view.resize(controller.canvas().toSize());
    view.show();
    QImage frame(view.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        state.PauseTiming();
        controller.setState(NotchState::calm);
        scheduler.advance(1);
        controller.setState(NotchState::expanded);
        // No event loop runs here: the new content's layout requests and the replaced content's
        // deletion wait in the posted queue until sent, and would pile up with every iteration
        // (deletions posted outside a loop go only when asked for by their type).
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Into the fade, where the content shows at part of its opacity.
        scheduler.advance(0.05);
        frame.fill(Qt::transparent);
        view.render(&frame); // the fade's first visible frame renders the new content
        scheduler.advance(1.0 / 60);
        state.ResumeTiming();
        frame.fill(Qt::transparent);
        view.render(&frame);
        benchmark::ClobberMemory();
    }
}

} // namespace

BENCHMARK(fadeFrame)->Unit(benchmark::kMicrosecond);
