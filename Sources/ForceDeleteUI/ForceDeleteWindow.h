#pragma once

#include "SubsystemSeams/ForceDeleteSeam.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <memory>

namespace orvel {

class ForceDeleteModel;
class ForceDeleteView;
class PrivilegedHelperClient;

// The top-level window around the view; tells its controller when it closes.
class ForceDeleteWindow final : public QWidget {
    Q_OBJECT
public:
    ForceDeleteWindow(ForceDeleteModel& model, std::function<void()> onClose);
    [[nodiscard]] ForceDeleteView* view() const { return m_view; }

signals:
    void closing();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    ForceDeleteView* m_view;
};

// Shows the force-delete window on demand. Keeps the model for the life of the process, so the
// list survives closing and opening the window again; each opening builds a new window, and
// closing it in any way cancels a running deletion.
class ForceDeleteWindowController final : public QObject, public ForceDeleteSeam {
    Q_OBJECT
public:
    explicit ForceDeleteWindowController(std::unique_ptr<ForceDeleteModel> model,
                                         QObject* parent = nullptr);
    // Also keeps the helper client the model works with, and outlives the model with it.
    ForceDeleteWindowController(std::unique_ptr<PrivilegedHelperClient> helper,
                                std::unique_ptr<ForceDeleteModel> model, QObject* parent = nullptr);
    ~ForceDeleteWindowController() override;

    // Adds the items (when there are any) and shows the window, or brings it to the front.
    void present(const QList<QUrl>& items) override;
    void close();

    [[nodiscard]] bool isOpen() const { return !m_window.isNull(); }
    [[nodiscard]] ForceDeleteWindow* window() const { return m_window.data(); }
    [[nodiscard]] ForceDeleteModel& model() const { return *m_model; }

private:
    void windowWillClose();
    void forgetWindow();

    std::unique_ptr<PrivilegedHelperClient> m_helper;
    std::unique_ptr<ForceDeleteModel> m_model;
    QPointer<ForceDeleteWindow> m_window;
    // Windows closed but not yet deleted (they delete themselves at the next turn).
    QList<QPointer<ForceDeleteWindow>> m_closedWindows;
};

} // namespace orvel
