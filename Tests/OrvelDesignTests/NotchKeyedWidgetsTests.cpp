// A keyed row of widgets follows its values: kept keys keep their widget instance (brought to the
// new value in place), new keys get a widget, gone keys lose theirs, and the widgets stand in the
// values' order, in the layout too.

#include "OrvelDesign/NotchKeyedWidgets.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <map>

using namespace orvel;

namespace {

struct KeyedRow {
    QString key;
    QString text;
};

QList<KeyedRow> keyedRows(const QString& spec) {
    // "a b=x c": keys, each with an optional text after '='.
    QList<KeyedRow> made;
    for (const QString& part : spec.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const qsizetype equals = part.indexOf(QLatin1Char('='));
        made.append(equals < 0 ? KeyedRow{part, part}
                               : KeyedRow{part.left(equals), part.mid(equals + 1)});
    }
    return made;
}

// A column of labels under a fixed heading, kept by the reconciler.
struct LabelColumn {
    QWidget host;
    QVBoxLayout* layout = new QVBoxLayout(&host);
    int made = 0;
    int updated = 0;
    NotchKeyedWidgets<KeyedRow, QLabel> labels{{
        [](const KeyedRow& row) { return row.key; },
        [this](const KeyedRow& row) {
            ++made;
            auto* label = new QLabel(row.text, &host);
            label->setObjectName(row.key);
            return label;
        },
        [this](QLabel& label, const KeyedRow& row) {
            ++updated;
            label.setText(row.text);
        },
    }};

    LabelColumn() { layout->addWidget(new QLabel(QStringLiteral("heading"), &host)); }

    bool apply(const QString& spec) {
        const bool moved = labels.apply(keyedRows(spec));
        placeInOrder(*layout, labels.widgets(), 1);
        return moved;
    }

    // The labels' texts as the layout holds them after the heading.
    QStringList shown() const {
        QStringList texts;
        for (int index = 1; index < layout->count(); ++index) {
            texts.append(static_cast<QLabel*>(layout->itemAt(index)->widget())->text());
        }
        return texts;
    }
};

TEST(NotchKeyedWidgets, FollowsTheValuesKeepingEachKeptKeysWidget) {
    const struct {
        const char* name;
        QString before;
        QString after;
        QStringList shown;
        int made;
        int updated;
        bool placesChanged;
    } cases[] = {
        {"first values", "", "a b", {"a", "b"}, 2, 0, true},
        {"insert at the front", "b c", "a b c", {"a", "b", "c"}, 1, 2, true},
        {"insert in the middle", "a c", "a b c", {"a", "b", "c"}, 1, 2, true},
        {"remove", "a b c", "a c", {"a", "c"}, 0, 2, true},
        {"remove all", "a b", "", {}, 0, 0, true},
        {"move", "a b c", "c a b", {"c", "a", "b"}, 0, 3, true},
        {"swap", "a b", "b a", {"b", "a"}, 0, 2, true},
        {"update in place", "a b", "a=x b", {"x", "b"}, 0, 2, false},
        {"same values", "a b", "a b", {"a", "b"}, 0, 2, false},
        {"insert, remove and move at once", "a b c", "d c a", {"d", "c", "a"}, 1, 2, true},
        {"a key given twice keeps the first", "", "a=1 b a=2", {"1", "b"}, 2, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LabelColumn fixture;
        fixture.apply(c.before);
        std::map<QString, QPointer<QLabel>> before;
        for (QLabel* label : fixture.labels.widgets()) {
            before[label->objectName()] = label;
        }
        fixture.made = 0;
        fixture.updated = 0;

        EXPECT_EQ(fixture.apply(c.after), c.placesChanged);
        EXPECT_EQ(fixture.shown(), c.shown);
        EXPECT_EQ(fixture.made, c.made);
        EXPECT_EQ(fixture.updated, c.updated);
        QStringList keys;
        for (const KeyedRow& row : keyedRows(c.after)) {
            if (!keys.contains(row.key)) {
                keys.append(row.key);
            }
        }
        EXPECT_EQ(fixture.labels.keys(), keys);
        // A key shown before and after is the same widget.
        for (const QString& key : keys) {
            ASSERT_NE(fixture.labels.widget(key), nullptr);
            if (auto found = before.find(key); found != before.end()) {
                EXPECT_EQ(fixture.labels.widget(key), found->second.data()) << key.toStdString();
            }
        }
        // A key that went is hidden and out of the layout at once, and deleted later.
        for (const auto& [key, label] : before) {
            if (!keys.contains(key)) {
                ASSERT_FALSE(label.isNull());
                EXPECT_TRUE(label->isHidden());
                EXPECT_LT(fixture.layout->indexOf(label.data()), 0);
            }
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (const auto& [key, label] : before) {
            EXPECT_EQ(label.isNull(), !keys.contains(key)) << key.toStdString();
        }
        EXPECT_EQ(fixture.layout->itemAt(0)->widget()->objectName(), QString());
    }
}

TEST(NotchKeyedWidgets, AWidgetRemovedFromInsideItsOwnHandlerOutlivesTheHandler) {
    LabelColumn fixture;
    fixture.apply(QStringLiteral("a b"));
    QPointer<QLabel> a = fixture.labels.widget(QStringLiteral("a"));
    // As a card's close button would: its value goes while its own event is handled.
    QObject::connect(a.data(), &QLabel::linkActivated, a.data(),
                     [&] { fixture.apply(QStringLiteral("b")); });
    emit a->linkActivated(QString());
    ASSERT_FALSE(a.isNull());
    EXPECT_EQ(fixture.shown(), QStringList{QStringLiteral("b")});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(a.isNull());
}

} // namespace
