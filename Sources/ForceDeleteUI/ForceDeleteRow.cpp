/*
 * Turns the state of one item to be deleted into a list row: a header with symbol, name, path and
 * status pill, and an expandable part with the reasons, the steps taken and the related files. The
 * free functions map a ForceDeleteItem or HoldingProcess to texts, colours and symbols, and the
 * widgets call them while they are being built. ForceDeleteRow keeps a copy of the item and is
 * changed through present, which discards its child widgets and builds them again from the new
 * state. Clicks do not alter that state; they go out through the callbacks in Actions, and the row
 * shows a change once present is called with it.
 */
#include "ForceDeleteUI/ForceDeleteRow.h"

#include "ForceDeleteUI/Texts.h"
#include "OrvelBase/Localization.h"
#include "OrvelDesign/Components/Indicators.h"
#include "OrvelDesign/MonoLabel.h"
#include "OrvelDesign/Palette.h"
#include "OrvelDesign/Shape.h"
#include "OrvelDesign/Surface.h"
#include "OrvelDesign/Symbols.h"
#include "OrvelDesign/Typography.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <array>
#include <cmath>
#include <pwd.h>

namespace orvel {

namespace {
constexpr double monoSize = 9;
constexpr double monoTracking = 0.14;

// Removing the file name leaves a slash at the end, which the second flag takes off:
// "/home/a/b.txt" becomes "/home/a/" and then "/home/a". The root keeps its single slash.
QString parentPath(const QUrl& url) {
    return url.adjusted(QUrl::RemoveFilename | QUrl::StripTrailingSlash).path();
}

// The slash has to go first, because QUrl::fileName is empty for a path that ends in one.
// "/tmp/app/" gives "app" this way.
QString fileName(const QUrl& url) {
    return url.adjusted(QUrl::StripTrailingSlash).fileName();
}

// The colour goes in through the WindowText role, which QLabel uses for its text. The vertical
// Minimum policy makes the size hint a lower bound, so a layout may give the label more height but
// does not squeeze wrapped lines below it.
QLabel* wrappingLabel(const QString& text, const QFont& font, const QColor& color,
                      QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    label->setWordWrap(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    return label;
}

// Both colours are in the style sheet because the enabled and disabled states need different ones.
// The first argument fills %1 for the normal state, the second %2 for the disabled one.
QPushButton* rowBorderlessButton(const QString& title, const QFont& font, QWidget* parent) {
    auto* button = new QPushButton(title, parent);
    button->setFlat(true);
    button->setFont(font);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 2px 4px; color: "
                                         "%1; } QPushButton:disabled { color: %2; }")
                              .arg(Ov::Cobalt::c600().name(), Ov::Ink::c400().name()));
    return button;
}

// Opens its own QPainter on the widget, so it may be called only from that widget's paintEvent and
// while no other painter is active on it.
void paintRoundedFill(QWidget* widget, double radius, const QColor& fill) {
    QPainter painter(widget);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(ovContinuousRoundedRect(QRectF(widget->rect()), radius), fill);
}

// Declared ahead because statusDetail needs it, while the definition stands in the second unnamed
// namespace below.
QString doneSummary(const ForceDeleteItem& item);

} // namespace

// The outcome is tested before the refusal, so a refused item shows the hand only while it is
// neither working, failed nor done. statusColor keeps the same order so that symbol and colour
// agree.
QString statusSymbol(const ForceDeleteItem& item) {
    if (item.outcome.is<ForceDeleteOutcome::Working>()) {
        return QStringLiteral("arrow.triangle.2.circlepath");
    }
    if (item.outcome.is<ForceDeleteOutcome::Failed>()) {
        return QStringLiteral("exclamationmark.triangle.fill");
    }
    if (item.outcome.is<ForceDeleteOutcome::Done>()) {
        return QStringLiteral("checkmark.circle.fill");
    }
    return item.isRefused() ? QStringLiteral("hand.raised.fill") : QStringLiteral("doc");
}

QColor statusColor(const ForceDeleteItem& item) {
    if (item.outcome.is<ForceDeleteOutcome::Working>()) {
        return Ov::Cobalt::c600();
    }
    if (item.outcome.is<ForceDeleteOutcome::Failed>()) {
        return Ov::Crimson::c600();
    }
    if (item.outcome.is<ForceDeleteOutcome::Done>()) {
        return Ov::Moss::c600();
    }
    return item.isRefused() ? Ov::Crimson::c600() : Ov::Ink::c400();
}

