# The screenshot module.
