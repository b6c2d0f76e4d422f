# Tests of the window placement, force-delete and menu-bar modules.
