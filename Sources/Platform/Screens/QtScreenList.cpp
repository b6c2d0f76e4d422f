/*
 * Copies what QGuiApplication and QCursor say at the moment of the call into the reports that
 * ScreenList works on. Nothing is cached, so each call sees the current screens.
 */
#include "Platform/Screens/QtScreenList.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace orvel {

ScreenReport QtScreenList::report(QScreen* screen) {
    ScreenReport report;
    if (screen == nullptr) {
        return report;
    }
    report.name = screen->name();
    report.geometry = screen->geometry();
    report.availableGeometry = screen->availableGeometry();
    report.scale = screen->devicePixelRatio();
    report.screen = screen;
    return report;
}

QList<ScreenReport> QtScreenList::reports() const {
    QList<ScreenReport> result;
    for (QScreen* screen : QGuiApplication::screens()) {
        result.append(report(screen));
    }
    return result;
}

std::optional<qsizetype> QtScreenList::mainScreenIndex() const {
    // The index fits reports() because both follow the order of QGuiApplication::screens().
    // Without a primary screen indexOf gives -1, which becomes nothing.
    const qsizetype index = QGuiApplication::screens().indexOf(QGuiApplication::primaryScreen());
    if (index < 0) {
        return std::nullopt;
    }
    return index;
}

QPoint QtScreenList::pointerPosition() const {
    return QCursor::pos();
}

} // namespace orvel
