# Tests of the screenshot module.
