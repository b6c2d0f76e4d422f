/*
 * Fixes the Turkish phrases that describe an awake condition, and how a trigger joins the phrases
 * of its conditions. Each table row builds one condition and compares its summary with the full
 * expected text. Rounding, unit choice, clamping and fallback names are covered through rows at
 * the edges. Schedule times are formatted with the default QLocale, which is state of the whole
 * process, so the test that changes it has to put it back.
 */
#include "OrvelCore/AwakeTrigger.h"

#include <gtest/gtest.h>

using namespace orvel;
using namespace Qt::StringLiterals;
using C = AwakeCondition;

namespace {
QString summary(const C& condition) {
    return condition.summary();
}
// Id, name and options are fixed because the expected texts depend on the conditions and the match
// mode alone.
AwakeTrigger trigger(QList<C> conditions, TriggerMatchMode mode) {
    return {u"id"_s, u"ad"_s, true, std::move(conditions), mode, AwakeOptions::defaultValue()};
}
} // namespace

TEST(AwakeConditionSummary, EveryCaseHasItsPhrase) {
    struct Case {
        C condition;
        QString expected;
    };
    // Load is a fraction shown as a rounded percentage: 0.755 gives 75.5 and so 76, 0.005 gives
    // 0.5 and so 1, 0.004 gives 0. An application shows the last non-empty part of its dotted id,
    // and "..." has none, so the whole text stays. Weekdays count from 1 for Sunday to 7 for
    // Saturday and are listed in that order, with 0 and 8 skipped. Minutes are held within 0 to
    // 1440: -30 reads 00:00 and 1500 reads 24:00.
    const Case cases[] = {
        {{C::ExternalDisplayConnected{}}, u"harici ekran bağlı"_s},
        {{C::DisplayMirroring{}}, u"ekran yansıtılıyor"_s},
        {{C::PowerAdapterConnected{}}, u"güç adaptörü bağlı"_s},
        {{C::BatteryAtLeast{20}}, u"pil en az %20"_s},
        {{C::BatteryAtMost{90}}, u"pil en fazla %90"_s},
        {{C::CpuUsageAtLeast{0.755}}, u"işlemci en az %76"_s},
        {{C::CpuUsageAtLeast{0.5}}, u"işlemci en az %50"_s},
        {{C::CpuUsageAtLeast{0.005}}, u"işlemci en az %1"_s},
        {{C::CpuUsageAtLeast{0.004}}, u"işlemci en az %0"_s},
        {{C::SystemIdleAtMost{300}}, u"son 5 dk içinde kullanıldı"_s},
        {{C::WifiNetwork{u"Ev"_s}}, u"\u201cEv\u201d ağına bağlı"_s},
        {{C::AudioOutputActive{}}, u"ses çalıyor"_s},
        {{C::VolumeMounted{u"Yedek"_s}}, u"\u201cYedek\u201d birimi bağlı"_s},
        {{C::BluetoothDeviceConnected{u"Kulaklık"_s}},
         u"\u201cKulaklık\u201d Bluetooth ile bağlı"_s},
        {{C::AppRunning{u"com.example.Editor"_s}}, u"Editor çalışıyor"_s},
        {{C::AppRunning{u"com.example.Editor."_s}}, u"Editor çalışıyor"_s},
        {{C::AppRunning{u"Editor"_s}}, u"Editor çalışıyor"_s},
        {{C::AppRunning{u"..."_s}}, u"... çalışıyor"_s},
        {{C::AppFrontmost{u"com.example.Editor"_s}}, u"Editor önde"_s},
        {{C::ProcessRunning{u"ZOOM.us"_s}}, u"\u201cZOOM.us\u201d süreci çalışıyor"_s},
        {{C::ScreenLocked{}}, u"ekran kilitli"_s},
        {{C::Schedule{{2, 3, 4, 5, 6}, 540, 1080, u"UTC"_s}},
         u"Mon, Tue, Wed, Thu, Fri 09:00\u201318:00"_s},
        {{C::Schedule{{}, 540, 1080, u"UTC"_s}}, u"gün seçilmedi 09:00\u201318:00"_s},
        {{C::Schedule{{1, 2, 3, 4, 5, 6, 7}, 1320, 120, u"UTC"_s}}, u"her gün 22:00\u201302:00"_s},
        {{C::Schedule{{0, 1, 2, 3, 4, 5, 8}, 0, 0, u"UTC"_s}}, u"her gün 00:00\u201300:00"_s},
        {{C::Schedule{{7, 1}, -30, 1500, u"UTC"_s}}, u"Sun, Sat 00:00\u201324:00"_s},
        {{C::Schedule{{0, 8, 4}, 61, 1440, u"UTC"_s}}, u"Wed 01:01\u201324:00"_s},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(summary(c.condition), c.expected) << c.expected.toStdString();
    }
}

