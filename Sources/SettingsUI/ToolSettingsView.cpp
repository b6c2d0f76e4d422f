/*
 * Builds the tools page: clipboard history with its size limit and per-application exclusions,
 * window snapping, dictation language and, where offered, the tray separator. Each control follows
 * its setting through followField and writes the user's choice back to the store; list and
 * optional values are converted on the way, by exclusionsWith for the exclusions and by the item
 * data of the pickers. The session's ExclusionReach affects only the clipboard footnote, which
 * tells the user how far the exclusion list holds.
 */
#include "SettingsUI/ToolSettingsView.h"

#include "OrvelBase/Localization.h"
#include "SettingsUI/SettingsBinding.h"
#include "SettingsUI/Texts.h"

namespace orvel {

// The switch says "captures" while the list holds exclusions, so the sense is inverted: on removes
// the id, off adds it. With [a, b], switching a on gives [b], and switching c off gives [a, b, c].
QStringList exclusionsWith(QStringList excluded, const QString& bundleID, bool captures) {
    if (captures) {
        // Removes each copy, since a single one left behind would keep the application excluded
        // and the switch would fall back to off.
        excluded.removeAll(bundleID);
    } else if (!excluded.contains(bundleID)) {
        // Appended only if absent, so switching off twice leaves one entry; the order of the
        // others is kept.
        excluded.append(bundleID);
    }
    return excluded;
}

// Decides by the id, not by the name, so only the entry with this exact id is translated and the
// others show their stored name.
QString suggestedExclusionName(const SuggestedExclusion& suggestion) {
    // GNOME names its keyring manager in the desktop's language; the others are brand names.
    if (qstrcmp(suggestion.bundleID, "org.gnome.seahorse.Application") == 0) {
        return localized(kModule, QStringLiteral("Parolalar ve Anahtarlar"));
    }
    return QString::fromUtf8(suggestion.name);
}

// The order of the tests matters. Outside Wayland the answer is full reach whatever the desktop,
// and KDE gets the same under Wayland. Only then does GNOME count: (true, false, true) gives
// x11AndAccessibleApplications and (true, false, false) gives x11Applications.
ExclusionReach exclusionReach(bool isWayland, bool isKde, bool isGnome) {
    if (!isWayland || isKde) {
        return ExclusionReach::everyApplication;
    }
    return isGnome ? ExclusionReach::x11AndAccessibleApplications : ExclusionReach::x11Applications;
}

std::optional<QString> exclusionReachNote(ExclusionReach reach) {
    // There is no default case, so compilers that check switches over enums can point out a new
    // reach that has no text yet. The return after the switch serves values outside the listed
    // ones.
    switch (reach) {
    case ExclusionReach::everyApplication:
        return std::nullopt;
    case ExclusionReach::x11AndAccessibleApplications:
        return localized(
            kModule, QStringLiteral("Bu masaüstünde liste X11 uygulamalarında ve erişilebilirlik "
                                    "veri yoluna katılan Wayland uygulamalarında (GTK "
                                    "uygulamaları gibi) geçerli. Öteki Wayland uygulamalarındaki "
                                    "bir kopyanın kaynağı bilinmez: yalnızca gizli ya da geçici "
                                    "işaretliyse okunmaz."));
    case ExclusionReach::x11Applications:
        return localized(
            kModule, QStringLiteral("Bu masaüstünde liste yalnızca X11 uygulamalarında geçerli. "
                                    "Wayland uygulamalarındaki bir kopyanın kaynağı bilinmez: "
                                    "yalnızca gizli ya da geçici işaretliyse okunmaz."));
    }
    return std::nullopt;
}

ToolSettingsView::ToolSettingsView(SettingsStore& store, bool offersMenuBarSeparator,
                                   ExclusionReach reach, QWidget* parent)
    : SettingsPage(parent)
    , m_store(store) {
    addClipboardSection(reach);
    addWindowSection();
    addDictationSection();
    // Without the separator offer the section is not built at all, so there is no disabled switch;
    // the stored setting is left untouched.
    if (offersMenuBarSeparator) {
        addMenuBarSection();
    }
}

// Finds switches that exclusionToggle registered, which means suggested applications only. An id
// that is merely in the stored exclusion list has no switch, and the result is null.
QCheckBox* ToolSettingsView::exclusionSwitch(const QString& bundleID) const {
    for (const auto& [id, toggle] : m_exclusionSwitches) {
        if (id == bundleID) {
            return toggle;
        }
    }
    return nullptr;
}

void ToolSettingsView::addClipboardSection(ExclusionReach reach) {
    QString footnote =
        localized(kModule, QStringLiteral("Parola yöneticilerinin işaretlediği içerikler zaten hiç "
                                          "okunmaz. Buradaki liste, işaretlemeyen uygulamalar "
                                          "için."));
    // Where the desktop cannot tell which application a copy came from, the list cannot hold
    // for it: the user is told so where they choose.
    if (const std::optional<QString> note = exclusionReachNote(reach)) {
        // The footnote has to be complete before the section is created, because it is passed to
        // the constructor as finished text.
        footnote += u' ' + *note;
    }
    auto* section = new SettingsSection(localized(kModule, QStringLiteral("Pano")), footnote);
    m_clipboardFootnote = section->footnoteLabel();
    m_limitPicker = new QComboBox;
    for (const std::int64_t limit : clipboardLimitChoices) {
        // The limit is stored with the item as a 64-bit integer and searched for with the same
        // type below, so the lookup does not depend on the displayed text.
        m_limitPicker->addItem(QString::number(limit), QVariant::fromValue(limit));
    }
    m_limitPicker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    QComboBox* picker = m_limitPicker;
    followField<std::int64_t>(
        m_store, &Settings::clipboardMaximumItems, picker, [picker](std::int64_t limit) {
            // findData gives -1 for a limit that is not among the choices, and index -1 leaves the
            // picker blank. The stored limit itself is not changed by that; it stays until the
            // user picks another.
            const QSignalBlocker quiet(picker);
            // A stored limit that is not offered shows no choice.
            picker->setCurrentIndex(picker->findData(QVariant::fromValue(limit)));
        });
    QPointer<SettingsStore> weakStore(&m_store);
    // activated is emitted for a choice by the user, not for setCurrentIndex, so following the
    // store does not lead to a write. The handler takes the limit from the item data, not from the
    // label.
    connect(picker, &QComboBox::activated, picker, [weakStore, picker](int index) {
        if (weakStore && index >= 0) {
            weakStore->set(&Settings::clipboardMaximumItems,
                           picker->itemData(index).value<std::int64_t>());
        }
    });
    section->addRow(new SettingRow(
        localized(kModule, QStringLiteral("Arşiv sınırı")),
        localized(kModule,
                  QStringLiteral("Sınıra ulaşınca en eskiler silinir. Pinlenmiş öğeler silinmez.")),
        picker));
    // One row per suggested application, with its id as the detail line. Exclusions stored for
    // other applications get no row here but survive, since exclusionsWith touches only the id it
    // is given.
    for (const SuggestedExclusion& suggestion : suggestedExclusions) {
        const QString bundleID = QString::fromUtf8(suggestion.bundleID);
        section->addRow(
            new SettingRow(localizedFormat(kModule, QStringLiteral("%@ öndeyken yakalama"),
                                           {suggestedExclusionName(suggestion)}),
                           bundleID, exclusionToggle(bundleID)));
    }
    addContent(section);
}

QCheckBox* ToolSettingsView::exclusionToggle(const QString& bundleID) {
    auto* toggle = new QCheckBox;
    // Registered here so that exclusionSwitch can find it later; the id is kept beside the widget
    // because the checkbox itself does not carry it.
    m_exclusionSwitches.append({bundleID, toggle});
    // On means the history captures while that application is in front.
    followField<QStringList>(m_store, &Settings::clipboardExcludedBundleIDs, toggle,
                             [toggle, bundleID](const QStringList& excluded) {
                                 const QSignalBlocker quiet(toggle);
                                 // Shown inverted, as in exclusionsWith: an application missing
                                 // from the list is captured, so with an empty list each switch is
                                 // on.
                                 toggle->setChecked(!excluded.contains(bundleID));
                             });
    QPointer<SettingsStore> weakStore(&m_store);
    connect(toggle, &QCheckBox::toggled, toggle, [weakStore, bundleID](bool captures) {
        if (weakStore) {
            // Takes the current list from the store at each click, so changes made by the other
            // switches are not undone.
            weakStore->set(&Settings::clipboardExcludedBundleIDs,
                           exclusionsWith(weakStore->value(&Settings::clipboardExcludedBundleIDs),
                                          bundleID, captures));
        }
    });
    return toggle;
}

void ToolSettingsView::addDictationSection() {
    // The only recogniser this system offers knows US English; a Turkish-interface user dictates
    // by choosing it here.
    auto* section = new SettingsSection(
        localized(kModule, QStringLiteral("Dikte")),
        localized(kModule, QStringLiteral("Bu bilgisayardaki konuşma tanıma yalnızca İngilizce "
                                          "(ABD) biliyor. Türkçe arayüzde dikte etmek için "
                                          "İngilizceyi seç.")));
    m_dictationPicker = new QComboBox;
    // This entry carries an empty string as its data and stands for "no language stored". The two
    // handlers below translate between that and an empty optional, so both must keep to the same
    // convention.
    m_dictationPicker->addItem(localized(kModule, QStringLiteral("Arayüz dili")), QString());
    // Named in its own language, as language menus do.
    m_dictationPicker->addItem(QStringLiteral("English (US)"), QStringLiteral("en-US"));
    m_dictationPicker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    QComboBox* picker = m_dictationPicker;
    followField<std::optional<QString>>(m_store, &Settings::dictationLocaleIdentifier, picker,
                                        [picker](const std::optional<QString>& locale) {
                                            const QSignalBlocker quiet(picker);
                                            // A stored language that is not offered shows no
                                            // choice.
                                            picker->setCurrentIndex(
                                                picker->findData(locale.value_or(QString())));
                                        });
    QPointer<SettingsStore> weakStore(&m_store);
    connect(picker, &QComboBox::activated, picker, [weakStore, picker](int index) {
        if (!weakStore || index < 0) {
            return;
        }
        const QString locale = picker->itemData(index).toString();
        // The way back: choosing the interface language stores an empty optional, not an empty
        // string, so the dictation language again counts as unset.
        weakStore->set(&Settings::dictationLocaleIdentifier,
                       locale.isEmpty() ? std::nullopt : std::optional<QString>(locale));
    });
    section->addRow(
        new SettingRow(localized(kModule, QStringLiteral("Dikte dili")), std::nullopt, picker));
    addContent(section);
}

// A single switch bound directly to its setting. It needs no handler here, as the value is a plain
// bool with no list to merge into.
void ToolSettingsView::addWindowSection() {
    auto* section = new SettingsSection(
        localized(kModule, QStringLiteral("Pencere yerleşimi")),
        localized(kModule, QStringLiteral("Kenara sürükleme, farenin her hareketini dinlemeyi "
                                          "gerektirir ve pil tüketir. Kısayollar bu maliyeti hiç "
                                          "doğurmaz.")));
    section->addRow(new SettingRow(
        localized(kModule, QStringLiteral("Kenara sürükleyerek yerleştir")),
        localized(kModule,
                  QStringLiteral("Pencereyi ekranın kenarına sürüklediğinde o yarıya oturur.")),
        boundToggle(m_store, &Settings::windowSnapsOnDrag)));
    addContent(section);
}

// Called only when the constructor was told that the separator is offered, so the section always
// comes last on the page.
void ToolSettingsView::addMenuBarSection() {
    auto* section = new SettingsSection(
        localized(kModule, QStringLiteral("Sistem tepsisi")),
        localized(kModule, QStringLiteral("Ayırıcıya tıklayarak solundaki öğeleri gizlersin. Gizli "
                                          "öğeleri bir panelde önizleme bu sürümde yok.")));
    section->addRow(new SettingRow(
        localized(kModule, QStringLiteral("Ayırıcı öğeyi göster")),
        localized(kModule, QStringLiteral("Sistem tepsisine Orvel'un ayırıcısı eklenir.")),
        boundToggle(m_store, &Settings::menuBarSeparatorEnabled)));
    addContent(section);
}

} // namespace orvel
