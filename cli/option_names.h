#pragma once

// The calculators name the window's box in their messages ("txtMaxM: ..."),
// as the windows show them. On the command line the same message names the
// option that took the text, as its help does.

#include <QString>

namespace velmora::cli {

// The message with each line that begins with a box's name ("Text1: ...",
// "Text16(6): ...") begun with the option's name instead ("--n: ...",
// "--limits, item 8: ..."). Other messages are left as they are.
QString NameTheOptions(const QString& message);

}  // namespace velmora::cli
