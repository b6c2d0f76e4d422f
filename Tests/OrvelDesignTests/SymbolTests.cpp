/*
 * Checks the symbol table two ways: by name, against the hand-kept list and against names scraped
 * from the project's sources, and by look, by painting drawings and measuring them. rendered()
 * paints a symbol on a transparent square and coverage() turns the square into a share of solid
 * pixels, so visibility and stroke weight become comparisons of numbers. Where two requests must
 * give the very same drawing, the tests compare addresses instead of pixels.
 */
#include "SymbolNames.h"

#include "OrvelDesign/Symbols.h"

#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <thread>

using namespace orvel;

namespace {

// Share of the cell's pixels that the symbol covers.
double coverage(const QImage& image) {
    // A pixel counts once its alpha passes 128, so the faint outer part of an antialiased edge is
    // left out. In a 48 by 48 cell there are 2304 pixels, and a share above 0.04 means at least 93
    // of them. The image must not be empty, since its area is the divisor.
    int painted = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            painted += qAlpha(image.pixel(x, y)) > 128 ? 1 : 0;
        }
    }
    return static_cast<double>(painted) / (image.width() * image.height());
}

QImage rendered(QStringView name, int side = 48, OvSymbolWeight weight = OvSymbolWeight::regular) {
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels; without this fill coverage() would count garbage.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    ovDrawSymbol(painter, name, QRectF(0, 0, side, side), Qt::black, weight);
    return image;
}

// Symbol names in the project's code: string literals on lines that hand a symbol to the design
// system (systemImage / symbolName fields, icon buttons, direct drawing).
QSet<QString> symbolNamesInSources() {
    // The filter works line by line, so a literal is collected when it stands on the same line as
    // one of these words.
    static const QRegularExpression hands(
        QStringLiteral("systemImage|symbolName|SymbolName|ovDrawSymbol|ovSymbol|OvIconButton"));
    // Takes a whole literal of lowercase letters, digits and inner dots, starting with a letter:
    // "bell.fill" and "battery.100" match, "Bell" and "two words" do not. A plain lowercase word
    // on a matching line is taken for a symbol name too.
    static const QRegularExpression literal(
        QStringLiteral("\"([a-z][a-z0-9]*(?:\\.[a-z0-9]+)*)\""));
    QSet<QString> names;
    for (const char* folder : {"Sources", "App"}) {
        QDirIterator files(QStringLiteral(ORVEL_SOURCE_DIR "/") + QLatin1String(folder),
                           {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
                continue;
            }
            const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
            for (const QString& line : lines) {
                if (!line.contains(hands)) {
                    continue;
                }
                auto matches = literal.globalMatch(line);
                while (matches.hasNext()) {
                    names.insert(matches.next().captured(1));
                }
            }
        }
    }
    return names;
}

} // namespace

TEST(Symbols, EveryNameTheInterfaceUsesHasADrawing) {
    for (const char* name : kInterfaceSymbolNames) {
        EXPECT_TRUE(ovHasSymbol(QString::fromLatin1(name))) << name;
    }
}

TEST(Symbols, EveryNameInTheProjectsCodeHasADrawing) {
    for (const QString& name : symbolNamesInSources()) {
        EXPECT_TRUE(ovHasSymbol(name)) << name.toStdString();
    }
}

TEST(Symbols, EveryDrawingIsVisibleAndStaysOnItsGrid) {
    // Leaves half a unit of slack on each side: the rectangle runs from -0.5 to ovSymbolGrid +
    // 0.5.
    const QRectF grid(-0.5, -0.5, ovSymbolGrid + 1, ovSymbolGrid + 1);
    for (const QString& name : ovSymbolNames()) {
        const QPainterPath* drawing = ovSymbolPath(name);
        // Has to stop the test, because the next line dereferences the pointer.
        ASSERT_NE(drawing, nullptr);
        EXPECT_TRUE(grid.contains(drawing->boundingRect())) << name.toStdString();
        const double covered = coverage(rendered(name));
        EXPECT_GT(covered, 0.04) << name.toStdString();
        // The upper bound catches a drawing that has turned into a solid block, which the lower
        // bound would let through.
        EXPECT_LT(covered, 0.85) << name.toStdString();
    }
}

