/*
 * Checks how widgets get their surface and accent, and which colours follow from the surface. A
 * role is a function from surface kind to colour, so a widget's colour comes from looking up its
 * surface and passing that on. Lookups take the nearest value set on the widget or above it, or
 * else a default. Setting a different value also sends an event down the tree, which a probe
 * widget counts.
 */
#include "OrvelDesign/Environment.h"
#include "OrvelDesign/Palette.h"
#include "OrvelDesign/Surface.h"

#include <QWidget>

#include <gtest/gtest.h>

using namespace orvel;

namespace {

// Expected colours for the dark surface, where fills and lines are white at a low opacity.
// setAlphaF takes a float in Qt 6, hence the cast.
QColor whiteAt(double opacity) {
    QColor colour(Qt::white);
    colour.setAlphaF(static_cast<float>(opacity));
    return colour;
}

// Counts the environment changes it is told about.
class Probe final : public QWidget {
public:
    using QWidget::QWidget;
    int surfaceChanges = 0;
    int accentChanges = 0;

protected:
    // The event's type is obtained by a call at run time, so it is matched here rather than in one
    // of QWidget's named handlers. A change that is not of the surface is counted as one of the
    // accent.
    bool event(QEvent* event) override {
        if (event->type() == OvEnvironmentChangeEvent::eventType()) {
            const auto* change = static_cast<OvEnvironmentChangeEvent*>(event);
            (change->changed() == OvEnvironmentChangeEvent::Value::surface ? surfaceChanges
                                                                           : accentChanges)++;
            return true;
        }
        return QWidget::event(event);
    }
};

} // namespace

TEST(SurfaceRoles, PickTheLightOrDarkColumn) {
    using Role = QColor (*)(OvSurfaceKind);
    struct Case {
        const char* name;
        Role role;
        QColor light;
        QColor dark;
    };
    // Light and dark are separate choices, not one derived from the other. fillQuiet,
    // fillSecondary and fillHover share Paper 200 on light but part on dark, and textMuted and
    // textSubtle swap Ink 500 and Ink 400.
    const Case cases[] = {
        {"background", OvRole::background, Ov::Paper::c100(), QColor(Qt::black)},
        {"textStrong", OvRole::textStrong, Ov::Ink::c900(), Ov::Paper::c100()},
        {"textBody", OvRole::textBody, Ov::Ink::c700(), Ov::Ink::c100()},
        {"textMuted", OvRole::textMuted, Ov::Ink::c500(), Ov::Ink::c400()},
        {"textSubtle", OvRole::textSubtle, Ov::Ink::c400(), Ov::Ink::c500()},
        {"fillQuiet", OvRole::fillQuiet, Ov::Paper::c200(), whiteAt(0.06)},
        {"fillSecondary", OvRole::fillSecondary, Ov::Paper::c200(), whiteAt(0.08)},
        {"fillHover", OvRole::fillHover, Ov::Paper::c200(), whiteAt(0.10)},
        {"fillSecondaryHover", OvRole::fillSecondaryHover, Ov::Paper::c300(), whiteAt(0.14)},
        {"hairline", OvRole::hairline, Ov::Ink::c100(), whiteAt(0.09)},
        {"border", OvRole::border, Ov::Ink::c200(), whiteAt(0.10)},
        {"borderHover", OvRole::borderHover, Ov::Ink::c400(), whiteAt(0.28)},
        {"success", OvRole::success, Ov::Moss::c600(), OvOn::green()},
        {"warning", OvRole::warning, Ov::Amber::c600(), OvOn::amber()},
        {"danger", OvRole::danger, Ov::Crimson::c600(), OvOn::crimson()},
        {"info", OvRole::info, Ov::Cobalt::c600(), OvOn::cobalt()},
    };
    for (const Case& item : cases) {
        EXPECT_EQ(item.role(OvSurfaceKind::light), item.light) << item.name;
        EXPECT_EQ(item.role(OvSurfaceKind::dark), item.dark) << item.name;
    }
}

TEST(SurfaceRoles, StatusFillMultipliesOpacity) {
    const QColor green = OvRole::statusFill(OvSurfaceKind::light, Ov::Moss::c600());
    EXPECT_EQ(green.rgb(), Ov::Moss::c600().rgb());
    EXPECT_NEAR(green.alphaF(), 0.16, 1e-3);
    EXPECT_NEAR(OvRole::statusFill(OvSurfaceKind::dark, OvOn::green()).alphaF(), 0.26, 1e-3);
    // The fill scales the colour's own alpha instead of replacing it: 0.5 * 0.26 = 0.13.
    EXPECT_NEAR(OvRole::statusFill(OvSurfaceKind::dark, whiteAt(0.5)).alphaF(), 0.13, 1e-3);
}

