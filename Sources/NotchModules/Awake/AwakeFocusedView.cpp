/*
 * Builds the keep-awake pane in two columns: on the left the session's state with the pills that
 * extend or end it, on the right the ways to start one and its options. A timer that runs while
 * the pane is shown calls refresh(), setSnapshot() keeps a snapshot that differs, and apply()
 * writes it into widgets that the build methods made once. The chosen end time and application are
 * kept in the view itself and go out only when their start chip is pressed. Option switches go
 * through the actions and are then read back.
 */
#include "NotchModules/Awake/AwakeFocusedView.h"

#include "NotchKit/NotchPaneComponents.h"
#include "NotchModules/Awake/AwakePresetChips.h"
#include "NotchModules/Texts.h"
#include "OrvelBase/Localization.h"
#include "OrvelCore/InterfaceLanguage.h"
#include "OrvelDesign/Components/Controls.h"
#include "OrvelDesign/Environment.h"
#include "OrvelDesign/MonoLabel.h"
#include "OrvelDesign/Palette.h"
#include "OrvelDesign/Surface.h"
#include "OrvelDesign/Typography.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace orvel {

namespace {

QHBoxLayout* awakeFocusedRow(int spacing) {
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// HexArgb keeps the alpha, which style sheets accept as #AARRGGBB: white at alpha 23 becomes
// #17ffffff.
QString colorName(const QColor& color) {
    return color.name(QColor::HexArgb);
}

// Colours come from the palette: a style sheet of its own makes every label cost a style
// sheet's parse and polish, which the pane paid again at each of its builds.
QLabel* caption(const QString& text, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(Ov::UI::caption());
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

// A hairline of the pane's faint white.
QFrame* hairline(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::NoFrame);
    QPalette palette = line->palette();
    // Window is the role that auto-fill paints with, so the colour shows only together with
    // setAutoFillBackground(). The caller fixes the thin side: width 1 for the rule between the
    // columns, height 1 for the divider.
    palette.setColor(QPalette::Window, QColor(255, 255, 255, 23));
    line->setPalette(palette);
    line->setAutoFillBackground(true);
    return line;
}

} // namespace

QString AwakeFocusedView::label(PowerAssertionKind kind) {
    switch (kind) {
    case PowerAssertionKind::systemSleep:
        return localized(module, QStringLiteral("Sistem uyumuyor"));
    case PowerAssertionKind::displaySleep:
        return localized(module, QStringLiteral("Ekran uyumuyor"));
    case PowerAssertionKind::lidClosed:
        return localized(module, QStringLiteral("Kapak kapalıyken de uyanık"));
    case PowerAssertionKind::diskIdle:
        return localized(module, QStringLiteral("Diskler durmuyor"));
    }
    return {};
}

// The end time offered first lies 3600 seconds after now, so a pane built at 14:20 offers 15:20.
// Its initialiser calls through m_actions, not the moved-from parameter, and members are
// initialised in the order of their declaration, so m_actions has to be declared before
// m_untilDate.
AwakeFocusedView::AwakeFocusedView(const AwakeSnapshot& snapshot, AwakeActions actions,
                                   QWidget* parent)
    : QWidget(parent)
    , m_snapshot(snapshot)
    , m_actions(std::move(actions))
    , m_untilDate((m_actions.now ? m_actions.now() : Date()) + 3600) {
    setObjectName(QStringLiteral("awake.focused"));
    setOvSurface(this, OvSurfaceKind::dark);

    auto* pane = new QHBoxLayout(this);
    pane->setContentsMargins(0, 6, 0, 0);
    pane->setSpacing(22);
    pane->setAlignment(Qt::AlignTop);

    pane->addWidget(buildLeadingColumn(), 0, Qt::AlignTop);

    QFrame* rule = hairline(this);
    rule->setFixedWidth(1);
    pane->addWidget(rule);

    pane->addWidget(buildTrailingColumn(), 1, Qt::AlignTop);

    m_tick.setInterval(1000);
    connect(&m_tick, &QTimer::timeout, this, &AwakeFocusedView::refresh);
    // Writes to widgets that both build methods create, so it has to follow them; setSnapshot()
    // would not do, since it skips an equal snapshot.
    apply();
}

void AwakeFocusedView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    refresh();
    // The ticks do not look up the application's name, so a chosen application that quit or
    // started while the pane was hidden gets its label corrected here.
    refreshApplicationRow();
    m_tick.start();
}

void AwakeFocusedView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_tick.stop();
}

void AwakeFocusedView::refresh() {
    if (m_actions.read) {
        setSnapshot(m_actions.read());
    }
}

void AwakeFocusedView::setSnapshot(const AwakeSnapshot& snapshot) {
    if (snapshot != m_snapshot) {
        m_snapshot = snapshot;
        apply();
    }
}

