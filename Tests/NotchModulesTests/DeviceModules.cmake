# Tests of the Focus, Bluetooth and downloads modules.
