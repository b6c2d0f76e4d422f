// Painting cost of the design system's components: the day strip is repainted whenever the
// menu panel or the notch's today tab redraws, so a full day of meetings must stay cheap. And the
// cost of drawing every symbol of the table once, which a worker pays ahead of the notch's
// first opening.
#include "OrvelDesign/Components/AvatarStack.h"
#include "OrvelDesign/Components/DayStrip.h"
#include "OrvelDesign/Palette.h"
#include "OrvelDesign/SymbolDrawings.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

using namespace orvel;

namespace {

QList<OvDayStripBlock> fiftyBlocks() {
    const QColor colors[] = {Ov::Vermilion::c300(), Ov::Cobalt::c100(), Ov::Moss::c100(),
                             Ov::Amber::c100()};
    QList<OvDayStripBlock> blocks;
    for (int index = 0; index < 50; ++index) {
        blocks.append(
            OvDayStripBlock{QString::number(index),
                            QStringLiteral("Toplantı %1 — haftalık değerlendirme").arg(index),
                            index / 50.0, 0.03 + (index % 5) * 0.01, index % 3, colors[index % 4]});
    }
    return blocks;
}

void paintDayStrip(benchmark::State& state) {
    const bool showsTitles = state.range(0) != 0;
    OvDayStrip strip(fiftyBlocks(), 0.42, 46, 3, showsTitles);
    strip.resize(600, strip.height());
    QImage target(strip.size(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&target);
    painter.setRenderHint(QPainter::Antialiasing);
    strip.paint(painter); // lays out once, as the first paint after a resize does
    for (auto _ : state) {
        strip.paint(painter);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(paintDayStrip)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void paintAvatarStack(benchmark::State& state) {
    QList<OvAvatar> avatars;
    for (int index = 0; index < 5; ++index) {
        avatars.append(
            ovAvatar(QStringLiteral("Kişi %1 Soyad").arg(index), QString::number(index)));
    }
    OvAvatarStack stack(avatars, 7, 34, Qt::black);
    stack.resize(stack.sizeHint());
    QImage target(stack.size(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&target);
    painter.setRenderHint(QPainter::Antialiasing);
    for (auto _ : state) {
        stack.paint(painter);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(paintAvatarStack)->Unit(benchmark::kMicrosecond);

void drawEverySymbol(benchmark::State& state) {
    const QHash<QString, OvSymbolBuilder> builders = ovSymbolBuilders();
    for (auto _ : state) {
        for (const OvSymbolBuilder& build : builders) {
            QPainterPath drawing = build();
            benchmark::DoNotOptimize(drawing);
        }
    }
    state.counters["symbols"] = double(builders.size());
    qsizetype elements = 0;
    for (const OvSymbolBuilder& build : builders) {
        elements += build().elementCount();
    }
    state.counters["KiB"] = double(elements) * double(sizeof(QPainterPath::Element)) / 1024;
}
BENCHMARK(drawEverySymbol)->Unit(benchmark::kMillisecond);

} // namespace
