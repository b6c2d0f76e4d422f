# The dictation module.