// Gives the text of the header pill; without a value buildHeader leaves the pill out. A working
// item has none because its progress bar speaks for it. A running diagnosis hides a blocker that
// is already set, so an earlier finding is not shown as the current one.
std::optional<QString> statusDetail(const ForceDeleteItem& item) {
    if (item.outcome.is<ForceDeleteOutcome::Working>()) {
        return std::nullopt;
    }
    if (const auto* failed = item.outcome.as<ForceDeleteOutcome::Failed>()) {
        return failed->failure.message();
    }
    if (item.outcome.is<ForceDeleteOutcome::Done>()) {
        return doneSummary(item);
    }
    if (item.isDiagnosing) {
        return localized(textModule, QStringLiteral("İnceleniyor…"));
    }
    if (item.blocker) {
        return item.blocker->shortDescription();
    }
    return std::nullopt;
}

// Follows the order of statusDetail so that the tone fits the text beside it. An item without a
// blocker also reaches the last line, but statusDetail then returns nothing and buildHeader does
// not ask for a tone.
OvPill::Tone statusTone(const ForceDeleteItem& item) {
    if (item.outcome.is<ForceDeleteOutcome::Working>()) {
        return OvPill::Tone::neutral;
    }
    if (item.outcome.is<ForceDeleteOutcome::Failed>()) {
        return OvPill::Tone::danger;
    }
    if (item.outcome.is<ForceDeleteOutcome::Done>()) {
        return OvPill::Tone::success;
    }
    if (item.isDiagnosing) {
        return OvPill::Tone::neutral;
    }
    return item.isRefused() ? OvPill::Tone::danger : OvPill::Tone::warning;
}

namespace {
// Looks up the login name and falls back to the number, so uid 1000 without an account reads
// "1000". getpwuid_r also returns 0 when no entry exists, which is why found is tested as well.
// The strings of the entry lie in the local buffer, so the name is copied into a QString before
// returning.
QString userName(std::uint32_t uid) {
    std::array<char, 4096> buffer{};
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_name) {
        return QString::fromLocal8Bit(found->pw_name);
    }
    return QString::number(uid);
}

// Builds the one-line result for the pill: a headline, a short part for each kind of remedy, then
// the number of files that were not overwritten. An item that was unlocked and then deleted reads
// "Silindi · kilit açıldı".
QString doneSummary(const ForceDeleteItem& item) {
    // One privileged removal anywhere in the list changes the headline for the whole item.
    const bool byHelper =
        std::any_of(item.cleared.begin(), item.cleared.end(), [](const ClearedBlocker& cleared) {
            return cleared.remedy == Remedy::removedWithPrivilege;
        });
    QStringList parts{byHelper ? localized(textModule, QStringLiteral("Yönetici izniyle silindi"))
                               : localized(textModule, QStringLiteral("Silindi"))};
    for (const ClearedBlocker& cleared : item.cleared) {
        switch (cleared.remedy) {
        case Remedy::endedProcesses:
            // A single process is named and other numbers are counted: one gives "name kapatıldı",
            // three give "3 süreç kapatıldı". The size test also ensures that front is not called
            // on an empty list.
            if (const auto* inUse = cleared.blocker.as<DeletionBlocker::InUse>()) {
                parts.append(
                    inUse->processes.size() == 1
                        ? localizedFormat(textModule, QStringLiteral("%@ kapatıldı"),
                                          {inUse->processes.front().name})
                        : localizedFormat(textModule, QStringLiteral("%lld süreç kapatıldı"),
                                          {static_cast<std::int64_t>(inUse->processes.size())}));
            }
            break;
        case Remedy::clearedFlags:
            parts.append(localized(textModule, QStringLiteral("kilit açıldı")));
            break;
        case Remedy::detachedImage:
            parts.append(localized(textModule, QStringLiteral("disk imajı ayrıldı")));
            break;
        case Remedy::reconnectedVolume:
            parts.append(localized(textModule, QStringLiteral("ağ diski yeniden bağlandı")));
            break;
        case Remedy::removedWithPrivilege:
            // The headline already tells of the privileged removal, so nothing is added here.
            break;
        }
    }
    if (const auto kept = static_cast<std::int64_t>(item.removalNotes.notOverwritten.size());
        kept > 0) {
        parts.append(
            localizedFormat(textModule, QStringLiteral("%lld dosyanın üzerine yazılmadı"), {kept}));
    }
    // Two unlocked entries would add the same words twice. removeDuplicates keeps the first of
    // equal parts, so the headline stays in front and the order of the steps is preserved.
    parts.removeDuplicates();
    return parts.join(QStringLiteral(" · "));
}

