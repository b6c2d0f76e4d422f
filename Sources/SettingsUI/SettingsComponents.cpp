/*
 * Builds the widgets the settings pages are put together from, and the icons they show. Values go
 * in through setters that emit none of the controls' own report signals; a user's action comes out
 * as one signal (secondsChosen, stepped) or callback, so a caller can store it and set the control
 * again without a loop. Ownership runs through Qt parents: a control, row or section handed in is
 * taken over by the widget or layout that receives it. Icons carry only a symbol name until they
 * are drawn or measured, then resolve it through one process-wide table that is used on the
 * interface thread and emptied as the application object goes.
 */
#include "SettingsUI/SettingsComponents.h"

#include "OrvelBase/InterfaceThread.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHash>
#include <QIcon>
#include <QIconEngine>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace orvel {

namespace {

// The card behind a section's rows: a rounded rectangle in the text colour at 4 % opacity.
class SectionCard final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // The colour is read from the palette at each paint, so the card follows a change between
    // light and dark without keeping any state.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = palette().color(QPalette::WindowText);
        fill.setAlphaF(0.04F);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 8, 8);
        painter.fillPath(shape, fill);
    }
};

// Starting from the application font keeps the desktop's family; setting the pixel size replaces
// the size that font came with.
QFont sizedFont(int pixelSize, QFont::Weight weight = QFont::Normal) {
    QFont font = QApplication::font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

// The muted colour is worked out from the palette the widget has at the time of the call. That
// palette is a copy, so the two changed groups take effect only through setPalette.
void paintSecondary(QWidget* widget) {
    QPalette palette = widget->palette();
    // The disabled colour stays the style's, so that a disabled row greys out as a whole.
    const QColor muted = secondaryTextColor(palette);
    palette.setColor(QPalette::Active, QPalette::WindowText, muted);
    palette.setColor(QPalette::Inactive, QPalette::WindowText, muted);
    widget->setPalette(palette);
}

} // namespace

// Mixes 55 % text with 45 % background in each channel. Black on white gives 0.45 (a mid grey),
// white on black gives 0.55. The result is opaque whatever the alpha of the two colours.
QColor secondaryTextColor(const QPalette& palette) {
    const QColor text = palette.color(QPalette::WindowText);
    const QColor window = palette.color(QPalette::Window);
    // Half-way between the text and the background reads as muted on light and dark alike.
    return QColor::fromRgbF(0.55F * text.redF() + 0.45F * window.redF(),
                            0.55F * text.greenF() + 0.45F * window.greenF(),
                            0.55F * text.blueF() + 0.45F * window.blueF());
}

QLabel* settingsLabel(const QString& text, int pixelSize, bool secondary, bool wraps,
                      QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(sizedFont(pixelSize));
    // Without this QLabel guesses the format, and a text containing something like <b> would be
    // rendered as markup instead of shown as typed.
    label->setTextFormat(Qt::PlainText);
    if (secondary) {
        paintSecondary(label);
    }
    if (wraps) {
        label->setWordWrap(true);
        // As tall as the wrapped text needs, never cut off.
        label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    }
    return label;
}

