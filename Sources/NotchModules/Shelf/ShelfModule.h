#pragma once

#include "NotchKit/NotchModule.h"
#include "OrvelBase/Date.h"
#include "OrvelBase/Scheduler.h"

#include <QIcon>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class QMimeData;

namespace orvel {

class FileRevealer;
class Workspace;

// A short list of files put aside for a moment: files dropped on the notch, saved screenshots.
// The shelf holds references, never copies, and only in memory, so every launch starts empty. It
// shows a tray with the count beside the calm notch, a hint when files arrive, a strip of its
// files in the expanded notch and a panel with a selection that can go to force delete.
class ShelfModule : public NotchModule {
    Q_OBJECT

public:
    static constexpr double paneWidth = 1060;
    static constexpr double paneHeight = 300;
    static constexpr int defaultCapacity = 12;
    // How long the hint of a drop stays after the latest drop.
    static constexpr TimeInterval eventDuration = 2;

    // One file on the shelf.
    struct Item {
        // The identity for duplicates, removal, selection and list keys: the file's canonical
        // URL (absolute, clean, symbolic links resolved as far as they exist), so one file
        // reached by two paths is one item. A URL that names no local file keeps its own text.
        QString id;
        // The URL as it was given.
        QUrl url;
        // The last path component of `url`.
        QString name;
        Date addedAt;

        Item() = default;
        Item(const QUrl& url, Date addedAt);

        friend bool operator==(const Item&, const Item&) = default;
    };

    // The desktop services the views use to show, open and reveal a file.
    struct Services {
        // Opens a file with its default application; the application's workspace when null.
        std::shared_ptr<Workspace> workspace;
        // Shows a file selected in the file manager; the desktop's when null.
        std::shared_ptr<FileRevealer> revealer;
        // The icon for a file path; the desktop icon theme's when empty.
        std::function<QIcon(const QString& path)> icon;
    };

    // The canonical form `Item::id` holds for `url`.
    [[nodiscard]] static QString canonicalID(const QUrl& url);

    // Empty `now` reads the system clock.
    explicit ShelfModule(Scheduler& scheduler, std::function<Date()> now = {},
                         Services services = {}, QObject* parent = nullptr);
    ~ShelfModule() override;

    // MARK: NotchModule
    [[nodiscard]] QString id() const override;
    [[nodiscard]] QString displayName() const override { return m_displayName; }
    void activate() override {}
    void deactivate() override;
    [[nodiscard]] QWidget* glyphView(QWidget* parent) override;
    [[nodiscard]] QWidget* eventView(QWidget* parent) override;
    [[nodiscard]] QWidget* expandedView(QWidget* parent) override;
    [[nodiscard]] QWidget* focusedView(QWidget* parent) override;
    [[nodiscard]] int expandedOrder() const override { return 50; }
    [[nodiscard]] std::optional<QSizeF> focusedSize() const override {
        return QSizeF(paneWidth, paneHeight);
    }
    [[nodiscard]] std::optional<NotchToolDescriptor> toolDescriptor() const override;
    [[nodiscard]] QString toolMeta() const override;

    // MARK: the shelf
    // Puts the files not yet on the shelf in front, newest first, in the order given; a file
    // listed twice (also through a symbolic link) is taken once. Keeps at most `capacity` items,
    // dropping the oldest. Returns how many items it made, also those dropped again.
    int add(const QList<QUrl>& urls);
    // Takes every item with the item's id off the shelf.
    void remove(const Item& item);
    void clear();
    // Takes off the items whose file no longer exists; nothing runs it unasked.
    void pruneMissing();

    [[nodiscard]] const QList<Item>& items() const { return m_items; }
    void setItems(const QList<Item>& items);
    [[nodiscard]] int capacity() const { return m_capacity; }
    void setCapacity(int capacity);

    // Where the panel's "send to force delete" goes; the module itself never calls it.
    [[nodiscard]] const std::function<void(const QList<QUrl>&)>& onSendToForceDelete() const {
        return m_onSendToForceDelete;
    }
    void setOnSendToForceDelete(std::function<void(const QList<QUrl>&)> handler) {
        m_onSendToForceDelete = std::move(handler);
    }

    // MARK: what the views use
    [[nodiscard]] Scheduler& scheduler() const { return m_scheduler; }
    [[nodiscard]] QIcon icon(const Item& item) const;
    // Opens the file with its default application; a file that is gone fails silently.
    void open(const Item& item) const;
    // Shows the file selected in the file manager (its folder where no file manager answers).
    void reveal(const Item& item) const;
    // What a drag out of the notch carries: the file's URL. Each call counts as one drag.
    [[nodiscard]] static QMimeData* dragData(const Item& item);
    // Drags the item out as its file URL from `source`; the item stays on the shelf.
    static void startDrag(QWidget* source, const Item& item, const QPixmap& preview);

signals:
    // The items changed (every other reading of the module follows `changed()`).
    void itemsChanged();

private:
    void emitDropEvent();
    void itemsDidChange();

    Scheduler& m_scheduler;
    std::function<Date()> m_now;
    Services m_services;
    QString m_displayName;
    QList<Item> m_items;
    int m_capacity = defaultCapacity;
    TaskHandle m_eventClear;
    std::function<void(const QList<QUrl>&)> m_onSendToForceDelete;
};

[[nodiscard]] std::size_t qHash(const ShelfModule::Item& item, std::size_t seed = 0);

} // namespace orvel