// An entry inside the item by its path below the item; the item itself by its name.
QString entryName(const QUrl& item, const std::optional<QUrl>& entry) {
    // The trailing slash is stripped so that exactly one can be added for the prefix test below,
    // whether or not the URL of a folder ends in one.
    const QString itemPath = item.adjusted(QUrl::StripTrailingSlash).path();
    if (!entry) {
        return fileName(item);
    }
    const QString path = entry->path();
    // The added slash keeps a neighbour from matching: for the item "/tmp/app", "/tmp/app/bin/x"
    // gives "app/bin/x", while "/tmp/app2/x" is returned as its full path. The part taken by mid
    // still starts with the slash that joins it to the name. An entry equal to the item does not
    // match either, so callers pass no entry for the item itself.
    if (path.startsWith(itemPath + QLatin1Char('/'))) {
        return fileName(item) + path.mid(itemPath.size());
    }
    return path;
}

} // namespace

// The long form of doneSummary, shown in the expanded row. Lines follow the order of item.cleared,
// name each process, entry or mount point, and are not merged, so two unlocked files give two
// lines. The result is empty if nothing was cleared and no file was left without overwriting.
QStringList actionLines(const ForceDeleteItem& item) {
    QStringList lines;
    for (const ClearedBlocker& cleared : item.cleared) {
        switch (cleared.remedy) {
        case Remedy::endedProcesses:
            if (const auto* inUse = cleared.blocker.as<DeletionBlocker::InUse>()) {
                for (const HoldingProcess& process : inUse->processes) {
                    lines.append(localizedFormat(textModule,
                                                 QStringLiteral("%@ (PID %lld) kapatıldı"),
                                                 {process.name, std::int64_t{process.pid}}));
                }
            }
            break;
        case Remedy::clearedFlags: {
            // May be null if the blocker is of another kind. The line is then still written, with
            // the name of the item in place of an entry.
            const auto* locked = cleared.blocker.as<DeletionBlocker::Locked>();
            lines.append(
                localizedFormat(textModule, QStringLiteral("Kilidi açıldı: %@"),
                                {entryName(item.url, locked ? locked->entry : std::nullopt)}));
            break;
        }
        case Remedy::detachedImage:
            if (const auto* image = cleared.blocker.as<DeletionBlocker::MountedImage>()) {
                lines.append(localizedFormat(textModule, QStringLiteral("Disk imajı ayrıldı: %@"),
                                             {image->mount.mountPoint.toLocalFile()}));
            }
            break;
        case Remedy::reconnectedVolume:
            if (const auto* volume =
                    cleared.blocker.as<DeletionBlocker::UnreachableNetworkVolume>()) {
                lines.append(localizedFormat(textModule,
                                             QStringLiteral("Ağ diski yeniden bağlandı: %@"),
                                             {volume->mount.mountPoint.toLocalFile()}));
            }
            break;
        case Remedy::removedWithPrivilege:
            lines.append(
                localized(textModule, QStringLiteral("Yardımcı servis yönetici izniyle sildi.")));
            break;
        }
    }
    // These are plain paths, so each is turned into a URL before it is compared with the item. A
    // path that is the item itself is passed as no entry, which makes entryName give the short
    // name and not the full path.
    for (const QString& path : item.removalNotes.notOverwritten) {
        lines.append(localizedFormat(
            textModule,
            QStringLiteral("%@ başka bir adla da bağlı: verisi o adda da durduğu için üzerine "
                           "yazılmadı, yalnızca bu ad silindi."),
            {entryName(item.url, QUrl::fromLocalFile(path) == item.url
                                     ? std::nullopt
                                     : std::optional(QUrl::fromLocalFile(path)))}));
    }
    return lines;
}

// Explains the current blocker; the first line serves as the heading in buildDetails. The list is
// empty without a blocker and for kinds not handled here, among them InUse, whose processes are
// shown as cards. isExpandable relies on that emptiness, so a new kind with lines here becomes
// expandable by itself.
QStringList blockerLines(const ForceDeleteItem& item) {
    if (!item.blocker) {
        return {};
    }
    if (const auto* image = item.blocker->as<DeletionBlocker::MountedImage>()) {
        return {localizedFormat(textModule, QStringLiteral("Bağlı disk imajı: %@"),
                                {image->mount.mountPoint.toLocalFile()})};
    }
    if (const auto* volume = item.blocker->as<DeletionBlocker::UnreachableNetworkVolume>()) {
        QStringList lines{localizedFormat(textModule, QStringLiteral("Ulaşılamayan ağ diski: %@"),
                                          {volume->mount.mountPoint.toLocalFile()})};
        // The source is optional information: an empty one leaves just the line with the mount
        // point, so no label stands without a value.
        if (!volume->mount.source.isEmpty()) {
            lines.append(
                localizedFormat(textModule, QStringLiteral("Kaynak: %@"), {volume->mount.source}));
        }
        return lines;
    }
    if (const auto* privilege = item.blocker->as<DeletionBlocker::NeedsPrivilege>()) {
        return {localizedFormat(textModule,
                                QStringLiteral("Sahibi: %@. Bulunduğu klasörde silme iznin yok."),
                                {userName(privilege->ownership.ownerUID)})};
    }
    const auto* locked = item.blocker->as<DeletionBlocker::Locked>();
    if (!locked) {
        return {};
    }
    QStringList lines{localizedFormat(textModule, QStringLiteral("Kilitli: %@"),
                                      {entryName(item.url, locked->entry)})};
    // The two flags are independent, so a locked entry gives one, two or three lines. The text for
    // isUserImmutable describes the append-only flag, not a second immutable one.
    if (locked->flags.isSystemImmutable) {
        lines.append(
            localized(textModule, QStringLiteral("Değiştirilemez bayrağı (chattr +i): silinemez, "
                                                 "değiştirilemez, adı değiştirilemez.")));
    }
    if (locked->flags.isUserImmutable) {
        lines.append(localized(
            textModule, QStringLiteral("Yalnızca ekleme bayrağı (chattr +a): yalnızca sonuna "
                                       "yazılabilir, silinemez.")));
    }
    return lines;
}

