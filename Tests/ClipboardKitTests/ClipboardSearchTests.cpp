#include "ClipboardKit/ClipboardSearch.h"

#include "ClipFixtures.h"
#include "OrvelCore/Text.h"

#include <QHash>
#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace orvel;
using orvel::testing::clip;
using orvel::testing::previews;

TEST(ClipboardSearch, FoldsCaseDiacriticsWidthAndTheTurkishI) {
    const std::vector<std::pair<QString, QString>> cases{
        {QStringLiteral("İSTANBUL"), QStringLiteral("istanbul")},
        {QStringLiteral("ıstanbul"), QStringLiteral("istanbul")},
        {QStringLiteral("ISTANBUL"), QStringLiteral("istanbul")},
        {QStringLiteral("Soğuş Çay ÖZÜ"), QStringLiteral("sogus cay ozu")},
        {QStringLiteral("cafe\u0301 café"), QStringLiteral("cafe cafe")},
        {QStringLiteral("\uFF21\uFF22\uFF43 \uFF11"), QStringLiteral("abc 1")},
        {QStringLiteral("ｶﾀｶﾅ"), QStringLiteral("カタカナ")},
        // Capital sigma lower-cases by its place in the word.
        {QStringLiteral("\u039F\u0394\u039F\u03A3 \u03A3\u0391"),
         QStringLiteral("\u03BF\u03B4\u03BF\u03C2 \u03C3\u03B1")},
        {QStringLiteral("a\U0001F600İ"), QStringLiteral("a\U0001F600i")},
        {QString(), QString()},
    };
    for (const auto& [text, folded] : cases) {
        EXPECT_EQ(clipboardFolded(text), folded) << text.toStdString();
    }
}

TEST(ClipboardSearch, MatchesPreviewOrInlineTextOnThePinboard) {
    const QUuid board = QUuid::createUuid();
    ClipItem city = clip(QStringLiteral("İstanbul"), 1);
    ClipItem city2 = clip(QStringLiteral("Istanbul"), 2);
    ClipItem city3 = clip(QStringLiteral("ıstanbul"), 3);
    ClipItem weather = clip(QStringLiteral("Bugün hava Soğuş"), 4, 0, board);
    ClipItem link = clip(QStringLiteral("example.com/ara"), 5);
    link.kind = ClipKind::link;
    link.inlineText = QStringLiteral("https://example.com/ara?kelime=kahve");
    const QList<ClipItem> items{city, city2, city3, weather, link};

    for (const QString& query : {QStringLiteral("istanbul"), QStringLiteral("ISTANBUL"),
                                 QStringLiteral("İSTANBUL"), QStringLiteral("ıstanbul")}) {
        EXPECT_EQ(previews(clipboardResults(items, query, std::nullopt)),
                  (QStringList{"ıstanbul", "Istanbul", "İstanbul"}))
            << query.toStdString();
    }
    EXPECT_TRUE(matches(weather, QStringLiteral("  sogus\n"), std::nullopt));
    EXPECT_TRUE(matches(link, QStringLiteral("kahve"), std::nullopt)) << "the inline text counts";
    EXPECT_FALSE(matches(city, QStringLiteral("kahve"), std::nullopt));
    EXPECT_FALSE(matches(weather, QStringLiteral("hava  soğuş"), std::nullopt))
        << "inner spaces are part of the query";
    EXPECT_FALSE(matches(link, QStringLiteral("link"), std::nullopt)) << "the kind is not searched";

    EXPECT_EQ(previews(clipboardResults(items, QStringLiteral(" \n"), board)),
              QStringList{"Bugün hava Soğuş"});
    EXPECT_TRUE(clipboardResults(items, QStringLiteral("istanbul"), board).isEmpty())
        << "unpinned clips are never among a pinboard's results";
    EXPECT_EQ(clipboardResults(items, QString(), std::nullopt).size(), 5);
}

