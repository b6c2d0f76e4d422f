/*
 * Converts a temperature from the unit it was delivered in to Celsius, leaving the stored value
 * unchanged.
 */
#include "Platform/Weather/WeatherService.h"

namespace orvel {

double Temperature::celsius() const {
    switch (unit) {
    case Unit::celsius:
        return value;
    case Unit::fahrenheit:
        return (value - 32) * 5 / 9;
    case Unit::kelvin:
        return value - 273.15;
    }
    return value;
}

} // namespace orvel
