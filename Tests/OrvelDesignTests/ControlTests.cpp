/*
 * Drives pills, chips, icon buttons and key caps with mouse, keyboard, hover and accessibility
 * calls, and checks clicks, colours, sizes and pixels. Colours depend on a surface and an accent
 * set on a parent widget, so the tests place components below prepared parents. Animations are
 * moved forward by hand before an animated value is read, so no test waits for a timer. Sizes that
 * involve text are computed from font metrics, because fonts differ between machines.
 */
#include "ComponentSupport.h"

#include "OrvelDesign/Components/Controls.h"
#include "OrvelDesign/Palette.h"
#include "OrvelDesign/Symbols.h"
#include "OrvelDesign/Typography.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace orvel;

namespace {

using Tone = OvPill::Tone;

// Holds one parent for each surface. Declare it before the components placed on it: locals are
// destroyed in reverse order, and a QWidget deletes the children it still has, which must not
// happen to a component on the stack.
struct Surfaces {
    QWidget light;
    QWidget dark;
    Surfaces() {
        setOvSurface(&light, OvSurfaceKind::light);
        setOvSurface(&dark, OvSurfaceKind::dark);
    }
    QWidget* on(OvSurfaceKind surface) { return surface == OvSurfaceKind::light ? &light : &dark; }
};

QColor at(const QColor& color, double opacity) {
    return ovWithOpacity(color, opacity);
}
QColor whiteAt(double opacity) {
    return at(QColor(Qt::white), opacity);
}

QImage blank(QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it has to be cleared before partly transparent
    // drawing is compared.
    image.fill(Qt::transparent);
    return image;
}

// Calls paint directly instead of grabbing the widget, so the image holds the component's own
// drawing on a clear ground. Antialiasing is switched on as in the images it is compared with. The
// component must have its size by then.
QImage painted(const OvComponent& component) {
    QImage image = blank(component.size());
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    component.paint(painter);
    return image;
}

} // namespace

TEST(Pill, ClickReachesTheActionExactlyOnce) {
    int clicks = 0;
    OvPill pill(QStringLiteral("Katıl"), QStringLiteral("video.fill"), Tone::accent,
                [&clicks] { ++clicks; });
    // The click positions below come from the pill's rectangle, so it needs its final size first.
    pill.resize(pill.sizeHint());
    pill.show();
    QTest::mouseClick(&pill, Qt::LeftButton, {}, pill.rect().center());
    EXPECT_EQ(clicks, 1);
    // A press that is released outside the capsule is no click.
    QTest::mousePress(&pill, Qt::LeftButton, {}, pill.rect().center());
    QTest::mouseRelease(&pill, Qt::LeftButton, {}, QPoint(pill.width() + 20, 2));
    EXPECT_EQ(clicks, 1);
    // The corners outside the capsule do not take clicks.
    QTest::mouseClick(&pill, Qt::LeftButton, {}, QPoint(1, 0)); // (0, 0) would mean the centre
    EXPECT_EQ(clicks, 1);
    // The space key and the press action of the accessibility interface must run the same callback
    // as the mouse, taking the count from 1 to 2 and then to 3.
    pill.setFocus();
    QTest::keyClick(&pill, Qt::Key_Space);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(accessible(&pill)->role(), QAccessible::Button);
    EXPECT_EQ(accessible(&pill)->text(QAccessible::Name), QStringLiteral("Katıl"));
    accessible(&pill)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(clicks, 3);
}

// An empty action turns the pill into a label, and everything else follows from that: its role,
// the missing press action, no keyboard focus and no reaction to hover.
TEST(Pill, WithoutAnActionIsALabelThatIgnoresPointerAndClicks) {
    OvPill pill(QStringLiteral("Silindi"), std::nullopt, Tone::success, nullptr);
    pill.resize(pill.sizeHint());
    pill.show();
    EXPECT_FALSE(pill.isButton());
    EXPECT_EQ(accessible(&pill)->role(), QAccessible::StaticText);
    EXPECT_FALSE(accessible(&pill)->actionInterface()->actionNames().contains(
        QAccessibleActionInterface::pressAction()));
    EXPECT_EQ(pill.focusPolicy(), Qt::NoFocus);
    hover(&pill, true);
    EXPECT_FALSE(pill.isHovered());
    EXPECT_EQ(pill.hoverProgress(), 0);
    QTest::mouseClick(&pill, Qt::LeftButton, {}, pill.rect().center()); // nothing to call
}