// The figure changes in place each second; the rest shows or hides with the session.
void AwakeFocusedView::apply() {
    const bool active = m_snapshot.isActive;
    m_figure->setText(active ? m_snapshot.figure : localized(module, QStringLiteral("Kapalı")));
    m_figure->setColor(active ? Ov::Paper::c100() : Ov::Ink::c400());
    m_idleNote->setText(
        m_snapshot.nothingCanHold
            ? localized(module, QStringLiteral("Burada ekranı uyanık tutabilecek bir şey yok"))
            : localized(module, QStringLiteral("Bilgisayar normal uyku ayarlarına göre uyuyor.")));
    m_idleNote->setVisible(!active);
    m_reason->setText(m_snapshot.reason.value_or(QString()));
    m_reason->setVisible(active && m_snapshot.reason.has_value());
    for (const auto& [kind, line] : m_held) {
        line->setVisible(active && std::find(m_snapshot.held.begin(), m_snapshot.held.end(),
                                             kind) != m_snapshot.held.end());
    }
    m_pills->setVisible(active);
    m_extend->setVisible(active && m_snapshot.extends);
    const AwakeOptions& options = m_snapshot.options;
    // In the order of the options[] table in buildTrailingColumn(), which filled m_toggles: index
    // 0 is the display, 1 the lid, 2 the disks. Reordering one without the other would tie a
    // switch to the wrong option.
    const bool values[] = {options.keepsDisplayAwake, options.worksWithLidClosed,
                           options.keepsDiskAwake};
    for (int i = 0; i < 3; ++i) {
        // setChecked() does not emit clicked(), the signal the switches are connected to, so
        // writing the state here does not call setOption back.
        m_toggles[i]->setChecked(values[i]);
    }
}

QWidget* AwakeFocusedView::buildLeadingColumn() {
    auto* column = new QWidget(this);
    // A fixed width keeps the right column from moving as the figure and the reason change length.
    column->setFixedWidth(262);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->setAlignment(Qt::AlignTop | Qt::AlignLeft);

    m_figure = new NotchText(QString(), Ov::Display::s(), Ov::Paper::c100(), 1, 0.55, column);
    m_figure->setObjectName(QStringLiteral("awake.figure"));
    layout->addWidget(m_figure);
    m_idleNote = new NotchText(
        localized(module, QStringLiteral("Bilgisayar normal uyku ayarlarına göre uyuyor.")),
        Ov::UI::caption(), Ov::Ink::c500(), 4, 1.0, column);
    m_idleNote->setObjectName(QStringLiteral("awake.idleNote"));
    layout->addWidget(m_idleNote);
    m_reason = new OvMonoLabel(QString(), 9, 0.14, Ov::Ink::c400(), column);
    m_reason->setObjectName(QStringLiteral("awake.reason"));
    layout->addWidget(m_reason);

    auto* held = new QVBoxLayout;
    held->setContentsMargins(0, 0, 0, 0);
    held->setSpacing(3);
    // A copy, since the constexpr array cannot be sorted in place.
    std::vector<PowerAssertionKind> kinds(EnumCases<PowerAssertionKind>::all.begin(),
                                          EnumCases<PowerAssertionKind>::all.end());
    std::sort(kinds.begin(), kinds.end(), [](PowerAssertionKind a, PowerAssertionKind b) {
        return EnumCases<PowerAssertionKind>::raw(a) < EnumCases<PowerAssertionKind>::raw(b);
    });
    for (const PowerAssertionKind kind : kinds) {
        // A widget for each kind, not a bare layout, lets apply() hide tick and text in one call,
        // and a hidden widget takes no room in the column.
        auto* line = new QWidget(column);
        QHBoxLayout* items = awakeFocusedRow(6);
        // Where a nested layout stood: the line takes its bounds.
        items->setSizeConstraint(QLayout::SetMinAndMaxSize);
        line->setLayout(items);
        items->addWidget(new NotchSymbol(QStringLiteral("checkmark"), 9, OvOn::green(),
                                         OvSymbolWeight::semibold, line));
        QLabel* text = caption(label(kind), Ov::Ink::c400(), line);
        text->setObjectName(QStringLiteral("awake.held.") +
                            QString::fromLatin1(EnumCases<PowerAssertionKind>::raw(kind)));
        items->addWidget(text);
        items->addStretch(1);
        held->addWidget(line);
        m_held.emplace_back(kind, line);
    }
    layout->addLayout(held);

    m_pills = new QWidget(column);
    QHBoxLayout* pills = awakeFocusedRow(8);
    pills->setSizeConstraint(QLayout::SetMinAndMaxSize);
    m_pills->setLayout(pills);
    m_extend = new OvPill(
        localized(module, QStringLiteral("+30 dk")), std::nullopt, OvPill::Tone::neutral,
        [this] {
            if (m_actions.extend) {
                m_actions.extend(1800);
            }
        },
        m_pills);
    m_extend->setObjectName(QStringLiteral("awake.extend"));
    pills->addWidget(m_extend);
    auto* end = new OvPill(
        localized(module, QStringLiteral("Bitir")), QStringLiteral("stop.fill"),
        OvPill::Tone::accent,
        [this] {
            if (m_actions.stop) {
                m_actions.stop();
            }
        },
        m_pills);
    end->setObjectName(QStringLiteral("awake.stop"));
    pills->addWidget(end);
    pills->addStretch(1);
    layout->addWidget(m_pills);
    return column;
}

