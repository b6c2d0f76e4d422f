#include "OrvelUI/MenuHeroView.h"

#include "MeetingLinks/MeetingProvider.h"
#include "OrvelBase/Localization.h"
#include "OrvelDesign/Components/Controls.h"
#include "OrvelDesign/Environment.h"
#include "OrvelDesign/MonoLabel.h"
#include "OrvelDesign/Motion.h"
#include "OrvelDesign/Palette.h"
#include "OrvelDesign/Symbols.h"
#include "OrvelDesign/Typography.h"
#include "OrvelUI/Seams/NotchCountdownText.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace orvel {

namespace {

const char* const module = "OrvelUI";

QString shortTime(Date date) {
    return QLocale().toString(date.toQDateTime().toLocalTime().time(), QLocale::ShortFormat);
}

// A filled circle of the calendar's colour; decoration only.
class CalendarDot final : public QWidget {
public:
    CalendarDot(const QColor& color, QWidget* parent)
        : QWidget(parent)
        , m_color(color) {
        setFixedSize(7, 7);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_color);
        painter.drawEllipse(QRectF(rect()));
    }

private:
    QColor m_color;
};

// Text in one font and colour, wrapped to at most `maximumLines` lines, the last one cut with
// "…" when the text needs more. Takes the height it needs.
class WrappedText final : public QWidget {
public:
    WrappedText(QString text, const QFont& font, const QColor& color, int maximumLines,
                QWidget* parent)
        : QWidget(parent)
        , m_text(std::move(text))
        , m_color(color)
        , m_maximumLines(maximumLines) {
        setFont(font);
        setAccessibleName(m_text);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override {
        return int(std::ceil(lines(width).size() * QFontMetricsF(font()).lineSpacing()));
    }
    [[nodiscard]] QSize sizeHint() const override { return {240, heightForWidth(240)}; }
    [[nodiscard]] QSize minimumSizeHint() const override { return {0, heightForWidth(width())}; }

    // The lines as drawn at `width`.
    [[nodiscard]] QStringList lines(int width) const {
        QStringList shown;
        QTextLayout layout(m_text, font());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        const QFontMetricsF metrics(font());
        while (true) {
            QTextLine line = layout.createLine();
            if (!line.isValid()) {
                break;
            }
            line.setLineWidth(std::max(1, width));
            QString text = m_text.mid(line.textStart(), line.textLength());
            if (shown.size() + 1 == m_maximumLines &&
                line.textStart() + line.textLength() < m_text.size()) {
                text = metrics.elidedText(m_text.mid(line.textStart()).simplified(), Qt::ElideRight,
                                          std::max(1, width));
                shown.append(text);
                break;
            }
            shown.append(text.trimmed());
        }
        layout.endLayout();
        return shown;
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(m_color);
        const QFontMetricsF metrics(font());
        double y = metrics.ascent();
        for (const QString& line : lines(width())) {
            painter.drawText(QPointF(0, y), line);
            y += metrics.lineSpacing();
        }
    }

private:
    QString m_text;
    QColor m_color;
    int m_maximumLines;
};

// One line of text at its natural width; a new text cross-fades in with the surface motion.
class FadingText final : public QWidget {
public:
    FadingText(QString text, const QFont& font, const QColor& color, QWidget* parent)
        : QWidget(parent)
        , m_text(std::move(text))
        , m_color(color) {
        setFont(font);
        setAccessibleName(m_text);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        m_fade.setStartValue(0.0);
        m_fade.setEndValue(1.0);
        const OvAnimation& motion = OvMotion::surface();
        m_fade.setEasingCurve(motion.easing);
        m_fade.setDuration(int(motion.duration * 1000));
        QObject::connect(&m_fade, &QVariantAnimation::valueChanged, this, [this] { update(); });
    }

