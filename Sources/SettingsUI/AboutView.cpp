/*
 * Builds the page with the product's version, the update check, the settings transfer buttons and
 * the usage statistics switch. The buttons lead to exportSettings(), importSettings() and
 * resetSettings(), which ask through the replaceable functions in AboutDialogs, work on the shared
 * settings store and report through one message label. A cancelled dialog ends the action without
 * a message or a usage event. The statistics switch is tied to the store in both directions, with
 * its signals blocked on the way in so that a change does not echo back.
 */
#include "SettingsUI/AboutView.h"

#include "OrvelBase/Localization.h"
#include "OrvelCore/SettingsStore.h"
#include "OrvelCore/Usage.h"
#include "SettingsUI/SettingsBinding.h"
#include "SettingsUI/SoftwareUpdating.h"
#include "SettingsUI/Texts.h"

#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

namespace orvel {

namespace {
// The pattern is appended outside the translated text, so a translation can change the label but
// not which files the dialog offers.
QString jsonFilter() {
    return localized(kModule, QStringLiteral("JSON dosyaları")) + QStringLiteral(" (*.json)");
}

// A build leaves a part out by defining it empty.
std::optional<QString> buildPart(const char* value) {
    const QString text = QString::fromUtf8(value);
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}
} // namespace

// Each part falls back on its own: "1.2" with build "45" gives "1.2 (45)", and without a build
// "1.2 (—)".
QString aboutVersionText(const std::optional<QString>& shortVersion,
                         const std::optional<QString>& build) {
    const QString missing = QStringLiteral("—");
    return shortVersion.value_or(missing) + QStringLiteral(" (") + build.value_or(missing) +
           QLatin1Char(')');
}

QString buildVersionText() {
    return aboutVersionText(buildPart(ORVEL_VERSION), buildPart(ORVEL_BUILD_NUMBER));
}

AboutDialogs standardAboutDialogs() {
    AboutDialogs dialogs;
    dialogs.chooseExportFile = [](QWidget* parent) -> std::optional<QString> {
        const QString path =
            QFileDialog::getSaveFileName(parent, localized(kModule, QStringLiteral("Dışa aktar…")),
                                         QStringLiteral("orvel-ayarlar.json"), jsonFilter());
        // Qt returns an empty path when the user cancels; it becomes no value here, so callers
        // have a single test for cancelling.
        return path.isEmpty() ? std::nullopt : std::optional<QString>(path);
    };
    dialogs.chooseImportFile = [](QWidget* parent) -> std::optional<QString> {
        const QString path = QFileDialog::getOpenFileName(
            parent, localized(kModule, QStringLiteral("İçe aktar…")), QString(), jsonFilter());
        return path.isEmpty() ? std::nullopt : std::optional<QString>(path);
    };
    // Returns while the question is still open, so a caller must put what follows a confirmation
    // into `reset` and not after the call. The box deletes itself when closed, which is why
    // nothing here keeps or frees it.
    dialogs.confirmReset = [](QWidget* parent, std::function<void()> reset) {
        auto* box = new QMessageBox(parent);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setIcon(QMessageBox::Warning);
        box->setText(localized(kModule, QStringLiteral("Tüm ayarlar varsayılana dönecek")));
        QPushButton* confirm = box->addButton(
            localized(kModule, QStringLiteral("Varsayılana döndür")), QMessageBox::DestructiveRole);
        QPushButton* cancel =
            box->addButton(localized(kModule, QStringLiteral("Vazgeç")), QMessageBox::RejectRole);
        // Enter and Escape both lead to the cancel button, so the settings are not lost by a hasty
        // key press; resetting takes a deliberate choice of the other button.
        box->setDefaultButton(cancel);
        box->setEscapeButton(cancel);
        QObject::connect(box, &QMessageBox::finished, box,
                         [box, confirm, reset = std::move(reset)] {
                             // The clicked button is compared rather than the result code, since
                             // `finished` also arrives for a declined or closed box. An empty
                             // `reset` is skipped because calling an empty std::function throws.
                             if (box->clickedButton() == confirm && reset) {
                                 reset();
                             }
                         });
        // Shown without a nested event loop: everything else goes on while the user decides,
        // and the answer arrives through `finished`.
        box->open();
    };
    return dialogs;
}

AboutView::AboutView(SettingsStore& store, SoftwareUpdating* updater, AboutDialogs dialogs,
                     QWidget* parent)
    : SettingsPage(parent)
    , m_store(store)
    , m_updater(updater)
    , m_dialogs(std::move(dialogs)) {
    addContent(header());
    addSettingsSection();
    addPrivacySection();
}

QWidget* AboutView::header() {
    auto* header = new QWidget;
    auto* layout = new QVBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    QLabel* name = settingsLabel(localized("App", QStringLiteral("Orvel")), 20, false);
    QFont font = name->font();
    font.setWeight(QFont::DemiBold);
    name->setFont(font);
    layout->addWidget(name);
    layout->addWidget(settingsLabel(
        localizedFormat(kModule, QStringLiteral("Sürüm %@"), {buildVersionText()}), 11, true));
    layout->addSpacing(2);
    layout->addWidget(settingsLabel(
        localized(kModule, QStringLiteral("Kaydetmez. Toplantıya katılmaz. Kimseye mail atmaz.")),
        11, true));
    // Without an updater the button is never created, so m_updateButton stays null and code using
    // updateButton() has to allow for that.
    if (m_updater) {
        layout->addSpacing(6);
        m_updateButton =
            new QPushButton(localized(kModule, QStringLiteral("Güncellemeleri denetle…")));
        m_updateButton->setFlat(true);
        QFont small = m_updateButton->font();
        small.setPixelSize(11);
        m_updateButton->setFont(small);
        SoftwareUpdating* updater = m_updater;
        QPushButton* button = m_updateButton;
        // The state is read once now and again at each change signal; without this first read the
        // button would stay enabled until the first change, even if no check is possible. The
        // button is the connection's context, so the handler goes away with it.
        button->setEnabled(updater->canCheckForUpdates());
        connect(updater, &SoftwareUpdating::canCheckForUpdatesChanged, button,
                [button, updater] { button->setEnabled(updater->canCheckForUpdates()); });
        connect(button, &QPushButton::clicked, this, [this] {
            // The updater is held by a QPointer and may be destroyed before the page; a click
            // after that does nothing.
            if (m_updater) {
                m_updater->checkForUpdates();
            }
        });
        layout->addWidget(m_updateButton, 0, Qt::AlignLeft);
    }
    return header;
}

void AboutView::addSettingsSection() {
    auto* section = new SettingsSection(
        localized(kModule, QStringLiteral("Ayarlar")),
        localized(kModule, QStringLiteral("Dışa aktarılan dosya tüm tercihlerini içerir; başka bir "
                                          "bilgisayara taşıyabilirsin.")));
    auto* buttons = new QWidget;
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_exportButton = new QPushButton(localized(kModule, QStringLiteral("Dışa aktar…")));
    m_importButton = new QPushButton(localized(kModule, QStringLiteral("İçe aktar…")));
    m_resetButton = new QPushButton(localized(kModule, QStringLiteral("Varsayılana döndür")));
    QPalette destructive = m_resetButton->palette();
    destructive.setColor(QPalette::ButtonText, QColor(0xc0, 0x20, 0x20));
    m_resetButton->setPalette(destructive);
    connect(m_exportButton, &QPushButton::clicked, this, &AboutView::exportSettings);
    connect(m_importButton, &QPushButton::clicked, this, &AboutView::importSettings);
    connect(m_resetButton, &QPushButton::clicked, this, [this] {
        if (m_dialogs.confirmReset) {
            // The answer may come long after the click, and a replacement dialog may hold the
            // callback beyond the life of this page. The QPointer turns such a late confirmation
            // into a no-op, so the settings are then not reset.
            m_dialogs.confirmReset(this, [view = QPointer<AboutView>(this)] {
                if (view) {
                    view->resetSettings();
                }
            });
        }
    });
    row->addWidget(m_exportButton);
    row->addWidget(m_importButton);
    row->addStretch(1);
    row->addWidget(m_resetButton);
    section->addRow(buttons);
    m_message = settingsLabel(QString(), 10, true, true);
    // The label's hidden state doubles as the sign that there is no result yet; message() relies
    // on it.
    m_message->hide();
    section->addRow(m_message);
    addContent(section);
}

void AboutView::addPrivacySection() {
    auto* section = new SettingsSection(localized(kModule, QStringLiteral("Gizlilik")));
    section->addRow(settingsLabel(
        localized(
            kModule,
            QStringLiteral("Orvel takvim verini yalnızca bu bilgisayarda okur. Takvimin, toplantı "
                           "adların, dosyaların ve pano içeriğin bu bilgisayardan hiç "
                           "çıkmaz ve hiçbir hesap açman gerekmez.")),
        11, true, true));
    m_usageSwitch = new QCheckBox;
    QCheckBox* toggle = m_usageSwitch;
    followField<bool>(m_store, &Settings::sendsUsageStatistics, toggle, [toggle](bool on) {
        // setChecked() would otherwise emit `toggled`, and the handler below would write the value
        // back to the store. When a change from elsewhere turned the statistics off, it would also
        // send the event meant for the user's own click.
        const QSignalBlocker quiet(toggle);
        toggle->setChecked(on);
    });
    // The handler captures the store weakly and nothing of the page, so a toggle after the store
    // is gone is ignored.
    QPointer<SettingsStore> weakStore(&m_store);
    connect(toggle, &QCheckBox::toggled, toggle, [weakStore](bool on) {
        if (!weakStore) {
            return;
        }
        // Told before collection stops: the last event that is still sent.
        if (!on) {
            Usage::send(UsageEvent::usageStatisticsDisabled);
        }
        weakStore->set(&Settings::sendsUsageStatistics, on);
    });
    section->addRow(new SettingRow(
        localized(kModule, QStringLiteral("Anonim kullanım istatistiği")),
        localized(kModule,
                  QStringLiteral("Yalnızca hangi özelliğin kullanıldığı sayılır — rastgele bir "
                                 "kurulum kimliğiyle, kim olduğun bilinmeden. Takvim, toplantı "
                                 "adı, dosya ya da pano içeriği asla gönderilmez.")),
        toggle));
    addContent(section);
}

std::optional<QString> AboutView::message() const {
    // isHidden() tells whether the label itself was hidden, unlike isVisible(), which is also
    // false while the page is not on screen. A result is therefore still reported when another tab
    // is in front.
    return m_message->isHidden() ? std::nullopt : std::optional<QString>(m_message->text());
}

void AboutView::showMessage(const QString& text) {
    m_message->setText(text);
    m_message->show();
}

// The settings are encoded before the file is opened, so an encoding error leaves an existing file
// at that path untouched. A missing chooser function counts as cancelling.
void AboutView::exportSettings() {
    const std::optional<QString> path =
        m_dialogs.chooseExportFile ? m_dialogs.chooseExportFile(this) : std::nullopt;
    if (!path) {
        return;
    }
    const coding::Encoded<QByteArray> data = m_store.exportJSON();
    if (!data) {
        showMessage(localizedFormat(kModule, QStringLiteral("Kaydedilemedi: %@"),
                                    {data.error().description()}));
        return;
    }
    // Written aside and moved into place, so that a failed write never leaves half a file.
    QSaveFile file(*path);
    // The order matters: open, write, then commit, each only if the step before succeeded. A short
    // write, such as 100 of 300 bytes, fails the size comparison, so commit() is not reached and
    // the target keeps its old content.
    if (!file.open(QIODevice::WriteOnly) || file.write(*data) != data->size() || !file.commit()) {
        showMessage(
            localizedFormat(kModule, QStringLiteral("Kaydedilemedi: %@"), {file.errorString()}));
        return;
    }
    Usage::send(UsageEvent::settingsExported);
    showMessage(
        localizedFormat(kModule, QStringLiteral("Kaydedildi: %@"), {QFileInfo(*path).fileName()}));
}

void AboutView::importSettings() {
    const std::optional<QString> path =
        m_dialogs.chooseImportFile ? m_dialogs.chooseImportFile(this) : std::nullopt;
    if (!path) {
        return;
    }
    QFile file(*path);
    const bool read = file.open(QIODevice::ReadOnly);
    const QByteArray data = read ? file.readAll() : QByteArray();
    // readAll() has no way to return an error, so the file's error state is checked before the
    // data is used; otherwise a partly read file could reach the store. An empty file passes these
    // checks and is left for importJSON() to judge. All failures share one message.
    if (!read || file.error() != QFileDevice::NoError || !m_store.importJSON(data)) {
        showMessage(localized(
            kModule, QStringLiteral("Okunamadı: dosya geçerli bir Orvel ayar dosyası değil.")));
        return;
    }
    Usage::send(UsageEvent::settingsImported);
    showMessage(localized(kModule, QStringLiteral("Ayarlar içe aktarıldı.")));
}

// Resets at once without asking; the question belongs to the button's handler. The event is sent
// before the store changes, while export and import send theirs only after they succeed.
void AboutView::resetSettings() {
    Usage::send(UsageEvent::settingsReset);
    m_store.resetToDefaults();
    showMessage(localized(kModule, QStringLiteral("Ayarlar varsayılana döndürüldü.")));
}

} // namespace orvel
