#pragma once

// While a phone is held upright (the web page says so: a touch screen taller than wide; a desktop
// window of that shape is not asked), "Turn your phone" covers whatever runs, on every scene shown in
// that time, and a run under it goes to its pause overlay, which stays when the phone is turned back.
namespace UprightNotice {

void setUpright(bool upright);
bool isUpright();

} // namespace UprightNotice
