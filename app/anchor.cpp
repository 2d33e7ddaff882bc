namespace pw { int appLibraryAnchor = 0; }