TEST(Pill, HoverChangesStateAndAnimatesTheBackground) {
    OvPill pill(QStringLiteral("Tamam"), std::nullopt, Tone::danger, [] {});
    // The hovered state changes at once with the event, while hoverProgress gets to 1 or back to 0
    // when the animation has run, hence settleHover before each reading of it.
    hover(&pill, true);
    EXPECT_TRUE(pill.isHovered());
    EXPECT_EQ(pill.hoverAnimation().animation(), OvMotion::control());
    settleHover(&pill);
    EXPECT_EQ(pill.hoverProgress(), 1);
    hover(&pill, false);
    EXPECT_FALSE(pill.isHovered());
    settleHover(&pill);
    EXPECT_EQ(pill.hoverProgress(), 0);
}

TEST(Pill, ToneColoursOnLightAndDarkSurfaces) {
    Surfaces surfaces;
    struct Case {
        Tone tone;
        OvSurfaceKind surface;
        QColor foreground;
        QColor rest;
        QColor hovered;
    };
    const OvAccent accent = OvAccent::defaultAccent();
    // Success and warning lay their own colour thinly under the text: 0.16 on light, 0.26 of a
    // separate on-dark colour on dark, and 0.40 when hovered on either. Danger looks the same on
    // both surfaces.
    const Case cases[] = {
        {Tone::accent, OvSurfaceKind::light, Qt::white, accent.color(), accent.strong()},
        {Tone::neutral, OvSurfaceKind::light, Ov::Ink::c700(), Ov::Paper::c200(),
         Ov::Paper::c300()},
        {Tone::neutral, OvSurfaceKind::dark, Ov::Ink::c100(), whiteAt(0.08), whiteAt(0.14)},
        {Tone::danger, OvSurfaceKind::light, Qt::white, Ov::Crimson::c600(),
         at(Ov::Crimson::c600(), 0.82)},
        {Tone::danger, OvSurfaceKind::dark, Qt::white, Ov::Crimson::c600(),
         at(Ov::Crimson::c600(), 0.82)},
        {Tone::success, OvSurfaceKind::light, Ov::Moss::c600(), at(Ov::Moss::c600(), 0.16),
         at(Ov::Moss::c600(), 0.40)},
        {Tone::success, OvSurfaceKind::dark, OvOn::green(), at(OvOn::green(), 0.26),
         at(OvOn::green(), 0.40)},
        {Tone::warning, OvSurfaceKind::light, Ov::Amber::c600(), at(Ov::Amber::c600(), 0.16),
         at(Ov::Amber::c600(), 0.40)},
        {Tone::warning, OvSurfaceKind::dark, OvOn::amber(), at(OvOn::amber(), 0.26),
         at(OvOn::amber(), 0.40)},
    };
    for (const Case& item : cases) {
        OvPill pill(
            QStringLiteral("x"), std::nullopt, item.tone, [] {}, surfaces.on(item.surface));
        // Printed with a failure to tell which row broke; a tone listed for both surfaces prints
        // the same number for each.
        const int tone = static_cast<int>(item.tone);
        EXPECT_EQ(pill.foreground(), item.foreground) << tone;
        EXPECT_EQ(pill.background(false), item.rest) << tone;
        EXPECT_EQ(pill.background(true), item.hovered) << tone;
    }
}

