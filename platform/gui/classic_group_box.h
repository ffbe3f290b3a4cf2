#pragma once

class QGroupBox;

namespace platform {

// Draws box as the layout expects a group box: the caption on the frame's top
// line, and without a caption the top line half a text line down.
void useClassicFrame(QGroupBox *box);

} // namespace platform
