/*
 * Builds the alert settings page from four sections: notices, the full-screen takeover, the times
 * to stay silent and the threshold for highlighting. Each row ties a control to one field of the
 * settings store through a binding helper, so the page keeps no values of its own and has no save
 * step. Durations are given to the pickers in seconds beside their labels, and 0 is the entry for
 * off where a list offers one. The takeover rows are the only ones whose availability depends on
 * another setting.
 */
#include "SettingsUI/AlertSettingsView.h"

#include "OrvelBase/Localization.h"
#include "SettingsUI/SettingsBinding.h"
#include "SettingsUI/Texts.h"

namespace orvel {

// The sections are created in the order of these calls. The store reference is set before the body
// runs, as every section binds its controls to it.
AlertSettingsView::AlertSettingsView(SettingsStore& store, QWidget* parent)
    : SettingsPage(parent)
    , m_store(store) {
    addNoticeSection();
    addTakeoverSection();
    addSilenceSection();
    addThresholdSection();
}

void AlertSettingsView::addNoticeSection() {
    auto* section = new SettingsSection(
        localized(kModule, QStringLiteral("Bildirim")),
        localized(kModule,
                  QStringLiteral("Bildirimler birkaç saniyede kaybolabilir. Kalıcı kalmasını "
                                 "istiyorsan masaüstünün bildirim ayarlarından Orvel'un "
                                 "bildirimlerini kalıcı yap.")));
    // Label and value are written separately and have to be changed together: the entry for 2
    // minutes carries 120 (2 × 60), the one for 15 minutes 900. The value 0 stands for no notice.
    section->addRow(new SettingRow(
        localized(kModule, QStringLiteral("Toplantıdan önce bildir")), std::nullopt,
        boundDurationPicker(m_store, &Settings::noticeLeadTime,
                            {{localized(kModule, QStringLiteral("Kapalı")), 0},
                             {localized(kModule, QStringLiteral("2 dk önce")), 120},
                             {localized(kModule, QStringLiteral("5 dk önce")), 300},
                             {localized(kModule, QStringLiteral("10 dk önce")), 600},
                             {localized(kModule, QStringLiteral("15 dk önce")), 900}})));
    addContent(section);
}

void AlertSettingsView::addTakeoverSection() {
    auto* section = new SettingsSection(
        localized(kModule, QStringLiteral("Tam ekran uyarı")),
        localized(kModule, QStringLiteral("Uyarı odağı asla çalmaz: yazmaya devam edebilir, Esc "
                                          "ile kapatabilirsin.")));
    // This row is kept out of m_takeoverRows on purpose: the rows in that list are disabled while
    // the takeover is off, and a switch disabled along with them could not turn it on again.
    section->addRow(new SettingRow(localized(kModule, QStringLiteral("Tam ekran uyarı göster")),
                                   std::nullopt, boundToggle(m_store, &Settings::takeoverEnabled)));
    // The order in this list is the order on the page. The background slider runs from 0.5 to 1.0,
    // so the backdrop cannot be set below half strength from here. The arming delay offers 0.5 and
    // 1.2 seconds, so its field has to keep fractions; rounding to whole seconds would lose those
    // choices. The repeat delay only stores a number: the conditions named in its text are not
    // enforced by this page.
    m_takeoverRows = {
        new SettingRow(localized(kModule, QStringLiteral("Ne kadar önce çıksın")), std::nullopt,
                       boundDurationPicker(m_store, &Settings::takeoverLeadTime,
                                           {{localized(kModule, QStringLiteral("15 sn")), 15},
                                            {localized(kModule, QStringLiteral("30 sn")), 30},
                                            {localized(kModule, QStringLiteral("1 dk")), 60},
                                            {localized(kModule, QStringLiteral("2 dk")), 120},
                                            {localized(kModule, QStringLiteral("5 dk")), 300}})),
        new SettingRow(localized(kModule, QStringLiteral("Arka plan koyuluğu")),
                       localized(kModule, QStringLiteral("Yalnızca arka plana uygulanır; düğmeler "
                                                         "her zaman okunur kalır.")),
                       boundSlider(m_store, &Settings::overlayScrimOpacity, 0.5, 1.0)),
        new SettingRow(
            localized(kModule, QStringLiteral("Yanlış tıklama koruması")),
            localized(kModule, QStringLiteral("Düğmeler bu süre boyunca pasif kalır ve süre "
                                              "görünür bir dolguyla gösterilir.")),
            boundDurationPicker(m_store, &Settings::overlayArmingDelay,
                                {{localized(kModule, QStringLiteral("Kapalı")), 0},
                                 {localized(kModule, QStringLiteral("0,5 sn")), 0.5},
                                 {localized(kModule, QStringLiteral("1,2 sn")), 1.2},
                                 {localized(kModule, QStringLiteral("2 sn")), 2}})),
        new SettingRow(localized(kModule, QStringLiteral("Yalnızca ana ekranda göster")),
                       std::nullopt, boundToggle(m_store, &Settings::overlayPrimaryScreenOnly)),
        new SettingRow(
            localized(kModule, QStringLiteral("Katılmazsan tekrar uyar")),
            localized(kModule,
                      QStringLiteral("Toplantı başladıktan sonra bir kez daha uyarılırsın. "
                                     "Katıldıysan veya uyarıyı kapattıysan tekrarlanmaz.")),
            boundDurationPicker(m_store, &Settings::escalationDelay,
                                {{localized(kModule, QStringLiteral("Kapalı")), 0},
                                 {localized(kModule, QStringLiteral("1 dk sonra")), 60},
                                 {localized(kModule, QStringLiteral("2 dk sonra")), 120},
                                 {localized(kModule, QStringLiteral("5 dk sonra")), 300}})),
    };
    // A row put into the list above is both added to the section and tied to the takeover switch
    // here, with no further code. Each handler captures its own row pointer by value, as the loop
    // variable is gone when the handler runs later. It only enables or disables widgets and writes
    // nothing to the store, so turning the takeover off does not clear the choices made in these
    // rows.
    for (SettingRow* row : std::as_const(m_takeoverRows)) {
        section->addRow(row);
        // Disabled as a whole (title, detail and control) while the takeover is off.
        followField<bool>(m_store, &Settings::takeoverEnabled, row,
                          [row](bool enabled) { row->setEnabled(enabled); });
    }
    addContent(section);
}

void AlertSettingsView::addSilenceSection() {
    auto* section = new SettingsSection(
        localized(kModule, QStringLiteral("Ne zaman susulsun")),
        localized(kModule, QStringLiteral("Bu anahtarlar birbirinden bağımsızdır. Ekran paylaşımı "
                                          "koruması, odaklanma modu ayarından etkilenmez.")));
    // The detail text says that this is judged by camera use, which matches
    // PresenceMonitor::currentContext(): it fills isCameraOrScreenInUse from the camera flag
    // alone. If that source changes, this text has to change with it.
    section->addRow(new SettingRow(
        localized(kModule, QStringLiteral("Ekran paylaşırken veya kameradayken")),
        localized(kModule, QStringLiteral("Kamera kullanımından anlaşılır; ek bir izin istemez.")),
        boundToggle(m_store, &Settings::suppressesDuringScreenSharing)));
    // Like the other switches in this section, this one has a field of its own and does not enable
    // or disable its neighbours, as the section's text promises the user.
    section->addRow(new SettingRow(localized(kModule, QStringLiteral("Odaklanma modu açıkken")),
                                   std::nullopt,
                                   boundToggle(m_store, &Settings::suppressesDuringFocus)));
    section->addRow(new SettingRow(localized(kModule, QStringLiteral("Ekran kilitliyken")),
                                   std::nullopt,
                                   boundToggle(m_store, &Settings::suppressesWhenScreenLocked)));
    // This is a different value from the monitor's tracksFullScreen, which decides whether the
    // front window is examined at all. With tracking off, the context reports no full-screen
    // window whatever is chosen here.
    section->addRow(
        new SettingRow(localized(kModule, QStringLiteral("Tam ekran bir uygulama öndeyken")),
                       std::nullopt, boundToggle(m_store, &Settings::suppressesDuringFullScreen)));
    // A picker rather than a switch, because the rule needs a length of time: 300, 900 or 1800
    // seconds for 5, 15 or 30 minutes, and 0 for off. The page sets only this window; the join
    // times themselves are passed separately, in the context's lastJoinedAt.
    section->addRow(new SettingRow(
        localized(kModule, QStringLiteral("Zaten katıldığım toplantı için")),
        localized(kModule, QStringLiteral(
                               "Bu süre içinde katıldığın bir toplantı için tekrar uyarılmazsın.")),
        boundDurationPicker(m_store, &Settings::recentJoinWindow,
                            {{localized(kModule, QStringLiteral("Kapalı")), 0},
                             {localized(kModule, QStringLiteral("5 dk")), 300},
                             {localized(kModule, QStringLiteral("15 dk")), 900},
                             {localized(kModule, QStringLiteral("30 dk")), 1800}})));
    addContent(section);
}

void AlertSettingsView::addThresholdSection() {
    auto* section = new SettingsSection(localized(kModule, QStringLiteral("Yaklaşma eşiği")));
    // Like the takeover lead time, this list has no entry for off: the smallest choice is 120
    // seconds. One field serves both the tray item and the notch, as the detail text says, so they
    // cannot be given different thresholds here.
    section->addRow(new SettingRow(
        localized(kModule, QStringLiteral("Bu süreden az kalınca vurgula")),
        localized(kModule, QStringLiteral(
                               "Tepsi öğesi ve notch bu eşikten sonra dikkat çekici hale gelir.")),
        boundDurationPicker(m_store, &Settings::imminentThreshold,
                            {{localized(kModule, QStringLiteral("2 dk")), 120},
                             {localized(kModule, QStringLiteral("5 dk")), 300},
                             {localized(kModule, QStringLiteral("10 dk")), 600},
                             {localized(kModule, QStringLiteral("15 dk")), 900}})));
    addContent(section);
}

} // namespace orvel