namespace {

// The icon a symbol name stands for, looked up once per process: the desktop theme's icon, or
// the style's standard icon where the theme has none. Interface thread only.
const QIcon& resolvedSymbolIcon(const QString& symbolName) {
    // The table below has no lock, so lookups must stay on one thread. The returned reference
    // points into that table: use it at once and do not keep it, since a later insert may move the
    // entries and the exit routine removes them.
    assertInterfaceThread();
    // Emptied while the application object still exists: images outlive it badly.
    static QHash<QString, QIcon> resolved;
    // Initialising a static runs the lambda once, so the routine is registered a single time
    // however many icons are looked up. Both lambdas can go without captures because the table is
    // static, which qAddPostRoutine needs, as it takes a plain function pointer.
    static const bool emptiedAtExit = [] {
        qAddPostRoutine([] { resolved.clear(); });
        return true;
    }();
    (void)emptiedAtExit;
    if (const auto found = resolved.constFind(symbolName); found != resolved.cend()) {
        return *found;
    }

    // A freedesktop icon name to try first, and the style's picture to use when the theme does not
    // have it.
    struct Theme {
        const char* iconName;
        QStyle::StandardPixmap fallback;
    };
    // Several symbols may share one theme icon, as "bell" and "bell.badge" do; each still gets its
    // own entry in the resolved table.
    static const QHash<QString, Theme> themes{
        {QStringLiteral("gearshape"), {"preferences-system", QStyle::SP_FileDialogDetailedView}},
        {QStringLiteral("calendar"), {"x-office-calendar", QStyle::SP_FileDialogContentsView}},
        {QStringLiteral("bell"),
         {"preferences-system-notifications", QStyle::SP_MessageBoxWarning}},
        {QStringLiteral("bell.badge"),
         {"preferences-system-notifications", QStyle::SP_MessageBoxWarning}},
        {QStringLiteral("bell.and.waves.left.and.right"),
         {"audio-volume-high", QStyle::SP_MediaVolume}},
        {QStringLiteral("calendar.badge.exclamationmark"),
         {"dialog-warning", QStyle::SP_MessageBoxWarning}},
        {QStringLiteral("checkmark.circle.fill"), {"emblem-ok", QStyle::SP_DialogApplyButton}},
        {QStringLiteral("waveform.slash"), {"microphone-disabled", QStyle::SP_MediaVolumeMuted}},
        {QStringLiteral("person.fill.xmark"), {"system-users", QStyle::SP_DialogCancelButton}},
        {QStringLiteral("envelope.badge.shield.half.filled"),
         {"mail-unread", QStyle::SP_DialogNoButton}},
        {QStringLiteral("lock.shield"), {"security-high", QStyle::SP_ComputerIcon}},
        {QStringLiteral("info.circle"), {"help-about", QStyle::SP_MessageBoxInformation}},
        {QStringLiteral("rectangle.topthird.inset.filled"),
         {"video-display", QStyle::SP_TitleBarShadeButton}},
        {QStringLiteral("square.grid.2x2"),
         {"applications-utilities", QStyle::SP_FileDialogListView}},
        {QStringLiteral("gauge.with.dots.needle.bottom.50percent"),
         {"utilities-system-monitor", QStyle::SP_ComputerIcon}},
        {QStringLiteral("cup.and.saucer"),
         {"preferences-desktop-screensaver", QStyle::SP_DesktopIcon}},
        {QStringLiteral("command"), {"preferences-desktop-keyboard", QStyle::SP_DirIcon}},
        {QStringLiteral("wand.and.stars"), {"system-run", QStyle::SP_BrowserReload}},
        {QStringLiteral("xmark.circle.fill"), {"edit-clear", QStyle::SP_LineEditClearButton}},
    };
    // A name that is not in the table still gets a picture, the missing-image icon or the style's
    // file icon, so callers never receive a null reference or need a check of their own.
    const auto found = themes.constFind(symbolName);
    const Theme theme =
        found != themes.cend() ? *found : Theme{"image-missing", QStyle::SP_FileIcon};
    const QString iconName = QString::fromLatin1(theme.iconName);
    // The standard icon reads its images (and the first one the image plugins) only when the
    // theme lacks the icon.
    QIcon icon = QIcon::hasThemeIcon(iconName)
                     ? QIcon::fromTheme(iconName)
                     : QApplication::style()->standardIcon(theme.fallback);
    // Returns the stored entry, not the local icon, which has been moved from and ends with this
    // call.
    return *resolved.insert(symbolName, std::move(icon));
}

// A symbol's icon that looks its image up at its first use, not when it is made: a window
// makes all its icons at once and shows a few of them.
class SymbolIconEngine final : public QIconEngine {
public:
    explicit SymbolIconEngine(QString symbolName)
        : m_symbolName(std::move(symbolName)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        // An image smaller than the rectangle is drawn in its middle.
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return icon().actualSize(size, mode, state);
    }
    // Also what a pixmap at a device pixel ratio comes from: `size` is then in device pixels.
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        // The ratio stays 1.0 because the size has already been multiplied. A 16 x 16 icon on a
        // screen with ratio 2 arrives here as 32 x 32; passing the ratio again would ask for 64 x
        // 64.
        return icon().pixmap(size, 1.0, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return icon().availableSizes(mode, state);
    }
    QString iconName() override { return icon().name(); }
    // Answered without a lookup, so that merely testing the icon does not load its image. It holds
    // for unknown names too, since they resolve to a substitute.
    bool isNull() override { return false; }
    [[nodiscard]] QString key() const override { return QStringLiteral("orvel.symbol"); }
    // A copy takes just the name and finds the same entry in the shared table, so copying an icon
    // loads nothing.
    [[nodiscard]] QIconEngine* clone() const override { return new SymbolIconEngine(m_symbolName); }

private:
    // Looked up on each call instead of being remembered, because the table's entries may move or
    // be cleared while this engine lives on.
    [[nodiscard]] const QIcon& icon() const { return resolvedSymbolIcon(m_symbolName); }

