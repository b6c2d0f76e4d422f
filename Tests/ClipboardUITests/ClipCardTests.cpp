/*
 * Checks the clip card and the free functions that feed it: the elapsed time, the colour swatch
 * and the cut beginning of a long text. The functions are tested with tables that sit on the edges
 * of their ranges. The cards are built directly with callbacks and a clock supplied by the test,
 * and the last test draws a row of them into a picture.
 */
#include "ClipboardUITestSupport.h"

#include "ClipboardUI/ClipCard.h"
#include "OrvelDesign/MonoLabel.h"

#include <QAction>
#include <QMenu>

namespace orvel {
namespace {

using cliptest::clip;

TEST(ClipRelativeTime, NamesTheElapsedTimeInWholeUnits) {
    struct Case {
        double elapsed;
        QString expected;
    };
    // Units are rounded down, so 3599 seconds is 59 minutes and not an hour. "dün" covers 24 up to
    // 48 elapsed hours, whatever the calendar says, and a copy time slightly in the future counts
    // as now.
    const Case cases[] = {
        {-5, QStringLiteral("şimdi")},
        {0, QStringLiteral("şimdi")},
        {59.9, QStringLiteral("şimdi")},
        {60, QStringLiteral("1 dk")},
        {3599, QStringLiteral("59 dk")},
        {3600, QStringLiteral("1 sa")},
        {86399, QStringLiteral("23 sa")},
        {86400, QStringLiteral("dün")},
        {172799, QStringLiteral("dün")},
        {172800, QStringLiteral("2 gün")},
        {10 * 86400 + 5 * 3600, QStringLiteral("10 gün")},
    };
    const Date copied(cliptest::epoch);
    for (const Case& c : cases) {
        EXPECT_EQ(clipRelativeTime(copied + c.elapsed, copied), c.expected) << c.elapsed;
    }
}

TEST(ClipSwatch, OnlyColourClipsWithSixDigitsGetASwatch) {
    struct Case {
        ClipKind kind;
        QString preview;
        std::optional<QColor> expected;
    };
    // The rgb() form counts as well as six hex digits. Three and eight digits give no swatch even
    // on a colour clip, and a text clip gets none even when its text is a valid colour.
    const Case cases[] = {
        {ClipKind::color, QStringLiteral("#FF8800"), QColor(0xff, 0x88, 0x00)},
        {ClipKind::color, QStringLiteral("rgb(255, 136, 0)"), QColor(0xff, 0x88, 0x00)},
        {ClipKind::color, QStringLiteral("#FFF"), std::nullopt},
        {ClipKind::color, QStringLiteral("#FF880080"), std::nullopt},
        {ClipKind::text, QStringLiteral("#FF8800"), std::nullopt},
    };
    for (const Case& c : cases) {
        const ClipItem item = clip(c.preview, 0, c.kind);
        EXPECT_EQ(clipSwatchColor(item), c.expected) << c.preview.toStdString();
        ClipCard card(item, false, {}, {});
        // The swatch takes the place of the kind's symbol, so exactly one of them is there: the
        // "#FFF" clip falls back to the symbol of its kind.
        EXPECT_EQ(card.kindSymbol(), c.expected ? QString() : systemImage(c.kind))
            << c.preview.toStdString();
    }
}

TEST(ClipCard, StaysItsSizeAndShowsTwoLinesAtMost) {
    const QString longText = QStringLiteral("bir iki üç dört beş altı yedi sekiz dokuz on on bir "
                                            "on iki on üç on dört on beş on altı on yedi");
    // Four ways to fill a card: words that have to wrap, more hard line breaks than fit, 400
    // characters with no place to break, and a text that fits.
    for (const QString& preview :
         {longText, QStringLiteral("a\nb\nc\nd"), QString(400, u'x'), QStringLiteral("kısa")}) {
        ClipCard card(clip(preview), false, {}, {});
        EXPECT_EQ(card.size(), QSize(132, 112));
        const QStringList lines = card.previewLines();
        EXPECT_GE(lines.size(), 1);
        EXPECT_LE(lines.size(), 2) << preview.toStdString();
    }
    ClipCard many(clip(QStringLiteral("a\nb\nc\nd")), false, {}, {});
    EXPECT_EQ(many.previewLines().first(), QStringLiteral("a"));
    // Only the start of the last line is fixed, which leaves the card free to show the remaining
    // text after the b in its own way.
    EXPECT_TRUE(many.previewLines().last().startsWith(u'b'));
}

// The beginning a view lays out stops at the character or line limit, whichever comes first,
// and never splits a character the user sees as one.
TEST(ClipTextPrefix, CutsAtTheLimitsOnAGraphemeBoundary) {
    // Limits count UTF-16 units. The accent is the fifth unit, so a limit of 4 falls between the e
    // and its accent and the cut moves back to "abc", while 5 takes both.
    const QString accented = QStringLiteral("abce\u0301f");         // e + combining acute
    // Each half of the flag takes two units, so the flag fills units 3 to 6. A limit of 4 falls
    // between two whole code points and still has to move back to "ab"; only 6 lets the flag in.
    const QString flag = QStringLiteral("ab\U0001F1F9\U0001F1F7c"); // a regional-indicator pair
    struct Case {
        QString text;
        qsizetype characters;
        qsizetype lines;
        QString expected;
        bool cut;
    };
    // The flag says whether anything was left out, even a lone final newline: "a\nb\nc\n" is cut
    // at three lines, "a\nb\nc" is not. A text exactly as long as the limit is not cut.
    const QList<Case> cases{
        {QStringLiteral("kısa"), 100, 3, QStringLiteral("kısa"), false},
        {QStringLiteral("abcdef"), 6, 3, QStringLiteral("abcdef"), false},
        {QStringLiteral("abcdef"), 3, 3, QStringLiteral("abc"), true},
        {QStringLiteral("a\nb\nc\nd"), 100, 3, QStringLiteral("a\nb\nc"), true},
        {QStringLiteral("a\nb\nc"), 100, 3, QStringLiteral("a\nb\nc"), false},
        {QStringLiteral("a\nb\nc\n"), 100, 3, QStringLiteral("a\nb\nc"), true},
        {accented, 4, 3, QStringLiteral("abc"), true},
        {accented, 5, 3, QStringLiteral("abce\u0301"), true},
        {flag, 3, 3, QStringLiteral("ab"), true},
        {flag, 4, 3, QStringLiteral("ab"), true},
        {flag, 6, 3, QStringLiteral("ab\U0001F1F9\U0001F1F7"), true},
        {QString(), 10, 3, QString(), false},
    };
    for (const Case& c : cases) {
        const ClipTextPrefix prefix = clipTextPrefix(c.text, c.characters, c.lines);
        EXPECT_EQ(prefix.text, c.expected) << c.text.toStdString() << " @" << c.characters;
        EXPECT_EQ(prefix.cut, c.cut) << c.text.toStdString() << " @" << c.characters;
    }
}

TEST(ClipCard, ClickActivatesAndTheMenuDeletesNeverTheOther) {
    int activations = 0;
    int deletions = 0;
    ClipCard card(
        clip(QStringLiteral("metin")), false, [&] { ++activations; }, [&] { ++deletions; });
    card.click();
    EXPECT_EQ(activations, 1);
    EXPECT_EQ(deletions, 0);

    // Made without a parent, the menu belongs to the test, hence the unique_ptr.
    std::unique_ptr<QMenu> menu(card.makeContextMenu(nullptr));
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions().first()->text(), QStringLiteral("Panodan sil"));
    menu->actions().first()->trigger();
    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(activations, 1);
}

TEST(ClipCard, OutlineIsClearUnlessSelected) {
    ClipCard plain(clip(QStringLiteral("x")), false, {}, {});
    ClipCard selected(clip(QStringLiteral("x")), true, {}, {});
    EXPECT_EQ(plain.outlineColor().alpha(), 0);
    EXPECT_EQ(selected.outlineColor(), ovAccent(&selected).base.color());
}

TEST(ClipCard, RelativeTimeFollowsTheGivenClock) {
    Date now(cliptest::epoch + 90);
    // The clock is captured by reference and asked on each call, so the same card goes from 90
    // seconds, "1 dk", to 7200 seconds, "2 sa", without being rebuilt.
    ClipCard card(clip(QStringLiteral("x")), false, {}, {}, [&] { return now; });
    EXPECT_EQ(card.relativeTime(), QStringLiteral("1 dk"));
    now = Date(cliptest::epoch + 7200);
    EXPECT_EQ(card.relativeTime(), QStringLiteral("2 sa"));
}

// One card of each kind, pinned and selected ones among them, side by side.
TEST(ClipCardRender, EachKind) {
    QWidget row;
    setOvSurface(&row, OvSurfaceKind::dark);
    // Six cards 132 wide at steps of 144, with a margin of 12 at each side, make 876. The height
    // is 112 plus the same margin above and below.
    row.resize(6 * 144 + 12, 136);
    const Date now(cliptest::epoch + 3 * 3600);
    auto at = [&](ClipItem item, double secondsBefore, std::optional<QString> app,
                  bool pinned = false) {
        item.copiedAt = now - secondsBefore;
        item.sourceAppName = std::move(app);
        if (pinned) {
            item.pinboardID = QUuid::createUuid();
        }
        return item;
    };
    // The ages run through the wording: seconds, minutes, hours, yesterday and days. The last clip
    // is a colour without a swatch, so the picture also shows the symbol in its place.
    const ClipItem items[] = {
        at(clip(QStringLiteral("Toplantı notları: bütçe onayı perşembeye kaldı, ekip "
                               "sunumu hazırlayacak")),
           20, QStringLiteral("Metin Düzenleyici")),
        at(clip(QStringLiteral("#D2461C"), 0, ClipKind::color), 300, QStringLiteral("GIMP"), true),
        at(clip(QStringLiteral("orvel.example.com/docs/baslangic"), 0, ClipKind::link), 7200,
           QStringLiteral("Firefox")),
        at(clip(QStringLiteral("rapor-2026.pdf"), 0, ClipKind::file), 90000,
           QStringLiteral("Dosyalar")),
        at(clip(QStringLiteral("Görsel"), 0, ClipKind::image), 4 * 86400, std::nullopt),
        at(clip(QStringLiteral("#FFF"), 0, ClipKind::color), 10, std::nullopt, true),
    };
    int x = 12;
    for (std::size_t index = 0; index < std::size(items); ++index) {
        // The row is the parent and deletes the cards. It is declared before the clock's captured
        // values go out of use, and only the second card is selected.
        auto* card = new ClipCard(
            items[index], index == 1, {}, {}, [&] { return now; }, &row);
        card->move(x, 12);
        x += 144;
    }
    row.show();
    const QImage image = cliptest::renderForReview(row, QStringLiteral("clip-cards"));
    EXPECT_FALSE(image.isNull());
}

} // namespace
} // namespace orvel