// SI format counts in powers of 1000 with one decimal, so 1500000 bytes read as 1.5 MB. The
// decimal sign comes from the default locale.
QString fileByteCount(std::int64_t bytes) {
    return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat);
}

// Shows one number if everything is selected and both otherwise: 3 of 3 gives "3 ilgili", 2 of 3
// gives "2 / 3 ilgili". The size covers the selected files and is added only if it is known and at
// least one byte.
QString relatedSummary(const ForceDeleteItem& item) {
    const auto total = static_cast<std::int64_t>(item.related.size());
    const auto selected = static_cast<std::int64_t>(item.selectedRelated.size());
    QString text =
        selected == total
            ? localizedFormat(textModule, QStringLiteral("%lld ilgili"), {total})
            : localizedFormat(textModule, QStringLiteral("%lld / %lld ilgili"), {selected, total});
    if (const auto size = item.selectedRelatedSize(); size && *size >= 1) {
        text += QStringLiteral(" · ") + fileByteCount(*size);
    }
    return text;
}

// The switch has no default, so the compiler can warn when an enumerator is added; a value outside
// the enum ends in the empty text below it.
QString riskText(const HoldingProcess& process) {
    switch (process.unsavedWork) {
    case UnsavedWork::none:
        return localized(textModule, QStringLiteral("Kaydedilmemiş belge görünmüyor."));
    case UnsavedWork::present:
        return localized(textModule,
                         QStringLiteral("Kaydedilmemiş belgesi var — önce kapatması istenecek."));
    case UnsavedWork::unknown:
        return localized(textModule, QStringLiteral("Kaydedilmemiş belgesi olabilir; okunamadı. "
                                                    "Önce kapatması istenecek."));
    }
    return {};
}

// Work that could not be checked gets the same warning colour as work known to be unsaved; just a
// clear "none" is shown in the quiet colour.
QColor riskColor(const HoldingProcess& process) {
    return process.unsavedWork == UnsavedWork::none ? Ov::Ink::c500() : Ov::Amber::c600();
}

QString stepText(const HoldingProcess& process, TerminationPolicy policy) {
    // The same decision the engine takes for the process.
    if (std::holds_alternative<TerminationStep::Force>(
            terminationStep(process, policy, DeletionEngine::terminationGrace).value)) {
        return localized(textModule, QStringLiteral("Zorla kapat"));
    }
    // Any step other than Force is worded as a request, so a further alternative of the step would
    // read this way too until it gets its own text.
    return localized(textModule, QStringLiteral("Kapatması istenecek"));
}

// The font is set on the widget itself, so that the size hints and the painting measure with the
// same one. Preferred width lets a layout make the text narrower than its hint, down to
// minimumSizeHint, while the height stays fixed.
ElidedText::ElidedText(QString text, const QFont& font, QColor color, Qt::TextElideMode mode,
                       QWidget* parent)
    : QWidget(parent)
    , m_text(std::move(text))
    , m_color(std::move(color))
    , m_mode(mode) {
    setFont(font);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize ElidedText::sizeHint() const {
    // Rounded up, with a pixel to spare: a hint cut to whole pixels would elide the very text
    // it was measured for.
    const QFontMetricsF metrics(font());
    // A text 41.2 wide is rounded up to 42 and gets the spare pixel, 43 in all.
    return {static_cast<int>(std::ceil(metrics.horizontalAdvance(m_text))) + 1,
            static_cast<int>(std::ceil(metrics.height()))};
}

// Room for three ellipses is enough as a minimum. With the full text as the minimum, a long name
// would keep the whole row from shrinking and nothing would be elided.
QSize ElidedText::minimumSizeHint() const {
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(QStringLiteral("…")) * 3, metrics.height()};
}