TEST(Symbols, VariantsDifferFromTheirBase) {
    const char* pairs[][2] = {
        {"bell", "bell.fill"},
        {"bell", "bell.slash"},
        {"mic.fill", "mic.slash.fill"},
        {"battery.25percent", "battery.75percent"},
        {"moon", "moon.fill"},
        {"checkmark.circle", "checkmark.circle.fill"},
        {"speaker.wave.1.fill", "speaker.wave.3.fill"},
    };
    for (const auto& pair : pairs) {
        // Both images have the same size and format, so QImage's comparison comes down to the
        // pixels.
        EXPECT_NE(rendered(QString::fromLatin1(pair[0])), rendered(QString::fromLatin1(pair[1])))
            << pair[0] << " / " << pair[1];
    }
}

TEST(Symbols, AnUnknownNameDrawsAVisiblePlaceholder) {
    EXPECT_FALSE(ovHasSymbol(u"no.such.symbol"));
    EXPECT_GT(coverage(rendered(u"no.such.symbol")), 0.04);
    // Equal addresses show that unknown names share one placeholder drawing.
    EXPECT_EQ(&ovSymbolDrawing(u"no.such.symbol"), &ovSymbolDrawing(u"other.missing"));
}

TEST(SymbolWeights, StrokesThickenWithTheWeightWhileFilledDrawingsStayAsTheyAre) {
    EXPECT_EQ(&ovSymbolDrawing(u"bell"), &ovSymbolDrawing(u"bell", OvSymbolWeight::regular));
    const OvSymbolWeight lightToHeavy[] = {OvSymbolWeight::light, OvSymbolWeight::regular,
                                           OvSymbolWeight::medium, OvSymbolWeight::semibold};
    for (const char* name : {"bell", "xmark", "chevron.down", "calendar", "bell.slash", "circle"}) {
        // Starting from zero makes the light weight prove that it paints something at all.
        double previous = 0;
        for (OvSymbolWeight weight : lightToHeavy) {
            // A side of 96 instead of 48 gives four times the pixels, so a small change in stroke
            // width still moves the count.
            const double covered = coverage(rendered(QString::fromLatin1(name), 96, weight));
            EXPECT_GT(covered, previous) << name << " weight " << static_cast<int>(weight);
            previous = covered;
        }
    }
    for (const char* name : {"play.fill", "bell.fill", "speaker.wave.2.fill",
                             "rectangle.lefthalf.filled", "person.fill.xmark"}) {
        const QString symbol = QString::fromLatin1(name);
        for (OvSymbolWeight weight : lightToHeavy) {
            // The same address for each weight means a filled drawing has no variant per weight.
            EXPECT_EQ(&ovSymbolDrawing(symbol, weight), &ovSymbolDrawing(symbol)) << name;
        }
    }
}

TEST(SymbolWeights, EveryWeightStaysOnTheGridAndVisible) {
    const QRectF grid(-0.5, -0.5, ovSymbolGrid + 1, ovSymbolGrid + 1);
    // Tests the two ends of the weight range, with bounds wider than those for regular (0.03 and
    // 0.9) because light strokes cover less and semibold ones more.
    for (OvSymbolWeight weight : {OvSymbolWeight::light, OvSymbolWeight::semibold}) {
        for (const QString& name : ovSymbolNames()) {
            const QPainterPath* drawing = ovSymbolPath(name, weight);
            ASSERT_NE(drawing, nullptr) << name.toStdString();
            EXPECT_TRUE(grid.contains(drawing->boundingRect())) << name.toStdString();
            const double covered = coverage(rendered(name, 48, weight));
            EXPECT_GT(covered, 0.03) << name.toStdString();
            EXPECT_LT(covered, 0.9) << name.toStdString();
        }
    }
}

TEST(SymbolWeights, DrawingsPreparedOnAWorkerKeepTheirWeight) {
    // A worker prepares the table while this thread asks for some of the same drawings. No
    // assertion returns before the join: a thread left running would end the whole program.
    std::thread worker([] { ovPrepareSymbols(OvSymbolWeight::medium); });
    for (const QString& name : ovSymbolNames()) {
        EXPECT_NE(ovSymbolPath(name, OvSymbolWeight::medium), nullptr) << name.toStdString();
    }
    worker.join();
    for (const char* name : {"bell", "xmark", "calendar"}) {
        const QString symbol = QString::fromLatin1(name);
        // Whichever thread prepared the drawing, its coverage must lie strictly between regular
        // and semibold; a drawing stored under the wrong weight would equal one of them.
        const double medium = coverage(rendered(symbol, 96, OvSymbolWeight::medium));
        EXPECT_GT(medium, coverage(rendered(symbol, 96))) << name;
        EXPECT_LT(medium, coverage(rendered(symbol, 96, OvSymbolWeight::semibold))) << name;
    }
}
