// Writes settings in a loop until it is killed: the far side of the crash-safety test.
//
//   OrvelSettingsWriter <domain file> <first number>
//
// Each round imports one whole record whose fields all derive from the round's number, waits
// until the domain file holds it, and then prints the number.

#include "OrvelCore/SettingsStore.h"

#include "OrvelBase/FileUserDefaults.h"

#include <QByteArray>
#include <QStringList>

#include <cstdio>
#include <cstdlib>

using namespace orvel;

// The record of round `n`; the test checks that every field agrees on one n.
Settings roundRecord(std::int64_t n) {
    Settings s;
    s.maximumTitleLength = n;
    s.upcomingLimit = n;
    s.pomodoroStreak = n;
    s.pomodoroLastDay = Date(static_cast<double>(n) + 0.5);
    s.notchEnabled = n % 2 == 0;
    if (n % 3 != 0) {
        s.browserBundleIdentifier = QString::number(n);
    }
    for (std::int64_t k = 0; k < n % 40; ++k) {
        s.clipboardExcludedBundleIDs.append(QStringLiteral("uygulama.%1.%2").arg(n).arg(k));
    }
    return s;
}

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <domain file> <first number>\n", argv[0]);
        return 2;
    }
    FileUserDefaults defaults(QString::fromLocal8Bit(argv[1]));
    if (!defaults.loadReport().problems.isEmpty()) {
        std::fprintf(stderr, "damaged domain: %s\n",
                     qPrintable(defaults.loadReport().problems.join(QStringLiteral("; "))));
        return 3;
    }
    SettingsStore store(defaults);
    for (std::int64_t n = std::atoll(argv[2]);; ++n) {
        if (!store.importJSON(*encodeJsonDocument(roundRecord(n)))) {
            return 4;
        }
        if (!defaults.synchronize()) {
            return 5;
        }
        std::printf("%lld\n", static_cast<long long>(n));
        std::fflush(stdout);
    }
}
