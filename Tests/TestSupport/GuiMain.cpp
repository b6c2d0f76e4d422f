#include "TestSupport/ExitWatch.h"
#include "TestSupport/TemporaryFolderJanitor.h"

#include <QApplication>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>

using namespace orvel;

int main(int argc, char** argv) {
    // Before anything starts a thread. A test ended before its destructors ran leaves its
    // temporary folders to this.
    const QString temporaryName = testsupport::removeTemporaryFoldersAfterThisProcess(argv[0]);
    // Line by line, so that a test ended by ctest's timeout leaves its failures and progress in
    // the log instead of in a buffer that dies with it.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    ::testing::InitGoogleMock(&argc, argv);
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    QCoreApplication::setApplicationName(temporaryName);
    const int result = RUN_ALL_TESTS();
    // The application object and the statics are torn down after this; a hang there fails
    // the program with every thread's stack rather than running into the runner's timeout.
    testsupport::watchTheEnd();
    return result;
}