// The text is shortened at each paint to the width of the moment, so a resize needs no stored
// result, and m_text stays complete for sizeHint.
void ElidedText::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(m_color);
    const QFontMetricsF metrics(font());
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(m_text, m_mode, width()));
}

SymbolView::SymbolView(QString name, double pointSize, QColor color, double frameWidth,
                       QWidget* parent)
    : QWidget(parent)
    , m_name(std::move(name))
    , m_pointSize(pointSize)
    , m_color(std::move(color))
    , m_frameWidth(frameWidth) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// The frame may widen the view but not cut the symbol: a side of 17.2 in a frame of 20 gives 20 by
// 18. Equal frames let the texts beside different symbols start at the same place.
QSize SymbolView::sizeHint() const {
    const double side = ovSymbolSide(m_pointSize);
    return {static_cast<int>(std::ceil(std::max(side, m_frameWidth))),
            static_cast<int>(std::ceil(side))};
}

void SymbolView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double side = ovSymbolSide(m_pointSize);
    // Centres the symbol in whatever size the widget has: with a width of 20 and a side of 14, it
    // starts 3 from the left.
    const QRectF box((width() - side) / 2, (height() - side) / 2, side, side);
    ovDrawSymbol(painter, m_name, box, m_color);
}

// The parameter is moved into m_process, so the body has to read the member; process is empty or
// unspecified by then. The policy is used just for the step text and is not kept, which is why a
// changed policy needs a new card.
ProcessCard::ProcessCard(HoldingProcess process, TerminationPolicy policy, QWidget* parent)
    : QWidget(parent)
    , m_process(std::move(process)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(12);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = new QHBoxLayout;
    title->setSpacing(8);
    title->addWidget(new ElidedText(m_process.name, Ov::UI::controlStrong(), Ov::Ink::c900(),
                                    Qt::ElideMiddle, this));
    title->addWidget(new OvMonoLabel(QStringLiteral("PID ") + QString::number(m_process.pid),
                                     monoSize, monoTracking, Ov::Ink::c500(), this));
    // No label is added when the load is unknown. The doubled percent sign prints one in front of
    // the number, as Turkish writes it: 12.6 becomes "%13 CPU".
    if (m_process.cpuPercent) {
        title->addWidget(new OvMonoLabel(QString::asprintf("%%%.0f CPU", *m_process.cpuPercent),
                                         monoSize, monoTracking, Ov::Ink::c500(), this));
    }
    title->addStretch(1);
    texts->addLayout(title);
    texts->addWidget(
        wrappingLabel(riskText(m_process), Ov::UI::caption(), riskColor(m_process), this));
    row->addLayout(texts, 1);
    row->addSpacing(8);
    row->addWidget(new OvMonoLabel(stepText(m_process, policy), monoSize, monoTracking,
                                   Ov::Ink::c500(), this));
}

void ProcessCard::paintEvent(QPaintEvent*) {
    paintRoundedFill(this, 6, Ov::Paper::c300());
}

// The look is settled here from the arguments, and a click does not change it. A new selection or
// result appears when ForceDeleteRow rebuilds its details with new rows.
RelatedFileRow::RelatedFileRow(RelatedFile file, bool isSelected, bool isDone,
                               std::optional<DeletionFailure> failure,
                               std::function<void()> onToggle, QWidget* parent)
    : QWidget(parent)
    , m_file(std::move(file))
    , m_selected(isSelected)
    , m_done(isDone)
    , m_onToggle(std::move(onToggle)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 6, 8, 6);
    row->setSpacing(8);
    // Done goes before selected, in the same order as checkSymbol, so a deleted file shows the
    // green check whether or not it is still selected.
    const QColor checkColor = m_done       ? Ov::Moss::c600()
                              : m_selected ? Ov::Cobalt::c600()
                                           : Ov::Ink::c400();
    row->addWidget(new SymbolView(checkSymbol(), 13, checkColor, 16, this));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    auto* nameLine = new QHBoxLayout;
    nameLine->setSpacing(6);
    nameLine->addWidget(new ElidedText(fileName(m_file.url), Ov::UI::control(), Ov::Ink::c900(),
                                       Qt::ElideMiddle, this),
                        1);
    nameLine->addWidget(
        new OvMonoLabel(title(m_file.kind), monoSize, monoTracking, Ov::Ink::c500(), this));
    texts->addLayout(nameLine);
    texts->addWidget(new ElidedText(parentPath(m_file.url), Ov::Mono::xxs(), Ov::Ink::c500(),
                                    Qt::ElideLeft, this));
    row->addLayout(texts, 1);
    row->addSpacing(8);
    // One thing at most stands at the end of the row: a failure first, then the deleted mark, then
    // the size. A file of zero or unknown size gets nothing, and m_trailing stays empty.
    if (failure) {
        m_trailing = failure->message();
        row->addWidget(new OvPill(m_trailing, std::nullopt, OvPill::Tone::danger, {}, this));
    } else if (m_done) {
        m_trailing = localized(textModule, QStringLiteral("Silindi"));
        row->addWidget(new OvPill(m_trailing, std::nullopt, OvPill::Tone::success, {}, this));
    } else if (m_file.byteSize && *m_file.byteSize >= 1) {
        m_trailing = fileByteCount(*m_file.byteSize);
        row->addWidget(new OvMonoLabel(m_trailing, monoSize, monoTracking, Ov::Ink::c500(), this));
    }
    setAccessibleName(localizedFormat(textModule, QStringLiteral("İlgili dosya: %@, %@"),
                                      {title(m_file.kind), fileName(m_file.url)}));
    setCursor(m_done ? Qt::ArrowCursor : Qt::PointingHandCursor);
}

