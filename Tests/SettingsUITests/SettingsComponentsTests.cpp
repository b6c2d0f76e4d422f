/*
 * Checks the building blocks of the settings pages one by one, without a settings view around
 * them: sections, rows, duration pickers, steppers, the scrolling page and symbol icons. Tests
 * that measure geometry first show the widget and process events, because the layout sizes are not
 * final before that. Tests of the picker and the stepper attach a signal spy to tell a value set
 * by code, which must stay silent, from a user's action, which must be reported. The fixture
 * supplies the pinned widget style.
 */
#include "SettingsUITestSupport.h"

#include "SettingsUI/SettingsComponents.h"

#include <QCheckBox>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace orvel;

namespace {

class SettingsComponentsTest : public testsupport::SettingsUITest {};

} // namespace

TEST_F(SettingsComponentsTest, ASectionShowsItsTitleInCapitalsAndAFootnoteOnlyWhenGiven) {
    SettingsSection plain(QStringLiteral("Menü çubuğu"));
    EXPECT_EQ(plain.titleLabel()->text(), QStringLiteral("Menü çubuğu"));
    // The capitals come from the font alone; the text stays as given, as the line above checks.
    EXPECT_EQ(plain.titleLabel()->font().capitalization(), QFont::AllUppercase);
    EXPECT_EQ(plain.footnoteLabel(), nullptr);
    // Without a footnote the layout holds two items. A footnote adds a third, even an empty one,
    // as the next section shows.
    EXPECT_EQ(plain.layout()->count(), 2);

    // An empty footnote is still a footnote line.
    SettingsSection empty(QStringLiteral("Dil"), QString());
    ASSERT_NE(empty.footnoteLabel(), nullptr);
    EXPECT_EQ(empty.layout()->count(), 3);

    const QString longText = QStringLiteral("Uzun bir açıklama ").repeated(20);
    SettingsSection wrapped(QStringLiteral("Dil"), longText);
    // A fixed 300 pixels forces the twenty repeats to wrap, so the label's height tells whether it
    // grew with its lines.
    wrapped.setFixedWidth(300);
    wrapped.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(wrapped.footnoteLabel()->wordWrap());
    EXPECT_EQ(wrapped.footnoteLabel()->text(), longText);
    // Wrapped over several lines, never cut off.
    EXPECT_GT(wrapped.footnoteLabel()->height(),
              3 * wrapped.footnoteLabel()->fontMetrics().height());
}

TEST_F(SettingsComponentsTest, TheCardSpansTheWholeWidthWithNarrowRows) {
    SettingsSection section(QStringLiteral("Başlangıç"));
    // A one-letter label needs far less than 500 pixels, so the card can reach that width only by
    // being stretched to the section.
    section.addRow(new QLabel(QStringLiteral("x")));
    section.setFixedWidth(500);
    section.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(section.card()->width(), 500);
    // The 12 is counted from the label's own parent widget, not from the window.
    EXPECT_EQ(section.card()->findChild<QLabel*>()->x(), 12);
}

TEST_F(SettingsComponentsTest, ARowHidesItsControlsOwnLabelAndLendsItItsTitleAndDetail) {
    // Starts with a label of its own, so that the empty text below proves the row removed it. The
    // accessible name then carries the title for screen readers.
    auto* toggle = new QCheckBox(QStringLiteral("kendi etiketi"));
    SettingRow withDetail(QStringLiteral("Başlık"), QStringLiteral("Ayrıntı"), toggle);
    EXPECT_TRUE(toggle->text().isEmpty());
    EXPECT_EQ(toggle->accessibleName(), QStringLiteral("Başlık"));
    EXPECT_EQ(toggle->accessibleDescription(), QStringLiteral("Ayrıntı"));
    ASSERT_NE(withDetail.detailLabel(), nullptr);
    EXPECT_TRUE(withDetail.detailLabel()->wordWrap());

    SettingRow withoutDetail(QStringLiteral("Başlık"), std::nullopt, new QCheckBox);
    EXPECT_EQ(withoutDetail.detailLabel(), nullptr);
    EXPECT_TRUE(withoutDetail.control()->accessibleDescription().isEmpty());

    // A null QString is still a given detail; only std::nullopt leaves the label out.
    SettingRow emptyDetail(QStringLiteral("Başlık"), QString(), new QCheckBox);
    EXPECT_NE(emptyDetail.detailLabel(), nullptr);
}

