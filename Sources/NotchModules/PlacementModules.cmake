# The window placement, force-delete and menu-bar modules.
