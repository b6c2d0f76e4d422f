#pragma once

#include "Platform/Screens/ScreenList.h"

namespace orvel {

// A screen list that tests set up: any screens (also notched ones, which Linux never reports),
// any main screen and a pointer position, all in the windowing system's coordinates.
class InProcessScreenList final : public ScreenList {
public:
    InProcessScreenList() = default;
    InProcessScreenList(QList<ScreenReport> screens, std::optional<qsizetype> mainIndex)
        : m_screens(std::move(screens))
        , m_mainIndex(mainIndex) {}

    [[nodiscard]] QList<ScreenReport> reports() const override { return m_screens; }
    [[nodiscard]] std::optional<qsizetype> mainScreenIndex() const override { return m_mainIndex; }
    [[nodiscard]] QPoint pointerPosition() const override { return m_pointer; }

    void setScreens(QList<ScreenReport> screens, std::optional<qsizetype> mainIndex);
    void setPointerPosition(QPoint position) { m_pointer = position; }

    // A laptop panel with a camera housing `notchWidth` wide and `inset` high, centred on its
    // top edge (the strips beside it end and start at the housing's edges), and a menu bar
    // `menuBarHeight` high.
    [[nodiscard]] static ScreenReport notchedScreen(const QRect& geometry, double inset,
                                                    int notchWidth, int menuBarHeight,
                                                    double scale = 1);
    // A screen without a housing, named `name`, whose top `topReserved` pixels are taken by a
    // panel.
    [[nodiscard]] static ScreenReport plainScreen(const QString& name, const QRect& geometry,
                                                  int topReserved, double scale = 1);

private:
    QList<ScreenReport> m_screens;
    std::optional<qsizetype> m_mainIndex;
    QPoint m_pointer;
};

} // namespace orvel
