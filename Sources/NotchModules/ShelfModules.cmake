# The file shelf module.
