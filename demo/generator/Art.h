// The demo's pictures, drawn in one dusk palette.
#pragma once

#include "Canvas.h"

#include <map>
#include <string>

namespace Demo {

// Every picture by its resource name (relative to the data root, lower case).
std::map<std::string, Canvas> DrawPictures();
// The pointer of the default cursor and the hand over things to click.
Canvas DrawArrowCursor();
Canvas DrawHandCursor();

} // namespace Demo
