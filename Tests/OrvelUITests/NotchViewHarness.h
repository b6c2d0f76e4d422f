#pragma once

// What the notch view tests share: a controller measured on a notched or a plain screen, a
// black backdrop like the notch's, and pictures written to the build folder.

#include "NotchKitTests/NotchTestSupport.h"
#include "OrvelDesign/Environment.h"
#include "TestSupport/NotchTestHost.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace orvel::notchviewtest {

// A built-in panel whose housing is 185 points wide, or an external screen without one.
inline ScreenReport screenFor(bool notched) {
    if (notched) {
        return notchtest::notchedReport(QRect(0, 0, 1512, 982), 32, 655, 840, 37, 2);
    }
    return notchtest::screenReport(QStringLiteral("HDMI-1"), QRect(0, 0, 1920, 1080), 30);
}

// A controller that has measured its screen (and shows no panel).
struct MeasuredController : testsupport::NotchTestHost {
    explicit MeasuredController(bool notched)
        : NotchTestHost({screenFor(notched)}) {
        measure();
    }
};

// The notch's black surface with `view` in it, on the dark surface.
class Backdrop final : public QWidget {
public:
    Backdrop(QWidget* view, QSize size) {
        setOvSurface(this, OvSurfaceKind::dark);
        setAutoFillBackground(true);
        QPalette palette;
        palette.setColor(QPalette::Window, Qt::black);
        setPalette(palette);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(view);
        resize(size);
        show();
        QCoreApplication::processEvents();
    }
};

// Writes the widget's picture into the build folder for a person to look at; copies of the
// suite running side by side each write their own file and rename it into place.
inline QImage savePicture(QWidget& widget, const QString& name) {
    QCoreApplication::processEvents();
    const QImage picture = widget.grab().toImage();
    const QString path = QDir(QStringLiteral(ORVEL_TEST_OUTPUT_DIR)).filePath(name);
    const QString partial =
        path + QStringLiteral(".%1.png").arg(QCoreApplication::applicationPid());
    EXPECT_TRUE(picture.save(partial, "PNG")) << partial.toStdString();
    QFile::remove(path);
    QFile::rename(partial, path);
    return picture;
}

inline void click(QWidget& widget, QPoint point) {
    const QPointF global = widget.mapToGlobal(QPointF(point));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(point), global, Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(point), global, Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &release);
}

inline void clickCentre(QWidget& widget) {
    click(widget, widget.rect().center());
}

// The horizontal distance between two sibling-or-not widgets, in `in`'s coordinates.
inline int gapBetween(const QWidget& left, const QWidget& right, const QWidget& in) {
    const int leftEnd = left.mapTo(&in, QPoint(left.width(), 0)).x();
    const int rightStart = right.mapTo(&in, QPoint(0, 0)).x();
    return rightStart - leftEnd;
}

} // namespace orvel::notchviewtest
