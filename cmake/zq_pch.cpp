// The one precompiled header every target of the tree reuses.