    QString m_symbolName;
};

} // namespace

QIcon systemSymbolIcon(const QString& symbolName) {
    // QIcon takes ownership of the engine.
    return QIcon(new SymbolIconEngine(symbolName));
}

void prepareSystemSymbolIcons() {
    // Any lookup reads the theme; this one decodes no image.
    static_cast<void>(QIcon::hasThemeIcon(QStringLiteral("preferences-system")));
}

// MARK: section

SettingsSection::SettingsSection(const QString& title, std::optional<QString> footnote,
                                 QWidget* parent)
    : QWidget(parent)
    , m_title(title) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    m_titleLabel = new QLabel(title, this);
    QFont titleFont = sizedFont(11, QFont::DemiBold);
    // Shown in capitals; the text itself keeps its case.
    titleFont.setCapitalization(QFont::AllUppercase);
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    m_titleLabel->setFont(titleFont);
    m_titleLabel->setTextFormat(Qt::PlainText);
    // Assistive technologies get the title as it was handed in, without the capitals and whatever
    // the label's font does.
    m_titleLabel->setAccessibleName(title);
    paintSecondary(m_titleLabel);
    layout->addWidget(m_titleLabel);

    m_card = new SectionCard(this);
    m_card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_cardLayout = new QVBoxLayout(m_card);
    m_cardLayout->setContentsMargins(12, 12, 12, 12);
    m_cardLayout->setSpacing(10);
    // Keeps the rows together at the top when the card is given more height than they need.
    m_cardLayout->setAlignment(Qt::AlignTop);
    layout->addWidget(m_card);

    if (footnote) {
        m_footnoteLabel = settingsLabel(*footnote, 10, true, true, this);
        layout->addWidget(m_footnoteLabel);
    }
}

void SettingsSection::addRow(QWidget* row) {
    // The layout makes the card the row's parent, so the row lives and dies with the section.
    m_cardLayout->addWidget(row);
}

// MARK: row

SettingsElementList::SettingsElementList(SettingsSection* section, const QString& addTitle,
                                         QString emptyTitle, QString emptyExample)
    : m_emptyTitle(std::move(emptyTitle))
    , m_emptyExample(std::move(emptyExample)) {
    // The section owns these widgets; this object is no widget and only points at them, so it must
    // not be used once the section is gone. The list stays blank, without rows or example, until
    // the first showRows.
    auto* list = new QWidget;
    m_listLayout = new QVBoxLayout(list);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(8);
    section->addRow(list);
    auto* addLine = new QWidget;
    auto* addLayout = new QHBoxLayout(addLine);
    addLayout->setContentsMargins(0, 0, 0, 0);
    addLayout->addStretch();
    m_addButton = new QPushButton(addTitle);
    addLayout->addWidget(m_addButton);
    section->addRow(addLine);
}

// Rows passed in must be new ones: those shown before are marked for deletion here, so handing one
// back would lose it.
void SettingsElementList::showRows(const QList<QWidget*>& rows) {
    for (QWidget* row : std::as_const(m_rows)) {
        // Deletion waits for the event loop, because the call may come from a row's own switch or
        // button, which must outlive its signal. Hiding takes the row out of the layout until
        // then.
        row->hide();
        row->deleteLater();
    }
    m_rows.clear();
    if (m_empty != nullptr) {
        m_empty->hide();
        m_empty->deleteLater();
        // Reset so that emptyState() reports null while there are rows and the next call does not
        // touch a deleted widget.
        m_empty = nullptr;
    }
    if (rows.isEmpty()) {
        m_empty = new QWidget;
        auto* column = new QVBoxLayout(m_empty);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(6);
        column->addWidget(settingsLabel(m_emptyTitle, 11, true));
        column->addWidget(settingsLabel(m_emptyExample, 10, true, true));
        m_listLayout->addWidget(m_empty);
        return;
    }
    for (QWidget* row : rows) {
        m_listLayout->addWidget(row);
        m_rows.append(row);
    }
}