    void setText(const QString& text, const QColor& color) {
        if (text == m_text && color == m_color) {
            return;
        }
        m_previous = m_text;
        m_text = text;
        m_color = color;
        setAccessibleName(m_text);
        updateGeometry();
        m_fade.stop();
        m_fade.start();
    }
    [[nodiscard]] const QString& text() const { return m_text; }
    [[nodiscard]] const QColor& color() const { return m_color; }

    [[nodiscard]] QSize sizeHint() const override {
        const QFontMetricsF metrics(font());
        return QSize(int(std::ceil(metrics.horizontalAdvance(m_text))),
                     int(std::ceil(metrics.height())));
    }
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::TextAntialiasing);
        const double ascent = QFontMetricsF(font()).ascent();
        const double progress =
            m_fade.state() == QAbstractAnimation::Running ? m_fade.currentValue().toDouble() : 1.0;
        if (progress < 1.0 && !m_previous.isEmpty()) {
            painter.setOpacity(1.0 - progress);
            painter.setPen(m_color);
            painter.drawText(QPointF(0, ascent), m_previous);
        }
        painter.setOpacity(progress);
        painter.setPen(m_color);
        painter.drawText(QPointF(0, ascent), m_text);
    }

private:
    QString m_text;
    QString m_previous;
    QColor m_color;
    QVariantAnimation m_fade;
};

} // namespace

MenuHeroView::MenuHeroView(MeetingEvent event, CountdownState state, QList<DetectedLink> links,
                           QColor calendarColor, MenuFreshness freshness,
                           std::function<void(const DetectedLink&)> onJoin, QWidget* parent)
    : QWidget(parent)
    , m_event(std::move(event))
    , m_state(state)
    , m_links(std::move(links))
    , m_calendarColor(std::move(calendarColor))
    , m_freshness(std::move(freshness))
    , m_onJoin(std::move(onJoin)) {
    setObjectName(QStringLiteral("menuHero"));
    build();
}

MenuHeroView::MenuHeroView(const MenuHeroContent& content, QWidget* parent)
    : MenuHeroView(content.event, content.state, content.links, content.calendarColor,
                   content.freshness, content.onJoin, parent) {}

MenuHeroView::~MenuHeroView() = default;

MenuHeroBuilder MenuHeroView::builder() {
    return [](const MenuHeroContent& content, QWidget* parent) -> QWidget* {
        return new MenuHeroView(content, parent);
    };
}

QString MenuHeroView::stateWord() const {
    return m_state.kind == CountdownState::Kind::inProgress
               ? localized(module, QStringLiteral("Şu an"))
               : localized(module, QStringLiteral("Sıradaki"));
}

QString MenuHeroView::countdownText() const {
    return notchCountdownText(m_state);
}

QString MenuHeroView::timeRange() const {
    return shortTime(m_event.start) + QStringLiteral(" – ") + shortTime(m_event.end);
}

QString MenuHeroView::caption() const {
    return m_state.kind == CountdownState::Kind::inProgress
               ? localized(module, QStringLiteral("bitişine"))
               : localized(module, QStringLiteral("başlamasına"));
}

QColor MenuHeroView::countdownColor() const {
    if (m_state.isImminent()) {
        QColor accent = ovAccent(this).color();
        accent.setAlphaF(1.0);
        return accent;
    }
    return Ov::Ink::c900();
}

QColor MenuHeroView::freshnessColor() const {
    return m_freshness.needsAttention ? Ov::Amber::c600() : Ov::Ink::c400();
}