TEST(AwakeConditionSummary, ScheduleTimesReadAsTheInterfaceTellsTime) {
    struct Case {
        QLocale locale;
        std::int64_t start;
        std::int64_t end;
        QString expected;
    };
    // Minute 1440 has a reading of its own, 24:00, on a 24-hour clock. On a 12-hour clock it reads
    // 12:00 AM, the same as minute 0.
    const Case cases[] = {
        {QLocale(QLocale::Turkish, QLocale::Turkey), 540, 1080, u"her gün 09:00\u201318:00"_s},
        {QLocale(QLocale::Turkish, QLocale::Turkey), 0, 1440, u"her gün 00:00\u201324:00"_s},
        {QLocale(QLocale::English, QLocale::UnitedStates), 540, 1080,
         u"her gün 9:00 AM\u20136:00 PM"_s},
        {QLocale(QLocale::English, QLocale::UnitedStates), 0, 1440,
         u"her gün 12:00 AM\u201312:00 AM"_s},
    };
    // A default-made QLocale copies the current default, so this must run before the loop replaces
    // it.
    const QLocale previous;
    for (const Case& c : cases) {
        QLocale::setDefault(c.locale);
        // Newer locale data puts a narrow no-break space before AM and PM.
        const QString shown =
            summary(C{C::Schedule{{1, 2, 3, 4, 5, 6, 7}, c.start, c.end, u"UTC"_s}})
                .replace(QChar(0x202F), u' ');
        // EXPECT lets the loop go on after a mismatch. An ASSERT would leave the test before the
        // locale is restored and could upset later tests.
        EXPECT_EQ(shown, c.expected) << c.expected.toStdString();
    }
    QLocale::setDefault(previous);
}

TEST(AwakeConditionSummary, IdleTimesChooseTheirUnit) {
    struct Case {
        double seconds;
        const char* phrase;
    };
    // Seconds are rounded first, so 59.5 becomes 60 and reads as one minute. From there whole
    // minutes count, with the rest dropped: 90 s is 1 minute and 3659 s is 60 minutes. The largest
    // unit that divides the minutes evenly is used, so 5400 s stays 90 minutes, 90000 s is 25
    // hours and 86400 s is 1 day.
    const Case cases[] = {
        {59.4, "59 sn"}, {59.5, "1 dk"},   {0, "0 sn"},      {-10, "-10 sn"},   {60, "1 dk"},
        {90, "1 dk"},    {900, "15 dk"},   {3600, "1 sa"},   {3659, "1 sa"},    {5400, "90 dk"},
        {7200, "2 sa"},  {90000, "25 sa"}, {86400, "1 gün"}, {172800, "2 gün"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(summary(C{C::SystemIdleAtMost{c.seconds}}),
                  u"son "_s + QString::fromUtf8(c.phrase) + u" içinde kullanıldı"_s)
            << c.seconds;
    }
    // Values no real sample has still give some text.
    for (double odd : {std::nan(""), 1e300, -1e300}) {
        // Converting NaN or 1e300 straight to an integer is undefined in C++, so the summary has
        // to handle such values before any conversion.
        EXPECT_FALSE(summary(C{C::SystemIdleAtMost{odd}}).isEmpty());
        EXPECT_FALSE(summary(C{C::CpuUsageAtLeast{odd}}).isEmpty());
    }
}

TEST(AwakeConditionSummary, TriggersJoinTheirConditions) {
    // An empty list has the same text in both modes, as it does not hold in either.
    EXPECT_EQ(trigger({}, TriggerMatchMode::all).conditionSummary(),
              u"koşul yok \u2014 hiçbir zaman çalışmaz"_s);
    EXPECT_EQ(trigger({}, TriggerMatchMode::any).conditionSummary(),
              u"koşul yok \u2014 hiçbir zaman çalışmaz"_s);
    // A single condition stands without a joining word, so the mode does not show.
    EXPECT_EQ(trigger({{C::ScreenLocked{}}}, TriggerMatchMode::any).conditionSummary(),
              u"ekran kilitli"_s);
    EXPECT_EQ(trigger({{C::ExternalDisplayConnected{}}, {C::PowerAdapterConnected{}}},
                      TriggerMatchMode::all)
                  .conditionSummary(),
              u"harici ekran bağlı ve güç adaptörü bağlı"_s);
    EXPECT_EQ(
        trigger(
            {{C::ExternalDisplayConnected{}}, {C::PowerAdapterConnected{}}, {C::ScreenLocked{}}},
            TriggerMatchMode::any)
            .conditionSummary(),
        u"harici ekran bağlı veya güç adaptörü bağlı veya ekran kilitli"_s);
}