QWidget* SettingsElementList::makeRow(const QString& objectName, bool isEnabled,
                                      const QString& name, const QList<QWidget*>& texts,
                                      const QString& editTitle, QObject* context,
                                      std::function<void(bool)> switched,
                                      std::function<void()> edit) {
    // The row has no parent yet: it belongs to the caller until showRows puts it in the list.
    auto* row = new QWidget;
    row->setObjectName(objectName);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    auto* toggle = new QCheckBox;
    // Set before the connection is made, so that showing the initial state does not call
    // `switched`.
    toggle->setChecked(isEnabled);
    toggle->setAccessibleName(name);
    // With `context` as receiver, the connection ends when either the switch or the context is
    // destroyed.
    QObject::connect(toggle, &QCheckBox::toggled, context, std::move(switched));
    layout->addWidget(toggle);
    auto* column = new QVBoxLayout;
    column->setSpacing(1);
    for (QWidget* text : texts) {
        column->addWidget(text);
    }
    // The stretch gives the texts all spare width, which pushes the edit button to the trailing
    // edge.
    layout->addLayout(column, 1);
    auto* button = new QPushButton(editTitle);
    button->setFlat(true);
    QFont small = button->font();
    small.setPixelSize(11);
    button->setFont(small);
    QObject::connect(button, &QPushButton::clicked, context, std::move(edit));
    layout->addWidget(button);
    return row;
}

// `control` must not be null; the row becomes its parent and so its owner.
SettingRow::SettingRow(const QString& title, std::optional<QString> detail, QWidget* control,
                       QWidget* parent)
    : QWidget(parent)
    , m_control(control) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_titleLabel = settingsLabel(title, 12, false, false, this);
    texts->addWidget(m_titleLabel);
    if (detail) {
        m_detailLabel = settingsLabel(*detail, 10, true, true, this);
        texts->addWidget(m_detailLabel);
    }
    layout->addLayout(texts, 1);
    layout->addSpacing(12);

    control->setParent(this);
    // The row's title is the control's label: it shows none of its own.
    if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        button->setText(QString());
    }
    control->setAccessibleName(title);
    control->setAccessibleDescription(detail.value_or(QString()));
    // Aligned to the top, the control stays level with the title when the detail wraps onto
    // several lines.
    layout->addWidget(control, 0, Qt::AlignRight | Qt::AlignTop);
}

// MARK: duration picker

DurationPicker::DurationPicker(QList<Option> options, QWidget* parent)
    : QComboBox(parent)
    , m_options(std::move(options)) {
    // Items are added in the order of `m_options`, so a combo box index is also an index into that
    // list; the methods below rely on it. The loop reads the member because the parameter has been
    // moved from.
    for (const Option& option : m_options) {
        addItem(option.label, option.seconds);
    }
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Adding the first item selects it. Clearing that keeps the picker from showing a value nobody
    // has set.
    setCurrentIndex(-1);
    // Only the user's choices are reported, never what setSeconds shows.
    connect(this, &QComboBox::activated, this, [this](int index) {
        // choose() passes its index on unchecked, so this is where one outside the list ends
        // without a report.
        if (index >= 0 && index < m_options.size()) {
            emit secondsChosen(m_options[index].seconds);
        }
    });
}

// The comparison is exact and the first match wins. With options of 60 and 300 seconds, 300 shows
// index 1, while 299 leaves the picker blank instead of rounding to a neighbour.
void DurationPicker::setSeconds(double seconds) {
    int shown = -1;
    for (int index = 0; index < m_options.size(); ++index) {
        if (m_options[index].seconds == seconds) {
            shown = index;
            break;
        }
    }
    setCurrentIndex(shown);
}

std::optional<double> DurationPicker::shownSeconds() const {
    const int index = currentIndex();
    if (index < 0 || index >= m_options.size()) {
        return std::nullopt;
    }
    return m_options[index].seconds;
}

// setCurrentIndex does not emit `activated`, so it is emitted by hand; the connection made in the
// constructor then turns it into secondsChosen. The index is set first, so a listener already
// finds the new choice shown.
void DurationPicker::choose(int index) {
    setCurrentIndex(index);
    emit activated(index);
}