QString RelatedFileRow::checkSymbol() const {
    if (m_done) {
        return QStringLiteral("checkmark.circle.fill");
    }
    return m_selected ? QStringLiteral("checkmark.square.fill") : QStringLiteral("square");
}

// A finished file can no longer be switched, which matches the plain arrow cursor set for it. An
// empty callback is skipped, because calling an empty std::function throws.
void RelatedFileRow::click() {
    if (!m_done && m_onToggle) {
        m_onToggle();
    }
}

void RelatedFileRow::paintEvent(QPaintEvent*) {
    paintRoundedFill(this, 6, ovWithOpacity(Ov::Paper::c300(), m_selected ? 1.0 : 0.45));
}

// The release counts only inside the row, so pressing, dragging off and letting go cancels the
// click.
void RelatedFileRow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        click();
    }
}

// The layout has to exist before build, which fetches it through layout(). Its spacing is zero
// because buildDetails puts in its own gaps around each divider.
ForceDeleteRow::ForceDeleteRow(ForceDeleteItem item, bool isExpanded, TerminationPolicy policy,
                               Actions actions, QWidget* parent)
    : QWidget(parent)
    , m_item(std::move(item))
    , m_expanded(isExpanded)
    , m_policy(policy)
    , m_actions(std::move(actions)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(0);
    build();
}

// Returns false and leaves the widgets alone if nothing differs, so repeated calls with equal
// state are cheap and do not disturb a click in progress. Otherwise it takes over the state,
// rebuilds and returns true. The actions are those given to the constructor.
bool ForceDeleteRow::present(ForceDeleteItem item, bool isExpanded, TerminationPolicy policy) {
    if (item == m_item && isExpanded == m_expanded && policy == m_policy) {
        return false;
    }
    m_item = std::move(item);
    m_expanded = isExpanded;
    m_policy = policy;
    // The old parts may be inside their own event (a click on the chevron): deleted later.
    while (QLayoutItem* part = layout()->takeAt(0)) {
        if (QWidget* widget = part->widget()) {
            // Deletion waits for the event loop, and until then the old widget is still a child of
            // the row. Hiding it keeps it from being drawn over the new parts.
            widget->hide();
            widget->deleteLater();
        }
        // takeAt hands the layout item over to the caller, so it is freed here. This does not
        // delete the widget it held; a spacer has no widget and is freed entirely.
        delete part;
    }
    // buildDetails sets just the pointers of the sections it creates. Without this reset, a
    // section missing from the new state would leave its pointer aimed at a widget about to be
    // deleted.
    m_header = nullptr;
    m_relatedSection = nullptr;
    m_refusal = nullptr;
    m_processes = nullptr;
    m_blockerDetails = nullptr;
    m_actionsDone = nullptr;
    m_selectAll = nullptr;
    build();
    // The background is painted by the row itself and its border depends on the refusal, so it
    // needs a repaint besides the new children.
    update();
    return true;
}

void ForceDeleteRow::build() {
    buildHeader(layout());
    if (m_expanded) {
        buildDetails(layout());
    }
}

// Has to agree with the sections that buildDetails can create, or the chevron would open an empty
// part or be missing where there is something to read. InUse and a refusal are asked for
// separately because their sections do not come from blockerLines.
bool ForceDeleteRow::isExpandable() const {
    const bool blockerHasDetails =
        m_item.blocker && (m_item.blocker->is<DeletionBlocker::InUse>() || m_item.isRefused() ||
                           !blockerLines(m_item).isEmpty());
    return blockerHasDetails || !m_item.related.isEmpty() || !m_item.cleared.isEmpty() ||
           !m_item.removalNotes.notOverwritten.isEmpty();
}

