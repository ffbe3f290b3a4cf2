#pragma once

class QGroupBox;

namespace platform {

// Draws box as the layout expects a group box: the caption on the frame's top
// line, nothing of it cut off; without a caption the box is a rule along its
// top edge.
void useClassicFrame(QGroupBox *box);

} // namespace platform
