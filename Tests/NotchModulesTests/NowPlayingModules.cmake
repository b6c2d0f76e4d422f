# Tests of the now-playing module.
