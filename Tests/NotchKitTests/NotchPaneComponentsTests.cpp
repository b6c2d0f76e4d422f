/*
 * Checks the parts that notch panes are built from: tint colours, tool descriptors, clickable
 * chips and icons, texts that shrink, wrap or elide, and the divider between figures. Most widgets
 * are never shown: a test gives them a size, sends them mouse events or asks what they would draw.
 * The two tests that depend on a layout or on painted pixels show a window and process events
 * first. Text widths are taken as fractions of the size hint or checked through line counts,
 * because the exact measures depend on the font.
 */
#include "NotchKit/NotchPaneComponents.h"
#include "NotchKit/NotchToolDescriptor.h"

#include "OrvelDesign/Environment.h"
#include "OrvelDesign/Palette.h"
#include "OrvelDesign/Typography.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace orvel;

namespace {

// Sends both events straight to the widget and waits for their handling, so a caller can check the
// effect at once without an event loop. No child is looked up under the point, which is in the
// widget's own coordinates. On the release the left button is the one that changed, but it no
// longer counts as held.
void clickAt(QWidget& widget, QPoint point) {
    const QPointF global = widget.mapToGlobal(QPointF(point));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(point), global, Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(point), global, Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &release);
}

TEST(NotchToolTint, ColoursOfEachTint) {
    const OvAccent& accent = OvAccent::defaultAccent();
    struct Case {
        NotchToolTint tint;
        QColor foreground;
        QColor background;
    };
    // Takes the colour by value, so setting the opacity leaves the palette's colour as it was.
    auto at = [](QColor color, double opacity) {
        color.setAlphaF(static_cast<float>(opacity));
        return color;
    };
    const Case cases[] = {
        {NotchToolTint::accent, accent.soft(), accent.dim()},
        {NotchToolTint::cobalt, OvOn::cobalt(), at(OvOn::cobalt(), 0.22)},
        {NotchToolTint::moss, OvOn::green(), at(OvOn::green(), 0.20)},
        {NotchToolTint::amber, OvOn::amber(), at(OvOn::amber(), 0.22)},
        {NotchToolTint::neutral, Ov::Ink::c200(), at(QColor(Qt::white), 0.08)},
    };
    for (const Case& test : cases) {
        // Adds the tint's number to a failure, since the checks below are the same lines for every
        // tint.
        SCOPED_TRACE(static_cast<int>(test.tint));
        EXPECT_EQ(foreground(test.tint, accent), test.foreground);
        // Compares eight bits a channel, so an opacity of 0.22 is 56 of 255 on both sides and
        // finer rounding does not matter.
        EXPECT_EQ(background(test.tint, accent).rgba(), test.background.rgba());
    }
}

TEST(NotchToolTint, OnlyTheAccentTintFollowsTheAccent) {
    const OvAccent vermilion = OvAccent::defaultAccent();
    const OvAccent cobalt(OvRGB{0.2, 0.4, 0.9});
    // Goes through the enum's own list of cases, so a tint added there is checked here too.
    for (NotchToolTint tint : EnumCases<NotchToolTint>::all) {
        const bool follows = tint == NotchToolTint::accent;
        // Works both ways: the accent tint must differ between the two accents, and every other
        // tint must stay the same.
        EXPECT_EQ(foreground(tint, vermilion) != foreground(tint, cobalt), follows);
        EXPECT_EQ(background(tint, vermilion) != background(tint, cobalt), follows);
    }
}

TEST(NotchToolDescriptor, EqualityCoversEveryField) {
    const NotchToolDescriptor base{QStringLiteral("Zamanlayıcı"), QStringLiteral("timer"),
                                   NotchToolTint::amber, 30};
    NotchToolDescriptor other = base;
    EXPECT_EQ(base, other);
    // Equal descriptors must have equal hashes, or a hash container could miss one that it holds.
    EXPECT_EQ(qHash(base), qHash(other));
    other.order = 31;
    EXPECT_NE(base, other);
    // Back to the base first, so that the next difference can come from the tint alone.
    other = base;
    other.tint = NotchToolTint::moss;
    EXPECT_NE(base, other);
}

