/*
 * Pins down how a copied clip turns back into pasteboard content and how the paste stack hands
 * clips out again. The payload tests feed tables of snapshots and clips to free functions. The
 * stack test instead walks one stack through its empty, filled, used-up, refilled and cleared
 * states, so each of its steps depends on the ones before.
 */
#include "ClipboardKit/PastePayload.h"

#include "ClipFixtures.h"

#include <gtest/gtest.h>

using namespace orvel;
using orvel::testing::clip;
using Payload = ClipPasteboardPayload;

TEST(PastePayload, InlineTextKeepsWhatWasCopied) {
    PasteboardSnapshot snapshot;
    snapshot.plainText = QStringLiteral("  kelime \n");
    snapshot.fileURLPath = QStringLiteral("/home/ayşe/a.txt");
    EXPECT_EQ(clipboardInlineText(ClipKind::file, snapshot), QStringLiteral("/home/ayşe/a.txt"));
    EXPECT_EQ(clipboardInlineText(ClipKind::text, snapshot), QStringLiteral("  kelime \n"));
    // A file clip prefers the path and takes the plain text only when there is none, with its
    // spaces and newline untouched.
    snapshot.fileURLPath.reset();
    EXPECT_EQ(clipboardInlineText(ClipKind::file, snapshot), QStringLiteral("  kelime \n"));
    snapshot.plainText.reset();
    EXPECT_EQ(clipboardInlineText(ClipKind::link, snapshot), std::nullopt);
}

TEST(PastePayload, WhatGoesBackOnThePasteboard) {
    struct Case {
        ClipKind kind;
        std::optional<QString> inlineText;
        Payload expected;
    };
    // File text becomes a file URL only as an absolute path: "/home/a.txt" does, "a.txt" goes back
    // as text. In a list each line is decoded after splitting, so %0A ends up as a newline inside
    // the second name. A single https line turns the whole list into plain text. Without inline
    // text the preview stands in.
    const std::vector<Case> cases{
        {ClipKind::image, QStringLiteral("metin"), Payload::image()},
        {ClipKind::file, QStringLiteral("/home/a.txt"),
         Payload::fileURL(QStringLiteral("/home/a.txt"))},
        {ClipKind::file, QStringLiteral("a.txt"), Payload::plainText(QStringLiteral("a.txt"))},
        {ClipKind::file, QStringLiteral("file:///home/a.txt\nfile:///home/b%0Ac.txt"),
         Payload::fileURLs({QStringLiteral("/home/a.txt"), QStringLiteral("/home/b\nc.txt")})},
        {ClipKind::file, QStringLiteral("file:///home/a.txt\nhttps://example.com/b"),
         Payload::plainText(QStringLiteral("file:///home/a.txt\nhttps://example.com/b"))},
        {ClipKind::file, std::nullopt, Payload::plainText(QStringLiteral("önizleme"))},
        {ClipKind::text, QStringLiteral("  kelime "),
         Payload::plainText(QStringLiteral("  kelime "))},
        {ClipKind::color, QStringLiteral(" #ff8800\n"),
         Payload::plainText(QStringLiteral(" #ff8800\n"))},
        {ClipKind::link, std::nullopt, Payload::plainText(QStringLiteral("önizleme"))},
    };
    for (const Case& c : cases) {
        ClipItem item = clip(QStringLiteral("önizleme"));
        item.kind = c.kind;
        item.inlineText = c.inlineText;
        EXPECT_EQ(clipboardPasteboardPayload(item), c.expected)
            << rawText(c.kind).toStdString() << " " << c.inlineText.value_or("-").toStdString();
    }
}

TEST(PasteStack, PastesInTheOrderCollected) {
    PasteStack stack;
    EXPECT_EQ(stack.advance(), std::nullopt);
    EXPECT_EQ(stack.cursor(), 0);
    EXPECT_EQ(stack.remaining(), 0);
    EXPECT_TRUE(stack.isEmpty());

    const ClipItem a = clip("A"), b = clip("B"), c = clip("C"), d = clip("D");
    stack.push(a);
    stack.push(b);
    stack.push(c);
    EXPECT_EQ(stack.remaining(), 3);
    EXPECT_EQ(stack.next(), a);
    EXPECT_EQ(stack.advance(), a);
    EXPECT_EQ(stack.advance(), b);
    EXPECT_EQ(stack.advance(), c);
    // Advancing past the end answers nothing and leaves the cursor at 3, which the pushes below
    // rely on.
    EXPECT_EQ(stack.advance(), std::nullopt);
    EXPECT_EQ(stack.cursor(), 3);
    EXPECT_EQ(stack.remaining(), 0);
    EXPECT_FALSE(stack.isEmpty()) << "pasted clips stay until the stack is cleared";

    stack.push(d);
    stack.push(d);
    EXPECT_EQ(stack.next(), d);
    // Five clips pushed less three already pasted leaves 2: a push after the end carries on from
    // the cursor and does not start over.
    EXPECT_EQ(stack.remaining(), 2);
    EXPECT_EQ(stack.advance(), d);
    EXPECT_EQ(stack.advance(), d) << "the same clip pushed twice pastes twice";

    stack.clear();
    EXPECT_TRUE(stack.isEmpty());
    EXPECT_EQ(stack.cursor(), 0);
    EXPECT_EQ(stack, PasteStack{});
}

TEST(PasteStack, CapabilityFollowsAccessibilityTrust) {
    EXPECT_EQ(pasteStackCapability(true), PasteStackCapability::sequentialPaste);
    EXPECT_EQ(pasteStackCapability(false), PasteStackCapability::copyOnly);
    EXPECT_EQ(explanation(PasteStackCapability::sequentialPaste),
              QStringLiteral("Sıradaki öğe doğrudan yapıştırılır."));
    EXPECT_TRUE(explanation(PasteStackCapability::copyOnly).startsWith(QStringLiteral("Sıralı")));
}
