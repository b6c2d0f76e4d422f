// Inserts clips in a loop until it is killed: the far side of the crash-safety test.
//
//   OrvelClipboardWriter <store folder> <first number>
//
// Each round inserts one image clip whose payload size derives from the round's number (the
// small budget makes most inserts prune), and then prints the number.
//
//   OrvelClipboardWriter --report <store folder> <file to remove>
//
// Opens the store where the test cannot reach it itself (a full file system in a mount namespace
// of its own) and says what it found: "aside <path or ->", "problem <why or ->", "clip <preview>"
// for each clip, "image <preview>" for each clip whose payload file is there. Then records one
// image clip ("saved 0|1", "problem ..."), removes the file (room on the disk again) and records
// another ("saved 0|1", "problem ..."). A store that does not open is "unavailable <why>",
// followed by "entry <name>" for each entry of the store folder.

#include "ClipboardKit/ClipboardStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <cstdlib>

using namespace orvel;

namespace {

void say(const QString& line) {
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

int report(const QString& folder, const QString& removable) {
    auto store = ClipboardStore::open(folder, false);
    if (!store) {
        say(QStringLiteral("unavailable ") + store.error().message);
        for (const QString& entry : QDir(folder).entryList(QDir::AllEntries | QDir::Hidden |
                                                               QDir::System | QDir::NoDotAndDotDot,
                                                           QDir::Name)) {
            say(QStringLiteral("entry ") + entry);
        }
        return 3;
    }
    ClipboardStore& opened = **store;
    const auto sayProblem = [&] {
        say(QStringLiteral("problem ") + opened.saveProblem().value_or(QStringLiteral("-")));
    };
    say(QStringLiteral("aside ") + opened.setAsidePath().value_or(QStringLiteral("-")));
    sayProblem();
    for (const ClipItem& item : opened.allItems()) {
        say(QStringLiteral("clip ") + item.preview);
        if (const auto path = opened.payloadURL(item); path && QFile::exists(*path)) {
            say(QStringLiteral("image ") + item.preview);
        }
    }
    const auto record = [&](const QString& preview) {
        ClipItem item;
        item.id = QUuid::createUuid();
        item.kind = ClipKind::image;
        item.preview = preview;
        item.copiedAt = Date(1e9);
        say(QStringLiteral("saved %1").arg(opened.record(item, QByteArray(20'000, 'p')).saved));
        sayProblem();
    };
    record(QStringLiteral("dolu"));
    QFile::remove(removable);
    opened.setWriteRetryInterval({});
    record(QStringLiteral("yer açıldı"));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (argc == 4 && QByteArray(argv[1]) == "--report") {
        return report(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <store folder> <first number>\n", argv[0]);
        return 2;
    }
    auto store = ClipboardStore::open(QString::fromLocal8Bit(argv[1]), false);
    if (!store) {
        std::fprintf(stderr, "cannot open: %s\n", qPrintable(store.error().message));
        return 3;
    }
    (*store)->setBudget({5, 1'000'000});
    for (long long n = std::atoll(argv[2]);; ++n) {
        ClipItem item;
        item.id = QUuid::createUuid();
        item.kind = ClipKind::image;
        item.preview = QString::number(n);
        item.copiedAt = Date(static_cast<double>(n));
        const QByteArray payload(static_cast<qsizetype>(1000 + (n % 7) * 3000), 'p');
        const ClipItem stored = (*store)->insert(item, payload);
        if (!stored.payloadFile) {
            return 4;
        }
        std::printf("%lld\n", n);
        std::fflush(stdout);
    }
}