TEST(ClipboardSearch, ResultsAreNewestFirstAndStableAmongEqualTimes) {
    const QList<ClipItem> items{clip("b1", 5), clip("old", 1), clip("new", 9), clip("b2", 5)};
    EXPECT_EQ(previews(clipboardResults(items, QStringLiteral("  "), std::nullopt)),
              (QStringList{"new", "b1", "b2", "old"}));
}

namespace {

// The folding as the rule states it, applied to the whole text at once.
QString foldedByTheRule(const QString& text) {
    const QString decomposed =
        orvel::text::lowercasedLocaleFree(text).normalized(QString::NormalizationForm_KD);
    QString folded;
    for (const char32_t scalar : decomposed.toUcs4()) {
        if (QChar::category(scalar) == QChar::Mark_NonSpacing) {
            continue;
        }
        folded += scalar == U'\u0131' ? QStringLiteral("i") : QString::fromUcs4(&scalar, 1);
    }
    return folded;
}

} // namespace

// The search folds most texts a character at a time; that must agree with folding the whole
// text, also around context-dependent letters, kept marks and characters beyond the BMP.
TEST(ClipboardSearch, CharacterWiseFoldingAgreesWithWholeTextFolding) {
    const QString alphabet =
        QStringLiteral("aAiIıİçÇğĞöÖşŞüÜéÈñ \t\n.-_0123456789ΣσςΑΩάﬁ²Å\u0301\u0307\u0327\u0903"
                       "\uFF21\uFF41\uFF76\u3000한글ǅᾈß\U0001D400\U0001F600");
    const QList<uint> scalars = alphabet.toUcs4();
    QRandomGenerator random(4242);
    for (int round = 0; round < 3000; ++round) {
        QString text;
        const int length = random.bounded(0, 12);
        for (int i = 0; i < length; ++i) {
            const char32_t scalar = scalars[random.bounded(scalars.size())];
            text += QString::fromUcs4(&scalar, 1);
        }
        ASSERT_EQ(clipboardFolded(text), foldedByTheRule(text)) << text.toStdString();
    }
}

// The cache answers what the plain search answers, query after query, on a changing history;
// it keeps one fold per clip still given, folds a clip again when its text changed under the
// same id, and keeps nothing while no query stands.
TEST(ClipboardSearch, TheCachedSearchAgreesWithThePlainOneAndKeepsOnlyWhatIsGiven) {
    const QUuid board = QUuid::createUuid();
    ClipItem link = clip(QStringLiteral("example.com/ara"), 5);
    link.inlineText = QStringLiteral("https://example.com/ara?kelime=kahve");
    QList<ClipItem> items{clip(QStringLiteral("İstanbul"), 1), clip(QStringLiteral("Kahve"), 2),
                          clip(QStringLiteral("Bugün hava Soğuş"), 4, 0, board), link};
    ClipboardSearchCache cache;
    const auto agree = [&](const QString& query, const std::optional<QUuid>& pinboard) {
        EXPECT_EQ(previews(cache.results(items, query, pinboard)),
                  previews(clipboardResults(items, query, pinboard)))
            << query.toStdString();
    };
    for (const QString& query :
         {QStringLiteral("k"), QStringLiteral("ka"), QStringLiteral("kah"), QStringLiteral("ISTAN"),
          QStringLiteral("sogus"), QStringLiteral("yok")}) {
        agree(query, std::nullopt);
        agree(query, board);
    }
    EXPECT_EQ(cache.keptCount(), 4);

    // One clip leaves, one changes its text under the same id.
    items.removeAt(0);
    items[0].preview = QStringLiteral("Çay");
    agree(QStringLiteral("kahve"), std::nullopt);
    EXPECT_EQ(previews(cache.results(items, QStringLiteral("kahve"), std::nullopt)),
              QStringList{"example.com/ara"})
        << "the changed clip is folded again";
    agree(QStringLiteral("cay"), std::nullopt);
    EXPECT_EQ(cache.keptCount(), 3);

    agree(QStringLiteral("  "), std::nullopt);
    EXPECT_EQ(cache.keptCount(), 0) << "no query, no folds kept";
}

