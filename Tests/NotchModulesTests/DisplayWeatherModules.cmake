# Tests of the system display, weather and charger modules.
