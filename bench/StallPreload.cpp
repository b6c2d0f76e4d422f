// The stall recorder as a library to preload into a build of the application that does not
// carry it (an older one, to compare with): LD_PRELOAD=libOrvelStallPreload.so with
// ORVEL_STALL_PROBE=<file> starts the recorder as the application object is made and writes its
// report as the event loop ends. OrvelStallProbe --preload does this.

#include "App/StallRecorder.h"

#include <QCoreApplication>

namespace {

void startRecorder() {
    std::unique_ptr<orvel::StallRecorder> made = orvel::StallRecorder::fromEnvironment();
    if (!made) {
        return;
    }
    // Lives until the application object goes; the report is written as its loop ends.
    orvel::StallRecorder* recorder = made.release();
    recorder->setParent(QCoreApplication::instance());
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, recorder,
                     [recorder] { recorder->finish(); });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startRecorder)