// A clip that carries folds of its present texts is searched through them and not folded again
// (a marker only the carried fold holds finds it); folds left behind by a change of its text are
// not used. The plain search and the cache answer alike.
TEST(ClipboardSearch, CarriedFoldsAreUsedOnlyWhileTheyAreOfTheClipsTexts) {
    ClipItem carried = clip(QStringLiteral("Kahve"), 1);
    carried.inlineText = QStringLiteral("Kahve fincanı");
    carried.searchFolds = std::make_shared<ClipSearchFolds>(
        ClipSearchFolds{carried.preview, carried.inlineText, QStringLiteral("onizleme-isareti"),
                        QStringLiteral("metin-isareti")});
    ClipItem stale = carried;
    stale.id = QUuid::createUuid();
    stale.copiedAt = Date(700'000'002);
    stale.inlineText = QStringLiteral("Çay bardağı");
    ClipItem folded = clip(QStringLiteral("Şubat raporu"), 3);
    foldForSearch(folded);
    const QList<ClipItem> items{carried, stale, folded};
    const QHash<QUuid, QString> names{
        {carried.id, "carried"}, {stale.id, "stale"}, {folded.id, "folded"}};
    const auto named = [&](const QList<ClipItem>& results) {
        QStringList found;
        for (const ClipItem& item : results) {
            found.append(names.value(item.id));
        }
        return found;
    };

    const std::vector<std::pair<QString, QStringList>> cases{
        {QStringLiteral("onizleme-isareti"), {"carried"}},
        {QStringLiteral("METIN-isareti"), {"carried"}},
        {QStringLiteral("kahve"), {"stale"}},
        {QStringLiteral("cay"), {"stale"}},
        {QStringLiteral("subat"), {"folded"}},
        {QStringLiteral("fincan"), {}},
    };
    ClipboardSearchCache cache;
    for (const auto& [query, expected] : cases) {
        EXPECT_EQ(named(clipboardResults(items, query, std::nullopt)), expected)
            << query.toStdString();
        EXPECT_EQ(named(cache.results(items, query, std::nullopt)), expected)
            << query.toStdString();
    }
    ASSERT_TRUE(folded.searchFolds);
    EXPECT_EQ(folded.searchFolds->foldedPreview, QStringLiteral("subat raporu"));
}

// A long text (the search scans those its own way) answers as the general substring search
// does: queries cut from its start, its end and anywhere between, and random ones that mostly
// miss, over a small alphabet so that near misses abound.
TEST(ClipboardSearch, LongTextsAnswerAsTheGeneralSearchDoes) {
    const QString alphabet = QStringLiteral("abçğış I");
    QRandomGenerator random(8989);
    const auto randomText = [&](qsizetype length) {
        QString text;
        for (qsizetype i = 0; i < length; ++i) {
            text += alphabet[random.bounded(alphabet.size())];
        }
        return text;
    };
    for (const qsizetype length : {4096, 4103, 9000}) {
        ClipItem item = clip(randomText(length), 1);
        item.inlineText = randomText(length + 1);
        foldForSearch(item);
        const QString foldedPreview = clipboardFolded(item.preview);
        const QString foldedInline = clipboardFolded(*item.inlineText);
        QStringList queries{foldedPreview.left(7), foldedPreview.right(2), foldedPreview.right(9),
                            foldedInline.right(5), foldedInline.mid(length / 2, 3)};
        for (int round = 0; round < 200; ++round) {
            queries.append(randomText(random.bounded(2, 9)));
        }
        for (const QString& query : queries) {
            const QString folded = clipboardFolded(query.trimmed());
            const bool expected = foldedPreview.contains(folded) || foldedInline.contains(folded);
            EXPECT_EQ(!clipboardResults({item}, query, std::nullopt).isEmpty(), expected)
                << length << " " << query.toStdString();
        }
    }
}
