/*
 * Checks how a pasteboard snapshot becomes a decision either to skip the copy or to capture it
 * with a kind and a preview. captureDecision takes the snapshot, the excluded applications and a
 * pause flag; markers, exclusion and pause are settled in that order, ahead of the content. The
 * content is then tried as image, file, link and text, and a snapshot that fits none is skipped as
 * empty. Exclusion, link previews, colour texts and path names are also tested through their own
 * functions. The tests share no state and build their snapshots afresh.
 */
#include "ClipboardKit/CaptureDecision.h"

#include <gtest/gtest.h>

using namespace orvel;

namespace {

using Decision = ClipboardCaptureDecision;
using Reason = ClipboardSkipReason;

// Sets the type and the text together but names no source application, so exclusion plays no part
// until a test sets frontmostBundleID.
PasteboardSnapshot textCopy(const QString& text) {
    PasteboardSnapshot snapshot;
    snapshot.types = {QStringLiteral("text/plain")};
    snapshot.plainText = text;
    return snapshot;
}

} // namespace

TEST(CaptureDecision, MarkersWinOverExclusionWhichWinsOverPause) {
    PasteboardSnapshot snapshot = textCopy(QStringLiteral("parola"));
    snapshot.frontmostBundleID = QStringLiteral("org.keepassxc.KeePassXC");
    const QSet<QString> excluded{QStringLiteral("org.keepassxc.KeePassXC")};

    // Each marker is tried alone on a fresh copy, with the application excluded and capture
    // paused, so the concealed reason has to beat both of the others.
    for (const QString& marker : ClipboardPrivacyType::all()) {
        PasteboardSnapshot marked = snapshot;
        marked.types.insert(marker);
        EXPECT_EQ(captureDecision(marked, excluded, true), Decision::skip(Reason::concealed()))
            << marker.toStdString();
    }
    // The same snapshot without a marker is skipped for its application even though capture is
    // paused. With nothing excluded, the check after this one leaves the pause as the reason.
    EXPECT_EQ(
        captureDecision(snapshot, excluded, true),
        Decision::skip(Reason::excludedApplication(QStringLiteral("org.keepassxc.KeePassXC"))));
    EXPECT_EQ(captureDecision(snapshot, {}, true), Decision::skip(Reason::paused()));

    // The excluded set holds a null name. If a missing application were looked up as an empty
    // name, it would match and the copy would be lost.
    PasteboardSnapshot anonymous = snapshot;
    anonymous.frontmostBundleID.reset();
    EXPECT_EQ(captureDecision(anonymous, {QString()}, false).isCapture, true)
        << "without a frontmost application the excluded set is not consulted";
}

// One application is one identity on every route: its desktop entry id where it has one, else its
// window class, which the X11 route gives as the program sets it and KWin in lower case. An
// exclusion stored under either spelling holds for copies credited under the other.
TEST(CaptureDecision, AnExclusionHoldsWhateverLetterCaseTheRouteSpellsTheApplicationIn) {
    // Names are compared whole, apart from letter case: "orvelx11" and "OrvelX11Copier2" share a
    // beginning with "OrvelX11Copier" but do not exclude it.
    const struct {
        const char* name;
        QString source;
        QSet<QString> excluded;
        bool isExcluded;
    } cases[] = {
        {"entry id as stored", "org.keepassxc.KeePassXC", {"org.keepassxc.KeePassXC"}, true},
        {"X11 class, stored from KWin", "OrvelX11Copier", {"orvelx11copier"}, true},
        {"KWin's class, stored from X11", "orvelx11copier", {"OrvelX11Copier"}, true},
        {"among others", "KEEPASSXC", {"firefox", "keepassxc"}, true},
        {"another application", "OrvelX11Copier", {"OrvelX11Copier2", "orvelx11"}, false},
        {"nothing excluded", "orvelx11copier", {}, false},
        {"no name is no application", "", {""}, false},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        PasteboardSnapshot snapshot = textCopy(QStringLiteral("kopya"));
        snapshot.frontmostBundleID = each.source;
        EXPECT_EQ(isExcludedApplication(each.source, each.excluded), each.isExcluded);
        // The full decision has to agree with isExcludedApplication. The reason carries the name
        // as the copy spelled it, not as the set stores it.
        EXPECT_EQ(captureDecision(snapshot, each.excluded, false),
                  each.isExcluded ? Decision::skip(Reason::excludedApplication(each.source))
                                  : Decision::capture(ClipKind::text, QStringLiteral("kopya")));
    }
}

