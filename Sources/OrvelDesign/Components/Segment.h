#pragma once

#include "OrvelDesign/Components/Component.h"
#include "OrvelDesign/Components/PreparedText.h"
#include "OrvelDesign/Metrics.h"
#include "OrvelDesign/Shape.h"

#include <QList>
#include <QStringList>

#include <functional>

namespace orvel {

// Read and write access to a value the caller owns.
template <typename T> struct OvBinding {
    std::function<T()> get;
    std::function<void(const T&)> set;
};

class OvSegmentBase;

// One option of a segmented control: a capsule whose highlight follows the selection.
class OvSegmentOption final : public OvComponent {
    Q_OBJECT
public:
    static constexpr double horizontalPadding = 13;
    static constexpr double verticalPadding = 5;

    OvSegmentOption(OvSegmentBase* control, int index, const QString& title);

    [[nodiscard]] bool isSelected() const { return m_selected; }
    [[nodiscard]] OvAnimatedValue& selectionAnimation() { return *m_selection; }
    [[nodiscard]] QColor textColor() const;
    [[nodiscard]] QColor fillColor() const;
    [[nodiscard]] const QFont& titleFont() const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }
    void paint(QPainter& painter) const override;
    [[nodiscard]] bool isAccessibilitySelected() const override { return m_selected; }

protected:
    // The capsule, not its corners, takes clicks.
    bool hitTest(const QPointF& point) const override;

private:
    friend class OvSegmentBase;
    void setSelected(bool selected, bool animated);

    bool m_selected = false;
    OvAnimatedValue* m_selection;
    OvPreparedText m_regular;
    OvPreparedText m_strong;
    OvContinuousShape m_capsule{Ov::Radius::pill};
};

// A row of text options on a quiet capsule track; the option whose value equals the selection
// is shown selected. The control keeps no selection of its own: clicking writes the option's
// value through the binding, and a caller that changes its storage calls refresh().
class OvSegmentBase : public OvComponent {
    Q_OBJECT
public:
    static constexpr double trackPadding = 3;

    [[nodiscard]] int optionCount() const { return static_cast<int>(m_options.size()); }
    [[nodiscard]] OvSegmentOption* option(int index) const { return m_options.at(index); }
    // Index of the selected option, or -1 when the selection equals none of them.
    [[nodiscard]] int selectedIndex() const;
    // Re-reads the selection; the highlight moves with OvMotion::control.
    void refresh();

    [[nodiscard]] QColor trackColor() const;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }
    void paint(QPainter& painter) const override;
    [[nodiscard]] QAccessible::Role accessibleRole() const override {
        return QAccessible::PageTabList;
    }

protected:
    OvSegmentBase(const QStringList& titles, QWidget* parent);
    void resizeEvent(QResizeEvent* event) override;

    [[nodiscard]] virtual bool isSelectedOption(int index) const = 0;
    virtual void choose(int index) = 0;
    void readSelection(bool animated);

private:
    friend class OvSegmentOption;
    void optionClicked(int index);
    void layoutOptions();

    QList<OvSegmentOption*> m_options;
    OvContinuousShape m_track{Ov::Radius::pill};
};

template <typename T> class OvSegment final : public OvSegmentBase {
public:
    struct Option {
        T value;
        QString title;
        Option(T value, QString title)
            : value(std::move(value))
            , title(std::move(title)) {}
        [[nodiscard]] const T& id() const { return value; }
    };

    OvSegment(OvBinding<T> selection, QList<Option> options, QWidget* parent = nullptr)
        : OvSegmentBase(titlesOf(options), parent)
        , m_selection(std::move(selection))
        , m_values(valuesOf(options)) {
        // The first reading shows the selection at once, without animating from nothing.
        readSelection(false);
    }

protected:
    bool isSelectedOption(int index) const override {
        return m_selection.get && m_selection.get() == m_values.at(index);
    }
    void choose(int index) override {
        if (m_selection.set) {
            m_selection.set(m_values.at(index));
        }
    }

private:
    static QStringList titlesOf(const QList<Option>& options) {
        QStringList titles;
        for (const Option& option : options) {
            titles.append(option.title);
        }
        return titles;
    }
    static QList<T> valuesOf(const QList<Option>& options) {
        QList<T> values;
        for (const Option& option : options) {
            values.append(option.value);
        }
        return values;
    }

    OvBinding<T> m_selection;
    QList<T> m_values;
};

} // namespace orvel
