/*
 * Keeps one status item in the menu bar and stretches or shrinks it to hide or show its
 * neighbours. install() and setVisibility() both end in apply(), which turns the visibility into a
 * length and stores the frame of the screen the item stands on. isPlaced() and hiddenCount()
 * compare freshly read window frames with that stored frame, so they rely on the last apply(). A
 * click on the item comes back through toggle(), and changed() is emitted once the new state is
 * complete.
 */
#include "MenuBarKit/MenuBarController.h"

#include "MenuBarKit/Texts.h"
#include "OrvelBase/InterfaceThread.h"
#include "OrvelBase/Localization.h"
#include "OrvelBase/Logging.h"
#include "OrvelCore/Usage.h"
#include "Platform/Screens/ScreenList.h"
#include "Platform/StandIns/MenuBarStatusArea.h"

#include <QLocale>
#include <QPointer>

#include <cmath>
#include <cstdio>

namespace orvel {

namespace {

// A number as the report writes it: always with a fraction ("12.0", "0.5").
QString decimal(double value) {
    // The shortest form that reads back as the same double. 12 comes out as "12" and gains ".0"
    // below, while "0.5", an exponent form such as "1e+20", "inf" and "nan" stay as they are.
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (std::isfinite(value) && !text.contains(QLatin1Char('.')) &&
        !text.contains(QLatin1Char('e'))) {
        text += QStringLiteral(".0");
    }
    return text;
}

QString frameText(const std::optional<QRectF>& frame) {
    if (!frame) {
        return QStringLiteral("yok");
    }
    return QStringLiteral("(%1, %2, %3, %4)")
        .arg(decimal(frame->x()), decimal(frame->y()), decimal(frame->width()),
             decimal(frame->height()));
}

} // namespace

MenuBarController::MenuBarController(MenuBarStatusArea& area, const ScreenList& screens,
                                     QObject* parent)
    : MenuBarController(
          area,
          [&screens]() -> std::optional<QRectF> {
              // Runs at every apply(), not just once here, so a changed main screen is picked up
              // at the next switch.
              assertInterfaceThread();
              if (const std::optional<ScreenDescription> main = screens.mainScreen()) {
                  return main->frame;
              }
              return std::nullopt;
          },
          parent) {}

// An empty function is replaced by one that answers none, because apply() calls it unchecked and
// calling an empty std::function throws.
MenuBarController::MenuBarController(MenuBarStatusArea& area,
                                     std::function<std::optional<QRectF>()> mainScreenFrame,
                                     QObject* parent)
    : QObject(parent)
    , m_area(&area)
    , m_mainScreenFrame(mainScreenFrame ? std::move(mainScreenFrame)
                                        : std::function<std::optional<QRectF>()>(
                                              [] { return std::optional<QRectF>(); })) {
    assertInterfaceThread();
}

MenuBarController::~MenuBarController() {
    assertInterfaceThread();
    // The item belongs to the status area as much as to us: give it back.
    if (m_separator) {
        m_area->removeItem(*m_separator);
    }
}

void MenuBarController::install() {
    assertInterfaceThread();
    // A second call changes nothing and emits nothing, so there is never more than one separator.
    if (m_separator) {
        return;
    }
    m_separator = m_area->addItem(menubar::MenuBarSeparator::expandedWidth,
                                  QString::fromLatin1(autosaveName));
    // The click handler is handed to the status item, so it holds a guarded pointer: once the
    // controller is gone the pointer reads null and the click does nothing.
    QPointer<MenuBarController> self(this);
    m_separator->setButton(QStringLiteral("line.3.vertical"),
                           localized(module, QStringLiteral("Tepsi ayırıcısı")), [self] {
                               if (self) {
                                   self->toggle();
                               }
                           });
    // The visibility may already be collapsed, since setVisibility() also works without a
    // separator. The item was added at the expanded width and gets its real length here.
    apply();
    qCInfo(lcMenuBar) << "tepsi ayırıcısı kuruldu";
    emit changed();
}

void MenuBarController::remove() {
    assertInterfaceThread();
    if (!m_separator) {
        return;
    }
    // The area takes the item by reference, so it has to be told before reset() destroys the item.
    m_area->removeItem(*m_separator);
    m_separator.reset();
    // Set directly rather than through setVisibility(): the next install starts expanded, no usage
    // event is sent and changed() is emitted once.
    m_visibility = MenuBarVisibility::expanded;
    m_separatorScreen.reset();
    emit changed();
}

void MenuBarController::toggle() {
    assertInterfaceThread();
    setVisibility(m_visibility == MenuBarVisibility::expanded ? MenuBarVisibility::collapsed
                                                              : MenuBarVisibility::expanded);
}

void MenuBarController::setVisibility(MenuBarVisibility visibility) {
    assertInterfaceThread();
    if (visibility == m_visibility) {
        return;
    }
    // Sent after the equality check, so just real switches count, whether they come from a click
    // or from code.
    Usage::send(UsageEvent::menuBarSeparatorToggled);
    // Stored before apply(), which reads the member to choose the length.
    m_visibility = visibility;
    apply();
    emit changed();
}

void MenuBarController::apply() {
    if (!m_separator) {
        return;
    }
    // Without a main screen the fallback width is used: collapsed, the item becomes 1512 points
    // long. Expanded, it is 12 points long on any screen.
    const std::optional<QRectF> main = m_mainScreenFrame();
    const double screenWidth = main ? main->width() : fallbackScreenWidth;
    m_separator->setLength(menubar::MenuBarSeparator::width(m_visibility, screenWidth));
    // The item's own screen wins over the main one, as the separator may stand on another display.
    // The main screen's frame is kept when the item reports none, and with neither the stored
    // frame is empty, so isPlaced() is false and hiddenCount() is 0.
    const std::optional<QRectF> own = m_separator->windowScreenFrame();
    m_separatorScreen = own ? own : main;
}

bool MenuBarController::isPlaced() const {
    if (!m_separator || !m_separatorScreen) {
        return false;
    }
    const std::optional<QRectF> window = m_separator->windowFrame();
    return window && isSeparatorPlaced(*window, *m_separatorScreen);
}

int MenuBarController::hiddenCount() const {
    if (m_visibility != MenuBarVisibility::collapsed || !m_separator || !m_separatorScreen) {
        return 0;
    }
    // None means the list could not be read, which is logged; an empty list is a valid answer and
    // counts as 0 without a message.
    const std::optional<QList<QRectF>> frames = m_area->statusItemFrames();
    if (!frames) {
        qCCritical(lcMenuBar) << "pencere listesi alınamadı; gizli öğe sayılamıyor";
        return 0;
    }
    // The shift is how much the item has grown: at a length of 1512 it is 1512 - 12 = 1500 points,
    // the farthest a neighbour can have been pushed.
    return hiddenItemCount(*frames, *m_separatorScreen,
                           m_separator->length() - menubar::MenuBarSeparator::expandedWidth);
}

std::optional<double> MenuBarController::length() const {
    if (!m_separator) {
        return std::nullopt;
    }
    return m_separator->length();
}

QString MenuBarController::diagnostics() const {
    if (!m_separator) {
        return QStringLiteral("[menubar] ayırıcı KURULU DEĞİL\n");
    }
    QString report;
    report += QStringLiteral("[menubar] durum=%1 length=%2\n")
                  .arg(rawText(m_visibility), decimal(m_separator->length()));
    report += QStringLiteral("[menubar] pencere=%1\n").arg(frameText(m_separator->windowFrame()));
    report += QStringLiteral("[menubar] ekran=%1\n").arg(frameText(m_separatorScreen));
    // Both values are worked out during this call, so a failed read of the window list also logs
    // its error while the report is built.
    report += QStringLiteral("[menubar] yerleşti=%1 gizliSayım=%2\n")
                  .arg(isPlaced() ? QStringLiteral("true") : QStringLiteral("false"))
                  .arg(hiddenCount());
    return report;
}

void MenuBarController::dumpDiagnostics() const {
    // The byte array has to outlive the write, which uses its buffer. Written by size, the text is
    // not taken as a format string.
    const QByteArray text = diagnostics().toUtf8();
    std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
    std::fflush(stderr);
}

} // namespace orvel