TEST(CaptureDecision, ClassifiesByTheFirstTestThatApplies) {
    struct Case {
        const char* name;
        PasteboardSnapshot snapshot;
        Decision expected;
    };
    // Carries both an image type and a file type. The image test comes first, yet the path still
    // supplies the preview, "kedi.png".
    PasteboardSnapshot imageFile;
    imageFile.types = {ClipboardTypeIdentifier::png, ClipboardTypeIdentifier::fileURL};
    imageFile.imageByteCount = 12;
    imageFile.fileURLPath = QStringLiteral("/home/ayşe/Resimler/kedi.png");

    // Without a path to take a name from, the preview is the fixed word "Görsel".
    PasteboardSnapshot bareImage;
    bareImage.types = {ClipboardTypeIdentifier::tiff};
    bareImage.imageByteCount = 12;

    // Image bytes alone do not make an image: an image type has to be listed too, so this copy is
    // taken as text.
    PasteboardSnapshot bytesWithoutImageType = textCopy(QStringLiteral("yazı"));
    bytesWithoutImageType.imageByteCount = 12;

    PasteboardSnapshot file;
    file.types = {ClipboardTypeIdentifier::fileURL};
    file.fileURLPath = QStringLiteral("/home/ayşe/Belgeler/rapor.pdf/");

    // A path counts as a file when the file type is listed with it. Here the text is used in its
    // place; pathOnly has no text either and is skipped as empty.
    PasteboardSnapshot pathWithoutFileType = textCopy(QStringLiteral("metin"));
    pathWithoutFileType.fileURLPath = QStringLiteral("/tmp/a");
    PasteboardSnapshot pathOnly;
    pathOnly.fileURLPath = QStringLiteral("/tmp/a");

    PasteboardSnapshot link;
    link.urlString = QStringLiteral("https://user:pw@example.com:8080/a/b?q=1#frag");
    // A mailto URL has no host, so the copy is not taken as a link. Its text is used, with white
    // space trimmed at both ends, while mailOnly has no text to fall back on.
    PasteboardSnapshot mailLink = textCopy(QStringLiteral("  ali@example.com\n"));
    mailLink.urlString = QStringLiteral("mailto:ali@example.com");
    PasteboardSnapshot mailOnly;
    mailOnly.urlString = QStringLiteral("mailto:ali@example.com");

    // A colour's preview is the trimmed text as it was typed: "#ff8800" stays in lower case,
    // although colorHex would return "#FF8800".
    const std::vector<Case> cases{
        {"image file is an image named by the file", imageFile,
         Decision::capture(ClipKind::image, QStringLiteral("kedi.png"))},
        {"image without a file", bareImage,
         Decision::capture(ClipKind::image, QStringLiteral("Görsel"))},
        {"image bytes without an image type", bytesWithoutImageType,
         Decision::capture(ClipKind::text, QStringLiteral("yazı"))},
        {"file, trailing slash ignored", file,
         Decision::capture(ClipKind::file, QStringLiteral("rapor.pdf"))},
        {"path without the file type falls to text", pathWithoutFileType,
         Decision::capture(ClipKind::text, QStringLiteral("metin"))},
        {"path alone", pathOnly, Decision::skip(Reason::empty())},
        {"link", link, Decision::capture(ClipKind::link, QStringLiteral("example.com/a/b"))},
        {"link without host falls to text", mailLink,
         Decision::capture(ClipKind::text, QStringLiteral("ali@example.com"))},
        {"link without host alone", mailOnly, Decision::skip(Reason::empty())},
        {"white space only", textCopy(QStringLiteral(" \t\n\r\n ")),
         Decision::skip(Reason::empty())},
        {"colour keeps its spelling", textCopy(QStringLiteral("  #ff8800 \n")),
         Decision::capture(ClipKind::color, QStringLiteral("#ff8800"))},
        {"three digits are a colour", textCopy(QStringLiteral("#add")),
         Decision::capture(ClipKind::color, QStringLiteral("#add"))},
        {"four digits are text", textCopy(QStringLiteral("#abcd")),
         Decision::capture(ClipKind::text, QStringLiteral("#abcd"))},
        {"nothing", PasteboardSnapshot{}, Decision::skip(Reason::empty())},
    };
    // Nothing is excluded and capture is not paused, so a skip in these cases comes from the
    // content.
    for (const Case& c : cases) {
        EXPECT_EQ(captureDecision(c.snapshot, {}, false), c.expected) << c.name;
    }
}

