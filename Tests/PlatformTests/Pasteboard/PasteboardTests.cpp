/*
 * Checks the pasteboard value type, the in-process pasteboard and the rule for late XWayland
 * copies, all without a display server or a real clipboard. Contents are filled by hand or
 * converted from Qt MIME data, then read back by type. The in-process pasteboard is given such
 * contents and must count, announce and log what happens to it.
 */
#include "Platform/DesktopSession/DesktopSession.h"
#include "Platform/Pasteboard/InProcessPasteboard.h"
#include "Platform/Pasteboard/PasteboardContents.h"
#include "Platform/Pasteboard/QtPasteboard.h"

#include <QMimeData>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace orvel;

TEST(PasteboardContents, KeepsFormatsInTheOrderOfferedAndReplacesByType) {
    PasteboardContents contents;
    contents.set(QStringLiteral("text/plain"), "bir");
    contents.set(QStringLiteral("image/png"), "png");
    // Setting a type again keeps its first place: "text/plain" stays ahead of "image/png" while
    // "iki" replaces "bir".
    contents.set(QStringLiteral("text/plain"), "iki");
    EXPECT_EQ(contents.types(), (QStringList{"text/plain", "image/png"}));
    EXPECT_EQ(contents.data(QStringLiteral("text/plain")), QByteArray("iki"));
    EXPECT_EQ(contents.data(QStringLiteral("text/html")), std::nullopt);
    EXPECT_TRUE(contents.hasType(QStringLiteral("image/png")));

    QMimeData mime;
    mime.setText(QStringLiteral("İstanbul"));
    // A type Qt has no accessor for must come through the conversion with its bytes unchanged.
    mime.setData(QStringLiteral("x-kde-passwordManagerHint"), "secret");
    const PasteboardContents converted = PasteboardContents::fromMimeData(mime);
    EXPECT_EQ(converted.data(QStringLiteral("text/plain")), QStringLiteral("İstanbul").toUtf8());
    EXPECT_EQ(converted.data(QStringLiteral("x-kde-passwordManagerHint")), QByteArray("secret"));
}

TEST(InProcessPasteboard, EveryCopyCountsAndIsAnnounced) {
    InProcessPasteboard pasteboard;
    // The spy records only signals emitted after it is built, so it has to exist before the first
    // copy.
    QSignalSpy changes(&pasteboard, &Pasteboard::changed);
    EXPECT_EQ(pasteboard.changeCount(), 0);
    EXPECT_TRUE(pasteboard.types().isEmpty());

    PasteboardContents copy;
    copy.set(QStringLiteral("text/plain"), "metin");
    pasteboard.copy(copy);
    pasteboard.copy(copy);
    EXPECT_EQ(pasteboard.changeCount(), 2) << "an equal copy is still a new copy";
    EXPECT_EQ(changes.size(), 2);
    EXPECT_EQ(pasteboard.data(QStringLiteral("text/plain")), QByteArray("metin"));
    EXPECT_EQ(pasteboard.data(QStringLiteral("image/png")), std::nullopt);
    // Each data() call is logged in order, even the one for "image/png" that found nothing; asking
    // for types() adds no entry.
    EXPECT_EQ(pasteboard.readTypes(), (QStringList{"text/plain", "image/png"}));
}

namespace orvel {
namespace {

// Only KWin holds a Wayland window's copy back from XWayland until an X11 window gets the
// keyboard; GNOME Shell and the wlroots compositors pass each copy on as it is made.
TEST(XWaylandClipboard, HearsWaylandCopiesLateOnlyOnKWin) {
    using Desktop = DesktopSession::Desktop;
    using Kind = DesktopSession::Kind;
    // Both conditions are needed: KDE on X11 and GNOME on Wayland each meet just one and expect
    // false.
    const struct {
        Kind kind;
        Desktop desktop;
        bool late;
    } cases[] = {
        {Kind::wayland, Desktop::kde, true},    {Kind::wayland, Desktop::gnome, false},
        {Kind::wayland, Desktop::other, false}, {Kind::x11, Desktop::kde, false},
        {Kind::x11, Desktop::gnome, false},
    };
    for (const auto& each : cases) {
        DesktopSession session;
        session.kind = each.kind;
        session.desktop = each.desktop;
        EXPECT_EQ(xwaylandHearsWaylandCopiesLate(session), each.late)
            << qPrintable(session.description());
    }
}

} // namespace
} // namespace orvel
