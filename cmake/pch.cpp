// Precompiled-header anchor.
