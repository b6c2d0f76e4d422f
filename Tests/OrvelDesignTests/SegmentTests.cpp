/*
 * Drives a segmented control through a binding to a plain variable and checks what it shows and
 * what it writes back. A click goes to an option, through the binding's setter into the storage,
 * and the highlight then follows the stored value. Changing the storage directly skips that path,
 * so the control has to be refreshed by hand. Highlight colours are animated, so tests that change
 * the selection move the animation on before reading them.
 */
#include "ComponentSupport.h"

#include "OrvelDesign/Components/Segment.h"
#include "OrvelDesign/Palette.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace orvel;

namespace {

// The enumerators' order differs from the options' order in the fixture on purpose of the checks:
// clipboard has the value 2 but is option 0, so an index mistaken for a value shows up.
enum class Tab { today, tools, clipboard };

// The binding's two functions capture this, so a fixture must stay where it was built. The storage
// is declared before the segment, so it already holds a value when the segment is constructed.
struct Fixture {
    Tab storage = Tab::tools;
    int writes = 0;
    OvSegment<Tab> segment{OvBinding<Tab>{[this] { return storage; },
                                          [this](const Tab& value) {
                                              storage = value;
                                              // Counts every write, also one that leaves the value
                                              // as it was.
                                              ++writes;
                                          }},
                           {{Tab::clipboard, QStringLiteral("Pano")},
                            {Tab::today, QStringLiteral("Bugün")},
                            {Tab::tools, QStringLiteral("Araçlar")}}};
};

} // namespace

TEST(Segment, ShowsTheOptionEqualToTheSelectionInListOrder) {
    Fixture fixture;
    EXPECT_EQ(fixture.segment.optionCount(), 3);
    EXPECT_EQ(fixture.segment.option(0)->accessibleName(), QStringLiteral("Pano"));
    // tools is the third option listed, though its enum value is 1.
    EXPECT_EQ(fixture.segment.selectedIndex(), 2);
    EXPECT_TRUE(accessible(fixture.segment.option(2))->state().selected);
    EXPECT_FALSE(accessible(fixture.segment.option(0))->state().selected);
    EXPECT_EQ(fixture.segment.option(2)->titleFont().weight(), QFont::DemiBold);
    EXPECT_EQ(fixture.segment.option(0)->titleFont().weight(), QFont::Medium);
    // Options are laid out left to right in list order.
    fixture.segment.resize(fixture.segment.sizeHint());
    EXPECT_LT(fixture.segment.option(0)->x(), fixture.segment.option(1)->x());
    EXPECT_LT(fixture.segment.option(1)->x(), fixture.segment.option(2)->x());
    // The first option starts after the track's padding of 3, which is half of the 6 the size test
    // adds.
    EXPECT_EQ(fixture.segment.option(0)->x(), 3);
}

TEST(Segment, ClickWritesTheOptionsValueAndMovesTheHighlight) {
    Fixture fixture;
    fixture.segment.resize(fixture.segment.sizeHint());
    fixture.segment.show();
    OvSegmentOption* today = fixture.segment.option(1);
    // The click lands at the option's centre, so the segment was first resized to give the options
    // their places.
    QTest::mouseClick(today, Qt::LeftButton, {}, today->rect().center());
    EXPECT_EQ(fixture.storage, Tab::today);
    EXPECT_EQ(fixture.writes, 1);
    EXPECT_EQ(fixture.segment.selectedIndex(), 1);
    EXPECT_EQ(today->selectionAnimation().animation(), OvMotion::control());
    // Moves the animation to 140 ms by hand, where the final colours are reached, so the test
    // waits for no timer.
    today->selectionAnimation().setCurrentTime(140);
    EXPECT_EQ(today->fillColor(), Ov::Ink::c900());
    EXPECT_EQ(today->textColor(), Ov::Paper::c100());

    // Clicking the selected option writes the same value again.
    QTest::mouseClick(today, Qt::LeftButton, {}, today->rect().center());
    EXPECT_EQ(fixture.storage, Tab::today);
    EXPECT_EQ(fixture.writes, 2);

    // Only the capsule takes clicks: its rounded-off corner does not.
    QTest::mouseClick(fixture.segment.option(0), Qt::LeftButton, {}, QPoint(1, 1));
    // The option under this click is clipboard, so an accepted click would change the storage and
    // raise the writes to 3.
    EXPECT_EQ(fixture.storage, Tab::today);
    EXPECT_EQ(fixture.writes, 2);
}

TEST(Segment, ASelectionMatchingNoOptionHighlightsNone) {
    Fixture fixture;
    // The cast is well defined, as a scoped enum has int beneath it, and 7 equals no option's
    // value.
    fixture.storage = static_cast<Tab>(7);
    fixture.segment.refresh();
    EXPECT_EQ(fixture.segment.selectedIndex(), -1);
    for (int index = 0; index < 3; ++index) {
        fixture.segment.option(index)->selectionAnimation().setCurrentTime(140);
        EXPECT_EQ(fixture.segment.option(index)->titleFont().weight(), QFont::Medium);
        EXPECT_EQ(fixture.segment.option(index)->textColor(), Ov::Ink::c500());
    }
    // Having no highlight does not block the control: a click selects again.
    fixture.segment.option(0)->click();
    EXPECT_EQ(fixture.storage, Tab::clipboard);
    EXPECT_EQ(fixture.segment.selectedIndex(), 0);
}

TEST(Segment, DarkSurfaceInvertsTheHighlight) {
    QWidget notch;
    setOvSurface(&notch, OvSurfaceKind::dark);
    // Declared after the notch so that it is destroyed first. In the other order the notch would
    // delete its child, the segment, which is a member of the fixture and not a heap object.
    Fixture fixture;
    fixture.segment.setParent(&notch);
    OvSegmentOption* selected = fixture.segment.option(2);
    EXPECT_EQ(selected->fillColor(), Ov::Paper::c100());
    EXPECT_EQ(selected->textColor(), Ov::Ink::c900());
    EXPECT_EQ(fixture.segment.option(0)->textColor(), Ov::Ink::c400());
    QColor track(Qt::white);
    track.setAlphaF(0.06f);
    EXPECT_EQ(fixture.segment.trackColor(), track);
}

TEST(Segment, SizeIsOptionsPlusTrackPadding) {
    Fixture fixture;
    int width = 0;
    for (int index = 0; index < 3; ++index) {
        width += fixture.segment.option(index)->sizeHint().width();
    }
    // 3 of padding on either side; the height below adds the same.
    EXPECT_EQ(fixture.segment.sizeHint().width(), width + 6);
    EXPECT_EQ(fixture.segment.sizeHint().height(),
              fixture.segment.option(0)->sizeHint().height() + 6);
}
