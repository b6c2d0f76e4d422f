#pragma once

// Binding one field of the settings to one control. The store is the only copy of the settings:
// a control shows the field as the store holds it now and again after every accepted write (from
// this control, another tab, an import or a reset), and each change the user makes is one write
// through the store, which ignores a value equal to the stored one. Showing a value never writes
// it back. Interface thread only.

#include "OrvelBase/InterfaceThread.h"
#include "OrvelCore/SettingsStore.h"
#include "SettingsUI/SettingsComponents.h"

#include <QCheckBox>
#include <QPointer>
#include <QSignalBlocker>
#include <QSlider>

#include <cmath>
#include <cstdint>
#include <functional>

namespace orvel {

// Calls `show` with the field's value now and after every accepted write, for as long as
// `context` lives.
template <typename T>
void followField(SettingsStore& store, T Settings::*field, QObject* context,
                 std::function<void(const T&)> show) {
    assertInterfaceThread();
    show(store.value(field));
    QPointer<SettingsStore> weakStore(&store);
    QObject::connect(&store, &SettingsStore::changed, context, [weakStore, field, show] {
        if (weakStore) {
            show(weakStore->value(field));
        }
    });
}

// A switch (a check box without text) of a Boolean field.
inline QCheckBox* boundToggle(SettingsStore& store, bool Settings::*field) {
    auto* toggle = new QCheckBox;
    followField<bool>(store, field, toggle, [toggle](bool on) {
        const QSignalBlocker quiet(toggle);
        toggle->setChecked(on);
    });
    QPointer<SettingsStore> weakStore(&store);
    QObject::connect(toggle, &QCheckBox::toggled, toggle, [weakStore, field](bool on) {
        if (weakStore) {
            weakStore->set(field, on);
        }
    });
    return toggle;
}

// A duration picker of a field of seconds over `options`.
inline DurationPicker* boundDurationPicker(SettingsStore& store, double Settings::*field,
                                           QList<DurationPicker::Option> options) {
    auto* picker = new DurationPicker(std::move(options));
    followField<double>(store, field, picker, [picker](double seconds) {
        const QSignalBlocker quiet(picker);
        picker->setSeconds(seconds);
    });
    QPointer<SettingsStore> weakStore(&store);
    QObject::connect(picker, &DurationPicker::secondsChosen, picker,
                     [weakStore, field](double seconds) {
                         if (weakStore) {
                             weakStore->set(field, seconds);
                         }
                     });
    return picker;
}

// A value text beside a stepper of a whole-number field in [minimum, maximum]; `text` gives the
// text of a value.
inline StepperValue* boundStepperValue(SettingsStore& store, std::int64_t Settings::*field,
                                       std::int64_t minimum, std::int64_t maximum,
                                       std::function<QString(std::int64_t)> text) {
    auto* stepper = new Stepper(minimum, maximum);
    auto* control = new StepperValue(stepper);
    control->reserveWidthFor({text(minimum), text(maximum)});
    followField<std::int64_t>(store, field, control, [control, stepper, text](std::int64_t value) {
        const QSignalBlocker quiet(stepper);
        stepper->setValue(value);
        control->setText(text(value));
    });
    QPointer<SettingsStore> weakStore(&store);
    QObject::connect(stepper, &Stepper::stepped, control, [weakStore, field](std::int64_t value) {
        if (weakStore) {
            weakStore->set(field, value);
        }
    });
    return control;
}

// A continuous slider of a real field over [minimum, maximum]; every position the user passes
// through while dragging is written. A stored value outside the range is shown at the nearer end
// and left as it is until the user moves the slider.
inline QSlider* boundSlider(SettingsStore& store, double Settings::*field, double minimum,
                            double maximum) {
    // Fine enough that the slider feels continuous.
    constexpr int resolution = 1000;
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setRange(int(std::lround(minimum * resolution)),
                     int(std::lround(maximum * resolution)));
    slider->setFixedWidth(120);
    followField<double>(store, field, slider, [slider](double value) {
        const QSignalBlocker quiet(slider);
        slider->setValue(int(std::lround(value * resolution)));
    });
    QPointer<SettingsStore> weakStore(&store);
    QObject::connect(slider, &QSlider::valueChanged, slider, [weakStore, field](int position) {
        if (weakStore) {
            weakStore->set(field, double(position) / resolution);
        }
    });
    return slider;
}

} // namespace orvel
