# The now-playing module.
