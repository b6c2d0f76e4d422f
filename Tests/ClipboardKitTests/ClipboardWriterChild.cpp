// Inserts clips in a loop until it is killed: the far side of the crash-safety test.
//
//   OrvelClipboardWriter <store folder> <first number>
//
// Each round inserts one image clip whose payload size derives from the round's number (the
// small budget makes most inserts prune), and then prints the number.

#include "ClipboardKit/ClipboardStore.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

using namespace orvel;

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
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
