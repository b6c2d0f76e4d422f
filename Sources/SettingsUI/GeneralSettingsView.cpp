/*
 * Builds the tab section by section, with most rows bound straight to one field of the settings
 * store. The language row takes a longer path: a pick in the combo box is compared with the stored
 * value, written to the store and to the standard defaults, and followed by a question about
 * restarting. The picker also follows the stored field, with its signals blocked, so a change
 * coming from the store does not start that path.
 */
#include "SettingsUI/GeneralSettingsView.h"

#include "OrvelBase/Localization.h"
#include "SettingsUI/SettingsBinding.h"
#include "SettingsUI/Texts.h"

#include <QComboBox>
#include <QMessageBox>
#include <QPushButton>

namespace orvel {

GeneralSettingsView::GeneralSettingsView(SettingsStore& store, UserDefaults& standardDefaults,
                                         std::function<void()> relaunch, QWidget* parent)
    : SettingsPage(parent)
    , m_store(store)
    , m_standardDefaults(standardDefaults)
    , m_relaunch(std::move(relaunch)) {
    // The store reference has to be set by now, since the rows are bound to it while the sections
    // are built.
    addMenuBarSection();
    addLanguageSection();
    addStartUpSection();
    addJoinSection();
}

void GeneralSettingsView::addMenuBarSection() {
    auto* section = new SettingsSection(localized(kModule, QStringLiteral("Sistem tepsisi")));
    section->addRow(new SettingRow(localized(kModule, QStringLiteral("Sistem tepsisinde göster")),
                                   std::nullopt, boundToggle(m_store, &Settings::showsStatusItem)));
    section->addRow(new SettingRow(localized(kModule, QStringLiteral("Toplantı başlığını göster")),
                                   std::nullopt,
                                   boundToggle(m_store, &Settings::showsTitleInMenuBar)));
    section->addRow(new SettingRow(localized(kModule, QStringLiteral("Geri sayımı göster")),
                                   std::nullopt,
                                   boundToggle(m_store, &Settings::showsCountdownInMenuBar)));
    // The length is offered between 6 and 48 and shown as a plain number.
    section->addRow(new SettingRow(
        localized(kModule, QStringLiteral("Başlık uzunluğu")),
        localized(kModule, QStringLiteral("Panel dolduğunda ikonun kaybolmaması için başlık "
                                          "kısaltılır.")),
        boundStepperValue(m_store, &Settings::maximumTitleLength, 6, 48,
                          [](std::int64_t value) { return QString::number(value); })));
    // The choices are thresholds in seconds, so 0 serves as the "off" entry and 300 as the last
    // five minutes, with no separate flag for on and off.
    section->addRow(new SettingRow(
        localized(kModule, QStringLiteral("Son dakikada saniye göster")),
        localized(kModule, QStringLiteral("Kapalıyken geri sayım yalnızca dakikada bir "
                                          "güncellenir; pil tüketimi daha düşüktür.")),
        boundDurationPicker(m_store, &Settings::showsSecondsBelow,
                            {{localized(kModule, QStringLiteral("Kapalı")), 0},
                             {localized(kModule, QStringLiteral("Son 30 sn")), 30},
                             {localized(kModule, QStringLiteral("Son 1 dk")), 60},
                             {localized(kModule, QStringLiteral("Son 5 dk")), 300}})));
    addContent(section);
}

void GeneralSettingsView::addLanguageSection() {
    auto* section = new SettingsSection(
        localized(kModule, QStringLiteral("Dil")),
        localized(kModule,
                  QStringLiteral("Dil değişikliği Orvel yeniden başlatıldığında geçerli olur.")));
    m_languagePicker = new QComboBox;
    for (const InterfaceLanguage language : allCases<InterfaceLanguage>()) {
        // Each item carries the integer value of its language, so finding and reading an entry
        // depends neither on its position nor on its displayed name.
        m_languagePicker->addItem(displayName(language), QVariant::fromValue(int(language)));
    }
    m_languagePicker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_languagePicker->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    followField<InterfaceLanguage>(m_store, &Settings::interfaceLanguage, m_languagePicker,
                                   [picker = m_languagePicker](InterfaceLanguage language) {
                                       // The index is set here to show what is stored, not to make
                                       // a choice, so listeners of the picker hear nothing of it.
                                       const QSignalBlocker quiet(picker);
                                       picker->setCurrentIndex(
                                           picker->findData(QVariant::fromValue(int(language))));
                                   });
    // `activated` is emitted for a user's pick, also when the entry already shown is picked again,
    // and not for `setCurrentIndex`. The unchanged case is sorted out in `languageChosen`.
    connect(m_languagePicker, &QComboBox::activated, this, [this](int index) {
        languageChosen(InterfaceLanguage(m_languagePicker->itemData(index).toInt()));
    });
    section->addRow(new SettingRow(localized(kModule, QStringLiteral("Arayüz dili")), std::nullopt,
                                   m_languagePicker));
    addContent(section);
}

void GeneralSettingsView::addStartUpSection() {
    auto* section = new SettingsSection(localized(kModule, QStringLiteral("Başlangıç")));
    section->addRow(new SettingRow(localized(kModule, QStringLiteral("Oturum açıldığında başlat")),
                                   std::nullopt, boundToggle(m_store, &Settings::launchesAtLogin)));
    // No row for a taskbar entry: a tray application has no taskbar button to show or hide on
    // Linux desktops, so the stored choice changes nothing there.
    addContent(section);
}

void GeneralSettingsView::addJoinSection() {
    auto* section = new SettingsSection(
        localized(kModule, QStringLiteral("Katılma")),
        localized(kModule, QStringLiteral("Native uygulama kurulu değilse tarayıcıya düşülür; "
                                          "hiçbir durumda elin boş kalmaz.")));
    section->addRow(new SettingRow(localized(kModule, QStringLiteral("Mümkünse uygulamada aç")),
                                   std::nullopt,
                                   boundToggle(m_store, &Settings::prefersNativeApp)));
    addContent(section);
}

InterfaceLanguage GeneralSettingsView::shownLanguage() const {
    // Without a current item the data is an invalid variant, which `toInt` turns into 0.
    return InterfaceLanguage(m_languagePicker->currentData().toInt());
}

void GeneralSettingsView::chooseLanguage(InterfaceLanguage language) {
    // `language` has to be one of the picker's entries, as `findData` gives -1 for a value it does
    // not hold.
    const int index = m_languagePicker->findData(QVariant::fromValue(int(language)));
    m_languagePicker->setCurrentIndex(index);
    // Moving the index does not emit `activated`, so it is emitted by hand; the choice then runs
    // through `languageChosen` exactly as a click does.
    emit m_languagePicker->activated(index);
}

void GeneralSettingsView::languageChosen(InterfaceLanguage language) {
    // Picking the language that is already stored writes nothing and asks nothing.
    if (language == m_store.value(&Settings::interfaceLanguage)) {
        return;
    }
    // Both writes come before the question, so the new language is kept for the next start
    // whichever way the question is answered.
    m_store.set(&Settings::interfaceLanguage, language);
    // The override is what the next start reads before any text is loaded.
    apply(language, m_standardDefaults);
    askToRelaunch();
}

void GeneralSettingsView::askToRelaunch() {
    // One question at a time: a language chosen while it is open has already been stored, and the
    // open question covers it too. The guarded pointer becomes null when the closed box is
    // deleted, so a later change can ask again.
    if (m_relaunchAlert) {
        return;
    }
    auto* alert = new QMessageBox(this);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setIcon(QMessageBox::Question);
    alert->setWindowTitle(localized(kModule, QStringLiteral("Dil için yeniden başlatılsın mı?")));
    alert->setText(localized(kModule, QStringLiteral("Dil için yeniden başlatılsın mı?")));
    alert->setInformativeText(localized(
        kModule, QStringLiteral("Yeni dil ancak yeni bir açılışta yüklenir. Sonra dersen tercih "
                                "kaydedilir ve Orvel'u bir dahaki açışında geçerli olur.")));
    QPushButton* relaunch = alert->addButton(localized(kModule, QStringLiteral("Yeniden başlat")),
                                             QMessageBox::AcceptRole);
    QPushButton* later =
        alert->addButton(localized(kModule, QStringLiteral("Sonra")), QMessageBox::RejectRole);
    alert->setDefaultButton(relaunch);
    // Enter restarts, while Escape and closing the window count as "Sonra".
    alert->setEscapeButton(later);
    // Only the restart button needs an action; "Sonra" just closes the box, since nothing is left
    // to store.
    connect(relaunch, &QPushButton::clicked, this, [this] { m_relaunch(); });
    m_relaunchAlert = alert;
    // Shown without a nested event loop: the answer arrives through the button.
    alert->open();
}

} // namespace orvel