TEST_F(SettingsComponentsTest, ADurationPickerShowsOnlyAnOfferedValueAndReportsOnlyChoices) {
    DurationPicker picker({{QStringLiteral("Kapalı"), 0}, {QStringLiteral("1 dk"), 60}});
    QSignalSpy chosen(&picker, &DurationPicker::secondsChosen);

    picker.setSeconds(60);
    EXPECT_EQ(picker.currentText(), QStringLiteral("1 dk"));
    EXPECT_EQ(picker.shownSeconds(), 60);

    // Not offered: no entry is added and none is shown.
    picker.setSeconds(45);
    EXPECT_EQ(picker.count(), 2);
    EXPECT_EQ(picker.shownSeconds(), std::nullopt);
    // Covers both setSeconds calls above, the offered 60 as well as the 45 that cleared the
    // selection.
    EXPECT_EQ(chosen.count(), 0);

    picker.choose(0);
    // An ASSERT, because at(0) on an empty spy would read past its end.
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toDouble(), 0);

    DurationPicker none({});
    EXPECT_EQ(none.count(), 0);
    EXPECT_EQ(none.shownSeconds(), std::nullopt);
}

TEST_F(SettingsComponentsTest, AStepperStopsAtBothEndsOfItsRange) {
    // With the range 6 to 8 and a start at 7, the clicks go 7 to 8, then nothing on the disabled
    // button, then 8 to 7 and 7 to 6. That makes three reported steps out of four clicks.
    Stepper stepper(6, 8);
    QSignalSpy stepped(&stepper, &Stepper::stepped);
    stepper.setValue(7);
    EXPECT_EQ(stepped.count(), 0);

    stepper.incrementButton()->click();
    EXPECT_EQ(stepper.value(), 8);
    EXPECT_FALSE(stepper.incrementButton()->isEnabled());
    stepper.incrementButton()->click();
    stepper.decrementButton()->click();
    stepper.decrementButton()->click();
    EXPECT_EQ(stepper.value(), 6);
    EXPECT_FALSE(stepper.decrementButton()->isEnabled());
    EXPECT_EQ(stepped.count(), 3);
}

TEST_F(SettingsComponentsTest, ATallPageScrollsWithItsScrollBarShown) {
    SettingsPage page;
    page.resize(400, 300);
    for (int index = 0; index < 12; ++index) {
        auto* section = new SettingsSection(QStringLiteral("Bölüm %1").arg(index));
        section->addRow(new QLabel(QStringLiteral("satır")));
        page.addContent(section);
    }
    page.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(page.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    // A maximum above 0 means that the content is taller than the viewport, so there is something
    // to scroll.
    EXPECT_GT(page.verticalScrollBar()->maximum(), 0);
    // The sections keep their order, 18 from the edge.
    const auto sections = page.widget()->findChildren<SettingsSection*>();
    // An ASSERT, as front() on an empty list is undefined.
    ASSERT_EQ(sections.size(), 12);
    EXPECT_EQ(sections.front()->geometry().topLeft(), QPoint(18, 18));
}

// Symbol icons are looked up at their first use: each must still draw, through a paint, a pixmap
// and a pixmap at a device pixel ratio, and the same name draws the same image again.
TEST_F(SettingsComponentsTest, ASymbolIconDrawsAtItsFirstUseAndTheSameAgain) {
    // True at the first pixel that is not fully transparent; colour and shape don't matter.
    const auto inked = [](const QImage& image) {
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (qAlpha(image.pixel(x, y)) > 0) {
                    return true;
                }
            }
        }
        return false;
    };
    // The last name goes through the same checks, so it too has to give an icon that isn't null
    // and draws something.
    for (const QString& name : {QStringLiteral("gearshape"), QStringLiteral("xmark.circle.fill"),
                                QStringLiteral("no.such.symbol")}) {
        SCOPED_TRACE(name.toStdString());
        const QIcon icon = systemSymbolIcon(name);
        ASSERT_FALSE(icon.isNull());
        QImage painted(20, 20, QImage::Format_ARGB32_Premultiplied);
        painted.fill(Qt::transparent);
        {
            // The inner block ends the painter before the image is read.
            QPainter painter(&painted);
            icon.paint(&painter, painted.rect());
        }
        EXPECT_TRUE(inked(painted));
        const QImage pixmap = icon.pixmap(QSize(20, 20)).toImage();
        EXPECT_TRUE(inked(pixmap));
        // Asks for 20 by 20 at a ratio of 2, that is up to 40 by 40 device pixels.
        const QPixmap doubled = icon.pixmap(QSize(20, 20), 2.0);
        EXPECT_TRUE(inked(doubled.toImage()));
        EXPECT_EQ(systemSymbolIcon(name).pixmap(QSize(20, 20)).toImage(), pixmap);
    }
}
