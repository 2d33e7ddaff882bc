#pragma once
// Names of the play scene's objects that the drivers and the tests look up.
namespace pw::names {

// World
inline constexpr const char* kGround = "ground";
inline constexpr const char* kPond = "pond";
inline constexpr const char* kSky = "sky";
inline constexpr const char* kSun = "sun";
inline constexpr const char* kMainCamera = "mainCamera";
inline constexpr const char* kFaceCamera = "faceCamera";
inline constexpr const char* kLetterPlaces = "letterPlaces";  // parent of every letter place
inline constexpr const char* kSplasher = "splasher";

// The girl: the pickups know her by "Girl" in her name.
inline constexpr const char* kGirl = "Girl";
inline constexpr const char* kGirlVoice = "girlVoice";
inline constexpr const char* kVoices = "voices";

// The game
inline constexpr const char* kController = "gameController";
inline constexpr const char* kHolder = "singltons";
inline constexpr const char* kBgMusic = "bgMusic";
inline constexpr const char* kInitMusic = "initMusic";

// The interface
inline constexpr const char* kCanvas = "canvas";
inline constexpr const char* kHeart = "heart";  // "heart0" .. "heart2"
inline constexpr const char* kPoints = "points";
inline constexpr const char* kWordRow = "wordRow";
inline constexpr const char* kFindWord = "findWord";
inline constexpr const char* kMeaning = "meaning";
inline constexpr const char* kWordPanel = "wordPanel";
inline constexpr const char* kWord = "word";
inline constexpr const char* kRedFrame = "redFrame";
inline constexpr const char* kJoystick = "joystick";
inline constexpr const char* kJoystickKnob = "joystick-knob";
inline constexpr const char* kStartButton = "startBtn";
inline constexpr const char* kHintButton = "hintBtn";
inline constexpr const char* kPlayButton = "playBtn";
inline constexpr const char* kWinAllPanel = "winAllPanel";
inline constexpr const char* kFinalScores = "finalScores";
inline constexpr const char* kLevelsSlider = "levelsSlider";
inline constexpr const char* kScrollView = "scrlView";
inline constexpr const char* kViewport = "viewport";
inline constexpr const char* kScrollContent = "content";
inline constexpr const char* kLevelSub = "levelSub";
inline constexpr const char* kLevelMain = "levelMain";
inline constexpr const char* kMenu = "UIManager";
inline constexpr const char* kLevelsButton = "levelsBtn";  // slides the level list in and out
inline constexpr const char* kCaption = "caption";
inline constexpr const char* kCameraButton = "cameraBtn";
inline constexpr const char* kSoundButton = "soundBtn";
inline constexpr const char* kPauseButton = "pauseBtn";
inline constexpr const char* kUpButton = "upBtn";
inline constexpr const char* kDownButton = "downBtn";
inline constexpr const char* kJumpButton = "jumpBtn";
inline constexpr const char* kControls = "controls";    // carries the camera/sound/pause wiring
inline constexpr const char* kWordStep = "wordStep";    // carries the word-step wiring

// Templates
inline constexpr const char* kSparkle = "sparkle";
inline constexpr const char* kKitty = "kitty";

}  // namespace pw::names