// Does the same as the chevron button. m_expanded is left as it is; the row opens or closes when
// present is called with the new value.
void ForceDeleteRow::tapHeader() {
    if (isExpandable() && m_actions.onToggle) {
        m_actions.onToggle();
    }
}

void ForceDeleteRow::buildHeader(QLayout* layout) {
    m_header = new QWidget(this);
    // The name, path and symbol widgets do not handle the mouse, so Qt passes a release over them
    // up to m_header, where eventFilter turns it into a toggle.
    m_header->installEventFilter(this);
    auto* row = new QHBoxLayout(m_header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(new SymbolView(statusSymbol(m_item), 15, statusColor(m_item), 20, m_header));
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    names->addWidget(new ElidedText(fileName(m_item.url), Ov::UI::medium(), Ov::Ink::c900(),
                                    Qt::ElideMiddle, m_header));
    names->addWidget(new ElidedText(parentPath(m_item.url), Ov::Mono::xxs(), Ov::Ink::c500(),
                                    Qt::ElideLeft, m_header));
    row->addLayout(names, 1);
    row->addSpacing(8);
    if (const auto detail = statusDetail(m_item)) {
        row->addWidget(new OvPill(*detail, std::nullopt, statusTone(m_item), {}, m_header));
    }
    // The bar is for partial progress: 0.4 shows it, while a fraction of 1 leaves no bar even
    // though the item is still working.
    if (const auto* working = m_item.outcome.as<ForceDeleteOutcome::Working>();
        working && working->fraction < 1) {
        row->addWidget(new OvProgressBar(working->fraction, 80.0, 4, Ov::Cobalt::c600(), m_header));
    }
    // The search note takes the place of the count, which could still change while the search
    // runs.
    if (m_item.isScanningRelated) {
        row->addWidget(new OvMonoLabel(localized(textModule, QStringLiteral("ilgili aranıyor…")),
                                       monoSize, monoTracking, Ov::Ink::c500(), m_header));
    } else if (!m_item.related.isEmpty()) {
        row->addWidget(
            new OvPill(relatedSummary(m_item), std::nullopt, OvPill::Tone::neutral, {}, m_header));
    }
    if (isExpandable()) {
        row->addWidget(new OvIconButton(
            m_expanded ? QStringLiteral("chevron.up") : QStringLiteral("chevron.down"), 12, 26,
            localized(textModule, QStringLiteral("Ayrıntı")), m_actions.onToggle, m_header));
    }
    row->addWidget(new OvIconButton(QStringLiteral("xmark"), 10, 26,
                                    localized(textModule, QStringLiteral("Listeden çıkar")),
                                    m_actions.onRemove, m_header));
    layout->addWidget(m_header);
}

// Adds the sections in a fixed order: processes, blocker, steps taken, refusal, related files.
// Each is left out if the item has nothing for it, so an item without details adds no widgets even
// when expanded.
void ForceDeleteRow::buildDetails(QLayout* layout) {
    // Puts a divider with a gap of 8 on either side above each section, the first included, which
    // sets it off from the header. The spacers are added as items because the QLayout interface
    // has no addSpacing; the layout then owns them.
    const auto addSection = [&](QWidget* section) {
        layout->addItem(new QSpacerItem(0, 8, QSizePolicy::Minimum, QSizePolicy::Fixed));
        layout->addWidget(new OvHairline(Qt::Horizontal, this));
        layout->addItem(new QSpacerItem(0, 8, QSizePolicy::Minimum, QSizePolicy::Fixed));
        layout->addWidget(section);
    };
    if (const auto* inUse =
            m_item.blocker ? m_item.blocker->as<DeletionBlocker::InUse>() : nullptr) {
        m_processes = new QWidget(this);
        auto* cards = new QVBoxLayout(m_processes);
        cards->setContentsMargins(0, 0, 0, 0);
        cards->setSpacing(6);
        for (const HoldingProcess& process : inUse->processes) {
            cards->addWidget(new ProcessCard(process, m_policy, m_processes));
        }
        addSection(m_processes);
    }
    // The first line is the heading, in the strong font and headColor, and the rest is body text.
    // The caller must pass at least one line, or a divider would stand above an empty section.
    const auto linesSection = [&](const QStringList& lines, const QColor& headColor) {
        auto* section = new QWidget(this);
        auto* texts = new QVBoxLayout(section);
        texts->setContentsMargins(0, 0, 0, 0);
        texts->setSpacing(4);
        for (qsizetype index = 0; index < lines.size(); ++index) {
            texts->addWidget(wrappingLabel(lines.at(index),
                                           index == 0 ? Ov::UI::controlStrong() : Ov::UI::control(),
                                           index == 0 ? headColor : Ov::Ink::c700(), section));
        }
        addSection(section);
        return section;
    };
    if (const QStringList lines = blockerLines(m_item); !lines.isEmpty()) {
        m_blockerDetails = linesSection(lines, Ov::Ink::c900());
    }
    // The heading is put in front only after the test, since with it the list would no longer be
    // empty.
    if (const QStringList lines = actionLines(m_item); !lines.isEmpty()) {
        m_actionsDone =
            linesSection(QStringList{localized(textModule, QStringLiteral("Yapılanlar"))} + lines,
                         Ov::Ink::c900());
    }
    if (m_item.isRefused()) {
        m_refusal = new QWidget(this);
        auto* texts = new QVBoxLayout(m_refusal);
        texts->setContentsMargins(0, 0, 0, 0);
        texts->setSpacing(4);
        texts->addWidget(wrappingLabel(
            localizedFormat(textModule, QStringLiteral("%@ silinmeyecek"), {fileName(m_item.url)}),
            Ov::UI::controlStrong(), Ov::Crimson::c600(), m_refusal));
        texts->addWidget(wrappingLabel(
            localized(textModule,
                      QStringLiteral("Sistem Bütünlüğü Koruması altında. Silinirse sistem bir "
                                     "daha açılmaz — bu yüzden araç bunu yapmayı reddediyor, "
                                     "\"gelişmiş mod\" arkasına da saklamıyor.")),
            Ov::UI::control(), Ov::Ink::c700(), m_refusal));
        addSection(m_refusal);
    }
    if (!m_item.related.isEmpty()) {
        m_relatedSection = new QWidget(this);
        auto* rows = new QVBoxLayout(m_relatedSection);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(6);
        auto* heading = new QHBoxLayout;
        heading->setSpacing(8);
        auto* title =
            new QLabel(localized(textModule, QStringLiteral("Bununla birlikte silinecekler")),
                       m_relatedSection);
        title->setFont(Ov::UI::controlStrong());
        QPalette palette = title->palette();
        palette.setColor(QPalette::WindowText, Ov::Ink::c900());
        title->setPalette(palette);
        heading->addWidget(title);
        heading->addStretch(1);
        // Comparing the counts is enough as long as the selection holds just files from the
        // related list; relatedSummary counts on the same.
        const bool allSelected = m_item.selectedRelated.size() == m_item.related.size();
        m_selectAll = rowBorderlessButton(
            allSelected ? localized(textModule, QStringLiteral("Hiçbirini seçme"))
                        : localized(textModule, QStringLiteral("Hepsini seç")),
            Ov::UI::caption(), m_relatedSection);
        // The value captured here stays right because a changed selection makes present build a
        // new button. With 2 of 3 selected the click asks for true, with 3 of 3 for false.
        connect(m_selectAll, &QPushButton::clicked, this, [this, allSelected] {
            if (m_actions.onSetAllRelated) {
                m_actions.onSetAllRelated(!allSelected);
            }
        });
        heading->addWidget(m_selectAll);
        rows->addLayout(heading);
        for (const RelatedFile& file : m_item.related) {
            // A missing entry gives the end iterator, which must not be dereferenced; the row then
            // gets no failure and shows its done mark or size.
            const auto failure = m_item.relatedFailures.constFind(file.url);
            rows->addWidget(new RelatedFileRow(
                file, m_item.selectedRelated.contains(file.url),
                m_item.relatedDone.contains(file.url),
                failure == m_item.relatedFailures.cend() ? std::nullopt : std::optional(*failure),
                [this, file] {
                    // The file is captured by copy: present may replace m_item, and with it the
                    // list this loop walks, while the old row still waits for its deletion.
                    if (m_actions.onToggleRelated) {
                        m_actions.onToggleRelated(file);
                    }
                },
                m_relatedSection));
        }
        addSection(m_relatedSection);
    }
}

void ForceDeleteRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    painter.fillPath(ovContinuousRoundedRect(bounds, 10), Ov::Paper::c200());
    if (m_item.isRefused()) {
        // Drawn inside the edge.
        QPen pen(ovWithOpacity(Ov::Crimson::c600(), 0.35), 1);
        painter.setPen(pen);
        // A pen of width 1 is centred on its path, so moving the path in by 0.5 keeps the whole
        // stroke within the widget. The radius drops by the same amount, from 10 to 9.5, to run
        // parallel to the fill.
        painter.drawPath(ovContinuousRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), 9.5));
    }
}

// Only a left release inside the current header counts. An old header waiting for deletion no
// longer equals m_header, so its events fall through to the base class.
bool ForceDeleteRow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_header && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton &&
            m_header->rect().contains(mouse->position().toPoint())) {
            tapHeader();
            // The toggle may already have led to present and a new header by now. The old one is
            // still alive thanks to the deferred deletion, and returning true ends the handling of
            // the event here.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace orvel
