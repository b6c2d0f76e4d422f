# The Focus, Bluetooth and downloads modules.