TEST(Pill, HoveredAccentDarkensTheAccentInForce) {
    QWidget panel;
    const OvAccent cobalt(Ov::Cobalt::raw600());
    // The accent is set on the parent alone, so the pill has to find it there. A pill that used
    // the default accent would fail both checks.
    setOvAccent(&panel, cobalt);
    OvPill pill(
        QStringLiteral("Katıl"), std::nullopt, Tone::accent, [] {}, &panel);
    EXPECT_EQ(pill.background(false), cobalt.color());
    EXPECT_EQ(pill.background(true), cobalt.strong());
}

TEST(Pill, SizeFollowsPaddingSymbolAndTitle) {
    const QFontMetricsF metrics(Ov::UI::captionStrong());
    const double titleWidth = metrics.horizontalAdvance(QStringLiteral("Katıl"));
    OvPill withSymbol(QStringLiteral("Katıl"), QStringLiteral("video.fill"), Tone::accent, [] {});
    OvPill plain(QStringLiteral("Katıl"), std::nullopt, Tone::accent, [] {});
    EXPECT_DOUBLE_EQ(plain.contentSize().width(), titleWidth); // no leading gap
    // The symbol adds its own side and a gap of 5, and without a symbol both must go.
    EXPECT_DOUBLE_EQ(withSymbol.contentSize().width(), titleWidth + ovSymbolSide(11) + 5);
    // The padding adds 24 to the width and 12 to the height, and the sum is rounded up so that the
    // title is not cut: a title 30.4 wide gives 54.4 and thus 55.
    EXPECT_EQ(plain.sizeHint().width(), static_cast<int>(std::ceil(titleWidth + 24)));
    EXPECT_EQ(plain.sizeHint().height(), static_cast<int>(std::ceil(metrics.height() + 12)));
}

// Renders the pill and a plain rounded rectangle of the same size and colour, then compares their
// edges. The difference must show near the ends and vanish in the middle.
TEST(Pill, CapsuleEasesOutOfItsLongEdgesUnlikeACircularOne) {
    OvPill pill(QStringLiteral("Toplantıdan ayrıl"), std::nullopt, Tone::danger, nullptr);
    pill.resize(pill.sizeHint());
    const QImage continuous = painted(pill);

    QImage circular = blank(pill.size());
    {
        QPainter painter(&circular);
        painter.setRenderHint(QPainter::Antialiasing);
        // Half the height as radius makes each end a full semicircle, the shape the pill must not
        // have.
        const double radius = pill.height() / 2.0;
        QPainterPath capsule;
        capsule.addRoundedRect(QRectF(pill.rect()), radius, radius);
        painter.fillPath(capsule, pill.background(false));
    }
    // Where the circular capsule's edge has already turned straight, the continuous one is still
    // bending away from it, so the outermost rows differ near each end.
    int differing = 0;
    for (int y : {0, pill.height() - 1}) {
        for (int x = 0; x < pill.width(); ++x) {
            // Compares coverage alone, as alpha. Steps of 16 or less out of 255 are put down to
            // antialiasing and not counted.
            if (std::abs(qAlpha(continuous.pixel(x, y)) - qAlpha(circular.pixel(x, y))) > 16) {
                ++differing;
            }
        }
    }
    EXPECT_GE(differing, 4);
    // One row in from the top, at half the width, both shapes are solid and the title does not
    // reach. Equal pixels there show that the colours match and that the differences above come
    // from the shape.
    const QPoint middle(pill.width() / 2, 1);
    EXPECT_EQ(continuous.pixel(middle), circular.pixel(middle));
}

