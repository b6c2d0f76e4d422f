/*
 * Checks that a missing translation falls back to its key, and that insertValues() fills numbered
 * and unnumbered placeholders from a typed argument list while leaving text it cannot fill as
 * written.
 */
#include "OrvelBase/Localization.h"

#include <gtest/gtest.h>

using namespace orvel;

TEST(Localization, MissingEntryShowsTheKey) {
    EXPECT_EQ(localized("OrvelCore", QStringLiteral("%@ kaldı")), QStringLiteral("%@ kaldı"));
}

TEST(Localization, InsertsValuesInOrderTable) {
    struct Case {
        QString format;
        std::vector<LocalizedArgument> arguments;
        QString expected;
    };
    // In "%%%lld" the first two signs make one literal percent and the rest takes the number, so
    // 40 gives "%40".
    const std::vector<Case> cases = {
        {QStringLiteral("%@ kaldı"), {QStringLiteral("5dk")}, QStringLiteral("5dk kaldı")},
        {QStringLiteral("%lld kişi · %@"),
         {std::int64_t{3}, QStringLiteral("Ayşe")},
         QStringLiteral("3 kişi · Ayşe")},
        {QStringLiteral("%%%lld"), {std::int64_t{40}}, QStringLiteral("%40")},
        {QStringLiteral("%2$@ %1$@"),
         {QStringLiteral("a"), QStringLiteral("b")},
         QStringLiteral("b a")},
        {QStringLiteral("%@ ve %@"), {QStringLiteral("yalnız")}, QStringLiteral("yalnız ve %@")},
        {QStringLiteral("50% indirim"), {}, QStringLiteral("50% indirim")},
        {QStringLiteral("sonda %"), {}, QStringLiteral("sonda %")},
    };
    for (const auto& item : cases) {
        QString result;
        // A braced list has its length fixed in the source, so each argument count needs its own
        // call. The default branch passes two values; a case with three would lose its last.
        switch (item.arguments.size()) {
        case 0:
            result = insertValues(item.format, {});
            break;
        case 1:
            result = insertValues(item.format, {item.arguments[0]});
            break;
        default:
            result = insertValues(item.format, {item.arguments[0], item.arguments[1]});
            break;
        }
        EXPECT_EQ(result, item.expected) << item.format.toStdString();
    }
}