TEST(Environment, DefaultsWithoutAnAncestorThatSetsThem) {
    QWidget root;
    // Children on the stack are declared after their parent, so they are destroyed first and the
    // parent never deletes them.
    QWidget child(&root);
    EXPECT_EQ(ovSurface(&child), OvSurfaceKind::light);
    EXPECT_EQ(OvRole::textMuted(ovSurface(&child)), Ov::Ink::c500());
    EXPECT_EQ(ovAccent(&child), OvAccent::defaultAccent());
    // A null widget is allowed and reads the default.
    EXPECT_EQ(ovSurface(nullptr), OvSurfaceKind::light);
}

TEST(Environment, NearestAncestorWins) {
    QWidget root;
    QWidget middle(&root);
    QWidget leaf(&middle);
    QWidget sibling(&root);
    setOvSurface(&root, OvSurfaceKind::dark);
    setOvSurface(&middle, OvSurfaceKind::light);
    EXPECT_EQ(ovSurface(&leaf), OvSurfaceKind::light);
    EXPECT_EQ(ovSurface(&sibling), OvSurfaceKind::dark);
    // A widget's own value counts for itself, not just for those below it.
    EXPECT_EQ(ovSurface(&root), OvSurfaceKind::dark);
}

TEST(Environment, ChangeReachesEveryReaderBelowExceptShieldedSubtrees) {
    Probe root;
    Probe child(&root);
    Probe grandchild(&child);
    Probe shielded(&root);
    Probe belowShielded(&shielded);
    setOvAccent(&shielded, OvAccent(OvRGB{0, 0, 1}));
    // Setting the shield was itself an accent change for these two, so their counts start again
    // from zero.
    shielded.accentChanges = belowShielded.accentChanges = 0;

    setOvAccent(&root, OvAccent(OvRGB{0, 1, 0}));
    // The widget that was set is told as well. The counts are read straight after the call with no
    // event loop running, so the event has to be delivered before setOvAccent returns.
    EXPECT_EQ(root.accentChanges, 1);
    EXPECT_EQ(child.accentChanges, 1);
    EXPECT_EQ(grandchild.accentChanges, 1);
    EXPECT_EQ(shielded.accentChanges, 0);
    EXPECT_EQ(belowShielded.accentChanges, 0);
    // One event reports one kind of value, so an accent change must not look like a surface
    // change.
    EXPECT_EQ(grandchild.surfaceChanges, 0);
    EXPECT_EQ(ovAccent(&grandchild), OvAccent(OvRGB{0, 1, 0}));
    EXPECT_EQ(ovAccent(&belowShielded), OvAccent(OvRGB{0, 0, 1}));
}

TEST(Environment, AnEqualValueChangesNothing) {
    Probe root;
    Probe child(&root);
    setOvAccent(&root, OvAccent(Ov::Vermilion::raw500())); // equal to the default
    setOvSurface(&root, OvSurfaceKind::light);             // equal to the default
    // Nothing was set on the root before, so the new value has to be compared with the default it
    // was reading.
    EXPECT_EQ(child.accentChanges, 0);
    EXPECT_EQ(child.surfaceChanges, 0);

    setOvSurface(&root, OvSurfaceKind::dark);
    setOvSurface(&root, OvSurfaceKind::dark);
    // Only the step from light to dark counts; the repeated dark sends nothing.
    EXPECT_EQ(child.surfaceChanges, 1);
}

TEST(Environment, ForgetsWidgetsThatAreGone) {
    QWidget root;
    auto* child = new QWidget(&root);
    setOvSurface(child, OvSurfaceKind::dark);
    delete child;
    // A new widget that may reuse the address starts from the inherited value.
    QWidget replacement(&root);
    EXPECT_EQ(ovSurface(&replacement), OvSurfaceKind::light);
}

TEST(Environment, ReparentedWidgetReadsItsNewAncestors) {
    QWidget dark;
    QWidget light;
    setOvSurface(&dark, OvSurfaceKind::dark);
    QWidget moving(&light);
    EXPECT_EQ(ovSurface(&moving), OvSurfaceKind::light);
    // No value is set between the two reads, so the new parent alone must change the answer. The
    // moving widget is also declared last, and so leaves its new parent before that is destroyed.
    moving.setParent(&dark);
    EXPECT_EQ(ovSurface(&moving), OvSurfaceKind::dark);
}