TEST(Chip, SelectionColoursAndAccessibility) {
    Surfaces surfaces;
    int clicks = 0;
    OvChip chip(
        QStringLiteral("25 dk"), false, [&clicks] { ++clicks; }, &surfaces.light);
    EXPECT_EQ(chip.textColor(), Ov::Ink::c700());
    // At rest the fill is fully clear, so the alpha is what matters, not the colour beneath it.
    EXPECT_EQ(chip.fillColor().alpha(), 0);
    EXPECT_EQ(chip.borderColor(), Ov::Ink::c200());
    EXPECT_FALSE(accessible(&chip)->state().selected);

    // The hover stays on while the chip is selected below, which shows that the selected fill wins
    // over the hover fill.
    hover(&chip, true);
    settleHover(&chip);
    EXPECT_EQ(chip.fillColor(), Ov::Paper::c200());

    chip.setSelected(true);
    EXPECT_EQ(chip.selectionAnimation().animation(), OvMotion::control());
    // The colours that follow are those of a fully selected chip, so 140 has to reach the end of
    // the animation. If the control motion became longer, this would stop part way and the checks
    // would fail.
    chip.selectionAnimation().setCurrentTime(140);
    EXPECT_EQ(chip.textColor(), QColor(Qt::white));
    EXPECT_EQ(chip.fillColor(), OvAccent::defaultAccent().color());
    EXPECT_EQ(chip.borderColor(), OvAccent::defaultAccent().color());
    hover(&chip, false);
    settleHover(&chip);
    EXPECT_EQ(chip.fillColor(), OvAccent::defaultAccent().color()); // hovered or not
    EXPECT_TRUE(accessible(&chip)->state().selected);

    // An unselected chip takes clicks anywhere inside, even where its fill is clear.
    chip.setSelected(false);
    chip.resize(chip.sizeHint());
    chip.show();
    QTest::mouseClick(&chip, Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_EQ(clicks, 1);

    OvChip dark(
        QStringLiteral("Pano"), false, [] {}, &surfaces.dark);
    EXPECT_EQ(dark.borderColor(), whiteAt(0.10));
    EXPECT_EQ(dark.textColor(), Ov::Ink::c100());
}

TEST(IconButton, SquareBoxHoverFillAndAnnouncedName) {
    Surfaces surfaces;
    int clicks = 0;
    OvIconButton button(
        QStringLiteral("xmark"), 12, 26, QStringLiteral("Kapat"), [&clicks] { ++clicks; },
        &surfaces.dark);
    EXPECT_EQ(button.sizeHint(), QSize(26, 26));
    EXPECT_EQ(button.symbolColor(), Ov::Ink::c100());
    EXPECT_EQ(button.fillColor().alpha(), 0);
    hover(&button, true);
    settleHover(&button);
    EXPECT_EQ(button.fillColor(), whiteAt(0.10));
    EXPECT_EQ(accessible(&button)->text(QAccessible::Name), QStringLiteral("Kapat"));
    button.resize(button.sizeHint());
    button.show();
    // The last pixel of the 26 by 26 box. Unlike the pill, the icon button takes clicks right into
    // its corners.
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(25, 25));
    EXPECT_EQ(clicks, 1);

    // With an empty name the symbol's own name is announced, so the button is never silent to a
    // screen reader.
    OvIconButton unnamed(QStringLiteral("gearshape"), 13, 36, QString(), [] {});
    EXPECT_EQ(unnamed.sizeHint(), QSize(36, 36));
    EXPECT_EQ(accessible(&unnamed)->text(QAccessible::Name), QStringLiteral("gearshape"));
}

TEST(IconButton, DrawsItsSymbolAtMediumWeight) {
    OvIconButton button(QStringLiteral("xmark"), 13, 26, QString(), [] {});
    button.resize(26, 26);
    // Draws the symbol by itself, in the place and colour the button should use, so that whole
    // images can be compared. As nothing else is drawn, equality also proves that a button at rest
    // paints no background.
    const auto symbolAlone = [&button](OvSymbolWeight weight) {
        QImage image = blank(button.size());
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        const double side = ovSymbolSide(13);
        // Here 13 is the middle of the 26-wide box, while the 13 given to ovSymbolSide is the
        // symbol's size; the two just happen to be equal.
        ovDrawSymbol(painter, u"xmark", QRectF(13 - side / 2, 13 - side / 2, side, side),
                     button.symbolColor(), weight);
        return image;
    };
    const QImage drawn = painted(button);
    EXPECT_EQ(drawn, symbolAlone(OvSymbolWeight::medium));
    // Guards the check above: if both weights drew the same pixels, matching the medium one would
    // prove nothing.
    EXPECT_NE(drawn, symbolAlone(OvSymbolWeight::regular));
}