TEST(NotchChip, ProminenceSetsTheCapsuleAndAClickCallsTheAction) {
    int clicks = 0;
    NotchChip quiet(QStringLiteral("Durdur"), false, [&] { ++clicks; });
    NotchChip prominent(QStringLiteral("Başlat"), true, {});
    // The tolerance leaves room for an opacity rounded to a step of 1/255, about 0.004.
    EXPECT_NEAR(quiet.capsuleColor().alphaF(), 0.11, 0.005);
    EXPECT_NEAR(prominent.capsuleColor().alphaF(), 0.22, 0.005);
    // No layout sizes the chip here, so it takes its hinted size before the click point is worked
    // out from its height.
    quiet.resize(quiet.sizeHint());
    clickAt(quiet, QPoint(3, quiet.height() / 2));
    EXPECT_EQ(clicks, 1);
    const QFontMetricsF metrics(ovSystemFont(11, QFont::Medium));
    // The capsule is one text line plus 8, rounded up to whole pixels: a line of 13.4 would give
    // 21.4 and so 22.
    EXPECT_EQ(quiet.sizeHint().height(), std::ceil(metrics.height() + 8));
}

TEST(NotchIconButton, TheWholeSquareTakesClicks) {
    int clicks = 0;
    NotchIconButton button(QStringLiteral("xmark"), 12, [&] { ++clicks; });
    EXPECT_EQ(button.sizeHint(), QSize(22, 22));
    button.resize(button.sizeHint());
    // A square of 22 has pixels 0 to 21, so these are its outermost ones, where the symbol of size
    // 12 does not reach if centred.
    for (QPoint corner : {QPoint(0, 0), QPoint(21, 0), QPoint(0, 21), QPoint(21, 21)}) {
        clickAt(button, corner);
    }
    EXPECT_EQ(clicks, 4);
    EXPECT_EQ(NotchIconButton(QStringLiteral("xmark"), NotchIconButton::defaultSize, {}).sizeHint(),
              QSize(25, 25));
}

TEST(NotchText, AHeadlineShrinksBeforeItTruncates) {
    NotchText* headline = NotchType::headline(QStringLiteral("12:34:56"));
    const double natural = headline->sizeHint().width();
    // Four fifths of the natural width is within what shrinking can make up, so the text stays
    // whole at a scale of about 0.8.
    headline->resize(static_cast<int>(natural * 0.8), headline->sizeHint().height());
    EXPECT_NEAR(headline->drawnScale(), 0.8, 0.02);
    EXPECT_EQ(headline->drawnLines(), QStringList{QStringLiteral("12:34:56")});
    // Fitting this width would take a scale of 0.4, but shrinking stops at 0.6; the rest is made
    // up by cutting the text.
    headline->resize(static_cast<int>(natural * 0.4), headline->height());
    EXPECT_DOUBLE_EQ(headline->drawnScale(), 0.6);
    ASSERT_EQ(headline->drawnLines().size(), 1);
    EXPECT_TRUE(headline->drawnLines().first().endsWith(QChar(0x2026)));
    delete headline;

    std::unique_ptr<NotchText> primary(NotchType::primary(QStringLiteral("Bir başlık metni")));
    primary->resize(primary->sizeHint().width() / 2, primary->sizeHint().height());
    EXPECT_DOUBLE_EQ(primary->drawnScale(), 1) << "only the headline shrinks";
    EXPECT_TRUE(primary->drawnLines().first().endsWith(QChar(0x2026)));
    std::unique_ptr<NotchText> secondary(NotchType::secondary(QStringLiteral("x")));
    EXPECT_NEAR(secondary->color().alphaF(), 0.55, 0.005);
}

TEST(NotchEmptyLine, ALongTextShowsTwoLinesEndingInAnEllipsisAtFullHeight) {
    QWidget pane;
    auto* layout = new QVBoxLayout(&pane);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* line = new NotchEmptyLine(QStringLiteral(
        "Henüz kaydedilmiş bir öğe yok; panoya kopyaladığınız metinler, bağlantılar ve "
        "görseller burada sırayla görünür ve tek tıkla yeniden kopyalanabilir."));
    layout->addWidget(line);
    layout->addStretch();
    pane.resize(200, 10);
    pane.show();
    // Showing the pane activates its layout, which can enlarge it to its minimum size, so the
    // small size is asked for again.
    pane.resize(200, 10); // a container too short for the text
    QApplication::processEvents();
    const QStringList lines = line->drawnLines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines.last().endsWith(QChar(0x2026)));
    const double lineHeight = QFontMetricsF(line->textFont()).height();
    // Widget heights are whole pixels, hence the rounding down: two lines of 13.4 make 26.8, and
    // 26 is enough.
    EXPECT_GE(line->height(), std::floor(2 * lineHeight)) << "never squeezed vertically";
    EXPECT_NEAR(line->color().alphaF(), 0.35, 0.005);
}

