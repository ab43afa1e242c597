#pragma once
// The splash window's picture: a vector drawing of a workstation receiving an application
// from a disc over the network, recorded at run time so it scales to any screen.

#include "winlib/ui/GraphicControl.h"

// Frame of 3000 x 1958 units at 1000 units per inch.
winlib::ui::TMetafile SplashPicture();