// MARK: stepper

Stepper::Stepper(std::int64_t minimum, std::int64_t maximum, QWidget* parent)
    : QWidget(parent)
    , m_minimum(minimum)
    , m_maximum(maximum)
    , m_value(minimum) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_down = new QToolButton(this);
    m_down->setArrowType(Qt::DownArrow);
    m_down->setAccessibleName(QStringLiteral("-"));
    // Holding the button repeats `clicked`, and every repeat that changes the value is reported as
    // a step of its own.
    m_down->setAutoRepeat(true);
    m_up = new QToolButton(this);
    m_up->setArrowType(Qt::UpArrow);
    m_up->setAccessibleName(QStringLiteral("+"));
    m_up->setAutoRepeat(true);
    layout->addWidget(m_down);
    layout->addWidget(m_up);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(m_up, &QToolButton::clicked, this, [this] { step(1); });
    connect(m_down, &QToolButton::clicked, this, [this] { step(-1); });
    updateButtons();
}

// Neither clamps nor emits `stepped`; only step() does.
void Stepper::setValue(std::int64_t value) {
    m_value = value;
    updateButtons();
}

void Stepper::step(int direction) {
    // Moves first and clamps after, so a value outside the range lands on its nearer end. In a
    // range of 1 to 10, a shown 14 steps down to 13 and is clamped to 10. The minimum must not
    // exceed the maximum, as std::clamp requires.
    const std::int64_t next = std::clamp(m_value + direction, m_minimum, m_maximum);
    if (next == m_value) {
        return;
    }
    m_value = next;
    updateButtons();
    // Emitted last, when value and buttons agree, so a listener may call setValue from here and
    // its value stands.
    emit stepped(next);
}

// For a value outside the range only the button leading back is enabled: at 14 in a range of 1 to
// 10, up is off and down is on.
void Stepper::updateButtons() {
    m_up->setEnabled(m_value < m_maximum);
    m_down->setEnabled(m_value > m_minimum);
}

StepperValue::StepperValue(Stepper* stepper, QWidget* parent)
    : QWidget(parent)
    , m_stepper(stepper) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    m_text = settingsLabel(QString(), 11, true, false, this);
    m_text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(m_text, 0, Qt::AlignVCenter);
    // Takes the stepper over as a child, so it is destroyed together with this control.
    stepper->setParent(this);
    layout->addWidget(stepper, 0, Qt::AlignVCenter);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void StepperValue::setText(const QString& text) {
    m_text->setText(text);
}

QString StepperValue::text() const {
    return m_text->text();
}

// Measures in the label's own font and replaces any earlier reservation; an empty list reserves
// nothing. It is only a minimum, so a text wider than all of these still widens the label and
// moves the stepper.
void StepperValue::reserveWidthFor(const QStringList& texts) {
    int widest = 0;
    for (const QString& text : texts) {
        widest = std::max(widest, m_text->fontMetrics().horizontalAdvance(text));
    }
    m_text->setMinimumWidth(widest);
}

// MARK: page

SettingsPage::SettingsPage(QWidget* parent)
    : QScrollArea(parent) {
    // The content takes the width of the visible area, which is what makes long labels wrap; with
    // the horizontal bar off, anything wider could not be scrolled to.
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    m_layout = new QVBoxLayout(content);
    m_layout->setContentsMargins(18, 18, 18, 18);
    m_layout->setSpacing(18);
    // This stretch must remain the last item: addContent and insertContent find their place by
    // counting back from it.
    m_layout->addStretch(1);
    // Called after the layout is in place, as QScrollArea requires for the content to be sized and
    // shown. The scroll area then owns the content.
    setWidget(content);
}

void SettingsPage::addContent(QWidget* content) {
    // Before the closing stretch, so that the sections sit at the top.
    m_layout->insertWidget(m_layout->count() - 1, content);
}

// Any index is accepted and brought into range, never past the closing stretch. With two sections
// the layout counts 3 items, so 9 becomes 2 (after both sections) and -1 becomes 0.
void SettingsPage::insertContent(int index, QWidget* content) {
    m_layout->insertWidget(std::clamp(index, 0, m_layout->count() - 1), content);
}

} // namespace orvel
