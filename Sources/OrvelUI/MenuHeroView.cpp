/*
 * Builds the menu panel's card for one meeting and keeps its countdown and freshness line current
 * in place. The constructor stores its inputs and calls build(), which makes the labels, text
 * widgets and any join control, then hands the countdown, time range, caption and join control to
 * a row that places them by its own arithmetic. Later, setState() and setFreshness() put new text
 * into those same widgets. The row has no Qt layout, so it must be laid out again once its texts
 * have changed. The card keeps plain QWidget pointers and casts them back to the local types, so
 * build() and the casts must agree.
 */
#include "OrvelUI/MenuHeroView.h"

#include "MeetingLinks/MeetingProvider.h"
#include "OrvelBase/InterfaceThread.h"
#include "OrvelBase/Localization.h"
#include "OrvelBase/Numeric.h"
#include "OrvelCore/Hashing.h"
#include "OrvelCore/InterfaceLanguage.h"
#include "OrvelCore/MenuBarText.h"
#include "OrvelDesign/Components/Controls.h"
#include "OrvelDesign/Environment.h"
#include "OrvelDesign/MonoLabel.h"
#include "OrvelDesign/Motion.h"
#include "OrvelDesign/Palette.h"
#include "OrvelDesign/Symbols.h"
#include "OrvelDesign/Typography.h"
#include "OrvelUI/PanelWidgets.h"

#include <QHBoxLayout>
#include <QLocale>
#include <QPainter>
#include <QTextLayout>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace orvel {

namespace {

const char* const module = "OrvelUI";

// Converts to local time before formatting; the short style is that of the default QLocale.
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
        // The accessible name keeps the whole text even when the drawn lines are cut short.
        setAccessibleName(m_text);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override {
        // Rounded up so that a fractional line spacing cannot clip the last line: two lines of
        // 19.2 need 38.4 and get 39.
        return int(std::ceil(lines(width).size() * QFontMetricsF(font()).lineSpacing()));
    }
    // 240 is only the width the preferred height is measured at; a layout asks heightForWidth()
    // for the width it really gives.
    [[nodiscard]] QSize sizeHint() const override { return {240, heightForWidth(240)}; }
    [[nodiscard]] QSize minimumSizeHint() const override { return {0, heightForWidth(width())}; }