// The lines and sizes a text keeps between layouts must follow every change of what they were
// made from: the text, the width, the elide mode and the shrunk font.
TEST(NotchText, KeptLayoutsFollowTheTextTheWidthTheElisionAndTheFont) {
    const QString longText = QStringLiteral(
        "Henüz kaydedilmiş bir öğe yok; panoya kopyaladığınız metinler burada görünür.");
    const QChar ellipsis(0x2026);

    NotchEmptyLine lines(longText, 3);
    lines.resize(240, 100);
    const QStringList wide = lines.drawnLines();
    ASSERT_GE(wide.size(), 2);
    // The text took at least two lines at 240, so it must take at least three here, more than the
    // empty line in the test above shows.
    lines.resize(120, 100);
    EXPECT_GT(lines.drawnLines().size(), wide.size()) << "a narrower width wraps again";
    EXPECT_GT(lines.heightForWidth(120), lines.heightForWidth(240));
    lines.resize(240, 100);
    EXPECT_EQ(lines.drawnLines(), wide) << "back at a width laid out before";
    // The width stays at 240, so lines kept by width alone would still be those of the long text.
    lines.setText(QStringLiteral("Kısa"));
    EXPECT_EQ(lines.drawnLines(), QStringList{QStringLiteral("Kısa")});
    EXPECT_EQ(lines.heightForWidth(240),
              static_cast<int>(std::ceil(QFontMetricsF(lines.textFont()).height())));

    std::unique_ptr<NotchText> primary(NotchType::primary(longText));
    const int naturalWidth = primary->sizeHint().width();
    primary->resize(naturalWidth / 2, primary->sizeHint().height());
    ASSERT_TRUE(primary->drawnLines().first().endsWith(ellipsis));
    // Text and width stay the same here, so nothing but the elide mode can make the kept line out
    // of date.
    primary->setElideMode(Qt::ElideLeft);
    EXPECT_TRUE(primary->drawnLines().first().startsWith(ellipsis)) << "the new elide mode";
    primary->setText(QStringLiteral("x"));
    EXPECT_LT(primary->sizeHint().width(), naturalWidth) << "the size follows the text";
    EXPECT_EQ(primary->drawnLines(), QStringList{QStringLiteral("x")});

    // A headline shrinks its font before it cuts: the lines at each width are those of the font
    // drawn there, never those kept for another scale.
    std::unique_ptr<NotchText> headline(NotchType::headline(QStringLiteral("12:34:56 — 12:35")));
    const int headlineWidth = headline->sizeHint().width();
    // Multiplies before dividing, because 8 / 10 on its own is 0 in whole numbers; a width of 125
    // gives 100.
    headline->resize(headlineWidth * 8 / 10, headline->sizeHint().height());
    EXPECT_EQ(headline->drawnLines(), QStringList{QStringLiteral("12:34:56 — 12:35")});
    // Three tenths is below the smallest scale of 0.6, so this width forces a cut where the one
    // before did not.
    headline->resize(headlineWidth * 3 / 10, headline->height());
    EXPECT_TRUE(headline->drawnLines().first().endsWith(ellipsis));
    // No resize follows: the short text fits the narrow width at full size, so the scale has to
    // return to 1 by the change of text alone.
    headline->setText(QStringLiteral("1"));
    EXPECT_DOUBLE_EQ(headline->drawnScale(), 1) << "the drawn scale follows the text";
    EXPECT_EQ(headline->drawnLines(), QStringList{QStringLiteral("1")});
}

TEST(NotchStatAndDivider, DrawWhiteOnBlack) {
    QWidget row;
    row.setStyleSheet(QStringLiteral("background: black;"));
    row.setAttribute(Qt::WA_StyledBackground);
    // The layout belongs to the row and hands it the widgets added, so they are all destroyed with
    // the row.
    auto* layout = new QHBoxLayout(&row);
    auto* stat = new NotchStat(QStringLiteral("cpu"), QStringLiteral("%42"));
    auto* divider = new NotchDivider;
    layout->addWidget(stat);
    layout->addWidget(divider);
    layout->addWidget(new NotchStat(QStringLiteral("memorychip"), QStringLiteral("8,1 GB")));
    row.resize(220, 40);
    row.show();
    QApplication::processEvents();
    EXPECT_EQ(divider->width(), 1);
    const QImage image = divider->grab().toImage();
    EXPECT_EQ(image.pixelColor(0, 2), QColor(Qt::black)) << "clear above the inset";
    // Asks for some light in the middle, not an exact shade.
    EXPECT_GT(image.pixelColor(0, divider->height() / 2).red(), 0);
    EXPECT_EQ(stat->value(), QStringLiteral("%42"));
}

} // namespace
