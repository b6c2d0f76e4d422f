#include "SettingsUI/CalendarSettingsView.h"

#include "CalendarKit/CalendarStore.h"
#include "OrvelBase/Localization.h"
#include "OrvelBase/Logging.h"
#include "SettingsUI/CalendarSources.h"
#include "SettingsUI/SettingsBinding.h"
#include "SettingsUI/Texts.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace orvel {

namespace {
// The orange the settings window says what went wrong in.
const QColor calendarFailureColor(0xff, 0x95, 0x00);

// The card that asks for calendar access: an orange wash behind its content.
class PermissionCard final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill(0xff, 0x95, 0x00);
        fill.setAlphaF(0.12F);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 8, 8);
        painter.fillPath(shape, fill);
    }
};

// The coloured dot in front of a calendar's title.
class ColorDot final : public QWidget {
public:
    explicit ColorDot(QColor color, QWidget* parent = nullptr)
        : QWidget(parent)
        , m_color(std::move(color)) {
        setFixedSize(8, 8);
    }

    void setColor(const QColor& color) {
        if (color != m_color) {
            m_color = color;
            update();
        }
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

// One calendar's row: its dot, its title and source, why it cannot be read, and its switch. Made
// once per calendar and handed the calendar's new values in place.
class CalendarSettingsRow final : public QWidget {
public:
    CalendarSettingsRow(const CalendarInfo& calendar, std::function<void(bool)> onSwitch,
                        QWidget* parent)
        : QWidget(parent) {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(8);
        m_dot = new ColorDot(QColor());
        layout->addWidget(m_dot, 0, Qt::AlignVCenter);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        // Titles are the user's own: shown as they are.
        m_title = settingsLabel(QString(), 12, false);
        texts->addWidget(m_title);
        m_source = settingsLabel(QString(), 10, true);
        texts->addWidget(m_source);
        // A calendar that cannot be read stays listed, saying why, so that it is not taken for
        // one that merely has no meetings.
        m_failure = settingsLabel(QString(), 10, false, true);
        QPalette orange = m_failure->palette();
        orange.setColor(QPalette::WindowText, calendarFailureColor);
        m_failure->setPalette(orange);
        m_failure->setTextFormat(Qt::PlainText);
        m_failure->setTextInteractionFlags(Qt::TextSelectableByMouse);
        QSizePolicy byWidth(QSizePolicy::Preferred, QSizePolicy::Preferred);
        byWidth.setHeightForWidth(true);
        m_failure->setSizePolicy(byWidth);
        texts->addWidget(m_failure);
        // What the last read said of a calendar it read all the same (two copies of one event,
        // a change of one occurrence left out): worth knowing, not a failure.
        m_problems = settingsLabel(QString(), 10, true, true);
        m_problems->setTextFormat(Qt::PlainText);
        m_problems->setTextInteractionFlags(Qt::TextSelectableByMouse);
        m_problems->setSizePolicy(byWidth);
        texts->addWidget(m_problems);
        layout->addLayout(texts, 1);
        m_toggle = new QCheckBox;
        layout->addWidget(m_toggle, 0, Qt::AlignVCenter);
        connect(m_toggle, &QCheckBox::toggled, this, std::move(onSwitch));
        present(calendar);
    }

    void present(const CalendarInfo& calendar) {
        m_dot->setColor(calendarColor(calendar.colorRGBA, palette()));
        m_title->setText(calendar.title);
        m_source->setText(calendar.sourceTitle);
        m_source->setHidden(calendar.sourceTitle.isEmpty());
        m_failure->setText(calendar.failure.value_or(QString()));
        m_failure->setHidden(!calendar.failure);
        const QString problems = problemLines(calendar.problems);
        m_problems->setText(problems);
        m_problems->setHidden(problems.isEmpty());
        m_toggle->setAccessibleName(calendar.title);
        QStringList description;
        if (calendar.failure) {
            description.append(*calendar.failure);
        }
        if (!problems.isEmpty()) {
            description.append(problems);
        }
        m_toggle->setAccessibleDescription(description.join(QLatin1Char('\n')));
    }

    [[nodiscard]] QCheckBox* toggle() const { return m_toggle; }
    // Null while the calendar can be read.
    [[nodiscard]] QLabel* failure() const { return m_failure->isHidden() ? nullptr : m_failure; }
    // Null while the last read said nothing of the calendar.
    [[nodiscard]] QLabel* problems() const { return m_problems->isHidden() ? nullptr : m_problems; }

private:
    // One line each, the first few of a calendar with many (a synchronised folder whose every
    // item holds two copies of its event), the rest counted.
    static QString problemLines(const QStringList& lines) {
        constexpr qsizetype shown = 5;
        if (lines.size() <= shown) {
            return lines.join(QLatin1Char('\n'));
        }
        return (lines.first(shown) +
                QStringList{localizedFormat(kModule, QStringLiteral("ve %lld sorun daha"),
                                            {std::int64_t(lines.size() - shown)})})
            .join(QLatin1Char('\n'));
    }

    ColorDot* m_dot;
    QLabel* m_title;
    QLabel* m_source;
    QLabel* m_failure;
    QLabel* m_problems;
    QCheckBox* m_toggle;
};

QSet<QString> calendarIDs(const QList<CalendarInfo>& calendars) {
    QSet<QString> ids;
    for (const CalendarInfo& calendar : calendars) {
        ids.insert(calendar.id);
    }
    return ids;
}

} // namespace

QColor calendarColor(const std::optional<QList<double>>& components, const QPalette& palette) {
    if (!components || components->size() < 3) {
        return palette.color(QPalette::Highlight);
    }
    const auto unit = [](double value) { return float(std::clamp(value, 0.0, 1.0)); };
    const QList<double>& rgba = *components;
    return QColor::fromRgbF(unit(rgba[0]), unit(rgba[1]), unit(rgba[2]),
                            rgba.size() > 3 ? unit(rgba[3]) : 1.0F);
}

CalendarSettingsView::CalendarSettingsView(SettingsStore& store, CalendarStore& calendarStore,
                                           AccessRequest onRequestAccess, QWidget* parent)
    : SettingsPage(parent)
    , m_store(store)
    , m_calendarStore(calendarStore)
    , m_onRequestAccess(std::move(onRequestAccess))
    , m_calendarRows({[](const CalendarInfo& calendar) { return calendar.id; },
                      [this](const CalendarInfo& calendar) {
                          const QString id = calendar.id;
                          return new CalendarSettingsRow(
                              calendar, [this, id](bool on) { calendarSwitched(id, on); },
                              m_calendarSection->card());
                      },
                      [](QWidget& row, const CalendarInfo& calendar) {
                          static_cast<CalendarSettingsRow&>(row).present(calendar);
                      }}) {
    addPermissionCard();
    addCalendarSection();
    addIgnoreSection();
    addListSection();
    showAuthorization();
    connect(&calendarStore, &CalendarStore::snapshotChanged, this,
            &CalendarSettingsView::rebuildCalendarRows);
    connect(&store, &SettingsStore::changed, this, &CalendarSettingsView::showSelection);
}

// MARK: permission

void CalendarSettingsView::addPermissionCard() {
    m_card = new PermissionCard;
    auto* layout = new QHBoxLayout(m_card);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(10);

    auto* symbol = new QLabel;
    symbol->setPixmap(
        systemSymbolIcon(QStringLiteral("calendar.badge.exclamationmark")).pixmap(QSize(20, 20)));
    layout->addWidget(symbol, 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title =
        settingsLabel(localized(kModule, QStringLiteral("Takvim erişimi gerekiyor")), 12, false);
    QFont medium = title->font();
    medium.setWeight(QFont::Medium);
    title->setFont(medium);
    texts->addWidget(title);
    m_cardExplanation = settingsLabel(QString(), 10, true, true);
    texts->addWidget(m_cardExplanation);
    layout->addLayout(texts, 1);

    m_cardButton = new QPushButton;
    m_cardButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(m_cardButton, &QPushButton::clicked, this,
            &CalendarSettingsView::permissionButtonPressed);
    layout->addWidget(m_cardButton, 0, Qt::AlignVCenter);
    addContent(m_card);
}

void CalendarSettingsView::showEvent(QShowEvent* event) {
    SettingsPage::showEvent(event);
    readAuthorization();
}

void CalendarSettingsView::readAuthorization() {
    QPointer<CalendarSettingsView> self(this);
    m_calendarStore.authorizationStatus([self](CalendarAuthorization authorization) {
        if (self) {
            self->m_authorization = authorization;
            self->showAuthorization();
        }
    });
}

void CalendarSettingsView::showAuthorization() {
    const bool denied = m_authorization == CalendarAuthorization::denied;
    m_card->setVisible(m_authorization != CalendarAuthorization::fullAccess);
    m_cardExplanation->setText(
        denied
            ? localized(kModule, QStringLiteral("Orvel takvim klasörünü okuyamıyor; klasörü "
                                                "kullanıcın için okunabilir yap."))
            : localized(kModule, QStringLiteral("Orvel toplantılarını gösterebilmek için takvimini "
                                                "okumalı.")));
    m_cardButton->setText(denied ? localized(kModule, QStringLiteral("Ayarları aç"))
                                 : localized(kModule, QStringLiteral("İzin ver")));
}

void CalendarSettingsView::permissionButtonPressed() {
    if (m_authorization == CalendarAuthorization::denied) {
        // Calendar access here is the calendars folder being readable: there is no privacy page
        // to open, so the card says what to do instead.
        qCInfo(lcSettings) << "takvim izni için açılacak bir ayar sayfası yok";
        m_cardExplanation->setText(localized(
            kModule, QStringLiteral("Bu sistemde takvim izni için bir ayar sayfası yok: Orvel "
                                    "takvim klasörünü okuyabilmeli.")));
        return;
    }
    if (!m_onRequestAccess) {
        return;
    }
    QPointer<CalendarSettingsView> self(this);
    m_onRequestAccess([self](bool) {
        if (self) {
            self->readAuthorization();
        }
    });
}

// MARK: calendars

void CalendarSettingsView::addCalendarSection() {
    m_calendarSection = new SettingsSection(
        localized(kModule, QStringLiteral("Takvimler")),
        localized(kModule, QStringLiteral("Hiçbiri seçilmemişse tüm takvimler okunur.")));
    m_noCalendars =
        settingsLabel(localized(kModule, QStringLiteral("Takvim bulunamadı")), 11, true);
    m_calendarSection->addRow(m_noCalendars);
    // A user with no calendar learns where calendars come from.
    m_calendarSources = settingsLabel(calendarSourcesText(), 11, true, true);
    m_calendarSources->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // As tall as its lines at the card's width: the minimum a wrapping label guesses is for a
    // narrower width, which would leave empty lines around the text.
    QSizePolicy byWidth(QSizePolicy::Preferred, QSizePolicy::Preferred);
    byWidth.setHeightForWidth(true);
    m_calendarSources->setSizePolicy(byWidth);
    m_calendarSection->addRow(m_calendarSources);
    addContent(m_calendarSection);
    rebuildCalendarRows();
}

void CalendarSettingsView::rebuildCalendarRows() {
    const QList<CalendarInfo>& calendars = m_calendarStore.snapshot().calendars;
    // A new snapshot with the same calendars (new events) keeps the rows, and the focus in them.
    if (m_shownCalendars && *m_shownCalendars == calendars) {
        return;
    }
    m_shownCalendars = calendars;
    m_noCalendars->setVisible(calendars.isEmpty());
    m_calendarSources->setVisible(calendars.isEmpty());
    // A calendar listed before keeps its row, its switch and the focus in it.
    if (m_calendarRows.apply(calendars)) {
        // After the empty state's two labels.
        placeInOrder(*m_calendarSection->cardLayout(), m_calendarRows.widgets(),
                     m_calendarSection->cardLayout()->indexOf(m_calendarSources) + 1);
    }
    m_calendarToggles.clear();
    m_calendarFailures.clear();
    m_calendarProblems.clear();
    for (qsizetype index = 0; index < calendars.size(); ++index) {
        const auto* row =
            static_cast<const CalendarSettingsRow*>(m_calendarRows.widgets().at(index));
        const QString& id = m_calendarRows.keys().at(index);
        m_calendarToggles.insert(id, row->toggle());
        if (QLabel* failure = row->failure()) {
            m_calendarFailures.insert(id, failure);
        }
        if (QLabel* problems = row->problems()) {
            m_calendarProblems.insert(id, problems);
        }
    }
    showSelection();
}

void CalendarSettingsView::showSelection() {
    const QSet<QString>& selection = m_store.value(&Settings::selectedCalendarIDs);
    for (auto toggle = m_calendarToggles.cbegin(); toggle != m_calendarToggles.cend(); ++toggle) {
        const QSignalBlocker quiet(toggle.value());
        toggle.value()->setChecked(selection.isEmpty() || selection.contains(toggle.key()));
    }
}

QCheckBox* CalendarSettingsView::calendarToggle(const QString& calendarID) const {
    return m_calendarToggles.value(calendarID);
}

QLabel* CalendarSettingsView::calendarFailureLabel(const QString& calendarID) const {
    return m_calendarFailures.value(calendarID);
}

QLabel* CalendarSettingsView::calendarProblemsLabel(const QString& calendarID) const {
    return m_calendarProblems.value(calendarID);
}

void CalendarSettingsView::calendarSwitched(const QString& calendarID, bool on) {
    const QSet<QString> shown = calendarIDs(m_calendarStore.snapshot().calendars);
    QSet<QString> selection = m_store.value(&Settings::selectedCalendarIDs);
    // The implicit choice of every calendar becomes an explicit set on the first switch.
    if (selection.isEmpty()) {
        selection = shown;
    }
    if (on) {
        selection.insert(calendarID);
    } else {
        selection.remove(calendarID);
    }
    // An empty set means every calendar: turning the last one off would turn them all on. The
    // switch stays on instead (ids of calendars no longer listed do not count).
    if (!(selection & shown).isEmpty() || on) {
        m_store.set(&Settings::selectedCalendarIDs, selection);
    }
    showSelection();
}

// MARK: filters and list

void CalendarSettingsView::addIgnoreSection() {
    auto* section = new SettingsSection(
        localized(kModule, QStringLiteral("Neleri yok say")),
        localized(kModule, QStringLiteral("Odak blokları gibi katılımcısız etkinlikler listeyi "
                                          "gereksiz doldurabilir.")));
    section->addRow(new SettingRow(localized(kModule, QStringLiteral("Tüm gün süren etkinlikler")),
                                   std::nullopt,
                                   boundToggle(m_store, &Settings::excludesAllDayEvents)));
    section->addRow(new SettingRow(localized(kModule, QStringLiteral("Reddettiğim etkinlikler")),
                                   std::nullopt,
                                   boundToggle(m_store, &Settings::excludesDeclinedEvents)));
    section->addRow(
        new SettingRow(localized(kModule, QStringLiteral("Katılımcısı olmayan etkinlikler")),
                       std::nullopt, boundToggle(m_store, &Settings::excludesSoloEvents)));
    section->addRow(
        new SettingRow(localized(kModule, QStringLiteral("Şundan kısa etkinlikler")), std::nullopt,
                       boundDurationPicker(m_store, &Settings::minimumEventDuration,
                                           {{localized(kModule, QStringLiteral("Sınır yok")), 0},
                                            {localized(kModule, QStringLiteral("5 dk")), 300},
                                            {localized(kModule, QStringLiteral("10 dk")), 600},
                                            {localized(kModule, QStringLiteral("15 dk")), 900}})));
    addContent(section);
}

void CalendarSettingsView::addListSection() {
    auto* section = new SettingsSection(localized(kModule, QStringLiteral("Liste")));
    section->addRow(new SettingRow(
        localized(kModule, QStringLiteral("Kaç toplantı gösterilsin")), std::nullopt,
        boundStepperValue(m_store, &Settings::upcomingLimit, 3, 20,
                          [](std::int64_t value) { return QString::number(value); })));
    section->addRow(new SettingRow(
        localized(kModule, QStringLiteral("Kaç gün ileriye bakılsın")), std::nullopt,
        boundStepperValue(m_store, &Settings::lookAheadDays, 1, 30, [](std::int64_t days) {
            return localizedFormat(kModule, QStringLiteral("%lld gün"), {days});
        })));
    addContent(section);
}

} // namespace orvel