// Stacks the duration presets, the starts bound to a time or an application, and the option
// switches. Picking a time or an application only changes m_untilDate or m_selectedApp; the chip
// beside it passes that value on, read at the moment of the press.
QWidget* AwakeFocusedView::buildTrailingColumn() {
    auto* column = new QWidget(this);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->setAlignment(Qt::AlignTop | Qt::AlignLeft);

    layout->addWidget(NotchType::secondary(localized(module, QStringLiteral("Süre")), column));
    layout->addLayout(makeAwakePresetChips(m_actions.start, column));

    // Until a time of day.
    QHBoxLayout* until = awakeFocusedRow(8);
    until->addWidget(
        caption(localized(module, QStringLiteral("Saate kadar")), Ov::Ink::c400(), column));
    // Given its time before the signal is connected, so the initial value does not run
    // setUntilTime() and m_untilDate keeps its seconds until the user edits the time.
    m_timePicker = new QTimeEdit(m_untilDate.toQDateTime().toLocalTime().time(), column);
    m_timePicker->setObjectName(QStringLiteral("awake.untilTime"));
    m_timePicker->setDisplayFormat(Locale::hourMinuteFormat(QLocale()));
    // The dark pane's style leaves the spin arrows as blank blocks; typing, the arrow keys and
    // the wheel still change the time.
    m_timePicker->setButtonSymbols(QAbstractSpinBox::NoButtons);
    m_timePicker->setFont(Ov::UI::control());
    m_timePicker->setStyleSheet(QStringLiteral(
        "QTimeEdit { color: #e4ded2; background: rgba(255, 255, 255, 20); border: none;"
        " border-radius: 4px; padding: 1px 4px; }"));
    connect(m_timePicker, &QTimeEdit::timeChanged, this,
            [this](const QTime& time) { setUntilTime(time); });
    until->addWidget(m_timePicker);
    auto* untilStart = new NotchChip(
        localized(module, QStringLiteral("Başlat")), false,
        [this] {
            if (m_actions.startUntil) {
                m_actions.startUntil(m_untilDate);
            }
        },
        column);
    untilStart->setObjectName(QStringLiteral("awake.untilStart"));
    until->addWidget(untilStart);
    until->addStretch(1);
    layout->addLayout(until);

    // While an application runs.
    QHBoxLayout* whileApp = awakeFocusedRow(8);
    whileApp->addWidget(
        caption(localized(module, QStringLiteral("Uygulama çalışırken")), Ov::Ink::c400(), column));
    m_appMenu = new QToolButton(column);
    m_appMenu->setObjectName(QStringLiteral("awake.appMenu"));
    m_appMenu->setPopupMode(QToolButton::InstantPopup);
    m_appMenu->setAutoRaise(true);
    m_appMenu->setFont(Ov::UI::control());
    // The built-in menu arrow is switched off because refreshApplicationRow() puts a ▾ into the
    // button's text.
    m_appMenu->setStyleSheet(
        QStringLiteral("QToolButton { color: #e4ded2; background: transparent; border: none; }"
                       "QToolButton::menu-indicator { image: none; }"));
    // setMenu() does not take ownership, so the button is made the menu's parent, which deletes
    // it.
    auto* menu = new QMenu(m_appMenu);
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        // The list is rebuilt at each opening, so it follows the applications that run at that
        // moment. Without clear() the entries would pile up: three applications would give six
        // entries the second time.
        menu->clear();
        const QList<RunningDesktopApplication> applications =
            m_actions.runningApplications ? m_actions.runningApplications()
                                          : QList<RunningDesktopApplication>();
        for (const RunningDesktopApplication& application : applications) {
            // The entry holds its own copy of the bundle, because the list it came from is gone by
            // the time the entry is picked.
            menu->addAction(application.name, this,
                            [this, bundle = application.bundle] { selectApp(bundle); });
        }
    });
    m_appMenu->setMenu(menu);
    whileApp->addWidget(m_appMenu);
    m_appStart = new NotchChip(
        localized(module, QStringLiteral("Başlat")), false,
        [this] {
            if (!m_selectedApp.isEmpty() && m_actions.startWhileRunning) {
                m_actions.startWhileRunning(m_selectedApp, selectedAppLabel());
            }
        },
        column);
    m_appStart->setObjectName(QStringLiteral("awake.appStart"));
    whileApp->addWidget(m_appStart);
    whileApp->addStretch(1);
    layout->addLayout(whileApp);
    // Uses both m_appMenu and m_appStart, so it comes after the whole row is built.
    refreshApplicationRow();

    QFrame* divider = hairline(column);
    divider->setFixedHeight(1);
    layout->addWidget(divider);

    layout->addWidget(
        NotchType::secondary(localized(module, QStringLiteral("Neyi uyanık tutsun")), column));
    auto* toggles = new QVBoxLayout;
    toggles->setContentsMargins(0, 0, 0, 0);
    toggles->setSpacing(4);
    // Pairs each title with the member of AwakeOptions it switches, so one handler serves all
    // three rows. The row order is also the index into m_toggles that apply() relies on.
    const struct {
        QString title;
        bool AwakeOptions::*option;
        const char* name;
    } options[] = {
        {localized(module, QStringLiteral("Ekran da uyanık kalsın")),
         &AwakeOptions::keepsDisplayAwake, "keepsDisplayAwake"},
        {localized(module, QStringLiteral("Kapak kapalıyken de")),
         &AwakeOptions::worksWithLidClosed, "worksWithLidClosed"},
        {localized(module, QStringLiteral("Diskler durmasın")), &AwakeOptions::keepsDiskAwake,
         "keepsDiskAwake"},
    };
    const QColor soft = ovAccent(this).soft();
    for (int i = 0; i < 3; ++i) {
        auto* toggle = new QCheckBox(options[i].title, column);
        toggle->setObjectName(QStringLiteral("awake.option.") + QLatin1String(options[i].name));
        toggle->setFont(Ov::UI::caption());
        toggle->setStyleSheet(
            QStringLiteral("QCheckBox { color: %1; background: transparent; spacing: 6px; }"
                           "QCheckBox::indicator { width: 20px; height: 11px; border-radius: 5px;"
                           " background: rgba(255, 255, 255, 38); }"
                           "QCheckBox::indicator:checked { background: %2; }")
                .arg(colorName(Ov::Ink::c400()), colorName(soft)));
        // Copied out because the handler outlives the local table; a member pointer names the
        // field without tying it to one AwakeOptions object.
        const auto option = options[i].option;
        connect(toggle, &QCheckBox::clicked, this, [this, option](bool on) {
            if (m_actions.setOption) {
                m_actions.setOption(option, on);
            }
            // The switch shows the option as the module keeps it.
            refresh();
            // refresh() applies only a changed snapshot. If the module keeps an option off after a
            // click on it, the snapshot is equal and the box would stay ticked by the click; this
            // call sets it back.
            apply();
        });
        m_toggles[i] = toggle;
        toggles->addWidget(toggle);
    }
    layout->addLayout(toggles);
    return column;
}

