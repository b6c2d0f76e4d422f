# The notifications and timer modules.
