/*
 * Builds the window content once and then keeps it in step with the model. A click, a drop or a
 * chosen file calls the model and changes no widget itself; the model's change signal queues one
 * `refresh`, which reads the whole state again and writes it into the existing widgets. Only the
 * rows come and go, each kept under its item's address. The expanded row is the view's own state,
 * so `toggle` queues a refresh itself. The build methods must all have run before the first
 * `refresh`, because it uses their widgets without checking for null.
 */
#include "ForceDeleteUI/ForceDeleteView.h"

#include "DirarIvezuzIri/PrivilegedHelperClient.h"
#include "ForceDeleteUI/ForceDeleteRow.h"
#include "ForceDeleteUI/Texts.h"
#include "OrvelBase/Localization.h"
#include "OrvelDesign/Components/Controls.h"
#include "OrvelDesign/Components/Indicators.h"
#include "OrvelDesign/Components/Segment.h"
#include "OrvelDesign/Environment.h"
#include "OrvelDesign/Palette.h"
#include "OrvelDesign/Shape.h"
#include "OrvelDesign/Typography.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace orvel {

namespace {

// The colour goes in through the label's own palette, under the role QLabel draws plain text with,
// so the font and colour of other labels stay as they are. The parent owns the label.
QLabel* textLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

// The style sheet gives the disabled state its own colour, so a later `setEnabled(false)` shows
// without further work here. `name()` yields "#rrggbb", so an alpha value in either colour would
// be lost.
QPushButton* borderlessButton(const QString& title, QWidget* parent) {
    auto* button = new QPushButton(title, parent);
    button->setFlat(true);
    button->setFont(Ov::UI::control());
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 2px 4px; color: "
                                         "%1; } QPushButton:disabled { color: %2; }")
                              .arg(Ov::Cobalt::c600().name(), Ov::Ink::c400().name()));
    return button;
}

// Keeps order and duplicates and drops addresses that are not local files: from a file, a web
// address and another file, the two files remain. The result may be empty.
QList<QUrl> localFiles(const QList<QUrl>& urls) {
    QList<QUrl> files;
    for (const QUrl& url : urls) {
        if (url.isLocalFile()) {
            files.append(url);
        }
    }
    return files;
}

// The run button: the mode's title on a filled rounded rectangle, faded while nothing is left.
class RunButton final : public QAbstractButton {
public:
    // The fixed size policy makes the layout take `sizeHint` as it is, so the button neither
    // stretches nor shrinks in the action bar.
    explicit RunButton(QWidget* parent)
        : QAbstractButton(parent) {
        setFont(Ov::UI::strong());
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    // The title decides the width in `sizeHint`, so a new mode needs `updateGeometry` for the
    // layout as well as `update` for the new text and fill.
    void setMode(DeletionMode mode) {
        m_mode = mode;
        setText(title(mode));
        updateGeometry();
        update();
    }
    // Fading is separate from being enabled. While a run is under way with items left, `refresh`
    // disables the button but leaves it in full colour.
    void setFaded(bool faded) {
        m_faded = faded;
        update();
    }
    [[nodiscard]] bool isFaded() const { return m_faded; }

    // Leaves 18 pixels on the left and right of the title and 9 above and below: a title 100 wide
    // and 16 high gives 136 by 34.
    [[nodiscard]] QSize sizeHint() const override {
        const QFontMetrics metrics(font());
        return {metrics.horizontalAdvance(text()) + 36, metrics.height() + 18};
    }

protected:
    // QAbstractButton draws nothing of its own, so the whole look is made here. The opacity is set
    // before the fill and the text, so both fade together.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(m_faded ? 0.45 : 1.0);
        const QColor fill = m_mode == DeletionMode::trash ? Ov::Ink::c700() : Ov::Crimson::c600();
        painter.fillPath(ovContinuousRoundedRect(QRectF(rect()), 6), fill);
        painter.setPen(Qt::white);
        painter.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    // Holds only until the first `refresh` passes in the model's mode; the button has no text
    // before that.
    DeletionMode m_mode = defaultDeletionMode;
    bool m_faded = false;
};

// Paints a fill of its own colour behind its children.
class FilledPanel final : public QWidget {
public:
    FilledPanel(QColor color, QWidget* parent)
        : QWidget(parent)
        , m_color(std::move(color)) {}

protected:
    // The temporary painter ends with the statement, before the children paint. A translucent
    // colour lets what lies beneath the panel show through.
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), m_color); }

