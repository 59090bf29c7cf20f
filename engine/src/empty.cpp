// Placeholder so an engine area without sources still forms a library.