    // The lines as drawn at `width`.
    [[nodiscard]] QStringList lines(int width) const {
        // Measuring, painting and shownTexts() all come through here, so the reserved height, the
        // drawn lines and the reported lines agree for the same width.
        QStringList shown;
        QTextLayout layout(m_text, font());
        QTextOption option;
        // Breaks between words where it can, and inside a word only when that word alone is wider
        // than the line.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        const QFontMetricsF metrics(font());
        while (true) {
            QTextLine line = layout.createLine();
            if (!line.isValid()) {
                break;
            }
            // Widths of 0 or less count as 1, here and in the elision below.
            line.setLineWidth(std::max(1, width));
            QString text = m_text.mid(line.textStart(), line.textLength());
            // True on the last permitted line when text is left over after it. With a limit of 2
            // and a text needing 3 lines, the second pass finds one line in `shown` and takes this
            // branch; a text that ends within the second line does not.
            if (shown.size() + 1 == m_maximumLines &&
                line.textStart() + line.textLength() < m_text.size()) {
                // Elides everything from this line's start to the end of the text. The part that
                // fitted would pass through elidedText() unchanged and show no "…". simplified()
                // turns line breaks and runs of spaces into single spaces, since the rest is drawn
                // as one line.
                text = metrics.elidedText(m_text.mid(line.textStart()).simplified(), Qt::ElideRight,
                                          std::max(1, width));
                shown.append(text);
                break;
            }
            // A wrapped line's range includes the space it was broken at; trimming drops it.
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
        // drawText() with a point takes the baseline, so the first line starts one ascent below
        // the top edge.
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
        // The motion's duration is in seconds and Qt wants milliseconds: 0.25 becomes 250.
        m_fade.setDuration(int(motion.duration * 1000));
        // Each animation step only asks for a repaint; paintEvent() reads the current value
        // itself.
        QObject::connect(&m_fade, &QVariantAnimation::valueChanged, this, [this] { update(); });
    }

    void setText(const QString& text, const QColor& color) {
        // Setting the same text and colour again starts no fade, so a tick that leaves "25dk"
        // standing causes no flicker.
        if (text == m_text && color == m_color) {
            return;
        }
        // Must be saved before m_text is overwritten. When a fade is interrupted, the text that
        // was fading in becomes the one that fades out, and the older one is dropped.
        m_previous = m_text;
        m_text = text;
        m_color = color;
        setAccessibleName(m_text);
        // Informs a parent layout of the new natural width. Inside CountdownRow there is no layout
        // to hear it, which is why setState() calls relayout() afterwards.
        updateGeometry();
        // start() does nothing on a running animation, so it is stopped first to begin again from
        // 0.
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
        // Outside a fade the text is drawn at full strength, which also covers the first text, for
        // which the animation has never run.
        const double progress =
            m_fade.state() == QAbstractAnimation::Running ? m_fade.currentValue().toDouble() : 1.0;
        // At progress 0.25 the old text is drawn at opacity 0.75 and the new one at 0.25. Both use
        // the new colour, because the old colour is not kept.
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

// One or two lines of text, as the row that holds it decides; takes the width it is given.
class LinesText final : public QWidget {
public:
    LinesText(QString text, const QFont& font, const QColor& color, QWidget* parent)
        : QWidget(parent)
        , m_text(std::move(text))
        , m_lines{m_text}
        , m_color(color) {
        setFont(font);
        setAccessibleName(m_text);
    }

    [[nodiscard]] const QString& text() const { return m_text; }
    [[nodiscard]] const QStringList& lines() const { return m_lines; }
    // Called by the row's relayout() with the line breaks it chose. A repaint is enough, since the
    // row also sets this widget's geometry.
    void setLines(QStringList lines) {
        if (lines != m_lines) {
            m_lines = std::move(lines);
            update();
        }
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(m_color);
        const QFontMetricsF metrics(font());
        double y = metrics.ascent();
        for (const QString& line : std::as_const(m_lines)) {
            painter.drawText(QPointF(0, y), line);
            y += metrics.lineSpacing();
        }
    }

private:
    // Has to stay declared before m_lines, whose initializer reads it; members are initialized in
    // declaration order.
    QString m_text;
    QStringList m_lines;
    QColor m_color;
};

// The countdown row: the countdown at its full width, the time range with its caption beside it
// (baselines of countdown and caption aligned), then the join control at the trailing edge. The
// countdown never gives way: the time range wraps onto two lines first, and when even that does
// not fit beside the widest countdown the card can show, the join control moves under the row,
// so the row's height does not change from one tick to the next.
class CountdownRow final : public QWidget {
public:
    // Used once between countdown and time range, twice in front of a join control beside them,
    // and by half above one that sits below.
    static constexpr int spacing = 12;

    // Keeps the pointers without adopting the widgets; the caller must make them children of the
    // row, or their geometry would refer to another parent. `join` may be null.
    CountdownRow(FadingText* countdown, LinesText* range, FadingText* caption, QWidget* join,
                 double widestCountdown, QWidget* parent)
        : QWidget(parent)
        , m_countdown(countdown)
        , m_range(range)
        , m_caption(caption)
        , m_join(join)
        , m_widestCountdown(int(std::ceil(widestCountdown))) {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    // The placement of every child for one width. Without a join control `join` stays an empty
    // rectangle and `joinBelow` false.
    struct Plan {
        QRect countdown;
        QRect range;
        QRect caption;
        QRect join;
        QStringList rangeLines;
        bool joinBelow = false;
        int height = 0;
    };

    // Changes no widget, so heightForWidth(), relayout() and joinBelow() reach the same result for
    // the same width. It reads the children's current size hints, so new texts must be set before
    // it is called.
    [[nodiscard]] Plan plan(int width) const {
        Plan plan;
        const QSize countdown = m_countdown->sizeHint();
        const QFontMetricsF rangeMetrics(m_range->font());
        const QFontMetricsF captionMetrics(m_caption->font());
        const QStringList oneLine{m_range->text()};
        const QStringList twoLines = wrapped(m_range->text());
        // The caption stands in the same column as the time range, so the column is never narrower
        // than the caption.
        const auto widthOf = [&](const QStringList& lines) {
            double widest = 0;
            for (const QString& line : lines) {
                widest = std::max(widest, rangeMetrics.horizontalAdvance(line));
            }
            return int(std::ceil(std::max(widest, double(m_caption->sizeHint().width()))));
        };
        const QSize join = m_join != nullptr ? m_join->sizeHint() : QSize();
        const int joinReach = m_join != nullptr ? 2 * spacing + join.width() : 0;
        // Tests the widest countdown and not the current one, so the join control does not jump as
        // digits change. In a row 300 wide, with a widest countdown of 100 and a join control of
        // 80, the reach is 24 + 80 = 104 and 300 - 100 - 12 - 104 = 84 is left. A wrapped range of
        // 70 keeps the control beside it; one of 90 sends it below.
        plan.joinBelow = m_join != nullptr &&
                         width - m_widestCountdown - spacing - joinReach < widthOf(twoLines);
        const int available =
            width - countdown.width() - spacing - (plan.joinBelow ? 0 : joinReach);
        // Wrapping does follow the current countdown. With the numbers above and a range 90 wide
        // on one line, a countdown of 90 leaves 94 and one line fits; a countdown of 100 leaves 84
        // and the range wraps.
        plan.rangeLines = widthOf(oneLine) <= available ? oneLine : twoLines;
        // `available` is negative in a row narrower than the countdown and its gap; the width then
        // becomes 0.
        const int timingWidth = std::max(0, std::min(available, widthOf(plan.rangeLines)));

        const double countdownAscent = QFontMetricsF(m_countdown->font()).ascent();
        const int rangeHeight = int(std::ceil(plan.rangeLines.size() * rangeMetrics.lineSpacing()));
        // The shared baseline is pushed down when range and caption need more height than the
        // countdown's ascent. With an ascent of 40, a wrapped range of 30 and a caption ascent of
        // 10, it is max(40, 30 + 1 + 10) = 41: the countdown starts at 1, the caption at 31 and
        // the range at 0.
        const double baseline =
            std::max(countdownAscent, rangeHeight + 1 + captionMetrics.ascent());
        plan.countdown = QRect(0, int(std::round(baseline - countdownAscent)), countdown.width(),
                               countdown.height());
        const int left = countdown.width() + spacing;
        const int captionTop = int(std::round(baseline - captionMetrics.ascent()));
        plan.caption =
            QRect(left, captionTop, timingWidth, int(std::ceil(captionMetrics.height())));
        plan.range = QRect(left, captionTop - 1 - rangeHeight, timingWidth, rangeHeight);
        // QRect::bottom() is the last row inside the rectangle, top + height - 1, hence the + 1.
        plan.height = std::max(plan.countdown.bottom(), plan.caption.bottom()) + 1;
        if (m_join != nullptr) {
            // Centred on the digits rather than on the tall line box of the display face.
            const double digitsMiddle =
                baseline - QFontMetricsF(m_countdown->font()).capHeight() / 2;
            // Beside the countdown, a baseline of 40 and a cap height of 28 put the middle of the
            // digits at 26, so a control 24 high starts at 14. Below, it starts 6 under the height
            // reached so far.
            const int top = plan.joinBelow ? plan.height + spacing / 2
                                           : int(std::round(digitsMiddle - join.height() / 2.0));
            plan.join = QRect(width - join.width(), top, join.width(), join.height());
            plan.height = std::max(plan.height, plan.join.bottom() + 1);
        }
        return plan;
    }

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override { return plan(width).height; }
    [[nodiscard]] QSize sizeHint() const override {
        // The 32 matches the left and right margins of 16 that build() gives the column.
        const int width = menuPanelWidth - 2 - 32;
        return {width, heightForWidth(width)};
    }
    [[nodiscard]] QSize minimumSizeHint() const override {
        return {m_countdown->sizeHint().width(), heightForWidth(m_countdown->sizeHint().width())};
    }

    // Lays the children out again after a text changed.
    void relayout() {
        const Plan laidOut = plan(width());
        m_countdown->setGeometry(laidOut.countdown);
        m_range->setGeometry(laidOut.range);
        m_range->setLines(laidOut.rangeLines);
        m_caption->setGeometry(laidOut.caption);
        if (m_join != nullptr) {
            m_join->setGeometry(laidOut.join);
        }
        // Asks the parent layout for a new height only when it really changed. The initial -1
        // matches no height, so the first layout always reports.
        if (laidOut.height != m_laidOutHeight) {
            m_laidOutHeight = laidOut.height;
            updateGeometry();
        }
    }

    [[nodiscard]] bool joinBelow() const { return plan(width()).joinBelow; }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        relayout();
    }

private:
    // The start with its dash on the first line, the end on the second.
    static QStringList wrapped(const QString& range) {
        // Has to match the separator timeRange() puts between the two times. "09:00 – 09:30"
        // becomes "09:00 –" and "09:30"; a text without it stays on one line.
        const QString dash = QStringLiteral(" – ");
        const qsizetype at = range.indexOf(dash);
        if (at < 0) {
            return {range};
        }
        return {range.left(at) + QStringLiteral(" –"), range.mid(at + dash.size())};
    }

    FadingText* m_countdown;
    LinesText* m_range;
    FadingText* m_caption;
    QWidget* m_join;
    int m_widestCountdown;
    int m_laidOutHeight = -1;
};

// The widest text the countdown can show, each digit set as the widest digit of the face.
double widestCountdownWidth(const QFont& font, TimeInterval showsSecondsBelow) {
    const QFontMetricsF metrics(font);
    // Digits may differ in width in a proportional face, so the widest one stands in for all of
    // them.
    QChar widestDigit = QLatin1Char('0');
    for (char digit = '0'; digit <= '9'; ++digit) {
        if (metrics.horizontalAdvance(QLatin1Char(digit)) >
            metrics.horizontalAdvance(widestDigit)) {
            widestDigit = QLatin1Char(digit);
        }
    }
    // One long sample for each form of the countdown. With seconds shown below 60 these give
    // "0:59", "59dk", "9:59", "47sa" and "99g" in Turkish. A threshold of 0 makes the first sample
    // 0, which yields "—".
    const TimeInterval longest[] = {std::max(0.0, showsSecondsBelow - 1), 59 * 60,
                                    9 * 3600 + 59 * 60, 47 * 3600, 99 * 86'400};
    double widest = 0;
    for (TimeInterval remaining : longest) {
        QString text =
            menuHeroCountdownText(CountdownState::upcoming(remaining), showsSecondsBelow);
        for (QChar& character : text) {
            if (character.isDigit()) {
                character = widestDigit;
            }
        }
        widest = std::max(widest, metrics.horizontalAdvance(text));
    }
    return widest;
}

} // namespace

// MARK: freshness

std::size_t qHash(const MenuFreshness& freshness, std::size_t seed) {
    // Covers the same two fields as operator==, so equal values hash alike; the text's hash is the
    // seed for the flag.
    return hashing::plain(hashing::text(seed, freshness.text), freshness.needsAttention);
}

MenuFreshness menuFreshness(DataFreshness freshness, std::optional<Date> lastRefresh,
                            const std::optional<CalendarProviderError>& error, Date now) {
    // An error outranks everything else, even data that is still fresh, and is always marked for
    // attention.
    if (error) {
        switch (error->kind) {
        case CalendarProviderError::Kind::notAuthorized:
            return {localized(module, QStringLiteral("Takvim erişimi verilmedi")), true};
        case CalendarProviderError::Kind::unavailable:
            return {localized(module, QStringLiteral("Takvim geçici olarak erişilemiyor")), true};
        case CalendarProviderError::Kind::provider:
            // The provider's own message is shown as it came, without localization.
            return {error->message, true};
        }
    }
    // Checked before `freshness`, and it guards the dereference of lastRefresh in the age below.
    if (!lastRefresh) {
        return {localized(module, QStringLiteral("Takvim henüz okunmadı")), true};
    }
    if (freshness == DataFreshness::fresh) {
        return {localized(module, QStringLiteral("Güncel")), false};
    }
    // Reached only for data that is not fresh. The age is always shown, but only stale data gets
    // the warning colour.
    const QString age = formatRemaining(now - *lastRefresh, 0, Locale::orvelInterface());
    return {localizedFormat(module, QStringLiteral("%@ önce"), {age}),
            freshness == DataFreshness::stale};
}

QString menuHeroCountdownText(const CountdownState& state, TimeInterval showsSecondsBelow,
                              const QLocale& locale) {
    const std::optional<TimeInterval> remaining = state.remainingSeconds();
    // Written as !(x > 0) so that zero, negative values and NaN all end here.
    if (!remaining || !(*remaining > 0)) {
        return QStringLiteral("—");
    }
    const auto pad = [](std::int64_t value) {
        return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
    };
    // The limit is exclusive: with 60, a remaining time of exactly 60 s is already shown in
    // minutes as "1dk". A limit of 0 or less turns seconds off.
    if (showsSecondsBelow > 0 && *remaining < showsSecondsBelow) {
        // Rounds to the nearest second, so 59.6 s passes the test above and reads "1:00". 725 s
        // gives "12:05" and 3725 s gives "1:02:05".
        const std::int64_t seconds = saturatingInt64(roundHalfAwayFromZero(*remaining));
        if (seconds < 3600) {
            return QString::number(seconds / 60) + QLatin1Char(':') + pad(seconds % 60);
        }
        return QString::number(seconds / 3600) + QLatin1Char(':') + pad((seconds % 3600) / 60) +
               QLatin1Char(':') + pad(seconds % 60);
    }
    const CompactDurationUnits units(locale);
    // Started minutes count as whole ones: 61 s gives 2. The steps below work on this rounded
    // number, so 3541 s is already 60 minutes and reads "1:00", not "60dk".
    const std::int64_t minutes = saturatingInt64(std::ceil(*remaining / 60));
    if (minutes < 60) {
        return QString::number(minutes) + units.minute;
    }
    if (minutes < 600) {
        return QString::number(minutes / 60) + QLatin1Char(':') + pad(minutes % 60);
    }
    // Hours and days drop the remainder: 2879 minutes read "47sa", and 2880 switch to "2g".
    if (minutes < 2880) {
        return QString::number(minutes / 60) + units.hour;
    }
    return QString::number(minutes / 1440) + units.day;
}

MenuHeroView::MenuHeroView(MeetingEvent event, CountdownState state, QList<DetectedLink> links,
                           QColor calendarColor, MenuFreshness freshness,
                           std::function<void(const DetectedLink&)> onJoin,
                           TimeInterval showsSecondsBelow, QWidget* parent)
    : QWidget(parent)
    , m_event(std::move(event))
    , m_state(state)
    , m_links(std::move(links))
    , m_calendarColor(std::move(calendarColor))
    , m_freshness(std::move(freshness))
    , m_onJoin(std::move(onJoin))
    , m_showsSecondsBelow(showsSecondsBelow) {
    assertInterfaceThread();
    setObjectName(QStringLiteral("menuHero"));
    // Comes last because build() reads the members set above. It must run only once, as it creates
    // the widgets and the column layout.
    build();
}

MenuHeroView::MenuHeroView(const MenuHeroContent& content, QWidget* parent)
    : MenuHeroView(content.event, content.state, content.links, content.calendarColor,
                   content.freshness, content.onJoin, content.showsSecondsBelow, parent) {
    assertInterfaceThread();
}

// The part pointers need no delete: the parts are children in this widget's tree, and Qt destroys
// them with it.
MenuHeroView::~MenuHeroView() = default;

QString MenuHeroView::stateWord() const {
    return m_state.kind == CountdownState::Kind::inProgress
               ? localized(module, QStringLiteral("Şu an"))
               : localized(module, QStringLiteral("Sıradaki"));
}

QString MenuHeroView::countdownText() const {
    return menuHeroCountdownText(m_state, m_showsSecondsBelow);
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
        // Forces full opacity, so the countdown is solid even if the accent colour is translucent.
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
    // A fixed gap that still separates the two labels when the stretch has shrunk to nothing.
    header->addSpacing(8);
    header->addStretch(1);
    m_freshnessLabel = new OvMonoLabel(m_freshness.text, 9, 0.14, freshnessColor(), this);
    header->addWidget(m_freshnessLabel, 0, Qt::AlignVCenter);
    column->addLayout(header);

    // Two lines at most. The pointer is stored as QWidget, and shownTexts() casts it back to
    // WrappedText without a check.
    m_title = new WrappedText(m_event.title, Ov::UI::title(), Ov::Ink::c900(), 2, this);
    m_title->setObjectName(QStringLiteral("title"));
    column->addWidget(m_title);

    auto* countdown = new FadingText(countdownText(), Ov::Display::m(), countdownColor(), this);
    countdown->setObjectName(QStringLiteral("countdown"));
    m_countdown = countdown;
    auto* range = new LinesText(timeRange(), Ov::Mono::xs(), Ov::Ink::c500(), this);
    range->setObjectName(QStringLiteral("timeRange"));
    m_range = range;
    auto* captionText = new FadingText(caption(), Ov::UI::caption(), Ov::Ink::c400(), this);
    captionText->setObjectName(QStringLiteral("caption"));
    m_caption = captionText;

    QWidget* join = nullptr;
    // No link leaves `join` null, and the row then gives its width to the time range.
    if (m_links.size() == 1) {
        const DetectedLink link = m_links.first();
        // The pill's handler captures copies of the callback and the link, so it does not reach
        // back into this view.
        auto onJoin = m_onJoin;
        m_pill = new OvPill(
            joinTitle(link.provider), QStringLiteral("video.fill"), OvPill::Tone::accent,
            [onJoin, link] {
                // Calling an empty std::function would throw, so a card built without a callback
                // ignores the click.
                if (onJoin) {
                    onJoin(link);
                }
            },
            this);
        join = m_pill;
    } else if (m_links.size() > 1) {
        m_menuButton = new JoinMenuButton(localized(module, QStringLiteral("Katıl")), m_links,
                                          Ov::UI::controlStrong(), m_onJoin, this,
                                          QStringLiteral("video.fill"));
        m_menuButton->setObjectName(QStringLiteral("joinMenu"));
        join = m_menuButton;
    }
    // The widest width must be measured in the countdown's own font and with its own threshold, or
    // the row would misjudge the room for the join control.
    auto* row = new CountdownRow(countdown, range, captionText, join,
                                 widestCountdownWidth(Ov::Display::m(), m_showsSecondsBelow), this);
    // The parts were made as children of the card because the row needs them in its constructor;
    // they move into it here, since the row places them in its own coordinates.
    for (QWidget* child : {m_countdown, m_range, m_caption, join}) {
        if (child != nullptr) {
            child->setParent(row);
            child->show(); // a new parent hides a widget
        }
    }
    m_row = row;
    column->addWidget(row);
    updateAccessibleName();
}

void MenuHeroView::setState(CountdownState state) {
    assertInterfaceThread();
    if (state == m_state) {
        return;
    }
    // Stored first, because the words, the countdown and its colour are all derived from m_state.
    // The time range is left alone: it depends on the event, which never changes after
    // construction.
    m_state = state;
    m_stateLabel->setText(stateWord());
    static_cast<FadingText*>(m_countdown)->setText(countdownText(), countdownColor());
    static_cast<FadingText*>(m_caption)->setText(caption(), Ov::Ink::c400());
    // Must follow both setText() calls, because plan() measures the new texts.
    static_cast<CountdownRow*>(m_row)->relayout();
    updateAccessibleName();
}

void MenuHeroView::setFreshness(const MenuFreshness& freshness) {
    assertInterfaceThread();
    if (freshness == m_freshness) {
        return;
    }
    // The accessible name does not mention the freshness, so it needs no update here.
    m_freshness = freshness;
    m_freshnessLabel->setText(m_freshness.text);
    m_freshnessLabel->setColor(freshnessColor());
}

bool MenuHeroView::joinControlIsBelow() const {
    return static_cast<const CountdownRow*>(m_row)->joinBelow();
}

QList<MenuHeroView::ShownText> MenuHeroView::shownTexts() const {
    QList<ShownText> texts;
    for (OvMonoLabel* label : {m_stateLabel, m_freshnessLabel}) {
        // Mono labels show their text upper-cased, never shortened.
        texts.append({label, label->shownText(), {label->shownText()}, label->labelFont()});
    }
    auto* title = static_cast<const WrappedText*>(m_title);
    // Breaks the title again at its present width, so the entry shows the same lines, with any
    // "…", as painting does.
    texts.append({m_title, m_event.title, title->lines(m_title->width()), m_title->font()});
    for (QWidget* line : {m_countdown, m_caption}) {
        const QString text = static_cast<const FadingText*>(line)->text();
        texts.append({line, text, {text}, line->font()});
    }
    auto* range = static_cast<const LinesText*>(m_range);
    // `text` is the unbroken range, while the lines are those the last relayout() chose.
    texts.append({m_range, range->text(), range->lines(), m_range->font()});
    return texts;
}

void MenuHeroView::updateAccessibleName() {
    // One element for assistive technologies: "Sıradaki: Sprint, 4:05".
    setAccessibleName(stateWord() + QStringLiteral(": ") + m_event.title + QStringLiteral(", ") +
                      countdownText());
}

} // namespace orvel
