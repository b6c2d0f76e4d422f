# Tests of the dictation module.
