// Stand-in of the main skin screens' rebuild until the main menu screens are built
// (docs/STANDINS.md): `BuildMainScreens` loads no layouts; it stores the screen rectangle it
// was asked at, as the real build does, so that the next orientation test compares with it,
// and counts the calls.
#pragma once

namespace screens {

void BuildMainScreens();
int MainScreensBuilds();

}  // namespace screens
