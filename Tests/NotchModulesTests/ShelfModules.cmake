# Tests of the file shelf module.
