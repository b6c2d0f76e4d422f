#include "SettingsUITestSupport.h"

#include "SettingsUI/SettingsComponents.h"

#include <QCheckBox>
#include <QLabel>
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
    EXPECT_EQ(plain.titleLabel()->font().capitalization(), QFont::AllUppercase);
    EXPECT_EQ(plain.footnoteLabel(), nullptr);
    EXPECT_EQ(plain.layout()->count(), 2);

    // An empty footnote is still a footnote line.
    SettingsSection empty(QStringLiteral("Dil"), QString());
    ASSERT_NE(empty.footnoteLabel(), nullptr);
    EXPECT_EQ(empty.layout()->count(), 3);

    const QString longText = QStringLiteral("Uzun bir açıklama ").repeated(20);
    SettingsSection wrapped(QStringLiteral("Dil"), longText);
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
    section.addRow(new QLabel(QStringLiteral("x")));
    section.setFixedWidth(500);
    section.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(section.card()->width(), 500);
    EXPECT_EQ(section.card()->findChild<QLabel*>()->x(), 12);
}

TEST_F(SettingsComponentsTest, ARowHidesItsControlsOwnLabelAndLendsItItsTitleAndDetail) {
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
    EXPECT_EQ(chosen.count(), 0);

    picker.choose(0);
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toDouble(), 0);

    DurationPicker none({});
    EXPECT_EQ(none.count(), 0);
    EXPECT_EQ(none.shownSeconds(), std::nullopt);
}

TEST_F(SettingsComponentsTest, AStepperStopsAtBothEndsOfItsRange) {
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
    EXPECT_GT(page.verticalScrollBar()->maximum(), 0);
    // The sections keep their order, 18 from the edge.
    const auto sections = page.widget()->findChildren<SettingsSection*>();
    ASSERT_EQ(sections.size(), 12);
    EXPECT_EQ(sections.front()->geometry().topLeft(), QPoint(18, 18));
}