private:
    QColor m_color;
};

} // namespace

// The option comes first because the entry views searched for below belong to Qt's widget dialog;
// a native dialog has no such children.
ItemChooserDialog::ItemChooserDialog(QWidget* parent)
    : QFileDialog(parent) {
    // The widget dialog on every desktop: the portal's and the platform's dialogs choose either
    // files or folders, never both at once.
    setOption(QFileDialog::DontUseNativeDialog);
    setFileMode(QFileDialog::ExistingFiles);
    setWindowTitle(localized(textModule, QStringLiteral("Silinecek dosya ya da klasörleri seç")));
    // A plain click would replace the selection, leaving a held Ctrl (which few know of here) or
    // a drag onto the window as the only ways to add several items.
    for (const char* name : {"listView", "treeView"}) {
        // These are the object names Qt gives its two entry views. If one is not found, that view
        // keeps its usual selection mode and the dialog still works.
        if (auto* entries = findChild<QAbstractItemView*>(QLatin1String(name))) {
            entries->setSelectionMode(QAbstractItemView::MultiSelection);
        }
    }
}

// Decides between taking the selection and leaving the work to QFileDialog. The selection is taken
// only if every path in it exists and the typed text does not end in "/".
void ItemChooserDialog::accept() {
    const auto* nameEdit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    const bool goesToFolder = nameEdit && nameEdit->text().endsWith(QLatin1Char('/'));
    QList<QUrl> chosen;
    for (const QString& path : selectedFiles()) {
        // `exists` follows links, so a link whose target is gone counts as missing; the second
        // test lets the link itself be chosen. One path that is really missing discards the whole
        // list: with three names and the second mistyped, none is taken.
        if (!QFileInfo(path).exists() && !QFileInfo(path).isSymLink()) {
            chosen.clear();
            break;
        }
        chosen.append(QUrl::fromLocalFile(path));
    }
    if (goesToFolder || chosen.isEmpty()) {
        // The dialog's own handling: it goes into a folder, or says that a typed name is missing.
        QFileDialog::accept();
        return;
    }
    // Set before the dialog closes, because the `accepted` signal is sent from within the accept
    // call and its receiver reads `chosen` at once.
    m_chosen = chosen;
    // Past QFileDialog::accept, which would go into a chosen folder instead of taking it.
    QDialog::accept();
}

