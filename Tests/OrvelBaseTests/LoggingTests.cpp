#include "OrvelBase/Logging.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

using namespace orvel;

// Filter rules and the journal match categories by name: two entries of one name would split a
// component's log between two switches, and a name off the rule escapes the subsystem's rules.
TEST(LoggingCategories, EachNameIsDefinedOnceUnderTheSubsystemAndFollowsTheRule) {
    const QString subsystem = QString::fromLatin1(Orvel::bundleIdentifier.data(),
                                                  qsizetype(Orvel::bundleIdentifier.size())) +
                              u'.';
    const QRegularExpression area(QStringLiteral("^[a-z]+(-[a-z]+)*(\\.[a-z]+(-[a-z]+)*)*$"));
    const QList<const QLoggingCategory*> categories = loggingCategories();
    ASSERT_FALSE(categories.isEmpty());
    QSet<QString> names;
    for (const QLoggingCategory* category : categories) {
        const QString name = QString::fromLatin1(category->categoryName());
        EXPECT_FALSE(names.contains(name)) << name.toStdString() << " is defined twice";
        names.insert(name);
        ASSERT_TRUE(name.startsWith(subsystem)) << name.toStdString();
        EXPECT_TRUE(area.match(name.mid(subsystem.size())).hasMatch()) << name.toStdString();
    }
    // The same function answers the same object wherever a component asks for it.
    EXPECT_EQ(&lcSettings(), &lcSettings());
    EXPECT_STREQ(lcForceDeleteOperations().categoryName(), "com.qelvoran.Orvel.forcedelete.ops");
}
