#pragma once

#include "OrvelDesign/Environment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPalette>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace orvel::testsupport {

// The notch's black, dark-surfaced stage for one view, drawn to a PNG file in the test output
// folder for a person to look at. Views are made with the stage as their parent so they see the
// surface from the start.
class NotchViewStage final : public QWidget {
public:
    explicit NotchViewStage(int width, QMargins margins = QMargins(24, 14, 24, 18)) {
        setAutoFillBackground(true);
        QPalette black = palette();
        black.setColor(QPalette::Window, Qt::black);
        setPalette(black);
        setOvSurface(this, OvSurfaceKind::dark);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(margins);
        layout->setSpacing(0);
        setFixedWidth(width);
    }

    template <typename View> View* place(View* view) {
        layout()->addWidget(view);
        return view;
    }

    // Lays the stage out at `height` (its own height when 0), writes "<name>.png" and returns the
    // picture for probes.
    QImage save(const QString& name, int height = 0) {
        if (height > 0) {
            setFixedHeight(height);
        } else {
            adjustSize();
        }
        show();
        QCoreApplication::processEvents();
        const QImage picture = grab().toImage();
#ifdef ORVEL_TEST_OUTPUT_DIR
        const QString folder = QStringLiteral(ORVEL_TEST_OUTPUT_DIR);
#else
        const QString folder = QCoreApplication::applicationDirPath();
#endif
        const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
        // Suites run side by side write the same names: write aside, then move into place.
        const QString partial =
            path + QStringLiteral(".%1.png").arg(QCoreApplication::applicationPid());
        EXPECT_TRUE(picture.save(partial)) << partial.toStdString();
        QFile::remove(path);
        QFile::rename(partial, path);
        return picture;
    }
};

} // namespace orvel::testsupport