// The three functions given to `m_rows` are the key of an item, the making of its row and the
// update of a row that stays. They capture `this` but first run in the `refresh` at the end, when
// every widget exists.
ForceDeleteView::ForceDeleteView(ForceDeleteModel& model, std::function<void()> onClose,
                                 QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_onClose(std::move(onClose))
    , m_rows({[](const ForceDeleteItem& item) { return item.url.toString(); },
              [this](const ForceDeleteItem& item) { return makeRow(item); },
              [this](ForceDeleteRow& row, const ForceDeleteItem& item) {
                  // The selection holds one path at most, so this comparison expands one row and
                  // collapses the one that was open before.
                  row.present(item, m_selection == item.id(), m_model.policy());
              }}) {
    setFixedSize(contentWidth, contentHeight);
    setAcceptDrops(true);
    setOvSurface(this, OvSurfaceKind::light);
    // The list's scroll area and every plain child stand on the paper, not the style's grey.
    QPalette paper = palette();
    paper.setColor(QPalette::Window, Ov::Paper::c100());
    paper.setColor(QPalette::Base, Ov::Paper::c100());
    setPalette(paper);
    // The default chooser returns at once, since `open` does not wait for an answer; the files
    // arrive later through `done`. With `owner` as the connection's context, no call is made once
    // the owner is gone.
    m_chooser = [](QWidget* owner, std::function<void(QList<QUrl>)> done) {
        auto* dialog = new ItemChooserDialog(owner);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        // The dialog is deleted once closed, after this signal.
        QObject::connect(dialog, &QDialog::accepted, owner,
                         [dialog, done] { done(dialog->chosen()); });
        dialog->open();
    };

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader());
    column->addWidget(new OvHairline(Qt::Horizontal, this));
    column->addWidget(buildBanner());
    // The order of the pages matters: `rebuildRows` picks them by index, 0 for the drop zone and 1
    // for the list.
    m_body = new QStackedLayout;
    m_body->addWidget(buildDropZone());
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_list = new QWidget;
    // With no background of their own, the list and the viewport let the paper colour through.
    m_list->setAutoFillBackground(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(16, 16, 16, 16);
    m_listLayout->setSpacing(8);
    m_listLayout->addStretch(1);
    m_scroll->setWidget(m_list);
    m_body->addWidget(m_scroll);
    column->addLayout(m_body, 1);
    column->addWidget(new OvHairline(Qt::Horizontal, this));
    column->addWidget(buildActionBar());
    // This layer belongs to no layout, so `refresh` and `resizeEvent` must give it its geometry.
    m_working = buildWorkingLayer();

    // Later changes arrive queued, but the first `refresh` runs directly, so the labels left empty
    // by the build methods are filled before the view is shown.
    connect(&m_model, &ForceDeleteModel::changed, this, &ForceDeleteView::scheduleRefresh);
    refresh();
}

// The summary label starts empty; `refresh` fills it and also decides whether the clear button is
// shown and enabled.
QWidget* ForceDeleteView::buildHeader() {
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(20, 16, 20, 16);
    row->setSpacing(12);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(textLabel(localized(textModule, QStringLiteral("Zorla Sil")), Ov::UI::title(),
                                Ov::Ink::c900(), header));
    m_summary = textLabel(QString(), Ov::UI::caption(), Ov::Ink::c500(), header);
    titles->addWidget(m_summary);
    row->addLayout(titles);
    row->addStretch(1);
    m_clear = borderlessButton(localized(textModule, QStringLiteral("Listeyi boşalt")), header);
    connect(m_clear, &QPushButton::clicked, this, [this] { m_model.removeAll(); });
    row->addWidget(m_clear);
    row->addWidget(new OvIconButton(
        QStringLiteral("xmark"), 12, 26, localized(textModule, QStringLiteral("Kapat")),
        [this] {
            // The close function may be empty; the button then does nothing.
            if (m_onClose) {
                m_onClose();
            }
        },
        header));
    return header;
}

// Only the frame of the banner is made here. `refresh` sets its text, from a failure or a pending
// approval, and shows it only when the model needs the helper.
QWidget* ForceDeleteView::buildBanner() {
    m_banner = new FilledPanel(ovWithOpacity(Ov::Amber::c600(), 0.12), this);
    auto* row = new QHBoxLayout(m_banner);
    row->setContentsMargins(20, 12, 20, 12);
    row->setSpacing(8);
    m_bannerSymbol = new SymbolView(QStringLiteral("lock.trianglebadge.exclamationmark"), 13,
                                    Ov::Amber::c600(), 0, m_banner);
    row->addWidget(m_bannerSymbol, 0, Qt::AlignTop);
    m_bannerText = textLabel(QString(), Ov::UI::control(), Ov::Ink::c700(), m_banner);
    m_bannerText->setWordWrap(true);
    row->addWidget(m_bannerText, 1);
    m_approval = borderlessButton(localized(textModule, QStringLiteral("Ayarları aç")), m_banner);
    connect(m_approval, &QPushButton::clicked, this, [this] { m_model.openApprovalSettings(); });
    row->addWidget(m_approval, 0, Qt::AlignTop);
    return m_banner;
}

// Shown while the list is empty. It accepts no drops itself: Qt passes a drag over it to the
// nearest ancestor that does, which is the view, so drops work the same over the list.
QWidget* ForceDeleteView::buildDropZone() {
    m_dropZone = new QWidget(this);
    auto* column = new QVBoxLayout(m_dropZone);
    column->setSpacing(12);
    column->addStretch(1);
    column->addWidget(
        new SymbolView(QStringLiteral("arrow.down.doc"), 34, Ov::Ink::c400(), 0, m_dropZone), 0,
        Qt::AlignHCenter);
    column->addWidget(textLabel(localized(textModule, QStringLiteral("Dosya ya da klasör sürükle")),
                                Ov::UI::heading(), Ov::Ink::c700(), m_dropZone),
                      0, Qt::AlignHCenter);
    column->addWidget(
        textLabel(localized(textModule, QStringLiteral("Neyin engellediğini önce gösterir, "
                                                       "sonra siler.")),
                  Ov::UI::control(), Ov::Ink::c500(), m_dropZone),
        0, Qt::AlignHCenter);
    column->addSpacing(6);
    auto* choose =
        borderlessButton(localized(textModule, QStringLiteral("Dosya seç…")), m_dropZone);
    connect(choose, &QPushButton::clicked, this, &ForceDeleteView::chooseFiles);
    column->addWidget(choose, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return m_dropZone;
}

QWidget* ForceDeleteView::buildActionBar() {
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(20, 12, 20, 12);
    row->setSpacing(12);
    QList<OvSegment<DeletionMode>::Option> modes;
    for (const DeletionMode mode : allDeletionModes) {
        modes.append({mode, title(mode)});
    }
    // The picker keeps no mode of its own: it reads and writes the model through the two
    // functions. A mode changed elsewhere therefore shows once `refresh` calls the picker's own
    // refresh.
    auto* modePicker =
        new OvSegment<DeletionMode>({[this] { return m_model.mode(); },
                                     [this](const DeletionMode& mode) { m_model.setMode(mode); }},
                                    modes, bar);
    modePicker->setAccessibleName(localized(textModule, QStringLiteral("Kip")));
    m_modePicker = modePicker;
    row->addWidget(m_modePicker);
    auto* policyPicker = new QComboBox(bar);
    policyPicker->setAccessibleName(localized(textModule, QStringLiteral("Sonlandırma")));
    policyPicker->setFont(Ov::UI::control());
    for (const TerminationPolicy policy : allTerminationPolicies) {
        // The policy is stored as item data, so both directions go by value and not by position,
        // and the order of the entries can change freely.
        policyPicker->addItem(title(policy), static_cast<int>(policy));
    }
    policyPicker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // `activated` is sent only for a choice by the user. Setting the index in `refresh` does not
    // trigger it, so the model is not written back to.
    connect(policyPicker, &QComboBox::activated, this, [this, policyPicker](int index) {
        m_model.setPolicy(static_cast<TerminationPolicy>(policyPicker->itemData(index).toInt()));
    });
    m_policyPicker = policyPicker;
    row->addWidget(m_policyPicker);
    row->addStretch(1);
    auto* run = new RunButton(bar);
    connect(run, &QAbstractButton::clicked, this, [this] { m_model.run(); });
    m_run = run;
    row->addWidget(m_run);
    return bar;
}

// The translucent layer lies over the whole view and keeps clicks from the controls beneath,
// leaving its own cancel button reachable. It does not stop keys going to a control that has the
// focus, so `refresh` also disables the clear button, both pickers and the run button.
QWidget* ForceDeleteView::buildWorkingLayer() {
    auto* layer = new FilledPanel(ovWithOpacity(Ov::Paper::c100(), 0.86), this);
    auto* column = new QVBoxLayout(layer);
    column->setSpacing(12);
    column->addStretch(1);
    auto* spinner = new QProgressBar(layer);
    // A range of 0 to 0 makes QProgressBar show a busy animation instead of a share of work done.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedWidth(160);
    column->addWidget(spinner, 0, Qt::AlignHCenter);
    m_activity = textLabel(QString(), Ov::UI::body(), Ov::Ink::c700(), layer);
    column->addWidget(m_activity, 0, Qt::AlignHCenter);
    m_cancel = borderlessButton(localized(textModule, QStringLiteral("İptal")), layer);
    connect(m_cancel, &QPushButton::clicked, this, [this] { m_model.cancel(); });
    column->addWidget(m_cancel, 0, Qt::AlignHCenter);
    column->addStretch(1);
    layer->hide();
    return layer;
}

// Joins only the counts above zero, in a fixed order. With 2 left, 3 related, 1 deleted and the
// rest zero, the parts are "2 dosya silinecek", "3 ilgili dosya" and "1 silindi", with a dot
// between them. A list that is not empty but has all these counts at zero gives an empty string.
QString ForceDeleteView::summaryLine(const ForceDeleteSummary& summary) {
    if (summary.total == 0) {
        return localized(textModule, QStringLiteral("Silinemeyen dosyaları buraya sürükle."));
    }
    const std::int64_t left = summary.leftToDelete();
    QStringList parts;
    if (left > 0) {
        parts.append(localizedFormat(textModule, QStringLiteral("%lld dosya silinecek"), {left}));
    }
    if (summary.related > 0) {
        parts.append(
            localizedFormat(textModule, QStringLiteral("%lld ilgili dosya"), {summary.related}));
    }
    if (summary.done > 0) {
        parts.append(localizedFormat(textModule, QStringLiteral("%lld silindi"), {summary.done}));
    }
    if (summary.refused > 0) {
        parts.append(
            localizedFormat(textModule, QStringLiteral("%lld reddedildi"), {summary.refused}));
    }
    if (summary.blocked > 0) {
        parts.append(
            localizedFormat(textModule, QStringLiteral("%lld engelli"), {summary.blocked}));
    }
    if (summary.failed > 0) {
        parts.append(
            localizedFormat(textModule, QStringLiteral("%lld başarısız"), {summary.failed}));
    }
    return parts.join(QStringLiteral(" · "));
}

void ForceDeleteView::scheduleRefresh() {
    // Rows are rebuilt after the event that changed the model has been handled: the button that
    // removed an item must not be deleted inside its own click.
    if (m_refreshQueued) {
        // Several changes before control returns to the event loop share one refresh: ten signals
        // in a row queue a single call.
        return;
    }
    m_refreshQueued = true;
    QMetaObject::invokeMethod(this, &ForceDeleteView::refresh, Qt::QueuedConnection);
}

// Writes the whole model state into the widgets, whatever changed, so it can be called at any time
// and repeated without harm.
void ForceDeleteView::refresh() {
    // Cleared before the model is read, so a change signalled during this refresh queues another
    // one instead of being dropped.
    m_refreshQueued = false;
    const ForceDeleteSummary summary = m_model.summary();
    const bool running = m_model.isRunning();
    // Finishing counts as busy only for the run button. The clear button and the pickers are
    // enabled again as soon as the run itself ends.
    const bool busy = running || m_model.isFinishing();
    m_summary->setText(summaryLine(summary));
    m_clear->setVisible(!m_model.items().isEmpty());
    m_clear->setEnabled(!running);

    const PrivilegedHelperStatus status = m_model.helper().status();
    const bool needsHelper = m_model.needsPrivilegedHelper();
    const bool unavailable = status.state == PrivilegedHelperStatus::State::unavailable;
    const bool awaiting = status.state == PrivilegedHelperStatus::State::awaitingApproval;
    // The failure is optional, so it is tested before its message is read.
    if (needsHelper && unavailable && status.failure) {
        m_bannerText->setText(status.failure->message());
    } else if (needsHelper && awaiting) {
        m_bannerText->setText(localized(
            textModule, QStringLiteral("Yönetici izni gereken öğeler için yardımcı servis onay "
                                       "bekliyor.")));
    }
    m_banner->setVisible(needsHelper && (unavailable || awaiting));
    // The button sits inside the banner, so it stays unseen when the banner is hidden, even while
    // approval is pending.
    m_approval->setVisible(awaiting);

    m_modePicker->refresh();
    m_modePicker->setEnabled(!running);
    auto* policyPicker = static_cast<QComboBox*>(m_policyPicker);
    // Looks the entry up by the number `buildActionBar` stored with it; a policy without an entry
    // would give -1 and leave the box with nothing selected.
    policyPicker->setCurrentIndex(policyPicker->findData(static_cast<int>(m_model.policy())));
    m_policyPicker->setEnabled(!running);
    // `RunButton` exists only in this source file, so the member has the base type. The cast holds
    // because `buildActionBar` puts nothing else there.
    auto* run = static_cast<RunButton*>(m_run);
    run->setMode(m_model.mode());
    run->setFaded(summary.leftToDelete() < 1);
    // Being enabled also depends on the run: with 3 items left during a run the button is disabled
    // but not faded, and with 0 left it is both.
    run->setEnabled(!busy && summary.leftToDelete() >= 1);

    m_activity->setText(
        m_model.activity().value_or(localized(textModule, QStringLiteral("Çalışıyor…"))));
    m_working->setVisible(running);
    // Raised each time, because sibling widgets stacked above it would otherwise show over the
    // layer and take clicks.
    if (running) {
        m_working->setGeometry(rect());
        m_working->raise();
    }
    rebuildRows();
}

void ForceDeleteView::rebuildRows() {
    const QList<ForceDeleteItem>& items = m_model.items();
    m_body->setCurrentIndex(items.isEmpty() ? 0 : 1);
    // A selected item that has left the list takes its selection with it, so adding the same path
    // again starts collapsed. This comes before the rows are applied, since making and updating a
    // row both read the selection.
    if (m_selection && std::none_of(items.begin(), items.end(), [&](const ForceDeleteItem& item) {
            return item.id() == *m_selection;
        })) {
        m_selection.reset();
    }
    // Each listed item keeps its row; an engine event changes one item, and only that row
    // rebuilds its contents, so a run over many items does not rebuild every row per event.
    if (m_rows.apply(items)) {
        // The layout is touched only when `apply` returns true; otherwise the widgets stay where
        // they are.
        placeInOrder(*m_listLayout, m_rows.widgets());
    }
}

// The path and the item are captured by value, since the row's actions run long after the
// reference passed in may have ended.
ForceDeleteRow* ForceDeleteView::makeRow(const ForceDeleteItem& item) {
    const QString path = item.id();
    // The actions need only the item's address, which never changes.
    const ForceDeleteItem listed(item.url, std::nullopt, ForceDeleteOutcome::pending());
    // The functions are matched by position, so they must follow the order of the members in
    // `Actions`: toggle, remove, toggle one related file, set all related files.
    ForceDeleteRow::Actions actions{
        [this, path] { toggle(path); },
        [this, listed] { m_model.remove(listed); },
        [this, listed](const RelatedFile& file) { m_model.toggleRelated(file, listed); },
        [this, listed](bool selected) { m_model.setAllRelated(selected, listed); },
    };
    // An empty selection compares unequal to every path, so the row then starts collapsed.
    return new ForceDeleteRow(item, m_selection == path, m_model.policy(), std::move(actions),
                              m_list);
}

// At most one row is open: with A open, toggling B closes A and opens B, and toggling B again
// leaves none open. The refresh is queued because this runs inside the row's own click.
void ForceDeleteView::toggle(const QString& path) {
    if (m_selection == path) {
        m_selection.reset();
    } else {
        m_selection = path;
    }
    scheduleRefresh();
}

bool ForceDeleteView::acceptDrop(const QMimeData& data) {
    if (!data.hasUrls()) {
        return false;
    }
    // The return value speaks of addresses, not of files added: a drop with only a web address
    // hands the model an empty list and still returns true.
    m_model.add(localFiles(data.urls()));
    return true;
}

void ForceDeleteView::chooseFiles() {
    if (!m_chooser) {
        return;
    }
    // A chooser may answer after the view has been destroyed; the guarded pointer is then null and
    // the answer is dropped.
    QPointer<ForceDeleteView> self(this);
    m_chooser(this, [self](const QList<QUrl>& urls) {
        if (self) {
            self->m_model.add(localFiles(urls));
        }
    });
}

void ForceDeleteView::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), Ov::Paper::c100());
}

// The layer exists by the time this runs: a widget not yet shown gets its resize event only when
// it is about to be shown, after the constructor.
void ForceDeleteView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_working->setGeometry(rect());
}

void ForceDeleteView::dragEnterEvent(QDragEnterEvent* event) {
    // Any address is enough here, local or not, so a mixed drag is accepted; `acceptDrop` picks
    // out the local files at the drop.
    if (event->mimeData()->hasUrls()) {
        event->acceptProposedAction();
    }
}

void ForceDeleteView::dragMoveEvent(QDragMoveEvent* event) {
    if (event->mimeData()->hasUrls()) {
        event->acceptProposedAction();
    }
}

void ForceDeleteView::dropEvent(QDropEvent* event) {
    // A drop without addresses is left unaccepted and does not reach the model.
    if (acceptDrop(*event->mimeData())) {
        event->acceptProposedAction();
    }
}

} // namespace orvel
