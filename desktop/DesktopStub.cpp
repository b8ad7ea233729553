// Keeps the desktop library non-empty while it has only a main.
