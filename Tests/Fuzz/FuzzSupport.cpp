/*
 * Creates the Qt application for the fuzzers and installs the handler for its messages.
 */
#include "Fuzz/FuzzSupport.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

namespace orvel::fuzz {

namespace {

void dropMessage(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "fatal: %s\n", qPrintable(message));
        std::abort();
    }
}

} // namespace

void setUp(int* argc, char*** argv) {
    // QCoreApplication keeps a reference to the count, so both are static and outlive this call.
    static int applicationArgc = *argc;
    static QCoreApplication application(applicationArgc, *argv);
    qInstallMessageHandler(dropMessage);
}

} // namespace orvel::fuzz
