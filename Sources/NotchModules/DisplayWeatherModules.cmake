# The system display, weather and charger modules.
