/*
 * Paints the palette, the surface roles, the type styles and the symbols onto one tall image and
 * saves it as a PNG to look at. layoutSheet() first works out where each section starts and how
 * tall the sheet is, and drawSheet() then paints to those positions, so the row steps in the two
 * functions must stay equal. symbolBox() is shared by the drawing and the test, which looks for
 * ink in exactly the boxes that were painted. The colours and type samples are not asserted, only
 * drawn.
 */
#include "OrvelDesign/MonoLabel.h"
#include "OrvelDesign/Palette.h"
#include "OrvelDesign/Surface.h"
#include "OrvelDesign/Symbols.h"
#include "OrvelDesign/Typography.h"

#include <QDir>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <vector>

using namespace orvel;

namespace {

// All sizes are in image pixels. With these values a symbol row holds (1280 - 48) / 96 = 12 cells.
constexpr int sheetWidth = 1280;
constexpr int margin = 24;
constexpr int swatchWidth = 92;
constexpr int swatchHeight = 44;
constexpr int symbolCell = 96;
constexpr int symbolSide = 30;

struct Swatch {
    const char* name;
    // A reference, not a copy: the colour has to outlive the swatch.
    const OvRGB& raw;
};

struct Ramp {
    const char* name;
    std::vector<Swatch> steps;
};

std::vector<Ramp> ramps() {
    return {
        {"Ink",
         {{"900", Ov::Ink::raw900()},
          {"800", Ov::Ink::raw800()},
          {"700", Ov::Ink::raw700()},
          {"600", Ov::Ink::raw600()},
          {"500", Ov::Ink::raw500()},
          {"400", Ov::Ink::raw400()},
          {"300", Ov::Ink::raw300()},
          {"200", Ov::Ink::raw200()},
          {"100", Ov::Ink::raw100()},
          {"050", Ov::Ink::raw050()}}},
        {"Paper",
         {{"000", Ov::Paper::raw000()},
          {"100", Ov::Paper::raw100()},
          {"200", Ov::Paper::raw200()},
          {"300", Ov::Paper::raw300()}}},
        {"Vermilion",
         {{"700", Ov::Vermilion::raw700()},
          {"600", Ov::Vermilion::raw600()},
          {"500", Ov::Vermilion::raw500()},
          {"400", Ov::Vermilion::raw400()},
          {"300", Ov::Vermilion::raw300()},
          {"100", Ov::Vermilion::raw100()}}},
        {"Moss / Amber / Crimson / Cobalt",
         {{"Moss 600", Ov::Moss::raw600()},
          {"Moss 100", Ov::Moss::raw100()},
          {"Amber 600", Ov::Amber::raw600()},
          {"Amber 100", Ov::Amber::raw100()},
          {"Crimson 600", Ov::Crimson::raw600()},
          {"Crimson 100", Ov::Crimson::raw100()},
          {"Cobalt 600", Ov::Cobalt::raw600()},
          {"Cobalt 100", Ov::Cobalt::raw100()}}},
        {"OvOn",
         {{"green", OvOn::rawGreen()},
          {"amber", OvOn::rawAmber()},
          {"cobalt", OvOn::rawCobalt()},
          {"crimson", OvOn::rawCrimson()}}},
    };
}

struct Role {
    const char* name;
    // A function instead of a colour, because the same role gives a different colour on each
    // surface and the sheet shows both.
    QColor (*color)(OvSurfaceKind);
};

// The number of rows is taken from this array with std::size, so an added role makes the sheet
// taller by itself.
constexpr Role roles[] = {
    {"textStrong", OvRole::textStrong},
    {"textBody", OvRole::textBody},
    {"textMuted", OvRole::textMuted},
    {"textSubtle", OvRole::textSubtle},
    {"fillQuiet", OvRole::fillQuiet},
    {"fillSecondary", OvRole::fillSecondary},
    {"fillHover", OvRole::fillHover},
    {"fillSecondaryHover", OvRole::fillSecondaryHover},
    {"hairline", OvRole::hairline},
    {"border", OvRole::border},
    {"borderHover", OvRole::borderHover},
    {"success", OvRole::success},
    {"warning", OvRole::warning},
    {"danger", OvRole::danger},
    {"info", OvRole::info},
};

struct TypeStyle {
    // Printed as it stands; the size in the text is not compared with the font here.
    const char* name;
    const QFont& font;
};

std::vector<TypeStyle> typeStyles() {
    return {
        {"Display.xs 44", Ov::Display::xs()},
        {"Display.xxs 34", Ov::Display::xxs()},
        {"UI.title 19", Ov::UI::title()},
        {"UI.heading 15", Ov::UI::heading()},
        {"UI.body 14", Ov::UI::body()},
        {"UI.strong 13", Ov::UI::strong()},
        {"UI.medium 13", Ov::UI::medium()},
        {"UI.regular 13", Ov::UI::regular()},
        {"UI.controlStrong 12", Ov::UI::controlStrong()},
        {"UI.control 12", Ov::UI::control()},
        {"UI.caption 11", Ov::UI::caption()},
        {"Mono.l 16", Ov::Mono::l()},
        {"Mono.m 13", Ov::Mono::m()},
        {"Mono.s 12", Ov::Mono::s()},
        {"Mono.label 9", Ov::Mono::label()},
    };
}

// The top of each section and the total height. The zeros are placeholders until layoutSheet()
// fills them in, one from the other, from top to bottom.
struct Layout {
    int rampsTop = margin;
    int rolesTop = 0;
    int typeTop = 0;
    int symbolsTop = 0;
    int height = 0;
    int symbolColumns = (sheetWidth - 2 * margin) / symbolCell;
    // One height for each entry of typeStyles(), in the same order; drawSheet() reads them by
    // index.
    std::vector<int> typeRowHeights;
};

Layout layoutSheet(const QStringList& symbols) {
    Layout layout;
    const int rampRows = static_cast<int>(ramps().size());
    // Each section has 24 pixels for its heading, and a ramp row is a swatch of 44 plus 26 for its
    // label. Five ramps give 24 + 24 + 5 * 70 = 398. The 15 roles then put the type section at 398
    // + 24 + 360 + 16 = 798.
    layout.rolesTop = layout.rampsTop + 24 + rampRows * (swatchHeight + 26);
    const int roleRows = static_cast<int>(std::size(roles));
    layout.typeTop = layout.rolesTop + 24 + roleRows * 24 + 16;
    int typeHeight = 0;
    for (const TypeStyle& style : typeStyles()) {
        // Row height follows the font actually found, so the sheet's height may differ between
        // machines. It is stored instead of fixed so that drawing steps by the same amounts.
        const int row = static_cast<int>(QFontMetricsF(style.font).height()) + 8;
        layout.typeRowHeights.push_back(row);
        typeHeight += row;
    }
    layout.symbolsTop = layout.typeTop + 24 + typeHeight + 16;
    // Rounds up to whole rows: with 12 columns, 12 symbols need one row and 13 need two.
    const int symbolRows =
        (static_cast<int>(symbols.size()) + layout.symbolColumns - 1) / layout.symbolColumns;
    layout.height = layout.symbolsTop + 24 + symbolRows * symbolCell + margin;
    return layout;
}

// Places a symbol centred across its cell and 14 pixels down, leaving the rest for its name. Index
// 13 is column 1, row 1: left is 24 + 96 + 33 = 153 and top is symbolsTop + 24 + 96 + 14.
QRect symbolBox(const Layout& layout, int index) {
    const int column = index % layout.symbolColumns;
    const int row = index / layout.symbolColumns;
    const int left = margin + column * symbolCell + (symbolCell - symbolSide) / 2;
    const int top = layout.symbolsTop + 24 + row * symbolCell + 14;
    return QRect(left, top, symbolSide, symbolSide);
}

QImage drawSheet(const QStringList& symbols, const Layout& layout) {
    QImage sheet(sheetWidth, layout.height, QImage::Format_ARGB32_Premultiplied);
    // hasInk() compares against this same colour; if the two differ, an empty box counts as drawn.
    sheet.fill(Ov::Paper::c100());
    QPainter painter(&sheet);
    painter.setRenderHint(QPainter::Antialiasing);
    // Leaves its own font and pen set on the painter, so each section sets both again before its
    // own text. The 16 pixels take the text from the top of the section to its baseline.
    auto heading = [&painter](int top, const QString& text) {
        painter.setFont(Ov::UI::heading());
        painter.setPen(Ov::Ink::c900());
        painter.drawText(QPointF(margin, top + 16), text);
    };

    heading(layout.rampsTop, QStringLiteral("Palette"));
    int top = layout.rampsTop + 24;
    for (const Ramp& ramp : ramps()) {
        painter.setFont(Ov::Mono::xxs());
        painter.setPen(Ov::Ink::c500());
        int left = margin;
        for (const Swatch& swatch : ramp.steps) {
            painter.fillRect(QRect(left, top, swatchWidth, swatchHeight), swatch.raw.color());
            painter.drawText(
                QPointF(left, top + swatchHeight + 12),
                QStringLiteral("%1 %2").arg(QLatin1String(swatch.name), swatch.raw.hex()));
            left += swatchWidth + 26;
        }
        painter.drawText(QPointF(sheetWidth - margin - 220, top + 24), QLatin1String(ramp.name));
        // Must equal the row step used for rolesTop in layoutSheet(), or the ramps run into the
        // next section.
        top += swatchHeight + 26;
    }

    heading(layout.rolesTop, QStringLiteral("Surface roles (light | dark)"));
    // Each half is 616 pixels wide, so dark starts at 640; the fill is 8 narrower to keep a gap
    // between them.
    const int columnWidth = (sheetWidth - 2 * margin) / 2;
    for (OvSurfaceKind surface : {OvSurfaceKind::light, OvSurfaceKind::dark}) {
        const int left = margin + (surface == OvSurfaceKind::light ? 0 : columnWidth);
        const int rowsTop = layout.rolesTop + 24;
        painter.fillRect(
            QRect(left, rowsTop, columnWidth - 8, static_cast<int>(std::size(roles)) * 24),
            OvRole::background(surface));
        int row = rowsTop;
        for (const Role& role : roles) {
            // Painted over the surface's own background, so the role is seen against what it is
            // meant for.
            painter.fillRect(QRectF(left + 8, row + 4, 60, 16), role.color(surface));
            painter.setFont(Ov::UI::caption());
            painter.setPen(OvRole::textBody(surface));
            painter.drawText(QPointF(left + 80, row + 16), QLatin1String(role.name));
            row += 24;
        }
    }

    heading(layout.typeTop, QStringLiteral("Type"));
    top = layout.typeTop + 24;
    const std::vector<TypeStyle> styles = typeStyles();
    for (std::size_t index = 0; index < styles.size(); ++index) {
        const TypeStyle& style = styles[index];
        const QFontMetricsF metrics(style.font);
        painter.setFont(Ov::Mono::xxs());
        painter.setPen(Ov::Ink::c500());
        // The small name uses the ascent of the sample's font, not of its own, so both texts share
        // a baseline.
        painter.drawText(QPointF(margin, top + metrics.ascent()), QLatin1String(style.name));
        painter.setFont(style.font);
        painter.setPen(Ov::Ink::c900());
        painter.drawText(QPointF(margin + 180, top + metrics.ascent()),
                         QStringLiteral("Sıradaki toplantı 09:41 — İĞÜŞÖÇ 0123456789"));
        top += layout.typeRowHeights[index];
    }

    heading(layout.symbolsTop, QStringLiteral("Symbols"));
    for (int index = 0; index < symbols.size(); ++index) {
        const QRect box = symbolBox(layout, index);
        ovDrawSymbol(painter, symbols[index], box, Ov::Ink::c900());
        painter.setFont(ovSystemFont(8, std::nullopt, OvFontDesign::monospaced));
        painter.setPen(Ov::Ink::c500());
        // The label starts below the box that hasInk() scans, so a printed name cannot stand in
        // for a missing symbol. Names have no spaces, which is why the text may wrap anywhere.
        const QRectF label(box.center().x() - symbolCell / 2.0 + 2, box.bottom() + 6,
                           symbolCell - 4, 28);
        painter.drawText(label, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWrapAnywhere,
                         symbols[index]);
    }
    return sheet;
}

// Tells whether a single pixel in the box differs from the sheet's background. QRect's bottom()
// and right() are the last pixels inside, hence the inclusive loops.
bool hasInk(const QImage& sheet, const QRect& box) {
    const QRgb background = QColor(Ov::Paper::c100()).rgb();
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            if (sheet.pixel(x, y) != background) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

TEST(TokenSheet, RendersEveryTokenAndSymbolToAPng) {
    const QStringList symbols = ovSymbolNames();
    const Layout layout = layoutSheet(symbols);
    const QImage sheet = drawSheet(symbols, layout);

    // A QImage that could not be allocated has width and height 0 and fails here.
    EXPECT_EQ(sheet.width(), sheetWidth);
    EXPECT_EQ(sheet.height(), layout.height);
    for (int index = 0; index < symbols.size(); ++index) {
        EXPECT_TRUE(hasInk(sheet, symbolBox(layout, index))) << symbols[index].toStdString();
    }
    const QString path = QStringLiteral(ORVEL_TEST_OUTPUT_DIR "/design-token-sheet.png");
    // save() creates the file but not its folder, so the output folder has to exist beforehand.
    ASSERT_TRUE(sheet.save(path)) << path.toStdString();
}