TEST(CaptureDecision, LinkPreviewIsHostAndPathOnly) {
    EXPECT_EQ(linkPreview(QUrl(QStringLiteral("https://u:p@example.com:81/a/b?x=1#y"))),
              QStringLiteral("example.com/a/b"));
    EXPECT_EQ(linkPreview(QUrl(QStringLiteral("https://example.com/?x=1"))),
              QStringLiteral("example.com"));
    EXPECT_EQ(linkPreview(QUrl(QStringLiteral("https://example.com"))),
              QStringLiteral("example.com"));
    // The path stays percent-encoded: the escape already there is kept and the raw space becomes
    // %20.
    EXPECT_EQ(linkPreview(QUrl(QStringLiteral("https://example.com/bo%C5%9F yer"))),
              QStringLiteral("example.com/bo%C5%9F%20yer"));
    // Without a host the URL is returned whole. captureDecision does not show this form, since it
    // takes such a copy as text or skips it.
    EXPECT_EQ(linkPreview(QUrl(QStringLiteral("mailto:ali@example.com"))),
              QStringLiteral("mailto:ali@example.com"));
}

TEST(CaptureDecision, ColourTexts) {
    // Hex texts of 3, 6 or 8 digits come back trimmed and in upper case but not expanded: #abc
    // gives #ABC. For rgb and rgba, the text in parentheses is split at commas and empty parts are
    // dropped, which must leave three or four. The first three have to be whole numbers from 0 to
    // 255, so 255, 128, 0 gives FF, 80, 00. A fourth part is neither checked nor used, which is
    // why x passes.
    const std::vector<std::pair<const char*, std::optional<QString>>> cases{
        {"#abc", QStringLiteral("#ABC")},
        {"#a1b2c3d4", QStringLiteral("#A1B2C3D4")},
        {" \n#ff8800\t", QStringLiteral("#FF8800")},
        {"#12345", std::nullopt},
        {"#ggg", std::nullopt},
        {"#abc rgb(1,2,3)", std::nullopt},
        {"RGB(255, 128, 0)", QStringLiteral("#FF8000")},
        {"rgba(255,128,0,0.5)", QStringLiteral("#FF8000")},
        {"rgba(1,2,3)", QStringLiteral("#010203")},
        {"rgb(1,2,3,x)", QStringLiteral("#010203")},
        {"rgb(255,,128,0)", QStringLiteral("#FF8000")},
        {"rgb(255,128,0,)", QStringLiteral("#FF8000")},
        {"rgb(255, ,128,0)", std::nullopt},
        {"rgb(+1,2,3)", QStringLiteral("#010203")},
        {"rgb(-0,0,0)", QStringLiteral("#000000")},
        {"rgb(256,0,0)", std::nullopt},
        {"rgb(1.5,2,3)", std::nullopt},
        {"rgb(1,2)", std::nullopt},
        {"rgb(1,2,3,4,5)", std::nullopt},
        {"rgb (1,2,3)", std::nullopt},
        {"rgb(1,2,3", std::nullopt},
        {"rgb(1,\n2,3)", std::nullopt},
        {"rgb(\t1 ,2,  3 )", QStringLiteral("#010203")},
        {"rgb(99999999999999999999,2,3)", std::nullopt},
    };
    // Spaces and tabs around a number are accepted, but a line break is not. A part holding just a
    // space is not empty, so it is kept and fails as a number. The twenty-digit value yields no
    // colour instead of wrapping round into the range.
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(colorHex(QString::fromUtf8(text)), expected) << text;
    }
    // Each full-width letter is a single QChar, so the three pass as three digits. Upper-casing
    // maps U+FF41 to U+FF21, not to the ASCII letter A.
    EXPECT_EQ(colorHex(QStringLiteral("#\uFF41\uFF42\uFF43")),
              QStringLiteral("#\uFF21\uFF22\uFF23"))
        << "full-width digits count and keep their length";
}

// Slashes at the end are ignored before the last part is taken: "/a/b//" is read as "/a/b" and
// gives "b". The root has no name left after that and stays "/".
TEST(CaptureDecision, LastPathComponent) {
    EXPECT_EQ(lastPathComponent(QStringLiteral("/a/b.txt")), QStringLiteral("b.txt"));
    EXPECT_EQ(lastPathComponent(QStringLiteral("/a/b//")), QStringLiteral("b"));
    EXPECT_EQ(lastPathComponent(QStringLiteral("/")), QStringLiteral("/"));
    EXPECT_EQ(lastPathComponent(QStringLiteral("name")), QStringLiteral("name"));
}