TEST(KeyCap, ColoursSizeAndLabel) {
    Surfaces surfaces;
    OvKeyCap key(QStringLiteral("⏎"), &surfaces.dark);
    EXPECT_EQ(key.textColor(), Ov::Ink::c400());
    EXPECT_EQ(key.fillColor(), whiteAt(0.08));
    EXPECT_FALSE(key.isButton());
    EXPECT_EQ(accessible(&key)->text(QAccessible::Name), QStringLiteral("⏎"));
    // Must be the font the key cap itself uses, as both expected sizes are derived from it: 4 is
    // added to the height and 12 to the width.
    const QFontMetricsF metrics(ovSystemFont(11, QFont::Medium, OvFontDesign::monospaced));
    EXPECT_EQ(key.sizeHint().height(), static_cast<int>(std::ceil(metrics.height() + 4)));
    OvKeyCap light(QStringLiteral("esc"), &surfaces.light);
    EXPECT_EQ(light.textColor(), Ov::Ink::c500());
    EXPECT_EQ(light.fillColor(), Ov::Paper::c200());
    EXPECT_EQ(
        light.sizeHint(),
        QSize(static_cast<int>(std::ceil(metrics.horizontalAdvance(QStringLiteral("esc")) + 12)),
              static_cast<int>(std::ceil(metrics.height() + 4))));
}

namespace {
// The height in pixels of the rows that hold ink of `ink` in a rendered key cap.
int inkHeight(OvKeyCap& key) {
    key.resize(key.sizeHint());
    const QImage image = key.grab().toImage();
    const QRgb fill = key.fillColor().rgb();
    // Start values beyond both ends let the first inked row set them. With no ink at all the
    // result is -1 - height + 1, a negative number, so an empty cap fails the comparison in the
    // test below.
    int top = image.height();
    int bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        // Leaves out three columns at each side, where the rounded corners of the cap could pass
        // for ink.
        for (int x = 3; x < image.width() - 3; ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Counts a pixel as ink if it is opaque and its grey value is more than 40 away from
            // the fill, which leaves out the faint rims of antialiased strokes.
            if (pixel.alpha() == 255 && qAbs(qGray(pixel.rgb()) - qGray(fill)) > 40) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    return bottom - top + 1;
}
} // namespace

// Symbols may come from another font than letters and could turn out tiny or huge. The ink must be
// between one and two times as tall as that of "esc", and the cap itself must not grow, so that
// keys side by side line up.
TEST(KeyCap, ASymbolKeyStandsAsTallAsTheLettersOfANamedKey) {
    Surfaces surfaces;
    for (const QString& symbol : {QStringLiteral("⏎"), QStringLiteral("⌘"), QStringLiteral("⇧")}) {
        OvKeyCap key(symbol, &surfaces.light);
        OvKeyCap escape(QStringLiteral("esc"), &surfaces.light);
        const int symbolHeight = inkHeight(key);
        const int letterHeight = inkHeight(escape);
        EXPECT_GE(symbolHeight, letterHeight) << symbol.toStdString();
        EXPECT_LE(symbolHeight, letterHeight * 2) << symbol.toStdString();
        EXPECT_EQ(key.sizeHint().height(), escape.sizeHint().height());
    }
}

TEST(Components, FollowASurfaceChangeAbove) {
    QWidget panel;
    OvKeyCap key(QStringLiteral("esc"), &panel);
    EXPECT_EQ(key.textColor(), Ov::Ink::c500());
    // The key cap already exists when the surface changes and no event loop runs in between, so
    // the new colour must be in force as soon as this call returns.
    setOvSurface(&panel, OvSurfaceKind::dark);
    EXPECT_EQ(key.textColor(), Ov::Ink::c400());
}
