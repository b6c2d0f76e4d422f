# Tests of the notifications and timer modules.
