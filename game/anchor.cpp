// The game library needs one source before the game classes arrive.
namespace pw { int gameLibraryAnchor = 0; }