// Replaces the time of day and keeps the day of m_untilDate. The work is done in local time, as
// the picker shows it, and leaving out the seconds sets them to 0: 15:20:35 with 16:05 picked
// becomes 16:05:00.
void AwakeFocusedView::setUntilTime(const QTime& time) {
    QDateTime local = m_untilDate.toQDateTime().toLocalTime();
    local.setTime(QTime(time.hour(), time.minute()));
    m_untilDate = Date::fromQDateTime(local);
}

void AwakeFocusedView::selectApp(const QString& bundleIdentifier) {
    m_selectedApp = bundleIdentifier;
    refreshApplicationRow();
}

// Looks the name up among the running applications on each call, as only the identifier is stored.
// An application that has quit falls back to its identifier, and no choice gives the prompt "Seç".
QString AwakeFocusedView::selectedAppLabel() const {
    if (m_selectedApp.isEmpty()) {
        return localized(module, QStringLiteral("Seç"));
    }
    const QList<RunningDesktopApplication> applications = m_actions.runningApplications
                                                              ? m_actions.runningApplications()
                                                              : QList<RunningDesktopApplication>();
    for (const RunningDesktopApplication& application : applications) {
        if (application.bundle == m_selectedApp) {
            return application.name;
        }
    }
    return m_selectedApp;
}

// Runs when the row is built, when the pane is shown and after a new choice. The start chip shows
// only with an application chosen, since without one a press would start nothing.
void AwakeFocusedView::refreshApplicationRow() {
    if (m_appMenu == nullptr) {
        return;
    }
    m_appMenu->setText(selectedAppLabel() + QStringLiteral(" ▾"));
    m_appStart->setVisible(!m_selectedApp.isEmpty());
}

} // namespace orvel
