// SQLite-backed preference store.
