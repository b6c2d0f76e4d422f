#pragma once

#include "OrvelCore/MeetingEvent.h"
#include "OverlayKit/OverlayText.h"

#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QWidget>

#include <functional>
#include <optional>

namespace orvel {

class OvMonoLabel;

// The pieces the overlay view is made of. They paint with fixed colours of the design system
// (the overlay is always dark, whatever the desktop's theme) and take no keyboard focus: the
// overlay's keys are read by the window controller.

// A button of the action bar: primary (join) or secondary (snooze, skip). While the overlay is
// not armed it is disabled, drawn at 0.55 opacity and, when primary, shows the arming progress
// as a band growing from its leading edge.
class OverlayButton final : public QWidget {
    Q_OBJECT
public:
    enum class Style { primary, secondary };

    static constexpr double disarmedOpacity = 0.55;

    OverlayButton(Style style, const QString& title, std::function<void()> action,
                  QWidget* parent = nullptr);

    [[nodiscard]] Style style() const { return m_style; }
    [[nodiscard]] const QString& title() const { return m_title; }
    [[nodiscard]] const QFont& titleFont() const { return m_titleFont; }
    // Where the title is drawn, in the button's coordinates.
    [[nodiscard]] QRectF titleRect() const;
    [[nodiscard]] bool isArmed() const { return m_armed; }
    [[nodiscard]] double progress() const { return m_progress; }
    [[nodiscard]] double drawnOpacity() const { return m_armed ? 1.0 : disarmedOpacity; }
    // The band's width, 0 when armed or not primary.
    [[nodiscard]] double bandWidth() const;

    void setArming(bool armed, double progress);
    // Presses the button as a click would; does nothing while disabled.
    void click();

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Style m_style;
    QString m_title;
    std::function<void()> m_action;
    QFont m_titleFont;
    QFont m_returnFont;
    bool m_armed = false;
    double m_progress = 0;
    bool m_pressed = false;
};

// One line of the readiness list: a symbol, a title, and (with an action) an arrow; green when
// ready, amber when not, muted grey when the state is not known. With an action the whole row
// is a button, usable from the start.
class OverlayReadinessRow final : public QWidget {
    Q_OBJECT
public:
    OverlayReadinessRow(const QString& title, const QString& systemImage,
                        std::optional<bool> isReady, std::function<void()> action,
                        QWidget* parent = nullptr);

    [[nodiscard]] const QString& title() const { return m_title; }
    [[nodiscard]] const QString& systemImage() const { return m_systemImage; }
    // True or false when known, none when not.
    [[nodiscard]] std::optional<bool> isReady() const { return m_ready; }
    [[nodiscard]] bool isButton() const { return static_cast<bool>(m_action); }
    [[nodiscard]] QColor tint() const;
    [[nodiscard]] const QFont& titleFont() const;
    [[nodiscard]] QRectF titleRect() const;
    void click();

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString m_title;
    QString m_systemImage;
    std::optional<bool> m_ready;
    std::function<void()> m_action;
    bool m_pressed = false;
};

// One person of the roster: a status dot, the name on one line (cut with "…" when too long) and
// "düzenleyen" for the organizer. Read by assistive technologies as "name, status".
class OverlayAttendeeRow final : public QWidget {
    Q_OBJECT
public:
    static constexpr double dotDiameter = 7;
    static constexpr double spacing = 9;

    explicit OverlayAttendeeRow(const MeetingAttendee& attendee, QWidget* parent = nullptr);

    [[nodiscard]] const MeetingAttendee& attendee() const { return m_attendee; }
    [[nodiscard]] QColor dotColor() const;
    [[nodiscard]] QColor nameColor() const;
    [[nodiscard]] const QFont& nameFont() const;
    // The name as drawn at the current width, and where.
    [[nodiscard]] QString shownName() const;
    [[nodiscard]] QRectF nameRect() const;
    [[nodiscard]] OvMonoLabel* organizerLabel() const { return m_organizer; }

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    MeetingAttendee m_attendee;
    OvMonoLabel* m_organizer = nullptr;
};

// The agenda: its text set 16 in, beside a thin vertical rule as tall as the block.
class OverlayAgendaBlock final : public QWidget {
    Q_OBJECT
public:
    static constexpr double textInset = 16;
    static constexpr double ruleWidth = 1.5;

    explicit OverlayAgendaBlock(const QString& agenda, QWidget* parent = nullptr);

    [[nodiscard]] OverlayTextBlock* textBlock() const { return m_text; }
    // Lays out for `width` and returns the height needed.
    double prepare(double width);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    OverlayTextBlock* m_text;
};

} // namespace orvel