void MenuHeroView::build() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 16);
    column->setSpacing(12);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(new CalendarDot(m_calendarColor, this), 0, Qt::AlignVCenter);
    m_stateLabel = new OvMonoLabel(stateWord(), 9, 0.14, Ov::Ink::c500(), this);
    header->addWidget(m_stateLabel, 0, Qt::AlignVCenter);
    header->addSpacing(8);
    header->addStretch(1);
    m_freshnessLabel = new OvMonoLabel(m_freshness.text, 9, 0.14, freshnessColor(), this);
    header->addWidget(m_freshnessLabel, 0, Qt::AlignVCenter);
    column->addLayout(header);

    m_title = new WrappedText(m_event.title, Ov::UI::title(), Ov::Ink::c900(), 2, this);
    m_title->setObjectName(QStringLiteral("title"));
    column->addWidget(m_title);

    auto* countdownRow = new QHBoxLayout;
    countdownRow->setSpacing(12);
    m_countdown = new FadingText(countdownText(), Ov::Display::m(), countdownColor(), this);
    m_countdown->setObjectName(QStringLiteral("countdown"));
    countdownRow->addWidget(m_countdown, 0, Qt::AlignBottom);
    auto* timing = new QVBoxLayout;
    timing->setSpacing(1);
    auto* range = new FadingText(timeRange(), Ov::Mono::xs(), Ov::Ink::c500(), this);
    range->setObjectName(QStringLiteral("timeRange"));
    timing->addWidget(range);
    m_caption = new FadingText(caption(), Ov::UI::caption(), Ov::Ink::c400(), this);
    m_caption->setObjectName(QStringLiteral("caption"));
    timing->addWidget(m_caption);
    countdownRow->addLayout(timing);
    countdownRow->addStretch(1);

    if (m_links.size() == 1) {
        const DetectedLink link = m_links.first();
        auto onJoin = m_onJoin;
        m_pill = new OvPill(
            joinTitle(link.provider), QStringLiteral("video.fill"), OvPill::Tone::accent,
            [onJoin, link] {
                if (onJoin) {
                    onJoin(link);
                }
            },
            this);
        countdownRow->addWidget(m_pill, 0, Qt::AlignVCenter);
    } else if (m_links.size() > 1) {
        m_menuButton = new QToolButton(this);
        m_menuButton->setObjectName(QStringLiteral("joinMenu"));
        m_menuButton->setText(localized(module, QStringLiteral("Katıl")));
        m_menuButton->setFont(Ov::UI::controlStrong());
        m_menuButton->setAutoRaise(true);
        m_menuButton->setPopupMode(QToolButton::InstantPopup);
        m_menuButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        QPixmap glyph(QSize(14, 14) * devicePixelRatioF());
        glyph.setDevicePixelRatio(devicePixelRatioF());
        glyph.fill(Qt::transparent);
        {
            QPainter painter(&glyph);
            painter.setRenderHint(QPainter::Antialiasing);
            ovDrawSymbol(painter, u"video.fill", QRectF(0, 0, 14, 14), ovAccent(this).color());
        }
        m_menuButton->setIcon(QIcon(glyph));
        auto* menu = new QMenu(m_menuButton);
        for (const DetectedLink& link : std::as_const(m_links)) {
            QAction* action = menu->addAction(displayName(link.provider));
            action->setData(link.id());
            auto onJoin = m_onJoin;
            QObject::connect(action, &QAction::triggered, this, [onJoin, link] {
                if (onJoin) {
                    onJoin(link);
                }
            });
        }
        m_menuButton->setMenu(menu);
        countdownRow->addWidget(m_menuButton, 0, Qt::AlignVCenter);
    }
    column->addLayout(countdownRow);
    updateAccessibleName();
}

void MenuHeroView::setState(CountdownState state) {
    m_state = state;
    m_stateLabel->setText(stateWord());
    static_cast<FadingText*>(m_countdown)->setText(countdownText(), countdownColor());
    static_cast<FadingText*>(m_caption)->setText(caption(), Ov::Ink::c400());
    updateAccessibleName();
}

void MenuHeroView::updateAccessibleName() {
    // One element for assistive technologies: "Sıradaki: Sprint, 4:05".
    setAccessibleName(stateWord() + QStringLiteral(": ") + m_event.title + QStringLiteral(", ") +
                      countdownText());
}

} // namespace orvel
