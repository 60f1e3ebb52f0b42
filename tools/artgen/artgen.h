// The pictures the generator draws. Sizes follow the controls that show them.
#pragma once

#include <QImage>

namespace artgen {

// The icon canvases of the main window, the notes editor and the new-quiz
// window are 95 x 55 and draw their picture unscaled from the top-left corner.
constexpr int kButtonWidth = 95;
constexpr int kButtonHeight = 55;
// The clear-search button beside the search field.
constexpr int kClearSearchSize = 22;
// The main window's design size; the background is stretched to any window.
constexpr int kBackgroundWidth = 1024;
constexpr int kBackgroundHeight = 650;
// The splash window shows the artwork at this size; the About window
// stretches it to 208 x 300.
constexpr int kArtworkWidth = 320;
constexpr int kArtworkHeight = 460;
// The publishers' logo canvases of the About window.
constexpr int kLogoWidth = 100;
constexpr int kLogoHeight = 30;

QImage saveIcon(bool hover);
QImage cancelIcon(bool hover);
QImage notesIcon(bool hover);
QImage quizIcon(bool hover);
QImage printIcon(bool hover);
QImage flipIcon(bool hover);
QImage showTextIcon(bool hover);
QImage hideTextIcon(bool hover);
QImage clearSearchIcon(bool dark);

QImage backgroundFade();
QImage splashArtwork();
QImage greenfernLogo();

// The program's icon, square, for the windows and the desktop's menus.
QImage appIcon(int size);
// The sizes drawn, as the build lists them; the file of each is AppIcon-<size>.png.
inline constexpr int kAppIconSizes[] = {TESSALY_APP_ICON_SIZES};
QImage keystoneLogo();

} // namespace artgen
