// Orvel runs on Linux desktops: no text it can show may send the user to another operating
// system's computer, file browser, dock, menu bar, settings app, permissions, services or key
// glyphs.

#include "InterfaceTextScan.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

using namespace orvel;
using testsupport::InterfaceText;

namespace {

const QString sourceRoot = QStringLiteral(ORVEL_SOURCE_DIR);

const QRegularExpression foreignName(
    QStringLiteral("\\bMac\\b|\\bmacOS\\b|\\bFinder\\b|\\bDock\\b|Sistem Ayarları|System Settings|"
                   "WeatherKit|Keychain|Anahtar Zinciri|⌘|⌥|"
                   // A Linux desktop has a tray, not a menu bar, and asks no application for a
                   // screen-recording permission.
                   "[Mm]enü çubu[ğk]|[Mm]enu bar|[Ee]kran kayd[ıi] izn|[Ss]creen[- ]recording"));

// Texts allowed to hold such a name, each with why. Exact file and text, so that a new text in
// the same file is still checked.
struct Exemption {
    QString file;
    QString text;
};
const QList<Exemption> exemptions{};

bool exempt(const InterfaceText& text) {
    const QString file = text.location.section(u':', 0, 0);
    return std::ranges::any_of(exemptions, [&](const Exemption& exemption) {
        return exemption.file == file && exemption.text == text.key;
    });
}

QList<InterfaceText> sourceLiterals() {
    QList<InterfaceText> texts;
    for (const QString& folder :
         {QStringLiteral("App"), QStringLiteral("Helper"), QStringLiteral("Sources")}) {
        QDirIterator it(sourceRoot + u'/' + folder,
                        {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
            texts.append(testsupport::stringLiterals(QString::fromUtf8(file.readAll()),
                                                     path.mid(sourceRoot.size() + 1)));
        }
    }
    return texts;
}

// Every source text and every translation of a translation table, located by table and context.
QList<InterfaceText> translationTexts(const QString& relativePath) {
    QFile file(sourceRoot + u'/' + relativePath);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << relativePath.toStdString();
    QList<InterfaceText> texts;
    QXmlStreamReader xml(&file);
    QString context;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) {
            continue;
        }
        const QStringView element = xml.name();
        if (element == u"name") {
            context = xml.readElementText();
        } else if (element == u"source" || element == u"translation") {
            const QString where = relativePath + u':' + QString::number(xml.lineNumber());
            texts.append({context, xml.readElementText(), where});
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return texts;
}

QStringList foreignTexts(const QList<InterfaceText>& texts) {
    QStringList found;
    for (const InterfaceText& text : texts) {
        if (foreignName.match(text.key).hasMatch() && !exempt(text)) {
            found.append(text.location + QStringLiteral(" ") + text.key);
        }
    }
    return found;
}

} // namespace

TEST(PlatformNames, NoTextOfTheSourcesNamesAnotherPlatform) {
    const QList<InterfaceText> texts = sourceLiterals();
    ASSERT_GT(texts.size(), 1000) << "the scan no longer sees the code base's texts";
    const QStringList found = foreignTexts(texts);
    EXPECT_TRUE(found.isEmpty()) << found.join(u'\n').toStdString();
}

TEST(PlatformNames, NoTextOfTheTranslationTablesNamesAnotherPlatform) {
    QDirIterator it(sourceRoot + QStringLiteral("/translations"), {QStringLiteral("*.ts")},
                    QDir::Files);
    int tables = 0;
    while (it.hasNext()) {
        const QString relative = it.next().mid(sourceRoot.size() + 1);
        ++tables;
        const QList<InterfaceText> texts = translationTexts(relative);
        EXPECT_GT(texts.size(), 100) << relative.toStdString();
        const QStringList found = foreignTexts(texts);
        EXPECT_TRUE(found.isEmpty()) << found.join(u'\n').toStdString();
    }
    EXPECT_GT(tables, 0);
}

TEST(PlatformNames, TheCheckSeesTheNamesInEveryFormTheyAppear) {
    struct Case {
        const char* text;
        bool foreign;
    };
    const Case cases[] = {
        {"Takvimin bu Mac'ten çıkmaz", true},
        {"Mac uyanık tutuluyor", true},
        {"hangi mod olduğunu macOS söylemiyor", true},
        {"Finder'da göster", true},
        {"Dock'ta göster", true},
        {"Sistem Ayarları › Bildirimler", true},
        {"You can allow Orvel under System Settings", true},
        {"Konum izni ve WeatherKit yetkisi ister", true},
        {"Anahtar Zinciri Erişimi", true},
        {"Keychain Access", true},
        {"⇧⌘J", true},
        {"^⌥H", true},
        {"Menü çubuğunda yer yok", true},
        {"menü çubuğu öğesi yerleşemedi", true},
        {"No room in the menu bar", true},
        {"Menu bar separator", true},
        {"Kamera kullanımından anlaşılır; ekran kaydı izni istemez.", true},
        {"needs no screen recording permission", true},
        // Words that merely hold the letters are not the names.
        {"Machine learning", false},
        {"Docker containers", false},
        {"macro", false},
        {"Shift+Ctrl+J", false},
        {"Dosya yöneticisinde göster", false},
        {"Sistem tepsisinde göster", false},
        {"Ekran görüntüsü al", false},
    };
    for (const Case& item : cases) {
        EXPECT_EQ(foreignName.match(QString::fromUtf8(item.text)).hasMatch(), item.foreign)
            << item.text;
    }

    // A literal split over lines and comments is one text; a name in a comment is no text.
    const QList<InterfaceText> split = testsupport::stringLiterals(
        QStringLiteral(
            "// Finder\nauto a = QStringLiteral(\"Takvimin bu \"\n    \"Mac'ten çıkmaz\");\n"
            "auto b = u\"⌘\"_s; auto c = '\\''; int d = 1'000;\n"),
        QStringLiteral("x.cpp"));
    ASSERT_EQ(split.size(), 2);
    EXPECT_EQ(split[0].key, QStringLiteral("Takvimin bu Mac'ten çıkmaz"));
    EXPECT_EQ(split[0].location, QStringLiteral("x.cpp:2"));
    EXPECT_EQ(split[1].key, QStringLiteral("⌘"));
}
