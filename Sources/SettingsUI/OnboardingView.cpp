/*
 * Builds a fixed-size view of four stacked steps above a bar with progress dots, a back button and
 * a primary button. Moves between steps go through setStep, which keeps m_step, the visible page,
 * the bar and the dots in agreement. The permission buttons pass an answer callback to the
 * functions given at construction; the answer lands in a granted flag, and showGranted swaps the
 * button for a confirmation line. The toggles of the last step are bound to the settings store.
 * Show and hide events, together with m_appeared and m_didFinish, decide which usage events are
 * sent.
 */
#include "SettingsUI/OnboardingView.h"

#include "OrvelBase/Localization.h"
#include "OrvelCore/Usage.h"
#include "SettingsUI/CalendarSources.h"
#include "SettingsUI/SettingsBinding.h"
#include "SettingsUI/Texts.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace orvel {

namespace {

// The four dots of the navigation bar; the current step's is in the accent colour.
class StepDots final : public QWidget {
public:
    // Keeps the function rather than a list of colours: it is asked again at each paint, so a new
    // step or palette needs only an update().
    explicit StepDots(const std::function<QList<QColor>()>& colors, QWidget* parent = nullptr)
        : QWidget(parent)
        , m_colors(colors) {
        // Four dots of 6 pixels and three gaps of 6 make 42; the last dot starts at 3 * 12 = 36
        // and ends exactly at the edge.
        setFixedSize(4 * 6 + 3 * 6, 6);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const QList<QColor> colors = m_colors();
        for (int index = 0; index < colors.size(); ++index) {
            painter.setBrush(colors[index]);
            painter.drawEllipse(QRectF(index * 12, 0, 6, 6));
        }
    }

private:
    std::function<QList<QColor>()> m_colors;
};

QLabel* symbolLabel(const QString& symbolName, int size, QWidget* parent = nullptr) {
    auto* label = new QLabel(parent);
    // An icon gives a pixmap of at most the asked size, so it can come back smaller, or null when
    // there is no image.
    QPixmap pixmap = systemSymbolIcon(symbolName).pixmap(QSize(size, size));
    // A theme without the large size gives a small image: shown at the asked size all the same.
    if (!pixmap.isNull() && pixmap.width() < size) {
        // Asked for 32 and given 16 x 16, this yields 32 x 32; an image that is not square keeps
        // its proportions.
        pixmap = pixmap.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    label->setPixmap(pixmap);
    // The pixmap no longer tells which symbol it came from, so the name stays readable as a
    // property.
    label->setProperty("symbolName", symbolName);
    label->setAccessibleName(QString()); // decoration only
    return label;
}

QLabel* heading(const QString& text, int pixelSize) {
    auto* label = settingsLabel(text, pixelSize, false);
    // font() returns a copy, so the changed weight takes effect only once the font is set back on
    // the label.
    QFont font = label->font();
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    return label;
}

// A step's stack of items at the top of its area.
QVBoxLayout* stepLayout(QWidget* step) {
    auto* layout = new QVBoxLayout(step);
    layout->setContentsMargins(28, 28, 28, 28);
    layout->setSpacing(14);
    // Items at the top, each as wide as the step (a wrapped text takes the whole width).
    layout->setAlignment(Qt::AlignTop);
    return layout;
}

} // namespace

// The symbol name serves twice: it picks the icon and becomes the object name of the promise's
// line in makeWelcomeStep, so a repeated symbol would give two lines the same name.
QList<OnboardingPromise> OnboardingPromise::all() {
    return {
        {QStringLiteral("waveform.slash"),
         localized(kModule, QStringLiteral("Toplantıları kaydetmez"))},
        {QStringLiteral("person.fill.xmark"),
         localized(kModule, QStringLiteral("Toplantılara bot olarak katılmaz"))},
        {QStringLiteral("envelope.badge.shield.half.filled"),
         localized(kModule, QStringLiteral("Kimseye mail atmaz"))},
        {QStringLiteral("lock.shield"),
         localized(kModule, QStringLiteral("Takvimin bu bilgisayardan çıkmaz"))},
    };
}

OnboardingView::OnboardingView(SettingsStore& store, CalendarStore& calendarStore,
                               PermissionRequest onRequestCalendarAccess,
                               PermissionRequest onRequestNotifications,
                               std::function<void()> onFinish, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_calendarStore(calendarStore)
    , m_onRequestCalendarAccess(std::move(onRequestCalendarAccess))
    , m_onRequestNotifications(std::move(onRequestNotifications))
    , m_onFinish(std::move(onFinish)) {
    setFixedSize(480, 400);
    // A child widget does not paint its own background by default; this fills the view with its
    // palette's window colour wherever it is placed.
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Pages are added in the order of the Step enum, because setStep and stepWidget use the enum's
    // value as the page index. A step added or moved here must change the enum too.
    m_steps = new QStackedWidget;
    m_steps->addWidget(makeWelcomeStep());
    m_steps->addWidget(makePermissionStep(
        QStringLiteral("calendar"), localized(kModule, QStringLiteral("Takvim erişimi")),
        localized(kModule,
                  QStringLiteral("Orvel sıradaki toplantını gösterebilmek için takvimini "
                                 "okur. Veriler yalnızca bu bilgisayarda işlenir, hiçbir yere "
                                 "gönderilmez.")),
        localized(kModule, QStringLiteral("Takvim erişimi verildi")),
        localized(kModule, QStringLiteral("Takvime eriş")), calendar));
    m_steps->addWidget(makePermissionStep(
        QStringLiteral("bell.badge"), localized(kModule, QStringLiteral("Bildirimler")),
        localized(kModule, QStringLiteral("Toplantıdan birkaç dakika önce bildirim gönderilir. "
                                          "Bildirimleri kapatsan da tam ekran uyarı çalışmaya "
                                          "devam eder.")),
        localized(kModule, QStringLiteral("Bildirimlere izin verildi")),
        localized(kModule, QStringLiteral("Bildirimlere izin ver")), notifications));
    m_steps->addWidget(makeAlertStyleStep());
    // The stretch gives the steps all the height that the divider and the bar leave, so the bar
    // stays in place from step to step.
    layout->addWidget(m_steps, 1);

    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    layout->addWidget(divider);
    layout->addWidget(makeNavigationBar());

    // Only now do the bar's buttons, the dots and both permission steps exist; setStep and
    // showGranted use those pointers without checking them.
    setStep(welcome);
    showGranted();
}

QWidget* OnboardingView::makeWelcomeStep() {
    auto* step = new QWidget;
    QVBoxLayout* layout = stepLayout(step);
    // The product name comes from the application's own table.
    QLabel* name = heading(localized("App", QStringLiteral("Orvel")), 28);
    layout->addWidget(name);
    layout->addWidget(settingsLabel(
        localized(kModule,
                  QStringLiteral("Toplantılarını kaçırmamanı sağlar. Başka hiçbir şey yapmaz.")),
        14, true, true));
    layout->addSpacing(6);
    auto* promises = new QVBoxLayout;
    promises->setSpacing(8);
    for (const OnboardingPromise& promise : OnboardingPromise::all()) {
        auto* line = new QWidget;
        line->setObjectName(promise.symbolName);
        // Names the whole line for a screen reader, as the symbol beside the text carries no name.
        line->setAccessibleName(promise.text);
        auto* lineLayout = new QHBoxLayout(line);
        lineLayout->setContentsMargins(0, 0, 0, 0);
        lineLayout->setSpacing(8);
        QLabel* symbol = symbolLabel(promise.symbolName, 14);
        // Wider than the 14 pixel symbol, so that the texts start at the same x whatever the width
        // of each symbol.
        symbol->setFixedWidth(18);
        lineLayout->addWidget(symbol, 0, Qt::AlignVCenter);
        lineLayout->addWidget(settingsLabel(promise.text, 13, false), 1, Qt::AlignVCenter);
        promises->addWidget(line);
    }
    layout->addLayout(promises);
    return step;
}

// Builds either permission step. The granted line and the button sit one after the other in the
// layout, and showGranted keeps one of them hidden; a hidden widget takes no room, so the line
// appears where the button was.
QWidget* OnboardingView::makePermissionStep(const QString& symbol, const QString& title,
                                            const QString& body, const QString& grantedText,
                                            const QString& buttonTitle, Step which) {
    auto* step = new QWidget;
    QVBoxLayout* layout = stepLayout(step);
    layout->addWidget(symbolLabel(symbol, 32));
    layout->addWidget(heading(title, 20));
    layout->addWidget(settingsLabel(body, 13, true, true));

    auto* granted = new QWidget;
    auto* grantedLayout = new QHBoxLayout(granted);
    grantedLayout->setContentsMargins(0, 0, 0, 0);
    grantedLayout->setSpacing(6);
    grantedLayout->addWidget(symbolLabel(QStringLiteral("checkmark.circle.fill"), 14));
    QLabel* grantedLabel = settingsLabel(grantedText, 13, false);
    // Changes only the text colour, on a copy of the label's own palette. The green is fixed and
    // does not follow the theme.
    QPalette green = grantedLabel->palette();
    green.setColor(QPalette::WindowText, QColor(0x28, 0xa7, 0x45));
    grantedLabel->setPalette(green);
    grantedLayout->addWidget(grantedLabel);
    grantedLayout->addStretch(1);
    layout->addWidget(granted);

    auto* button = new QPushButton(buttonTitle);
    button->setMinimumHeight(32);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // An auto-default button presses itself on Return while it has the focus; here Return is meant
    // for the primary button, through keyPressEvent.
    button->setAutoDefault(false);
    // The step is captured by value, since the parameter is gone by the time of a click.
    connect(button, &QPushButton::clicked, this, [this, which] { requestPermission(which); });
    layout->addWidget(button, 0, Qt::AlignLeft);

    // Keeps the widgets that showGranted and the accessors need later. Any step other than
    // calendar is stored as the notification step, so a third permission would need its own
    // branch.
    if (which == calendar) {
        m_calendarButton = button;
        m_calendarGrantedLine = granted;
        // Access alone shows nothing when the user has no calendar yet: say where they come from.
        m_calendarSources = settingsLabel(calendarSourcesText(), 11, true, true);
        // Lets the user select the text and copy it.
        m_calendarSources->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addSpacing(4);
        layout->addWidget(m_calendarSources);
    } else {
        m_notificationButton = button;
        m_notificationsGrantedLine = granted;
    }
    return step;
}

QWidget* OnboardingView::makeAlertStyleStep() {
    auto* step = new QWidget;
    QVBoxLayout* layout = stepLayout(step);
    layout->addWidget(symbolLabel(QStringLiteral("bell.and.waves.left.and.right"), 32));
    layout->addWidget(heading(localized(kModule, QStringLiteral("Nasıl uyarılmak istersin?")), 20));

    // One toggle row; the pointer to member tells boundToggle which flag of Settings the toggle
    // stands for, so another choice on a bool setting needs only another entry in the list.
    struct Choice {
        QString title;
        QString detail;
        bool Settings::*field;
    };
    const QList<Choice> choices{
        {localized(kModule, QStringLiteral("Tam ekran uyarı")),
         localized(kModule, QStringLiteral("Toplantı zamanı ekranı kaplar. Odağı çalmaz, Esc ile "
                                           "kapanır.")),
         &Settings::takeoverEnabled},
        // No choice to stay silent while sharing the screen: Linux desktops do not say when the
        // screen is shared, so it would promise what cannot be kept.
        {localized(kModule, QStringLiteral("Oturum açıldığında başlat")),
         localized(kModule, QStringLiteral("Orvel'u her açılışta elle başlatmana gerek kalmaz.")),
         &Settings::launchesAtLogin},
    };
    auto* rows = new QVBoxLayout;
    rows->setSpacing(10);
    for (const Choice& choice : choices) {
        auto* row = new QHBoxLayout;
        row->setSpacing(10);
        QCheckBox* toggle = boundToggle(m_store, choice.field);
        // Title and detail are separate labels beside the checkbox, so it needs both texts set for
        // a screen reader.
        toggle->setAccessibleName(choice.title);
        toggle->setAccessibleDescription(choice.detail);
        row->addWidget(toggle, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(1);
        texts->addWidget(settingsLabel(choice.title, 13, false));
        texts->addWidget(settingsLabel(choice.detail, 11, true, true));
        row->addLayout(texts, 1);
        rows->addLayout(row);
    }
    layout->addLayout(rows);
    m_trayNote = settingsLabel(
        localized(kModule, QStringLiteral("Bu masaüstünde tepsi simgesi görünmüyor: geri sayım "
                                          "ekranın üstündeki notch'ta. Tepsi simgesi için GNOME'un "
                                          "AppIndicator uzantısını kur "
                                          "(gnome-shell-extension-appindicator paketi).")),
        11, true, true);
    // Hidden explicitly, or it would appear together with its page; setStep and setTrayMissing
    // decide when it shows.
    m_trayNote->setVisible(false);
    layout->addWidget(m_trayNote);
    layout->addSpacing(4);
    layout->addWidget(settingsLabel(
        localized(kModule,
                  QStringLiteral("Bunların hepsini Ayarlar'dan sonradan değiştirebilirsin.")),
        11, true, true));
    return step;
}

QWidget* OnboardingView::makeNavigationBar() {
    auto* bar = new QWidget;
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(20, 12, 20, 12);
    // The dots read the colours through the view, so they hold no copy of the current step.
    m_dots = new StepDots([this] { return dotColors(); });
    layout->addWidget(m_dots, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    m_back = new QPushButton(localized(kModule, QStringLiteral("Geri")));
    m_back->setAutoDefault(false);
    connect(m_back, &QPushButton::clicked, this, [this] { setStep(m_step - 1); });
    layout->addWidget(m_back);
    // Created without a text: setStep gives it one, which depends on the step.
    m_primary = new QPushButton;
    // Return presses it from every step (keyPressEvent); drawn as the default button.
    m_primary->setDefault(true);
    connect(m_primary, &QPushButton::clicked, this, &OnboardingView::primaryPressed);
    layout->addWidget(m_primary);
    return bar;
}

// Derived from m_step and the palette at each call: on step 2 the third colour is the highlight
// and the other three are the faded text colour. The count of 4 must match the steps and the width
// of StepDots.
QList<QColor> OnboardingView::dotColors() const {
    QColor faded = secondaryTextColor(palette());
    faded.setAlphaF(0.3F);
    QList<QColor> colors;
    for (int index = 0; index < 4; ++index) {
        colors.append(index == m_step ? palette().color(QPalette::Highlight) : faded);
    }
    return colors;
}

QWidget* OnboardingView::stepWidget(Step step) const {
    return m_steps->widget(step);
}

// Null for the welcome and alert steps, which have no permission button; callers have to check.
QPushButton* OnboardingView::permissionButton(Step step) const {
    return step == calendar        ? m_calendarButton
           : step == notifications ? m_notificationButton
                                   : nullptr;
}

QWidget* OnboardingView::grantedLine(Step step) const {
    return step == calendar        ? m_calendarGrantedLine
           : step == notifications ? m_notificationsGrantedLine
                                   : nullptr;
}

// The one place that changes the step after construction. m_step is set first because everything
// below, including the repaint of the dots, reads it.
void OnboardingView::setStep(int step) {
    // Keeps the index within the pages: -1 becomes 0 and 4 becomes 3.
    m_step = std::clamp(step, int(welcome), int(alertStyle));
    m_steps->setCurrentIndex(m_step);
    m_back->setVisible(m_step > welcome);
    m_primary->setText(m_step == alertStyle ? localized(kModule, QStringLiteral("Bitir"))
                                            : localized(kModule, QStringLiteral("Devam")));
    m_dots->update();
    if (m_step == alertStyle) {
        // Calling an empty std::function throws, so it is tested first; without one the note stays
        // hidden.
        m_trayNote->setVisible(m_trayMissing && m_trayMissing());
    }
}

void OnboardingView::setTrayMissing(std::function<bool()> trayMissing) {
    m_trayMissing = std::move(trayMissing);
    // The last step may already be on show, and setStep will not run again for it; on an earlier
    // step the question waits until setStep gets there.
    if (m_step == alertStyle) {
        m_trayNote->setVisible(m_trayMissing && m_trayMissing());
    }
}

// Moves on whether or not a permission was granted, so neither permission is required to finish.
void OnboardingView::primaryPressed() {
    if (m_step != alertStyle) {
        setStep(m_step + 1);
        return;
    }
    // Further presses on the last step do nothing, so the event and the callback happen once per
    // view.
    if (m_didFinish) {
        return;
    }
    // Set before the callback: if that hides the view, hideEvent must already see it as finished,
    // or it would report it as abandoned too.
    m_didFinish = true;
    Usage::send(UsageEvent::onboardingFinished);
    if (m_onFinish) {
        m_onFinish();
    }
}

void OnboardingView::requestPermission(Step step) {
    const PermissionRequest& request =
        step == calendar ? m_onRequestCalendarAccess : m_onRequestNotifications;
    if (!request) {
        return;
    }
    // The answer may come after the view is destroyed; the QPointer is then null and the answer is
    // dropped.
    QPointer<OnboardingView> self(this);
    request([self, step](bool granted) {
        if (!self) {
            return;
        }
        (step == calendar ? self->m_calendarGranted : self->m_notificationsGranted) = granted;
        self->showGranted();
    });
}

// For each permission exactly one of the pair is shown. A later answer of false brings the button
// back, so the user can ask again.
void OnboardingView::showGranted() {
    m_calendarGrantedLine->setVisible(m_calendarGranted);
    m_calendarButton->setVisible(!m_calendarGranted);
    m_notificationsGrantedLine->setVisible(m_notificationsGranted);
    m_notificationButton->setVisible(!m_notificationsGranted);
}

void OnboardingView::keyPressEvent(QKeyEvent* event) {
    // Key_Return is the main key and Key_Enter the one on the keypad. The click goes through the
    // button's signal, so it does the same as the mouse.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        m_primary->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void OnboardingView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A spontaneous event comes from the window system, for example when a minimised window is
    // restored, and is not a new start. m_appeared keeps the start from being reported twice
    // during one showing.
    if (!event->spontaneous() && !m_appeared) {
        m_appeared = true;
        Usage::send(UsageEvent::onboardingStarted);
    }
}

void OnboardingView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (!event->spontaneous() && m_appeared) {
        // Cleared so that showing the view again counts as a new start; it also ensures that a
        // hide is counted only after a counted show.
        m_appeared = false;
        if (!m_didFinish) {
            Usage::send(UsageEvent::onboardingAbandoned);
        }
    }
}

} // namespace orvel
